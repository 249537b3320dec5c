#include "datamodel/VDataExpressionValue.h"

#include "datamodel/VUnitManager.h"
#include "datamodel/VVector.h"
#include "drawing/VVisualRTTrace.h"
#include "foundation/VObjectStreamer.h"

VDataExpressionValue::VDataExpressionValue(std::string expression)
    : expression_(std::move(expression)) {
  VUnit* metres = VUnitManager::Instance().FindUnit("m");
  GetMutableBounds().Set(VVector(-0.5, -0.5, -0.5, metres), VVector(0.5, 0.5, 0.5, metres));
}

VDataExpressionValue::~VDataExpressionValue() = default;

VVisual* VDataExpressionValue::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind != kViewGraph || !parent) return nullptr;
  if (!real_time_) return AddGraphTrace(parent);
  VVisual* trace = new VVisualRTTrace(this, TakeFunction());
  parent->AddChild(trace);
  trace->Release();
  return trace;
}

VRef<VDataBarElement> VDataExpressionValue::CreateInstance() const {
  return MakeRef<VDataExpressionValue>();
}

void VDataExpressionValue::Write(VObjectStreamer& stream) {
  VDataTimeSeries::Write(stream);
  stream.WriteByte(kOwnRecordVersion);
  stream.WriteString(expression_);
  stream.WriteUInt(kind_);
}

void VDataExpressionValue::Read(VObjectStreamer& stream) {
  VDataTimeSeries::Read(stream);
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1 && version != 2) stream.FailUnknownVersion(version);
  stream.ReadString(expression_);
  kind_ = 0;
  if (version >= 2) stream.ReadUInt(kind_);
  not_yet_placed_ = 0;
}
