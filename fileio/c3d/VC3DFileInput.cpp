/*
 * Serves reads from one 64 KiB buffer over a file descriptor the object owns. Seek only moves
 * position_; Read copies what the buffer covers at that position and otherwise refills it or, for
 * large requests, bypasses it. The file's length is taken once, at opening, and bounds later
 * reads.
 */
#include "fileio/c3d/VC3DFileInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

VC3DFileInput::VC3DFileInput(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  struct stat status {};
  // Only a regular file is accepted, as its st_size is the length that Read relies on.
  if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  length_ = static_cast<uint64_t>(status.st_size);
  buffer_ = std::make_unique<char[]>(kBufferSize);
}

VC3DFileInput::~VC3DFileInput() {
  if (fd_ >= 0) ::close(fd_);
}

bool VC3DFileInput::Seek(uint64_t position) {
  if (fd_ < 0) return false;
  // The buffer stays as it is, so moving back within it costs no system call.
  position_ = position;
  return true;
}

size_t VC3DFileInput::read_at(uint64_t position, char* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t VC3DFileInput::Read(void* buffer, size_t count) {
  if (fd_ < 0 || count == 0) return 0;
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    if (position_ >= buffer_start_ && position_ < buffer_start_ + buffer_fill_) {
      const size_t offset = static_cast<size_t>(position_ - buffer_start_);
      const size_t n = std::min(count - done, buffer_fill_ - offset);
      std::memcpy(out + done, buffer_.get() + offset, n);
      done += n;
      position_ += n;
      continue;
    }
    if (position_ >= length_) break;
    // Large reads go straight to the caller; small ones refill the buffer.
    if (count - done >= kBufferSize) {
      // The buffer keeps its older range, which still matches its bytes.
      const size_t n = read_at(position_, out + done, count - done);
      done += n;
      position_ += n;
      break;
    }
    buffer_start_ = position_;
    buffer_fill_ = read_at(position_, buffer_.get(), kBufferSize);
    if (buffer_fill_ == 0) break;
  }
  return done;
}
