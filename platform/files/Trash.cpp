/*
 * Moves files and folders into a trash folder and back, with a text record for each entry. Entry
 * and record share one name: the entry lies under files/, the record under info/ with a suffix.
 * move_to_trash writes the record before it moves the entry, while restore and erase deal with the
 * entry first and drop the record last, so a failure there leaves the record in place. The object
 * holds only the folder's path; what the trash contains is read from disk on each call.
 */
#include "platform/files/Trash.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"

namespace plat::files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";

// Percent-encoding of the record's Path key: everything but unreserved characters and "/".
std::string encode_path(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that a byte above 0x7F gives a table index from 0 to 15 below; a space (0x20)
  // becomes "%20".
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode_path(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is kept as plain text, so "50%" stays "50%", while
    // "%20" gives 2 * 16 + 0 = 32, a space.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string local_time_text() {
  const time_t now = ::time(nullptr);
  struct tm tm {};
  ::localtime_r(&now, &tm);
  char buffer[32];
  ::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
  return buffer;
}

// Uses lstat so that a dangling link counts as existing; a name it holds is not free.
bool exists_no_follow(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Moves an entry, copying it across file systems when a rename cannot.
bool move_entry(const std::string& from, const std::string& to) {
  // Both callers check beforehand that `to` is free; the cleanup after a failed copy removes
  // whatever stands there.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // The file system or kernel does not know the no-replace flag. A plain rename would replace an
  // existing file, hence the check before it.
  if (errno == EINVAL || errno == ENOSYS) {
    if (exists_no_follow(to)) return false;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
  }
  if (errno != EXDEV) return false;
  std::error_code ec;
  // Links are copied as links, so what they point to is neither duplicated nor moved.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    fs::remove_all(to, ec);
    return false;
  }
  fs::remove_all(from, ec);
  return !ec;
}

// O_EXCL makes creation fail with EEXIST when the name is taken, which move_to_trash reads as a
// cue to try the next name.
bool write_new_file(const std::string& path, const std::string& content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // An error reported only at close counts as a failed write too, and the partial file is then
  // removed.
  const bool ok = ::close(fd) == 0 && done == content.size();
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// Names from callers are joined to files/ and info/, so one with a slash, or "..", would lead out
// of those folders, and "." would mean files/ itself.
bool valid_trash_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

Trash::Trash() : folder_(home_trash_folder()) {}

// Trailing slashes would make parent_path in read_item return the trash folder itself, and would
// upset the prefix test in move_to_trash.
Trash::Trash(std::string folder) : folder_(std::move(folder)) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::string Trash::home_trash_folder() {
  const char* data = ::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, and the folder under HOME is used.
  if (data != nullptr && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = ::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/share/Trash";
}

std::optional<TrashItem> Trash::move_to_trash(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  // Normalising works on the text alone and resolves no links, so a link given as the path is
  // itself what gets moved.
  const fs::path absolute = fs::absolute(native_path(path), ec).lexically_normal();
  if (ec) return std::nullopt;
  std::string original = absolute.string();
  while (original.size() > 1 && original.back() == '/') original.pop_back();
  if (original == "/" || !exists_no_follow(original)) return std::nullopt;
  // The trash cannot take itself or a folder that holds it.
  if ((folder_ + "/").starts_with(original + "/")) return std::nullopt;

  fs::create_directories(files_folder(), ec);
  fs::create_directories(info_folder(), ec);
  // Errors from creating the folders are not looked at; what counts is that both exist now.
  if (!folder_exists(files_folder()) || !folder_exists(info_folder())) return std::nullopt;

  const std::string base = absolute.filename().string();
  const std::string record =
      "[Trash Info]\nPath=" + encode_path(original) + "\nDeletionDate=" + local_time_text() + "\n";
  // The record is made first, with exclusive creation, so two processes never take one name.
  for (int n = 1; n < 10000; ++n) {
    // A taken name gets a number: "a.txt", then "a.txt.2", up to "a.txt.9999".
    const std::string name = n == 1 ? base : base + "." + std::to_string(n);
    const std::string info = info_folder() + "/" + name + std::string(kInfoSuffix);
    // An entry may lie under files/ without a record, so a free record name alone is not enough.
    if (exists_no_follow(files_folder() + "/" + name)) continue;
    if (!write_new_file(info, record)) {
      // A record that exists by now belongs to someone else, so the next number is tried; other
      // failures, such as a full disk, end the attempt.
      if (errno == EEXIST || exists_no_follow(info)) continue;
      return std::nullopt;
    }
    if (!move_entry(original, files_folder() + "/" + name)) {
      ::unlink(info.c_str());
      return std::nullopt;
    }
    return read_item(name);
  }
  return std::nullopt;
}

std::optional<TrashItem> Trash::read_item(const std::string& trash_name) const {
  std::ifstream in(info_folder() + "/" + trash_name + std::string(kInfoSuffix), std::ios::binary);
  if (!in) return std::nullopt;
  TrashItem item;
  item.trash_name = trash_name;
  bool in_section = false;
  std::string line;
  while (std::getline(in, line)) {
    // Accepts records with CRLF line ends, whose "\r" would otherwise become part of the path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      // Keys count only inside this section; another "[" line ends it. If a key is repeated, the
      // last one wins.
      in_section = line == "[Trash Info]";
      continue;
    }
    if (!in_section) continue;
    if (line.starts_with("Path=")) item.original_path = decode_path(line.substr(5));
    if (line.starts_with("DeletionDate=")) item.deletion_date = line.substr(13);
  }
  // A record without a path is unusable, but one without a date still gives an item with an empty
  // date.
  if (item.original_path.empty()) return std::nullopt;
  // Paths of the home trash are absolute; a relative one counts from the trash's top folder.
  if (item.original_path[0] != '/') {
    // For a trash at "/data/Trash", "docs/a.txt" becomes "/data/docs/a.txt".
    item.original_path = fs::path(folder_).parent_path().string() + "/" + item.original_path;
  }
  return item;
}

std::vector<TrashItem> Trash::items() const {
  std::vector<TrashItem> items;
  for (const auto& name : list_names(info_folder() + "/*" + std::string(kInfoSuffix))) {
    const std::string trash_name = name.substr(0, name.size() - kInfoSuffix.size());
    // A record whose entry is gone has nothing to restore and is passed over.
    if (!exists_no_follow(files_folder() + "/" + trash_name)) continue;
    if (auto item = read_item(trash_name)) items.push_back(std::move(*item));
  }
  return items;
}

bool Trash::restore(std::string_view trash_name) {
  if (!valid_trash_name(trash_name)) return false;
  const std::string name(trash_name);
  const auto item = read_item(name);
  if (!item || exists_no_follow(item->original_path)) return false;
  const std::string entry = files_folder() + "/" + name;
  if (!exists_no_follow(entry)) return false;
  std::error_code ec;
  // The error is not checked here: if the parent folder is still missing, the move fails and the
  // entry stays in the trash.
  fs::create_directories(fs::path(item->original_path).parent_path(), ec);
  if (!move_entry(entry, item->original_path)) return false;
  ::unlink((info_folder() + "/" + name + std::string(kInfoSuffix)).c_str());
  return true;
}

// Does not read the record, so an entry whose record is missing or damaged can still be erased.
bool Trash::erase(std::string_view trash_name) {
  if (!valid_trash_name(trash_name)) return false;
  const std::string name(trash_name);
  const std::string entry = files_folder() + "/" + name;
  if (!exists_no_follow(entry)) return false;
  std::error_code ec;
  // remove_all does not follow links: a trashed link goes, its target stays.
  fs::remove_all(entry, ec);
  if (ec) return false;
  ::unlink((info_folder() + "/" + name + std::string(kInfoSuffix)).c_str());
  return true;
}

}  // namespace plat::files
