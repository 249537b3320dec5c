/*
 * Keeps one rich text of a report, either as bytes that travel in the report's record or as the
 * name of a file that holds them. SetText, the view's streams and the record share one byte
 * buffer, one position and one size, so a new stream-out has to begin with SetBufferSize. The
 * title doubles as the file name: a rename tries to move the file before it changes the title, and
 * a load takes the title from the element's name. Link counts are kept per text and summed on
 * request.
 */
#include "datamodel/VDataRTF.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamer.h"
#include "platform/files/FileSystem.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "resources/strings/ShellStrings.h"
#include "resources/strings/TextObjectStrings.h"

namespace {
// The one-line text entry of the data bar.
constexpr uint32_t kEnterTextDialog = 152;
}  // namespace

// The preference replaces the member's own initial colour, but the set flag stays 0 until
// SetBackgroundColour or a record that carries a colour raises it.
VDataRTF::VDataRTF() : background_colour_(VPreferences::Instance().text_background_colour) {}

VDataRTF::~VDataRTF() = default;

VRef<VDataBarElement> VDataRTF::CreateInstance() const { return MakeRef<VDataRTF>(); }

void VDataRTF::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  namespace ids = resources::ids;
  // If the insert command is already there, an earlier call filled this menu: nothing may be
  // appended twice, so the entry is relabelled and three commands are greyed. Create Copy is not
  // among them and stays as it is.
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

// Size and position are reset with the bytes, so a ReadBuffer that follows starts at the first
// byte of the new text.
void VDataRTF::SetText(std::vector<uint8_t> text) {
  text_ = std::move(text);
  text_held_ = 1;
  buffer_size_ = static_cast<int32_t>(text_.size());
  position_ = 0;
}

// The old bytes stay until the next WriteBuffer finds the position at 0 and clears them. A
// negative size counts as 0, which leaves room for no byte at all.
void VDataRTF::SetBufferSize(int32_t size) {
  buffer_size_ = std::max(size, 0);
  position_ = 0;
}

int32_t VDataRTF::WriteBuffer(const uint8_t* bytes, int32_t count) {
  if (count < 0 || (count > 0 && !bytes)) return 0;
  // Position 0 marks the first piece of a stream-out. Without the clearing here, the bytes of a
  // longer old text would remain until the resize below cut them off.
  if (position_ == 0) {
    text_.clear();
    text_.reserve(static_cast<size_t>(buffer_size_));
  }
  // Added in 64 bits, because position and count together can pass the range of int32_t.
  const int64_t end = int64_t{position_} + count;
  // The position grows even when the bytes do not fit, so the rest of this stream-out fails too.
  position_ = static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX));
  // With 10 bytes announced and two pieces of 6, the first is stored and the second would end at
  // 12: it is refused, the position becomes 12, and the text keeps its first 6 bytes.
  if (end > buffer_size_) {
    plat::prompt::message_box(resources::ids::kDocTextSavingProblem, plat::prompt::kOk);
    return 0;
  }
  text_.resize(static_cast<size_t>(end));
  if (count > 0) std::memcpy(text_.data() + (end - count), bytes, static_cast<size_t>(count));
  return count;
}

// Hands out the text piece by piece and moves the shared position on. A text of 10 bytes read 4 at
// a time gives 4, 4, 2 and then 0, which ends the stream-in.
int32_t VDataRTF::ReadBuffer(uint8_t* destination, int32_t count) {
  const int64_t size = static_cast<int64_t>(text_.size());
  if (count <= 0 || !destination || position_ < 0 || position_ >= size) return 0;
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, size - position_));
  std::memcpy(destination, text_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

// Searches only the folder that holds this text, not the folders below it. Without a match, or
// without a parent, the answer is this text's own name, whether or not it refers to the link
// itself.
std::string VDataRTF::FindReferencingText(uint32_t link) const {
  if (VTreeNode* folder = GetParent()) {
    for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
      const auto* text = dynamic_cast<const VDataRTF*>(folder->GetData(i));
      if (!text || text == this) continue;
      // An entry whose count is 0 does not make the text a user of the link.
      const auto found = text->references_.find(link);
      if (found != text->references_.end() && found->second != 0) return text->GetName(false);
    }
  }
  return GetName(false);
}

namespace {

// Whether the new name names a file in the folder of the old one (neither "." nor "..").
bool InSameFolder(const std::string& name, const std::string& old_name) {
  const std::filesystem::path path(plat::files::native_path(name));
  const std::string file = path.filename().string();
  // The parent paths are compared as paths, without asking the disk whether two spellings lead to
  // the same folder. For an old name without a folder, "b.rtf" passes and "sub/b.rtf" does not.
  return !file.empty() && file != "." && file != ".." &&
         path.parent_path() ==
             std::filesystem::path(plat::files::native_path(old_name)).parent_path();
}

}  // namespace

bool VDataRTF::NameIsTaken(const std::string& name) {
  std::error_code error;
  // symlink_status looks at a link itself and not at its target, so a link whose target is gone
  // still counts as a taken name.
  if (std::filesystem::exists(
          std::filesystem::symlink_status(plat::files::native_path(name), error)))
    return true;
  if (const VTreeNode* folder = GetParent()) {
    for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
      // Not const, because GetTitle fills in an empty title from the element's name before the
      // comparison.
      auto* text = dynamic_cast<VDataRTF*>(folder->GetData(i));
      if (text != nullptr && text != this && text->GetTitle() == name) return true;
    }
  }
  return false;
}

bool VDataRTF::RenameFile() {
  const std::string caption = plat::res::load_string(resources::ids::kDocNewRtfName);
  std::string name;
  for (;;) {
    // The dialog reads and fills its controls by their ids: the name is the edit box's text.
    const std::string edit = std::to_string(resources::ids::kEnterTextEditControl);
    // Built anew on each round, so after a refused name the edit box shows the current title
    // again.
    plat::prompt::FieldMap fields{{edit, GetTitle()}};
    if (plat::prompt::run_dialog(kEnterTextDialog, &fields, caption) != plat::prompt::kDialogOk)
      return false;
    name = fields.get(edit).value_or(std::string());
    // The same name, or none, is no rename: ask again. So is a name in another folder: the file
    // stays where the report keeps it.
    if (name.empty() || name == GetTitle() || !InSameFolder(name, GetTitle())) continue;
    // The extension goes on before the last check: "a" typed for a text titled "a.rtf" passes the
    // line above, becomes the current title here and is then refused with the message.
    if (name.find(".rtf") == std::string::npos) name += ".rtf";
    // Nor does it take the file of another text, or any file there: a save would write one
    // text over the other.
    if (name != GetTitle() && !NameIsTaken(name)) break;
    plat::prompt::message_box(resources::ids::kTextNameNotAllowed, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
  }
  const bool moved =
      plat::files::move_file(plat::files::native_path(GetTitle()), plat::files::native_path(name));
  // A text not yet written may have no file to move, so a failed move does not stop its rename.
  // For a written one, leaving here keeps title and name unchanged.
  if (!moved && written_) return false;
  SetName(name);
  title_ = name;
  return true;
}

void VDataRTF::SetBackgroundColour(uint32_t colour) {
  background_colour_ = colour;
  background_colour_set_ = 1;
}

void VDataRTF::AddReference(uint32_t link) { ++references_[link]; }

// Adds to what the map already holds, so one map can be passed through many texts: counts of 2 and
// 1 for the same link end as 3.
void VDataRTF::AccumulateReferences(std::map<uint32_t, uint32_t>& totals) const {
  for (const auto& [link, count] : references_) totals[link] += count;
}

// A text that is not held writes the flag alone, even if bytes are still in the buffer. A held but
// empty text writes size 0 and no bytes.
void VDataRTF::WriteTextBlock(VObjectStreamer& stream) {
  stream.WriteBool(text_held_);
  if (!text_held_) return;
  stream.WriteInt(static_cast<int32_t>(text_.size()));
  if (!text_.empty()) stream.WriteBytes(text_.data(), text_.size());
}

void VDataRTF::ReadTextBlock(VObjectStreamer& stream) {
  stream.ReadBool(text_held_);
  // Cleared before the flag is tested, so that a record without a held text does not leave the
  // bytes of an earlier one behind.
  text_.clear();
  position_ = 0;
  buffer_size_ = 0;
  if (!text_held_) return;
  int32_t size = 0;
  stream.ReadInt(size);
  if (size < 0) stream.Fail(resources::ids::kStreamUnknownFormat);
  // In pieces, so that a damaged size meets the end of the file before it allocates.
  constexpr size_t kPiece = 1 << 16;
  // A size of 150000 is read as 65536, 65536 and 18928 bytes. The data pointer is taken afresh
  // after each resize, which may move the buffer.
  for (size_t done = 0; done < static_cast<size_t>(size);) {
    const size_t piece = std::min(kPiece, static_cast<size_t>(size) - done);
    text_.resize(done + piece);
    stream.ReadBytes(text_.data() + done, piece);
    done += piece;
  }
  buffer_size_ = size;
}

void VDataRTF::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  // From now on RenameFile gives up a rename when the file cannot be moved.
  written_ = 1;
  VData::Write(stream);
  WriteTextBlock(stream);
  // The title has no field of its own in the record. The name set here is stored by the next save,
  // since VData::Write has already run for this one.
  if (title_.empty()) title_ = GetDisplayName();
  SetName(stream.MakeRelativePath(title_));
  title_ = GetDisplayName();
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
  text_.clear();
  position_ = 0;
  buffer_size_ = 0;
  // Fields are read in the order Write puts them, each only from the version that introduced it.
  // Older records hold no bytes, so their text counts as linked.
  if (version >= 4) {
    ReadTextBlock(stream);
  } else {
    text_held_ = 0;
  }
  if (version >= 3) stream.ReadBool(placeholder_);
  // A version 1 record has no colour: the object keeps the one it had, and the set flag is not
  // raised.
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
  SetName(title_);
  title_ = GetDisplayName();
}
