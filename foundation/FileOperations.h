#pragma once
// The file-system work under VFilenameWin, as free functions on path texts. Every function
// reports failure by its result and never throws. A "\" in a path is a separator, as in the
// system's records.
//
// Linux has no drives, shares or mapped drives of its own. Network names come from registry
// keys of the system's own store, laid out as on the machines the records come from:
// - shares of this machine: HKEY_LOCAL_MACHINE
//   "SYSTEM\CurrentControlSet\Services\LanmanServer\Shares", one list-of-texts value per share
//   named after it, holding "Path=<local folder>";
// - connected network drives: HKEY_CURRENT_USER "Network\<letter>", value "RemotePath"
//   ("\\server\share").
// With nothing configured there, no path has a network name.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/StringConversions.h"

// Access test: readable and writable as asked; both false tests existence only.
bool FileAccess(std::string path, bool readable, bool writable);
// The same with a raw mode: 4 read, 2 write, 0 existence.
bool AccessPath(std::string path, int mode);

bool RemoveFile(std::string path);
// Renames a file or folder; fails when something exists at the new path.
bool RenameFile(std::string from, std::string to);
bool MakeDir(std::string path);
bool RemoveDir(std::string path);
// Creates each missing folder whose path ends before a separator, from the left, so the last
// level is made only when the path ends in a separator. A network path ("//server/share/x")
// fails at once; a leading "/" is the root, which exists.
bool MakeDirs(std::string path);

// Moves a file or folder to the trash, from where it can be restored.
bool DeleteToRecycleBin(std::string path);
// Copies a folder's files and subfolders into another folder (made when missing). False when the
// source cannot be read. Copies run without windows, so `show_progress` changes nothing.
bool CopyFolder(std::string source, std::string target, bool show_progress, bool all_entries);

// Changes the path to the first that does not exist: itself, then run2.c3d, run3.c3d, ...
void MakeUniqueName(std::string& path);

std::string GetCurrentDir();
// The running program's folder, with a final "/".
std::string GetProgramFolder();

// File status of a path. Sizes are 64-bit; times are seconds since 1970-01-01 UTC.
bool GetPathSize(std::string path, int64_t& size);
bool GetPathCreationTime(std::string path, int64_t& time);
bool GetPathModificationTime(std::string path, int64_t& time);
bool GetPathAccessTime(std::string path, int64_t& time);
// Local calendar text in the fixed 24-character form with a line break ("Wed Jan 02 02:03:55
// 1980\n"); empty when the time cannot be converted.
std::string TimeToText(int64_t time);

// Appends the bare names of the entries matching a wildcard pattern whose attributes share a bit
// with the filter (0 takes every entry), in listing order.
void ListFiles(const std::string& pattern, std::vector<std::string>& names,
               uint32_t attribute_filter);
// Clears the list, then lists every entry; an empty pattern lists nothing.
void ListFiles(const std::string& pattern, std::vector<std::string>& names);
// The entries of a folder ending in `extension` (with its dot; empty takes every entry, "." and
// ".." too), as bare names or with the folder in front, with the extension stripped when asked.
// An empty folder lists nothing.
void ListFilesWithExtension(std::string folder, std::vector<std::string>& names,
                            const std::string& extension, bool names_only, bool strip_extension);
// The subfolders of a folder (the current folder when empty), never "." or "..", each with a
// final "/" when asked, as bare names or with the folder in front.
void ListSubfolders(std::string folder, std::vector<std::string>& names, bool append_separator,
                    bool names_only);

bool GetHostName(std::string& name);
// The remote name ("\\server\share") of the network drive whose letter is `drive`; empty when
// none is connected.
std::string GetConnectedDriveRemote(char drive);
// The text after the last separator; false when there is none.
bool GetLastPathComponent(const std::string& path, std::string& component);

// Wide (UTF-16) paths: the size or -1; existence; delete giving 0 or -1.
int64_t GetWideFileSize(const WideString& path);
bool WideFileExists(const WideString& path);
int DeleteFileWide(const WideString& path);
