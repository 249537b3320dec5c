#include "datamodel/VDataTimeVectorTriple.h"

#include <algorithm>
#include <stdexcept>

#include "datamodel/VNoValue.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVectorTriple.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "units/VUnitRecordRead.h"

namespace {

// The name whose records share one point among all frames.
constexpr const char* kForcePlateClass = "VDataTimeForcePlate";

// One frame's value or deviation block: a set flag, components 0 and 1, and component 2 when
// the frame carries the point.
void WriteBlock(VObjectStreamer& stream, const VType& sample, bool with_point) {
  stream.WriteBool(sample.IsSet() ? 1 : 0);
  if (!sample.IsSet()) return;
  const VVectorTriple triple = sample.AsVVectorTriple();
  VDataTimeVectorTriple::WriteVector(stream, triple.GetAt(0).GetVector());
  VDataTimeVectorTriple::WriteVector(stream, triple.GetAt(1).GetVector());
  if (with_point) VDataTimeVectorTriple::WriteVector(stream, triple.GetAt(2).GetVector());
}

// Reads a block written by WriteBlock; a block without the point takes `point`, and a block
// with one hands it back there for the frames that follow.
std::unique_ptr<VType> ReadBlock(VObjectStreamer& stream, bool with_point, C3Vector& point,
                                 VUnit* const (&units)[3]) {
  bool set = false;
  stream.ReadBool(set);
  if (!set) return std::make_unique<VVectorTriple>();
  const C3Vector v0 = VDataTimeVectorTriple::ReadVector(stream);
  const C3Vector v1 = VDataTimeVectorTriple::ReadVector(stream);
  if (with_point) point = VDataTimeVectorTriple::ReadVector(stream);
  return std::make_unique<VVectorTriple>(VVector(v0, units[0]), VVector(v1, units[1]),
                                         VVector(point, units[2]));
}

// Lets the deviations be read while writing: the ignore flag only hides them, and they must
// survive in the file for the day the flag is cleared again.
class ScopedDeviationsShown {
 public:
  explicit ScopedDeviationsShown(VDataBarElement& element)
      : element_(element), flag_(element.GetIgnoreStdev()) {
    if (flag_) element_.VDataBarElement::SetIgnoreStdev(0);
  }
  ~ScopedDeviationsShown() {
    if (flag_) element_.VDataBarElement::SetIgnoreStdev(flag_);
  }
  ScopedDeviationsShown(const ScopedDeviationsShown&) = delete;
  ScopedDeviationsShown& operator=(const ScopedDeviationsShown&) = delete;

 private:
  VDataBarElement& element_;
  int32_t flag_;
};

}  // namespace

void VDataTimeVectorTriple::WriteVector(VObjectStreamer& stream, const C3Vector& v) {
  stream.WriteFloat(static_cast<float>(v.x));
  stream.WriteFloat(static_cast<float>(v.y));
  stream.WriteFloat(static_cast<float>(v.z));
}

C3Vector VDataTimeVectorTriple::ReadVector(VObjectStreamer& stream) {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  stream.ReadFloat(x);
  stream.ReadFloat(y);
  stream.ReadFloat(z);
  return C3Vector(static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
}

VDataTimeVectorTriple::VDataTimeVectorTriple(int32_t value_capacity, int32_t deviation_capacity)
    : VDataTimeSeries(value_capacity, deviation_capacity) {}

VDataTimeVectorTriple::~VDataTimeVectorTriple() = default;

VRef<VDataBarElement> VDataTimeVectorTriple::CreateInstance() const {
  return MakeRef<VDataTimeVectorTriple>();
}

void VDataTimeVectorTriple::SetValueAt(int32_t index, std::unique_ptr<VType> value,
                                       std::unique_ptr<VType> deviation) {
  if (index < 0) throw std::invalid_argument("negative value index");
  const auto* triple = dynamic_cast<const VVectorTriple*>(value.get());
  VBoundingBox& bounds = GetMutableBounds();
  if (triple && triple->IsSet()) {
    if (!bounds.IsSet() && GetValueCount() == 0) {
      // The first value decides which component is a position.
      length_component_ = -1;
      const std::string length = VUnitManager::Instance().FindUnit("m")->GetQuantityName();
      for (int k = 0; k < 3; ++k) {
        const VVector& v = triple->GetAt(k);
        if (!v.GetUnit()->IsQuantity(length)) continue;
        length_component_ = k;
        bounds.Set(v, v);
        break;
      }
    }
    if (bounds.IsSet() && length_component_ >= 0 && length_component_ <= 2) {
      bounds.Extend(triple->GetAt(length_component_));
      const auto* spread = dynamic_cast<const VVectorTriple*>(deviation.get());
      if (spread && spread->IsSet()) bounds.Extend(spread->GetAt(length_component_));
    }
  }
  VDataTimeSeries::SetValueAt(index, std::move(value), std::move(deviation));
}

void VDataTimeVectorTriple::GetWriteRange(int32_t&, int32_t&) const {}

void VDataTimeVectorTriple::AppendShowObjectItem(plat::menu::Menu& menu, bool grey) {
  namespace ids = resources::ids;
  if (SetOrAppendCommand(menu, kCommandShowObject, ids::kDataShowObjects, ids::kDataShowObject))
    menu.set_default(kCommandShowObject);
  if (grey) menu.enable(kCommandShowObject, plat::menu::kByCommand | plat::menu::kGrayed);
}

void VDataTimeVectorTriple::BuildContextMenu(plat::menu::Menu& menu) {
  const VUnit* unit = GetBounds().GetUnit();
  if (unit && unit->IsQuantity(plat::res::load_string(resources::ids::kQuantityLength)))
    AppendShowObjectItem(menu, !HasOpenReport());
  VDataTimeSeries::BuildContextMenu(menu);
}

const VType& VDataTimeVectorTriple::DeviationOrNone(int32_t frame) const {
  // A frame stored after the last deviation given has none; the file says so rather than
  // failing the save.
  try {
    return GetDeviationAt(frame);
  } catch (const std::invalid_argument&) {
    return VTypeRegistry::Instance().GetNoValue();
  }
}

void VDataTimeVectorTriple::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  SetStored(false);
  VDataTimeSeries::Write(stream);

  const int32_t count = GetValueCount();
  int32_t first = 0;
  int32_t last = count;
  GetWriteRange(first, last);
  last = std::clamp(last, 0, count);
  first = std::clamp(first, 0, last);
  while (first < last && !GetValueAt(first).IsSet()) ++first;
  if (first >= last) {
    stream.WriteBool(0);
    return;
  }
  stream.WriteBool(1);
  stream.WriteInt(first);
  stream.WriteInt(last);
  const VVectorTriple head = GetValueAt(first).AsVVectorTriple();
  VUnitManager& units = VUnitManager::Instance();
  for (int k = 0; k < 3; ++k) units.WriteUnit(head.GetAt(k).GetUnit(), stream);
  stream.WriteInt(length_component_);

  const bool deviations = HasDeviation();
  ScopedDeviationsShown shown(*this);
  WriteFrames(stream, first, last, deviations);
}

void VDataTimeVectorTriple::WriteFrames(VObjectStreamer& stream, int32_t first, int32_t last,
                                        bool deviations) {
  const bool shared_point = GetClassName() == kForcePlateClass;
  for (int32_t frame = first; frame < last; ++frame) {
    const bool with_point = !shared_point || frame == first;
    WriteBlock(stream, GetValueAt(frame), with_point);
    if (deviations) WriteBlock(stream, DeviationOrNone(frame), with_point);
  }
}

void VDataTimeVectorTriple::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kRecordVersion) stream.FailUnknownVersion(version);
  VDataTimeSeries::Read(stream);

  bool any = false;
  stream.ReadBool(any);
  if (!any) return;
  const int32_t count = GetValueCount();
  int32_t first = 0;
  int32_t last = count;
  stream.ReadInt(first);
  if (version >= 3) stream.ReadInt(last);
  // The writer never goes past the value count; anything else is not a record of this class.
  if (first < 0 || first > last || last > count) stream.Fail(resources::ids::kStreamUnknownFormat);
  VUnitManager& manager = VUnitManager::Instance();
  VUnit* units[3] = {};
  // Kept by the manager: the values read below point at them.
  for (VUnit*& unit : units) unit = manager.ReadKeptUnit(stream);
  int32_t length_component = -1;
  stream.ReadInt(length_component);
  length_component_ = length_component;

  // Frames outside [first, last) were written as missing; they stay without a value, taking no
  // storage, so that a count the record does not hold costs nothing.
  const bool deviations = version >= 2 && HasDeviation();
  ReadFrames(stream, version, first, last, deviations, units);
}

void VDataTimeVectorTriple::ReadFrames(VObjectStreamer& stream, uint8_t version, int32_t first,
                                       int32_t last, bool deviations, VUnit* const (&units)[3]) {
  const bool shared_point = GetClassName() == kForcePlateClass;
  C3Vector point;
  C3Vector deviation_point;
  for (int32_t frame = first; frame < last; ++frame) {
    const bool with_point = version < 3 || !shared_point || frame == first;
    std::unique_ptr<VType> value = ReadBlock(stream, with_point, point, units);
    std::unique_ptr<VType> deviation;
    if (deviations) deviation = ReadBlock(stream, with_point, deviation_point, units);
    SetValueAt(frame, std::move(value), std::move(deviation));
  }
}
