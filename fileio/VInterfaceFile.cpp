#include "fileio/VInterfaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "datamodel/VData.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VOperationDataLoad.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VImportServices.h"
#include "fileio/c3d/VC3DInput.h"
#include "foundation/PathUtilities.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NameCase.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/FileioStrings.h"
#include "resources/strings/FoundationStrings.h"

namespace ids = resources::ids;

VInterfaceFile::VInterfaceFile() { SetFilterText(ids::kFilterAllFiles); }

VInterfaceFile::VInterfaceFile(const VInterfaceFile& other)
    : VInterface(other),
      node_file_path_(other.node_file_path_),
      path_(other.path_),
      filter_text_(other.filter_text_),
      file_time_(other.file_time_),
      file_time_ns_(other.file_time_ns_),
      file_size_(other.file_size_) {}

VInterfaceFile::~VInterfaceFile() = default;

std::string VInterfaceFile::GetExtension() const { return ".*"; }

void VInterfaceFile::SetFilterText(uint32_t string_id) {
  filter_text_ = plat::res::load_string(string_id);
}

std::string VInterfaceFile::GetFileName() const { return GetFileNamePart(path_); }

bool VInterfaceFile::FileOpens(const std::string& path) const {
  const std::string target = plat::files::native_path(path.empty() ? path_ : path);
  if (target.empty()) return false;
  // Without waiting: a named pipe would keep the open waiting for a writer.
  const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // A folder opens on Linux but is no file to import, and neither is a pipe or a device, which
  // a reader could wait on or read without end.
  struct stat status {};
  const bool is_file = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  ::close(fd);
  return is_file;
}

bool VInterfaceFile::CanRead(const std::string& path, bool) {
  const std::string wanted = GetFileExtension(path);
  // ".htm; *.gif; *.jpg" offers ".jpg": the text from its last dot.
  const std::string own = GetFileExtension(GetExtension());
  // ".*" names every file in the dialog's filter but accepts none.
  if (own == ".*") return false;
  if (wanted.empty() || !plat::files::equal_ignoring_case(wanted, own)) return false;
  return FileOpens(path);
}

std::unique_ptr<VInterface> VInterfaceFile::Clone() const { return nullptr; }

namespace {

// A refused import's message as a refused reload says it: a trial read again keeps its data, so
// the line saying it is not imported gives way to one saying so.
std::string AsReloadRefusal(const std::string& text) {
  const std::string not_imported = plat::res::load_string(ids::kImportNotImportedLine);
  const std::string keeps = plat::res::load_string(ids::kReimportKeepsData);
  if (text.size() >= not_imported.size() &&
      text.compare(text.size() - not_imported.size(), not_imported.size(), not_imported) == 0)
    return text.substr(0, text.size() - not_imported.size()) + keeps;
  return text + "\n" + keeps;
}

}  // namespace

namespace {

// Where a file is a plain file that may be read (as VInterfaceFile::FileOpens asks), the time of
// its last change (seconds since 1970 and the nanoseconds past them) and its size, as its status
// gives them. Asked of its status and its rights, not by opening it: a report checks each of its
// trials' files as it opens, and an open and close cost it twice the status alone. A plain file
// is never a pipe to wait on.
std::optional<VInterfaceFile::FileStamp> StampOfReadableFile(const std::string& path) {
  const std::string target = plat::files::native_path(path);
  if (target.empty()) return std::nullopt;
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (::faccessat(AT_FDCWD, target.c_str(), R_OK, AT_EACCESS) != 0) return std::nullopt;
  return VInterfaceFile::FileStamp{static_cast<int64_t>(status.st_mtim.tv_sec),
                                   static_cast<int64_t>(status.st_mtim.tv_nsec),
                                   static_cast<int64_t>(status.st_size)};
}

constexpr const char* kStampProperty = "ImportedFileStamp";

// The folder's note of the rest of the time and the size, when it belongs to these seconds.
std::optional<VInterfaceFile::FileStamp> StampNotedOn(const VTreeNode& folder, int64_t seconds) {
  // Three numbers, as the note writes them: seconds, the rest in nanoseconds, the size.
  const std::string text = folder.GetAttribute(kStampProperty);
  const char* at = text.data();
  const char* const end = at + text.size();
  VInterfaceFile::FileStamp stamp;
  for (int64_t* field : {&stamp.seconds, &stamp.nanoseconds, &stamp.size}) {
    while (at != end && (*at == ' ' || *at == '\t')) ++at;
    const auto [next, error] = std::from_chars(at, end, *field);
    if (error != std::errc()) return std::nullopt;
    at = next;
  }
  if (stamp.seconds != seconds || stamp.nanoseconds < 0 || stamp.nanoseconds >= 1000000000 ||
      stamp.size < 0)
    return std::nullopt;
  return stamp;
}

// Whether the file's status now says it changed since the stamp: a later time, or (both known)
// another size. Seconds alone are compared while the rest is unknown.
bool ChangedSince(const VInterfaceFile::FileStamp& held, const VInterfaceFile::FileStamp& now) {
  if (held.nanoseconds < 0) return now.seconds > held.seconds;
  const bool other_size = held.size >= 0 && now.size != held.size;
  if (now.seconds != held.seconds) return now.seconds > held.seconds || other_size;
  return now.nanoseconds > held.nanoseconds || other_size;
}

}  // namespace

namespace {

// A trial read again whose file brings gait events other than those the report held (the
// person edited them in the report, or the file's changed): the person says whose stay. On Yes
// the report's Events folder, taken from the held contents, stands in place of the file's.
void OfferTheReportsEvents(VTreeNode& folder, VTreeNode::HeldContents& held) {
  VTreeNode* kept = nullptr;
  for (const VRef<VTreeNode>& child : held.children) {
    if ((kept = child->FindNodeOfType(element_type::kEvents)) != nullptr) break;
  }
  if (!kept) return;
  VTreeNode* fresh = folder.FindNodeOfType(element_type::kEvents);
  if (VEventContext::HoldSameEvents(kept, fresh)) return;
  if (plat::prompt::message_box(ids::kReimportEventsEdited, {folder.GetDisplayName()},
                                plat::prompt::kYesNo,
                                plat::prompt::kIconQuestion) != plat::prompt::kAnswerYes)
    return;
  VRef<VTreeNode> taken;
  for (auto child = held.children.begin(); child != held.children.end() && !taken; ++child) {
    if (child->get() == kept) {
      taken = std::move(*child);
      held.children.erase(child);
      break;
    }
    taken = (*child)->RemoveChild(kept);
  }
  if (!taken) return;
  VTreeNode* place = fresh && fresh->GetParent() ? fresh->GetParent() : &folder;
  if (fresh) place->RemoveChild(fresh);
  place->AddChild(taken.get(), true);
  // The trial's parameters, worked out from the file's events as it was read, follow the events
  // it keeps.
  folder.CalcTemporalParameters(false, true);
}

}  // namespace

bool VInterfaceFile::NoteFileStatus(const std::string& path) {
  const std::optional<FileStamp> stamp = StampOfReadableFile(path);
  if (!stamp) return false;
  SetFileStamp(*stamp);
  return true;
}

bool VInterfaceFile::CheckFileTime(VTreeNode& folder) {
  const std::optional<FileStamp> now = StampOfReadableFile(path_);
  if (!now) return missing_for_report_;
  // A report read from its file keeps the rest of the time and the size in the folder.
  if (file_time_ns_ < 0) {
    if (const std::optional<FileStamp> noted = StampNotedOn(folder, file_time_))
      SetFileStamp(*noted);
  }
  if (ChangedSince(GetFileStamp(), *now)) {
    const int answer = plat::prompt::message_box(ids::kImportFileModified, {path_},
                                                 plat::prompt::kYesNo, plat::prompt::kIconQuestion);
    if (answer == plat::prompt::kAnswerYes) {
      std::vector<std::string> before = ContentPaths(folder);
      std::vector<SKeptImport> kept;
      CollectKeptImports(folder, folder, kept);
      // What the folder holds waits aside: a file that has become unreadable (damaged, or cut
      // short while it is being written) says why and leaves the trial as it was, its events
      // and other work with it; the report it belongs to still opens.
      VTreeNode::HeldContents held = folder.HoldContents();
      // The time of the file last read: a refused reload read nothing, and the trial's data
      // stays older than the file, so that the next open asks again.
      const FileStamp read_stamp = GetFileStamp();
      bool imported = false;
      reloading_ = true;
      try {
        imported = Import(folder) != 0;
      } catch (const VStreamError& error) {
        reloading_ = false;
        // The reason stands; the trial, put back below, keeps what it held.
        const std::string text = AsReloadRefusal(error.GetText());
        VImportServices::Get().SetLastMessages(text);
        plat::prompt::message_box(text, plat::prompt::kOk, plat::prompt::kIconWarning);
      }
      reloading_ = false;
      reimported_ = imported;
      if (imported) {
        OfferTheReportsEvents(folder, held);
        folder.LetGoContents(std::move(held));
        RedoKeptImports(folder, kept);
        // The subject measurements the data-management control keeps for the trial, as its
        // first import took them: a model file kept for the trial may be bound to them.
        if (!node_file_path_.empty()) folder.AssignDatabaseInfo(node_file_path_);
        content_before_reimport_ = std::move(before);
      } else {
        folder.PutBackContents(std::move(held));
        SetFileStamp(read_stamp);
      }
    }
  }
  return true;
}

namespace {

// The display names from below the top folder down to the node, "/" between them.
std::string PathBelow(const VTreeNode& top, const VTreeNode& node) {
  std::string path;
  for (const VTreeNode* at = &node; at && at != &top; at = at->GetParent())
    path = path.empty() ? at->GetDisplayName() : at->GetDisplayName() + "/" + path;
  return path;
}

void CollectContentPaths(const VTreeNode& top, const VTreeNode& folder,
                         std::vector<std::string>& paths) {
  const std::string here = PathBelow(top, folder);
  const std::string prefix = here.empty() ? std::string() : here + "/";
  for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
    VData* data = folder.GetData(i);
    // A movie is named by its file's path, in whatever form the report last stored it (its copy
    // in the report's folder may bear a number); the same movie imported again is the same file.
    auto* movie = dynamic_cast<VDataMovie*>(data);
    paths.push_back(prefix + (movie ? VInterfaceFile::NameBeforeCopyNumber(
                                          GetFileNamePart(movie->GetFilePath()))
                                    : data->GetDisplayName()));
  }
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    const VTreeNode& child = *folder.GetChild(i);
    paths.push_back(prefix + child.GetDisplayName());
    CollectContentPaths(top, child, paths);
  }
}

// The folder below the top at the path of display names; the top for an empty path.
VTreeNode* FolderAtPath(VTreeNode& top, const std::string& path) {
  VTreeNode* at = &top;
  size_t start = 0;
  while (at && start < path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string name = path.substr(start, end - start);
    VTreeNode* next = nullptr;
    for (int32_t i = 0; i < at->GetChildCount() && !next; ++i) {
      if (at->GetChild(i)->GetDisplayName() == name) next = at->GetChild(i);
    }
    at = next;
    start = end + 1;
  }
  return at;
}

// Whether a folder below the top already keeps an importer of that kind for that file.
bool HoldsImportOf(const VTreeNode& folder, const VInterface& importer) {
  if (const VInterface* own = folder.GetFileInterface()) {
    if (own->GetTypeTag() == importer.GetTypeTag() &&
        plat::files::equal_ignoring_case(GetFileNamePart(own->GetPath()),
                                         GetFileNamePart(importer.GetPath())))
      return true;
  }
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    if (HoldsImportOf(*folder.GetChild(i), importer)) return true;
  }
  return false;
}

}  // namespace

std::string VInterfaceFile::NumberedCopyName(const std::string& name, int n) {
  const size_t dot = name.find_last_of('.');
  const size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, stem) + " (" + std::to_string(n) + ")" + name.substr(stem);
}

std::string VInterfaceFile::NameBeforeCopyNumber(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
  const size_t open = name.rfind(" (", stem);
  if (open == std::string::npos || stem < open + 4 || name[stem - 1] != ')') return name;
  const std::string number = name.substr(open + 2, stem - 1 - (open + 2));
  if (number.empty() || number[0] == '0' ||
      number.find_first_not_of("0123456789") != std::string::npos)
    return name;
  return name.substr(0, open) + name.substr(stem);
}

std::vector<std::string> VInterfaceFile::ContentPaths(const VTreeNode& folder) {
  std::vector<std::string> paths;
  CollectContentPaths(folder, folder, paths);
  return paths;
}

void VInterfaceFile::CollectKeptImports(VTreeNode& top, VTreeNode& folder,
                                        std::vector<SKeptImport>& kept) {
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
    VTreeNode& child = *folder.GetChild(i);
    if (auto* importer = dynamic_cast<VInterfaceFile*>(child.GetFileInterface())) {
      if (std::unique_ptr<VInterface> again = importer->CloneForReimport())
        kept.push_back({PathBelow(top, folder), std::move(again)});
      continue;
    }
    CollectKeptImports(top, child, kept);
  }
}

void VInterfaceFile::RedoKeptImports(VTreeNode& folder, std::vector<SKeptImport>& kept) {
  for (SKeptImport& import : kept) {
    // The folder's own import brought it back (a marker set the trial names).
    if (HoldsImportOf(folder, *import.importer)) continue;
    VTreeNode* parent = FolderAtPath(folder, import.parent_path);
    if (!parent) continue;
    VRef<VTreeNode> target = import.importer->CreateRootNode();
    parent->AddChild(target.get(), true);
    VOperationDataLoad load(target.get(), std::move(import.importer));
    try {
      load.Redo();
    } catch (const VStreamError& error) {
      VImportServices::Get().SetLastMessages(error.GetText());
    }
    if (load.GetResult() == 0 && target->GetParent())
      target->GetParent()->RemoveChild(target.get());
  }
}

void VInterfaceFile::ReadBaseBlock(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kBlockVersion) stream.FailUnknownVersion(version);
  stream.ReadString(node_file_path_);
  // A node file that is gone is forgotten (none named, there is nothing to look at).
  if (!node_file_path_.empty() && !FileOpens(node_file_path_)) node_file_path_.clear();
}

void VInterfaceFile::WriteBaseBlock(VObjectStreamer& stream) {
  stream.WriteByte(kBlockVersion);
  stream.WriteString(node_file_path_);
}

void VInterfaceFile::ReadPathAndTime(VObjectStreamer& stream) {
  std::string path;
  stream.ReadString(path);
  SetPath(path);
  if (stream.GetBuildNumber() > kLastBuild32BitTime) {
    int64_t time = 0;
    stream.ReadInt64(time);
    SetFileTime(time);
  } else {
    int32_t time = 0;
    stream.ReadInt(time);
    SetFileTime(time);
  }
}

void VInterfaceFile::WritePathAndTime(VObjectStreamer& stream, VTreeNode& folder) {
  stream.WriteString(GetPath());
  stream.WriteInt64(GetFileTime());
  // The folder's properties follow its importer's block in its record.
  if (file_time_ns_ >= 0 && file_size_ >= 0) {
    folder.SetAttribute(kStampProperty, std::to_string(file_time_) + " " +
                                            std::to_string(file_time_ns_) + " " +
                                            std::to_string(file_size_));
  } else if (!folder.GetAttribute(kStampProperty).empty()) {
    folder.SetAttribute(kStampProperty, std::string());
  }
}

void VInterfaceFile::ReadReimportingBlock(VObjectStreamer& stream, VTreeNode& folder) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kBlockVersion) stream.FailUnknownVersion(version);
  std::string path;
  stream.ReadString(path);
  SetPath(path);
  if (!CanRead(path, false)) {
    // Moved with its report: the file of that name in the current folder.
    const std::string name = GetFileNamePart(path);
    if (name.empty() || name == path || !CanRead(name, false)) {
      KeepMissingFile(path);
      return;
    }
    SetPath(name);
  }
  reimporting_for_report_ = true;
  try {
    Import(folder);
  } catch (...) {
    reimporting_for_report_ = false;
    throw;
  }
  reimporting_for_report_ = false;
}

void VInterfaceFile::KeepMissingFile(const std::string& path) {
  SetPath(path);
  missing_for_report_ = true;
  plat::prompt::message_box(ids::kCouldNotLocateFile, {plat::files::native_path(path)},
                            plat::prompt::kOk, plat::prompt::kIconWarning);
}

void VInterfaceFile::WriteReimportingBlock(VObjectStreamer& stream) {
  stream.WriteByte(kBlockVersion);
  stream.WriteString(path_);
}

void VInterfaceFile::ReadFrom(VObjectStreamer& stream, VTreeNode&) { ReadBaseBlock(stream); }

bool VInterfaceFile::WriteTo(VObjectStreamer& stream, VTreeNode&) {
  WriteBaseBlock(stream);
  // Reading the base block imports nothing again: the folder's data must be stored with it, or
  // the report would come back without them.
  return false;
}

void VInterfaceFile::BeginProgress(const VC3DInput* file, uint64_t start, uint64_t end) {
  if (!file) return;
  progress_file_ = file;
  progress_start_ = start;
  progress_end_ = end > start ? end : file->GetLength();
  VImportServices::Get().BeginProgress(plat::res::load_string(ids::kImportProgress));
}

void VInterfaceFile::UpdateProgress() {
  if (!progress_file_ || progress_end_ <= progress_start_) return;
  const uint64_t position = progress_file_->GetPosition();
  const uint64_t done = position > progress_start_ ? position - progress_start_ : 0;
  const uint64_t percent = done * 100 / (progress_end_ - progress_start_);
  VImportServices::Get().SetProgress(static_cast<int32_t>(percent > 100 ? 100 : percent));
}

void VInterfaceFile::EndProgress() {
  if (!progress_file_) return;
  VImportServices::Get().EndProgress();
  progress_file_ = nullptr;
}
