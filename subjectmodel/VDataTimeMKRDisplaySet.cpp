#include "subjectmodel/VDataTimeMKRDisplaySet.h"

#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/VModelRecords.h"

void VDataTimeMKRDisplaySet::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  if (SetOrAppendCommand(menu, kCommandShowObject, resources::ids::kDataShowObjects,
                         resources::ids::kDataShowObjects))
    menu.set_default(kCommandShowObject);
  if (!HasOpenReport()) menu.enable(kCommandShowObject, kByCommand | kGrayed);
  VDataUnmapped::BuildContextMenu(menu);
}

VDataTimeMKRDisplaySet::VDataTimeMKRDisplaySet(std::string subject_name)
    : subject_name_(std::move(subject_name)) {}

VRef<VDataBarElement> VDataTimeMKRDisplaySet::CreateInstance() const {
  return MakeRef<VDataTimeMKRDisplaySet>(subject_name_);
}

void VDataTimeMKRDisplaySet::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VData::Write(stream);
}

void VDataTimeMKRDisplaySet::Read(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, kRecordVersion);
  VData::Read(stream);
}
