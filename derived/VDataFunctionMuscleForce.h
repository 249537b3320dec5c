#pragma once
// Code "MF": the force a muscle's model gives at full activation for the spline-smoothed path
// length and lengthening velocity of the frame (the spline as for the velocity), in "N", or
// normalised by the muscle's maximum force ("F/F(max)"). The model takes millimetres.
//
// No value for a node that is not a muscle, a muscle without a muscle model, a frame outside the
// spline's frames, or a model that gives no force.
//
// Record: that of VDataFunctionMuscleSpline.
//
// User-interface thread only.

#include "derived/VDataFunctionMuscleSpline.h"

class VDataFunctionMuscleForce : public VDataFunctionMuscleSpline {
 public:
  explicit VDataFunctionMuscleForce(int32_t normalised = 0);

  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  std::string MakeLabel(const VString* label) const override;
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;

  const VDouble& GetLength() const { return length_; }
  const VDouble& GetVelocity() const { return velocity_; }

 protected:
  // The maximum force.
  double GetNormaliser(const VDataMuscle& muscle) const override;

 private:
  bool force_model_flag_ = false;
  VDouble length_;
  VDouble velocity_;
  VDouble activation_;
  VDouble force_;
};
