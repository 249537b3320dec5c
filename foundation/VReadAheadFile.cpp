#include "foundation/VReadAheadFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/VStreamError.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/FoundationStrings.h"

namespace {

// The blocks the thread reads into, and two more of the reader's own: for its first reads
// (kReaderReads), each read while it still holds the one before, and for a read it takes over
// from the thread (see TakeAhead). The thread's blocks are never needed for the reader's own
// reads, however many of them the thread has filled ahead.
constexpr int kBlocks = VReadAheadFile::kAheadBlocks;
constexpr int kFirstOwnBlock = kBlocks;
constexpr int kAllBlocks = kBlocks + 2;
// Longer than the thread takes to read a block: a read under way for longer has lost its
// processor to another program, and the reader reads the block itself rather than wait for the
// read's turn to come again.
constexpr auto kLongestThreadRead = std::chrono::microseconds(500);
// Blocks are carved in pairs from regions of 2 MiB, aligned on their size, that the system is
// asked to back with one huge page each: the copy of a read into a block and the parse out of it
// then walk one mapping instead of 256 small pages, whose misses cost more than the copy itself
// where the processor runs under a hypervisor. Blocks let go are kept for the next file (fresh
// ones are memory the system maps and fills at every read), up to kMostKeptBlocks; past that, a
// block whose region's other block is free too gives the region back to the system.
class BlockMemory {
 public:
  static constexpr size_t kRegionBytes = 2 * VReadAheadFile::kBlockBytes;
  static constexpr size_t kMostKeptBlocks = 24;

  static BlockMemory& Get() {
    static BlockMemory* const memory = new BlockMemory;
    return *memory;
  }

  char* Take() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        char* const block = free_.back();
        free_.pop_back();
        return block;
      }
    }
    void* const mapped = ::mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    char* const start = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<uintptr_t>(start);
    const size_t skip = ((address + kRegionBytes - 1) & ~(kRegionBytes - 1)) - address;
    char* const region = start + skip;
    if (skip > 0) ::munmap(start, skip);
    ::munmap(region + kRegionBytes, kRegionBytes - skip);
#if defined(MADV_HUGEPAGE)
    ::madvise(region, kRegionBytes, MADV_HUGEPAGE);
#endif
    std::lock_guard lock(mutex_);
    free_.push_back(region + VReadAheadFile::kBlockBytes);
    return region;
  }

  void Give(char* block) noexcept {
    std::lock_guard lock(mutex_);
    if (free_.size() >= kMostKeptBlocks) {
      // The two blocks of a region lie at its start and in its middle.
      const auto address = reinterpret_cast<uintptr_t>(block);
      char* const other = reinterpret_cast<char*>(address ^ VReadAheadFile::kBlockBytes);
      const auto kept = std::find(free_.begin(), free_.end(), other);
      if (kept != free_.end()) {
        free_.erase(kept);
        ::munmap(reinterpret_cast<void*>(address & ~(kRegionBytes - 1)), kRegionBytes);
        return;
      }
    }
    try {
      free_.push_back(block);
    } catch (const std::bad_alloc&) {
      // Kept no more: its region stays mapped, unused.
    }
  }

 private:
  BlockMemory() { free_.reserve(kMostKeptBlocks + 2); }

  std::mutex mutex_;
  std::vector<char*> free_;
};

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

// What the reading thread and a reader share, under the thread's lock. The file is read in
// numbered reads, each claimed by whoever reads it (the thread, ahead; the reader itself when it
// needs a read nobody has started) into a free block, and taken by the reader in their order.
struct VReadAheadFile::Ahead {
  enum class State { kFree, kReading, kFilled, kHeld };
  struct Block {
    State state = State::kFree;
    uint64_t number = 0;
    size_t bytes = 0;
    // The read's place in the file.
    size_t size = 0;
    int64_t offset = 0;
    // A read the reader has taken over: it comes to nothing, and the block is free after it.
    bool dropped = false;
  };
  // Wakes the reader waiting for a read the thread has under way, and the reader leaving.
  std::condition_variable changed;
  Block blocks[kAllBlocks];
  char* memory[kAllBlocks] = {};
  int fd = -1;
  // The next read the thread claims; those before it at the start are the reader's own.
  uint64_t next_number = kReaderReads;
  // A read came back short: the file ends with read `end_number` (or fails there with
  // `end_error`); nothing more is claimed, and nothing read after it is taken.
  bool ended = false;
  uint64_t end_number = 0;
  int end_error = 0;
  // The reader has left: nothing more is claimed.
  bool stop = false;
  // Reads the thread has under way into this file's blocks.
  int thread_reads = 0;

  // The next read, claimed into a free block (its index, its size and offset); -1 when the
  // file has ended, the reader has left or no block is free.
  int Claim(size_t& size, int64_t& offset) {
    const int block = ClaimRead(next_number, size, offset, 0, kBlocks);
    if (block >= 0) ++next_number;
    return block;
  }
  // The read `number` (one nobody has claimed), claimed into a free block of those from `first`
  // to before `end`; -1 when the file ends before it, the reader has left or no such block is
  // free.
  int ClaimRead(uint64_t number, size_t& size, int64_t& offset, int first, int end) {
    if (stop || (ended && number >= end_number)) return -1;
    for (int i = first; i < end; ++i) {
      if (blocks[i].state != State::kFree) continue;
      blocks[i].state = State::kReading;
      blocks[i].number = number;
      size = AheadReadBytes(number);
      offset = OffsetOfRead(number);
      blocks[i].size = size;
      blocks[i].offset = offset;
      return i;
    }
    return -1;
  }
  // Whether the thread, waiting for a block, has enough to read to be woken: half of its blocks
  // free, or fewer than two read (or being read) ahead of the reader.
  bool WorthWaking() const {
    int free = 0;
    int ahead = 0;
    for (int i = 0; i < kBlocks; ++i) {
      free += blocks[i].state == State::kFree;
      ahead += blocks[i].state == State::kReading || blocks[i].state == State::kFilled;
    }
    return free >= kBlocks / 2 || ahead < 2;
  }
  // A claimed read done: `got` bytes of the `size` claimed, and the error that cut it short.
  void Filled(int block, size_t size, size_t got, int error) {
    if (blocks[block].dropped) {
      blocks[block].dropped = false;
      blocks[block].state = State::kFree;
      return;
    }
    blocks[block].state = State::kFilled;
    blocks[block].bytes = got;
    // Reads claimed side by side may come back out of order: the first short one ends the file.
    if (got < size && (!ended || blocks[block].number < end_number)) {
      ended = true;
      end_number = blocks[block].number;
      end_error = error;
    }
  }
};

namespace {

// The thread that reads files ahead of their readers. Started by the first file that needs it,
// it serves every file being read ahead, the one whose reader took a block last first, and ends
// once no file has needed it for kLinger: the files of a report open one after another, and a
// thread that waits is woken sooner than a new one starts. Made once and never destroyed, so
// that a thread still waiting at the program's end waits on a lock that stays.
class ReadAheadThread {
 public:
  using Ahead = VReadAheadFile::Ahead;
  static constexpr auto kLinger = std::chrono::milliseconds(200);

  static ReadAheadThread& Get() {
    static ReadAheadThread* const thread = new ReadAheadThread;
    return *thread;
  }

  std::mutex mutex;
  // Wakes the thread: a file to read, or a block given back.
  std::condition_variable work;

  // The file is read ahead from now on; false when no thread could be had. Under the lock.
  bool Add(Ahead* ahead) {
    if (!running_ || pid_ != ::getpid()) {
      // (In a process forked from one that had the thread, the thread is not there.)
      try {
        std::thread([this] { Run(); }).detach();
      } catch (const std::system_error&) {
        return false;
      }
      running_ = true;
      pid_ = ::getpid();
    }
    files_.insert(files_.begin(), ahead);
    work.notify_one();
    return true;
  }
  // The reader of the file takes its blocks now: its reads come first. Under the lock.
  void Served(Ahead* ahead) {
    if (!files_.empty() && files_.front() == ahead) return;
    const auto at = std::find(files_.begin(), files_.end(), ahead);
    if (at != files_.end()) std::rotate(files_.begin(), at, at + 1);
  }
  // Whether the thread waits for a block to be given back. Under the lock.
  bool WaitsForBlock() const { return starved_; }
  // The file is read no more: once the thread's reads into its blocks are done, nothing of it
  // is touched again. Under the lock (`lock` holds it).
  void Remove(Ahead* ahead, std::unique_lock<std::mutex>& lock) {
    ahead->stop = true;
    files_.erase(std::remove(files_.begin(), files_.end(), ahead), files_.end());
    ahead->changed.wait(lock, [ahead] { return ahead->thread_reads == 0; });
  }

 private:
  ReadAheadThread() = default;

  void Run() {
    ::pthread_setname_np(::pthread_self(), "file read-ahead");
    std::unique_lock lock(mutex);
    for (;;) {
      Ahead* file = nullptr;
      int block = -1;
      size_t size = 0;
      int64_t offset = 0;
      for (Ahead* ahead : files_) {
        block = ahead->Claim(size, offset);
        if (block >= 0) {
          file = ahead;
          break;
        }
      }
      if (!file) {
        starved_ = std::any_of(files_.begin(), files_.end(),
                               [](const Ahead* ahead) { return !ahead->ended && !ahead->stop; });
        const bool timeout = work.wait_for(lock, kLinger) == std::cv_status::timeout;
        starved_ = false;
        if (timeout && files_.empty()) {
          running_ = false;
          return;
        }
        continue;
      }
      ++file->thread_reads;
      lock.unlock();
      int error = 0;
      const size_t got = ReadFully(file->fd, file->memory[block], size, offset, error);
      lock.lock();
      file->Filled(block, size, got, error);
      --file->thread_reads;
      file->changed.notify_all();
    }
  }

  // The files read ahead, the one read last first.
  std::vector<Ahead*> files_;
  // The thread waits for a block of a file it has not read to its end.
  bool starved_ = false;
  bool running_ = false;
  pid_t pid_ = 0;
};

}  // namespace

void VReadAheadFile::BlockRelease::operator()(char* block) const noexcept {
  BlockMemory::Get().Give(block);
}

VReadAheadFile::VReadAheadFile(const std::string& path, Start start) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  struct stat st {};
  if (::fstat(fd_, &st) == 0) {
    device_ = static_cast<uint64_t>(st.st_dev);
    inode_ = static_cast<uint64_t>(st.st_ino);
    if (S_ISREG(st.st_mode)) file_bytes_ = static_cast<uint64_t>(st.st_size);
  }
  if (start == Start::kAhead) own_reads_ = 0;
  const bool large = file_bytes_ > kReadAheadFrom;
  if (large && MayRunBeside()) {
    // Only here is the advice worth its call: a block read in place is itself as large as what
    // the system reads ahead of a file it has been told is read from start to end.
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    ahead_blocks_ = true;
    for (int i = 0; i < kAllBlocks; ++i) blocks_[i].reset(BlockMemory::Get().Take());
    ahead_ = std::make_unique<Ahead>();
    ahead_->fd = fd_;
    ahead_->next_number = own_reads_;
    for (int i = 0; i < kAllBlocks; ++i) ahead_->memory[i] = blocks_[i].get();
    ReadAheadThread& thread = ReadAheadThread::Get();
    std::lock_guard lock(thread.mutex);
    // Without a thread to be had, the file is read here instead.
    if (!thread.Add(ahead_.get())) ahead_.reset();
  }
  if (!ahead_blocks_) blocks_[0].reset(BlockMemory::Get().Take());
  // The first block now, so that the reader takes its values straight from it (a file opened
  // ahead of its reader takes it at the first read).
  if (start == Start::kAhead) return;
  if (ahead_) {
    TakeAhead();
  } else {
    ReadHere();
  }
}

VReadAheadFile::~VReadAheadFile() {
  if (ahead_) {
    ReadAheadThread& thread = ReadAheadThread::Get();
    std::unique_lock lock(thread.mutex);
    thread.Remove(ahead_.get(), lock);
  }
  if (fd_ >= 0) ::close(fd_);
}

bool VReadAheadFile::IsNamedBy(const std::string& path) const {
  struct stat named {};
  return fd_ >= 0 && ::stat(path.c_str(), &named) == 0 &&
         static_cast<uint64_t>(named.st_dev) == device_ &&
         static_cast<uint64_t>(named.st_ino) == inode_;
}

std::shared_ptr<const char> VReadAheadFile::HoldBlock() {
  if (current_ < 0 || !ahead_) return nullptr;
  if (!held_) {
    // Made before the block leaves blocks_, so that a failure leaves everything as it was.
    auto holder = std::make_shared<std::unique_ptr<char, BlockRelease>>();
    *holder = std::move(blocks_[current_]);
    char* const block = holder->get();
    held_ = std::shared_ptr<char>(std::move(holder), block);
  }
  return held_;
}

bool VReadAheadFile::ReadHere() {
  if (at_end_ || read_error_ != 0) return false;
  // (A file read here gives no holds: its one block is read into again and again.)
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
  ReadAheadThread& thread = ReadAheadThread::Get();
  // A held block stays as it is: its place takes another block before it is read into again
  // (the thread reads into a block only once the reader has given it back, below).
  char* const replacement =
      current_ >= 0 && !blocks_[current_] ? BlockMemory::Get().Take() : nullptr;
  if (replacement) blocks_[current_].reset(replacement);
  std::unique_lock lock(thread.mutex);
  if (replacement) ahead.memory[current_] = replacement;
  for (;;) {
    if (ahead.ended && next_read_ > ahead.end_number) {
      read_error_ = ahead.end_error;
      at_end_ = read_error_ == 0;
      return false;
    }
    int next = -1;
    for (int i = 0; i < kAllBlocks; ++i) {
      const Ahead::Block& block = ahead.blocks[i];
      if (block.number == next_read_ && !block.dropped &&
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
      thread.Served(&ahead);
      const size_t bytes = block.bytes;
      const bool wake = thread.WaitsForBlock() && ahead.WorthWaking();
      lock.unlock();
      if (wake) thread.work.notify_one();
      before_block_ += static_cast<uint64_t>(egptr() - eback());
      char* start = blocks_[next].get();
      setg(start, start, start + bytes);
      held_.reset();
      return true;
    }
    if (next >= 0) {
      // The thread is reading it. Should the read take longer than any read does on a
      // processor of its own, it is read here into a free block of the reader's own, and the
      // thread's read comes to nothing.
      if (ahead.changed.wait_for(lock, kLongestThreadRead) == std::cv_status::timeout &&
          ahead.blocks[next].state == State::kReading) {
        int own = -1;
        for (int i = kFirstOwnBlock; i < kAllBlocks; ++i) {
          if (ahead.blocks[i].state == State::kFree) own = i;
        }
        if (own >= 0) {
          Ahead::Block& taken = ahead.blocks[next];
          Ahead::Block& block = ahead.blocks[own];
          taken.dropped = true;
          block.state = State::kReading;
          block.number = taken.number;
          block.size = taken.size;
          block.offset = taken.offset;
          lock.unlock();
          int error = 0;
          const size_t got = ReadFully(fd_, blocks_[own].get(), block.size, block.offset, error);
          lock.lock();
          ahead.Filled(own, block.size, got, error);
        }
      }
      continue;
    }
    // Nobody has started the read needed next (one of the reader's own, or the thread has not
    // had a processor since): it is read here rather than waited for.
    size_t size = 0;
    int64_t offset = 0;
    const int block = next_read_ < own_reads_
                          ? ahead.ClaimRead(next_read_, size, offset, kFirstOwnBlock, kAllBlocks)
                          : ahead.Claim(size, offset);
    if (block >= 0) {
      lock.unlock();
      int error = 0;
      const size_t got = ReadFully(fd_, blocks_[block].get(), size, offset, error);
      lock.lock();
      ahead.Filled(block, size, got, error);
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

std::streamsize VReadAheadFile::showmanyc() {
  const uint64_t here = before_block_ + static_cast<uint64_t>(gptr() - eback());
  if (file_bytes_ == 0 || here >= file_bytes_) return 0;
  return static_cast<std::streamsize>(file_bytes_ - here);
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
