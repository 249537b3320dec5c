#pragma once
// Code "MF": the force a muscle's model gives at full activation for the spline-smoothed path
// length and lengthening velocity of the frame (the spline as for the velocity), in "N", or
// normalised by the muscle's maximum force ("F/F(max)"). The model takes millimetres.
//
// No value for a node that is not a muscle, a muscle without a muscle model, a frame outside the
// spline's frames, or a model that gives no force.
//
// Record: version 2, the "DD" record of the spline part, the normalised flag (u32); version 1
// has no flag.
//
// User-interface thread only.

#include "derived/VDataFunctionWithDifferential.h"

class VDataFunctionMuscleForce : public VDataFunctionWithDifferential {
 public:
  static constexpr uint8_t kOwnRecordVersion = 2;

  explicit VDataFunctionMuscleForce(int32_t normalised = 0);

  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  std::string MakeLabel(const VString* label) const override;
  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  VUnit* GetUnit() const override { return result_unit_; }
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;
  void InvalidateCache() override;
  bool Precompute(VData& data, const VTypePredicate* converter, bool deviation) override;

  int32_t IsNormalised() const { return normalised_; }
  const VDouble& GetLength() const { return length_; }
  const VDouble& GetVelocity() const { return velocity_; }

 private:
  void SetNormalised(int32_t normalised);

  bool force_model_flag_ = false;
  VDouble length_;
  VDouble velocity_;
  VDouble activation_;
  VDouble force_;
  VUnit* result_unit_ = nullptr;
  int32_t normalised_ = 0;
  double maximum_force_ = 1.0;
};
