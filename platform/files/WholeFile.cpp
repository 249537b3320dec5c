#include "platform/files/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace plat::files {

namespace {

void set_error(WholeFileError* error, WholeFileError value) {
  if (error) *error = value;
}

// An open descriptor of a plain file, closed when it goes; -1 with the reason otherwise.
class PlainFile {
 public:
  PlainFile(std::string_view path, WholeFileError* error) {
    // Without O_NONBLOCK opening a pipe would wait for a writer; a plain file ignores the flag.
    fd_ = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
      set_error(error,
                errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG
                    ? WholeFileError::Missing
                    : WholeFileError::CannotRead);
      return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
      set_error(error, WholeFileError::CannotRead);
      close();
      return;
    }
    if (!S_ISREG(st.st_mode)) {
      set_error(error, WholeFileError::NotAFile);
      close();
      return;
    }
    size_ = static_cast<uint64_t>(st.st_size);
  }
  ~PlainFile() { close(); }
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;

  int fd() const { return fd_; }
  uint64_t size() const { return size_; }

 private:
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
  uint64_t size_ = 0;
};

// Reads into any contiguous byte container; the file may change while it is read, so the bound
// holds for what arrives, not only for the size the file had when opened.
template <typename Bytes>
std::optional<Bytes> read_into(std::string_view path, uint64_t max_bytes, WholeFileError* error) {
  set_error(error, WholeFileError::None);
  PlainFile file(path, error);
  if (file.fd() < 0) return std::nullopt;
  if (file.size() > max_bytes) {
    set_error(error, WholeFileError::TooLarge);
    return std::nullopt;
  }
  // One byte more than the size shows whether the file grew since it was opened.
  Bytes out;
  out.resize(static_cast<size_t>(file.size()) + 1);
  size_t have = 0;
  for (;;) {
    if (have == out.size()) {
      if (have > max_bytes) {
        set_error(error, WholeFileError::TooLarge);
        return std::nullopt;
      }
      out.resize(have + std::max<size_t>(4096, have / 2));
    }
    const ssize_t n = ::read(file.fd(), out.data() + have, out.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      set_error(error, WholeFileError::CannotRead);
      return std::nullopt;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  if (have > max_bytes) {
    set_error(error, WholeFileError::TooLarge);
    return std::nullopt;
  }
  out.resize(have);
  return out;
}

}  // namespace

std::optional<std::string> read_whole_file(std::string_view path, uint64_t max_bytes,
                                           WholeFileError* error) {
  return read_into<std::string>(path, max_bytes, error);
}

std::optional<std::vector<uint8_t>> read_whole_file_bytes(std::string_view path, uint64_t max_bytes,
                                                          WholeFileError* error) {
  return read_into<std::vector<uint8_t>>(path, max_bytes, error);
}

bool is_readable_plain_file(std::string_view path) {
  PlainFile file(path, nullptr);
  return file.fd() >= 0;
}

}  // namespace plat::files
