/*
 * Checks the byte layout of the playback clock's saved record and what a clock takes from one. The
 * writing tests compare a record byte for byte with one assembled by hand. The reading tests feed
 * a record to a clock, either one just written or one composed field by field for versions 5 and
 * 6, and look at its time, speed, direction, pairs and notifications. Clocks, contexts and time
 * bar meet through the fixture's fake services, so what a test puts in the bars before writing
 * decides whether times are stored as values or as references to events and cycles.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/tests/EventContextSupport.h"
#include "foundation/VObjectStreamerClipboard.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "shell/tests/ClockTestSupport.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"

namespace {

using clocktest::CodeRecorder;
using clocktest::FakeClockServices;
using clocktest::StreamReport;
using eventtest::FC;
using Codes = std::vector<int>;

// Written straight after each record. A reader that takes too few or too many bytes finds
// something else in its place.
constexpr uint32_t kSentinel = 0x5EC0DEDu;
// Bytes the stream puts in front of the first field; comparisons start after them.
constexpr size_t kHead = 6;

class ClockRecordTest : public eventtest::EventContextTest {
 protected:
  // The allocation gives the clock a range of 0 to 10 s to move in. Left gets two cycles, 1..2 s
  // and 2..3 s, and Right one, 1.5..2.5 s; the times the tests expect follow from these numbers.
  void SetUp() override {
    EventContextTest::SetUp();
    clock_ = std::make_unique<VValdrinTimeManager>();
    clock_->AddTimeAllocation(VRange(0, 10, Seconds()), nullptr);
    left_ = AddContext("Left", {{FC, 1.0}, {FC, 2.0}, {FC, 3.0}});
    right_ = AddContext("Right", {{FC, 1.5}, {FC, 2.5}});
  }
  // The clock goes first, while the contexts and the data source of the base fixture still exist.
  void TearDown() override {
    clock_.reset();
    EventContextTest::TearDown();
  }

  static VUnit* Seconds() { return VUnitManager::Instance().FindUnit("s"); }
  static VUnit* Percent() { return VUnitManager::Instance().GetPercentUnit(); }

  // The whole file: head, the record, a sentinel.
  std::string Write(VValdrinTimeManager& clock, IStreamDocument* document) {
    std::ostringstream out;
    VObjectStreamerIOStream stream(out, document, nullptr, 0, "");
    clock.Write(stream);
    stream.WriteUInt(kSentinel);
    stream.Flush();
    return out.str();
  }
  // Reads the record and checks that exactly its bytes were taken.
  void Read(VValdrinTimeManager& clock, const std::string& file, IStreamDocument* document,
            const void* owner = nullptr) {
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, document, nullptr, "", 0, 1);
    clock.Read(stream, owner);
    // Starts at 0 so that a read that delivers nothing cannot pass the check.
    uint32_t sentinel = 0;
    stream.ReadUInt(sentinel);
    EXPECT_EQ(sentinel, kSentinel) << "the record was read to another length";
  }
  // A record written field by field, as older builds wrote them.
  template <typename Fill>
  static std::string Compose(Fill fill) {
    std::ostringstream out;
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    fill(stream);
    stream.WriteUInt(kSentinel);
    stream.Flush();
    return out.str();
  }
  // The bytes of a value record.
  static std::string ValueBytes(const VType& value) {
    // Serialises the value alone, then cuts off the head and the sentinel, leaving just the bytes
    // a clock record should embed.
    const std::string file = Compose([&](VObjectStreamer& s) { s.WriteValue(value); });
    return file.substr(kHead, file.size() - kHead - sizeof kSentinel);
  }
  // A string as the stream stores it: a two-byte length, low byte first, then the characters.
  // "Left" becomes 04 00 and four letters. The high byte is fixed at 0, so the text must stay
  // under 256 characters.
  static std::string Text(const std::string& text) {
    std::string out;
    out.push_back(static_cast<char>(text.size()));
    out.push_back(0);
    return out + text;
  }
  // Copies the value in the host's byte order. The type argument fixes the width, so it must match
  // the field: a short given as an int would shift everything after it.
  template <typename T>
  static std::string Raw(T value) {
    std::string out(sizeof value, '\0');
    std::memcpy(out.data(), &value, sizeof value);
    return out;
  }

  FakeClockServices services_;
  // Clocks are given no services when made; they reach services_ through this scope, and so do the
  // copies that tests create. It is declared after services_ so that it ends first.
  ScopedPlaybackClockServices scope_{services_};
  StreamReport report_{source_};
  std::unique_ptr<VValdrinTimeManager> clock_;
  VEventContext* left_ = nullptr;
  VEventContext* right_ = nullptr;
};

// With both bars empty, the two paths are empty texts and the flag after them is F, so the time
// and the active range follow as plain value records. The synchronised pair comes last, as a count
// of 1 and two paths.
TEST_F(ClockRecordTest, Write_WithoutTimeBarContexts_StoresValueRecords) {
  ASSERT_TRUE(clock_->SetTime(VDouble(2.5, Seconds())));
  clock_->SetSpeed(2.0);
  clock_->SetLoop(false);
  clock_->SyncEventContexts(left_, right_);
  const std::string file = Write(*clock_, &report_);

  VRange active(0, 10, Seconds());
  // The range is compared byte for byte, so its status has to match too.
  active.SetStatus(0);
  const std::string expected = std::string("\x08", 1) + "F" + Text("") + Text("") + "F" +
                               ValueBytes(VDouble(2.5, Seconds())) + ValueBytes(active) +
                               Raw<int16_t>(2) + Raw<int16_t>(0) + Raw<double>(2.0) +
                               Raw<uint32_t>(1) + Text(left_->GetPath(true, 0)) +
                               Text(right_->GetPath(true, 0)) + Raw(kSentinel);
  EXPECT_EQ(file.substr(kHead), expected);
}

// An event in either bar's context wins over a cycle: 2.5 s lies half way through Left's second
// cycle, yet is stored as Right's event 1. No event lies at 2.75 s, so it becomes cycle 1 of Left
// at (2.75 - 2) / (3 - 2) = 75 %. Indices count from 0.
TEST_F(ClockRecordTest, Write_WithTimeBarContexts_StoresEventAndCycleReferences) {
  services_.bars[VPlaybackClockServices::kUpperBar] = left_;
  services_.bars[VPlaybackClockServices::kLowerBar] = right_;
  ASSERT_TRUE(clock_->SetTime(VDouble(2.5, Seconds())));  // on an event of the lower context
  clock_->SetRangeStart(VDouble(1.0, Seconds()));         // on the first event of the upper
  clock_->SetRangeEnd(VDouble(2.75, Seconds()));          // 75 % into the second cycle
  const std::string file = Write(*clock_, &report_);

  const std::string at_right_event =
      std::string("\x02", 1) + "TT" + Raw<uint32_t>(FC) + Raw<int32_t>(1) + Text("Right");
  const std::string at_left_event =
      std::string("\x02", 1) + "TT" + Raw<uint32_t>(FC) + Raw<int32_t>(0) + Text("Left");
  const std::string in_second_cycle =
      std::string("\x02", 1) + "TF" + Raw<int32_t>(1) + ValueBytes(VDouble(75.0, Percent()));
  const std::string expected = std::string("\x08", 1) + "T" + Text(left_->GetPath(true, 0)) +
                               Text(right_->GetPath(true, 0)) + "T" + at_right_event +
                               std::string("\x01", 1) + "T" + at_left_event + in_second_cycle +
                               Raw<int16_t>(2) + Raw<int16_t>(0) + Raw<double>(1.0) +
                               Raw<uint32_t>(0) + Raw(kSentinel);
  EXPECT_EQ(file.substr(kHead), expected);
}

// The time is stored as 50 % of cycle 1, not as 2.5 s. Once that cycle spans 2..4 s, reading gives
// 2 + 0.5 * 2 = 3 s.
TEST_F(ClockRecordTest, References_FollowTheEventsWhenTheyMove) {
  services_.bars[VPlaybackClockServices::kUpperBar] = left_;
  ASSERT_TRUE(clock_->SetTime(VDouble(2.5, Seconds())));  // half way through the second cycle
  const std::string file = Write(*clock_, &report_);

  // The last foot contact moves from 3 s to 4 s: the second cycle is now 2..4 s.
  auto* last = dynamic_cast<VDataEventInstant*>(left_->GetData(2));
  ASSERT_NE(last, nullptr);
  last->SetValueAt(0, std::make_unique<VDouble>(4.0, Seconds()), nullptr);
  // The cycles have to be built again from the moved contact before the record is read.
  left_->ClearCycles();
  // Emptied so that finding Left here after the read shows that reading put it back.
  services_.bars[VPlaybackClockServices::kUpperBar] = nullptr;

  VValdrinTimeManager copy;
  copy.AddTimeAllocation(VRange(0, 10, Seconds()), nullptr);
  Read(copy, file, &report_);
  EXPECT_EQ(services_.bars[VPlaybackClockServices::kUpperBar], left_);  // shown again
  EXPECT_DOUBLE_EQ(copy.GetCurrentTime().GetValue(), 3.0);
  EXPECT_EQ(copy.GetCurrentTime().GetUnit(), Seconds());
  EXPECT_TRUE(copy.GetLoop());
}

TEST_F(ClockRecordTest, Read_UnresolvedContextsStillConsumeTheReferences) {
  services_.bars[VPlaybackClockServices::kUpperBar] = left_;
  ASSERT_TRUE(clock_->SetTime(VDouble(2.0, Seconds())));
  clock_->SetSpeed(0.25);
  const std::string file = Write(*clock_, &report_);
  services_.bars[VPlaybackClockServices::kUpperBar] = nullptr;

  VValdrinTimeManager copy;
  copy.AddTimeAllocation(VRange(0, 10, Seconds()), nullptr);
  Read(copy, file, nullptr);  // no report: no path resolves, and the time bar shows nothing
  // The speed comes after the time references in the record, so it is right only if they were
  // consumed whole.
  EXPECT_EQ(copy.GetSpeed(), 0.25);
  EXPECT_EQ(copy.GetState(), VValdrinTimeManager::kStopped);
  EXPECT_EQ(copy.GetCurrentTime().GetValue(), 0.0);  // an event reference without its context
}

// Version 8 is the one written; 0 and 9 lie outside what is accepted. The message is compared as
// well, hence the try block.
TEST_F(ClockRecordTest, Read_OtherVersionsFail) {
  for (int version : {0, 9}) {
    SCOPED_TRACE(version);
    const std::string file =
        Compose([&](VObjectStreamer& s) { s.WriteByte(static_cast<uint8_t>(version)); });
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    try {
      clock_->Read(stream, nullptr);
      ADD_FAILURE() << "read a record of version " << version;
    } catch (const VStreamError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Unknown version number " + std::to_string(version) + " found!");
    }
  }
  // A time reference of version 3 inside a good record.
  const std::string file = Compose([&](VObjectStreamer& s) {
    // The fields are valid up to the last byte, which stands where the writer puts a reference's
    // own version, 2.
    s.WriteByte(8).WriteBool(1).WriteString("").WriteString("").WriteBool(1).WriteByte(3);
  });
  std::istringstream in(file);
  VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
  EXPECT_THROW(clock_->Read(stream, nullptr), VStreamError);
}

TEST_F(ClockRecordTest, Read_Version5MapsPercentTimesIntoTheStoredCycle) {
  const std::string left_path = left_->GetPath(true, 0);
  const std::string right_path = right_->GetPath(true, 0);
  const std::string file = Compose([&](VObjectStreamer& s) {
    s.WriteByte(5).WriteBool(0).WriteString(left_path).WriteString("");
    // Version 5 keeps one cycle index for the record and the time as a percentage of it: 25 % of
    // 2..3 s is 2.25 s.
    s.WriteInt(1);  // the second cycle of the upper context: 2..3 s
    s.WriteShort(2).WriteShort(1).WriteDouble(1.5);
    s.WriteValue(VDouble(25.0, Percent()));
    VRange active(0, 10, Seconds());
    active.SetStatus(0);
    s.WriteValue(active);
    s.WriteULong(1).WriteString(left_path).WriteString(right_path);
  });
  services_.report_active = true;
  Read(*clock_, file, &report_);
  EXPECT_DOUBLE_EQ(clock_->GetCurrentTime().GetValue(), 2.25);
  EXPECT_FALSE(clock_->GetLoop());
  EXPECT_EQ(clock_->GetDirection(), VValdrinTimeManager::kBackward);
  EXPECT_EQ(clock_->GetSpeed(), 1.5);
  EXPECT_EQ(services_.bars[VPlaybackClockServices::kUpperBar], left_);
  ASSERT_EQ(clock_->GetSyncPairs().size(), 1u);
  EXPECT_EQ(left_->GetPartner(), right_);
}

TEST_F(ClockRecordTest, Read_Version6FindsTheStoredEvent) {
  const std::string file = Compose([&](VObjectStreamer& s) {
    s.WriteByte(6).WriteBool(1).WriteString(left_->GetPath(true, 0)).WriteString("");
    s.WriteBool(1).WriteUInt(FC).WriteInt(2);  // the third foot contact
    s.WriteInt(0).WriteShort(2).WriteShort(0).WriteDouble(1.0);
    // The plain time is 0 s on purpose: the expected 3 s can only come from the stored event.
    s.WriteValue(VDouble(0.0, Seconds()));
    s.WriteValue(VRange(0, 10, Seconds()));
    s.WriteULong(0);
  });
  Read(*clock_, file, &report_);
  EXPECT_DOUBLE_EQ(clock_->GetCurrentTime().GetValue(), 3.0);
}

TEST_F(ClockRecordTest, Read_Notifications) {
  CodeRecorder recorder;
  recorder.Observe(clock_.get());
  clock_->PlayForward();
  const std::string playing = Write(*clock_, nullptr);
  clock_->Stop();
  const std::string stopped = Write(*clock_, nullptr);
  // Drops the codes that playing and stopping sent, so the next Take holds those of the read
  // alone.
  recorder.Take();

  Read(*clock_, playing, nullptr);
  EXPECT_EQ(recorder.Take(), (Codes{18, 17, 7}));
  EXPECT_TRUE(clock_->IsPlayingForward());
  Read(*clock_, stopped, nullptr);
  EXPECT_EQ(recorder.Take(), (Codes{18, 17, 9, 13}));

  // Pasted from the clipboard: only stopped and time changed, and playback goes on from the
  // pasted time rather than from a stale anchor.
  clock().advance(5000);
  std::istringstream in(playing);
  {
    VObjectStreamerClipboard stream(in, nullptr, nullptr, "");
    clock_->Read(stream, nullptr);
  }
  EXPECT_EQ(recorder.Take(), (Codes{9, 13}));
  EXPECT_TRUE(clock_->IsPlayingForward());
  clock().advance(500);
  // The pasted time is 0 s, and 500 ms at speed 1 makes 0.5 s. Counting from before the 5000 ms
  // step would give 5.5 s.
  EXPECT_DOUBLE_EQ(clock_->GetCurrentTime().GetValue(), 0.5);
  // The recorder is a local and dies before the clock, which lives until TearDown.
  recorder.StopObserving(clock_.get());
}

// A record without pairs replaces the existing ones rather than adding to them, and the contexts
// themselves must forget their partners too.
TEST_F(ClockRecordTest, Read_DissolvesThePairsItHad) {
  clock_->SyncEventContexts(left_, right_);
  ASSERT_EQ(left_->GetPartner(), right_);
  VValdrinTimeManager empty;
  const std::string file = Write(empty, &report_);
  Read(*clock_, file, &report_);
  EXPECT_TRUE(clock_->GetSyncPairs().empty());
  EXPECT_EQ(left_->GetPartner(), nullptr);
}

}  // namespace
