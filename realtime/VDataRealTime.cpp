// The live data objects: components written frame by frame and their records.
#include "realtime/VDataRealTime.h"

#include <cmath>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VUnitManager.h"
#include "datamodel/VVector.h"
#include "drawing/VVisualRTTrace.h"
#include "foundation/VObjectStreamer.h"
#include "realtime/RealTimeClasses.h"
#include "realtime/VDataRealTimeSegment.h"
#include "realtime/VDataRealTimeStick.h"
#include "realtime/VDataRealTimeTime.h"

namespace {

VUnit* Unit(const char* symbol) { return VUnitManager::Instance().FindUnit(symbol); }

int32_t g_latest_time = 0;

void ReadVersionOne(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1) stream.FailUnknownVersion(version);
}

void WriteEnd(VObjectStreamer& stream, const std::optional<std::string>& path) {
  stream.WriteByte(1);
  stream.WriteBool(path ? 1 : 0);
  if (path) stream.WriteString(*path);
}

std::optional<std::string> ReadEnd(VObjectStreamer& stream) {
  ReadVersionOne(stream);
  bool present = false;
  stream.ReadBool(present);
  if (!present) return std::nullopt;
  std::string path;
  stream.ReadString(path);
  return path;
}

}  // namespace

// ---------------------------------------------------------------- base

VDataRealTime::VDataRealTime(size_t component_count)
    : bounds_(C3Vector(-5, -5, 0), C3Vector(5, 5, 0), Unit("m")),
      divisors_(component_count, 1.0) {}

VDataRealTime::~VDataRealTime() { ReleaseFunction(); }

VVisual* VDataRealTime::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind != kViewGraph || !parent) return nullptr;
  VVisual* trace = new VVisualRTTrace(this, TakeFunction());
  parent->AddChild(trace);
  trace->Release();
  return trace;
}

void VDataRealTime::SetScale(uint8_t component, double divisor) {
  if (component < divisors_.size()) divisors_[component] = divisor;
}

double VDataRealTime::Scaled(double value, uint8_t component) const {
  return component < divisors_.size() ? value / divisors_[component] : value;
}

// ---------------------------------------------------------------- marker

VDataRealTimeMarker::VDataRealTimeMarker() : VDataRealTime(3) {
  SetValueAt(0, std::make_unique<VVector>(0.0, 0.0, 0.0, Unit("m")), nullptr);
}

VDataRealTimeMarker::~VDataRealTimeMarker() = default;

VRef<VDataBarElement> VDataRealTimeMarker::CreateInstance() const {
  return MakeRef<VDataRealTimeMarker>();
}

void VDataRealTimeMarker::SetComponent(double value, uint8_t component) {
  auto* vector = dynamic_cast<VVector*>(GetMutableValue());
  if (!vector) return;
  switch (component) {
    case 0: vector->x = Scaled(value, 0); break;
    case 1: vector->y = Scaled(value, 1); break;
    case 2:
      vector->z = Scaled(value, 2);
      vector->SetStatus(vector->x == 0 && vector->y == 0 && vector->z == 0 ? VType::kStatusUnset
                                                                           : VType::kStatusSet);
      break;
    case 3: vector->SetStatus(value != 0 ? VType::kStatusUnset : VType::kStatusSet); break;
    default: break;
  }
}

void VDataRealTimeMarker::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  VDataSingleValue::Write(stream);
}

void VDataRealTimeMarker::Read(VObjectStreamer& stream) {
  ReadVersionOne(stream);
  ClearValues();
  VDataSingleValue::Read(stream);
}

// ---------------------------------------------------------------- stick

VRef<VDataBarElement> VDataRealTimeStick::CreateInstance() const {
  return MakeRef<VDataRealTimeStick>();
}

void VDataRealTimeStick::SetEnds(VDataRealTime* a, VDataRealTime* b) {
  path_a_ = a ? std::optional<std::string>(a->GetPath(false, 0)) : std::nullopt;
  path_b_ = b ? std::optional<std::string>(b->GetPath(false, 0)) : std::nullopt;
}

void VDataRealTimeStick::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  WriteEnd(stream, path_a_);
  WriteEnd(stream, path_b_);
  stream.WriteUInt(colour_);
}

void VDataRealTimeStick::Read(VObjectStreamer& stream) {
  ReadVersionOne(stream);
  path_a_ = ReadEnd(stream);
  path_b_ = ReadEnd(stream);
  stream.ReadUInt(colour_);
}

// ---------------------------------------------------------------- segment

VDataRealTimeSegment::VDataRealTimeSegment() : VDataRealTime(6) {
  SetElementType(element_type::kSegment);
  SetValueAt(0, std::make_unique<VVector>(0.0, 0.0, 0.0, Unit("m")),
             std::make_unique<VVector>(0.0, 0.0, 0.0, Unit("rad")));
}

VDataRealTimeSegment::~VDataRealTimeSegment() = default;

VRef<VDataBarElement> VDataRealTimeSegment::CreateInstance() const {
  return MakeRef<VDataRealTimeSegment>();
}

void VDataRealTimeSegment::SetComponent(double value, uint8_t component) {
  if (component > 5) return;
  auto* vector =
      dynamic_cast<VVector*>(component < 3 ? GetMutableValue() : GetMutableDeviation());
  if (!vector) return;
  const double scaled = Scaled(value, component);
  switch (component % 3) {
    case 0: vector->x = scaled; break;
    case 1: vector->y = scaled; break;
    default: vector->z = scaled; break;
  }
}

void VDataRealTimeSegment::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  VDataSingleValue::Write(stream);
}

void VDataRealTimeSegment::Read(VObjectStreamer& stream) {
  ReadVersionOne(stream);
  ClearValues();
  VDataSingleValue::Read(stream);
}

// ---------------------------------------------------------------- time

VDataRealTimeTime::VDataRealTimeTime() : VDataRealTime(1) {
  SetValueAt(0, std::make_unique<VDouble>(1.0, Unit("s")), nullptr);
}

VDataRealTimeTime::~VDataRealTimeTime() = default;

VRef<VDataBarElement> VDataRealTimeTime::CreateInstance() const {
  return MakeRef<VDataRealTimeTime>();
}

int32_t VDataRealTimeTime::GetLatestTime() { return g_latest_time; }

void VDataRealTimeTime::SetComponent(double value, uint8_t) {
  auto* number = dynamic_cast<VDouble*>(GetMutableValue());
  if (!number) return;
  number->SetValue(Scaled(value, 0));
  if (!number->IsSet()) number->SetStatus(VType::kStatusSet);
  g_latest_time = static_cast<int32_t>(std::trunc(value));
}

// ---------------------------------------------------------------- registration

// Each live class creates its own kind, so that what it writes is read back by its own reader
// (a stick's ends, a segment's version byte, the time's empty record).
void RegisterRealTimeDataClasses() {
  VDataClassRegistry& registry = VDataClassRegistry::Instance();
  registry.SetPrototype("VDataRealTimeMarker", MakeRef<VDataRealTimeMarker>());
  registry.SetPrototype("VDataRealTimeSegment", MakeRef<VDataRealTimeSegment>());
  registry.SetPrototype("VDataRealTimeStick", MakeRef<VDataRealTimeStick>());
  registry.SetPrototype("VDataRealTimeTime", MakeRef<VDataRealTimeTime>());
}
