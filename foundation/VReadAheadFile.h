#pragma once
// A file's bytes for one reader from start to end, read ahead of the reader: the byte stream
// under an object stream that opens a report, so that the parse waits for the file's read only
// where it has caught up with it.
//
// A file larger than kReadAheadFrom is read by a thread into eight blocks of 1 MiB (the first
// megabyte is read by the reader itself, in smaller reads so that the parse starts sooner, while
// the thread starts past it; see kReaderReads; a file opened before its reader needs it is read
// by the thread from its start, see Start), each handed to the
// reader whole (an object stream takes its values straight from it) and refilled once the reader
// has moved on. The thread, once every block is filled, is woken again only when half of them are
// free or fewer than two are read ahead: waking a thread costs a processor of another program
// some microseconds, and a report of ten megabytes is then read with a wake or two. Where the
// reader needs a read the thread has not yet started (the thread has not had a processor yet), it
// reads that block itself rather than wait, and where a read of the thread takes longer than any
// read does (the thread has lost its processor to another program), it reads that block again
// into a block of its own. One thread serves every file
// read ahead, the one whose reader took a block last first: it starts with the first such file
// and ends once no file has needed it for a fifth of a second, so that the files of a report,
// and reports opened one after another, find it waiting (a waiting thread is woken sooner than
// a new one starts). The thread stops reading a file when the file ends, at a read error, or
// when the object is destroyed, which waits only for a read the thread has under way into its
// blocks. A smaller file, and any file where the process may run on one processor only (where
// a thread would only take turns with the parse), is read on the reader's thread in blocks of
// 1 MiB: a report of ten megabytes then costs a dozen reads, each of which costs the system
// microseconds of its own beside the copy. Every block lies in a region that the system is asked
// to back with a huge page, so that neither the copy into it nor the parse out of it misses the
// translation of one small page after another. Blocks are kept for the next file (memory of a
// block the file does not reach is never touched).
//
// The end of the file is the end of the bytes, as a file stream gives it: a file cut short ends
// where it ends. A read error fails the read where the reader comes to it, with the file error
// (VStreamError, "File error!"), after the bytes read before it.
//
// Positions: the reader may move back within the block it reads (an object stream gives back
// what it read ahead) and ask where it stands; no other seek is offered.
//
// The object belongs to the thread that reads from it; its thread touches only the blocks it
// has not yet handed over.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>

class VReadAheadFile : public std::streambuf {
 public:
  // The size of each block read without a thread, and of each of the thread's after its first
  // four reads (every block holds as much).
  static constexpr size_t kBlockBytes = size_t{1} << 20;
  static constexpr size_t kAheadBlockBytes = kBlockBytes;
  // The blocks the thread reads into.
  static constexpr int kAheadBlocks = 8;
  // The bytes of the thread's read `number` (reads are numbered from the file's start): 64 KiB,
  // 256 KiB twice and 512 KiB, so that the parse of one outlasts the read of the next, and then
  // kAheadBlockBytes.
  static constexpr size_t AheadReadBytes(uint64_t number) {
    return number == 0   ? size_t{64} << 10
           : number <= 2 ? size_t{256} << 10
           : number == 3 ? size_t{512} << 10
                         : kAheadBlockBytes;
  }
  // The first reads, which the reader makes itself: the thread, woken only once the file is
  // open and copying not much faster than the parse takes the bytes, starts past them and is
  // ahead by the time the parse gets there.
  static constexpr uint64_t kReaderReads = 4;
  // Where the read `number` starts in the file: past the first four reads, each read is
  // kAheadBlockBytes.
  static constexpr int64_t OffsetOfRead(uint64_t number) {
    constexpr uint64_t kGrowingReads = 4;
    int64_t offset = 0;
    for (uint64_t k = 0; k < std::min(number, kGrowingReads); ++k)
      offset += static_cast<int64_t>(AheadReadBytes(k));
    if (number > kGrowingReads)
      offset +=
          static_cast<int64_t>(number - kGrowingReads) * static_cast<int64_t>(kAheadBlockBytes);
    return offset;
  }
  // The largest file read without a thread: for a smaller one the thread's start and the
  // hand-overs of its blocks cost more than its read.
  static constexpr size_t kReadAheadFrom = size_t{1} << 20;

  // Who makes the first reads: the reader, at once (`kNow`, the first block is read before the
  // constructor returns), or the thread, from the file's start and nothing taken yet (`kAhead`:
  // a file opened before its reader has other work done, whose reads then run beside that work).
  enum class Start { kNow, kAhead };
  explicit VReadAheadFile(const std::string& path, Start start = Start::kNow);
  ~VReadAheadFile() override;
  VReadAheadFile(const VReadAheadFile&) = delete;
  VReadAheadFile& operator=(const VReadAheadFile&) = delete;

  // Whether the file could be opened for reading.
  bool is_open() const { return fd_ >= 0; }
  // Whether `path` names the file opened, now (not another file put in its place since).
  bool IsNamedBy(const std::string& path) const;
  // Whether a thread reads the file (a test's view of the choice above).
  bool reads_ahead() const { return ahead_ != nullptr; }

  // A hold on the block the reader is in: its bytes stay where they are, unchanged, as long as a
  // hold on it lasts, also after the reader has moved on and after the file is closed; the file
  // is read on into another block in its place. A reader keeps the bytes of a record there to
  // take its values from them later. Only a file read ahead by the thread gives holds (null
  // before the first block, and for a file read on the reader's thread: there each block held
  // would cost the reader its copy into fresh memory, more than taking the values at once).
  std::shared_ptr<const char> HoldBlock();

  // What the reading thread shares with the reader of a file (defined with the thread).
  struct Ahead;

 protected:
  int_type underflow() override;
  // The bytes from the next one to the end of the file as it was opened (as a standard file
  // buffer answers), 0 where its size is not known.
  std::streamsize showmanyc() override;
  std::streamsize xsgetn(char* to, std::streamsize count) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir way,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  // The next block read on this thread into the first block: false at the end of the file.
  bool ReadHere();
  // Takes the next block the thread has read, after giving the current one back.
  bool TakeAhead();
  [[noreturn]] void FailRead();

  int fd_ = -1;
  // The size of a regular file when opened; 0 for any other.
  uint64_t file_bytes_ = 0;
  // The file's identity when opened.
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
  // The first reads the reader makes itself into blocks of its own (kReaderReads, none where
  // the thread reads from the start).
  uint64_t own_reads_ = kReaderReads;
  std::unique_ptr<Ahead> ahead_;
  // Blocks this object holds (the thread's and the reader's own, or one); kept for the next file
  // when it ends.
  struct BlockRelease {
    void operator()(char* block) const noexcept;
  };
  std::unique_ptr<char, BlockRelease> blocks_[kAheadBlocks + 2];
  bool ahead_blocks_ = false;
  // The block the reader is in, once held: taken out of blocks_ (whose place is filled again
  // before the next read into it) and let go with the last hold.
  std::shared_ptr<char> held_;
  // The block being read, by index (-1 before the first).
  int current_ = -1;
  // The number of the read the reader takes next (reads are numbered from the file's start).
  uint64_t next_read_ = 0;
  // Bytes of the file before the current block.
  uint64_t before_block_ = 0;
  int read_error_ = 0;
  bool at_end_ = false;
};
