#pragma once
// Code "DM": the length of a vector channel's value at the frame, in the vector's unit.
// Record: the base byte.

#include "datamodel/VDouble.h"
#include "derived/VDataFunction.h"

class VDataFunctionMagnitude : public VDataFunction {
 public:
  VDataFunctionMagnitude() = default;

  // Values are used whatever `deviation` asks.
  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  std::string MakeLabel(const VString* label) const override;
  std::string MakeShortLabel(const VString* label) const override;
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;

 private:
  VDouble result_;
};
