#pragma once
// A file name as three texts: folder, name and extension.

class IFilename {
 public:
  virtual ~IFilename() = default;
  // The folder, the name and the extension, zero-terminated; valid until the object is next
  // changed.
  virtual void GetParts(const char*& folder, const char*& name, const char*& extension) const = 0;
  // Stores the three parts (null counts as empty) and normalises them.
  virtual void SetParts(const char* folder, const char* name, const char* extension) = 0;

 protected:
  IFilename() = default;
  IFilename(const IFilename&) = default;
  IFilename& operator=(const IFilename&) = default;
};
