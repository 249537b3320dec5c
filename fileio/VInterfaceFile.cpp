#include "fileio/VInterfaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "datamodel/VTreeNode.h"
#include "fileio/VImportServices.h"
#include "fileio/c3d/VC3DInput.h"
#include "foundation/PathUtilities.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VStreamError.h"
#include "platform/files/FileStatus.h"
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
      file_time_(other.file_time_) {}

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

bool VInterfaceFile::CheckFileTime(VTreeNode& folder) {
  if (!FileOpens()) return false;
  const std::optional<plat::files::FileStatus> status = plat::files::file_status(path_);
  if (status && status->modified > file_time_) {
    const int answer = plat::prompt::message_box(ids::kImportFileModified, {path_},
                                                 plat::prompt::kYesNo, plat::prompt::kIconQuestion);
    if (answer == plat::prompt::kAnswerYes) {
      folder.DeleteContents();
      // A file that has become unreadable says why; the report it belongs to still opens.
      try {
        reimported_ = Import(folder) != 0;
      } catch (const VStreamError& error) {
        VImportServices::Get().SetLastMessages(error.GetText());
        plat::prompt::message_box(error.GetText(), plat::prompt::kOk, plat::prompt::kIconWarning);
      }
    }
  }
  return true;
}

void VInterfaceFile::ReadBaseBlock(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kBlockVersion) stream.FailUnknownVersion(version);
  stream.ReadString(node_file_path_);
  // A node file that is gone is forgotten; an empty one tries the importer's own path, which
  // changes nothing.
  if (!FileOpens(node_file_path_)) node_file_path_.clear();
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

void VInterfaceFile::WritePathAndTime(VObjectStreamer& stream) {
  stream.WriteString(GetPath());
  stream.WriteInt64(GetFileTime());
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
    if (std::string name = GetFileNamePart(path); !name.empty() && name != path) {
      path = std::move(name);
      SetPath(path);
    }
    if (!CanRead(path, false)) {
      stream.FailWithText(ids::kExceptionFileNotFoundFormat,
                          LoadMessageText(ids::kExceptionFileNotFoundFormat, {path}));
    }
  }
  Import(folder);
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
