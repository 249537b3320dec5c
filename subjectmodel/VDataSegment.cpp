#include "subjectmodel/VDataSegment.h"

#include "datamodel/VElementType.h"
#include "datamodel/VUnitManager.h"
#include "foundation/VObjectStreamer.h"
#include "subjectmodel/VModelRecords.h"

namespace {

VUnit* Unit(const char* symbol) { return VUnitManager::Instance().FindUnit(symbol); }

}  // namespace

VDataSegment::VDataSegment()
    : bounds_minimum_(-0.1, -0.1, 0.0, Unit("m")),
      bounds_maximum_(0.1, 0.1, 1.0, Unit("m")),
      mass_(1e-12, Unit("kg")),
      mass_centre_(0.0, 0.0, 0.0, Unit("m")),
      inertia_(0.0, 0.0, 0.0),
      colour_(180, 250, 3) {
  SetElementType(element_type::kSegment);
}

VDataSegment::VDataSegment(const VDataSegment& source)
    : VDataTimeSeries(0, 0),
      size_(source.size_),
      position_(source.position_),
      orientation_(source.orientation_),
      bounds_minimum_(source.bounds_minimum_),
      bounds_maximum_(source.bounds_maximum_),
      mass_(source.mass_),
      mass_centre_(source.mass_centre_),
      inertia_(source.inertia_),
      colour_(source.colour_),
      marker_names_(source.marker_names_) {
  SetElementType(element_type::kSegment);
  SetName(source.GetDisplayName());
}

VDataSegment::~VDataSegment() = default;

VVisual* VDataSegment::CreateVisual(uint32_t view_kind, VVisual* parent) {
  return view_kind == kViewGraph ? AddGraphTrace(parent) : nullptr;
}

VRef<VDataBarElement> VDataSegment::CreateInstance() const {
  return VRef<VDataBarElement>(new VDataSegment(*this));
}

void VDataSegment::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  VDataTimeSeries::Write(stream);
  for (const VType* value : std::initializer_list<const VType*>{
           &size_, &position_, &orientation_, &bounds_minimum_, &bounds_maximum_, &mass_,
           &mass_centre_, &inertia_, &colour_})
    stream.WriteValue(*value);
  stream.WriteInt(static_cast<int32_t>(marker_names_.size()));
  for (const std::string& name : marker_names_) stream.WriteString(name);
}

void VDataSegment::Read(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, kOwnRecordVersion);
  VDataTimeSeries::Read(stream);
  for (VType* value : std::initializer_list<VType*>{&size_, &position_, &orientation_,
                                                     &bounds_minimum_, &bounds_maximum_, &mass_,
                                                     &mass_centre_, &inertia_, &colour_})
    stream.ReadValue(*value);
  int32_t count = 0;
  stream.ReadInt(count);
  marker_names_.clear();
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    stream.ReadString(name);
    marker_names_.push_back(std::move(name));
  }
}
