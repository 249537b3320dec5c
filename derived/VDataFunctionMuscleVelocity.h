#pragma once
// Code "MV": the lengthening velocity of a muscle, the first derivative of the spline fitted to
// its path length; in "m/s", or normalised by the muscle's maximum velocity ("V/V(max)").
//
// Record: that of VDataFunctionMuscleSpline.
//
// User-interface thread only.

#include "derived/VDataFunctionMuscleSpline.h"

class VDataFunctionMuscleVelocity : public VDataFunctionMuscleSpline {
 public:
  explicit VDataFunctionMuscleVelocity(int32_t normalised = 0);

  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  std::string MakeLabel(const VString* label) const override;
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;

 protected:
  // The maximum velocity (optimal lengths a second) times the optimal length, in m/s.
  double GetNormaliser(const VDataMuscle& muscle) const override;

 private:
  VDouble velocity_;
};
