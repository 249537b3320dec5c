#pragma once
// Text operations on the paths of node files and data files. A file name is made of a name
// part, optional numbers and an extension separated by full stops ("Walk1.2.c3d",
// "Ann.Patient 1.tnf"). Paths in memory use "/"; a "\" read from a stored file or typed by a
// user is a separator too. Where a separator is added, the one the path already uses is taken
// ("/" when it has none).
//
// Pure functions of their arguments, except the ones named "in place" and Exists/IsFolderIn,
// which ask the file system.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessark::paths {

bool IsSeparator(char c);

// True when the path ends with the text (case ignored) and holds a full stop.
bool EndsWithText(std::string_view path, std::string_view text);
// Up to and including the last separator; empty when there is none.
std::string FolderPart(std::string_view path);
// Leading separators skipped, the text before the next separator; when no separator remains,
// the rest when it holds no full stop, else empty. With `remove`, what was taken (with the
// separators before it and the one after it) leaves the path.
std::string TakeFirstFolder(std::string& path, bool remove);
// True when the last separator is after position 0.
bool HasFolderPart(std::string_view path);
// False only when the path ends with a separator.
bool LacksTrailingSeparator(std::string_view path);
// False for an empty list; otherwise `out` gets the integer before the first comma and the list
// keeps what follows it (without a comma after position 0, the whole list and it becomes empty).
bool TakeInteger(std::string& list, int32_t& out);
// The text after the last separator; empty when the path ends with one; the whole path when its
// only separator is at position 0 or it has none.
std::string FileName(std::string_view path);
// FileName as a part of `path`, without a copy.
std::string_view FileNameOf(std::string_view path);
// The file name up to its last full stop; empty when that is at position 0 or absent.
std::string FileTitle(std::string_view path);
// The folder part and the file name up to its first full stop.
std::string PathWithoutNumbers(std::string_view path);
// The file name up to its first full stop (the whole file name when there is none or it is at
// position 0).
std::string NamePart(std::string_view path);
// NamePart as a part of `path`, without a copy.
std::string_view NamePartOf(std::string_view path);
// The file name's text between its first and second full stop; empty when either is missing.
std::string SecondPart(std::string_view path);
// The file name after its last full stop, lower-cased; empty when there is none.
std::string Extension(std::string_view path);
// The file name after its last full stop as it stands in `path` (not lower-cased).
std::string_view ExtensionOf(std::string_view path);
// The name of the folder that holds the file.
std::string LastFolderName(std::string_view path);

// The path without the "/" characters at its end (a lone "/" stays).
std::string WithoutTrailingSlash(std::string path);

// In place: everything after the last separator is cut unless the path ends with one (a path
// without a separator becomes empty).
void RemoveFileName(std::string& path);
// In place: folder part, the name, a separator, the old file name.
void InsertFolder(std::string& path, std::string_view name);
// In place: RemoveFileName, then the name appended.
void ReplaceFileName(std::string& path, std::string_view name);
// In place: the folder, a separator when it lacks one, the old file name.
void MoveToFolder(std::string& path, std::string_view folder);
// In place: the file name's extension replaced by the given one (its leading full stop dropped),
// or appended after a full stop; nothing when the path ends with a separator.
void SetExtension(std::string& path, std::string_view extension);
// In place: "list,n", or "n" for an empty list.
void AppendNumber(std::string& list, int32_t n);
// In place: the file name loses its last extension.
void StripExtension(std::string& path);
// In place: the parent folder of the path's folder, with its trailing separator.
void ParentFolder(std::string& path);

// True when the file system has the path (a "\" taken as a separator).
bool Exists(std::string_view path);
// True when `name` is a folder inside `folder`.
bool IsFolderIn(std::string_view folder, std::string_view name);

// The path relative to the base folder ("P1/S1/t.c3d", "../Other/f.txt"); the path itself when
// they start differently (another drive); nothing when either is shorter than 4 or longer than
// 512 characters, or the result would be longer than that.
std::optional<std::string> RelativePath(std::string_view base, std::string_view path);

// A path in native form: every "\" a "/".
std::string Native(std::string_view path);

}  // namespace tessark::paths
