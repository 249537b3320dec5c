/*
 * Converts the sample to a vector and stores its length in result_, the one object that each
 * evaluation rewrites and returns. The reset comes first, so a frame without a vector never shows
 * the previous frame's number. A value of (3, 4, 0) gives 5.
 */
#include "derived/VDataFunctionMagnitude.h"

#include <cmath>

#include "datamodel/VData.h"
#include "datamodel/VVector.h"

const VType* VDataFunctionMagnitude::Evaluate(VData& data, int32_t frame, bool) {
  result_ = VDouble();
  const VVector vector(data.GetValueAt(frame));
  if (vector.IsSet()) result_ = VDouble(vector.Length(), vector.GetUnit());
  return &result_;
}

std::string& VDataFunctionMagnitude::GetTypeCode(std::string& text) const {
  text = "DM";
  return text;
}

std::string VDataFunctionMagnitude::MakeLabel(const VString* label) const {
  return LabelText(label);
}

std::string VDataFunctionMagnitude::MakeShortLabel(const VString* label) const {
  return LabelText(label);
}

std::unique_ptr<VDataFunction> VDataFunctionMagnitude::CloneFor(VTreeNode*) const {
  return std::make_unique<VDataFunctionMagnitude>();
}
