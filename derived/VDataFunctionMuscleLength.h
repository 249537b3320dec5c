#pragma once
// Code "ML": the length of a muscle's path (the trace's node is the muscle), absolute in "m", or
// as a ratio to the anatomical length (the path in the model's own pose, "L/L(anat)") or to the
// muscle's optimal fibre length ("L/L(opt)"). A node that is not a muscle is measured
// absolutely whatever the kind.
//
// Record: version 2, the base byte, the kind (u32); version 1 has no kind (kind 0).
//
// User-interface thread only.

#include "datamodel/VDouble.h"
#include "derived/VDataFunction.h"

class VDataFunctionMuscleLength : public VDataFunction {
 public:
  static constexpr uint8_t kRecordVersion = 2;
  enum EKind : int32_t { kAbsolute = 0, kAnatomical = 1, kOptimal = 2 };

  explicit VDataFunctionMuscleLength(int32_t kind = kAbsolute);

  // No value without a path at the frame, or when the length the ratio divides by is zero.
  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  std::string MakeLabel(const VString* label) const override;
  std::string MakeShortLabel(const VString* label) const override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) const override;
  VUnit* GetUnit() const override { return result_unit_; }
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;
  // The divisor is found again at the next evaluation.
  void InvalidateCache() override;

  int32_t GetKind() const { return kind_; }
  double GetNormaliser() const { return normaliser_; }

 private:
  void Prepare(VData& data);
  void SetKind(int32_t kind);

  bool prepared_ = false;
  VDouble result_;
  VUnit* result_unit_ = nullptr;
  int32_t kind_ = kAbsolute;
  double normaliser_ = 1.0;
};
