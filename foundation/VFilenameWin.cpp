/*
 * Carries out disk operations on the path that the inherited parts compose. The path is built
 * afresh for a call, so a changed part takes effect at the next one. Renames and folder moves test
 * the source before they touch the target, and the object takes a new name only after the disk
 * work has succeeded. The folder operations build on one another: FindMatchingFiles feeds
 * DeleteMatchingFiles, RemoveFolder empties a folder with it, and MoveFolderTo clears an existing
 * target through RemoveFolder.
 */
#include "foundation/VFilenameWin.h"

#include <cstdio>
#include <memory>

#include "foundation/FileOperations.h"
#include "foundation/PathUtilities.h"
#include "foundation/ShareMapping.h"
#include "platform/files/FileSystem.h"
#include "platform/prompt/Prompt.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenFile(const std::string& path, const char* mode) {
  return FilePtr(std::fopen(plat::files::native_path(path).c_str(), mode));
}

}  // namespace

bool VFilenameWin::Exists(bool readable, bool writable) const {
  return HasName() && FileAccess(Path(), readable, writable);
}

bool VFilenameWin::FolderExists() const {
  return HasFolder() && plat::files::folder_exists(GetFolder(true));
}

bool VFilenameWin::MakeFolder() const { return HasFolder() && MakeDir(GetFolder(true)); }

bool VFilenameWin::MakeFolders() const { return MakeDirs(GetFolder(true)); }

bool VFilenameWin::Delete() const { return HasName() && RemoveFile(Path()); }

// Just these two bits count: 0x180 gives reading and writing, 0x100 reading alone, and other bits
// in the mode are ignored.
bool VFilenameWin::Chmod(int mode) const {
  return HasName() && plat::files::set_access(Path(), (mode & 0x100) != 0, (mode & 0x80) != 0);
}

bool VFilenameWin::GetSize(int64_t& size) const { return GetPathSize(Path(), size); }
bool VFilenameWin::GetCreationTime(int64_t& time) const {
  return GetPathCreationTime(Path(), time);
}
bool VFilenameWin::GetModificationTime(int64_t& time) const {
  return GetPathModificationTime(Path(), time);
}
bool VFilenameWin::GetAccessTime(int64_t& time) const { return GetPathAccessTime(Path(), time); }

namespace {

// The text is assigned last, so the caller's string keeps its old value when the time cannot be
// read or has no text form.
bool TimeText(bool (*get)(std::string, int64_t&), const std::string& path, std::string& text) {
  int64_t time = 0;
  if (!get(path, time)) return false;
  std::string result = TimeToText(time);
  if (result.empty()) return false;
  text = std::move(result);
  return true;
}

}  // namespace

bool VFilenameWin::GetCreationTimeText(std::string& text) const {
  return TimeText(GetPathCreationTime, Path(), text);
}
bool VFilenameWin::GetModificationTimeText(std::string& text) const {
  return TimeText(GetPathModificationTime, Path(), text);
}
bool VFilenameWin::GetAccessTimeText(std::string& text) const {
  return TimeText(GetPathAccessTime, Path(), text);
}

bool VFilenameWin::GetByteSum(uint32_t& sum) const {
  const FilePtr file = OpenFile(Path(), "rb");
  if (!file) return false;
  uint32_t total = 0;
  unsigned char block[4096];
  size_t read = 0;
  while ((read = std::fread(block, 1, sizeof block, file.get())) > 0) {
    for (size_t i = 0; i < read; ++i) total += block[i];
  }
  // fread gives 0 both at the end of the file and on an error. This test tells them apart, and the
  // caller's sum is left alone on failure.
  if (std::ferror(file.get())) return false;
  sum = total;
  return true;
}

bool VFilenameWin::ReadAll(std::vector<uint8_t>& bytes) const {
  int64_t size = 0;
  if (!GetSize(size) || size < 0) return false;
  const FilePtr file = OpenFile(Path(), "rb");
  if (!file) return false;
  // The size taken beforehand fixes how much is read: bytes added to the file since then are left
  // out, and an empty file succeeds with an empty vector.
  bytes.assign(static_cast<size_t>(size), 0);
  const size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file.get());
  (void)read;  // a file that shrank meanwhile leaves zeros at the end, as its size said
  return true;
}

bool VFilenameWin::CompareContents(const VFilename& other) const {
  const FilePtr mine = OpenFile(Path(), "rb");
  const FilePtr theirs = OpenFile(other.GetFullPath(), "rb");
  if (!mine || !theirs) return false;
  // An int keeps the byte 0xFF, read as 255, distinct from EOF. A shorter second file yields EOF
  // inside the loop and so differs; a longer one is caught after it, as "abcd" still has "d" to
  // give when "abc" has ended.
  for (int c = std::fgetc(mine.get()); c != EOF; c = std::fgetc(mine.get())) {
    if (std::fgetc(theirs.get()) != c) return false;
  }
  return std::fgetc(theirs.get()) == EOF;
}

bool VFilenameWin::CopyFrom(const VFilename& other) const {
  return plat::files::copy_file(other.GetFullPath(), Path(), true);
}

bool VFilenameWin::MoveFrom(const VFilename& other) const {
  return plat::files::move_file(other.GetFullPath(), Path(), false);
}

bool VFilenameWin::AppendFrom(const VFilename& other) const {
  // Append mode would create a missing target, so both files must pass this test before either is
  // opened.
  if (!FileAccess(Path(), true, true) || !FileAccess(other.GetFullPath(), true, false))
    return false;
  const FilePtr source = OpenFile(other.GetFullPath(), "rb");
  const FilePtr target = OpenFile(Path(), "ab");
  if (!source || !target) return false;
  char block[2048];
  size_t read = 0;
  while ((read = std::fread(block, 1, sizeof block, source.get())) > 0) {
    if (std::fwrite(block, 1, read, target.get()) != read) return false;
  }
  if (std::ferror(source.get())) return false;
  // Flushing here lets a failed write still reach the result, since FileCloser discards what
  // fclose returns.
  return std::fflush(target.get()) == 0;
}

bool VFilenameWin::RenameTo(const VFilename& target, bool overwrite, bool adopt) {
  if (!Exists()) return false;
  const std::string to = target.GetFullPath();
  if (plat::files::path_exists(to) && (!overwrite || !RemoveFile(to))) return false;
  if (!RenameFile(Path(), to)) return false;
  if (adopt) VFilename::operator=(target);
  return true;
}

void VFilenameWin::MakeUnique() {
  std::string path = Path();
  MakeUniqueName(path);
  SetPath(path);
}

// Exchanges names alone; no file is touched. The copy keeps the other name while that object is
// overwritten.
void VFilenameWin::Swap(VFilename& other) {
  VFilename held(other);
  other = static_cast<const VFilename&>(*this);
  VFilename::operator=(held);
}

bool VFilenameWin::Exchange(VFilenameWin& other, bool swap_names) {
  if (!Exists(true, true) || !other.Exists(true, true)) return false;
  // The other file is parked under a free name t, which leaves b free for this file and then a
  // free for the parked one: b to t, a to b, t to a.
  VFilenameWin parked(other);
  parked.MakeUnique();
  const std::string a = Path();
  const std::string b = other.Path();
  const std::string t = parked.Path();
  if (!RenameFile(b, t)) return false;
  if (!RenameFile(a, b)) {
    RenameFile(t, b);
    return false;
  }
  if (!RenameFile(t, a)) {
    // The undo runs backwards: the file at b must return to a before the parked file can take b
    // again.
    RenameFile(b, a);
    RenameFile(t, b);
    return false;
  }
  // Path a now holds the other file's old contents, so this object must take the name b to go on
  // naming its own.
  if (swap_names) Swap(other);
  return true;
}

void VFilenameWin::FindMatchingFiles(std::vector<VFilenameWin>& files) const {
  files.clear();
  // A name without a folder lists the current folder.
  const std::string folder = HasFolder() ? std::string(GetFolder(true)) : std::string();
  const std::string pattern =
      folder + "*" + (HasExtension() ? std::string(GetExtension(true)) : std::string());
  std::vector<std::string> names;
  ListFiles(pattern, names, 0);
  for (const std::string& name : names) files.emplace_back(folder + name);
}

// The list is complete before the first deletion, and files that could not be deleted are left out
// of the count.
int VFilenameWin::DeleteMatchingFiles() const {
  std::vector<VFilenameWin> files;
  FindMatchingFiles(files);
  int deleted = 0;
  for (const VFilenameWin& file : files) deleted += RemoveFile(file.GetFullPath()) ? 1 : 0;
  return deleted;
}

bool VFilenameWin::RemoveFolder(bool with_files) const {
  if (!FolderExists()) return false;
  if (with_files) {
    // A copy takes the extension "*", so this object keeps its own. The number deleted is not
    // tested; RemoveDir decides the result.
    VFilenameWin all(*this);
    all.SetExtension("*");
    all.DeleteMatchingFiles();
  }
  return RemoveDir(GetFolder(true));
}

bool VFilenameWin::MoveFolderTo(const VFilename& target, bool overwrite, bool adopt) {
  if (!FolderExists()) return false;
  const VFilenameWin destination(target);
  // Tested after the source folder, so that a missing source fails the call before an existing
  // target is removed.
  if (destination.FolderExists() && (!overwrite || !destination.RemoveFolder(true))) return false;
  if (!RenameFile(GetFolder(true), destination.GetFolder(true))) return false;
  if (adopt) SetFolder(target.GetFolder());
  return true;
}

bool VFilenameWin::IsUNC() const {
  // The added separator lets a bare "//server" qualify. The search starts at index 2 so that the
  // root, grown from "/" to "//", does not.
  const std::string folder = m_folder.str() + "/";
  const bool two_separators = folder.starts_with("//") || folder.starts_with("\\\\");
  return two_separators && folder.find_first_of("\\/", 2) != std::string::npos;
}

namespace {

// The network name of the drive a folder starts with; only a folder with a drive has one.
std::string DriveRemote(const std::string& folder) {
  if (folder.size() < 2 || folder[1] != ':') return {};
  return GetConnectedDriveRemote(folder.front());
}

}  // namespace

bool VFilenameWin::IsOnMappedDrive() const { return !DriveRemote(GetFolder(true)).empty(); }

bool VFilenameWin::MakeUNC() {
  const std::string folder = GetFolder(true);
  std::string remote = DriveRemote(folder);
  if (!remote.empty()) {
    // Drive letter and colon give way to the remote name; the separator after them stays.
    while (!remote.empty() && IsPathSeparator(remote.back())) remote.pop_back();
    // With the remote name "//server/share" the folder "Z:/trials/" becomes
    // "//server/share/trials/", and SetFolder drops the final separator.
    SetFolder(remote + (folder.size() > 2 ? folder.substr(2) : std::string("/")));
    return true;
  }
  ShareMapping mapping{Path(), {}};
  if (!mapping.FindLocalShare()) return false;
  SetFolder(mapping.m_networkFolder);
  return true;
}

// SetPath parses the text and replaces all three parts, whereas SetFolder in the next method
// leaves name and extension as they were.
void VFilenameWin::SetToProgramFolder() { SetPath(GetProgramFolder()); }

void VFilenameWin::SetFolderToProgramFolder() { SetFolder(GetProgramFolder()); }

bool VFilenameWin::BrowseOpen(const std::string& title, bool with_folder, bool with_name,
                              bool with_extension, const std::string& filter_description) {
  return Browse(false, title, with_folder, with_name, with_extension, filter_description);
}

bool VFilenameWin::BrowseSave(const std::string& title, bool with_folder, bool with_name,
                              bool with_extension, const std::string& filter_description) {
  return Browse(true, title, with_folder, with_name, with_extension, filter_description);
}

bool VFilenameWin::Browse(bool save, const std::string& title, bool with_folder, bool with_name,
                          bool with_extension, const std::string& filter_description) {
  plat::prompt::FileRequest request;
  request.save = save;
  request.title = title;
  if (with_folder) request.initial_folder = GetFolder();
  if (with_name) {
    request.initial_name = GetName();
    if (with_extension) request.initial_name += "." + GetExtension().str();
  }
  // The description "Trials" and the extension "c3d" give "Trials|*.c3d||".
  if (with_extension) request.filter = filter_description + "|*." + GetExtension().str() + "||";
  request.flags = save ? plat::prompt::kFilePathMustExist
                       : plat::prompt::kFilePathMustExist | plat::prompt::kFileMustExist;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return false;
  SetPath(answer.path());
  return true;
}
