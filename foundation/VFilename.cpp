/*
 * Splits paths into folder, name and extension and joins them again. Path text reaches the parts
 * through SetPath, which turns "\" into "/", cuts the text apart and ends in Normalise. Sources
 * that already hold separate parts go through SetParts or are copied part by part, so their text
 * is not parsed again. GetFullPath is the way back, and both CopyTo and the ordering rely on it.
 */
#include "foundation/VFilename.h"

#include "foundation/PathUtilities.h"
#include "foundation/StringConversions.h"

namespace {

std::string NativeSeparators(std::string text) {
  ReplaceAll(text, "\\", "/");
  return text;
}

}  // namespace

VFilename::VFilename(const char* path) { SetPath(path ? path : ""); }
VFilename::VFilename(const std::string& path) { SetPath(path); }
VFilename::VFilename(const VStringStd& path) { SetPath(path); }

VFilename::VFilename(const std::string& folder, const std::string& name,
                     const std::string& extension)
    : m_folder(NativeSeparators(folder)), m_name(name), m_extension(extension) {
  Normalise();
}

VFilename::VFilename(const IString& source) { source.CopyTo(*this); }

// Taking the parts separately keeps a dot inside the name: the name "run.1" without an extension
// stays whole, while the path "run.1" would parse as name "run" and extension "1".
VFilename::VFilename(const IFilename& source) {
  const char* folder = nullptr;
  const char* name = nullptr;
  const char* extension = nullptr;
  source.GetParts(folder, name, extension);
  SetParts(folder, name, extension);
}

VFilename::VFilename(const VFilename& other)
    : IFilename(),
      IString(),
      m_folder(other.m_folder),
      m_name(other.m_name),
      m_extension(other.m_extension) {}

VFilename& VFilename::operator=(const VFilename& other) {
  m_folder = other.m_folder;
  m_name = other.m_name;
  m_extension = other.m_extension;
  return *this;
}

VFilename& VFilename::operator=(const IString& source) {
  IString::operator=(source);
  return *this;
}

VFilename& VFilename::operator=(const VStringStd& path) {
  SetPath(path);
  return *this;
}

VFilename& VFilename::operator=(const std::string& path) {
  SetPath(path);
  return *this;
}

VFilename& VFilename::operator=(const char* path) {
  SetPath(path ? path : "");
  return *this;
}

// The pointers refer to this object's own strings, so use or copy them before a setter changes the
// parts or the object goes.
void VFilename::GetParts(const char*& folder, const char*& name, const char*& extension) const {
  folder = m_folder.c_str();
  name = m_name.c_str();
  extension = m_extension.c_str();
}

void VFilename::SetParts(const char* folder, const char* name, const char* extension) {
  m_folder = NativeSeparators(folder ? folder : "");
  m_name = name ? name : "";
  m_extension = extension ? extension : "";
  Normalise();
}

void VFilename::Set(const char* text) { SetPath(text ? text : ""); }

void VFilename::CopyTo(IString& target) const { target.Set(GetFullPath().c_str()); }

// For "C:\data\run.c3d" the drive is "C:", the directory "/data/" and the rest "run.c3d".
// Normalise then leaves folder "C:/data", name "run" and extension "c3d".
void VFilename::SetPath(const std::string& path) {
  const std::string text = NativeSeparators(path);
  size_t start = 0;
  std::string drive;
  if (text.size() >= 2 && text[1] == ':') {
    drive = text.substr(0, 2);
    start = 2;
  }
  const size_t last_separator = text.find_last_of('/');
  std::string directory;
  // The second test matters for text such as "/:x", whose only separator lies within the two
  // characters already taken as the drive; the rest must still begin after them.
  if (last_separator != std::string::npos && last_separator >= start) {
    directory = text.substr(start, last_separator + 1 - start);
    start = last_separator + 1;
  }
  const std::string rest = text.substr(start);
  // Just the part after the folder is searched, so the dot in "C:/data.old/run" does not start an
  // extension. "a.tar.gz" splits at its last dot into "a.tar" and "gz".
  const size_t dot = rest.find_last_of('.');
  m_folder = drive + directory;
  if (dot == std::string::npos) {
    m_name = rest;
    m_extension.clear();
  } else {
    m_name = rest.substr(0, dot);
    m_extension = rest.substr(dot);
  }
  Normalise();
}

void VFilename::SetFolder(const std::string& folder) {
  m_folder = NativeSeparators(folder);
  Normalise();
}

void VFilename::SetName(const std::string& name) { m_name = name; }

void VFilename::SetExtension(const std::string& extension) {
  m_extension = extension;
  Normalise();
}

VStringStd VFilename::GetFullPath() const {
  std::string path;
  if (!m_folder.empty()) {
    path += m_folder;
    // The root folder "/" already ends in a separator, so "/x.txt" is not composed with two.
    if (!IsPathSeparator(m_folder.back())) path += '/';
  }
  if (!m_name.empty()) {
    path += m_name;
    if (!m_extension.empty()) {
      path += '.';
      path += m_extension;
    }
  }
  return path;
}

VStringStd VFilename::GetFolder(bool with_separator, bool without_drive) const {
  std::string folder = m_folder;
  if (with_separator && (folder.empty() || !IsPathSeparator(folder.back()))) folder += '/';
  if (without_drive) {
    const size_t colon = folder.find(':');
    if (colon != std::string::npos) folder.erase(0, colon + 1);
    // With both flags "C:/data" goes from "C:/data/" through "/data/" to "data/", which can be
    // joined below another folder.
    if (with_separator && !folder.empty() && IsPathSeparator(folder.front())) folder.erase(0, 1);
  }
  return folder;
}

VStringStd VFilename::GetExtension(bool with_dot) const {
  return with_dot ? VStringStd("." + m_extension.str()) : m_extension;
}

void VFilename::Clear() {
  m_folder.clear();
  m_name.clear();
  m_extension.clear();
}

// For "C:/data/trials" a count of 2 leaves "C:", 3 leaves an empty folder and still succeeds, and
// 4 fails. A count of zero or less changes nothing and gives true.
bool VFilename::RemoveFolders(int count) {
  for (int i = 0; i < count; ++i) {
    if (m_folder.empty()) return false;
    const size_t separator = m_folder.find_last_of("/\\");
    if (separator == std::string::npos) {
      m_folder.clear();
    } else {
      m_folder.erase(separator);
    }
  }
  return true;
}

void VFilename::AppendFolder(const std::string& folder) {
  if (!folder.empty() && IsPathSeparator(folder.front())) {
    SetFolder(m_folder + folder);
  } else {
    SetFolder(m_folder + "/" + folder);
  }
}

bool VFilename::operator==(const VFilename& other) const {
  return m_folder.str() == other.m_folder.str() && m_name.str() == other.m_name.str() &&
         m_extension.str() == other.m_extension.str();
}

bool VFilename::operator<(const VFilename& other) const {
  return GetFullPath().str() < other.GetFullPath().str();
}

void VFilename::Normalise() {
  // The root folder keeps its separator: "/x.txt" is the file x.txt in the root, not a relative
  // name.
  if (m_folder.size() > 1 && IsPathSeparator(m_folder.back())) m_folder.pop_back();
  if (!m_extension.empty() && m_extension.front() == '.') m_extension.erase(0, 1);
}
