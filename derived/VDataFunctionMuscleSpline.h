#pragma once
// What the muscle's velocity and force functions share: a generalised cross-validatory spline
// (half order 3, mode 2, value 20) fitted to the muscle's path length of every frame, a result
// in its own unit or normalised by a value of the muscle's parameters, taken when the spline is
// fitted.
//
// Record: version 2, the "DD" record of the spline part, the normalised flag (u32); version 1
// has no flag (not normalised).
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "derived/VDataFunctionWithDifferential.h"

class VDataMuscle;

class VDataFunctionMuscleSpline : public VDataFunctionWithDifferential {
 public:
  static constexpr uint8_t kOwnRecordVersion = 2;

  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  VUnit* GetUnit() const override { return result_unit_; }
  void InvalidateCache() override;
  // The normaliser is taken from the muscle with the tables.
  bool Precompute(VData& data, const VTypePredicate* converter, bool deviation) override;

  int32_t IsNormalised() const { return normalised_; }

 protected:
  // The units of the plain and of the normalised result, by symbol.
  VDataFunctionMuscleSpline(int32_t normalised, const char* unit, const char* normalised_unit);
  // The value the normalised result divides by.
  virtual double GetNormaliser(const VDataMuscle& muscle) const = 0;
  // The value as the function answers it: divided by the normaliser when normalised; false when
  // that is 0.
  bool Normalise(double& value) const;

 private:
  void SetNormalised(int32_t normalised);

  const char* unit_;
  const char* normalised_unit_;
  VUnit* result_unit_ = nullptr;
  int32_t normalised_ = 0;
  double normaliser_ = 1.0;
};
