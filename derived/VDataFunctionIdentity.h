#pragma once
// The identity: the data node's own value at the frame (its deviation when asked for). The
// function a trace holds when no other quantity was chosen; code "DI", record the base byte.

#include "derived/VDataFunction.h"

class VDataFunctionIdentity : public VDataFunction {
 public:
  VDataFunctionIdentity() = default;

  // The input's own value object (or deviation object), not a copy.
  const VType* Evaluate(VData& data, int32_t frame, bool deviation) override;
  std::string& GetTypeCode(std::string& text) const override;
  // The label text unchanged.
  std::string MakeLabel(const VString* label) const override;
  std::string MakeShortLabel(const VString* label) const override;
  std::unique_ptr<VDataFunction> CloneFor(VTreeNode* tree) const override;
};
