#pragma once
// Zip archives as standard streams: an output stream that writes a new archive entry by entry
// and an input stream that reads the entries of one. The archives of trials (Export to Zip and
// Import from Zip) are written and read through them.
//
// The buffers keep 512 characters between the stream and the archive. A failure of the archive
// sets the stream's fail and bad states. Narrow characters only.

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

namespace plat::zip {
class ZipWriter;
class ZipReader;
struct EntryInfo;
}  // namespace plat::zip

template <class charT, class traits = std::char_traits<charT>>
class basic_VZIPBuffer : public std::basic_streambuf<charT, traits> {
 public:
  using int_type = typename traits::int_type;
  static constexpr size_t kBufferSize = 512;

  basic_VZIPBuffer();
  // An open archive is finished: the open entry written and closed, the archive closed with an
  // empty comment.
  ~basic_VZIPBuffer() override;

  bool Open(const std::string& path);
  bool IsOpen() const;
  bool OpenEntry(const std::string& name);
  // Writes what is pending and closes the open entry and the archive with the comment.
  bool Close(const std::string& comment);

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  std::unique_ptr<plat::zip::ZipWriter> m_zip;
  std::unique_ptr<charT[]> m_buffer;
};

template <class charT, class traits = std::char_traits<charT>>
class basic_VZIPStream : public std::basic_ostream<charT, traits> {
 public:
  basic_VZIPStream();
  ~basic_VZIPStream() override;

  // Creates a new archive; fails when one is open.
  void open(const std::string& path);
  bool is_open() const { return m_buffer.IsOpen(); }
  // Closes an open entry and starts a new one, deflated at the library's default level.
  void open_entry(const std::string& name);
  // Closes an open entry and the archive, writing the global comment.
  void close(const std::string& comment);

 private:
  basic_VZIPBuffer<charT, traits> m_buffer;
};

template <class charT, class traits = std::char_traits<charT>>
class basic_VUNZIPBuffer : public std::basic_streambuf<charT, traits> {
 public:
  using int_type = typename traits::int_type;
  static constexpr size_t kBufferSize = 512;

  basic_VUNZIPBuffer();
  ~basic_VUNZIPBuffer() override;

  bool Open(const std::string& path);
  bool IsOpen() const;
  void Close();
  std::string GlobalComment() const;
  bool FirstEntry();
  bool NextEntry();
  bool LocateEntry(const std::string& name);
  bool EntryOpen() const;
  std::optional<plat::zip::EntryInfo> EntryInfo() const;
  // Closes the current entry; true when it was read whole and matched its size and checksum.
  bool CloseEntry();
  bool Damaged() const { return m_damaged; }
  // True once moving to an entry met a directory record that could not be read.
  bool DirectoryDamaged() const { return IsOpen() && m_zip->damaged(); }

 protected:
  int_type underflow() override;

 private:
  bool OpenCurrent();
  std::unique_ptr<plat::zip::ZipReader> m_zip;
  std::unique_ptr<charT[]> m_buffer;
  bool m_damaged = false;
};

template <class charT, class traits = std::char_traits<charT>>
class basic_VUNZIPStream : public std::basic_istream<charT, traits> {
 public:
  basic_VUNZIPStream();
  ~basic_VUNZIPStream() override;

  // Opens an archive; fails when one is open or the file is no archive.
  void open(const std::string& path);
  bool is_open() const { return m_buffer.IsOpen(); }
  // The global comment, at most 512 bytes.
  std::string global_comment() const { return m_buffer.GlobalComment(); }
  // Moves to the first (next) entry and opens it; false at the end of the archive. An entry that
  // cannot be opened (entry_open() false) reads as empty.
  bool first_entry();
  bool next_entry();
  bool entry_open() const { return m_buffer.EntryOpen(); }
  // Opens the entry of that name, case ignored; false when there is none or it cannot be opened.
  bool locate_entry(const std::string& name);
  // The current entry's record: name, declared size and checksum.
  std::optional<plat::zip::EntryInfo> entry_info() const;
  // True when the last move to an entry stopped at a damaged directory record rather than at
  // the end of the archive.
  bool directory_damaged() const { return m_buffer.DirectoryDamaged(); }
  // Closes the current entry; true when it was read whole and matched its checksum.
  bool close_entry();
  void close();

 private:
  basic_VUNZIPBuffer<charT, traits> m_buffer;
};

using VZIPStream = basic_VZIPStream<char>;
using VUNZIPStream = basic_VUNZIPStream<char>;
