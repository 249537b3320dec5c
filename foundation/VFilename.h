#pragma once
// A file name held as folder, name and extension, so that one part can change (another folder,
// another extension) without string surgery.
//
// Paths in memory use "/"; a "\" in a path or folder that is set (in any way but SetName) is
// taken as a separator and stored as "/", so names read from records written on Windows parse
// the same. Composing uses "/". A drive ("C:") is kept as the folder's first two characters.
//
// After every setter but SetName the folder has no final separator and the extension no leading
// dot (one of each is removed). A folder that is a lone separator therefore becomes empty.
//
// As an IString, Set parses a path and CopyTo writes the composed path, so a VFilename stands
// wherever an IString is expected.

#include <string>

#include "foundation/IFilename.h"
#include "foundation/IString.h"
#include "foundation/VStringStd.h"

class VFilename : public IFilename, public IString {
 public:
  VFilename() = default;
  VFilename(const char* path);
  VFilename(const std::string& path);
  VFilename(const VStringStd& path);
  VFilename(const std::string& folder, const std::string& name, const std::string& extension);
  VFilename(const IString& source);
  VFilename(const IFilename& source);
  VFilename(const VFilename& other);
  ~VFilename() override = default;

  VFilename& operator=(const VFilename& other);
  VFilename& operator=(const IString& source);
  VFilename& operator=(const VStringStd& path);
  VFilename& operator=(const std::string& path);
  VFilename& operator=(const char* path);

  // IFilename
  void GetParts(const char*& folder, const char*& name, const char*& extension) const override;
  void SetParts(const char* folder, const char* name, const char* extension) override;

  // IString
  void Set(const char* text) override;
  void CopyTo(IString& target) const override;

  // Parses the path into folder, name and extension.
  void SetPath(const std::string& path);
  void SetFolder(const std::string& folder);
  // Stores the name as given.
  void SetName(const std::string& name);
  // ".avi" and "avi" both store "avi".
  void SetExtension(const std::string& extension);

  // Folder, "/", name, "." and extension; empty parts drop out, and an extension is composed
  // only after a name.
  VStringStd GetFullPath() const;
  // The folder, with a final "/" when asked (a lone "/" for an empty folder), without the drive
  // when asked.
  VStringStd GetFolder(bool with_separator = false, bool without_drive = false) const;
  VStringStd GetName() const { return m_name; }
  // With the dot, even for an empty extension (then ".").
  VStringStd GetExtension(bool with_dot = false) const;

  bool HasFolder() const { return !m_folder.empty(); }
  bool HasName() const { return !m_name.empty(); }
  bool HasExtension() const { return !m_extension.empty(); }
  bool IsEmpty() const { return m_folder.empty() && m_name.empty() && m_extension.empty(); }
  bool IsComplete() const { return HasFolder() && HasName() && HasExtension(); }
  void Clear();

  // Removes `count` folder levels from the end; false when the folder runs out first (the levels
  // removed until then stay removed).
  bool RemoveFolders(int count);
  // Appends a relative folder ("trials" or "/trials") to the folder.
  void AppendFolder(const std::string& folder);

  // All three parts equal, letter case included.
  bool operator==(const VFilename& other) const;
  bool operator!=(const VFilename& other) const { return !(*this == other); }
  // By the composed paths, byte by byte.
  bool operator<(const VFilename& other) const;

 protected:
  void Normalise();

  VStringStd m_folder;
  VStringStd m_name;
  VStringStd m_extension;
};
