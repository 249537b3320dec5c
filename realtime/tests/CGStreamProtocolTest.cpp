// The CG stream's packets and items, written and read byte for byte: the requests the client
// sends, each item kind read back, skipping by length, and packets that lie about their sizes.

#include <gtest/gtest.h>

#include <vector>

#include "realtime/CGStreamBuffers.h"
#include "realtime/CGStreamItems.h"
#include "realtime/tests/CGStreamBytes.h"

namespace cgstream_protocol_test {

using namespace QuelmCGStream;
using namespace cgbytes;

namespace {

Bytes Written(std::initializer_list<const VItem*> items) {
  VBufferWriter writer(nullptr);
  {
    VSectionWriter packet(writer, kPacketMagic);
    for (const VItem* item : items) WriteItem(writer, *item);
  }
  return writer.GetBytes();
}

// The item types of a packet in the order ForEachItem hands them over, reading nothing.
std::vector<uint32_t> TypesOf(const Bytes& packet, EPacketResult* result = nullptr) {
  VBufferReader reader(nullptr);
  reader.SetPacket(packet);
  std::vector<uint32_t> types;
  const EPacketResult r = ForEachItem(reader, [&](uint32_t type) {
    types.push_back(type);
    return true;
  });
  if (result != nullptr) *result = r;
  return types;
}

TEST(CGStreamProtocol, TheClientsRequestsAreByteForByteTheStreamsOwn) {
  const VObjectEnums wanted{9, 1, 6, 2, 5};  // written in ascending order
  const VRequestFrame request;
  const Bytes first = Written({&wanted, &request});
  const Bytes expected_first = {
      0x01, 0x00, 0x2B, 0x1A, 41, 0, 0, 0,  // magic, payload length
      0xA1, 0x86, 0x01, 0x00, 24, 0, 0, 0,  // item 100001, 24 bytes
      5,    0,    0,    0,    1,  0, 0, 0,    2,    0,    0,    0, 5, 0, 0, 0, 6,
      0,    0,    0,    9,    0,  0, 0, 0xA2, 0x86, 0x01, 0x00, 1, 0, 0, 0, 0,  // item 100002, its
                                                                                // byte
  };
  EXPECT_EQ(first, expected_first);
  EXPECT_EQ(first.size(), 49u);

  const Bytes later = Written({&request});
  const Bytes expected_later = {0x01, 0x00, 0x2B, 0x1A, 9, 0, 0, 0, 0xA2,
                                0x86, 0x01, 0x00, 1,    0, 0, 0, 0};
  EXPECT_EQ(later, expected_later);
}

TEST(CGStreamProtocol, EachItemKindReadsWhatTheServerWrote) {
  const Bytes packet =
      Packet({StreamInfo(1350000), SubjectInfo(3, "Walker"), FrameInfo(42), LabeledRecons(7, 100.5),
              GlobalSegments(-5.25), ObjectEnums({2, 1, 2})});
  VBufferReader reader(nullptr);
  reader.SetPacket(packet);
  VStreamInfo stream;
  VSubjectInfo subject;
  VFrameInfo frame;
  VLabeledRecons recons;
  VGlobalSegments segments;
  VObjectEnums offered;
  const EPacketResult result = ForEachItem(reader, [&](uint32_t type) {
    switch (type) {
      case kStreamInfo:
        return stream.Read(reader);
      case kSubjectInfo:
        return subject.Read(reader);
      case kFrameInfo:
        return frame.Read(reader);
      case kLabeledRecons:
        return recons.Read(reader);
      case kGlobalSegments:
        return segments.Read(reader);
      case kObjectEnums:
        return offered.Read(reader);
      default:
        return false;
    }
  });
  ASSERT_EQ(result, EPacketResult::kOk);
  EXPECT_EQ(stream.period, 1350000);
  EXPECT_EQ(subject.subject_id, 3u);
  EXPECT_EQ(subject.name, "Walker");
  ASSERT_EQ(subject.segments.size(), 1u);
  EXPECT_EQ(subject.segments[0].name, "Pelvis");
  EXPECT_EQ(subject.segments[0].bounds[5], 30.f);
  ASSERT_EQ(subject.markers.size(), 1u);
  EXPECT_EQ(subject.markers[0].name, "LASI");
  ASSERT_EQ(subject.attachments.size(), 1u);
  EXPECT_EQ(subject.attachments[0].segment_id, 1u);
  EXPECT_EQ(frame.frame_number, 42u);
  ASSERT_EQ(recons.recons.size(), 1u);
  EXPECT_EQ(recons.recons[0].marker_id, 7u);
  EXPECT_EQ(recons.recons[0].position[2], 301.5);
  EXPECT_EQ(recons.recons[0].reserved_c, 0xCCCCCCCCu);
  ASSERT_EQ(segments.segments.size(), 1u);
  EXPECT_EQ(segments.segments[0].origin[0], -5.25);
  EXPECT_EQ(segments.segments[0].rotation[4], 1.0);
  EXPECT_EQ(offered.types, (std::set<uint32_t>{1, 2}));  // duplicates collapse

  // Written back, each item gives the same bytes.
  EXPECT_EQ(Written({&stream, &subject, &frame, &recons, &segments}),
            Packet({StreamInfo(1350000), SubjectInfo(3, "Walker"), FrameInfo(42),
                    LabeledRecons(7, 100.5), GlobalSegments(-5.25)}));
}

TEST(CGStreamProtocol, ItemsAreSkippedThroughTheirLengthWhateverTheirReaderTook) {
  struct Case {
    const char* what;
    Bytes packet;
    std::vector<uint32_t> types;
    EPacketResult result;
  };
  Bytes surplus = SubjectInfo(1, "S");
  surplus[4] += 3;  // the length promises three bytes more than the fields
  surplus.insert(surplus.end(), {0xAA, 0xBB, 0xCC});
  const Case cases[] = {
      {"an empty packet", Packet({}), {}, EPacketResult::kOk},
      {"an unknown item of length 0",
       Packet({Item(77, {}), FrameInfo(1)}),
       {77, 5},
       EPacketResult::kOk},
      {"an unknown item with a body",
       Packet({Item(1234, {1, 2, 3}), FrameInfo(1)}),
       {1234, 5},
       EPacketResult::kOk},
      {"surplus bytes after a subject",
       Packet({surplus, FrameInfo(1)}),
       {2, 5},
       EPacketResult::kOk},
      {"a wrong magic", Section(0x1A2B0002u, FrameInfo(1)), {}, EPacketResult::kBadMagic},
      {"an item header cut by the payload's end",
       Packet({FrameInfo(1), Bytes{5, 0, 0}}),
       {5},
       EPacketResult::kMalformed},
  };
  for (const Case& c : cases) {
    EPacketResult result;
    EXPECT_EQ(TypesOf(c.packet, &result), c.types) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
  }
  // An item whose length reaches past the packet is malformed, however the packet is cut.
  Bytes long_item = Packet({FrameInfo(9)});
  long_item[12] = 200;
  EPacketResult result;
  EXPECT_TRUE(TypesOf(long_item, &result).empty());
  EXPECT_EQ(result, EPacketResult::kMalformed);
  // So is a packet whose length reaches past what was received.
  Bytes short_packet = Packet({FrameInfo(9)});
  short_packet[4] = 100;
  EXPECT_TRUE(TypesOf(short_packet, &result).empty());
  EXPECT_EQ(result, EPacketResult::kMalformed);
}

TEST(CGStreamProtocol, ReadsStopAtTheEndOfThePacketNeverAllocatingWhatItCannotHold) {
  // A subject with three empty lists is just an id and a name.
  Bytes bare;
  U32(bare, 4);
  Str(bare, "Bare");
  U32(bare, 0);
  U32(bare, 0);
  U32(bare, 0);
  VBufferReader reader(nullptr);
  reader.SetPacket(bare);
  VSubjectInfo subject;
  subject.markers.resize(3);
  EXPECT_TRUE(subject.Read(reader));
  EXPECT_EQ(subject.name, "Bare");
  EXPECT_TRUE(subject.segments.empty() && subject.markers.empty() && subject.attachments.empty());

  // A count that promises more records than the packet holds: the records that fit are read,
  // then the read fails. A count near 2^32 allocates nothing for the missing records.
  for (uint32_t count : {3u, 0xFFFFFFFFu}) {
    Bytes recons = LabeledRecons(1, 1.0);
    Bytes body(recons.begin() + 8, recons.end());
    body[0] = static_cast<uint8_t>(count);
    body[1] = body[2] = body[3] = static_cast<uint8_t>(count >> 8);
    reader.SetPacket(body);
    VLabeledRecons read;
    EXPECT_FALSE(read.Read(reader)) << count;
    EXPECT_EQ(read.recons.size(), 1u) << count;
    EXPECT_EQ(read.recons[0].position[1], 2.0);
  }

  // A string whose count passes the end is not read, and the cursor stays before it.
  Bytes text;
  U32(text, 50);
  text.insert(text.end(), {'a', 'b'});
  reader.SetPacket(text);
  std::string s = "kept";
  EXPECT_FALSE(reader.ReadString(s));
  EXPECT_EQ(s, "kept");
  EXPECT_EQ(reader.GetCursor(), 0u);

  // Every field kind fails rather than read past the end.
  reader.SetPacket({1, 2, 3});
  uint32_t u32 = 0;
  int64_t i64 = 0;
  uint8_t u8 = 0;
  EXPECT_FALSE(reader.ReadUInt32(u32));
  EXPECT_FALSE(reader.ReadInt64(i64));
  EXPECT_TRUE(reader.ReadUInt8(u8));
  EXPECT_EQ(u8, 1);
}

TEST(CGStreamProtocol, SectionHeadersThatDoNotFitLeaveAnEmptySection) {
  VBufferReader reader(nullptr);
  reader.SetPacket({0x05, 0x00});
  {
    VSectionReader section(reader);
    EXPECT_EQ(section.GetType(), 0u);
    EXPECT_FALSE(section.IsComplete());
    EXPECT_EQ(section.GetStart(), section.GetEnd());
  }
  reader.SetPacket({0x05, 0x00, 0x00, 0x00, 0x01});
  {
    VSectionReader section(reader);
    EXPECT_EQ(section.GetType(), 5u);
    EXPECT_FALSE(section.IsComplete());
  }
  // A length near 2^32 does not wrap around to a small end.
  reader.SetPacket({0x05, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2});
  {
    VSectionReader section(reader);
    EXPECT_FALSE(section.IsComplete());
    EXPECT_EQ(section.GetEnd(), 10u);
  }
}

}  // namespace

}  // namespace cgstream_protocol_test
