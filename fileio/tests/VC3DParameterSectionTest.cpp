/*
 * Builds parameter sections in memory, reads them with VC3DParameterSection and checks values,
 * group membership and result codes. Well-formed files come mostly from C3DTestWriter; where exact
 * bytes matter, GroupRecord and IntRecord make single records, a test alters bytes in them, and
 * RawSection puts them behind a header block. ReadSection then wraps the bytes in a
 * VC3DMemoryInput and hands back the result code. The byte indexes used in the tests rest on the
 * layout these helpers write, so a change of layout in a helper has to be carried into the
 * indexes.
 */
#include <gtest/gtest.h>

#include <string>

#include "fileio/c3d/C3DNumberFormat.h"
#include "fileio/c3d/VC3DMemoryInput.h"
#include "fileio/c3d/VC3DParameterSection.h"
#include "fileio/tests/C3DTestWriter.h"

using c3dtest::C3DTestWriter;

namespace {

// A file of a header block and a parameter section made of the given raw records (Intel).
std::string RawSection(const std::string& records, char processor_byte = 'T') {
  std::string file(512, '\0');
  // Byte 0 is the 1-based number of the block where the section starts: 2 means offset (2 - 1) x
  // 512 = 512, right behind this header. Byte 1 is the key the reader checks.
  file[0] = 2;
  file[1] = 0x50;
  // Four bytes precede the first record, so the records start at offset 516 and the processor byte
  // lies at 515.
  file += std::string{'\x01', '\x50', '\x01', processor_byte};
  file += records;
  // Zeros fill the file to three blocks, so a walk past the last given record meets a zero name
  // length and not the end of the input. Records of more than 1536 - 516 = 1020 bytes would be cut
  // off here.
  file.resize(1024 + 512, '\0');
  return file;
}

// The id is stored negated, which is what tells a group from a parameter: group 1 is written as
// 0xFF, while its parameters carry 1. The offset word follows the name, at index 2 + name length.
std::string GroupRecord(const std::string& name, int8_t id) {
  std::string r;
  r += static_cast<char>(name.size());
  r += static_cast<char>(-id);
  r += name;
  r += std::string("\x03\x00", 2);  // offset: itself and the description length
  r += '\0';
  return r;
}

// A 16-bit parameter with one value, no dimensions.
std::string IntRecord(const std::string& name, int8_t group, int16_t value) {
  // With a four-letter name the indexes are 0 name length, 1 group, 2 to 5 name, 6 and 7 offset, 8
  // type, 9 dimension count, 10 and 11 value, 12 description length. The offset counts from its
  // own first byte: 2 + 1 + 1 + 2 + 1 = 7 leads to the next record.
  std::string r;
  r += static_cast<char>(name.size());
  r += static_cast<char>(group);
  r += name;
  r += std::string("\x07\x00", 2);
  r += '\x02';
  r += '\x00';
  r += static_cast<char>(value & 0xFF);
  r += static_cast<char>((value >> 8) & 0xFF);
  r += '\0';
  return r;
}

// The input ends with this call, so whatever a test looks at afterwards has to be held by the
// section itself.
int32_t ReadSection(const std::string& bytes, VC3DParameterSection& section) {
  VC3DMemoryInput input(bytes);
  return section.Read(input);
}

TEST(VC3DParameterSection, ValuesOfEveryTypeOnEveryProcessor) {
  for (int32_t processor = 1; processor <= 3; ++processor) {
    C3DTestWriter writer;
    writer.processor = processor;
    writer.AddGroup("POINT", "points");
    writer.AddGroup("ANALOG");
    writer.AddInts("POINT", "USED", {26});
    writer.AddFloats("POINT", "RATE", {50.0f});
    writer.AddFloats("ANALOG", "SCALE", {0.5f, -2.25f, 1e-3f});
    writer.AddInts("ANALOG", "OFFSET", {-1, 2048, 32767});
    // 255 is -1 when taken as a signed byte and must still count as true.
    writer.AddBytes("ANALOG", "FLAGS", {0, 1, 255});
    writer.AddStrings("POINT", "LABELS", {"RFT1", "LFT10", ""});
    VC3DParameterSection section;
    ASSERT_EQ(ReadSection(writer.Write(), section), VC3DParameterSection::kOk) << processor;
    EXPECT_EQ(section.processor(), processor);
    // The processor setting is back at 0 after the read, whichever processor the file named, so
    // one file's number format does not carry over to the next conversion.
    EXPECT_EQ(c3d::GetFileProcessor(), 0);

    ASSERT_EQ(section.groups().size(), 2u);
    EXPECT_EQ(section.groups()[0]->description, "points");
    EXPECT_EQ(section.FindParameter("POINT", "USED")->GetInt(0), 26);
    EXPECT_EQ(section.FindParameter("POINT", "RATE")->GetFloat(0), 50.0f);
    const VC3DParameter* scale = section.FindParameter("ANALOG", "SCALE");
    EXPECT_EQ(scale->GetFloat(1), -2.25f);
    // Compared exactly: 1e-3f has no exact binary form, so a conversion between the processors'
    // formats that lost even one bit would show here.
    EXPECT_EQ(scale->GetFloat(2), 1e-3f);
    EXPECT_EQ(scale->GetFloat(3), 0.0f);  // past the end
    const VC3DParameter* offset = section.FindParameter("ANALOG", "OFFSET");
    EXPECT_EQ(offset->GetInt(0), -1);
    EXPECT_EQ(offset->GetInt(2), 32767);
    const VC3DParameter* flags = section.FindParameter("ANALOG", "FLAGS");
    EXPECT_FALSE(flags->GetBool(0));
    EXPECT_TRUE(flags->GetBool(2));
    const VC3DParameter* labels = section.FindParameter("POINT", "LABELS");
    EXPECT_EQ(labels->GetStringCount(), 3);
    EXPECT_EQ(labels->GetString(0), "RFT1");
    EXPECT_EQ(labels->GetString(1), "LFT10");
    EXPECT_EQ(labels->GetString(2), "");
    // Index 3 is one past the last string and gives the same empty text as the stored empty string
    // at index 2; GetStringCount is what tells the two apart.
    EXPECT_EQ(labels->GetString(3), "");
  }
}

// An accessor of another type, or one given an index outside the values, gives zero or an empty
// text and converts nothing: RATE holds 50.0, yet GetInt gives 0. A missing group or parameter is
// different, as FindParameter then gives null.
TEST(VC3DParameterSection, AccessorsGiveZeroForOtherTypes) {
  C3DTestWriter writer;
  writer.AddGroup("POINT");
  writer.AddFloats("POINT", "RATE", {50.0f});
  writer.AddInts("POINT", "USED", {3});
  // The first dimension is the width of a string and the second their number: 12 characters make
  // three strings of 4, whose trailing spaces GetString drops. GetChar counts through the
  // characters without regard to strings, so index 4 is the C of the second one.
  writer.AddChars("POINT", "GRID", "AB  CD  EFGH", {4, 3});
  VC3DParameterSection section;
  ASSERT_EQ(ReadSection(writer.Write(), section), 0);
  const VC3DParameter* rate = section.FindParameter("point", "rate");  // names ignore case
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(rate->GetInt(0), 0);
  EXPECT_EQ(rate->GetString(0), "");
  EXPECT_EQ(rate->elementCount, 1);
  EXPECT_EQ(rate->GetStringCount(), 1);
  EXPECT_EQ(section.FindParameter("POINT", "USED")->GetFloat(0), 0.0f);
  EXPECT_EQ(section.FindParameter("POINT", "USED")->GetInt(-1), 0);
  const VC3DParameter* grid = section.FindParameter("POINT", "GRID");
  EXPECT_EQ(grid->GetStringCount(), 3);
  EXPECT_EQ(grid->GetString(0), "AB");
  EXPECT_EQ(grid->GetString(1), "CD");
  EXPECT_EQ(grid->GetString(2), "EFGH");
  EXPECT_EQ(grid->GetChar(4), 'C');
  EXPECT_EQ(section.FindParameter("POINT", "MISSING"), nullptr);
  EXPECT_EQ(section.FindParameter("MISSING", "USED"), nullptr);
}

TEST(VC3DParameterSection, ZeroFirstDimensionHoldsNoStrings) {
  C3DTestWriter writer;
  writer.AddGroup("POINT");
  // The element count is the product 0 x 5 = 0. The string count has to follow it and not the
  // second dimension, which would promise five strings without any characters.
  writer.AddChars("POINT", "LABELS", "", {0, 5});
  VC3DParameterSection section;
  ASSERT_EQ(ReadSection(writer.Write(), section), 0);
  const VC3DParameter* labels = section.FindParameter("POINT", "LABELS");
  EXPECT_EQ(labels->elementCount, 0);
  EXPECT_EQ(labels->GetStringCount(), 0);
  EXPECT_EQ(labels->GetString(0), "");
}

// Both groups numbered 1 are kept, but USED goes to POINT, the earlier one. No group has number 5,
// so LOST is left out and the read still succeeds.
TEST(VC3DParameterSection, ParametersJoinTheFirstGroupOfTheirNumber) {
  const std::string records = GroupRecord("POINT", 1) + GroupRecord("AGAIN", 1) +
                              IntRecord("USED", 1, 7) + IntRecord("LOST", 5, 9);
  VC3DParameterSection section;
  ASSERT_EQ(ReadSection(RawSection(records), section), 0);
  ASSERT_EQ(section.groups().size(), 2u);
  EXPECT_EQ(section.groups()[0]->parameters.size(), 1u);
  EXPECT_EQ(section.groups()[1]->parameters.size(), 0u);
  EXPECT_EQ(section.FindParameter("POINT", "USED")->GetInt(0), 7);
}

TEST(VC3DParameterSection, OffsetsKeepSyncOverPaddingAndEndTheWalk) {
  for (uint8_t padding : {0, 3}) {
    for (bool last_zero : {false, true}) {
      C3DTestWriter writer;
      // Padding makes a record's offset larger than its fields need, so the walk has to go by the
      // offset: adding up field lengths would land inside the padding and read it as a record.
      writer.recordPadding = padding;
      writer.lastOffsetZero = last_zero;
      writer.AddGroup("POINT");
      writer.AddInts("POINT", "USED", {4});
      writer.AddInts("POINT", "FRAMES", {100});
      std::string file = writer.Write();
      if (last_zero) {
        // Bytes after the last record are not records.
        const size_t after = file.find("FRAMES") + 6 + 2 + 4 + 1 + padding;
        // The end of the FRAMES record is found from its name: 6 letters, 2 offset bytes, 4 for
        // type, dimension count and value, 1 description length, then the padding. The bytes put
        // there look like a parameter of group 1 with a five-letter name, so a walk that ignored
        // the zero offset would try to read it.
        file.replace(after, 3, "\x05\x01X");
      }
      VC3DParameterSection section;
      ASSERT_EQ(ReadSection(file, section), 0) << int(padding) << last_zero;
      EXPECT_EQ(section.FindParameter("POINT", "FRAMES")->GetInt(0), 100);
      EXPECT_EQ(section.groups()[0]->parameters.size(), 2u);
    }
  }
}

TEST(VC3DParameterSection, RecordLeavingTheSectionEndsTheWalk) {
  // The last record's offset points far past the end of the file: everything before it, and the
  // record itself when it fits, is kept.
  std::string records = GroupRecord("POINT", 1) + IntRecord("USED", 1, 3);
  std::string last = IntRecord("RATE", 1, 60);
  // Index 2 + 4 is the low byte of the offset, after length, group and name. The bytes FF 7F make
  // it 32767, while the record's own data still lie inside the section.
  last[2 + 4] = '\xFF';
  last[2 + 4 + 1] = '\x7F';
  VC3DParameterSection section;
  ASSERT_EQ(ReadSection(RawSection(records + last + "\x05\x01garbage"), section), 0);
  EXPECT_EQ(section.FindParameter("POINT", "RATE")->GetInt(0), 60);

  // A record whose data runs past the start of the data section is dropped.
  C3DTestWriter writer;
  writer.AddGroup("POINT");
  writer.AddInts("POINT", "USED", {3});
  std::string file = writer.Write();
  std::string big;
  big += static_cast<char>(6);
  big += '\x01';
  big += "LABELS";
  big += std::string("\xFF\x7F", 2);
  big += std::string("\xFF\x02\xFF\xFF", 4);  // characters 255 x 255
  // The USED record ends 4 + 2 + 4 + 1 = 11 bytes after the start of its name. The new record
  // written there claims 255 x 255 = 65025 characters; it is left out without failing the read,
  // and USED before it stays.
  const size_t at = file.find("USED") + 4 + 2 + 4 + 1;
  file.replace(at, big.size(), big);
  ASSERT_EQ(ReadSection(file, section), 0);
  EXPECT_EQ(section.FindParameter("POINT", "LABELS"), nullptr);
  EXPECT_EQ(section.FindParameter("POINT", "USED")->GetInt(0), 3);
}

TEST(VC3DParameterSection, OverlongDescriptionIsCutAtTheRecordEnd) {
  std::string group = GroupRecord("POINT", 1);
  group.back() = '\x40';  // claims 64 bytes of description; the offset says none follow
  VC3DParameterSection section;
  ASSERT_EQ(ReadSection(RawSection(group + IntRecord("USED", 1, 12)), section), 0);
  // An offset of 3 leaves 3 - 2 - 1 = 0 bytes for the text, and the offset outranks the length
  // byte. Trusting the 64 would swallow the USED record that follows.
  EXPECT_EQ(section.groups()[0]->description, "");
  EXPECT_EQ(section.FindParameter("POINT", "USED")->GetInt(0), 12);
}

// Some writers leave out a parameter's description-length byte; the record's offset then ends
// where its data end. A group's record has no such leeway.
TEST(VC3DParameterSection, AParameterWithoutItsDescriptionByteEndsWithItsData) {
  std::string bare = IntRecord("USED", 1, 12);
  bare.pop_back();       // no description-length byte
  bare[2 + 4] = '\x06';  // offset: itself, type, dimension count and the value
  std::string scale = IntRecord("SCALE", 1, 3);
  VC3DParameterSection section;
  ASSERT_EQ(ReadSection(RawSection(GroupRecord("POINT", 1) + bare + scale), section), 0);
  EXPECT_EQ(section.FindParameter("POINT", "USED")->GetInt(0), 12);
  EXPECT_EQ(section.FindParameter("POINT", "USED")->description, "");
  EXPECT_EQ(section.FindParameter("POINT", "SCALE")->GetInt(0), 3) << "the next record follows";
  ASSERT_EQ(ReadSection(RawSection(GroupRecord("POINT", 1) + bare), section), 0) << "as the last";
  EXPECT_EQ(section.FindParameter("POINT", "USED")->GetInt(0), 12);

  std::string bare_group = GroupRecord("POINT", 1);
  bare_group.pop_back();
  // An offset of 2 covers the offset word alone. For a group this is refused, so the smallest
  // offset a group can have, apart from the end mark 0, is 3.
  bare_group[2 + 5] = '\x02';
  EXPECT_EQ(ReadSection(RawSection(bare_group + IntRecord("USED", 1, 12)), section),
            VC3DParameterSection::kBadRecord);
}

TEST(VC3DParameterSection, MalformedRecordsAreRefused) {
  struct Case {
    const char* what;
    std::string records;
  };
  std::string bad_type = IntRecord("USED", 1, 1);
  bad_type[2 + 4 + 2] = '\x03';
  std::string too_many_dimensions = IntRecord("USED", 1, 1);
  too_many_dimensions[2 + 4 + 3] = '\x08';
  std::string negative_dimensions = IntRecord("USED", 1, 1);
  negative_dimensions[2 + 4 + 3] = '\x90';
  std::string name_length_min = IntRecord("USED", 1, 1);
  // The length byte is signed, and -128 has no positive counterpart in eight bits, so it cannot be
  // turned into a usable length.
  name_length_min[0] = '\x80';
  std::string offset_into_itself = IntRecord("USED", 1, 1);
  offset_into_itself[2 + 4] = '\x02';
  std::string huge = "\x04\x01HUGE";
  // Type 4 with seven dimensions of 255 asks for 4 x 255^7 bytes, about 2.8e17. That is far beyond
  // 32 bits, so a size worked out in a narrower type could wrap to something that seems to fit.
  huge += std::string("\x00\x00\x04\x07\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 11);  // last record
  const Case cases[] = {
      {"id 0", GroupRecord("POINT", 1) + IntRecord("USED", 0, 1)},
      {"type 3", GroupRecord("POINT", 1) + bad_type},
      {"8 dimensions", GroupRecord("POINT", 1) + too_many_dimensions},
      {"negative dimension count", GroupRecord("POINT", 1) + negative_dimensions},
      {"name length -128", GroupRecord("POINT", 1) + name_length_min},
      {"offset inside the record", GroupRecord("POINT", 1) + offset_into_itself},
      {"data larger than the file", GroupRecord("POINT", 1) + huge},
  };
  for (const Case& c : cases) {
    VC3DParameterSection section;
    EXPECT_EQ(ReadSection(RawSection(c.records), section), VC3DParameterSection::kBadRecord)
        << c.what;
    // The POINT record before the bad one was well formed, yet it is not kept: a refused section
    // holds no groups at all.
    EXPECT_TRUE(section.groups().empty()) << c.what;
  }
}

TEST(VC3DParameterSection, BadFilesAreRefused) {
  const std::string good = RawSection(GroupRecord("POINT", 1));
  VC3DParameterSection section;
  ASSERT_EQ(ReadSection(good, section), 0);

  std::string wrong_key = good;
  wrong_key[1] = 0x51;
  EXPECT_EQ(ReadSection(wrong_key, section), VC3DParameterSection::kBadFile);
  EXPECT_EQ(ReadSection(RawSection(GroupRecord("POINT", 1), 'X'), section),
            VC3DParameterSection::kBadFile);
  std::string beyond = good;
  // Block 100 would start at 99 x 512 = 50688, far behind the 1536 bytes of this file.
  beyond[0] = 100;
  EXPECT_EQ(ReadSection(beyond, section), VC3DParameterSection::kBadFile);
  EXPECT_EQ(ReadSection(good.substr(0, 3), section), VC3DParameterSection::kBadFile);

  // The section's own key byte is not checked: some writers leave it 0.
  std::string no_section_key = good;
  no_section_key[513] = 0;
  EXPECT_EQ(ReadSection(no_section_key, section), VC3DParameterSection::kOk);
}

TEST(VC3DParameterSection, ProgressAfterEveryRecord) {
  C3DTestWriter writer;
  writer.AddGroup("POINT");
  writer.AddGroup("ANALOG");
  writer.AddInts("POINT", "USED", {1});
  VC3DParameterSection section;
  VC3DMemoryInput input(writer.Write());
  int calls = 0;
  ASSERT_EQ(section.Read(input, [&] { ++calls; }), 0);
  // Two groups and one parameter: the callback runs once per record, whichever kind it is.
  EXPECT_EQ(calls, 3);
}

}  // namespace
