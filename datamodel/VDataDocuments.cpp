// The records of the documents kept in files outside the report: web pages and movies. Their
// paths are stored relative to the report folder and found again when the report has moved.
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataMovie.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

void ReadVersionOne(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1) stream.FailUnknownVersion(version);
}

}  // namespace

VRef<VDataBarElement> VDataHTML::CreateInstance() const { return MakeRef<VDataHTML>(); }

void VDataHTML::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  if (!SetOrAppendCommand(menu, kCommandInsertMultimedia, resources::ids::kDocInsertMultimediaAll,
                          resources::ids::kDocInsertMultimedia))
    menu.enable(kCommandInsertMultimedia, kByCommand | kGrayed);
  else
    menu.set_default(kCommandInsertMultimedia);
  VDataMapped::BuildContextMenu(menu);
}

void VDataMovie::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  if (SetOrAppendCommand(menu, kCommandShowMovie, resources::ids::kDocShowMovies,
                         resources::ids::kDocShowMovie))
    menu.set_default(kCommandShowMovie);
  if (!HasOpenReport()) menu.enable(kCommandShowMovie, kByCommand | kGrayed);
  VDataMapped::BuildContextMenu(menu);
}

void VDataHTML::Write(VObjectStreamer& stream) {
  SetName(stream.MakeRelativePath(GetDisplayName()));
  stream.WriteByte(kRecordVersion);
  VData::Write(stream);
}

void VDataHTML::Read(VObjectStreamer& stream) {
  ReadVersionOne(stream);
  VData::Read(stream);
  // A page that has gone missing is no reason to warn: the view shows what it can.
  SetName(stream.ResolvePath(GetDisplayName(), false));
}

VDataMovie::VDataMovie(std::string file_path, double time_offset)
    : file_path_(std::move(file_path)), time_offset_(time_offset) {
  SetName(file_path_);
}

VRef<VDataBarElement> VDataMovie::CreateInstance() const {
  return MakeRef<VDataMovie>(file_path_, time_offset_);
}

void VDataMovie::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  file_path_ = stream.MakeRelativePath(file_path_);
  SetName(file_path_);
  VData::Write(stream);
  stream.WriteString(file_path_);
  stream.WriteDouble(time_offset_);
}

void VDataMovie::Read(VObjectStreamer& stream) {
  ReadVersionOne(stream);
  VData::Read(stream);
  stream.ReadString(file_path_);
  stream.ReadDouble(time_offset_);
  file_path_ = stream.ResolvePath(file_path_, true);
  SetName(file_path_);
}
