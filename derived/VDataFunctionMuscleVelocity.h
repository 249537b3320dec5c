#pragma once
// Code "MV": the lengthening velocity of a muscle, the first derivative of a generalised
// cross-validatory spline (half order 3, mode 2, value 20) fitted to the path length of every
// frame; in "m/s", or normalised by the muscle's maximum velocity ("V/V(max)").
//
// Record: version 2, the "DD" record of the spline part, the normalised flag (u32); version 1
// has no flag (not normalised).
//
// User-interface thread only.

#include "derived/VDataFunctionWithDifferential.h"

class VDataFunctionMuscleVelocity : public VDataFunctionWithDifferential {
 public:
  static constexpr uint8_t kOwnRecordVersion = 2;

  explicit VDataFunctionMuscleVelocity(int32_t normalised = 0);

  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  std::string MakeLabel(const VString* label) const override;
  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  VUnit* GetUnit() const override { return result_unit_; }
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;
  void InvalidateCache() override;
  // The normaliser (maximum velocity times optimal length) is taken with the tables.
  bool Precompute(VData& data, const VTypePredicate* converter, bool deviation) override;

  int32_t IsNormalised() const { return normalised_; }

 private:
  void SetNormalised(int32_t normalised);

  VDouble velocity_;
  VUnit* result_unit_ = nullptr;
  int32_t normalised_ = 0;
  double normaliser_ = 1.0;
};
