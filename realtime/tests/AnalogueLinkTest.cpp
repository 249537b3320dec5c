// The hardware unit's analogue link: the analogue field checked against its size and stored frame
// by frame, the receiver reading packets into the record buffer from a loopback fake unit, and
// the ends of a connection (by request, lost, stopped inside a packet).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/testkit/LoopbackPeer.h"
#include "realtime/VAnalogueFrameStore.h"
#include "realtime/VErrorHandler.h"
#include "realtime/VRTAnalogueLink.h"
#include "realtime/VRTKernwickConnector.h"
#include "realtime/VRTVADProcessor.h"
#include "realtime/VRtFieldMemoryManager.h"
#include "realtime/tests/RealTimeTestSupport.h"

namespace {

using rttest::kWait;

void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// One mezzanine block: c channels, the sample count word s, and the samples it carries (frame f,
// channel k holds base + 100 f + k).
struct SBlockDesc {
  uint16_t channels;
  uint32_t sample_word;
  uint32_t frames_carried;
  int16_t base = 0;
};

std::vector<uint8_t> Block(const SBlockDesc& desc) {
  std::vector<uint8_t> bytes;
  PutU16(bytes, 0xBEEF);
  PutU16(bytes, desc.channels);
  PutU32(bytes, desc.sample_word);
  for (uint32_t f = 0; f < desc.frames_carried; ++f) {
    for (uint16_t k = 0; k < desc.channels; ++k)
      PutU16(bytes, static_cast<uint16_t>(desc.base + 100 * f + k));
  }
  return bytes;
}

// A field of the kind around the data.
std::vector<uint8_t> Field(uint32_t kind, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes;
  PutU32(bytes, static_cast<uint32_t>(8 + data.size()));
  PutU32(bytes, kind);
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

// The analogue field: the mezzanine count, the block sizes (as given, or the real ones), the
// blocks.
std::vector<uint8_t> AnalogueField(uint32_t mezzanines, const std::vector<SBlockDesc>& descs,
                                   std::vector<uint32_t> sizes = {}) {
  std::vector<std::vector<uint8_t>> blocks;
  for (const SBlockDesc& desc : descs) blocks.push_back(Block(desc));
  std::vector<uint8_t> data;
  PutU32(data, mezzanines);
  for (size_t k = 0; k < blocks.size(); ++k)
    PutU32(data, k < sizes.size() ? sizes[k] : static_cast<uint32_t>(blocks[k].size()));
  for (const auto& block : blocks) data.insert(data.end(), block.begin(), block.end());
  return Field(1, data);
}

// A packet on the wire: the length, then the fields.
std::vector<uint8_t> Packet(const std::vector<std::vector<uint8_t>>& fields) {
  std::vector<uint8_t> payload;
  for (const auto& field : fields) payload.insert(payload.end(), field.begin(), field.end());
  std::vector<uint8_t> bytes;
  PutU32(bytes, static_cast<uint32_t>(payload.size()));
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

class RecordingErrors : public VErrorHandler {
 public:
  void Report(const std::string& text) override {
    std::lock_guard guard(lock_);
    texts_.push_back(text);
  }
  std::vector<std::string> Texts() {
    std::lock_guard guard(lock_);
    return texts_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> texts_;
};

// Passes records on to the analogue processor and counts them, so a test can wait for a packet.
class CountingProcessor : public VRtFieldProcessor {
 public:
  explicit CountingProcessor(VRtFieldProcessor& inner) : inner_(inner) {}
  bool ProcessRecord(const VRtField& record) override {
    const bool accepted = inner_.ProcessRecord(record);
    std::lock_guard guard(lock_);
    ++count_;
    changed_.notify_all();
    return accepted;
  }
  bool WaitForCount(int count) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(kWait),
                             [&] { return count_ >= count; });
  }

 private:
  VRtFieldProcessor& inner_;
  std::mutex lock_;
  std::condition_variable changed_;
  int count_ = 0;
};

class RecordingConnector : public VRTKernwickConnector {
 public:
  using VRTKernwickConnector::VRTKernwickConnector;
  void OnDisconnected() override { ends.push_back("disconnected"); }
  void OnConnectionLost() override { ends.push_back("lost"); }
  std::vector<std::string> ends;
};

// ---------------------------------------------------------------- the analogue field

class AnalogueProcessorTest : public ::testing::Test {
 protected:
  // Processes a bare field (no record around it).
  bool Process(const std::vector<uint8_t>& field) {
    return processor_.ProcessAnalogue(field.data());
  }

  RecordingErrors errors_;
  VAnalogueFrameStore store_;
  VRTVADProcessor processor_{errors_, store_};
};

TEST_F(AnalogueProcessorTest, OneMezzanineStoresItsFramesChannelZeroFirst) {
  // 24 channels and a sample count word of 2400: 24 frames of 24 samples.
  ASSERT_TRUE(Process(AnalogueField(1, {{24, 2400, 24}})));
  EXPECT_EQ(store_.GetChannelCount(), 24);
  ASSERT_EQ(store_.GetFillCount(), 24);
  const std::vector<int16_t> first = store_.GetFrame(0);
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(first[23], 23);
  EXPECT_EQ(first[24], 0);  // columns past the channels stay empty
  EXPECT_EQ(store_.GetFrame(23)[5], 2305);
  EXPECT_TRUE(store_.GetFrame(24).empty());
  // The word is divided by 100 without rounding: 199 gives one frame.
  ASSERT_TRUE(Process(AnalogueField(1, {{2, 199, 1, -7}})));
  EXPECT_EQ(store_.GetChannelCount(), 2);
  EXPECT_EQ(store_.GetFillCount(), 25);
  EXPECT_EQ(store_.GetFrame(24)[0], -7);
  EXPECT_EQ(store_.GetFrame(24)[1], -6);
  EXPECT_TRUE(errors_.Texts().empty());
}

TEST_F(AnalogueProcessorTest, AFullStoreDropsFurtherFramesAndKeepsAccepting) {
  ASSERT_TRUE(Process(AnalogueField(1, {{1, 99900, 999}})));
  ASSERT_EQ(store_.GetFillCount(), 999);
  ASSERT_TRUE(Process(AnalogueField(1, {{1, 300, 3, 5}})));
  EXPECT_EQ(store_.GetFillCount(), VAnalogueFrameStore::kMaxFrames);
  EXPECT_EQ(store_.GetFrame(999)[0], 5);  // the first frame of the packet found the last row
  ASSERT_TRUE(Process(AnalogueField(1, {{1, 100, 1, 77}})));
  EXPECT_EQ(store_.GetFillCount(), VAnalogueFrameStore::kMaxFrames);
  EXPECT_EQ(store_.GetFrame(999)[0], 5);
}

TEST_F(AnalogueProcessorTest, TwoMezzaninesAreMergedButNotStored) {
  ASSERT_TRUE(Process(AnalogueField(2, {{3, 200, 2}, {2, 200, 2, 50}})));
  EXPECT_EQ(store_.GetFillCount(), 0);
  EXPECT_EQ(store_.GetChannelCount(), 0);
  EXPECT_TRUE(errors_.Texts().empty());
}

// Boards without channels hold no samples: the field is taken without copying anything, however
// large its count word, and the store is left as it was.
TEST_F(AnalogueProcessorTest, TwoMezzaninesWithoutChannelsAreTakenWithNothingToMerge) {
  const std::vector<std::vector<SBlockDesc>> cases = {
      {{0, 100, 0}, {0, 100, 0}},
      {{0, 0xFFFFFFFF, 0}, {0, 0xFFFFFFFF, 0}},
      {{0, 200, 0}, {2, 200, 2, 50}},
      {{3, 300, 3}, {0, 300, 0}},
  };
  for (const auto& blocks : cases) {
    SCOPED_TRACE(blocks[0].sample_word);
    EXPECT_TRUE(Process(AnalogueField(2, blocks)));
    EXPECT_EQ(store_.GetFillCount(), 0);
    EXPECT_TRUE(errors_.Texts().empty());
  }
}

// Each malformed field is refused with its text, and the store is left as it was.
TEST_F(AnalogueProcessorTest, AFieldThatDoesNotHoldWhatItDeclaresIsRefused) {
  struct SCase {
    const char* what;
    std::vector<uint8_t> field;
    const char* text;
  };
  const std::vector<SCase> cases = {
      {"no mezzanine", AnalogueField(0, {}), VRTVADProcessor::kTextBadMezzanineCount},
      {"three mezzanines", AnalogueField(3, {{1, 100, 1}, {1, 100, 1}, {1, 100, 1}}),
       VRTVADProcessor::kTextBadMezzanineCount},
      {"no mezzanine count", Field(1, {}), VRTVADProcessor::kTextBadAnalogueField},
      {"block sizes missing", Field(1, {2, 0, 0, 0}), VRTVADProcessor::kTextBadAnalogueField},
      {"block beyond the field", AnalogueField(1, {{1, 100, 1}}, {4000}),
       VRTVADProcessor::kTextBadAnalogueField},
      {"block shorter than its header", AnalogueField(1, {{1, 100, 1}}, {4}),
       VRTVADProcessor::kTextBadAnalogueField},
      {"more frames than samples", AnalogueField(1, {{4, 1000, 2}}),
       VRTVADProcessor::kTextBadAnalogueField},
      {"second block short", AnalogueField(2, {{1, 300, 3}, {1, 300, 2}}),
       VRTVADProcessor::kTextBadAnalogueField},
      {"65 channels", AnalogueField(1, {{65, 100, 1}}), VRTVADProcessor::kTextTooManyChannels},
      {"huge count word", AnalogueField(1, {{64, 0xFFFFFFFF, 1}}),
       VRTVADProcessor::kTextBadAnalogueField},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = errors_.Texts().size();
    EXPECT_FALSE(Process(c.field));
    ASSERT_EQ(errors_.Texts().size(), before + 1);
    EXPECT_EQ(errors_.Texts().back(), c.text);
  }
  EXPECT_EQ(store_.GetFillCount(), 0);
}

TEST_F(AnalogueProcessorTest, ARecordWithoutAnAnalogueFieldIsRefused) {
  VRtFieldMemoryManager buffer(4096);
  buffer.SetAcquireWait(0);
  const std::vector<std::vector<uint8_t>> payloads = {Field(2, {1, 2, 3}),
                                                      AnalogueField(1, {{1, 100, 1, 9}})};
  std::vector<bool> results;
  for (const auto& bytes : payloads) {
    uint8_t* payload = nullptr;
    ASSERT_TRUE(buffer.Reserve(payload, static_cast<uint32_t>(bytes.size())));
    std::memcpy(payload, bytes.data(), bytes.size());
    ASSERT_TRUE(buffer.Commit(payload));
    const VRtField* record = nullptr;
    ASSERT_TRUE(buffer.Acquire(record));
    results.push_back(processor_.ProcessRecord(*record));
    ASSERT_TRUE(buffer.Release(record));
  }
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
  EXPECT_EQ(store_.GetFrame(0)[0], 9);
  EXPECT_TRUE(errors_.Texts().empty());
}

// ---------------------------------------------------------------- the link

class AnalogueLinkTest : public plat::testkit::Fixture {
 protected:
  void TearDown() override {
    link_.StopIfRunning();
    peer_.close_client();
    rttest::WaitForThreadsToEnd(threads_);
    Fixture::TearDown();
  }

  bool Send(const std::vector<uint8_t>& bytes) { return peer_.send(bytes); }
  bool WaitIdle() { return connector_.GetIdleEvent().Wait(kWait); }

  plat::testkit::LoopbackPeer peer_;
  size_t threads_ = rttest::LiveThreads();
  RecordingErrors errors_;
  VAnalogueFrameStore store_;
  VRtFieldMemoryManager buffer_{4096};
  VRTVADProcessor processor_{errors_, store_};
  CountingProcessor counting_{processor_};
  RecordingConnector connector_{buffer_, counting_, peer_.port()};
  VRTAnalogueLink link_{connector_, processor_, errors_};
};

TEST_F(AnalogueLinkTest, TheHardwareUnitsPortIs8512UnlessGiven) {
  VRTKernwickConnector connector(buffer_, processor_);
  EXPECT_EQ(connector.GetPort(), 8512);
  EXPECT_EQ(connector_.GetPort(), peer_.port());
}

TEST_F(AnalogueLinkTest, StartAndStopReportMisuseAndFailureWithoutChangingState) {
  EXPECT_FALSE(link_.Stop());
  peer_.stop_listening();
  EXPECT_FALSE(link_.Start("127.0.0.1"));
  EXPECT_FALSE(link_.IsRunning());
  EXPECT_EQ(errors_.Texts(), (std::vector<std::string>{VRTAnalogueLink::kTextNotRunning,
                                                       VRTAnalogueLink::kTextConnectFailed}));
}

TEST_F(AnalogueLinkTest, PacketsFromTheUnitFillTheStoreUntilARefusedPacketEndsTheLink) {
  ASSERT_TRUE(link_.Start("127.0.0.1"));
  ASSERT_TRUE(peer_.accept());
  EXPECT_TRUE(link_.IsRunning());
  EXPECT_FALSE(link_.Start("127.0.0.1"));
  EXPECT_EQ(errors_.Texts(), (std::vector<std::string>{VRTAnalogueLink::kTextAlreadyRunning}));

  // Two packets in one send, each with other fields around the analogue one.
  std::vector<uint8_t> bytes = Packet({Field(0, {1, 2}), AnalogueField(1, {{4, 300, 3}})});
  const std::vector<uint8_t> second = Packet({AnalogueField(1, {{4, 100, 1, 1000}}), Field(7, {})});
  bytes.insert(bytes.end(), second.begin(), second.end());
  ASSERT_TRUE(Send(bytes));
  ASSERT_TRUE(counting_.WaitForCount(2));
  EXPECT_EQ(store_.GetFillCount(), 4);
  EXPECT_EQ(store_.GetFrame(2)[3], 203);
  EXPECT_EQ(store_.GetFrame(3)[0], 1000);

  // Two mezzanines keep the link running.
  ASSERT_TRUE(Send(Packet({AnalogueField(2, {{1, 100, 1}, {1, 100, 1}})})));
  ASSERT_TRUE(counting_.WaitForCount(3));
  EXPECT_TRUE(link_.IsRunning());
  EXPECT_EQ(store_.GetFillCount(), 4);

  // A packet without an analogue field ends the connection from this side.
  ASSERT_TRUE(Send(Packet({Field(2, {1})})));
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(link_.IsRunning());
  EXPECT_EQ(connector_.ends, (std::vector<std::string>{"disconnected"}));
  EXPECT_TRUE(peer_.wait_closed());
  EXPECT_FALSE(link_.Stop());
}

TEST_F(AnalogueLinkTest, ALengthBeyondTheRecordBufferEndsTheLinkWithoutReadingIt) {
  ASSERT_TRUE(link_.Start("127.0.0.1"));
  ASSERT_TRUE(peer_.accept());
  std::vector<uint8_t> bytes;
  PutU32(bytes, 0xFFFFFFF0u);
  ASSERT_TRUE(Send(bytes));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(connector_.ends, (std::vector<std::string>{"disconnected"}));
  EXPECT_EQ(store_.GetFillCount(), 0);
}

TEST_F(AnalogueLinkTest, AUnitThatGoesInsideAPacketLosesOnlyThatPacket) {
  ASSERT_TRUE(link_.Start("127.0.0.1"));
  ASSERT_TRUE(peer_.accept());
  std::vector<uint8_t> bytes = Packet({AnalogueField(1, {{2, 100, 1}})});
  bytes.resize(bytes.size() - 3);
  ASSERT_TRUE(Send(bytes));
  peer_.close_client();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(connector_.ends, (std::vector<std::string>{"lost"}));
  EXPECT_EQ(store_.GetFillCount(), 0);

  // Stopped inside a packet: the packet is cancelled, and the next start reuses the buffer.
  ASSERT_TRUE(link_.Start("127.0.0.1"));
  ASSERT_TRUE(peer_.accept());
  ASSERT_TRUE(Send(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10)));
  EXPECT_TRUE(link_.Stop());
  EXPECT_FALSE(connector_.IsConnected(true));
  EXPECT_EQ(connector_.ends, (std::vector<std::string>{"lost", "disconnected"}));

  ASSERT_TRUE(link_.Start("127.0.0.1"));
  ASSERT_TRUE(peer_.accept());
  ASSERT_TRUE(Send(Packet({AnalogueField(1, {{2, 100, 1, 40}})})));
  ASSERT_TRUE(counting_.WaitForCount(1));
  EXPECT_EQ(store_.GetFillCount(), 1);
  EXPECT_EQ(store_.GetFrame(0)[1], 41);
  EXPECT_TRUE(errors_.Texts().empty());
}

// A long recording through a record buffer a few packets deep: packets of many sizes, up to a
// quarter of the buffer, wrap round it many times, each sent by itself or in a burst
// with others. Every frame the unit sent is in the store, in order, each sample as sent, up to
// the store's 1000 frames.
TEST_F(AnalogueLinkTest, ARecordingThatWrapsTheBufferKeepsEveryFrameAsSent) {
  ASSERT_TRUE(link_.Start("127.0.0.1"));
  ASSERT_TRUE(peer_.accept());
  // Frames per packet in turn; 64 channels of 8 frames take 1024 of the buffer's 4096 bytes.
  const uint32_t frames_per_packet[] = {1, 8, 3, 7, 2, 8, 8, 5, 6, 1, 4, 8};
  const uint16_t channels = 64;
  std::vector<std::vector<int16_t>> sent;
  int packets = 0;
  std::vector<uint8_t> burst;
  for (size_t i = 0; sent.size() < 1000; ++i) {
    const uint32_t frames = std::min<uint32_t>(frames_per_packet[i % std::size(frames_per_packet)],
                                               static_cast<uint32_t>(1000 - sent.size()));
    // Frame f of this packet, channel k: a value of its own, negative for odd frames.
    std::vector<uint8_t> data;
    PutU32(data, 1);
    PutU32(data, 8 + 2u * channels * frames);
    PutU16(data, 0);
    PutU16(data, channels);
    PutU32(data, frames * 100 + 99);  // the count word's remainder is not a frame
    for (uint32_t f = 0; f < frames; ++f) {
      std::vector<int16_t> row(channels);
      const auto n = static_cast<int>(sent.size());
      for (uint16_t k = 0; k < channels; ++k) {
        row[k] = static_cast<int16_t>((n % 2 ? -1 : 1) * ((n * 7 + k * 131) % 32000));
        PutU16(data, static_cast<uint16_t>(row[k]));
      }
      sent.push_back(row);
    }
    const std::vector<uint8_t> packet = Packet({Field(0, {9, 9, 9, 9}), Field(1, data)});
    burst.insert(burst.end(), packet.begin(), packet.end());
    ++packets;
    if (i % 3 != 1) {
      ASSERT_TRUE(Send(burst));
      burst.clear();
      ASSERT_TRUE(counting_.WaitForCount(packets)) << "packet " << packets;
    }
  }
  if (!burst.empty()) {
    ASSERT_TRUE(Send(burst));
  }
  ASSERT_TRUE(counting_.WaitForCount(packets));
  ASSERT_GT(packets, 3 * 4096 / 200) << "the buffer did not wrap";

  ASSERT_EQ(store_.GetFillCount(), 1000);
  EXPECT_EQ(store_.GetChannelCount(), channels);
  for (int16_t row = 0; row < 1000; ++row) {
    const std::vector<int16_t> stored = store_.GetFrame(row);
    ASSERT_EQ(std::vector<int16_t>(stored.begin(), stored.begin() + channels),
              sent[static_cast<size_t>(row)])
        << "frame " << row;
  }
  EXPECT_TRUE(link_.IsRunning());
  EXPECT_TRUE(errors_.Texts().empty());
}

}  // namespace
