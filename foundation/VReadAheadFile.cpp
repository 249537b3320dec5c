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
// The thread's first reads are smaller, so that the parse starts on them sooner (the thread has
// often not started by then, and the parse reads them itself); each still holds more than an
// object stream takes a byte stream's block from.
constexpr size_t kFirstReadBytes = size_t{64} << 10;
constexpr size_t kSecondReadBytes = size_t{256} << 10;

// The blocks of the last file read on this thread, for the next one: fresh blocks of these
// sizes are memory the system maps and fills at every read.
thread_local std::unique_ptr<char[]> t_spare_block;
thread_local std::unique_ptr<char[]> t_spare_ahead_blocks[kBlocks];

std::unique_ptr<char[]> TakeSpareBlock(std::unique_ptr<char[]>& spare, size_t bytes) {
  if (spare) return std::move(spare);
  return std::unique_ptr<char[]>(new char[bytes]);
}

// Reads until `count` bytes have come, the file ends or a read fails; the bytes that came, and
// the error in `error` (0 at the end of the file). From `offset` when one is given, else from
// where the file stands.
size_t ReadFully(int fd, char* to, size_t count, int64_t offset, int& error) {
  size_t got = 0;
  error = 0;
  while (got < count) {
    const ssize_t n = offset < 0 ? ::read(fd, to + got, count - got)
                                 : ::pread(fd, to + got, count - got,
                                           static_cast<off_t>(offset + static_cast<int64_t>(got)));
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

// What the reading thread and the reader share. The file is read in numbered reads, each
// claimed by whoever reads it (the thread, ahead; the reader itself when it needs a read nobody
// has started) into a free block, and taken by the reader in their order.
struct VReadAheadFile::Ahead {
  enum class State { kFree, kReading, kFilled, kHeld };
  struct Block {
    State state = State::kFree;
    uint64_t number = 0;
    size_t bytes = 0;
  };
  std::mutex mutex;
  std::condition_variable changed;
  Block blocks[kBlocks];
  char* memory[kBlocks] = {};
  int fd = -1;
  uint64_t next_number = 0;
  int64_t next_offset = 0;
  // A read came back short: the file ends with read `end_number` (or fails there with
  // `end_error`); nothing more is claimed, and nothing read after it is taken.
  bool ended = false;
  uint64_t end_number = 0;
  int end_error = 0;
  bool stop = false;
  std::thread thread;

  // The next read, claimed into a free block (its index, its size and offset); -1 when the
  // file has ended or no block is free. Under the lock.
  int Claim(size_t& size, int64_t& offset) {
    if (ended) return -1;
    for (int i = 0; i < kBlocks; ++i) {
      if (blocks[i].state != State::kFree) continue;
      blocks[i].state = State::kReading;
      blocks[i].number = next_number;
      size = next_number == 0   ? kFirstReadBytes
             : next_number == 1 ? kSecondReadBytes
                                : kAheadBlockBytes;
      offset = next_offset;
      ++next_number;
      next_offset += static_cast<int64_t>(size);
      return i;
    }
    return -1;
  }
  // A claimed read done, outside the lock.
  void Read(int block, size_t size, int64_t offset) {
    int error = 0;
    const size_t got = ReadFully(fd, memory[block], size, offset, error);
    {
      std::lock_guard lock(mutex);
      blocks[block].state = State::kFilled;
      blocks[block].bytes = got;
      // Reads claimed side by side may come back out of order: the first short one ends the
      // file.
      if (got < size && (!ended || blocks[block].number < end_number)) {
        ended = true;
        end_number = blocks[block].number;
        end_error = error;
      }
    }
    changed.notify_all();
  }

  void Run() {
    for (;;) {
      int block = -1;
      size_t size = 0;
      int64_t offset = 0;
      {
        std::unique_lock lock(mutex);
        for (;;) {
          if (stop || ended) return;
          block = Claim(size, offset);
          if (block >= 0) break;
          changed.wait(lock);
        }
      }
      Read(block, size, offset);
    }
  }
};

VReadAheadFile::VReadAheadFile(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  struct stat st {};
  const bool large = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) &&
                     static_cast<uint64_t>(st.st_size) > kReadAheadFrom;
  if (large && MayRunBeside()) {
    // Only here is the advice worth its call: a block read in place is itself as large as what
    // the system reads ahead of a file it has been told is read from start to end.
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    ahead_blocks_ = true;
    for (int i = 0; i < kBlocks; ++i) {
      blocks_[i] = TakeSpareBlock(t_spare_ahead_blocks[i], kAheadBlockBytes);
    }
    ahead_ = std::make_unique<Ahead>();
    ahead_->fd = fd_;
    for (int i = 0; i < kBlocks; ++i) ahead_->memory[i] = blocks_[i].get();
    try {
      ahead_->thread = std::thread([ahead = ahead_.get()] {
        ::pthread_setname_np(::pthread_self(), "file read-ahead");
        ahead->Run();
      });
    } catch (const std::system_error&) {
      // No thread to be had: the file is read here instead.
      ahead_.reset();
    }
  }
  if (!ahead_blocks_) blocks_[0] = TakeSpareBlock(t_spare_block, kBlockBytes);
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
  if (ahead_blocks_) {
    for (int i = 0; i < kBlocks; ++i) t_spare_ahead_blocks[i] = std::move(blocks_[i]);
  } else {
    t_spare_block = std::move(blocks_[0]);
  }
  if (fd_ >= 0) ::close(fd_);
}

bool VReadAheadFile::ReadHere() {
  if (at_end_ || read_error_ != 0) return false;
  char* block = blocks_[0].get();
  // Nothing is written into the block where nothing comes, so that the last block stays as it
  // was at the end of the file.
  const size_t got = ReadFully(fd_, block, kBlockBytes, -1, read_error_);
  at_end_ = got < kBlockBytes && read_error_ == 0;
  if (got == 0) return false;
  before_block_ += static_cast<uint64_t>(egptr() - eback());
  current_ = 0;
  setg(block, block, block + got);
  return true;
}

bool VReadAheadFile::TakeAhead() {
  using State = Ahead::State;
  Ahead& ahead = *ahead_;
  std::unique_lock lock(ahead.mutex);
  for (;;) {
    if (ahead.ended && next_read_ > ahead.end_number) {
      read_error_ = ahead.end_error;
      at_end_ = read_error_ == 0;
      return false;
    }
    int next = -1;
    for (int i = 0; i < kBlocks; ++i) {
      const Ahead::Block& block = ahead.blocks[i];
      if (block.number == next_read_ &&
          (block.state == State::kReading || block.state == State::kFilled)) {
        next = i;
      }
    }
    if (next >= 0 && ahead.blocks[next].state == State::kFilled) {
      Ahead::Block& block = ahead.blocks[next];
      ++next_read_;
      if (block.bytes == 0) {
        block.state = State::kFree;
        continue;
      }
      // The block read so far goes back to the thread only now: until then the reader may
      // still move back within it.
      if (current_ >= 0) ahead.blocks[current_].state = State::kFree;
      block.state = State::kHeld;
      current_ = next;
      const size_t bytes = block.bytes;
      lock.unlock();
      ahead.changed.notify_all();
      before_block_ += static_cast<uint64_t>(egptr() - eback());
      char* start = blocks_[next].get();
      setg(start, start, start + bytes);
      return true;
    }
    if (next >= 0) {
      // The thread is reading it.
      ahead.changed.wait(lock);
      continue;
    }
    // Nobody has started the read needed next (the thread has not had a processor since): it
    // is read here rather than waited for.
    size_t size = 0;
    int64_t offset = 0;
    const int block = ahead.Claim(size, offset);
    if (block >= 0) {
      lock.unlock();
      ahead.Read(block, size, offset);
      lock.lock();
      continue;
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

VReadAheadFile::pos_type VReadAheadFile::seekpos(pos_type position, std::ios_base::openmode which) {
  const auto target = static_cast<off_type>(position);
  const auto start = static_cast<off_type>(before_block_);
  if (!(which & std::ios_base::in) || (which & std::ios_base::out) || target < start ||
      target > start + (egptr() - eback())) {
    return pos_type(off_type(-1));
  }
  setg(eback(), eback() + (target - start), egptr());
  return position;
}
