/*
 * Puts file-system, listing and host queries behind plain functions that answer with a bool, a
 * value or an empty text. Most work goes to the plat::files layer, with direct POSIX calls for
 * access tests, the program's own path and the host name. The listing functions build a wildcard
 * pattern and share the three-argument ListFiles, which appends, so each caller clears its list
 * first. Functions with an output parameter write it only once the query has succeeded. No state
 * is kept between calls.
 */
#include "foundation/FileOperations.h"

#include <unistd.h>

#include <climits>
#include <ctime>

#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"
#include "platform/files/Trash.h"
#include "platform/store/Registry.h"
#include "platform/store/RegistryKey.h"

// Packs the two wishes into the raw mode of AccessPath: both give 4 + 2 = 6, neither gives 0.
bool FileAccess(std::string path, bool readable, bool writable) {
  return AccessPath(std::move(path), (readable ? 4 : 0) + (writable ? 2 : 0));
}

bool AccessPath(std::string path, int mode) {
  if (path.empty()) return false;
  // F_OK adds no bits, so mode 0 tests existence alone and read or write bits can simply be or-ed
  // in.
  int flags = F_OK;
  if (mode & 4) flags |= R_OK;
  if (mode & 2) flags |= W_OK;
  return ::access(plat::files::native_path(path).c_str(), flags) == 0;
}

bool RemoveFile(std::string path) { return plat::files::delete_file(path); }

bool RenameFile(std::string from, std::string to) {
  return plat::files::move_file(from, to, false);
}

bool MakeDir(std::string path) { return plat::files::make_folder(path); }

bool RemoveDir(std::string path) { return plat::files::remove_folder(path); }

bool MakeDirs(std::string path) {
  path = plat::files::native_path(path);
  if (path.size() >= 2 && path[0] == '/' && path[1] == '/') return false;
  // The search begins after a leading "/" so that the root never becomes an empty prefix. "/a/b/c"
  // yields the prefixes "/a" and "/a/b"; "/a/b/c/" yields "/a/b/c" as well.
  for (size_t slash = path.find('/', path.starts_with('/') ? 1 : 0); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (prefix.empty()) return false;
    // Levels already there are passed over, so a second call on the same path succeeds.
    if (plat::files::path_exists(prefix)) continue;
    if (!plat::files::make_folder(prefix)) return false;
  }
  return true;
}

bool DeleteToRecycleBin(std::string path) {
  plat::files::Trash trash;
  return trash.move_to_trash(path).has_value();
}

bool CopyFolder(std::string source, std::string target, bool /*show_progress*/,
                bool /*all_entries*/) {
  if (!plat::files::is_readable(source)) return false;
  return plat::files::copy_folder(source, target, true);
}

void MakeUniqueName(std::string& path) {
  if (!plat::files::path_exists(path)) return;
  const size_t last_separator = path.find_last_of("/\\");
  const size_t name_start = last_separator == std::string::npos ? 0 : last_separator + 1;
  size_t dot = path.find_last_of('.');
  // A dot before the last separator belongs to a folder, not to the name: "/a.b/run" has no
  // extension and becomes "/a.b/run2", not "/a2.b/run".
  if (dot == std::string::npos || dot < name_start) dot = path.size();
  const std::string base = path.substr(0, dot);
  const std::string extension = path.substr(dot);
  for (long n = 2; n < LONG_MAX; ++n) {
    std::string candidate = base + std::to_string(n) + extension;
    if (!plat::files::path_exists(candidate)) {
      path = std::move(candidate);
      return;
    }
  }
}

std::string GetCurrentDir() { return plat::files::current_folder(); }

std::string GetProgramFolder() {
  std::string buffer(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink cuts a long path silently and adds no terminator, so a result that fills the whole
  // buffer may be incomplete and counts as failure.
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
  buffer.resize(static_cast<size_t>(length));
  // Keeps the final separator: "/opt/app/run" gives "/opt/app/".
  return buffer.substr(0, buffer.find_last_of('/') + 1);
}

// This and the three time queries below read one field of the same status record; on failure the
// caller's variable keeps its old value.
bool GetPathSize(std::string path, int64_t& size) {
  const auto status = plat::files::file_status(path);
  if (!status) return false;
  size = status->size;
  return true;
}

bool GetPathCreationTime(std::string path, int64_t& time) {
  const auto status = plat::files::file_status(path);
  if (!status) return false;
  time = status->created;
  return true;
}

bool GetPathModificationTime(std::string path, int64_t& time) {
  const auto status = plat::files::file_status(path);
  if (!status) return false;
  time = status->modified;
  return true;
}

bool GetPathAccessTime(std::string path, int64_t& time) {
  const auto status = plat::files::file_status(path);
  if (!status) return false;
  time = status->accessed;
  return true;
}

std::string TimeToText(int64_t time) {
  const time_t t = static_cast<time_t>(time);
  // localtime_r fills this local struct instead of shared static storage, and answers null when
  // the year does not fit.
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return {};
  char buffer[64];
  if (std::strftime(buffer, sizeof buffer, "%a %b %d %H:%M:%S %Y\n", &local) == 0) return {};
  return buffer;
}

void ListFiles(const std::string& pattern, std::vector<std::string>& names,
               uint32_t attribute_filter) {
  for (std::string& name : plat::files::list_names(pattern, attribute_filter))
    names.push_back(std::move(name));
}

void ListFiles(const std::string& pattern, std::vector<std::string>& names) {
  // Cleared before the pattern is tested, so an empty pattern leaves an empty list rather than old
  // names.
  names.clear();
  if (pattern.empty()) return;
  ListFiles(pattern, names, 0);
}

void ListFilesWithExtension(std::string folder, std::vector<std::string>& names,
                            const std::string& extension, bool names_only, bool strip_extension) {
  names.clear();
  if (folder.empty()) return;
  folder = plat::files::native_path(folder);
  if (folder.back() != '/') folder += '/';
  std::vector<std::string> found;
  ListFiles(folder + "*" + extension, found, 0);
  for (std::string& name : found) {
    // Cuts by length: "run.c3d" with ".c3d" keeps 7 - 4 = 3 characters, "run". The min stops the
    // unsigned subtraction from wrapping when the extension is longer than the name.
    if (strip_extension) name.erase(name.size() - std::min(name.size(), extension.size()));
    names.push_back(names_only ? std::move(name) : folder + name);
  }
}

void ListSubfolders(std::string folder, std::vector<std::string>& names, bool append_separator,
                    bool names_only) {
  names.clear();
  folder = plat::files::native_path(folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::vector<std::string> found;
  ListFiles(folder + "*", found, plat::files::kAttrFolder);
  for (std::string& name : found) {
    // Tested before the separator is added; "./" would no longer match.
    if (name == "." || name == "..") continue;
    if (append_separator) name += '/';
    names.push_back(names_only ? std::move(name) : folder + name);
  }
}

bool GetHostName(std::string& name) {
  char buffer[256] = {};
  // One byte less than the zeroed buffer is offered, so the text is terminated even when the host
  // name is cut.
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return false;
  name = buffer;
  return true;
}

std::string GetConnectedDriveRemote(char drive) {
  auto& registry = plat::store::Registry::current();
  const auto network =
      plat::store::RegistryKey::open(registry, plat::store::Hive::CurrentUser, "Network");
  if (!network) return {};
  for (const std::string& local_name : network->subkey_names()) {
    // Only the first character is compared, and case counts: 'Z' does not match a key named "z".
    if (local_name.empty() || local_name.front() != drive) continue;
    const auto connection = network->open_subkey(local_name);
    if (!connection) continue;
    // The first matching key that opens decides the answer, even when it has no "RemotePath" and
    // the result is empty.
    return connection->string_value("RemotePath").value_or(std::string());
  }
  return {};
}

bool GetLastPathComponent(const std::string& path, std::string& component) {
  const size_t separator = path.find_last_of("/\\");
  // Without a separator the component is left as it was. A path ending in one, such as "a/b/",
  // succeeds with an empty component.
  if (separator == std::string::npos) return false;
  component = path.substr(separator + 1);
  return true;
}

int64_t GetWideFileSize(const WideString& path) {
  const auto status = plat::files::file_status(WideToUtf8(path));
  // An empty file gives 0, so -1 stays distinct as the failure value.
  return status ? status->size : -1;
}

bool WideFileExists(const WideString& path) {
  return plat::files::file_status(WideToUtf8(path)).has_value();
}

int DeleteFileWide(const WideString& path) {
  return plat::files::delete_file(WideToUtf8(path)) ? 0 : -1;
}
