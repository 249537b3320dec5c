// The records of the document data objects kept in files outside the report (web pages, movies,
// meshes) and of the discrete data values.
#include "datamodel/VDataDDV.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataMesh.h"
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

void VDataMesh::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  if (SetOrAppendCommand(menu, kCommandShowObject, resources::ids::kDataShowObjects,
                         resources::ids::kDataShowObject))
    menu.set_default(kCommandShowObject);
  if (!HasOpenReport()) menu.enable(kCommandShowObject, kByCommand | kGrayed);
  VDataMapped::BuildContextMenu(menu);
}

void VDataHTML::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VData::Write(stream);
}

void VDataHTML::Read(VObjectStreamer& stream) {
  ReadVersionOne(stream);
  VData::Read(stream);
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
  VData::Write(stream);
  stream.WriteString(file_path_);
  stream.WriteDouble(time_offset_);
}

void VDataMovie::Read(VObjectStreamer& stream) {
  ReadVersionOne(stream);
  VData::Read(stream);
  stream.ReadString(file_path_);
  stream.ReadDouble(time_offset_);
  SetName(file_path_);
}

VRef<VDataBarElement> VDataMesh::CreateInstance() const { return MakeRef<VDataMesh>(); }

void VDataMesh::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VData::Write(stream);
}

void VDataMesh::Read(VObjectStreamer& stream) {
  ReadVersionOne(stream);
  VData::Read(stream);
}

VDataDDV::VDataDDV(std::string section, std::string field, std::string node_path)
    : section_(std::move(section)), field_(std::move(field)), node_path_(std::move(node_path)) {
  SetName(field_);
}

VRef<VDataBarElement> VDataDDV::CreateInstance() const { return MakeRef<VDataDDV>(); }

std::string VDataDDV::GetDescription() const { return section_ + " - " + field_ + "\r\n"; }

void VDataDDV::Write(VObjectStreamer& stream) {
  VDataSingleValue::Write(stream);
  stream.WriteByte(kOwnRecordVersion);
  stream.WriteString(section_);
  stream.WriteString(field_);
  stream.WriteString(node_path_);
}

void VDataDDV::Read(VObjectStreamer& stream) {
  VDataSingleValue::Read(stream);
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1 && version != 2) stream.FailUnknownVersion(version);
  stream.ReadString(section_);
  stream.ReadString(field_);
  node_path_.clear();
  if (version >= 2) stream.ReadString(node_path_);
  node_file_path_.clear();
}
