/*
 * Takes path texts apart and puts them together without looking at the files they name. SplitPath
 * does the parsing and ComposePath is its counterpart; the other path functions split, change or
 * pick parts, and compose again. The one outside input is the current folder, used when a bare
 * name has no base.
 */
#include "foundation/PathUtilities.h"

#include <cstring>

#include "platform/files/FileSystem.h"

VPathParts SplitPath(const std::string& path) {
  const std::string text = plat::files::native_path(path);
  VPathParts parts;
  size_t start = 0;
  if (text.size() >= 2 && text[1] == ':') {
    parts.drive = text.substr(0, 2);
    start = 2;
  }
  const size_t separator = text.find_last_of('/');
  // The comparison with start guards the length below: in "/:x" the separator lies before the end
  // of the drive part, and the subtraction would wrap around.
  if (separator != std::string::npos && separator >= start) {
    parts.directory = text.substr(start, separator + 1 - start);
    start = separator + 1;
  }
  const std::string rest = text.substr(start);
  // Looks at the last component alone, so the dot in "a.b/c" makes no extension. A name such as
  // ".profile" becomes an empty name with the extension ".profile".
  const size_t dot = rest.find_last_of('.');
  parts.name = rest.substr(0, dot);
  if (dot != std::string::npos) parts.extension = rest.substr(dot);
  return parts;
}

std::string ComposePath(const VPathParts& parts) {
  std::string path = parts.drive + plat::files::native_path(parts.directory);
  // An empty directory gets no "/", so a bare name stays bare and "C:x" keeps its form.
  if (!parts.directory.empty() && path.back() != '/') path += '/';
  path += parts.name;
  if (!parts.extension.empty()) {
    if (parts.extension.front() != '.') path += '.';
    path += parts.extension;
  }
  return path;
}

std::string GetPathFolder(const std::string& path) {
  const VPathParts parts = SplitPath(path);
  return ComposePath({parts.drive, parts.directory, {}, {}});
}

std::string GetFileBaseName(const std::string& path) { return SplitPath(path).name; }

std::string GetFileExtension(const std::string& path) { return SplitPath(path).extension; }

std::string GetFileNamePart(const std::string& path) {
  const VPathParts parts = SplitPath(path);
  return parts.name + parts.extension;
}

std::string ReplaceFileExtension(const std::string& path, const std::string& extension) {
  VPathParts parts = SplitPath(path);
  parts.extension = extension;
  return ComposePath(parts);
}

std::string MakeAbsolutePath(const std::string& path, const std::string& base) {
  VPathParts parts = SplitPath(path);
  // A drive alone is enough to leave the path as it is, so "C:x" is not joined to the base.
  if (!parts.drive.empty() || !parts.directory.empty()) return plat::files::native_path(path);
  if (base.empty()) {
    parts.directory = plat::files::current_folder();
  } else {
    // The base is split like a file path: "C:/data/" gives the folder "C:/data/", but "C:/data"
    // gives "C:/". A base meant as a folder must end with a separator.
    const VPathParts base_parts = SplitPath(base);
    parts.drive = base_parts.drive;
    parts.directory = base_parts.directory;
  }
  return ComposePath(parts);
}

std::string GetLastFolderName(const std::string& path) {
  std::string folder = GetPathFolder(path);
  // Without this the last separator would be the final one and the result empty. A bare file name
  // has no folder and gives an empty text.
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  const size_t separator = folder.find_last_of('/');
  return separator == std::string::npos ? folder : folder.substr(separator + 1);
}

bool IsValidFileNameText(const char* text) {
  if (text == nullptr) return true;
  // Dots, blanks and separators are not in the list, so a name with its extension fails. Bytes of
  // non-ASCII characters fail too, while an empty text passes.
  static constexpr const char* kAllowed = "_^$~!#%&-{}@`'()";
  for (; *text != '\0'; ++text) {
    const char c = *text;
    const bool alphanumeric =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric && std::strchr(kAllowed, c) == nullptr) return false;
  }
  return true;
}
