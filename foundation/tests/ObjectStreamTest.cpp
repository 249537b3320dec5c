/*
 * Pins down the stored format and checks that reading reverses writing. Most tests write records
 * through a stream, compare the raw bytes or reopen them, and look at values, failure ids and
 * progress. Values carry no type marks, so a read must follow the order of the write. The
 * one-by-one typed reads serve as the measure for the runs, which must give the same values,
 * failures and progress. Several byte streams with small or exact areas make records cross buffer
 * edges, and readers must leave a stream right behind the last byte they used.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/VObjectByteCounter.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamDataHooks.h"
#include "foundation/VStreamError.h"
#include "foundation/tests/StreamTestDoubles.h"
#include "platform/testkit/Fixture.h"

namespace streamtest {
namespace {

// Takes int so that values above 127 can be listed without a narrowing error where char is signed;
// each value is expected to lie between 0 and 255.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// The records after the 6-byte head.
std::string WriteRecords(const WriteFn& write) { return WriteFile(write).substr(6); }

// Copies the numbers as they lie in memory, so it matches the stored order on a little-endian
// machine. Without a total it gives the 2-byte head of old builds, or, for a newer build, a head
// that is cut short.
std::string Head(uint16_t build, std::optional<uint32_t> total) {
  std::string out(reinterpret_cast<const char*>(&build), 2);
  if (total) out.append(reinterpret_cast<const char*>(&*total), 4);
  return out;
}

// The stream's failure id for a read of `data`, 0 when it succeeds.
uint32_t FailureOf(const std::string& data, const WriteFn& read) {
  // Opening the stream is inside the try, so a bad head is reported like a bad record. Values that
  // `read` stored through references before a failure stay visible to the caller.
  std::istringstream in(data);
  try {
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    read(stream);
  } catch (const VStreamError& e) {
    return e.GetStringId();
  }
  return 0;
}

class ObjectStreamTest : public plat::testkit::Fixture {};

TEST_F(ObjectStreamTest, Writer_HeadHoldsBuildAndTotal) {
  // Build 65151 is 0xFE7F, so the file begins 7F FE, followed by the four bytes of the total with
  // the lowest first. With no record written, these 6 bytes are the entire file.
  const std::string file = WriteFile([](VObjectStreamer&) {}, 0x01020304);
  EXPECT_EQ(file, Bytes({0x7F, 0xFE, 0x04, 0x03, 0x02, 0x01}));
}

TEST_F(ObjectStreamTest, FixedValues_EncodeLittleEndianWithoutGaps) {
  struct Case {
    const char* what;
    WriteFn write;
    std::string bytes;
  };
  // The counts differ in width: texts carry 2 bytes, buffers 4, and WriteBytes stores none, so its
  // reader must know the length. A null pointer to chars is stored like an empty text, and any
  // nonzero flag becomes 'T'.
  const Case cases[] = {
      {"byte", [](VObjectStreamer& s) { s.WriteByte(0xAB); }, Bytes({0xAB})},
      {"char", [](VObjectStreamer& s) { s.WriteChar('x'); }, "x"},
      {"ulong", [](VObjectStreamer& s) { s.WriteULong(0x11223344); },
       Bytes({0x44, 0x33, 0x22, 0x11})},
      {"long", [](VObjectStreamer& s) { s.WriteLong(-2); }, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
      {"ushort", [](VObjectStreamer& s) { s.WriteUShort(0xBEEF); }, Bytes({0xEF, 0xBE})},
      {"float", [](VObjectStreamer& s) { s.WriteFloat(1.0f); }, Bytes({0, 0, 0x80, 0x3F})},
      {"short", [](VObjectStreamer& s) { s.WriteShort(-1); }, Bytes({0xFF, 0xFF})},
      {"uint", [](VObjectStreamer& s) { s.WriteUInt(1); }, Bytes({1, 0, 0, 0})},
      {"int", [](VObjectStreamer& s) { s.WriteInt(256); }, Bytes({0, 1, 0, 0})},
      {"uint64", [](VObjectStreamer& s) { s.WriteUInt64(0x0102030405060708ull); },
       Bytes({8, 7, 6, 5, 4, 3, 2, 1})},
      {"int64", [](VObjectStreamer& s) { s.WriteInt64(-1); }, std::string(8, '\xFF')},
      {"double", [](VObjectStreamer& s) { s.WriteDouble(1.0); },
       Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"bool true", [](VObjectStreamer& s) { s.WriteBool(7); }, "T"},
      {"bool false", [](VObjectStreamer& s) { s.WriteBool(0); }, "F"},
      {"empty string", [](VObjectStreamer& s) { s.WriteString(""); }, Bytes({0, 0})},
      {"string", [](VObjectStreamer& s) { s.WriteString("Knee"); }, Bytes({4, 0}) + "Knee"},
      {"chars", [](VObjectStreamer& s) { s.WriteChars("ab"); }, Bytes({2, 0}) + "ab"},
      {"null chars", [](VObjectStreamer& s) { s.WriteChars(nullptr); }, Bytes({0, 0})},
      {"bytes", [](VObjectStreamer& s) { s.WriteBytes("xyz", 3); }, "xyz"},
      {"buffer",
       [](VObjectStreamer& s) {
         s.WriteBuffer({9, 8});
       },
       Bytes({2, 0, 0, 0, 9, 8})},
      {"chained", [](VObjectStreamer& s) { s.WriteString("a").WriteUInt(5); },
       Bytes({1, 0}) + "a" + Bytes({5, 0, 0, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteRecords(c.write), c.bytes) << c.what;
}

TEST_F(ObjectStreamTest, EveryValue_ReadsBackAsWritten) {
  const std::string file = WriteFile([](VObjectStreamer& s) {
    s.WriteByte(200).WriteChar('q').WriteULong(4000000000u).WriteLong(-5).WriteUShort(65535);
    // The values lie at or near the ends of their ranges, and the fractions are exact in binary,
    // so plain equality works after reading them back.
    s.WriteFloat(2.5f).WriteShort(-300).WriteUInt(7).WriteInt(INT32_MIN);
    s.WriteUInt64(UINT64_MAX).WriteInt64(INT64_MIN).WriteDouble(-0.125).WriteBool(1);
    s.WriteString("Gang").WriteString("").WriteChars("Hüfte").WriteBuffer({1, 2, 3});
    s.WriteBytes("raw", 3);
  });
  std::istringstream in(file);
  VObjectStreamerIOStream s(in, nullptr, nullptr, "");
  uint8_t b;
  char c;
  uint32_t ul;
  int32_t l;
  uint16_t us;
  float f;
  int16_t sh;
  uint32_t ui;
  int32_t i;
  uint64_t u64;
  int64_t i64;
  double d;
  int32_t flag;
  std::string text;
  // Holds text beforehand, because reading an empty record must clear the string and not merely
  // skip it.
  std::string empty = "not read";
  std::vector<char> chars;
  std::vector<uint8_t> buffer;
  char raw[3];
  // Repeats the order of the writes. A swapped pair would take the bytes of its neighbour without
  // any complaint from the stream unless the length ran out or a flag was wrong.
  s.ReadByte(b).ReadChar(c).ReadULong(ul).ReadLong(l).ReadUShort(us).ReadFloat(f).ReadShort(sh);
  s.ReadUInt(ui).ReadInt(i).ReadUInt64(u64).ReadInt64(i64).ReadDouble(d);
  s.ReadBool(flag);
  s.ReadString(text).ReadString(empty).ReadChars(chars).ReadBuffer(buffer);
  s.ReadBytes(raw, 3);
  EXPECT_EQ(b, 200);
  EXPECT_EQ(c, 'q');
  EXPECT_EQ(ul, 4000000000u);
  EXPECT_EQ(l, -5);
  EXPECT_EQ(us, 65535);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(sh, -300);
  EXPECT_EQ(ui, 7u);
  EXPECT_EQ(i, INT32_MIN);
  EXPECT_EQ(u64, UINT64_MAX);
  EXPECT_EQ(i64, INT64_MIN);
  EXPECT_EQ(d, -0.125);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(text, "Gang");
  EXPECT_EQ(empty, "");
  EXPECT_EQ(std::string(chars.begin(), chars.end()), "Hüfte");
  EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::string(raw, 3), "raw");
}

TEST_F(ObjectStreamTest, Strings_AreWindows1252InTheRecordWithTheEncodedLength) {
  // "°C" and "€" are one byte each in the record, two and three in memory.
  EXPECT_EQ(WriteRecords([](VObjectStreamer& s) { s.WriteString("m/s²"); }),
            Bytes({4, 0}) + "m/s" + Bytes({0xB2}));
  EXPECT_EQ(WriteRecords([](VObjectStreamer& s) { s.WriteString("5€"); }),
            Bytes({2, 0, '5', 0x80}));
  std::string text;
  // The count 3 covers bytes as stored, B0, 'C' and 80; in memory they become 2 + 1 + 3 = 6 bytes.
  EXPECT_EQ(FailureOf(Head(65151, 0) + Bytes({3, 0, 0xB0, 'C', 0x80}),
                      [&](VObjectStreamer& s) { s.ReadString(text); }),
            0u);
  EXPECT_EQ(text, "°C€");
}

TEST_F(ObjectStreamTest, Strings_OfEveryShortLengthKeepTheirRecordsBackToBack) {
  // Texts of 0 to 20 bytes, plain and with a character beyond ASCII first or last, each between
  // two bytes that must stay as written.
  std::vector<std::string> texts;
  // Built by hand beside the texts, so the written bytes are compared with the format itself and
  // not only with what the reader makes of them.
  std::string expected;
  for (size_t n = 0; n <= 20; ++n) {
    std::string plain;
    for (size_t i = 0; i < n; ++i) plain.push_back(static_cast<char>('a' + i));
    texts.push_back(plain);
    expected += "<" + Bytes({static_cast<int>(n), 0}) + plain + ">";
    // An empty text has no character to replace, so only the plain form exists for length 0.
    if (n == 0) continue;
    // The accented letter takes two bytes in memory and one in the record. Replacing one letter by
    // it therefore leaves the stored count at n; for n = 1 both accented forms are the same single
    // letter.
    texts.push_back("é" + plain.substr(1));
    expected += "<" + Bytes({static_cast<int>(n), 0, 0xE9}) + plain.substr(1) + ">";
    texts.push_back(plain.substr(1) + "é");
    expected += "<" + Bytes({static_cast<int>(n), 0}) + plain.substr(1) + Bytes({0xE9}) + ">";
  }
  const std::string records = WriteRecords([&](VObjectStreamer& s) {
    for (const std::string& text : texts) s.WriteChar('<').WriteString(text).WriteChar('>');
  });
  EXPECT_EQ(records, expected);

  std::vector<std::string> read(texts.size());
  EXPECT_EQ(FailureOf(Head(65151, 0) + records,
                      [&](VObjectStreamer& s) {
                        for (std::string& text : read) {
                          char before = 0, after = 0;
                          s.ReadChar(before).ReadString(text).ReadChar(after);
                          // A text that takes too few or too many bytes moves the marks; writing
                          // this word over the text makes the comparison below fail at the text
                          // concerned.
                          if (before != '<' || after != '>') text = "misplaced";
                        }
                      }),
            0u);
  EXPECT_EQ(read, texts);

  // Read one after another into the same text, each replaces what the one before left.
  const std::vector<std::string> in_turn = {"a text of twenty ch", "",  "abc", "",
                                            "abcdefghi",           "x", ""};
  const std::string turn_records = WriteRecords([&](VObjectStreamer& s) {
    for (const std::string& text : in_turn) s.WriteString(text);
  });
  std::vector<std::string> read_in_turn;
  EXPECT_EQ(FailureOf(Head(65151, 0) + turn_records,
                      [&](VObjectStreamer& s) {
                        // Starts non-empty and is never cleared by the test, so a leftover tail
                        // after a shorter or empty text could only come from the read.
                        std::string text = "left from before";
                        for (size_t i = 0; i < in_turn.size(); ++i) {
                          s.ReadString(text);
                          read_in_turn.push_back(text);
                        }
                      }),
            0u);
  EXPECT_EQ(read_in_turn, in_turn);
}

TEST_F(ObjectStreamTest, WriteString_RefusesTextsBeyondTheCountAndWritesNothingOfThem) {
  const std::string longest(65535, 'a');
  // 65535 is the largest value of the 2-byte count, and the record is 2 + 65535 = 65537 bytes.
  EXPECT_EQ(WriteRecords([&](VObjectStreamer& s) { s.WriteString(longest); }).size(), 65537u);

  // 65,536 bytes, once as ASCII, once as text whose encoding crosses the limit.
  const std::string too_long[] = {std::string(65536, 'a'),
                                  std::string(32768, 'a') + std::string(32768, 'b') + "é"};
  for (const std::string& text : too_long) {
    std::ostringstream out;
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    // A good record goes first, so that the final size can show it survived the refusal that
    // follows.
    stream.WriteUInt(1);
    try {
      stream.WriteString(text);
      FAIL() << "a text of " << text.size() << " bytes was accepted";
    } catch (const VStreamError& e) {
      EXPECT_EQ(e.GetStringId(), 52402u);
      // The limit applies to the encoded text. The second one has 32768 + 32768 + 2 bytes in
      // memory but 65537 in the record, and the message names the latter.
      const std::string encoded_size = text.size() == 65536 ? "65536" : "65537";
      EXPECT_EQ(e.GetText(),
                "Streaming error - a text of " + encoded_size + " bytes is too long to be stored!");
      EXPECT_EQ(stream.GetErrorText(), e.GetText());
    }
    stream.Flush();
    // 6 bytes of head and 4 of the integer. The length must be checked before the count is
    // written, or two stray bytes would be in the file.
    EXPECT_EQ(out.str().size(), 6u + 4u) << "nothing of the refused text reaches the file";
  }

  // Counting goes first in a save, so the counter refuses it as well.
  VObjectByteCounter counter(nullptr);
  // The counter needs no byte stream to refuse the text, so a save can stop before its file is
  // touched.
  EXPECT_THROW(counter.WriteString(std::string(70000, 'x')), VStreamError);
}

TEST_F(ObjectStreamTest, ReadBool_AcceptsOnlyTAndF) {
  struct Case {
    int byte;
    uint32_t failure;
    int32_t flag;
  };
  // 0x54 is 'T' and 0x46 is 'F'. The lower-case letter and the numbers 0 and 1 are refused, and
  // the flag keeps its -1, so a failed read does not store a half-made answer.
  const Case cases[] = {
      {0x54, 0, 1}, {0x46, 0, 0}, {0x74, 52400, -1}, {0x00, 52400, -1}, {0x01, 52400, -1}};
  for (const Case& c : cases) {
    int32_t flag = -1;
    const auto read = [&](VObjectStreamer& s) { s.ReadBool(flag); };
    EXPECT_EQ(FailureOf(Head(65151, 0) + Bytes({c.byte}), read), c.failure) << c.byte;
    EXPECT_EQ(flag, c.flag) << c.byte;
  }
}

TEST_F(ObjectStreamTest, ReadingPastTheEnd_FailsWithTheFormatErrorAtEveryCut) {
  const WriteFn write = [](VObjectStreamer& s) {
    s.WriteByte(1).WriteString("Left Knee").WriteDouble(3.5).WriteBool(1).WriteBuffer({1, 2, 3, 4});
    s.WriteInt64(9).WriteChars("x");
  };
  const WriteFn read = [](VObjectStreamer& s) {
    uint8_t b;
    std::string t;
    double d;
    int32_t f;
    std::vector<uint8_t> buf;
    int64_t i;
    std::vector<char> c;
    s.ReadByte(b).ReadString(t).ReadDouble(d);
    s.ReadBool(f);
    s.ReadBuffer(buf).ReadInt64(i).ReadChars(c);
  };
  // The file has 46 bytes: the head's 6, then 1, 11, 8, 1, 8, 8 and 3 for the records.
  const std::string file = WriteFile(write);
  // The whole file must read well first; otherwise the failures at the cuts would prove nothing
  // about the cuts.
  ASSERT_EQ(FailureOf(file, read), 0u);
  // The shortest pieces end inside the head, the later ones inside counts, texts and values. No
  // cut falls behind the last byte, so each has something missing.
  for (size_t cut = 0; cut < file.size(); ++cut) {
    EXPECT_EQ(FailureOf(file.substr(0, cut), read), 52400u) << "cut at " << cut;
  }
}

TEST_F(ObjectStreamTest, ReadBuffer_RejectsNegativeAndMissingLengths) {
  std::vector<uint8_t> buffer;
  const auto read = [&](VObjectStreamer& s) { s.ReadBuffer(buffer); };
  // Four bytes FF are the length -1, which must not be taken for a huge unsigned size.
  EXPECT_EQ(FailureOf(Head(65151, 0) + Bytes({0xFF, 0xFF, 0xFF, 0xFF}), read), 52400u);
  // A damaged length of 2 GB with a few bytes behind it fails on the missing data.
  EXPECT_EQ(FailureOf(Head(65151, 0) + Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 2}), read), 52400u);
  // A length of zero is valid and leaves the vector empty, whatever the failed reads before it put
  // there.
  EXPECT_EQ(FailureOf(Head(65151, 0) + Bytes({0, 0, 0, 0}), read), 0u);
  EXPECT_TRUE(buffer.empty());
}

TEST_F(ObjectStreamTest, LargeRecords_RoundTripThroughTheBuffer) {
  // The buffer's 300000 bytes and the text's 40000 follow 80000 bytes of integers, so small values
  // and large blocks are mixed in one stream and the final double shows that the position is still
  // right.
  std::vector<uint8_t> big(300000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  const std::string text(40000, 'k');
  const std::string file = WriteFile([&](VObjectStreamer& s) {
    for (int i = 0; i < 20000; ++i) s.WriteInt(i);
    s.WriteBuffer(big).WriteString(text).WriteDouble(0.5);
  });
  std::istringstream in(file);
  VObjectStreamerIOStream s(in, nullptr, nullptr, "");
  for (int i = 0; i < 20000; ++i) {
    int32_t v = -1;
    s.ReadInt(v);
    // Stops at the first wrong value; going on would report every later one as well.
    ASSERT_EQ(v, i);
  }
  std::vector<uint8_t> buffer;
  std::string read_text;
  double d = 0;
  s.ReadBuffer(buffer).ReadString(read_text).ReadDouble(d);
  EXPECT_EQ(buffer, big);
  EXPECT_EQ(read_text, text);
  EXPECT_EQ(d, 0.5);
}

// Short texts and values of every width, with and without a progress display (which keeps
// values off the direct path into the buffer), so that records straddle the buffer's edges at
// every offset.
TEST_F(ObjectStreamTest, MixedRecords_RoundTripAcrossBufferEdgesWithAndWithoutProgress) {
  const std::string texts[] = {
      "", "LASI", "Walking Speed", "M\xC3\xBCller", "\xC2\xB1 7 mm", std::string(300, 'x')};
  for (const bool with_progress : {false, true}) {
    SCOPED_TRACE(with_progress ? "with progress" : "without progress");
    // Progress follows a stream only when its total is not zero, so the write below passes a total
    // of 1. The percentages are not checked here, just that the display leaves the records
    // unchanged.
    RecordingProgress write_progress;
    const std::string file = WriteFile(
        [&](VObjectStreamer& s) {
          for (int i = 0; i < 30000; ++i) {
            s.WriteByte(static_cast<uint8_t>(i)).WriteString(texts[i % 6]).WriteDouble(i * 0.5);
            s.WriteBool(i & 1);
            s.WriteUShort(static_cast<uint16_t>(i));
          }
        },
        1, with_progress ? &write_progress : nullptr);
    std::istringstream in(file);
    RecordingProgress read_progress;
    VObjectStreamerIOStream s(in, nullptr, with_progress ? &read_progress : nullptr, "");
    // One string serves all 30000 records, so the 300-letter text is regularly replaced by an
    // empty one and the short ones land in storage left by a long one.
    std::string text;
    for (int i = 0; i < 30000; ++i) {
      uint8_t b = 0;
      double d = 0;
      int32_t flag = -1;
      uint16_t us = 0;
      s.ReadByte(b).ReadString(text).ReadDouble(d);
      s.ReadBool(flag);
      s.ReadUShort(us);
      ASSERT_EQ(b, static_cast<uint8_t>(i));
      ASSERT_EQ(text, texts[i % 6]) << "record " << i;
      ASSERT_EQ(d, i * 0.5);
      ASSERT_EQ(flag, i & 1);
      ASSERT_EQ(us, static_cast<uint16_t>(i));
    }
    uint8_t past_the_end = 0;
    // The last record ends the data, so one byte more has to fail even where the stream's last
    // area was only partly filled.
    EXPECT_THROW(s.ReadByte(past_the_end), VStreamError);
  }
}

TEST_F(ObjectStreamTest, Reader_LeavesTheByteStreamRightAfterWhatItRead) {
  std::istringstream in(Head(65151, 0) + Bytes({1, 2, 3, 4, 5, 6}));
  {
    VObjectStreamerIOStream s(in, nullptr, nullptr, "");
    uint16_t v = 0;
    s.ReadUShort(v);
  }
  // The reader may have fetched more than it gave out; its end gives the rest back. Bytes 1 and 2
  // went into the short value, so the next one is 3. The inner block matters, as the position is
  // right only once the reader is gone.
  EXPECT_EQ(in.get(), 3);
}

// Memory byte streams that hand out their room and their data in areas of an odd size, so that
// values and texts straddle the edges of every area the stream writes into or reads from.
constexpr size_t kAreaSize = 20011;

class ChunkedSink : public std::streambuf {
 public:
  // The put area is the vector's own storage. The vector is never resized, so the pointers set
  // here stay valid for the life of the sink.
  ChunkedSink() : area_(kAreaSize) { setp(area_.data(), area_.data() + area_.size()); }
  // Drains first, because bytes still in the area have not reached written_; calling it twice adds
  // nothing, since draining empties the area.
  std::string Contents() {
    Drain();
    return written_;
  }

 protected:
  // Called when the area is full. The filled part is moved away first, which makes room for the
  // character that did not fit; an end-of-file argument only asks for the draining. The return
  // value reports success in both cases.
  int_type overflow(int_type c) override {
    Drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    Drain();
    return 0;
  }

 private:
  // Appends what was written since the last call and opens the whole area again, so pieces arrive
  // in order and are not repeated.
  void Drain() {
    written_.append(pbase(), pptr());
    setp(area_.data(), area_.data() + area_.size());
  }
  std::vector<char> area_;
  std::string written_;
};

class ChunkedSource : public std::streambuf {
 public:
  // The data is held once and handed out in windows of at most `area` bytes; no copy is made for
  // the get area.
  explicit ChunkedSource(std::string data, size_t area = kAreaSize)
      : data_(std::move(data)), area_(area) {}
  // offset_ marks the end of the current window, so the unread part is subtracted: after a first
  // window of 20011 bytes with 11 still unread, 20000 were consumed.
  size_t Consumed() const { return offset_ - static_cast<size_t>(egptr() - gptr()); }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (offset_ == data_.size()) return traits_type::eof();
    // The last window is shorter when the data is no multiple of the area size; an empty window is
    // never offered, since the end was tested above.
    const size_t n = std::min(area_, data_.size() - offset_);
    char* start = data_.data() + offset_;
    setg(start, start, start + n);
    offset_ += n;
    return traits_type::to_int_type(*gptr());
  }
  // Supports moves from the current position only and answers any other with failure. It works
  // from the bytes consumed, not from offset_, because the window may have been read ahead.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (dir != std::ios_base::cur) return pos_type(off_type(-1));
    offset_ = static_cast<size_t>(static_cast<off_type>(Consumed()) + off);
    // Dropping the window forces the next read through underflow, which opens a new one at the
    // offset just set. It also makes Consumed return that offset exactly.
    setg(nullptr, nullptr, nullptr);
    return pos_type(static_cast<off_type>(offset_));
  }

 private:
  std::string data_;
  size_t area_;
  size_t offset_ = 0;
};

// A record is 16 bytes with an empty text and 20 with "RTOE", so records meet an area's edge at
// changing offsets. Every thousandth adds a text of 25000 letters, longer than an area of 20011
// bytes and sure to cross an edge.
void WriteMixed(VObjectStreamer& s) {
  for (int i = 0; i < 12000; ++i) {
    s.WriteByte(static_cast<uint8_t>(i)).WriteDouble(i * 0.25).WriteString(i % 3 ? "RTOE" : "");
    s.WriteBool(i & 1);
    s.WriteInt(-i);
    if (i % 1000 == 0) s.WriteString(std::string(25000, static_cast<char>('a' + i / 1000)));
  }
}

// The records `from` to `to` of WriteMixed's.
void ReadMixed(VObjectStreamer& s, int from = 0, int to = 12000) {
  std::string text;
  for (int i = from; i < to; ++i) {
    uint8_t b = 0;
    double d = 0;
    int32_t flag = -1;
    int32_t v = 0;
    // Must mirror WriteMixed field by field. An assertion that fails here leaves only this helper,
    // and the calling test goes on.
    s.ReadByte(b).ReadDouble(d).ReadString(text);
    ASSERT_EQ(b, static_cast<uint8_t>(i));
    ASSERT_EQ(d, i * 0.25);
    ASSERT_EQ(text, i % 3 ? "RTOE" : "") << "record " << i;
    s.ReadBool(flag);
    s.ReadInt(v);
    ASSERT_EQ(flag, i & 1);
    ASSERT_EQ(v, -i);
    if (i % 1000 == 0) {
      s.ReadString(text);
      ASSERT_EQ(text, std::string(25000, static_cast<char>('a' + i / 1000)));
    }
  }
}

TEST_F(ObjectStreamTest, MemoryAreas_RecordsCrossTheEdgesOfTheByteStreamsAreas) {
  const std::string expected = WriteFile(WriteMixed);
  ChunkedSink sink;
  {
    std::ostream out(&sink);
    VObjectStreamerIOStream s(out, nullptr, nullptr, 0, "");
    WriteMixed(s);
    s.Flush();
  }
  // The bytes must not depend on how the byte stream cuts its room, so the result is compared with
  // a file written through an ordinary string stream.
  ASSERT_EQ(sink.Contents(), expected);

  // The extra letters show whether the reader stops where its records end or keeps what it fetched
  // beyond them.
  ChunkedSource source(expected + "tail");
  {
    std::istream in(&source);
    VObjectStreamerIOStream s(in, nullptr, nullptr, "");
    ReadMixed(s);
  }
  // Checked after the block, when the reader has gone and given back what it did not use.
  EXPECT_EQ(source.Consumed(), expected.size());
}

// A file's byte stream hands out small areas, so a reader reads through its own buffer, which
// the next reader on the thread takes over. Readers one after another, and one reading another
// file while the first is halfway, each read their own records.
TEST_F(ObjectStreamTest, FileAreas_ReadersOneAfterAnotherAndOneInsideAnother) {
  constexpr size_t kFileArea = 8191;
  const std::string expected = WriteFile(WriteMixed);
  const std::string other = WriteFile([](VObjectStreamer& s) {
    for (int i = 0; i < 100000; ++i) s.WriteInt(i * 3).WriteString(i % 2 ? "LKneeAngles" : "T10");
  });
  // The second round repeats the first on the same thread, so it runs with whatever buffer the
  // readers before it left behind.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("reader " + std::to_string(round + 1));
    ChunkedSource source(expected + "tail", kFileArea);
    {
      std::istream in(&source);
      VObjectStreamerIOStream s(in, nullptr, nullptr, "");
      ReadMixed(s, 0, 6000);
      {
        // Opened while the outer reader stands between records 5999 and 6000 with bytes fetched
        // ahead. The inner file is about 1.3 MB, so it refills its buffer many times; if the two
        // shared storage, the outer reader would go on with foreign bytes.
        ChunkedSource inner_source(other, kFileArea);
        std::istream inner_in(&inner_source);
        VObjectStreamerIOStream inner(inner_in, nullptr, nullptr, "");
        std::string text;
        for (int i = 0; i < 100000; ++i) {
          int32_t v = -1;
          inner.ReadInt(v).ReadString(text);
          ASSERT_EQ(v, i * 3);
          ASSERT_EQ(text, i % 2 ? "LKneeAngles" : "T10") << "record " << i;
        }
      }
      // Continues where the outer reader stopped, so any damage done by the inner one appears at
      // record 6000 or soon after.
      ReadMixed(s, 6000, 12000);
    }
    EXPECT_EQ(source.Consumed(), expected.size());
  }
}

// Channels of samples of several kinds, each behind a byte that puts it off the alignment of
// the one before, long enough to cross the edges of the stream's buffer and of a byte stream's
// areas.
struct Channels {
  std::vector<float> floats;
  std::vector<double> doubles;
  std::vector<int16_t> shorts;
  std::vector<uint8_t> bytes;
};

// The lengths are odd for floats, doubles and bytes, while nine shorts make a run shorter than one
// area. The values are exact in their types, so runs can be compared with plain equality.
Channels MakeChannels() {
  Channels c;
  for (int i = 0; i < 70001; ++i) c.floats.push_back(static_cast<float>(i) * 0.5f);
  for (int i = 0; i < 20011; ++i) c.doubles.push_back(-i * 0.125);
  for (int i = 0; i < 9; ++i) c.shorts.push_back(static_cast<int16_t>(-300 * i));
  for (int i = 0; i < 30001; ++i) c.bytes.push_back(static_cast<uint8_t>(i * 13));
  return c;
}

// Sets the expected layout: the channels are stored without counts, so whoever reads them must
// know the lengths beforehand.
void WriteChannelsValueByValue(VObjectStreamer& s, const Channels& c) {
  s.WriteByte(1);
  for (float v : c.floats) s.WriteFloat(v);
  s.WriteByte(2);
  for (double v : c.doubles) s.WriteDouble(v);
  s.WriteString("LKneeAngles");
  for (int16_t v : c.shorts) s.WriteShort(v);
  for (uint8_t v : c.bytes) s.WriteByte(v);
  s.WriteInt(-1);
}

void WriteChannelsAsRuns(VObjectStreamer& s, const Channels& c) {
  // A run adds no count or mark of its own; its bytes are those of the single values, and files
  // written either way can be read either way.
  s.WriteByte(1).WriteValues(std::span<const float>(c.floats));
  s.WriteByte(2).WriteValues(std::span<const double>(c.doubles));
  s.WriteString("LKneeAngles").WriteValues(std::span<const int16_t>(c.shorts));
  s.WriteValues(std::span<const uint8_t>(c.bytes)).WriteInt(-1);
}

void ReadChannelsValueByValue(VObjectStreamer& s, Channels& c) {
  uint8_t mark = 0;
  std::string name;
  int32_t last = 0;
  s.ReadByte(mark);
  // The size of each channel passed in decides how many values are read, so the channels must be
  // sized by the caller.
  for (float& v : c.floats) s.ReadFloat(v);
  s.ReadByte(mark);
  for (double& v : c.doubles) s.ReadDouble(v);
  s.ReadString(name);
  for (int16_t& v : c.shorts) s.ReadShort(v);
  for (uint8_t& v : c.bytes) s.ReadByte(v);
  s.ReadInt(last);
}

// Reads into sized channels, except the doubles, which are appended to an empty vector.
void ReadChannelsAsRuns(VObjectStreamer& s, Channels& c) {
  uint8_t mark = 0;
  std::string name;
  int32_t last = 0;
  // The length has to be saved before clear(), since the file does not hold it. Without the
  // clearing, the appending form would put the new values behind the old ones.
  const size_t doubles = c.doubles.size();
  c.doubles.clear();
  // The span form fills storage that exists already; the vector form below it takes a count and
  // appends.
  s.ReadByte(mark).ReadValues(std::span<float>(c.floats));
  s.ReadByte(mark).ReadValues(c.doubles, doubles);
  s.ReadString(name).ReadValues(std::span<int16_t>(c.shorts));
  s.ReadValues(std::span<uint8_t>(c.bytes)).ReadInt(last);
  EXPECT_EQ(mark, 2);
  EXPECT_EQ(name, "LKneeAngles");
  EXPECT_EQ(last, -1);
}

bool SameChannels(const Channels& a, const Channels& b) {
  return a.floats == b.floats && a.doubles == b.doubles && a.shorts == b.shorts &&
         a.bytes == b.bytes;
}

TEST_F(ObjectStreamTest, ValueRuns_WriteTheRecordsOfTheirValuesOneByOne) {
  const Channels channels = MakeChannels();
  for (const bool with_progress : {false, true}) {
    SCOPED_TRACE(with_progress ? "with progress" : "without progress");
    RecordingProgress each_progress;
    RecordingProgress runs_progress;
    // Above the file's 470136 bytes, so the percentages stop at 78 and are not all held at one end
    // value.
    const uint32_t total = with_progress ? 600000 : 0;
    const std::string each =
        WriteFile([&](VObjectStreamer& s) { WriteChannelsValueByValue(s, channels); }, total,
                  with_progress ? &each_progress : nullptr);
    const std::string runs =
        WriteFile([&](VObjectStreamer& s) { WriteChannelsAsRuns(s, channels); }, total,
                  with_progress ? &runs_progress : nullptr);
    EXPECT_EQ(runs, each);
    // The lists must agree in length as well as in content, so a run has to report as often as its
    // values would one by one.
    EXPECT_EQ(runs_progress.percents, each_progress.percents);
  }
  // Repeats the runs on a stream with small areas, each long run crossing several edges, and
  // expects the same bytes as single writes into a string stream.
  ChunkedSink sink;
  {
    std::ostream out(&sink);
    VObjectStreamerIOStream s(out, nullptr, nullptr, 0, "");
    WriteChannelsAsRuns(s, channels);
    s.Flush();
  }
  EXPECT_EQ(sink.Contents(),
            WriteFile([&](VObjectStreamer& s) { WriteChannelsValueByValue(s, channels); }));
}

TEST_F(ObjectStreamTest, ValueRuns_ReadBackAcrossEdgesAndFollowTheProgress) {
  const Channels channels = MakeChannels();
  const std::string file =
      WriteFile([&](VObjectStreamer& s) { WriteChannelsValueByValue(s, channels); });
  for (const bool with_progress : {false, true}) {
    SCOPED_TRACE(with_progress ? "with progress" : "without progress");
    // A byte total in the head, so that a progress display follows the read.
    std::string data = file;
    const auto size = static_cast<uint32_t>(data.size());
    // Overwrites the 4 bytes behind the build number; the size of the file does not change, so the
    // total stored is the true one.
    std::memcpy(data.data() + 2, &size, 4);
    RecordingProgress each_progress;
    {
      std::istringstream in(data);
      VObjectStreamerIOStream s(in, nullptr, with_progress ? &each_progress : nullptr, "");
      Channels read = MakeChannels();
      // Read only for its progress: these percentages are what the runs below are measured
      // against.
      ReadChannelsValueByValue(s, read);
    }
    RecordingProgress runs_progress;
    {
      std::istringstream in(data);
      VObjectStreamerIOStream s(in, nullptr, with_progress ? &runs_progress : nullptr, "");
      Channels read = MakeChannels();
      ReadChannelsAsRuns(s, read);
      EXPECT_TRUE(SameChannels(read, channels));
    }
    EXPECT_EQ(runs_progress.percents, each_progress.percents);
  }
  ChunkedSource source(file + "tail");
  {
    std::istream in(&source);
    VObjectStreamerIOStream s(in, nullptr, nullptr, "");
    Channels read = MakeChannels();
    ReadChannelsAsRuns(s, read);
    EXPECT_TRUE(SameChannels(read, channels));
  }
  // The four extra letters remain unread, although the last run was taken from an area that
  // already held them.
  EXPECT_EQ(source.Consumed(), file.size());
}

TEST_F(ObjectStreamTest, ValueRuns_ACountBeyondTheDataFailsWithoutStorageForIt) {
  std::string data = Head(65151, 0);
  for (int i = 0; i < 10; ++i) data += Bytes({0, 0, 0x80, 0x3F});  // 1.0f
  std::vector<float> appended;
  // Asks for 2^30 floats, 4 GB, from a file that holds ten. Reserving for the count would claim
  // all of that before the first missing byte is noticed.
  const auto append = [&](VObjectStreamer& s) { s.ReadValues(appended, size_t{1} << 30); };
  EXPECT_EQ(FailureOf(data, append), 52400u);
  // The ten values present are kept although the call fails, so a caller can find part of a run in
  // the vector afterwards.
  EXPECT_EQ(appended, std::vector<float>(10, 1.0f));
  EXPECT_LT(appended.capacity(), size_t{1} << 20) << "storage grew with the data, not the count";

  // One place more than there are values, so the form that fills given storage has to fail too.
  std::vector<float> sized(11);
  EXPECT_EQ(FailureOf(data, [&](VObjectStreamer& s) { s.ReadValues(std::span<float>(sized)); }),
            52400u);
  // A file that counts values counts each value of a run.
  std::string counted = Head(50, 1000) + data.substr(6);
  // Build 50 stands for files whose total counts values. The 40 bytes read below must count as 10,
  // one for each float.
  std::istringstream in(counted);
  VObjectStreamerIOStream s(in, nullptr, nullptr, "");
  s.ReadValues(std::span<float>(sized.data(), 10));
  EXPECT_EQ(s.GetProgressCount(), 10u);
}

// Records of every kind of field, read with the typed reads or as runs (Read): a run with texts
// and a flag inside, a text between runs, a run of fixed-size values alone and a text alone.
struct Fields {
  // The starting values are chosen to differ from what the records bring, which lets a test see
  // whether a field was read or left alone.
  uint8_t b = 0xEE;
  std::string name = "as before";
  char c = '?';
  int16_t sh = 11;
  int32_t flag = -1;
  int32_t i = 12;
  uint64_t u64 = 13;
  std::string note = "as before";
  uint16_t us = 14;
  uint32_t u = 15;
  int64_t i64 = 16;
  float f = 17;
  double d = 18;
  bool on = false;
  std::string unit = "as before";
  bool operator==(const Fields&) const = default;
};

// Short and long texts, ASCII and not, so that runs take both of their ways.
const std::string& RunText(int k) {
  // Static storage keeps the returned reference valid after the call. The lengths lie on both
  // sides of 16 bytes, with one of 300, and k may be any number from 0 up, since it is taken
  // modulo 9.
  static const std::string texts[] = {"",
                                      "LASI",
                                      "Walking Speed",
                                      "sixteen bytes ok",
                                      "seventeen bytes!!",
                                      "M\xC3\xBC"
                                      "ller",
                                      "m/s\xC2\xB2",
                                      std::string(300, 'x'),
                                      "T10"};
  return texts[k % 9];
}

// Each field follows k by a rule of its own, so fields that were exchanged or taken from the
// neighbouring record rarely match. For k = 7: the name is 300 letters, c is 'h', flag 1, i 49,
// the note "Walking Speed" and the unit empty.
Fields FieldsOf(int k) {
  Fields v;
  v.b = static_cast<uint8_t>(k);
  v.name = RunText(k);
  v.c = static_cast<char>('a' + k % 26);
  // Fits 16 bits for the record numbers used here, which stay below 12000.
  v.sh = static_cast<int16_t>(-k);
  v.flag = k & 1;
  v.i = k * 7;
  v.u64 = (uint64_t{static_cast<uint32_t>(k)} << 40) | 0x1234;
  v.note = RunText(k / 3);
  v.us = static_cast<uint16_t>(k * 3);
  // The product may exceed 32 bits; unsigned arithmetic wraps round in a defined way, so it is the
  // same on each call.
  v.u = static_cast<uint32_t>(k) * 2654435761u;
  v.i64 = -(int64_t{k} << 33);
  v.f = static_cast<float>(k) * 0.5f;
  v.d = k * -0.25;
  v.on = k % 3 == 0;
  v.unit = RunText(k * 5 + 1);
  return v;
}

// The flags' bytes may be given, so that a record holds a bad one.
void WriteFields(VObjectStreamer& s, const Fields& v, int flag_byte = -1, int on_byte = -1) {
  s.WriteByte(v.b).WriteString(v.name).WriteChar(v.c).WriteShort(v.sh);
  // Any value below zero means the proper flag. Zero is therefore usable as a bad byte, and
  // WriteChar puts it exactly where the flag's one byte belongs.
  if (flag_byte < 0)
    s.WriteBool(v.flag);
  else
    s.WriteChar(static_cast<char>(flag_byte));
  s.WriteInt(v.i).WriteUInt64(v.u64).WriteString(v.note);
  s.WriteUShort(v.us).WriteUInt(v.u).WriteInt64(v.i64).WriteFloat(v.f).WriteDouble(v.d);
  if (on_byte < 0)
    s.WriteBool(v.on);
  else
    s.WriteChar(static_cast<char>(on_byte));
  s.WriteString(v.unit);
}

// The measure for ReadFieldsAsRuns: same fields, same order, one call for each value.
void ReadFieldsValueByValue(VObjectStreamer& s, Fields& v) {
  s.ReadByte(v.b).ReadString(v.name).ReadChar(v.c).ReadShort(v.sh);
  s.ReadBool(v.flag);
  s.ReadInt(v.i).ReadUInt64(v.u64).ReadString(v.note);
  s.ReadUShort(v.us).ReadUInt(v.u).ReadInt64(v.i64).ReadFloat(v.f).ReadDouble(v.d);
  s.ReadBool(v.on);
  s.ReadString(v.unit);
}

void ReadFieldsAsRuns(VObjectStreamer& s, Fields& v) {
  // The Flag wrapper tells the run to read one 'T' or 'F' into an int32_t; passed bare, the field
  // would be read as a 4-byte integer. A bool such as v.on needs no wrapper.
  s.Read(v.b, v.name, v.c, v.sh, VObjectStreamer::Flag{v.flag}, v.i, v.u64).ReadString(v.note);
  s.Read(v.us, v.u, v.i64, v.f, v.d, v.on).Read(v.unit);
}

TEST_F(ObjectStreamTest, Runs_ReadTheTypedReadsValuesAcrossEveryEdge) {
  // Records differ in length with k, so over 12000 of them the fields meet the edges of the areas
  // at many offsets.
  constexpr int kRecords = 12000;
  const std::string file = WriteFile([](VObjectStreamer& s) {
    for (int k = 0; k < kRecords; ++k) WriteFields(s, FieldsOf(k));
  });
  const auto read_all = [](VObjectStreamer& s) {
    // One object takes all records in turn, so a field the run skipped would still hold the record
    // before and fail the comparison.
    Fields v;
    for (int k = 0; k < kRecords; ++k) {
      ReadFieldsAsRuns(s, v);
      ASSERT_EQ(v, FieldsOf(k)) << "record " << k;
    }
    uint8_t past_the_end = 0;
    // Also proves that the runs used up the file to its last byte.
    EXPECT_THROW(s.ReadByte(past_the_end), VStreamError);
  };
  {
    SCOPED_TRACE("memory stream");
    std::istringstream in(file);
    VObjectStreamerIOStream s(in, nullptr, nullptr, "");
    read_all(s);
  }
  // Areas of the byte stream that end inside runs, and a file's small areas, read through the
  // stream's own buffer and its refills.
  for (const size_t area : {kAreaSize, size_t{8191}}) {
    SCOPED_TRACE("areas of " + std::to_string(area));
    ChunkedSource source(file, area);
    std::istream in(&source);
    VObjectStreamerIOStream s(in, nullptr, nullptr, "");
    read_all(s);
  }
  {
    // A progress display keeps every value off the buffer's window, and follows the runs as it
    // follows the typed reads.
    SCOPED_TRACE("with progress");
    std::string data = file;
    const auto size = static_cast<uint32_t>(data.size());
    // Puts the true file size in as the total, since with a zero total the display would not be
    // followed at all.
    std::memcpy(data.data() + 2, &size, 4);
    RecordingProgress runs_progress;
    {
      std::istringstream in(data);
      VObjectStreamerIOStream s(in, nullptr, &runs_progress, "");
      read_all(s);
    }
    RecordingProgress each_progress;
    {
      std::istringstream in(data);
      VObjectStreamerIOStream s(in, nullptr, &each_progress, "");
      Fields v;
      // The values are not compared here; this pass supplies the percentages that the runs must
      // reproduce.
      for (int k = 0; k < kRecords; ++k) ReadFieldsValueByValue(s, v);
    }
    EXPECT_EQ(runs_progress.percents, each_progress.percents);
  }
  {
    // The reader leaves the byte stream right after the last run it read.
    ChunkedSource source(file + "tail");
    {
      std::istream in(&source);
      VObjectStreamerIOStream s(in, nullptr, nullptr, "");
      Fields v;
      for (int k = 0; k < kRecords; ++k) ReadFieldsAsRuns(s, v);
    }
    // The last run may have looked ahead into the four letters behind it, yet they must count as
    // unread once the reader is gone.
    EXPECT_EQ(source.Consumed(), file.size());
  }
}

// Traces one run through hand-written bytes: EF BE is 0xBEEF, FE FF FF FF is -2, the bytes 8 down
// to 1 form 0x0102030405060708, 'T' and 'F' give true and 0, and B2 at the end of the last text
// becomes two bytes in memory.
TEST_F(ObjectStreamTest, Runs_TakeLittleEndianValuesAndTextsAsTheTypedReads) {
  uint16_t us = 0;
  int32_t l = 0;
  double d = 0;
  int64_t i64 = 0;
  float f = 0;
  bool on = false;
  int32_t flag = -1;
  std::string knee, unit;
  const std::string data =
      Head(65151, 0) + Bytes({0xEF, 0xBE, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}) +
      Bytes({8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0x80, 0x3F, 'T', 'F', 4, 0, 'K', 'n', 'e', 'e'}) +
      Bytes({4, 0, 'm', '/', 's', 0xB2});
  EXPECT_EQ(FailureOf(data,
                      [&](VObjectStreamer& s) {
                        s.Read(us, l, d, i64, f, on, VObjectStreamer::Flag{flag}, knee, unit);
                      }),
            0u);
  EXPECT_EQ(us, 0xBEEF);
  EXPECT_EQ(l, -2);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(i64, 0x0102030405060708);
  EXPECT_EQ(f, 1.0f);
  EXPECT_TRUE(on);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(knee, "Knee");
  EXPECT_EQ(unit, "m/s\xC2\xB2") << "a text of the record's code page, as ReadString gives it";
}

// A run cut short by the end of the data, or holding a flag that is neither 'T' nor 'F', fails
// as the typed reads fail and leaves the same fields read, with the buffer's window open and shut.
TEST_F(ObjectStreamTest, Runs_FailAndLeaveTheFieldsAsTheTypedReadsDo) {
  struct Outcome {
    uint32_t failure;
    std::vector<Fields> fields;
  };
  const auto read_by = [](const std::string& data, bool as_runs, bool with_progress) {
    std::string counted = data;
    // A piece shorter than the head has no total to overwrite, and writing one would go past its
    // end.
    if (with_progress && counted.size() >= 6) {
      const auto size = static_cast<uint32_t>(counted.size());
      std::memcpy(counted.data() + 2, &size, 4);
    }
    // The three records start with default fields, so after a failure those not reached are
    // recognisable and the exact stopping point can be compared.
    Outcome out{0, std::vector<Fields>(3)};
    RecordingProgress progress;
    std::istringstream in(counted);
    try {
      VObjectStreamerIOStream s(in, nullptr, with_progress ? &progress : nullptr, "");
      // The exception ends the loop, so a failure in the second record leaves the third untouched.
      for (Fields& v : out.fields) as_runs ? ReadFieldsAsRuns(s, v) : ReadFieldsValueByValue(s, v);
    } catch (const VStreamError& e) {
      out.failure = e.GetStringId();
    }
    return out;
  };
  // Records with a short text in the first run, a long one, and one beyond ASCII.
  const auto file = [](int flag_byte, int on_byte) {
    return WriteFile([&](VObjectStreamer& s) {
      WriteFields(s, FieldsOf(1));
      // The bad bytes go into the middle record: a good one lies before it, and data for a good
      // one lies behind, so the failure comes from the flag and not from the end of the data.
      WriteFields(s, FieldsOf(7), flag_byte, on_byte);
      WriteFields(s, FieldsOf(5));
    });
  };
  const std::string good = file(-1, -1);
  for (const bool with_progress : {false, true}) {
    SCOPED_TRACE(with_progress ? "with progress" : "without progress");
    // Includes the uncut file, the one length that must succeed; every shorter one ends inside the
    // head or inside a record.
    for (size_t cut = 0; cut <= good.size(); ++cut) {
      const std::string data = good.substr(0, cut);
      const Outcome runs = read_by(data, true, with_progress);
      const Outcome each = read_by(data, false, with_progress);
      ASSERT_EQ(runs.failure, cut == good.size() ? 0u : 52400u) << "cut at " << cut;
      ASSERT_EQ(runs.failure, each.failure) << "cut at " << cut;
      // Compares all fields of all three records, including the ones read before the cut, which a
      // run must store just as the single reads do.
      ASSERT_TRUE(runs.fields == each.fields) << "cut at " << cut;
    }
    struct Case {
      int flag_byte, on_byte;
      uint32_t failure;
    };
    // The third case has a valid first flag and a zero byte as the second, so the failure comes in
    // a later run; the other two bad cases fail at the first flag.
    const Case cases[] = {{'T', 'F', 0}, {'t', 'T', 52400}, {'F', 0, 52400}, {1, 'F', 52400}};
    for (const Case& c : cases) {
      const std::string data = file(c.flag_byte, c.on_byte);
      const Outcome runs = read_by(data, true, with_progress);
      const Outcome each = read_by(data, false, with_progress);
      EXPECT_EQ(runs.failure, c.failure) << c.flag_byte << " " << c.on_byte;
      EXPECT_EQ(each.failure, c.failure) << c.flag_byte << " " << c.on_byte;
      EXPECT_TRUE(runs.fields == each.fields) << c.flag_byte << " " << c.on_byte;
    }
  }
}

// A block of memory as the byte stream's one area, of exactly the data's size, so that a read
// past the data's end is a read past the block.
class ExactSource : public std::streambuf {
 public:
  // The vector is built to the data's size and nothing follows it. No refill is provided, so the
  // base class reports the end of the data once the area is used up.
  explicit ExactSource(const std::string& data) : block_(data.begin(), data.end()) {
    setg(block_.data(), block_.data(), block_.data() + block_.size());
  }

 private:
  std::vector<char> block_;
};

// Enough counted integers ahead of a record that the memory block is taken as the stream's area.
constexpr int kStreamAreaPadding = 5000;

// Reads the counted integers 0, 1, ... that a file's padding wrote ahead of its records.
void ReadPadding(VObjectStreamer& s, int count) {
  for (int i = 0; i < count; ++i) {
    int32_t value = -1;
    s.ReadInt(value);
    // Leaves only this helper on failure; a test that depends on the position afterwards has to
    // call it through ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(value, i);
  }
}

// Texts of every short length, ASCII and not, read in runs and by ReadString into strings that
// held shorter, equal, longer and allocated texts: each replaces what the string held, and the
// values around it stay in place. The last record ends at the end of the byte stream's area.
TEST_F(ObjectStreamTest, Runs_TextsOfEveryShortLengthReplaceWhatTheStringHeld) {
  std::vector<std::string> texts;
  for (size_t n = 0; n <= 18; ++n) {
    std::string plain;
    for (size_t i = 0; i < n; ++i) plain.push_back(static_cast<char>('a' + i));
    texts.push_back(plain);
    // The accented letter replaces a plain one, so the stored length is still n, while the string
    // in memory has n + 1 bytes.
    if (n != 0) texts.push_back(plain.substr(1) + "é");
  }
  // The lengths 15 and 16 lie around the point where common standard libraries move a text from
  // the string object to allocated storage; 40 is beyond it in any case of interest here.
  const std::string held[] = {"", "abc", std::string(15, 'p'), std::string(16, 'q'),
                              std::string(40, 'r')};
  constexpr int kPadding = kStreamAreaPadding;
  const std::string file = WriteFile([&](VObjectStreamer& s) {
    // 5000 integers make 20000 bytes, all of which ReadPadding must take before the first text is
    // reached.
    for (int i = 0; i < kPadding; ++i) s.WriteInt(i);
    for (size_t h = 0; h < std::size(held); ++h) {
      for (const std::string& text : texts) {
        s.WriteChar('<')
            .WriteString(text)
            .WriteInt(static_cast<int32_t>(text.size()))
            .WriteChar('>');
      }
    }
  });
  for (const bool as_runs : {true, false}) {
    SCOPED_TRACE(as_runs ? "runs" : "ReadString");
    ExactSource source(file);
    std::istream in(&source);
    VObjectStreamerIOStream s(in, nullptr, nullptr, "");
    ASSERT_NO_FATAL_FAILURE(ReadPadding(s, kPadding));
    for (const std::string& before : held) {
      for (const std::string& text : texts) {
        // Starts each read over a fresh copy of the old text, so every text is laid over each of
        // the five earlier contents.
        std::string read = before;
        char open = 0, close = 0;
        int32_t size = -1;
        if (as_runs) {
          s.Read(open, read, size, close);
        } else {
          s.ReadChar(open).ReadString(read).ReadInt(size).ReadChar(close);
        }
        ASSERT_EQ(read, text) << "over \"" << before << "\"";
        ASSERT_EQ(open, '<');
        ASSERT_EQ(size, static_cast<int32_t>(text.size()));
        ASSERT_EQ(close, '>');
      }
    }
    uint8_t past_the_end = 0;
    // With no bytes behind the last record, this read must fail; a text read that looked too far
    // would have left the block by now.
    EXPECT_THROW(s.ReadByte(past_the_end), VStreamError);
  }
}

// Room enough after a record that a run over it lies in the stream's buffer.
const std::string kRoomAfter(64, '\0');

// A flag of every byte value inside a run, after a short text and before a value: 'T' and 'F'
// are read as the typed reads read them, any other byte fails with the format error and leaves
// the fields as the typed reads leave them (the text read, the rest as they were).
TEST_F(ObjectStreamTest, Runs_TakeOnlyTAndFOfAllByteValuesAsFlags) {
  struct Fields {
    std::string text = "as before";
    int32_t flag = -1;
    bool on = false;
    int32_t after = -1;
    bool operator==(const Fields&) const = default;
  };
  for (int byte = 0; byte < 256; ++byte) {
    // The same byte stands in both flag places, so a good letter is tried as an int32_t flag and
    // as a bool in one run. For 'T' the results are 1, true and then 7.
    const std::string data =
        Head(65151, 0) + Bytes({3, 0, 'H', 'i', 'p', byte, byte, 7, 0, 0, 0}) + kRoomAfter;
    Fields runs, each;
    const uint32_t runs_failure = FailureOf(data, [&](VObjectStreamer& s) {
      s.Read(runs.text, VObjectStreamer::Flag{runs.flag}, runs.on, runs.after);
    });
    const uint32_t each_failure = FailureOf(data, [&](VObjectStreamer& s) {
      // The same fields one by one. On a bad byte the first flag already fails, so `on` and
      // `after` must keep their starting values in both ways of reading.
      s.ReadString(each.text).ReadBool(each.flag);
      s.ReadBool(each.on);
      s.ReadInt(each.after);
    });
    const bool flag = byte == 'T' || byte == 'F';
    ASSERT_EQ(runs_failure, flag ? 0u : 52400u) << byte;
    ASSERT_EQ(each_failure, runs_failure) << byte;
    ASSERT_TRUE(runs == each) << byte;
    ASSERT_EQ(runs.text, "Hip") << byte;
    if (flag) {
      ASSERT_EQ(runs.flag, byte == 'T' ? 1 : 0);
      ASSERT_EQ(runs.on, byte == 'T');
      ASSERT_EQ(runs.after, 7);
    }
  }
}

// A text of every short length with one byte beyond ASCII at each place, in a run and by
// ReadString: the byte is a Windows-1252 character and comes out as UTF-8 wherever it lies. A
// byte beyond ASCII just past a text's end belongs to the next value and changes nothing.
TEST_F(ObjectStreamTest, Runs_TextsWithAByteBeyondAsciiAnywhereAreConverted) {
  for (int n = 0; n <= 17; ++n) {
    // For a length n the place runs through -1 and 0 to n - 1, giving n + 1 texts; over all
    // lengths that is 171, each read both ways.
    for (int at = -1; at < n; ++at) {  // -1: all ASCII
      // The braces make a string of two characters, the count's low and high byte; with
      // parentheses it would mean a repeated character.
      std::string record{static_cast<char>(n), 0};
      std::string expected;
      for (int i = 0; i < n; ++i) {
        // E9 is one byte in Windows-1252 and C3 A9 in UTF-8, so the expected text is one byte
        // longer than its record whenever the place is not -1.
        record.push_back(i == at ? '\xE9' : static_cast<char>('a' + i));
        expected += i == at ? "\xC3\xA9" : std::string(1, static_cast<char>('a' + i));
      }
      // The bytes right after the text are beyond ASCII too. A check of several bytes at once has
      // to ignore them, and the first must come out unchanged as the next value.
      const std::string data = Head(65151, 0) + record + Bytes({0xFF, 0xFE}) + kRoomAfter;
      for (const bool as_run : {true, false}) {
        std::string text = "as before";
        uint8_t next = 0;
        const uint32_t failure = FailureOf(data, [&](VObjectStreamer& s) {
          if (as_run)
            s.Read(text, next);
          else
            s.ReadString(text).ReadByte(next);
        });
        ASSERT_EQ(failure, 0u) << n << " " << at;
        ASSERT_EQ(text, expected) << n << " " << at << (as_run ? " run" : " ReadString");
        ASSERT_EQ(next, 0xFF) << n << " " << at;
      }
    }
  }
}

// Runs of a short record's size and one byte more, with and without a text at their end, ending
// at every distance from the end of the byte stream's one area (the data's end), and cut short
// by every count of bytes: a whole run reads the values written, a cut one fails with the
// format error, and none looks at a byte past the data.
TEST_F(ObjectStreamTest, Runs_AroundTheShortRunSizeReadUpToTheDataEnd) {
  constexpr int kPadding = kStreamAreaPadding;
  struct Values {
    double d[8] = {};
    uint8_t b = 0;
    uint32_t u = 0;
    uint16_t us = 0;
    std::string text = "as before";
    bool operator==(const Values&) const = default;
  };
  Values written;
  // Gives -3, -1.5 and so on up to 7.5, all exact in binary, so the values can be compared
  // directly.
  for (int i = 0; i < 8; ++i) written.d[i] = i * 1.5 - 3;
  written.b = 0xC4;
  written.u = 0xDEADBEEF;
  written.us = 0xFFFE;
  written.text = "Knee";
  // A run's fixed bytes and its text's room: 64, 65, 64 and 65.
  enum Shape { kEightDoubles, kEightDoublesAndAByte, kFortySixAndText, kFortySevenAndText };
  // The text shapes write 5 doubles, 4 and 2 bytes: 40 + 4 + 2 = 46, or 47 with the extra byte. A
  // room of 18 bytes for the text brings these to 64 and 65, though "Knee" itself takes only 6.
  const auto write = [&](VObjectStreamer& s, Shape shape) {
    const bool text = shape == kFortySixAndText || shape == kFortySevenAndText;
    for (int i = 0; i < (text ? 5 : 8); ++i) s.WriteDouble(written.d[i]);
    if (text) s.WriteUInt(written.u).WriteUShort(written.us);
    if (shape == kEightDoublesAndAByte || shape == kFortySevenAndText) s.WriteByte(written.b);
    if (text) s.WriteString(written.text);
  };
  const auto read = [](VObjectStreamer& s, Shape shape, Values& v) {
    // The calls are spelled out because a run's fields are separate arguments fixed at compile
    // time; their order must match that of `write`.
    double* d = v.d;
    switch (shape) {
      case kEightDoubles:
        s.Read(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
        break;
      case kEightDoublesAndAByte:
        s.Read(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], v.b);
        break;
      case kFortySixAndText:
        s.Read(d[0], d[1], d[2], d[3], d[4], v.u, v.us, v.text);
        break;
      case kFortySevenAndText:
        s.Read(d[0], d[1], d[2], d[3], d[4], v.u, v.us, v.b, v.text);
        break;
    }
  };
  const std::string padding = WriteRecords([](VObjectStreamer& s) {
    for (int i = 0; i < kPadding; ++i) s.WriteInt(i);
  });
  for (const Shape shape :
       {kEightDoubles, kEightDoublesAndAByte, kFortySixAndText, kFortySevenAndText}) {
    const std::string run = WriteRecords([&](VObjectStreamer& s) { write(s, shape); });
    // Read from a small file without padding, so fields that a shape does not contain keep their
    // defaults and the whole struct can be compared.
    Values expected;
    {
      std::istringstream in(WriteFile([&](VObjectStreamer& s) { write(s, shape); }));
      VObjectStreamerIOStream s(in, nullptr, nullptr, "");
      read(s, shape, expected);
    }
    // A negative tail cuts the run short by as many bytes.
    for (int tail = -static_cast<int>(run.size()) + 1; tail <= 24; ++tail) {
      const std::string data = Head(65151, 0) + padding +
                               (tail < 0 ? run.substr(0, run.size() - static_cast<size_t>(-tail))
                                         : run + std::string(static_cast<size_t>(tail), '~'));
      ExactSource source(data);
      std::istream in(&source);
      VObjectStreamerIOStream s(in, nullptr, nullptr, "");
      ASSERT_NO_FATAL_FAILURE(ReadPadding(s, kPadding));
      Values v;
      if (tail < 0) {
        // The exception may leave some fields filled; this test asks only that a cut run fails,
        // not which fields it leaves.
        ASSERT_THROW(read(s, shape, v), VStreamError) << "shape " << shape << " cut by " << -tail;
        continue;
      }
      read(s, shape, v);
      ASSERT_TRUE(v == expected) << "shape " << shape << ", " << tail << " bytes after it";
      std::string rest(static_cast<size_t>(tail), '\0');
      // Takes the bytes behind the run to show that the position is exact. With a tail of 0 this
      // is a read of no bytes, which must succeed at the end of the data.
      s.ReadBytes(rest.data(), rest.size());
      ASSERT_EQ(rest, std::string(static_cast<size_t>(tail), '~'));
    }
  }
}

// Floating-point values in runs keep every bit, as the typed reads keep them: signed zeros,
// subnormals, infinities and not-a-numbers with their payloads.
TEST_F(ObjectStreamTest, Runs_KeepEveryBitOfFloatingPointValues) {
  const uint32_t float_bits[] = {0x80000000u, 0x00000001u, 0x7F800000u, 0xFF800000u,
                                 0x7FC00123u, 0x7F800001u, 0xFFBFFFFFu, 0x7F7FFFFFu};
  const uint64_t double_bits[] = {
      0x8000000000000000ull, 0x0000000000000001ull, 0x7FF0000000000000ull, 0xFFF0000000000000ull,
      0x7FF8000000000123ull, 0x7FF0000000000001ull, 0xFFF7FFFFFFFFFFFFull, 0x7FEFFFFFFFFFFFFFull};
  // Both tables are walked with one index, so they need the same length.
  static_assert(std::size(float_bits) == std::size(double_bits));
  const std::string file = WriteFile([&](VObjectStreamer& s) {
    for (size_t i = 0; i < std::size(float_bits); ++i) {
      s.WriteFloat(std::bit_cast<float>(float_bits[i]));
      s.WriteDouble(std::bit_cast<double>(double_bits[i]));
    }
  });
  std::istringstream in(file + kRoomAfter);
  VObjectStreamerIOStream s(in, nullptr, nullptr, "");
  for (size_t i = 0; i < std::size(float_bits); ++i) {
    float f = 0;
    double d = 0;
    // The two types alternate in the record, each run taking one float and one double, so the
    // doubles are not at multiples of 8.
    s.Read(f, d);
    // Compared as integers, because a not-a-number is unequal to itself and the two zeros are
    // equal to each other as floating-point values.
    EXPECT_EQ(std::bit_cast<uint32_t>(f), float_bits[i]) << i;
    EXPECT_EQ(std::bit_cast<uint64_t>(d), double_bits[i]) << i;
  }
}

TEST_F(ObjectStreamTest, Writer_LeavesContentAfterTheWritePositionAlone) {
  // The stream starts full of 'x' and with its write position at 0; the move to 10 makes the new
  // bytes overwrite old ones in the middle.
  std::ostringstream out(std::string(100000, 'x'));
  out.seekp(10);
  {
    VObjectStreamerIOStream s(out, nullptr, nullptr, 0, "");
    s.WriteByte(1).WriteInt(2).WriteDouble(3.0).WriteBool(1);
    s.Flush();
  }
  // The length 9 is given because the bytes of 3.0 begin with zeros, at which an ordinary literal
  // would end: six zeros, 08, 40 and then the flag's 'T'.
  const std::string records =
      Head(65151, 0) + Bytes({1, 2, 0, 0, 0}) + std::string("\0\0\0\0\0\0\x08\x40T", 9);
  const std::string file = out.str();
  ASSERT_EQ(file.size(), 100000u);
  // Ten untouched bytes and 20 written ones: 6 of head, 1, 4, 8 and 1. From offset 30 on only the
  // old content may remain, so room that was borrowed and not used must not be altered.
  EXPECT_EQ(file.substr(0, 30), std::string(10, 'x') + records);
  EXPECT_EQ(file.find_first_not_of('x', 30), std::string::npos);
}

TEST_F(ObjectStreamTest, Writer_BytesWrittenDirectlyAfterFlushKeepTheirPlace) {
  std::ostringstream out;
  {
    VObjectStreamerIOStream s(out, nullptr, nullptr, 0, "");
    for (int i = 0; i < 10000; ++i) s.WriteInt(i);
    // After this call the byte stream stands behind all 40006 bytes, so a direct write lands
    // there. Without it, integers still held by the writer would end up behind or over the two
    // letters.
    s.Flush();
    out.write("ZZ", 2);
    // The writer must take up the new position, two bytes further than where it stopped, and not
    // write over the letters.
    s.WriteInt(-1);
    s.Flush();
  }
  const std::string file = out.str();
  ASSERT_EQ(file.size(), 6 + 40000 + 2 + 4u);
  EXPECT_EQ(file.substr(6 + 40000, 2), "ZZ");
  int32_t last = 0;
  std::memcpy(&last, file.data() + 6 + 40000 + 2, 4);
  EXPECT_EQ(last, -1);
}

TEST_F(ObjectStreamTest, Reader_LeavesALargeMemoryStreamRightAfterWhatItRead) {
  const std::string file = WriteFile([](VObjectStreamer& s) {
    for (int i = 0; i < 40000; ++i) s.WriteInt(i);
  });
  std::istringstream in(file);
  {
    VObjectStreamerIOStream s(in, nullptr, nullptr, "");
    int32_t v = 0;
    // Stops at three quarters of the file, so data that the reader had in view remains unread.
    for (int i = 0; i < 30000; ++i) s.ReadInt(v);
    EXPECT_EQ(v, 29999);
  }
  // The position is 6 + 120000 = 120006, behind the last integer taken, although the stream holds
  // 160006 bytes.
  EXPECT_EQ(static_cast<size_t>(in.tellg()), 6 + 30000 * 4u);
}

TEST_F(ObjectStreamTest, Head_OldBuildHasNoTotalAndShowsNoProgress) {
  RecordingProgress progress;
  // Only 2 bytes of head. If the reader took a total here, it would swallow the integer 2A 00 00
  // 00, which is 42, and find no data behind it.
  std::istringstream in(Head(37, std::nullopt) + Bytes({0x2A, 0, 0, 0}));
  VObjectStreamerIOStream s(in, nullptr, &progress, "Reading Data");
  int32_t first = 0;
  s.ReadInt(first);
  EXPECT_EQ(first, 42) << "the first record starts at offset 2";
  EXPECT_EQ(s.GetBuildNumber(), 37);
  EXPECT_FALSE(s.IsShowingProgress());
  EXPECT_TRUE(progress.begun.empty());
  EXPECT_TRUE(progress.percents.empty());
}

TEST_F(ObjectStreamTest, Head_ItemTotalCountsOnePerValue) {
  RecordingProgress progress;
  // With this build the total counts values, and counting starts at 0 instead of at the 6 bytes of
  // the head.
  std::string data = Head(50, 1000);
  for (int i = 0; i < 10; ++i) data += Bytes({0, 0, 0, 0});
  data += Bytes({3, 0}) + "abc";
  {
    std::istringstream in(data);
    VObjectStreamerIOStream s(in, nullptr, &progress, "Reading Data");
    EXPECT_EQ(s.GetItemTotal(), 1000u);
    EXPECT_EQ(s.GetProgressCount(), 0u);
    for (int i = 0; i < 10; ++i) {
      int32_t v;
      s.ReadInt(v);
    }
    EXPECT_EQ(s.GetProgressCount(), 10u);
    std::string text;
    s.ReadString(text);
    EXPECT_EQ(s.GetProgressCount(), 11u) << "the text itself counts nothing in item files";
  }
  EXPECT_EQ(progress.begun, std::vector<std::string>{"Reading Data"});
  // Ten integers and the text's count report once each; the letters of the text report nothing.
  // The tenth report is at index 9.
  ASSERT_EQ(progress.percents.size(), 11u);
  EXPECT_EQ(progress.percents[9], 1u);  // 10 * 100 / 1000
  // Checked after the block, since the display is closed when the reader ends.
  EXPECT_EQ(progress.ended, 1);
}

TEST_F(ObjectStreamTest, Head_ByteTotalCountsBytesFromSix) {
  RecordingProgress progress;
  // The total 18 is the size of the whole file: 6 of head, 4, then 2 + 2 for the text, and 4.
  std::istringstream in(Head(78, 18) + Bytes({0, 0, 0, 0, 2, 0, 'a', 'b', 0, 0, 0, 0}));
  VObjectStreamerIOStream s(in, nullptr, &progress, "Opening Report");
  EXPECT_EQ(s.GetProgressCount(), 6u);
  int32_t v;
  std::string text;
  s.ReadInt(v);
  EXPECT_EQ(s.GetProgressCount(), 10u);
  // Whole-number division drops the fraction of 55.5.
  EXPECT_EQ(progress.percents.back(), 55u);  // 10 * 100 / 18
  s.ReadString(text).ReadInt(v);
  EXPECT_EQ(s.GetProgressCount(), 18u);
  EXPECT_EQ(progress.percents.back(), 100u);
}

// A total of zero gives nothing to divide by, so the display must not even be opened, although one
// was passed.
TEST_F(ObjectStreamTest, Head_ZeroTotalShowsNoProgress) {
  RecordingProgress progress;
  std::istringstream in(Head(65151, 0));
  VObjectStreamerIOStream s(in, nullptr, &progress, "Reading Data");
  EXPECT_FALSE(s.IsShowingProgress());
  EXPECT_TRUE(progress.begun.empty());
}

TEST_F(ObjectStreamTest, Head_NewerBuildWarnsOnceUnlessQuiet) {
  RecordingPrompt prompt;
  // Takes the place of the real prompts for this test, so the boxes are recorded and none has to
  // be answered.
  plat::prompt::ScopedProvider scoped(prompt);
  {
    std::istringstream in(Head(65200, 0) + Bytes({1}));
    VObjectStreamerIOStream s(in, nullptr, nullptr, "");
    uint8_t b;
    s.ReadByte(b);
    EXPECT_EQ(b, 1) << "the file is read on after the warning";
  }
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].string_id, 52403u);
  EXPECT_EQ(prompt.boxes[0].text,
            "Warning! The data file was generated using build number 65200\nbut the executable is "
            "build number 65151!\nThe report or template may not load properly.");
  EXPECT_EQ(prompt.boxes[0].buttons, plat::prompt::kOk);
  EXPECT_EQ(prompt.boxes[0].icon, plat::prompt::kIconWarning);

  {
    std::istringstream in(Head(65200, 0));
    // The quiet argument suppresses the warning for the same newer build; the count of boxes at
    // the end of the test proves it.
    VObjectStreamerIOStream s(in, nullptr, nullptr, "", 0, /*quiet=*/1);
  }
  {
    std::istringstream in(Head(65151, 0));
    // Equal build numbers raise no warning, so the limit lies above the program's own build and
    // not at it.
    VObjectStreamerIOStream s(in, nullptr, nullptr, "");
  }
  EXPECT_EQ(prompt.boxes.size(), 1u);
}

TEST_F(ObjectStreamTest, Head_MissingOrShortFailsAndLeavesNoReadingFlag) {
  // The third head names a build that has a total but holds only two of its four bytes.
  const std::string heads[] = {std::string(), Bytes({0x7F}),
                               Head(65151, std::nullopt) + Bytes({1, 2})};
  for (const std::string& data : heads) {
    FakeDocument document;
    std::istringstream in(data);
    // The constructor throws, so the stream's destructor does not run. Clearing the reading flag
    // and refreshing the views must therefore happen on the constructor's own way out.
    EXPECT_THROW(VObjectStreamerIOStream(in, &document, nullptr, ""), VStreamError);
    EXPECT_FALSE(VObjectStreamerIOStream::IsReading());
    EXPECT_EQ(document.refreshes, 1);
  }
}

TEST_F(ObjectStreamTest, ReadingFlag_SetWhileReadingAndViewsRefreshedAfterEvenOnFailure) {
  FakeDocument document;
  RecordingProgress progress;
  EXPECT_FALSE(VObjectStreamerIOStream::IsReading());
  try {
    // The total 8 is not zero, so the display opens and its closing can be checked; 'X' is no
    // valid flag and makes the read fail.
    std::istringstream in(Head(65151, 8) + Bytes({'X'}));
    VObjectStreamerIOStream s(in, &document, &progress, "Reading Data");
    EXPECT_TRUE(VObjectStreamerIOStream::IsReading());
    int32_t flag;
    s.ReadBool(flag);
    FAIL();
  } catch (const VStreamError& e) {
    EXPECT_EQ(e.GetStringId(), 52400u);
    EXPECT_EQ(e.GetText(), "Streaming error - unknown format!");
  }
  // By now the exception has destroyed the stream, which is what clears the flag, refreshes once
  // and ends the display.
  EXPECT_FALSE(VObjectStreamerIOStream::IsReading());
  EXPECT_EQ(document.refreshes, 1);
  EXPECT_EQ(progress.ended, 1);

  {  // a writer neither sets the flag nor refreshes
    std::ostringstream out;
    VObjectStreamerIOStream w(out, &document, nullptr, 0, "");
    EXPECT_FALSE(VObjectStreamerIOStream::IsReading());
  }
  EXPECT_EQ(document.refreshes, 1);
}

TEST_F(ObjectStreamTest, Writer_ReportsProgressAgainstItsByteTotal) {
  RecordingProgress progress;
  // The total 26 must be known beforehand: 6 of head, 4, then 2 + 6 for the text, and 8.
  const std::string file = WriteFile(
      [](VObjectStreamer& s) {
        s.WriteInt(1);
        s.WriteString("abcdef");
        s.WriteDouble(2);
      },
      26, &progress);
  EXPECT_EQ(file.size(), 26u);
  EXPECT_EQ(progress.begun, std::vector<std::string>{"Saving"});
  // 10 of 26, then the string's count 12 of 26, then 26 of 26 (the text reports nothing).
  EXPECT_EQ(progress.percents, (std::vector<uint32_t>{38, 46, 100}));
  EXPECT_EQ(progress.ended, 1);
}

// A byte stream that takes every byte and keeps none.
class DiscardBuf : public std::streambuf {
 protected:
  // Claims to have taken everything, so a writer sees success without any memory being used for
  // the output.
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

TEST_F(ObjectStreamTest, Writer_ProgressStaysRightBeyond42Megabytes) {
  RecordingProgress progress;
  DiscardBuf sink;
  std::ostream out(&sink);
  VObjectStreamerIOStream s(out, nullptr, &progress, 100'000'000, "");
  // Together with the head the block makes exactly 50,000,000 bytes. Multiplied by 100 for the
  // percentage this is 5,000,000,000, more than 32 bits hold; the product passes that limit from
  // 42,949,673 bytes on.
  std::vector<char> block(50'000'000 - 6);
  s.WriteBytes(block.data(), block.size());
  s.WriteInt(0);
  // The integer brings the count to 50,000,004 of 100,000,000, still 50 after the fraction is
  // dropped.
  EXPECT_EQ(progress.percents.back(), 50u);
}

// A byte stream that refuses everything, as a full disk does.
class RefusingBuf : public std::streambuf {
 protected:
  // Both ways of delivering bytes refuse, for blocks and for single characters, so no choice of
  // call inside the writer can get round it.
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST_F(ObjectStreamTest, Flush_FailsWhenTheByteStreamRefusesBytes) {
  RefusingBuf full;
  std::ostream out(&full);
  VObjectStreamerIOStream s(out, nullptr, nullptr, 0, "");
  // Stands outside the try: so short a text is expected to wait in the writer, and the refusal
  // appears only when Flush passes it on. A save that skips Flush would not learn of it here.
  s.WriteString("data");
  try {
    s.Flush();
    FAIL() << "a refused save was taken for a good one";
  } catch (const VStreamError& e) {
    EXPECT_EQ(e.GetText(), "File error!");
  }
  EXPECT_TRUE(out.bad());
}

TEST_F(ObjectStreamTest, AddMessage_JoinsDistinctTextsWithCrLf) {
  std::istringstream in(Head(65151, 0));
  VObjectStreamerIOStream s(in, nullptr, nullptr, "");
  // A later message is added only if it is not already contained in the collected text. The line
  // break goes between messages, so there is none at the end.
  s.AddMessage("Could not find the node named \"A\" in the data tree!");
  s.AddMessage("second");
  s.AddMessage("second");
  s.AddMessage("node named");  // already present as part of the first line
  s.AddMessage("Second");      // the search is case-sensitive
  EXPECT_EQ(s.GetMessageText(),
            "Could not find the node named \"A\" in the data tree!\r\nsecond\r\nSecond");
}

TEST_F(ObjectStreamTest, Objects_RoundTripByTypeName) {
  FakeServices services;
  ScopedStreamServices scoped(services);
  FakeTextField field;
  field.text = "Walking speed";
  const std::string file = WriteFile([&](VObjectStreamer& s) { s.WriteObject(field); });
  // The object's record starts with its type name as a text, which the reader needs to choose the
  // class, followed by what the object writes: a version byte 1 and its own text of 13 letters.
  EXPECT_EQ(file.substr(6), Bytes({6, 0}) + "TEXFIE" + Bytes({1, 13, 0}) + "Walking speed");

  std::istringstream in(file);
  VObjectStreamerIOStream s(in, nullptr, nullptr, "");
  std::unique_ptr<IStreamPersistent> object;
  s.ReadObject(object);
  ASSERT_NE(object, nullptr);
  // The unchecked cast relies on the type name TEXFIE having led to a FakeTextField.
  EXPECT_EQ(static_cast<FakeTextField&>(*object).text, "Walking speed");
}

TEST_F(ObjectStreamTest, ReadObject_UnknownTypeFailsBeforeReadingFurther) {
  FakeServices services;
  ScopedStreamServices scoped(services);
  // Three more bytes follow the unknown name, so the failure cannot come from missing data.
  std::istringstream in(Head(65151, 100) + Bytes({6, 0}) + "HYPXXX" + Bytes({1, 2, 3}));
  VObjectStreamerIOStream s(in, nullptr, nullptr, "");
  std::unique_ptr<IStreamPersistent> object;
  try {
    s.ReadObject(object);
    FAIL();
  } catch (const VStreamError& e) {
    EXPECT_EQ(e.GetStringId(), 52400u);
  }
  EXPECT_EQ(object, nullptr);
  // 6 of head, 2 for the count and 6 letters make 14. Once the factory has given no object,
  // nothing knows how long the record is, so reading on would be pointless.
  EXPECT_EQ(s.GetProgressCount(), 6u + 2u + 6u) << "only the type name was read";
  EXPECT_EQ(services.factory_calls, 1);
}

TEST_F(ObjectStreamTest, Versions_FailWithTheVersionFound) {
  FakeServices services;
  ScopedStreamServices scoped(services);
  std::unique_ptr<IStreamPersistent> object;
  // The type is known, but its version byte is 3, where the objects written in these tests carry
  // 1.
  std::istringstream in(Head(65151, 0) + Bytes({6, 0}) + "TEXFIE" + Bytes({3}));
  VObjectStreamerIOStream s(in, nullptr, nullptr, "");
  try {
    s.ReadObject(object);
    FAIL();
  } catch (const VStreamError& e) {
    // A different id from the format error, so a caller can tell a record of another version from
    // a damaged one.
    EXPECT_EQ(e.GetStringId(), 52401u);
    EXPECT_EQ(e.GetText(), "Unknown version number 3 found!");
    EXPECT_EQ(s.GetErrorText(), "Unknown version number 3 found!");
  }
}

class NullUnits : public IUnitStreaming {
 public:
  void WriteUnit(VObjectStreamer& s, const VUnit*) override { s.WriteByte(1).WriteBool(0); }
  // Takes exactly the bytes that WriteUnit puts out and then gives no unit, so a failure that
  // follows is due to the null result and not to the data.
  VUnit* ReadUnit(VObjectStreamer& s) override {
    uint8_t version;
    int32_t has;
    s.ReadByte(version);
    s.ReadBool(has);
    return nullptr;
  }
};

TEST_F(ObjectStreamTest, ReadUnit_FailsWhenTheManagerGivesNoUnit) {
  VUnit* unit = nullptr;
  std::string file = Head(65151, 0) + Bytes({1, 'F'});
  EXPECT_EQ(FailureOf(file, [&](VObjectStreamer& s) { s.ReadUnit(unit); }), 52400u)
      << "without a unit manager";
  NullUnits hooks;
  // Resets the global hook when the test is left by any way, including a failed assertion. It is
  // declared after `hooks`, so it is destroyed first and the pointer never outlives its object.
  struct Installed {
    explicit Installed(IUnitStreaming* h) { SetUnitStreaming(h); }
    ~Installed() { SetUnitStreaming(nullptr); }
  } installed(&hooks);
  // The stream adds nothing of its own to a unit's record; even a null unit is passed on to the
  // installed hook.
  EXPECT_EQ(WriteRecords([](VObjectStreamer& s) { s.WriteUnit(nullptr); }), Bytes({1, 'F'}));
  EXPECT_EQ(FailureOf(file, [&](VObjectStreamer& s) { s.ReadUnit(unit); }), 52400u);
}

TEST_F(ObjectStreamTest, ByteCounter_CountsWhatTheWriterWrites) {
  VObjectByteCounter counter(nullptr);
  EXPECT_EQ(counter.GetCount(), 6u);
  counter.WriteString("abcde");
  counter.WriteBool(1);
  counter.WriteDouble(1.0);
  // 6 of head, 2 + 5 for the text, 1 for the flag and 8 for the double.
  EXPECT_EQ(counter.GetCount(), 22u);
  EXPECT_EQ(counter.GetBuildNumber(), 65151);
  EXPECT_TRUE(counter.IsByteCounter());

  FakeView view("VViewGraph", "Kinematics");
  view.content = "trace";
  FakeTextField field;
  field.text = "Cadence";
  // One function feeds the counter and the real writer, so both see the same calls. It holds an
  // object and a view too, whose nested records must be counted through the same stream.
  const WriteFn write = [&](VObjectStreamer& s) {
    s.WriteByte(1).WriteChar('c').WriteULong(1).WriteLong(1).WriteUShort(1).WriteFloat(1);
    s.WriteShort(1).WriteUInt(1).WriteInt(1).WriteUInt64(1).WriteInt64(1).WriteDouble(1);
    s.WriteBool(0);
    s.WriteString("Hüfte").WriteChars("x").WriteBuffer({1, 2, 3});
    s.WriteObject(field).WriteView(view);
    s.WriteBytes("raw", 3);
  };
  VObjectByteCounter all(nullptr);
  write(all);
  // The accented text counts with its 5 encoded bytes, not the 6 it has in memory; a counter that
  // took the string's size would be one too high.
  EXPECT_EQ(all.GetCount(), WriteFile(write).size());
}

// ------------------------------------------------------------------ views

class ViewStreamTest : public ObjectStreamTest {
 protected:
  // The active report comes from the services, as the readers below are given no document; scoped_
  // is declared last and so is released before the services and the document.
  ViewStreamTest() : scoped_(services_) { services_.document = &document_; }

  std::string ViewRecord(const std::string& cls, const std::string& title,
                         const std::string& content) {
    FakeView view(cls, title);
    view.content = content;
    return WriteFile([&](VObjectStreamer& s) { s.WriteView(view); });
  }

  // Reads one view record with the given options; the view read, or null on failure.
  IStreamView* ReadViewRecord(const std::string& file, int32_t options,
                              uint32_t* failure = nullptr) {
    std::istringstream in(file);
    // The stream's own document is null here, so a view can only be placed through the report that
    // the services name.
    VObjectStreamerIOStream s(in, nullptr, nullptr, "", options);
    IStreamView* view = nullptr;
    try {
      s.ReadView(view);
    } catch (const VStreamError& e) {
      if (failure) *failure = e.GetStringId();
      return nullptr;
    }
    // Reached only on success. The view returned belongs to the report, or to whatever holds it
    // there, and so stays valid after the stream is gone.
    kinds_ = s.GetViewKinds();
    return view;
  }

  FakeServices services_;
  FakeDocument document_;
  ScopedStreamServices scoped_;
  uint32_t kinds_ = 0;
};

TEST_F(ViewStreamTest, WriteView_IsClassNameTitleThenTheViewsRecord) {
  // Three texts with their 2-byte counts, 10, 10 and 1; the last is the view's own content.
  EXPECT_EQ(ViewRecord("VViewGraph", "Kinematics", "k").substr(6),
            Bytes({10, 0}) + "VViewGraph" + Bytes({10, 0}) + "Kinematics" + Bytes({1, 0}) + "k");
}

TEST_F(ViewStreamTest, ReadView_CreatesAViewInTheActiveReportAndLetsItReadItsRecord) {
  IStreamView* view = ReadViewRecord(ViewRecord("VViewGraph", "Kinematics", "traces"), 0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(document_.created, 1);
  EXPECT_EQ(view->GetRuntimeClassName(), "VViewGraph");
  EXPECT_EQ(view->GetWindowTitle(), "Kinematics");
  EXPECT_EQ(static_cast<FakeView*>(view)->content, "traces");
  EXPECT_EQ(kinds_, VObjectStreamer::kViewGraph);
}

TEST_F(ViewStreamTest, ReadView_OldTextTitlesLandInTheTextEditor) {
  struct Case {
    const char* stored;
    const char* placed;
  };
  // Both the old default title and a name ending in ".rtf" lead to the text editor. A bare ".rtf"
  // has no name before the ending and stays, and so does the old title in lower case.
  const Case cases[] = {{"Valdrin Report", "Text Editor"},
                        {"Gait notes.rtf", "Text Editor"},
                        {".rtf", ".rtf"},
                        {"valdrin report", "valdrin report"}};
  for (const Case& c : cases) {
    IStreamView* view = ReadViewRecord(ViewRecord("VViewText", c.stored, ""), 0);
    ASSERT_NE(view, nullptr) << c.stored;
    EXPECT_EQ(view->GetWindowTitle(), c.placed) << c.stored;
  }
  // The report's default text pane takes it when it is open.
  document_.views.clear();
  document_.created = 0;
  // The open pane's title is in capitals, so the search for an open view ignores letter case,
  // unlike the test of the stored title above.
  document_.views.push_back(std::make_unique<FakeView>("VViewText", "TEXT EDITOR"));
  EXPECT_EQ(ReadViewRecord(ViewRecord("VViewText", "Valdrin Report", "notes"), 0),
            document_.views[0].get());
  EXPECT_EQ(document_.created, 0);
  EXPECT_EQ(document_.views[0]->content, "notes");
}

TEST_F(ViewStreamTest, ReadView_ReusesVisualViewsOnlyWhenAskedAndUnlocked) {
  struct Case {
    bool locked;
    int32_t options;
    bool reused;
  };
  // A view is taken over only in the second case, where reuse is asked for and the open view is
  // not locked; a lock outweighs the request.
  const Case cases[] = {{false, 0, false}, {false, 1, true}, {true, 1, false}, {true, 0, false}};
  for (const Case& c : cases) {
    document_.views.clear();
    document_.views.push_back(
        std::make_unique<FakeView>("VViewGraph", "kinematics", true, c.locked));
    // Kept as a plain pointer for the comparison; the view itself does not move if the report's
    // list grows.
    IStreamView* open = document_.views[0].get();
    IStreamView* view = ReadViewRecord(ViewRecord("VViewGraph", "Kinematics", ""), c.options);
    ASSERT_NE(view, nullptr);
    // The titles differ in their first letter's case, so the second case also shows that such a
    // difference does not prevent reuse.
    EXPECT_EQ(view == open, c.reused) << "locked " << c.locked << " options " << c.options;
  }
}

TEST_F(ViewStreamTest, ReadView_WithoutAPlaceForTheViewFailsWithTheFormatError) {
  const std::string graph = ViewRecord("VViewGraph", "Kinematics", "");
  uint32_t failure = 0;

  services_.main_frame = false;
  EXPECT_EQ(ReadViewRecord(graph, 0, &failure), nullptr);
  EXPECT_EQ(failure, 52400u) << "no main frame";
  // Each condition is put back before the next is tried, so every failure has a single cause.
  services_.main_frame = true;

  services_.document = nullptr;
  failure = 0;
  EXPECT_EQ(ReadViewRecord(graph, 0, &failure), nullptr);
  EXPECT_EQ(failure, 52400u) << "no active report";
  services_.document = &document_;

  failure = 0;
  EXPECT_EQ(ReadViewRecord(ViewRecord("VViewNoSuch", "Kinematics", ""), 0, &failure), nullptr);
  EXPECT_EQ(failure, 52400u) << "unknown view class";

  document_.can_create = false;
  failure = 0;
  EXPECT_EQ(ReadViewRecord(graph, 0, &failure), nullptr);
  EXPECT_EQ(failure, 52400u) << "the window cannot be made";
  // None of the four failures may leave a view behind in the report.
  EXPECT_TRUE(document_.views.empty());
}

TEST_F(ViewStreamTest, ReadView_DestroysTheViewItMadeWhenItsRecordFails) {
  std::string file = ViewRecord("VViewGraph", "Kinematics", "traces");
  file.resize(file.size() - 2);  // the view's record is cut short
  uint32_t failure = 0;
  EXPECT_EQ(ReadViewRecord(file, 0, &failure), nullptr);
  EXPECT_EQ(failure, 52400u);
  // The window existed before its record failed, so the count of made views is 1 and the same view
  // must be taken away again.
  EXPECT_EQ(document_.created, 1);
  EXPECT_EQ(document_.destroyed, 1);
  EXPECT_TRUE(document_.views.empty());

  // A view that was only reused stays open.
  document_.views.push_back(std::make_unique<FakeView>("VViewGraph", "Kinematics"));
  EXPECT_EQ(ReadViewRecord(file, 0, &failure), nullptr);
  // Still the one destroyed in the first half: the reader has to remember whether it made the
  // view, because closing one that was already open would take it from the user.
  EXPECT_EQ(document_.destroyed, 1);
  EXPECT_EQ(document_.views.size(), 1u);
}

}  // namespace
}  // namespace streamtest
