/*
 * Picks one scalar out of a vector or vector-triple sample and returns it through result_, which
 * each evaluation overwrites, so a caller has to use the pointer before evaluating again. The same
 * 1-based component_ drives the evaluation, the short label, the description looked up from that
 * label, and the record. A component outside the range of the input's kind, such as the default 0,
 * leaves the freshly reset result instead of failing.
 */
#include "derived/VDataFunctionGetComponent.h"

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTimeVectorTriple.h"
#include "datamodel/VString.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorTriple.h"
#include "derived/VSampleAccess.h"
#include "foundation/VObjectStreamer.h"
#include "prefstore/VPreferences.h"

VDataFunctionGetComponent::VDataFunctionGetComponent(uint32_t component) : component_(component) {}

const VType* VDataFunctionGetComponent::Evaluate(VData& data, int32_t frame, bool deviation) {
  result_ = VDouble();
  if (dynamic_cast<VDataTimeVectorTriple*>(&data)) {
    const VVectorTriple triple = SampleAt(data, frame, deviation).AsVVectorTriple();
    if (!triple.IsSet() || component_ < 1 || component_ > 6) return &result_;
    // Component 5 gives (5 - 1) / 3 = 1 and (5 - 1) % 3 = 1, the y of the second vector. The range
    // check has to come first: component_ is unsigned, so 0 - 1 would wrap to a huge number.
    const VVector& vector = triple.GetAt(static_cast<int>((component_ - 1) / 3));
    result_ = VDouble(vector[static_cast<int>((component_ - 1) % 3)], vector.GetUnit());
    return &result_;
  }
  VVector vector;
  if (dynamic_cast<VDataTimeSeries*>(&data)) {
    vector = VVector(SampleAt(data, frame, deviation));
  } else if (data.GetSubKind() != 0) {
    vector = VVector(data.GetValueAt(0));
  } else {
    return &result_;
  }
  if (!vector.IsSet() || component_ < 1 || component_ > 3) return &result_;
  result_ = VDouble(vector[static_cast<int>(component_ - 1)], vector.GetUnit());
  return &result_;
}

std::string& VDataFunctionGetComponent::GetTypeCode(std::string& text) const {
  text = "DC";
  return text;
}

std::string VDataFunctionGetComponent::MakeShortLabel(const VString* label) const {
  return ShortLabelWithIndex(label, static_cast<int32_t>(component_));
}

std::string VDataFunctionGetComponent::MakeLabel(const VString* label) const {
  const std::string description = VPreferences::Instance().GetComponentDescription(
      MakeShortLabel(label), label ? label->GetUnit() : nullptr);
  return LabelText(label) + "(" + description + ")";
}

void VDataFunctionGetComponent::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kRecordVersion);
  VDataFunction::Save(stream);
  stream.WriteUInt(component_);
}

void VDataFunctionGetComponent::Load(VObjectStreamer& stream) {
  // Reads in the order Save writes: version, base byte, component.
  ReadVersion(stream, kRecordVersion, kRecordVersion);
  VDataFunction::Load(stream);
  stream.ReadUInt(component_);
}

std::unique_ptr<VDataFunction> VDataFunctionGetComponent::CloneFor(VTreeNode*) const {
  return std::make_unique<VDataFunctionGetComponent>(component_);
}
