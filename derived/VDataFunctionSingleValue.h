#pragma once
// Code "SV": the single value of a data node, the same at every frame: the node's own value
// object at index 0 (its deviation when asked for). Record: the base byte.

#include "derived/VDataFunction.h"

class VDataFunctionSingleValue : public VDataFunction {
 public:
  VDataFunctionSingleValue() = default;

  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  std::string MakeLabel(const VString* label) const override;
  std::string MakeShortLabel(const VString* label) const override;
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;
};
