/*
 * Holds an event's time as a single value in seconds and its kind as a number, and ties both to
 * the event context that is its parent. Changes of the time go through SetValueAt, where the
 * context may adjust the time before it is stored and observers are then told. The kind selects
 * the name, the marker bitmap and whether a time bar shows the event at all.
 */
#include "datamodel/VDataEventInstant.h"

#include <limits>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHintDouble.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/PrefsStrings.h"
#include "units/VUnitManager.h"

VDataEventInstant::VDataEventInstant(const std::string& name, uint32_t kind, double time)
    : kind_(kind) {
  SetName(name);
  // The base version is called by name to store the time directly, without the constraint and
  // notifications of this class's own SetValueAt.
  VDataSingleValue::SetValueAt(
      0, std::make_unique<VDouble>(time, VUnitManager::Instance().FindUnit("s")), nullptr);
}

VRef<VDataBarElement> VDataEventInstant::CreateInstance() const {
  return MakeRef<VDataEventInstant>();
}

double VDataEventInstant::GetTime() const {
  const VType& value = GetValueAt(0);
  return value.IsSet() ? value.AsDouble() : std::numeric_limits<double>::quiet_NaN();
}

uint32_t VDataEventInstant::KindNameId(uint32_t kind) {
  switch (kind) {
    case kGeneral:
      return resources::ids::kEventGeneral;
    case kFootContact:
      return resources::ids::kEventFootContact;
    case kFootOff:
      return resources::ids::kEventFootOff;
    default:
      return 0;
  }
}

uint32_t VDataEventInstant::KindBitmapId(uint32_t kind) {
  switch (kind) {
    case kGeneral:
      return 163;
    case kFootContact:
      return 162;
    case kFootOff:
      return 161;
    default:
      return 0;
  }
}

VEventContext* VDataEventInstant::GetEventContext() const {
  return dynamic_cast<VEventContext*>(GetParent());
}

// A negative ordinal, meaning the context did not find the event, is turned into 0. A result of 0
// therefore does not prove that this is the first event of its kind.
int32_t VDataEventInstant::GetIndexInContext() const {
  VEventContext* context = GetEventContext();
  if (!context) return 0;
  const int32_t ordinal = context->GetEventOrdinal(*this);
  return ordinal < 0 ? 0 : ordinal;
}

void VDataEventInstant::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  namespace ids = resources::ids;
  VDataSingleValue::BuildContextMenu(menu);
  // If the command is already in the menu, its text changes to the plural instead of a second
  // entry being added.
  if (menu.position_of(kCommandShowEvent) >= 0) {
    menu.modify(kCommandShowEvent, kByCommand | kString, kCommandShowEvent,
                plat::res::load_string(ids::kEventShowEvents));
  } else {
    menu.append(kString, kCommandShowEvent, plat::res::load_string(ids::kEventShowEvent));
    menu.set_default(kCommandShowEvent);
  }
  if (!VDataModelServices::Get().GetActiveDataSource())
    menu.enable(kCommandShowEvent, kByCommand | kGrayed);
}

VVisual* VDataEventInstant::CreateVisual(uint32_t view_kind, VVisual* parent) {
  const uint32_t bitmap = KindBitmapId(kind_);
  if (view_kind != kTimeBarView || !bitmap || !GetEventContext()) return nullptr;
  return VDataModelServices::Get().CreateEventMarker(*this, bitmap, parent);
}

// Null or a value other than a VDouble is dropped: the old time stays and nobody is told. The
// context constrains the time first, in place through the pointer into value, so the adjusted time
// is the one stored.
void VDataEventInstant::SetValueAt(int32_t index, std::unique_ptr<VType> value,
                                   std::unique_ptr<VType>) {
  auto* time = dynamic_cast<VDouble*>(value.get());
  if (!time) return;
  VEventContext* context = GetEventContext();
  if (context) context->ConstrainEventTime(*this, *time);
  // The copy is taken before value is moved away, since time points into it and must not be used
  // afterwards. The copy then serves the hint.
  const VDouble moved(*time);
  VDataSingleValue::SetValueAt(index, std::move(value), nullptr);
  if (context) {
    VHint hint(context);
    context->Update(VEventContext::kCodeEventsChanged, &hint);
  }
  VHintDouble hint(moved, this);
  Update(VEventContext::kCodeEventMoved, &hint);
}

// An event has one time, so appending replaces the value at index 0.
void VDataEventInstant::AppendValue(std::unique_ptr<VType> value,
                                    std::unique_ptr<VType> deviation) {
  SetValueAt(0, std::move(value), std::move(deviation));
}

void VDataEventInstant::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VDataSingleValue::Write(stream);
  stream.WriteUInt(kind_);
}

void VDataEventInstant::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kRecordVersion) stream.FailUnknownVersion(version);
  VDataSingleValue::Read(stream);
  // The kind is not checked. One outside the three known kinds is kept as read, but KindBitmapId
  // gives 0 for it and CreateVisual makes no marker.
  stream.ReadUInt(kind_);
}
