#pragma once
// File and folder helpers that report errors: tests, status, copies with a header, renames and
// deletes that catch file errors, folder creation and removal, free space.

#include <cstdint>
#include <string>

namespace plat::files {
struct FileStatus;
}
class VFileException;

// The file can be opened for reading.
bool FileExists(const std::string& path);
// 0 readable and writable; +1 not readable; +2 not writable (3 also for a missing file).
int GetFileAccessMask(const std::string& path);
// Flags 1 readable, 2 writable: sets the owner's permissions from them.
bool SetFileAccess(const std::string& path, int flags);
// Reads the status; copies it to `status` when one is given.
bool GetFileStatus(const std::string& path, plat::files::FileStatus* status = nullptr);
// Same name and extension (ignoring case), size and modification time.
bool IsSameFile(const std::string& a, const std::string& b);
// Same name and extension (ignoring case), and A not modified after B.
bool IsNotNewer(const std::string& a, const std::string& b);
// Deletes a file, first making it readable and writable unless `keep_attributes`.
bool ForceDeleteFile(const std::string& path, bool keep_attributes = false);
bool SafeRenameFile(const std::string& from, const std::string& to);
// Removes an empty folder, first leaving it when it is the current folder.
bool SafeRemoveFolder(const std::string& path);
// Creates every folder of the path's folder part (a final name is ignored) and leaves the current
// folder at the deepest one. False when a level cannot be entered.
bool MakeFolderPath(const std::string& path);
// A probe file can be created in the folder (and is removed again).
bool IsFolderWritable(const char* folder);
// Bytes free to this user on the file system of the path (of its nearest existing folder for a
// path not made yet); 0 when unknown. 64-bit, so large disks report their full space.
uint64_t GetDiskFreeBytes(const std::string& path);
// The file system's block size; 0 when unknown.
uint32_t GetDiskSectorSize(const std::string& path);

// Copies `source` to `target`, writing `header` first. With `new_extension` the target takes that
// extension. The copy is written beside the target and put in place only when complete, so a
// failed copy leaves an existing target as it was. Throws VFileException on failure.
int CopyFileWithHeader(const std::string& source, const std::string& target,
                       const std::string& new_extension = {}, const void* header = nullptr,
                       size_t header_length = 0);
// The same, showing a file error and giving 0 on failure; 1 on success.
int CopyFileReporting(const std::string& source, const std::string& target,
                      const std::string& new_extension = {}, const void* header = nullptr,
                      size_t header_length = 0);
// Keeps the old target under the backup extension (replacing an older backup), then copies.
int ReplaceFileKeepingBackup(const std::string& source, const std::string& target,
                             const std::string& backup_extension);
// Shows "FILE ERROR: <operation>\n<detail>\n<cause text>" with an OK button; gives the answer.
int ShowFileError(const VFileException& error, const std::string& operation,
                  const std::string& detail = {});
// The text for a file error's cause ("Disk full"); "Operation failed" for any other.
const char* FileErrorText(int32_t cause);

// Holds one block of at least `size` bytes for the program; 0 when one is held, 1 when it could
// not be allocated. User-interface thread only.
int ReserveGlobalBlock(size_t size);
