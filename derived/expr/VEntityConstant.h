#pragma once
// The number operand: a decimal literal with an optional unit ("10 mm", "90 deg"), "PI"
// (3.1415926535), or "SAMPLE" / "FIELD", which evaluate to the frame index. The number is kept
// in base units. A token that is neither a known name nor a number with a known unit is refused
// with the token itself as the message; exponent notation is not read.

#include <memory>

#include "derived/expr/VEntity.h"

class VDouble;

class VEntityConstant : public VEntity {
 public:
  VEntityConstant();
  ~VEntityConstant() override;

  std::unique_ptr<VEntity> CreateNew() const override;
  VType* GetStoredValue() override;
  bool IsConstant() const override { return true; }
  bool Parse(std::string& text, VTreeNode* context) override;
  const VType* Evaluate(int32_t frame, int32_t refresh) override;

  bool IsFrameIndex() const { return frame_flag_ != 0; }

 private:
  std::unique_ptr<VDouble> value_;
  uint8_t frame_flag_ = 0;
};
