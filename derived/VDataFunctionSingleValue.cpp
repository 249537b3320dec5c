/*
 * Answers whatever frame is asked for with the sample at index 0, and uses the plain label text
 * for both label forms.
 */
#include "derived/VDataFunctionSingleValue.h"

#include "datamodel/VData.h"
#include "derived/VSampleAccess.h"

const VType* VDataFunctionSingleValue::Evaluate(VData& data, int32_t, bool deviation) {
  return &SampleAt(data, 0, deviation);
}

std::string& VDataFunctionSingleValue::GetTypeCode(std::string& text) const {
  text = "SV";
  return text;
}

std::string VDataFunctionSingleValue::MakeLabel(const VString* label) const {
  return LabelText(label);
}

std::string VDataFunctionSingleValue::MakeShortLabel(const VString* label) const {
  return LabelText(label);
}

std::unique_ptr<VDataFunction> VDataFunctionSingleValue::CloneFor(VTreeNode*) const {
  // There are no settings to copy, so a default-constructed object is a full clone.
  return std::make_unique<VDataFunctionSingleValue>();
}
