// The byte stream a report is opened through: every byte of the file in order whatever the
// file's size against the blocks, with a thread or without; an object stream over it ends, fails
// and stands where it stands over a file stream, also on a file cut short at and between the
// blocks (after a read that ends well, at the same place); files read at once each give their
// own bytes; a read error fails the read with the file error; the thread ends after the reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VReadAheadFile.h"
#include "foundation/VStreamError.h"
#include "foundation/tests/StreamTestDoubles.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/OneProcessor.h"
#include "platform/testkit/TempDir.h"
#include "resources/strings/FoundationStrings.h"

namespace readahead_test {
namespace {

constexpr size_t kBlock = VReadAheadFile::kBlockBytes;
constexpr size_t kAhead = VReadAheadFile::kReadAheadFrom;
// Without a thread, blocks end at n * kBlock; the thread's reads end at ThreadEnd(n).
constexpr size_t kFirst = VReadAheadFile::AheadReadBytes(0);
constexpr size_t ThreadEnd(size_t n) {
  size_t end = 0;
  for (size_t k = 0; k <= n; ++k) end += VReadAheadFile::AheadReadBytes(k);
  return end;
}
// Reads enough to fill every block of the thread and then each again.
constexpr size_t kReadsPastTheBlocks = 2 * VReadAheadFile::kAheadBlocks + 1;

// Bytes in which no short run repeats at a nearby place, so that a byte out of order shows.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 0x9e3779b9u;
  for (char& c : bytes) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

using plat::testkit::OneProcessor;

class ReadAheadFileTest : public plat::testkit::Fixture {
 protected:
  ReadAheadFileTest() : scoped_(services_) {}

  std::string Write(const std::string& name, const std::string& bytes) {
    return folder_.write_file(name, bytes);
  }

  streamtest::FakeServices services_;
  ScopedStreamServices scoped_;
  plat::testkit::TempDir folder_{"read-ahead"};
};

// `size` bytes through pieces of an awkward size.
std::string ReadSome(VReadAheadFile& file, size_t size) {
  std::string got;
  std::vector<char> piece(7919);
  while (got.size() < size) {
    const auto wanted = static_cast<std::streamsize>(std::min(piece.size(), size - got.size()));
    const std::streamsize n = file.sgetn(piece.data(), wanted);
    got.append(piece.data(), static_cast<size_t>(n));
    if (n < wanted) break;
  }
  return got;
}

TEST_F(ReadAheadFileTest, GivesEveryByteInOrderAtEachSizeAgainstTheBlocks) {
  const size_t sizes[] = {0,
                          1,
                          kBlock - 1,
                          kBlock,
                          kBlock + 1,
                          2 * kBlock,
                          kAhead,
                          kAhead + 1,
                          ThreadEnd(2),
                          ThreadEnd(2) + 1,
                          ThreadEnd(4) - 1,
                          ThreadEnd(4),
                          ThreadEnd(7) + 4093,
                          ThreadEnd(kReadsPastTheBlocks) + 4093};
  using Start = VReadAheadFile::Start;
  for (const Start start : {Start::kNow, Start::kAhead}) {
    for (const bool one_processor : {false, true}) {
      for (const size_t size : sizes) {
        const std::string bytes = Pattern(size);
        const std::string path = Write("f" + std::to_string(size), bytes);
        std::unique_ptr<OneProcessor> pinned;
        if (one_processor) pinned = std::make_unique<OneProcessor>();
        const std::string at = std::to_string(size) + (one_processor ? " on one processor" : "") +
                               (start == Start::kAhead ? ", read ahead from the start" : "");
        VReadAheadFile file(path, start);
        ASSERT_TRUE(file.is_open());
        EXPECT_EQ(file.reads_ahead(), size > kAhead && !one_processor) << at;
        const std::string got = ReadSome(file, size);
        EXPECT_EQ(got.size(), bytes.size()) << at;
        EXPECT_TRUE(got == bytes) << at;
        // Then the end, and nothing more.
        EXPECT_EQ(file.sgetc(), std::char_traits<char>::eof()) << at;
        char more = 0;
        EXPECT_EQ(file.sgetn(&more, 1), 0) << at;
      }
    }
  }
}

// A file opened is named by its path until another file is put in its place: written anew under
// another name and moved over it, as a save does, or the old one removed and another made.
TEST_F(ReadAheadFileTest, TellsWhetherItsPathStillNamesIt) {
  const std::string bytes = Pattern(kAhead + 4093);
  const std::string path = Write("data", bytes);
  VReadAheadFile file(path, VReadAheadFile::Start::kAhead);
  ASSERT_TRUE(file.is_open());
  EXPECT_TRUE(file.IsNamedBy(path));
  EXPECT_FALSE(file.IsNamedBy(Write("other", bytes)));
  ASSERT_EQ(std::rename(Write("new", bytes).c_str(), path.c_str()), 0);
  EXPECT_FALSE(file.IsNamedBy(path));
  // What it opened still reads whole.
  EXPECT_TRUE(ReadSome(file, bytes.size()) == bytes);
  std::remove(path.c_str());
  EXPECT_FALSE(file.IsNamedBy(path));
}

// A reader that holds the block it is in (as a series keeps its records there) keeps that block's
// bytes as they were, while the file is read on to its end into other blocks and after the file
// has gone; the read itself still gives every byte in order. Every block held or every other one.
// A file read on the reader's own thread (one processor) gives no holds, and reads as ever.
TEST_F(ReadAheadFileTest, AHeldBlockKeepsItsBytesWhileTheFileIsReadOnAndAfterItGoes) {
  const size_t size = ThreadEnd(kReadsPastTheBlocks) + 4093;
  const std::string bytes = Pattern(size);
  const std::string path = Write("held", bytes);
  for (const bool one_processor : {false, true}) {
    for (const size_t every : {1, 2}) {
      SCOPED_TRACE((one_processor ? "on one processor, every " : "read ahead, every ") +
                   std::to_string(every));
      struct Held {
        std::shared_ptr<const char> block;
        std::string first;  // its first bytes when held
      };
      std::vector<Held> held;
      std::string got;
      {
        std::unique_ptr<OneProcessor> pinned;
        if (one_processor) pinned = std::make_unique<OneProcessor>();
        VReadAheadFile file(path);
        ASSERT_EQ(file.reads_ahead(), !one_processor);
        const char* last = nullptr;
        size_t entered = 0;
        while (got.size() < size) {
          const std::string piece = ReadSome(file, 7919);
          if (piece.empty()) break;
          got += piece;
          std::shared_ptr<const char> block = file.HoldBlock();
          if (one_processor) {
            ASSERT_EQ(block, nullptr);
            continue;
          }
          ASSERT_NE(block, nullptr);
          // Each block entered (its bytes at a place of their own while held), or every other.
          if (block.get() == last) continue;
          last = block.get();
          if (entered++ % every == 0) held.push_back({block, std::string(block.get(), kFirst)});
        }
      }
      EXPECT_EQ(got.size(), size);
      EXPECT_TRUE(got == bytes);
      if (one_processor)
        EXPECT_TRUE(held.empty());
      else
        EXPECT_GE(held.size(), size / kBlock / every);
      for (const Held& h : held) {
        EXPECT_TRUE(std::string(h.block.get(), kFirst) == h.first);
        // They are the file's bytes (the last block holds fewer).
        const size_t at = bytes.find(h.first.substr(0, 64));
        ASSERT_NE(at, std::string::npos);
        const size_t length = std::min(kFirst, size - at);
        EXPECT_TRUE(bytes.compare(at, length, h.first, 0, length) == 0);
      }
    }
  }
}

TEST_F(ReadAheadFileTest, FilesReadAtOnceEachGiveTheirOwnBytes) {
  // A report's files are open together and read one after the other, or in turns; each gives
  // its own bytes in order while the thread reads ahead for both (and, while the second is read
  // first, fills every block of the first one before its reader's own first reads).
  const std::string first_bytes = Pattern(ThreadEnd(kReadsPastTheBlocks) + 777);
  const std::string pattern = Pattern(ThreadEnd(3) + 3);
  const std::string second_expected(pattern.rbegin(), pattern.rend());
  const std::string first_path = Write("first", first_bytes);
  const std::string second_path = Write("second", second_expected);
  for (const size_t turn : {size_t{0}, size_t{100000}, kFirst + kBlock + 5}) {
    VReadAheadFile first(first_path);
    VReadAheadFile second(second_path);
    ASSERT_TRUE(first.reads_ahead() && second.reads_ahead());
    std::string got_first, got_second;
    if (turn == 0) {
      got_second = ReadSome(second, second_expected.size());
      got_first = ReadSome(first, first_bytes.size());
    } else {
      while (got_first.size() < first_bytes.size() || got_second.size() < second_expected.size()) {
        const std::string a =
            ReadSome(first, std::min(turn, first_bytes.size() - got_first.size()));
        const std::string b =
            ReadSome(second, std::min(turn, second_expected.size() - got_second.size()));
        if (a.empty() && b.empty()) break;
        got_first += a;
        got_second += b;
      }
    }
    EXPECT_TRUE(got_first == first_bytes) << "in turns of " << turn;
    EXPECT_TRUE(got_second == second_expected) << "in turns of " << turn;
    EXPECT_EQ(first.sgetc(), std::char_traits<char>::eof());
    EXPECT_EQ(second.sgetc(), std::char_traits<char>::eof());
  }
}

TEST_F(ReadAheadFileTest, AFileThatCannotBeOpenedIsNotOpen) {
  VReadAheadFile file(folder_.file("missing"));
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(file.sgetc(), std::char_traits<char>::eof());
}

// Records of a report's kind: a double, a short text and a count, many times over.
void WriteRecords(VObjectStreamer& stream, int count) {
  for (int i = 0; i < count; ++i) {
    stream.WriteDouble(i * 0.5);
    stream.WriteString("value " + std::to_string(i));
    stream.WriteUInt(static_cast<uint32_t>(i));
  }
}

// What reading `wanted` records of a file comes to: the records read whole, the failure's
// string id (0 without one) and where the byte stream stands after the object stream.
struct Outcome {
  int records = 0;
  uint32_t failure = 0;
  std::streamoff position = -1;
  bool operator==(const Outcome&) const = default;
};

Outcome ReadRecords(std::istream& in, int wanted) {
  Outcome outcome;
  try {
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    for (; outcome.records < wanted; ++outcome.records) {
      double value = 0;
      std::string text;
      uint32_t index = 0;
      stream.ReadDouble(value);
      stream.ReadString(text);
      stream.ReadUInt(index);
      if (value != outcome.records * 0.5 || index != static_cast<uint32_t>(outcome.records) ||
          text != "value " + std::to_string(outcome.records)) {
        ADD_FAILURE() << "record " << outcome.records << " read wrong";
        break;
      }
    }
  } catch (const VStreamError& error) {
    outcome.failure = error.GetStringId();
  }
  outcome.position = in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
  return outcome;
}

TEST_F(ReadAheadFileTest, AnObjectStreamReadsAndFailsAsOverAFileStream) {
  constexpr int kRecords = 150000;
  const std::string whole =
      streamtest::WriteFile([](VObjectStreamer& stream) { WriteRecords(stream, kRecords); });
  ASSERT_GT(whole.size(), ThreadEnd(4));
  struct Case {
    const char* what;
    size_t size;
    int wanted;
  };
  const Case cases[] = {
      {"an empty file", 0, 1},
      {"the head cut short", 5, 1},
      {"the head alone", 6, 1},
      {"a small file cut at the end of its first block", kBlock, kRecords},
      {"a small file cut a byte after its first block", kBlock + 1, kRecords},
      {"a small file cut between its blocks", kBlock + kBlock / 2, kRecords},
      {"cut a byte before the thread's third read ends", ThreadEnd(2) - 1, kRecords},
      {"cut at the end of the thread's third read", ThreadEnd(2), kRecords},
      {"cut a byte after the thread's third read", ThreadEnd(2) + 1, kRecords},
      {"cut between the thread's reads", ThreadEnd(3) + kBlock / 3, kRecords},
      {"cut at the end of the thread's fourth read", ThreadEnd(3), kRecords},
      {"cut a byte short", whole.size() - 1, kRecords},
      {"whole", whole.size(), kRecords},
      {"whole, read in part", whole.size(), kRecords / 3},
      {"small, read in part", kBlock / 2, 20},
  };
  for (const Case& c : cases) {
    const std::string path = Write("records", whole.substr(0, c.size));
    Outcome through_blocks;
    {
      VReadAheadFile file(path);
      std::istream in(&file);
      through_blocks = ReadRecords(in, c.wanted);
    }
    std::ifstream plain(path, std::ios::binary);
    const Outcome through_file_stream = ReadRecords(plain, c.wanted);
    EXPECT_EQ(through_blocks.records, through_file_stream.records) << c.what;
    EXPECT_EQ(through_blocks.failure, through_file_stream.failure) << c.what;
    // A read that ends well leaves the byte stream right after the last record read.
    if (through_file_stream.failure == 0) {
      EXPECT_EQ(through_blocks.position, through_file_stream.position) << c.what;
    }
  }
}

TEST_F(ReadAheadFileTest, ValuesWhoseBlocksEndBetweenThemReadAsWritten) {
  // After the head and an eight-byte text every double starts at a multiple of 8 bytes, so that
  // each block, the thread's or not, ends exactly between two values; the last value is then
  // followed by nothing, and one more read fails as at the end of any file.
  const auto file_of = [](size_t values) {
    return streamtest::WriteFile([values](VObjectStreamer& stream) {
      stream.WriteString("12345678");
      for (size_t i = 0; i < values; ++i) stream.WriteDouble(static_cast<double>(i) * 0.25);
    });
  };
  struct Case {
    const char* what;
    size_t values;
    bool one_processor;
  };
  const Case cases[] = {
      {"a small file", (2 * kBlock + 800 - 16) / 8, false},
      {"a small file ending at a block's end", (2 * kBlock - 16) / 8, false},
      {"a large file, read ahead", (ThreadEnd(3) + 400 - 16) / 8, false},
      {"a large file on one processor", (ThreadEnd(3) + 400 - 16) / 8, true},
  };
  for (const Case& c : cases) {
    const std::string bytes = file_of(c.values);
    ASSERT_EQ(bytes.size() % 8, 0u) << c.what;
    const std::string path = Write("values", bytes);
    std::unique_ptr<OneProcessor> pinned;
    if (c.one_processor) pinned = std::make_unique<OneProcessor>();
    VReadAheadFile file(path);
    std::istream in(&file);
    size_t wrong = 0;
    uint32_t failure = 0;
    {
      VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
      std::string text;
      stream.ReadString(text);
      EXPECT_EQ(text, "12345678") << c.what;
      for (size_t i = 0; i < c.values; ++i) {
        double value = -1;
        stream.ReadDouble(value);
        if (value != static_cast<double>(i) * 0.25) ++wrong;
      }
      try {
        double more = 0;
        stream.ReadDouble(more);
      } catch (const VStreamError& error) {
        failure = error.GetStringId();
      }
    }
    EXPECT_EQ(wrong, 0u) << c.what;
    EXPECT_EQ(failure, resources::ids::kStreamUnknownFormat) << c.what;
    EXPECT_EQ(in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in),
              static_cast<std::streamoff>(bytes.size()))
        << c.what;
  }
}

TEST_F(ReadAheadFileTest, AReadErrorFailsTheReadWithTheFileError) {
  // A folder opens for reading and fails every read.
  for (const bool one_processor : {false, true}) {
    std::unique_ptr<OneProcessor> pinned;
    if (one_processor) pinned = std::make_unique<OneProcessor>();
    VReadAheadFile file(folder_.path());
    ASSERT_TRUE(file.is_open());
    std::istream in(&file);
    try {
      VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
      ADD_FAILURE() << "a file that cannot be read was read";
    } catch (const VStreamError& error) {
      EXPECT_EQ(error.GetStringId(), resources::ids::kFileError);
    }
  }
}

// A reader may size its storage from a count only where the data holds as many bytes: an object
// stream over the file, over a file stream and over a string tells the bytes left exactly, at the
// start, inside a block and past several, also when the file is cut short.
TEST_F(ReadAheadFileTest, AnObjectStreamTellsWhetherTheBytesLeftHoldACount) {
  constexpr uint32_t kValues = 600000;
  const std::string whole = streamtest::WriteFile([](VObjectStreamer& stream) {
    for (uint32_t i = 0; i < kValues; ++i) stream.WriteUInt(i);
  });
  constexpr size_t kHead = 6;
  ASSERT_EQ(whole.size(), kHead + 4 * size_t{kValues});
  const auto check = [&](std::istream& in, size_t size, const char* what) {
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    size_t consumed = kHead;
    uint32_t value = 0;
    for (const size_t read : {size_t{0}, size_t{1000}, kBlock / 4 + 1, 3 * kBlock / 4}) {
      for (size_t i = 0; i < read && consumed + 4 <= size; ++i, consumed += 4)
        stream.ReadUInt(value);
      const uint64_t left = size - consumed;
      EXPECT_TRUE(stream.HoldsBytes(left)) << what << " after " << consumed;
      EXPECT_TRUE(stream.HoldsBytes(left / 2)) << what << " after " << consumed;
      EXPECT_FALSE(stream.HoldsBytes(left + 1)) << what << " after " << consumed;
    }
  };
  for (const size_t size : {kHead + 4 * size_t{1000}, kBlock + 2, whole.size() - 3, whole.size()}) {
    ASSERT_GT(whole.size(), kAhead) << "the whole file is read ahead by the thread";
    const std::string path = Write("values", whole.substr(0, size));
    {
      VReadAheadFile file(path);
      std::istream in(&file);
      check(in, size, "through blocks");
    }
    {
      OneProcessor pinned;
      VReadAheadFile file(path);
      std::istream in(&file);
      check(in, size, "through blocks on one processor");
    }
    std::ifstream plain(path, std::ios::binary);
    check(plain, size, "through a file stream");
    std::istringstream text(whole.substr(0, size));
    check(text, size, "through a string");
  }
}

TEST_F(ReadAheadFileTest, AReadLeftEarlyEndsItsThread) {
  const std::string path = Write("large", Pattern(kAhead + 8 * kBlock));
  for (const size_t taken : {size_t{0}, size_t{10}, kFirst + kBlock + 3}) {
    VReadAheadFile file(path);
    ASSERT_TRUE(file.reads_ahead());
    std::vector<char> bytes(taken);
    EXPECT_EQ(file.sgetn(bytes.data(), static_cast<std::streamsize>(taken)),
              static_cast<std::streamsize>(taken));
    // The fixture finds no thread left behind at the end of the test.
  }
}

}  // namespace
}  // namespace readahead_test
