/*
 * Builds the composite records of the stream (texts, bools, buffers, objects, views) from the
 * typed values and raw bytes that a concrete stream supplies. Nested records are read and written
 * by handing the same stream on, so its position is the state they all share. No length is stored
 * around a nested record, so a reader that cannot make the object or view has no way to skip it
 * and must fail. Failures meet in FailWithText, which keeps the message and throws. Stored file
 * names are a separate concern: one method shortens a path for storing, the other finds the file
 * again.
 */
#include "foundation/VObjectStreamer.h"

#include <algorithm>
#include <new>
#include <optional>

#include "foundation/IStreamDocument.h"
#include "foundation/IStreamPersistent.h"
#include "foundation/IStreamView.h"
#include "foundation/VMessageText.h"
#include "foundation/VStreamDataHooks.h"
#include "foundation/VStreamError.h"
#include "foundation/VStreamServices.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/Cp1252.h"
#include "platform/files/CaseLookup.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WholeFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/FoundationStrings.h"

namespace {

// Raw reads of a large count grow their buffer as the data arrives, so that a damaged count
// fails on the missing bytes instead of reserving memory for them first.
constexpr size_t kReadChunk = size_t{1} << 20;

bool IsAbsolutePath(const std::string& path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  // A colon in second place is enough, so "C:movie.avi" counts as absolute although no separator
  // follows the drive.
  return path.size() >= 2 && path[1] == ':';
}

// The file on disk that a stored name refers to, when it is a file that opens for reading.
std::optional<std::string> FindReadableFile(const std::string& stored, const std::string& folder) {
  std::optional<std::string> found = plat::files::find_ignoring_case(stored, folder);
  if (!found) return std::nullopt;
  if (!plat::files::file_exists(*found)) return std::nullopt;
  if (!plat::files::is_readable_plain_file(*found)) return std::nullopt;
  return found;
}

}  // namespace

VObjectStreamer::VObjectStreamer(IStreamDocument* document, int32_t options)
    : document_(document), options_(options) {}

VObjectStreamer::~VObjectStreamer() = default;

void VObjectStreamer::AddLinkReference(const std::string&) {}
void VObjectStreamer::AddMessage(const std::string&) {}

// ---------------------------------------------------------------- failures

void VObjectStreamer::Fail(uint32_t string_id) {
  FailWithText(string_id, plat::res::load_string(string_id));
}

void VObjectStreamer::FailWithText(uint32_t string_id, std::string text) {
  // The text is moved into the member first, so the exception has to be built from error_text_;
  // GetErrorText still gives the message after the throw.
  error_text_ = std::move(text);
  throw VStreamError(string_id, error_text_);
}

void VObjectStreamer::FailUnknownVersion(int version) {
  FailWithText(resources::ids::kStreamUnknownVersion,
               LoadMessageText(resources::ids::kStreamUnknownVersion, {std::to_string(version)}));
}

// ---------------------------------------------------------------- stored file names

std::string VObjectStreamer::MakeRelativePath(const std::string& path) const {
  std::string stored = document_ ? document_->MakeStoredFilePath(path) : path;
  // An absolute path keeps its separators, since it names a place on this system: "/home/a.avi"
  // stays as it is, while "clips/a.avi" is stored as "clips\a.avi".
  if (!IsAbsolutePath(stored)) std::replace(stored.begin(), stored.end(), '/', '\\');
  return stored;
}

std::string VObjectStreamer::ResolvePath(const std::string& stored_path, bool warn) const {
  // A folder set through SetStoredFileFolder goes before the document's own; with neither, the
  // empty folder is passed on.
  const std::string folder = !stored_file_folder_.empty() ? stored_file_folder_
                             : document_                  ? document_->GetStoredFileFolder()
                                                          : std::string();
  if (std::optional<std::string> found = FindReadableFile(stored_path, folder)) return *found;

  // The report may have moved one folder down or up since the name was stored.
  std::string alternative = stored_path;
  // "..\a.avi" is tried again as "a.avi", and "a.avi" as "..\a.avi". A name such as ".clip", with
  // no separator, stays unchanged, so the second search repeats the first.
  if (!stored_path.empty() && stored_path[0] == '.') {
    const size_t separator = stored_path.find_first_of("\\/");
    if (separator != std::string::npos) alternative = stored_path.substr(separator + 1);
  } else {
    alternative = "..\\" + stored_path;
  }
  if (std::optional<std::string> found = FindReadableFile(alternative, folder)) return *found;

  // An added "..\" is not shown to the person: "a.avi", tried as "..\a.avi", is reported as
  // "a.avi". A stored "..\a.avi" is reported in its shortened form, "a.avi".
  const std::string given_up =
      plat::files::native_path(alternative.starts_with('.') ? stored_path : alternative);
  if (warn) {
    plat::prompt::MessageBoxRequest request;
    request.text = LoadMessageText(resources::ids::kCouldNotLocateFile, {given_up});
    request.string_id = resources::ids::kCouldNotLocateFile;
    request.buttons = plat::prompt::kOk;
    request.icon = plat::prompt::kIconWarning;
    plat::prompt::message_box(request);
  }
  return given_up;
}

// ---------------------------------------------------------------- texts

std::string VObjectStreamer::EncodeText(std::string_view text) {
  std::string bytes = IsAscii(text) ? std::string(text) : plat::utf8_to_cp1252(text);
  // The limit applies after the conversion, because the record counts encoded bytes: 40,000
  // letters "é" take 80,000 bytes in UTF-8 but 40,000 in Windows-1252, and so fit.
  if (bytes.size() > kMaxTextBytes) {
    // A 16-bit count cannot hold the text: storing part of it would lose the rest silently.
    FailWithText(
        resources::ids::kStreamTextTooLong,
        LoadMessageText(resources::ids::kStreamTextTooLong, {std::to_string(bytes.size())}));
  }
  return bytes;
}

VObjectStreamer& VObjectStreamer::DoWriteString(std::string_view text) {
  // ASCII bytes are the same in both encodings and are written straight from the caller's text
  // without a copy. The length must be checked before the cast to 16 bits, which would turn 65,536
  // into 0.
  if (IsAscii(text)) {
    if (text.size() > kMaxTextBytes) EncodeText(text);  // raises the length error
    WriteUShort(static_cast<uint16_t>(text.size()));
    WriteBytes(text.data(), text.size());
    return *this;
  }
  const std::string bytes = EncodeText(text);
  WriteUShort(static_cast<uint16_t>(bytes.size()));
  WriteBytes(bytes.data(), bytes.size());
  return *this;
}

VObjectStreamer& VObjectStreamer::WriteChars(const char* text) {
  return WriteString(text ? std::string_view(text) : std::string_view());
}

VObjectStreamer& VObjectStreamer::DoReadString(std::string& text) {
  uint16_t length = 0;
  ReadUShort(length);
  // The 16-bit count bounds this allocation at 65,535 bytes, so it needs no growing in chunks as
  // ReadBuffer does. The caller's text is replaced only after the bytes have been read.
  std::string bytes(length, '\0');
  ReadBytes(bytes.data(), length);
  if (IsAscii(bytes)) {
    text = std::move(bytes);
  } else {
    text = plat::cp1252_to_utf8(bytes);
  }
  return *this;
}

VObjectStreamer& VObjectStreamer::ReadChars(std::vector<char>& buffer) {
  std::string text;
  ReadString(text);
  try {
    buffer.assign(text.begin(), text.end());
  } catch (const std::bad_alloc&) {
    Fail(resources::ids::kOutOfMemory);
  }
  return *this;
}

// ---------------------------------------------------------------- bools and buffers

VObjectStreamer& VObjectStreamer::DoWriteBool(int32_t flag) { return WriteChar(flag ? 'T' : 'F'); }

// The inline ReadBool calls this after stepping past the bad byte, so the position ends where the
// failure in DoReadBool leaves it.
void VObjectStreamer::FailBadBool() { Fail(resources::ids::kStreamUnknownFormat); }

void VObjectStreamer::DoReadBool(int32_t& flag) {
  char c = 0;
  ReadChar(c);
  if (c == 'T') {
    flag = 1;
  } else if (c == 'F') {
    flag = 0;
  } else {
    Fail(resources::ids::kStreamUnknownFormat);
  }
}

VObjectStreamer& VObjectStreamer::WriteBuffer(const std::vector<uint8_t>& buffer) {
  // The count is stored as a signed 32-bit value, so a larger buffer is refused before its count
  // is written.
  if (buffer.size() > static_cast<size_t>(INT32_MAX)) Fail(resources::ids::kStreamUnknownFormat);
  WriteInt(static_cast<int32_t>(buffer.size()));
  WriteBytes(buffer.data(), buffer.size());
  return *this;
}

VObjectStreamer& VObjectStreamer::ReadBuffer(std::vector<uint8_t>& buffer) {
  int32_t length = 0;
  ReadInt(length);
  // This must come before the cast to size_t, where a count of -1 would turn into the largest
  // possible size.
  if (length < 0) Fail(resources::ids::kStreamUnknownFormat);
  std::vector<uint8_t> block;
  size_t done = 0;
  const size_t total = static_cast<size_t>(length);
  // A count of 2,621,440 is read as two chunks of 1,048,576 bytes and one of 524,288. A count of 0
  // skips the loop and leaves the caller with an empty buffer.
  while (done < total) {
    const size_t chunk = std::min(kReadChunk, total - done);
    try {
      block.resize(done + chunk);
    } catch (const std::bad_alloc&) {
      Fail(resources::ids::kOutOfMemory);
    }
    ReadBytes(block.data() + done, chunk);
    done += chunk;
  }
  // Handing the block over last means that a failed read leaves the caller's buffer unchanged.
  buffer = std::move(block);
  return *this;
}

// ---------------------------------------------------------------- objects, units, values

VObjectStreamer& VObjectStreamer::WriteObject(IStreamPersistent& object) {
  // The name must be one that CreateHyperBaseFromTag knows, since ReadObject makes the object from
  // it before reading its record.
  WriteString(object.GetTypeName());
  object.Write(*this);
  return *this;
}

VObjectStreamer& VObjectStreamer::ReadObject(std::unique_ptr<IStreamPersistent>& object) {
  std::string type_name;
  ReadString(type_name);
  std::unique_ptr<IStreamPersistent> made =
      VStreamServices::Get().CreateHyperBaseFromTag(type_name);
  if (!made) Fail(resources::ids::kStreamUnknownFormat);
  // The new object stays in the local pointer while it reads itself, so an exception destroys it
  // and the caller's pointer keeps what it held.
  made->Read(*this);
  object = std::move(made);
  return *this;
}

VObjectStreamer& VObjectStreamer::WriteUnit(const VUnit* unit) {
  IUnitStreaming* hooks = GetUnitStreaming();
  if (!hooks) Fail(resources::ids::kStreamUnknownFormat);
  hooks->WriteUnit(*this, unit);
  return *this;
}

VObjectStreamer& VObjectStreamer::ReadUnit(VUnit*& unit) {
  IUnitStreaming* hooks = GetUnitStreaming();
  if (!hooks) Fail(resources::ids::kStreamUnknownFormat);
  VUnit* found = hooks->ReadUnit(*this);
  if (!found) Fail(resources::ids::kStreamUnknownFormat);
  unit = found;
  return *this;
}

VObjectStreamer& VObjectStreamer::WriteValue(const VType& value) {
  IValueStreaming* hooks = GetValueStreaming();
  if (!hooks) Fail(resources::ids::kStreamUnknownFormat);
  hooks->WriteValue(*this, value);
  return *this;
}

VObjectStreamer& VObjectStreamer::ReadValue(VType& value) {
  IValueStreaming* hooks = GetValueStreaming();
  if (!hooks) Fail(resources::ids::kStreamUnknownFormat);
  hooks->ReadValue(*this, value);
  return *this;
}

// ---------------------------------------------------------------- views

std::string VObjectStreamer::PlacedViewTitle(const std::string& stored_title) {
  // The search starts at the second character, so "notes.rtf" matches and a bare ".rtf" does not.
  // It respects letter case and also finds ".rtf" in the middle of a title.
  if (stored_title == "Valdrin Report" || stored_title.find(".rtf", 1) != std::string::npos) {
    return plat::res::load_string(resources::ids::kTextEditor);
  }
  return stored_title;
}

std::unique_ptr<IStreamView> VObjectStreamer::ReadViewObject(std::string& placed_title) {
  std::string class_name;
  std::string title;
  ReadString(class_name);
  ReadString(title);
  placed_title = PlacedViewTitle(title);

  const VStreamServices& services = VStreamServices::Get();
  if (!services.IsMainWindowFrame() || !services.GetActiveDocument()) {
    Fail(resources::ids::kStreamUnknownFormat);
  }
  // An unknown class name leaves the view null, so it ends in the same failure as a class that
  // cannot be made.
  const std::optional<std::string> view_class = services.GetViewClassByName(class_name);
  std::unique_ptr<IStreamView> view;
  if (view_class) view = services.CreateViewObject(*view_class);
  if (!view) Fail(resources::ids::kStreamUnknownFormat);
  return view;
}

VObjectStreamer& VObjectStreamer::WriteView(IStreamView& view) {
  const std::string class_name = view.GetRuntimeClassName();
  WriteChars(class_name.c_str());
  WriteString(view.GetWindowTitle());
  // A view without a streaming record stores only its class name and title. ReadView makes the
  // same test, so both sides must agree on which views have a record.
  if (IViewStreaming* record = view.GetStreaming()) record->Write(*this);
  return *this;
}

VObjectStreamer& VObjectStreamer::ReadView(IStreamView*& out) {
  std::string class_name;
  std::string title;
  ReadString(class_name);
  ReadString(title);
  title = PlacedViewTitle(title);

  const VStreamServices& services = VStreamServices::Get();
  const std::optional<std::string> view_class = services.GetViewClassByName(class_name);
  IStreamDocument* document = services.IsMainWindowFrame() ? services.GetActiveDocument() : nullptr;
  // Without a report to place it in, the view's own record cannot be read, and the rest of the
  // data would be read from the wrong place.
  if (!document) Fail(resources::ids::kStreamUnknownFormat);

  IStreamView* view = nullptr;
  for (IStreamView* candidate : document->GetViews()) {
    if (!candidate || !plat::ascii_equal_ignoring_case(candidate->GetWindowTitle(), title))
      continue;
    // The first match in the document's order wins. A view that is not a visual target is reused
    // whatever its lock; a visual one needs non-zero options and must be unlocked.
    if (!candidate->IsVisualTarget() || (GetOptions() != 0 && !candidate->IsViewLocked())) {
      view = candidate;
      break;
    }
  }

  bool created = false;
  if (!view) {
    // The stored class matters only here: when an open view is reused, an unknown class name does
    // not stop the read.
    if (view_class) view = document->CreateView(*view_class);
    if (!view) Fail(resources::ids::kStreamUnknownFormat);
    created = true;
    try {
      view->SetWindowTitle(title);
    } catch (...) {
      document->DestroyView(view);
      throw;
    }
  }

  try {
    if (IViewStreaming* record = view->GetStreaming()) record->Read(*this);
  } catch (...) {
    // Only a view made by this call is removed again. A reused one was open before and stays in
    // the document, with whatever it had read up to the failure.
    if (created) document->DestroyView(view);
    throw;
  }
  out = view;
  return *this;
}
