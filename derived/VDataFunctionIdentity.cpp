/*
 * Passes the input node's own value or deviation object straight through and keeps no result
 * itself, so the returned pointer depends on the node's storage. With no parameters held, a clone
 * is simply a new instance.
 */
#include "derived/VDataFunctionIdentity.h"

#include "datamodel/VData.h"

const VType* VDataFunctionIdentity::Evaluate(VData& data, int32_t frame, bool deviation) {
  return deviation ? &data.GetDeviationAt(frame) : &data.GetValueAt(frame);
}

std::string& VDataFunctionIdentity::GetTypeCode(std::string& text) const {
  text = "DI";
  return text;
}

std::string VDataFunctionIdentity::MakeLabel(const VString* label) const {
  return LabelText(label);
}

std::string VDataFunctionIdentity::MakeShortLabel(const VString* label) const {
  return LabelText(label);
}

std::unique_ptr<VDataFunction> VDataFunctionIdentity::CloneFor(VTreeNode*) const {
  return std::make_unique<VDataFunctionIdentity>();
}
