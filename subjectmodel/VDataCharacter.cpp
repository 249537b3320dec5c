#include "subjectmodel/VDataCharacter.h"

#include "datamodel/VElementType.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/VModelRecords.h"

VDataCharacter::VDataCharacter(bool real_time) : real_time_(real_time) {
  SetElementType(element_type::kSkeleton);
}

VDataCharacter::~VDataCharacter() = default;

void VDataCharacter::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  menu.append(kString, kCommandShowObject,
              plat::res::load_string(resources::ids::kDataShowObjects));
  menu.set_default(kCommandShowObject);
  VDataUnmapped::BuildContextMenu(menu);
}

VRef<VDataBarElement> VDataCharacter::CreateInstance() const {
  return MakeRef<VDataCharacter>(false);
}

void VDataCharacter::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VData::Write(stream);
  stream.WriteString(skeleton_name_);
  stream.WriteString(marker_set_name_);
  stream.WriteUInt(static_cast<uint32_t>(sticks_.size()));
  for (const SMarkerStick& stick : sticks_) {
    stream.WriteString(stick.marker1);
    stream.WriteString(stick.marker2);
    stream.WriteValue(stick.colour);
  }
}

void VDataCharacter::Read(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, kRecordVersion);
  VData::Read(stream);
  stream.ReadString(skeleton_name_);
  stream.ReadString(marker_set_name_);
  uint32_t count = 0;
  stream.ReadUInt(count);
  for (uint32_t i = 0; i < count; ++i) {
    SMarkerStick stick;
    stream.ReadString(stick.marker1);
    stream.ReadString(stick.marker2);
    stream.ReadValue(stick.colour);
    sticks_.push_back(std::move(stick));
  }
}
