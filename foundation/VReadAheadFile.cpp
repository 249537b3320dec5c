#include "foundation/VReadAheadFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "foundation/VStreamError.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/FoundationStrings.h"

namespace {

constexpr int kBlocks = 3;
// The thread's first read is smaller, so that the parse starts on it sooner; it still holds
// more than an object stream takes a byte stream's block from.
constexpr size_t kFirstReadBytes = size_t{64} << 10;

// The blocks of the last file read on this thread, for the next one: fresh blocks of this size
// are memory the system maps and fills at every read.
thread_local std::unique_ptr<char[]> t_spare_blocks[kBlocks];

std::unique_ptr<char[]> TakeSpareBlock(int index) {
  if (t_spare_blocks[index]) return std::move(t_spare_blocks[index]);
  return std::unique_ptr<char[]>(new char[VReadAheadFile::kBlockBytes]);
}

// Reads until `count` bytes have come, the file ends or a read fails; the bytes that came, and
// the error in `error` (0 at the end of the file).
size_t ReadFully(int fd, char* to, size_t count, int& error) {
  size_t got = 0;
  error = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, to + got, count - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  return got;
}

// Whether the process may run on more than one processor, so that a thread reading beside the
// parse runs at the same time as it.
bool MayRunBeside() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return true;
  return CPU_COUNT(&set) > 1;
}

}  // namespace

// What the reading thread and the reader share; each block is either free (the thread's to
// fill), filled (waiting for the reader, in file order) or the reader's current one.
struct VReadAheadFile::Ahead {
  std::mutex mutex;
  std::condition_variable changed;
  int free[kBlocks] = {};
  int free_count = 0;
  int filled[kBlocks] = {};
  size_t filled_bytes[kBlocks] = {};
  int filled_head = 0;
  int filled_count = 0;
  // The thread has read its last block: the end of the file, or `error` where a read failed.
  bool done = false;
  int error = 0;
  bool stop = false;
  std::thread thread;

  void Run(int fd, char* const* blocks) {
    bool first = true;
    for (;;) {
      int block = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || free_count > 0; });
        if (stop) return;
        block = free[--free_count];
      }
      const size_t wanted = first ? kFirstReadBytes : kBlockBytes;
      first = false;
      int read_error = 0;
      const size_t got = ReadFully(fd, blocks[block], wanted, read_error);
      const bool last = got < wanted;
      {
        std::lock_guard lock(mutex);
        filled[(filled_head + filled_count) % kBlocks] = block;
        filled_bytes[(filled_head + filled_count) % kBlocks] = got;
        ++filled_count;
        if (last) {
          done = true;
          error = read_error;
        }
      }
      changed.notify_all();
      if (last) return;
    }
  }
};

VReadAheadFile::VReadAheadFile(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  struct stat st {};
  const bool small = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) &&
                     static_cast<uint64_t>(st.st_size) <= kBlockBytes;
  blocks_[0] = TakeSpareBlock(0);
  if (!small && MayRunBeside()) {
    for (int i = 1; i < kBlocks; ++i) blocks_[i] = TakeSpareBlock(i);
    ahead_ = std::make_unique<Ahead>();
    for (int i = 0; i < kBlocks; ++i) ahead_->free[ahead_->free_count++] = kBlocks - 1 - i;
    char* const blocks[kBlocks] = {blocks_[0].get(), blocks_[1].get(), blocks_[2].get()};
    try {
      ahead_->thread = std::thread([ahead = ahead_.get(), fd = fd_, blocks] {
        ::pthread_setname_np(::pthread_self(), "file read-ahead");
        ahead->Run(fd, blocks);
      });
    } catch (const std::system_error&) {
      // No thread to be had: the file is read here instead.
      ahead_.reset();
    }
  }
  // The first block now, so that the reader takes its values straight from it.
  if (ahead_) {
    TakeAhead();
  } else {
    ReadHere();
  }
}

VReadAheadFile::~VReadAheadFile() {
  if (ahead_) {
    {
      std::lock_guard lock(ahead_->mutex);
      ahead_->stop = true;
    }
    ahead_->changed.notify_all();
    ahead_->thread.join();
  }
  for (int i = 0; i < kBlocks; ++i) {
    if (blocks_[i]) t_spare_blocks[i] = std::move(blocks_[i]);
  }
  if (fd_ >= 0) ::close(fd_);
}

bool VReadAheadFile::ReadHere() {
  if (at_end_ || read_error_ != 0) return false;
  char* block = blocks_[0].get();
  // Nothing is written into the block where nothing comes, so that the last block stays as it
  // was at the end of the file.
  const size_t got = ReadFully(fd_, block, kBlockBytes, read_error_);
  at_end_ = got < kBlockBytes && read_error_ == 0;
  if (got == 0) return false;
  before_block_ += static_cast<uint64_t>(egptr() - eback());
  current_ = 0;
  setg(block, block, block + got);
  return true;
}

bool VReadAheadFile::TakeAhead() {
  Ahead& ahead = *ahead_;
  std::unique_lock lock(ahead.mutex);
  for (;;) {
    if (ahead.filled_count > 0) {
      const int block = ahead.filled[ahead.filled_head];
      const size_t bytes = ahead.filled_bytes[ahead.filled_head];
      ahead.filled_head = (ahead.filled_head + 1) % kBlocks;
      --ahead.filled_count;
      if (bytes == 0) {
        ahead.free[ahead.free_count++] = block;
        continue;
      }
      // The block read so far goes back to the thread only now: until then the reader may
      // still move back within it.
      if (current_ >= 0) ahead.free[ahead.free_count++] = current_;
      current_ = block;
      lock.unlock();
      ahead.changed.notify_all();
      before_block_ += static_cast<uint64_t>(egptr() - eback());
      char* start = blocks_[block].get();
      setg(start, start, start + bytes);
      return true;
    }
    if (ahead.done) {
      read_error_ = ahead.error;
      at_end_ = read_error_ == 0;
      return false;
    }
    ahead.changed.wait(lock);
  }
}

void VReadAheadFile::FailRead() {
  throw VStreamError(resources::ids::kFileError,
                     plat::res::load_string(resources::ids::kFileError));
}

VReadAheadFile::int_type VReadAheadFile::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (fd_ >= 0 && (ahead_ ? TakeAhead() : ReadHere())) {
    return traits_type::to_int_type(*gptr());
  }
  if (read_error_ != 0) FailRead();
  return traits_type::eof();
}

std::streamsize VReadAheadFile::xsgetn(char* to, std::streamsize count) {
  std::streamsize done = 0;
  while (done < count) {
    if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof())) break;
    const std::streamsize n = std::min<std::streamsize>(count - done, egptr() - gptr());
    std::memcpy(to + done, gptr(), static_cast<size_t>(n));
    gbump(static_cast<int>(n));
    done += n;
  }
  return done;
}

VReadAheadFile::pos_type VReadAheadFile::seekoff(off_type offset, std::ios_base::seekdir way,
                                                 std::ios_base::openmode which) {
  const auto here = static_cast<off_type>(before_block_ + static_cast<uint64_t>(gptr() - eback()));
  if (way == std::ios_base::cur) return seekpos(pos_type(here + offset), which);
  if (way == std::ios_base::beg) return seekpos(pos_type(offset), which);
  return pos_type(off_type(-1));
}

VReadAheadFile::pos_type VReadAheadFile::seekpos(pos_type position,
                                                 std::ios_base::openmode which) {
  const auto target = static_cast<off_type>(position);
  const auto start = static_cast<off_type>(before_block_);
  if (!(which & std::ios_base::in) || (which & std::ios_base::out) || target < start ||
      target > start + (egptr() - eback())) {
    return pos_type(off_type(-1));
  }
  setg(eback(), eback() + (target - start), egptr());
  return position;
}
