/*
 * Writes and reads zip archives through minizip, with a zlib checksum helper beside them. The
 * writer keeps a sticky failure flag: a library failure in starting, filling or finishing an entry
 * sets it, and the final close reports it. The reader moves a cursor over the archive's directory,
 * opens the entry under it and counts the bytes it hands out against the declared size; closing
 * the entry compares the two. In both classes a null handle means that no archive is open, and
 * starting another entry first closes the one still open.
 */
#include "platform/zip/ZipArchive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <ctime>
#include <limits>

namespace plat::zip {

uint32_t crc32(uint32_t crc, const void* data, size_t size) {
  const auto* bytes = static_cast<const Bytef*>(data);
  uLong value = crc;
  while (size > 0) {
    // zlib takes the length as a uInt, so a larger size_t is fed in pieces; carrying the running
    // value over gives the same checksum as one pass. A size of 0 returns the given value
    // unchanged.
    const uInt chunk = size > std::numeric_limits<uInt>::max() ? std::numeric_limits<uInt>::max()
                                                               : static_cast<uInt>(size);
    value = ::crc32(value, bytes, chunk);
    bytes += chunk;
    size -= chunk;
  }
  return static_cast<uint32_t>(value);
}

// ---------------------------------------------------------------------------------------------
// Writing

ZipWriter::ZipWriter() = default;

ZipWriter::~ZipWriter() {
  // A failure of this implicit close cannot be reported from here; a caller who needs the verdict
  // calls close() itself.
  if (is_open()) close(std::string());
}

bool ZipWriter::create(const std::string& path) {
  if (is_open()) return false;
  handle_ = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  entry_open_ = false;
  failed_ = false;
  return handle_ != nullptr;
}

bool ZipWriter::open_entry(const std::string& name, int level) {
  if (!is_open()) return false;
  // Minizip writes one entry at a time. When the previous one cannot be finished, no new one is
  // started and failed_ stays set for close().
  if (entry_open_ && !close_entry()) return false;
  zip_fileinfo info{};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  // std::tm counts years from 1900, so 124 is passed on as 2024; the month stays 0 to 11, which is
  // how minizip takes it.
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  // Zip64 records are written for every entry, so a file of any size fits.
  if (zipOpenNewFileInZip64(static_cast<zipFile>(handle_), name.c_str(), &info, nullptr, 0, nullptr,
                            0, nullptr, Z_DEFLATED, level, 1) != ZIP_OK) {
    failed_ = true;
    return false;
  }
  entry_open_ = true;
  return true;
}

bool ZipWriter::write(const void* data, size_t size) {
  if (!entry_open_) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // Pieces of at most 1 GiB fit minizip's unsigned length: 2.5 GiB goes out as 1, 1 and 0.5 GiB.
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    if (zipWriteInFileInZip(static_cast<zipFile>(handle_), bytes, chunk) != ZIP_OK) {
      failed_ = true;
      return false;
    }
    bytes += chunk;
    size -= chunk;
  }
  return true;
}

bool ZipWriter::close_entry() {
  if (!entry_open_) return false;
  // Cleared before the library call, so that close() does not try to finish the same entry again
  // after a failure.
  entry_open_ = false;
  if (zipCloseFileInZip(static_cast<zipFile>(handle_)) != ZIP_OK) {
    failed_ = true;
    return false;
  }
  return true;
}

bool ZipWriter::close(const std::string& comment) {
  if (!is_open()) return false;
  if (entry_open_) close_entry();
  const bool closed = zipClose(static_cast<zipFile>(handle_),
                               comment.empty() ? nullptr : comment.c_str()) == ZIP_OK;
  // The handle is dropped even when zipClose fails, so the object can create another archive. An
  // earlier entry failure still turns a successful zipClose into false.
  handle_ = nullptr;
  return closed && !failed_;
}

// ---------------------------------------------------------------------------------------------
// Reading

ZipReader::ZipReader() = default;

ZipReader::~ZipReader() { close(); }

bool ZipReader::open(const std::string& path) {
  if (is_open()) return false;
  handle_ = unzOpen64(path.c_str());
  damaged_ = false;
  entry_open_ = false;
  return handle_ != nullptr;
}

void ZipReader::close() {
  if (!is_open()) return;
  // This also clears entry_open_, the flag read() relies on; left set, it would let read() run on
  // a null handle.
  if (entry_open_) close_entry();
  unzClose(static_cast<unzFile>(handle_));
  handle_ = nullptr;
}

std::string ZipReader::global_comment(size_t limit) const {
  if (!is_open()) return {};
  std::string text(limit, '\0');
  const int got = unzGetGlobalComment(static_cast<unzFile>(handle_), text.data(),
                                      static_cast<uLong>(text.size()));
  if (got <= 0) return {};
  text.resize(static_cast<size_t>(got) < limit ? static_cast<size_t>(got) : limit);
  // The library ends the text where it stops; a NUL inside the comment ends it too.
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

uint64_t ZipReader::entry_count() const {
  if (!is_open()) return 0;
  unz_global_info64 info{};
  if (unzGetGlobalInfo64(static_cast<unzFile>(handle_), &info) != UNZ_OK) return 0;
  return info.number_entry;
}

bool ZipReader::first_entry() {
  if (!is_open()) return false;
  if (entry_open_) close_entry();
  const int status = unzGoToFirstFile(static_cast<unzFile>(handle_));
  // The end of the list is the normal end of a walk and no damage. Another failure sets damaged_,
  // which stays set until the next open().
  if (status != UNZ_OK && status != UNZ_END_OF_LIST_OF_FILE) damaged_ = true;
  return status == UNZ_OK;
}

bool ZipReader::next_entry() {
  if (!is_open()) return false;
  if (entry_open_) close_entry();
  const int status = unzGoToNextFile(static_cast<unzFile>(handle_));
  if (status != UNZ_OK && status != UNZ_END_OF_LIST_OF_FILE) damaged_ = true;
  return status == UNZ_OK;
}

bool ZipReader::locate(const std::string& name, bool ignore_case) {
  if (!is_open()) return false;
  if (entry_open_) close_entry();
  // For minizip 2 means ignoring case and 1 respecting it; 0 would leave the choice to the
  // platform's default.
  return unzLocateFile(static_cast<unzFile>(handle_), name.c_str(), ignore_case ? 2 : 1) == UNZ_OK;
}

std::optional<EntryInfo> ZipReader::entry_info() const {
  if (!is_open()) return std::nullopt;
  unz_file_info64 info{};
  unzFile file = static_cast<unzFile>(handle_);
  // The first call fetches the sizes alone, so that the name length is checked against the limit
  // before memory is taken for it.
  if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return std::nullopt;
  if (info.size_filename > kMaxNameLength) return std::nullopt;
  // The extra byte holds the terminator minizip adds when there is room: a name of 5 bytes is read
  // into 6, then cut back to 5.
  std::string name(static_cast<size_t>(info.size_filename) + 1, '\0');
  if (unzGetCurrentFileInfo64(file, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                              nullptr, 0) != UNZ_OK)
    return std::nullopt;
  name.resize(static_cast<size_t>(info.size_filename));
  EntryInfo out;
  out.name = std::move(name);
  out.size = info.uncompressed_size;
  out.compressed_size = info.compressed_size;
  out.crc = static_cast<uint32_t>(info.crc);
  out.method = static_cast<int>(info.compression_method);
  // Bit 0 of a zip entry's flags marks it as encrypted.
  out.encrypted = (info.flag & 1u) != 0;
  return out;
}

bool ZipReader::open_entry() {
  if (!is_open()) return false;
  if (entry_open_) close_entry();
  const std::optional<EntryInfo> info = entry_info();
  if (!info || info->encrypted) return false;
  if (unzOpenCurrentFile(static_cast<unzFile>(handle_)) != UNZ_OK) return false;
  entry_open_ = true;
  entry_failed_ = false;
  entry_declared_ = info->size;
  entry_read_ = 0;
  return true;
}

int64_t ZipReader::read(void* data, size_t size) {
  if (!entry_open_ || entry_failed_) return -1;
  if (size == 0) return 0;
  // The cap also keeps the count within the int minizip returns. A short count is not the end of
  // the entry, so callers read on until 0.
  const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
  const int got = unzReadCurrentFile(static_cast<unzFile>(handle_), data, chunk);
  if (got < 0) {
    entry_failed_ = true;
    return -1;
  }
  entry_read_ += static_cast<uint64_t>(got);
  // An entry that inflates past what its record declares is damaged or hostile.
  if (entry_read_ > entry_declared_) {
    entry_failed_ = true;
    return -1;
  }
  return got;
}

bool ZipReader::close_entry() {
  if (!entry_open_) return false;
  entry_open_ = false;
  // The library's entry is closed even after a failed read, which releases its decompression state
  // before the failure is reported.
  const int status = unzCloseCurrentFile(static_cast<unzFile>(handle_));
  if (entry_failed_) return false;
  // The checksum is only tested by the library once the entry was read to its end.
  return status == UNZ_OK && entry_read_ == entry_declared_;
}

}  // namespace plat::zip
