#pragma once
// Zip archives: a writer that makes a new archive entry by entry (deflated, with a global comment)
// and a reader that walks, locates and reads the entries of one. Entry names are stored as the
// caller gives them (bytes, no conversion). The reader reports what an entry's directory record
// declares (name, sizes, checksum) before anything is read, so a caller can refuse an entry
// before it writes a byte of it; reading never returns more bytes than the entry declares, and
// closing an entry says whether its bytes matched the declared checksum.
//
// A writer or reader is owned by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace plat::zip {

// The CRC-32 of zip entries, continued from `crc` (0 to start).
uint32_t crc32(uint32_t crc, const void* data, size_t size);

class ZipWriter {
 public:
  ZipWriter();
  ~ZipWriter();  // an open archive is closed with an empty comment
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Creates a new archive file (an existing file is replaced). False when one is open already
  // or the file cannot be made.
  bool create(const std::string& path);
  bool is_open() const { return handle_ != nullptr; }
  // Starts a new entry (closing an open one first): deflated at `level` (-1: the library's
  // default). False when no archive is open or the entry cannot be started.
  bool open_entry(const std::string& name, int level = -1);
  bool entry_open() const { return entry_open_; }
  // Appends bytes to the open entry.
  bool write(const void* data, size_t size);
  bool close_entry();
  // Closes an open entry and the archive, writing the global comment. False when anything of
  // the archive failed to be written.
  bool close(const std::string& comment);

 private:
  void* handle_ = nullptr;
  bool entry_open_ = false;
  bool failed_ = false;
};

// What the archive's directory says of one entry.
struct EntryInfo {
  std::string name;
  uint64_t size = 0;  // uncompressed
  uint64_t compressed_size = 0;
  uint32_t crc = 0;
  int method = 0;  // 0 stored, 8 deflated
  bool encrypted = false;
};

class ZipReader {
 public:
  // Entry names longer than this are not read (the entry is reported damaged).
  static constexpr size_t kMaxNameLength = 4096;

  ZipReader();
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Opens an archive for reading. False when one is open already or the file is no archive.
  bool open(const std::string& path);
  bool is_open() const { return handle_ != nullptr; }
  void close();

  // The archive's global comment, at most `limit` bytes.
  std::string global_comment(size_t limit = 512) const;
  uint64_t entry_count() const;

  // Moves to the first or next entry of the directory (closing an open entry). False at the end
  // of the list or on a damaged directory (damaged() then says so).
  bool first_entry();
  bool next_entry();
  // Moves to the entry of that name; case ignored (ASCII) when asked.
  bool locate(const std::string& name, bool ignore_case);
  bool damaged() const { return damaged_; }
  // The current entry's directory record.
  std::optional<EntryInfo> entry_info() const;

  // Opens the current entry for reading.
  bool open_entry();
  bool entry_open() const { return entry_open_; }
  // Up to `size` bytes of the open entry: the count read, 0 at its end, -1 on damaged data or
  // when the entry holds more bytes than its record declares.
  int64_t read(void* data, size_t size);
  // Closes the open entry. True only when it was read to its end and its bytes matched the
  // declared size and checksum.
  bool close_entry();

 private:
  void* handle_ = nullptr;
  bool entry_open_ = false;
  bool entry_failed_ = false;
  bool damaged_ = false;
  uint64_t entry_declared_ = 0;
  uint64_t entry_read_ = 0;
};

}  // namespace plat::zip
