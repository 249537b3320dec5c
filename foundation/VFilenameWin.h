#pragma once
// A VFilename that acts on the file it names: tests, copies, moves, renames, deletes, times and
// sizes, folders, listings, file dialogs and the network form of its path. Every operation
// reports failure by its result and never throws; the name changes only where an operation says
// so, and then only on success. Operations that need a part of the name fail when it is empty.
//
// Linux reads files as they are: there is no text mode, so ReadAll and CompareContents see the
// bytes on disk.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/VFilename.h"

class VFilenameWin : public VFilename {
 public:
  using VFilename::VFilename;
  VFilenameWin() = default;
  VFilenameWin(const VFilenameWin& other) = default;
  VFilenameWin(const VFilename& other) : VFilename(other) {}
  VFilenameWin& operator=(const VFilenameWin& other) = default;
  using VFilename::operator=;

  bool Exists(bool readable = false, bool writable = false) const;
  bool FolderExists() const;
  // One level.
  bool MakeFolder() const;
  // Every missing level.
  bool MakeFolders() const;
  bool Delete() const;
  // The owner's permission bits 0x100 (read) and 0x80 (write).
  bool Chmod(int mode) const;

  bool GetSize(int64_t& size) const;
  bool GetCreationTime(int64_t& time) const;
  bool GetModificationTime(int64_t& time) const;
  bool GetAccessTime(int64_t& time) const;
  bool GetCreationTimeText(std::string& text) const;
  bool GetModificationTimeText(std::string& text) const;
  bool GetAccessTimeText(std::string& text) const;

  // The sum of all bytes, each unsigned, wrapping in 32 bits.
  bool GetByteSum(uint32_t& sum) const;
  bool ReadAll(std::vector<uint8_t>& bytes) const;
  // Both files hold the same bytes.
  bool CompareContents(const VFilename& other) const;

  // Copies the other file here, replacing this file.
  bool CopyFrom(const VFilename& other) const;
  // Moves the other file here; fails when this file exists.
  bool MoveFrom(const VFilename& other) const;
  // Appends the other file's bytes to this existing file.
  bool AppendFrom(const VFilename& other) const;
  // Renames this file to the target's path. An existing target fails the call unless
  // `overwrite` is set and it can be deleted first. With `adopt` this object takes the target's
  // name.
  bool RenameTo(const VFilename& target, bool overwrite = false, bool adopt = false);

  // The first free numbered variant of this name (run.c3d, run2.c3d, ...).
  void MakeUnique();
  void Swap(VFilename& other);
  // Exchanges the two files' contents on disk; with `swap_names` the objects swap names too, so
  // each again names its old contents.
  bool Exchange(VFilenameWin& other, bool swap_names = false);

  // Every entry of this name's folder with this name's extension (every entry when there is
  // none), in listing order. A name without a folder lists the current folder.
  void FindMatchingFiles(std::vector<VFilenameWin>& files) const;
  // Deletes what FindMatchingFiles lists; gives the number deleted.
  int DeleteMatchingFiles() const;
  // Removes the empty folder, deleting its files first when asked (subfolders stay).
  bool RemoveFolder(bool with_files = false) const;
  // Renames this name's folder to the target's folder. An existing target folder fails the call
  // unless `overwrite` is set and it can be removed with its files first.
  bool MoveFolderTo(const VFilename& target, bool overwrite = false, bool adopt = false);

  // The folder is a network path ("//server/share/...").
  bool IsUNC() const;
  bool IsOnMappedDrive() const;
  // Rewrites the folder as a network path, through a connected network drive or a share of this
  // machine. False, and no change, when the folder has no network name.
  bool MakeUNC();

  void SetToProgramFolder();
  void SetFolderToProgramFolder();

  // Ask the person for a file to open (it must exist) or to save (its folder must exist). The
  // dialog starts at this name's folder, name and extension as the flags choose; with the
  // extension the filter is the description and "*.<extension>". On confirmation this object
  // takes the chosen path and the result is true; otherwise nothing changes.
  bool BrowseOpen(const std::string& title, bool with_folder, bool with_name, bool with_extension,
                  const std::string& filter_description);
  bool BrowseSave(const std::string& title, bool with_folder, bool with_name, bool with_extension,
                  const std::string& filter_description);

 private:
  std::string Path() const { return GetFullPath(); }
  bool Browse(bool save, const std::string& title, bool with_folder, bool with_name,
              bool with_extension, const std::string& filter_description);
};
