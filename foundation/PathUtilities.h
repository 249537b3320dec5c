#pragma once
// Splitting and composing path texts. A path splits into a drive (the first two characters when
// the second is ":"), a directory (up to the last "/" or "\", included), a name and an extension
// (from the last "." of what follows, dot included). Results use "/" as the separator.

#include <string>

// "/" is the separator; a "\" read from a stored record or typed by a user is one too.
inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

struct VPathParts {
  std::string drive;
  std::string directory;
  std::string name;
  std::string extension;  // with its dot
};

VPathParts SplitPath(const std::string& path);
// Drive, directory (given a final "/" when it lacks one), name and extension (given a dot when
// it lacks one).
std::string ComposePath(const VPathParts& parts);

// Drive and directory with the final separator ("C:/data/" for "C:\data\x.c3d").
std::string GetPathFolder(const std::string& path);
std::string GetFileBaseName(const std::string& path);
// With its dot.
std::string GetFileExtension(const std::string& path);
// Name and extension.
std::string GetFileNamePart(const std::string& path);
std::string ReplaceFileExtension(const std::string& path, const std::string& extension);
// A path with a drive or a directory stays as it is; a bare name is put in the base's folder, or
// in the current folder when no base is given.
std::string MakeAbsolutePath(const std::string& path, const std::string& base = {});
// The name of the folder holding the path's file ("trials" for "C:\data\trials\walk.c3d").
std::string GetLastFolderName(const std::string& path);
// Every character is a letter, a digit or one of "_^$~!#%&-{}@`'()"; null is valid.
bool IsValidFileNameText(const char* text);
