// The real-time record buffer: records carved one after the other, wrapping to the start of the
// block, never overwriting the newest or the acquired record, and the scan of a record's fields.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "realtime/VRtFieldMemoryManager.h"

namespace {

// A payload of fields: each (kind, data bytes) becomes size, kind, data.
std::vector<uint8_t> Fields(std::initializer_list<std::pair<uint32_t, uint32_t>> fields) {
  std::vector<uint8_t> bytes;
  for (auto [kind, data] : fields) {
    const uint32_t size = 8 + data;
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&size),
                 reinterpret_cast<const uint8_t*>(&size) + 4);
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&kind),
                 reinterpret_cast<const uint8_t*>(&kind) + 4);
    bytes.insert(bytes.end(), data, static_cast<uint8_t>(kind + 0x40));
  }
  return bytes;
}

class RtFieldMemoryManagerTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kBlock = 1024;

  // Reserves, fills with the marker byte and commits a record of n bytes; its payload or null.
  uint8_t* Put(uint32_t n, uint8_t marker) {
    uint8_t* payload = nullptr;
    if (!buffer_.Reserve(payload, n)) return nullptr;
    std::memset(payload, marker, n);
    uint8_t* kept = payload;
    EXPECT_TRUE(buffer_.Commit(payload));
    EXPECT_EQ(payload, nullptr);
    return kept;
  }

  // The consumer takes the newest record and checks it is whole.
  void ExpectNewestIs(uint32_t n, uint8_t marker) {
    const VRtField* record = nullptr;
    ASSERT_TRUE(buffer_.Acquire(record));
    ASSERT_EQ(record->GetPayloadLength(), n);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(record->GetPayload()[i], marker) << i;
    EXPECT_TRUE(buffer_.Release(record));
  }

  std::vector<uint8_t> storage_ = std::vector<uint8_t>(kBlock + 8);
  VRtFieldMemoryManager buffer_{kBlock, storage_.data()};
};

TEST_F(RtFieldMemoryManagerTest, RecordsFollowTheNewestAndWrapToTheStartOfTheBlock) {
  buffer_.SetAcquireWait(0);
  uint8_t* first = Put(100, 1);
  ASSERT_NE(first, nullptr);
  uint8_t* second = Put(150, 2);
  ASSERT_NE(second, nullptr);
  EXPECT_GT(second, first + 100);  // carved after the first, past its header
  ExpectNewestIs(150, 2);

  // Variable sizes, many times round the block: each record lies whole inside the block.
  std::vector<uint8_t*> starts;
  for (uint32_t i = 0; i < 60; ++i) {
    const uint32_t n = 37 + (i * 53) % 300;
    uint8_t* payload = Put(n, static_cast<uint8_t>(i));
    ASSERT_NE(payload, nullptr) << i;
    EXPECT_GE(payload, storage_.data());
    EXPECT_LE(payload + n, storage_.data() + storage_.size());
    ExpectNewestIs(n, static_cast<uint8_t>(i));
    starts.push_back(payload);
  }
  // It wrapped: some later record starts before an earlier one.
  bool wrapped = false;
  for (size_t i = 1; i < starts.size(); ++i) wrapped = wrapped || starts[i] < starts[i - 1];
  EXPECT_TRUE(wrapped);
}

TEST_F(RtFieldMemoryManagerTest, TheAcquiredRecordIsNeverOverwritten) {
  buffer_.SetAcquireWait(0);
  ASSERT_NE(Put(200, 0xA1), nullptr);
  const VRtField* held = nullptr;
  ASSERT_TRUE(buffer_.Acquire(held));

  // The producer goes round the block many times while the consumer holds its record.
  for (uint32_t i = 0; i < 100; ++i) {
    const uint32_t n = 50 + (i * 31) % 200;
    uint8_t* payload = nullptr;
    if (!buffer_.Reserve(payload, n)) continue;  // no room without the held record: skipped
    std::memset(payload, 0x5A, n);
    EXPECT_TRUE(buffer_.Commit(payload));
  }
  for (uint32_t i = 0; i < 200; ++i) ASSERT_EQ(held->GetPayload()[i], 0xA1) << i;

  // Another consumer record than the held one is refused; releasing it frees the room.
  const VRtField* other = nullptr;
  EXPECT_FALSE(buffer_.Acquire(other));
  EXPECT_FALSE(buffer_.Release(other));
  EXPECT_TRUE(buffer_.Release(held));
  EXPECT_EQ(held, nullptr);
}

TEST_F(RtFieldMemoryManagerTest, ReservationsFailWhenNoRoomCanBeMadeAndCancelGivesTheRoomBack) {
  buffer_.SetAcquireWait(0);
  uint8_t* payload = nullptr;
  // Sizes from the wire: near the 32-bit limit they must not pass as small.
  for (uint32_t n : {kBlock, 0xFFFFFFFFu, 0xFFFFFFFFu - 40, 0x80000000u}) {
    EXPECT_FALSE(buffer_.Reserve(payload, n)) << n;
  }
  ASSERT_TRUE(buffer_.Reserve(payload, 600));
  uint8_t* again = nullptr;
  EXPECT_FALSE(buffer_.Reserve(again, 10));  // one reservation at a time
  uint8_t* stranger = payload + 1;
  EXPECT_FALSE(buffer_.Cancel(stranger));
  EXPECT_FALSE(buffer_.Commit(stranger));
  uint8_t* cancelled = payload;
  EXPECT_TRUE(buffer_.Cancel(payload));
  EXPECT_EQ(payload, nullptr);
  const VRtField* record = nullptr;
  EXPECT_FALSE(buffer_.Acquire(record));  // nothing committed

  // The cancelled room is whole again.
  ASSERT_TRUE(buffer_.Reserve(payload, 900));
  EXPECT_EQ(payload, cancelled);
  ASSERT_TRUE(buffer_.Commit(payload));
  // With the newest record taking most of the block, no second record of that size fits.
  EXPECT_FALSE(buffer_.Reserve(payload, 900));
}

TEST_F(RtFieldMemoryManagerTest, AConsumerWaitsOnlyForANewerRecord) {
  buffer_.SetAcquireWait(0);
  const VRtField* record = nullptr;
  EXPECT_FALSE(buffer_.Acquire(record));
  Put(10, 1);
  ASSERT_TRUE(buffer_.Acquire(record));
  EXPECT_FALSE(buffer_.Acquire(record));  // it holds the newest already
  Put(20, 2);
  ASSERT_TRUE(buffer_.Acquire(record));  // the held record changes to the newer one
  EXPECT_EQ(record->GetPayloadLength(), 20u);
  EXPECT_TRUE(buffer_.Release(record));
}

TEST(RtField, ParseFindsTheLastFieldOfEachKindAndStopsAtBadSizes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> payload;
    int type0, type1, type2;  // offsets of the fields found, -1 for none
  };
  std::vector<uint8_t> oversize = Fields({{1, 4}, {2, 4}});
  oversize[12] = 200;  // the second field claims more than the rest
  std::vector<uint8_t> zero = Fields({{0, 0}, {1, 4}});
  zero[0] = 0;  // a field of size 0 would never move the scan
  const Case cases[] = {
      {"all three kinds", Fields({{0, 4}, {1, 16}, {2, 1}}), 0, 12, 36},
      {"a last field of 8 bytes is not scanned", Fields({{0, 4}, {2, 0}}), 0, -1, -1},
      {"a later field of a kind wins", Fields({{1, 4}, {7, 2}, {1, 8}}), -1, 22, -1},
      {"8 bytes or less hold no field", Fields({{1, 0}}), -1, -1, -1},
      {"a field beyond the rest ends the scan", oversize, -1, 0, -1},
      {"a field smaller than its header ends the scan", zero, -1, -1, -1},
      {"an empty payload", {}, -1, -1, -1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> storage(512);
    VRtFieldMemoryManager buffer(static_cast<uint32_t>(storage.size()), storage.data());
    uint8_t* payload = nullptr;
    ASSERT_TRUE(buffer.Reserve(payload, static_cast<uint32_t>(c.payload.size())));
    if (!c.payload.empty()) std::memcpy(payload, c.payload.data(), c.payload.size());
    const uint8_t* start = payload;
    ASSERT_TRUE(buffer.Commit(payload));
    const VRtField* record = nullptr;
    buffer.SetAcquireWait(0);
    ASSERT_TRUE(buffer.Acquire(record));
    EXPECT_TRUE(record->IsParsed());
    const uint8_t* field = nullptr;
    auto offset = [&](bool found) { return found ? static_cast<int>(field - start) : -1; };
    EXPECT_EQ(offset(record->GetType0Field(field)), c.type0) << c.what;
    EXPECT_EQ(offset(record->GetAnalogueField(field)), c.type1) << c.what;
    EXPECT_EQ(offset(record->GetType2Field(field)), c.type2) << c.what;
  }
}

TEST(RtFieldMemoryManager, OwnsItsBlockWhenNoneIsGiven) {
  VRtFieldMemoryManager buffer;
  EXPECT_EQ(buffer.GetBlockSize(), 0x800000u);
  uint8_t* payload = nullptr;
  ASSERT_TRUE(buffer.Reserve(payload, 0x700000));
  payload[0x6FFFFF] = 1;
  EXPECT_TRUE(buffer.Commit(payload));
}

}  // namespace
