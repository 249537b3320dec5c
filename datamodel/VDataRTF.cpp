#include "datamodel/VDataRTF.h"

#include <algorithm>

#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "prefs/store/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/FoundationStrings.h"

VDataRTF::VDataRTF() : background_colour_(VPreferences::Instance().text_background_colour) {}

VDataRTF::~VDataRTF() = default;

VRef<VDataBarElement> VDataRTF::CreateInstance() const { return MakeRef<VDataRTF>(); }

void VDataRTF::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  namespace ids = resources::ids;
  if (menu.position_of(kCommandInsertRtf) >= 0) {
    menu.modify(kCommandInsertRtf, kByCommand | kString, kCommandInsertRtf,
                plat::res::load_string(ids::kDocInsertRtfText));
    for (uint32_t command : {kCommandInsertRtf, kCommandNewRtfName, kCommandInsertReadOnly})
      menu.enable(command, kByCommand | kGrayed);
  } else {
    menu.append(kString, kCommandInsertRtf, plat::res::load_string(ids::kDocInsertRtfText));
    menu.append(kString, kCommandNewRtfName, plat::res::load_string(ids::kDocNewRtfName));
    menu.append(kString, kCommandCreateCopy, plat::res::load_string(ids::kDocCreateCopy));
    menu.append(kString, kCommandInsertReadOnly, plat::res::load_string(ids::kDocInsertReadOnly));
    menu.set_default(kCommandInsertRtf);
  }
  VDataUnmapped::BuildContextMenu(menu);
}

const std::string& VDataRTF::GetTitle() {
  if (title_.empty()) title_ = GetDisplayName();
  return title_;
}

void VDataRTF::SetText(std::vector<uint8_t> text) {
  text_ = std::move(text);
  text_held_ = 1;
}

void VDataRTF::SetBackgroundColour(uint32_t colour) {
  background_colour_ = colour;
  background_colour_set_ = 1;
}

void VDataRTF::AddReference(uint32_t link) { ++references_[link]; }

void VDataRTF::AccumulateReferences(std::map<uint32_t, uint32_t>& totals) const {
  for (const auto& [link, count] : references_) totals[link] += count;
}

void VDataRTF::WriteTextBlock(VObjectStreamer& stream) {
  stream.WriteBool(text_held_);
  if (!text_held_) return;
  stream.WriteInt(static_cast<int32_t>(text_.size()));
  if (!text_.empty()) stream.WriteBytes(text_.data(), text_.size());
}

void VDataRTF::ReadTextBlock(VObjectStreamer& stream) {
  stream.ReadBool(text_held_);
  text_.clear();
  if (!text_held_) return;
  int32_t size = 0;
  stream.ReadInt(size);
  if (size < 0) stream.Fail(resources::ids::kStreamUnknownFormat);
  // In pieces, so that a damaged size meets the end of the file before it allocates.
  constexpr size_t kPiece = 1 << 16;
  for (size_t done = 0; done < static_cast<size_t>(size);) {
    const size_t piece = std::min(kPiece, static_cast<size_t>(size) - done);
    text_.resize(done + piece);
    stream.ReadBytes(text_.data() + done, piece);
    done += piece;
  }
}

void VDataRTF::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  written_ = 1;
  VData::Write(stream);
  WriteTextBlock(stream);
  if (title_.empty()) title_ = GetDisplayName();
  stream.WriteBool(placeholder_);
  stream.WriteUInt(background_colour_);
  stream.WriteInt(static_cast<int32_t>(references_.size()));
  for (const auto& [link, count] : references_) stream.WriteUInt(link).WriteUInt(count);
}

void VDataRTF::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kRecordVersion) stream.FailUnknownVersion(version);
  VData::Read(stream);
  title_ = GetDisplayName();
  if (version >= 4) {
    ReadTextBlock(stream);
  } else {
    text_held_ = 0;
    text_.clear();
  }
  if (version >= 3) stream.ReadBool(placeholder_);
  if (version >= 2) {
    stream.ReadUInt(background_colour_);
    background_colour_set_ = 1;
  }
  int32_t count = 0;
  stream.ReadInt(count);
  for (int32_t i = 0; i < count; ++i) {
    uint32_t link = 0;
    uint32_t references = 0;
    stream.ReadUInt(link).ReadUInt(references);
    references_[link] = references;
  }
  if (title_.empty()) title_ = GetDisplayName();
}
