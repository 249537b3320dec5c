/*
 * Splits, joins and rewrites path text by looking for the last separator and the full stops of the
 * file name. The view-returning functions point into the caller's text and are valid only as long
 * as it is; their string counterparts copy. The in-place functions are built from these queries
 * and from each other, so a change to what LastSeparator or FileNameOf finds reaches nearly every
 * result. Only Exists and IsFolderIn touch the file system.
 */
#include "tessark/TessarkPaths.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/base/AsciiCase.h"

namespace tessark::paths {

namespace {

// Bounds both inputs and the result of RelativePath; the other functions take paths of any length.
constexpr size_t kMaxPath = 512;
constexpr std::string_view kSeparators = "/\\";

// One pass from the end (find_last_of would look each byte up in the separators).
size_t LastSeparator(std::string_view path) {
  // The counter stays one ahead of the byte examined, so the unsigned value can stop at 0 without
  // wrapping; an empty path gives npos.
  for (size_t at = path.size(); at > 0; --at) {
    if (path[at - 1] == '/' || path[at - 1] == '\\') return at - 1;
  }
  return std::string_view::npos;
}

// The separator the path already uses; "/" when it has none.
char SeparatorOf(std::string_view path) {
  // The first separator decides for a mixed path: "C:\a/b" gives "\".
  const size_t at = path.find_first_of(kSeparators);
  return at == std::string_view::npos ? '/' : path[at];
}

}  // namespace

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string_view FileNameOf(std::string_view path) {
  const size_t at = LastSeparator(path);
  if (at == std::string_view::npos || at == 0) return path;
  return path.substr(at + 1);
}

bool EndsWithText(std::string_view path, std::string_view text) {
  // The full stop may stand anywhere in the path, a folder name included. The size test keeps the
  // subtraction below from wrapping.
  if (path.find('.') == std::string_view::npos || path.size() < text.size()) return false;
  return plat::ascii_equal_ignoring_case(path.substr(path.size() - text.size()), text);
}

std::string FolderPart(std::string_view path) {
  const size_t at = LastSeparator(path);
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string TakeFirstFolder(std::string& path, bool remove) {
  size_t start = 0;
  while (start < path.size() && IsSeparator(path[start])) ++start;
  const size_t end = path.find_first_of(kSeparators, start);
  if (end == std::string::npos) {
    const std::string rest = path.substr(start);
    // A last piece with a full stop is taken for a file name and left in the path even with
    // `remove`, so repeated calls consume the folders and stop there.
    if (rest.find('.') != std::string::npos) return {};
    if (remove) path.clear();
    return rest;
  }
  std::string folder = path.substr(start, end - start);
  // "/P1/S1/t.c3d" has start 1 and end 3: "P1" is returned and "S1/t.c3d" stays.
  if (remove) path.erase(0, end + 1);
  return folder;
}

bool HasFolderPart(std::string_view path) {
  const size_t at = LastSeparator(path);
  return at != std::string_view::npos && at > 0;
}

bool LacksTrailingSeparator(std::string_view path) {
  return path.empty() || !IsSeparator(path.back());
}

bool TakeInteger(std::string& list, int32_t& out) {
  if (list.empty()) return false;
  const size_t comma = list.find(',');
  if (comma == std::string::npos || comma == 0) {
    // strtol gives 0 for text without digits, so ",5" yields 0 and empties the list.
    out = static_cast<int32_t>(std::strtol(list.c_str(), nullptr, 10));
    list.clear();
    return true;
  }
  out = static_cast<int32_t>(std::strtol(list.substr(0, comma).c_str(), nullptr, 10));
  // "3,7,9" yields 3 and leaves "7,9".
  list.erase(0, comma + 1);
  return true;
}

std::string FileName(std::string_view path) { return std::string(FileNameOf(path)); }

std::string FileTitle(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  // Searching from the end keeps the numbers: "Walk1.2.c3d" gives "Walk1.2", where NamePart gives
  // "Walk1".
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(name.substr(0, dot));
}

std::string PathWithoutNumbers(std::string_view path) { return FolderPart(path) + NamePart(path); }

std::string_view NamePartOf(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::string NamePart(std::string_view path) { return std::string(NamePartOf(path)); }

std::string SecondPart(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  const size_t first = name.find('.');
  if (first == std::string_view::npos) return {};
  const size_t second = name.find('.', first + 1);
  if (second == std::string_view::npos) return {};
  // "Ann.Patient 1.tnf" has full stops at 3 and 13, so 9 characters from 4 on are taken: "Patient
  // 1".
  return std::string(name.substr(first + 1, second - first - 1));
}

std::string_view ExtensionOf(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return name.substr(dot + 1);
}

std::string Extension(std::string_view path) { return plat::ascii_lowered(ExtensionOf(path)); }

std::string LastFolderName(std::string_view path) {
  const size_t end = LastSeparator(path);
  // Without its last separator the folder's own name becomes the final piece: "P1/S1/t.c3d" is cut
  // to "P1/S1" and gives "S1". Doubled separators are dropped first, or the name would come out
  // empty.
  std::string_view folder =
      end == std::string_view::npos ? std::string_view() : path.substr(0, end);
  while (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
  const size_t at = LastSeparator(folder);
  return std::string(at == std::string_view::npos ? folder : folder.substr(at + 1));
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void RemoveFileName(std::string& path) {
  if (!LacksTrailingSeparator(path)) return;
  const size_t at = LastSeparator(path);
  // The separator stays, so ReplaceFileName can append a name directly.
  path.resize(at == std::string::npos ? 0 : at + 1);
}

void InsertFolder(std::string& path, std::string_view name) {
  const char separator = SeparatorOf(path);
  path = FolderPart(path) + std::string(name) + separator + FileName(path);
}

void ReplaceFileName(std::string& path, std::string_view name) {
  RemoveFileName(path);
  path += name;
}

void MoveToFolder(std::string& path, std::string_view folder) {
  std::string moved(folder);
  // The folder's own separator style wins; the path's is used only when the folder is empty.
  if (LacksTrailingSeparator(moved)) moved += SeparatorOf(folder.empty() ? path : folder);
  moved += FileName(path);
  path = std::move(moved);
}

void SetExtension(std::string& path, std::string_view extension) {
  if (!LacksTrailingSeparator(path)) return;
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  const size_t separator = LastSeparator(path);
  const size_t dot = path.rfind('.');
  // A full stop before the last separator belongs to a folder: "P1.old/walk" has no extension to
  // replace and gets one appended.
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
    path.resize(dot + 1);
  } else {
    path += '.';
  }
  path += extension;
}

void AppendNumber(std::string& list, int32_t n) {
  if (!list.empty()) list += ',';
  list += std::to_string(n);
}

void StripExtension(std::string& path) {
  const size_t separator = LastSeparator(path);
  const size_t dot = path.rfind('.');
  // The same test as in SetExtension, but the full stop goes too: "Walk1.2.c3d" becomes "Walk1.2".
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
    path.resize(dot);
  }
}

void ParentFolder(std::string& path) {
  RemoveFileName(path);
  // Dropping the separator makes the next search find the one before it: "data/P1/t.c3d" goes
  // through "data/P1/" and "data/P1" to "data/".
  if (!path.empty() && IsSeparator(path.back())) path.pop_back();
  const size_t at = LastSeparator(path);
  path.resize(at == std::string::npos ? 0 : at + 1);
}

std::string Native(std::string_view path) {
  std::string native(path);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

bool Exists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
  return stat(Native(path).c_str(), &st) == 0;
}

bool IsFolderIn(std::string_view folder, std::string_view name) {
  if (folder.empty() || name.empty()) return false;
  std::string path = Native(folder);
  if (path.back() != '/') path += '/';
  path += Native(name);
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> RelativePath(std::string_view base, std::string_view path) {
  if (base.size() < 4 || path.size() < 4 || base.size() > kMaxPath || path.size() > kMaxPath) {
    return std::nullopt;
  }
  if (plat::ascii_lower(base[0]) != plat::ascii_lower(path[0])) return std::string(path);

  // Starts behind a prefix such as "C:/"; the length check above keeps index 3 in range. From here
  // on case counts.
  size_t common = 3;
  while (common < base.size() && common < path.size() && base[common] == path[common]) ++common;
  if (common == base.size()) {
    if (common < path.size() && IsSeparator(path[common]))
      return std::string(path.substr(common + 1));
    // A base that ends with its separator has already matched it: "C:/data/" against
    // "C:/data/P1/t.c3d" gives "P1/t.c3d".
    if (IsSeparator(path[common - 1])) return std::string(path.substr(common));
  }

  // One level for the base folder where the paths part, one more for each later separator except a
  // trailing one. Base "C:/data/P1/S1" and path "C:/data/P2/t.c3d" share 9 characters; the
  // separator at 10 makes 2 levels, the rest is "P2/t.c3d", and the result is "../../P2/t.c3d".
  size_t levels = 1;
  for (size_t i = common; i + 1 < base.size(); ++i) {
    if (IsSeparator(base[i])) ++levels;
  }
  // The rest starts at the folder name in which the common part ends.
  size_t start = common;
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  const std::string_view rest = path.substr(start);
  // Each level costs three characters, ".." and a separator.
  if (3 * levels + rest.size() > kMaxPath) return std::nullopt;

  const char separator = SeparatorOf(base);
  std::string relative;
  for (size_t i = 0; i < levels; ++i) {
    relative += "..";
    relative += separator;
  }
  relative += rest;
  return relative;
}

}  // namespace tessark::paths
