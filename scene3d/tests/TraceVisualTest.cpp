// The object trace: copies made while the traced stick is selected and the time moves, one per
// frame and never twice, a bound on the copies that the user is told about, the "Trace"
// command, and the record in its current and its first version.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VVector.h"
#include "foundation/VStreamError.h"
#include "scene3d/CS3dNode.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dTrace.h"
#include "scene3d/tests/KindFixture.h"

namespace {

class TraceVisualTest : public KindFixture {
 protected:
  void SetUp() override {
    KindFixture::SetUp();
    VPreferences::Instance().show_all_frames_in_trace = 1;
  }

  // A marker of `frames` frames at 100 Hz from 0 s, at (i * 0.01, y, 1) m in frame i.
  VDataTimeVectors* AddMarker(const std::string& name, int32_t frames, double y) {
    VRef<VDataTimeVectors> marker = MakeRef<VDataTimeVectors>();
    marker->SetName(name);
    const VDouble period(frames / 100.0, VUnitManager::Instance().FindUnit("s"));
    const VDouble count(frames);
    marker->SetProperty("TimePeriod", "", &period);
    marker->SetProperty("FrameRange", "", &count);
    VUnit* m = VUnitManager::Instance().FindUnit("m");
    for (int32_t f = 0; f < frames; ++f)
      marker->AppendValue(std::make_unique<VVector>(f * 0.01, y, 1.0, m), nullptr);
    trial_->AddData(marker.get());
    return marker.get();
  }

  VVisualS3dStick* AddStick(int32_t frames) {
    VDataTimeVectors* a = AddMarker("A", frames, 0.0);
    VDataTimeVectors* b = AddMarker("B", frames, 0.5);
    auto* stick = Add(subject_, new VVisualS3dStick(a, b, 0));
    root_->AttachToScene(scene_.get());
    return stick;
  }

  void MoveTo(int32_t frame) {
    root_->SetProperty(VVisualS3d::kPropertyTime, VDouble(frame / 100.0));
  }

  // Selects the stick at the frame and adds its trace through the "Trace" command of its menu.
  VVisualS3dTrace* StartTrace(VVisualS3dStick& stick, int32_t frame) {
    MoveTo(frame);
    stick.SetSelected(1);
    EXPECT_EQ(Choose(VVisualS3d::kCommandTrace), 1);
    return FindTrace(stick);
  }

  static VVisualS3dTrace* FindTrace(VVisual& parent) {
    for (int32_t i = 0; i < parent.GetChildCount(); ++i) {
      if (auto* trace = dynamic_cast<VVisualS3dTrace*>(parent.ChildAt(i))) return trace;
    }
    return nullptr;
  }
};

TEST_F(TraceVisualTest, SelectedParentLeavesOneCopyPerFrameVisitedAndNeverTwo) {
  VVisualS3dStick* stick = AddStick(40);
  VVisualS3dTrace* trace = StartTrace(*stick, 10);
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->GetFrame(), 10);

  // Every frame from 10 up to (not including) 14; back to 10 copies only 14.
  MoveTo(14);
  EXPECT_EQ(trace->GetCopyFrames(), (std::vector<int32_t>{10, 11, 12, 13}));
  MoveTo(10);
  EXPECT_EQ(trace->GetCopyFrames(), (std::vector<int32_t>{10, 11, 12, 13, 14}));
  for (size_t i = 0; i < trace->GetCopyCount(); ++i) {
    ASSERT_NE(trace->GetCopy(i)->GetNode(), nullptr);
    EXPECT_NE(trace->GetCopy(i)->GetNode()->GetScene(), nullptr);
  }

  // Without "Show All Frames in Trace" only the frame left behind is copied.
  VPreferences::Instance().show_all_frames_in_trace = 0;
  MoveTo(20);
  MoveTo(25);
  EXPECT_EQ(trace->GetCopyFrames(), (std::vector<int32_t>{10, 11, 12, 13, 14, 20}));

  // A deselected parent only moves the stored frame.
  stick->SetSelected(0);
  MoveTo(30);
  EXPECT_EQ(trace->GetCopyCount(), 6u);
  EXPECT_EQ(trace->GetFrame(), 30);

  // A time far past the data visits only the data's frames.
  VPreferences::Instance().show_all_frames_in_trace = 1;
  stick->SetSelected(1);
  MoveTo(35);
  EXPECT_EQ(trace->GetCopyCount(), 11u);
  root_->SetProperty(VVisualS3d::kPropertyTime, VDouble(1.0e6));
  EXPECT_EQ(trace->GetCopyCount(), 16u);
  EXPECT_TRUE(trace->HasCopyAt(39));
  stick->SetSelected(0);

  // "Hide Objects" hides the trace with its copies. The pane builds that submenu of the kinds
  // its tree holds and hands the chosen kind to the tree.
  root_->OnCommand(trace->GetKindNameId(), 0);
  EXPECT_FALSE(trace->IsVisible());

  // "Trace" again removes it.
  stick->SetSelected(1);
  Choose(VVisualS3d::kCommandTrace);
  EXPECT_EQ(FindTrace(*stick), nullptr);
}

TEST_F(TraceVisualTest, AllFramesOfALongTrialStayWithinTheBoundAndTheUserIsToldOnce) {
  const int32_t frames = static_cast<int32_t>(VVisualS3dTrace::kMaxCopies) * 3;
  VVisualS3dStick* stick = AddStick(frames);
  VVisualS3dTrace* trace = StartTrace(*stick, 0);
  ASSERT_NE(trace, nullptr);
  prompts().expect_message_box().with_text("keeps at most 1000 copies");
  MoveTo(frames - 1);
  EXPECT_EQ(trace->GetCopyCount(), VVisualS3dTrace::kMaxCopies);
  // Further moves neither copy nor ask again.
  MoveTo(0);
  EXPECT_EQ(trace->GetCopyCount(), VVisualS3dTrace::kMaxCopies);
}

TEST_F(TraceVisualTest, RecordKeepsTheCopiedFramesAsRunsOfTheDataRange) {
  VVisualS3dStick* stick = AddStick(40);
  VVisualS3dTrace* trace = StartTrace(*stick, 5);
  MoveTo(9);
  MoveTo(20);
  MoveTo(23);
  ASSERT_EQ(trace->GetCopyCount(), 18u);
  stick->SetSelected(0);
  const std::string bytes = Write(*subject_);

  auto* copy = new VVisualS3dSubject("Walk");
  Read(*copy, bytes);
  ASSERT_EQ(copy->GetChildCount(), 1);
  VVisualS3dTrace* read = FindTrace(*copy->ChildAt(0));
  ASSERT_NE(read, nullptr);
  std::vector<int32_t> expected;
  for (int32_t f = 5; f < 23; ++f) expected.push_back(f);
  for (int32_t f = 0; f < 40; ++f) EXPECT_EQ(read->HasCopyAt(f), f >= 5 && f < 23) << f;
  // The stick is posed once its record is read whole: the copies come with the next time.
  auto* shown = new VVisualS3d(nullptr, 0);
  shown->AddChild(copy);
  copy->Release();
  shown->AttachToScene(scene_.get());
  shown->SetProperty(VVisualS3d::kPropertyTime, VDouble(0.3));
  EXPECT_EQ(read->GetCopyFrames(), expected);
  shown->Release();
}

TEST_F(TraceVisualTest, FirstVersionRecordReadsNoMoreBitsThanTheFramesNeed) {
  VVisualS3dStick* stick = AddStick(16);
  struct Case {
    const char* what;
    int32_t size;
    std::vector<uint8_t> bits;
    std::vector<int32_t> frames;
    bool fails;
  };
  const Case cases[] = {
      {"bits as stored", 2, {0x05, 0x80}, {0, 2, 15}, false},
      // Far more bytes than 16 frames need: the extra ones are read and dropped.
      {"oversized", 300, std::vector<uint8_t>(300, 0xFF), {}, false},
      {"negative size", -5, {}, {}, true},
      // A size larger than what the stream holds ends the read instead of allocating it.
      {"size beyond the stream", 0x7FFFFFFF, {0x01}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes;
    bytes.push_back(1);  // version
    auto put32 = [&](int32_t v) {
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put32(c.size);
    if (c.size > 0) put32(3);
    for (uint8_t b : c.bits) bytes.push_back(static_cast<char>(b));
    const std::string head = StreamHead();
    auto* trace = new VVisualS3dTrace(-1);
    stick->AddChild(trace);
    trace->Release();
    if (c.fails) {
      EXPECT_ANY_THROW(Read(*trace, head + bytes));
    } else {
      Read(*trace, head + bytes);
      std::vector<int32_t> expected = c.frames;
      if (std::string(c.what) == "oversized")
        for (int32_t f = 0; f < 16; ++f) expected.push_back(f);
      EXPECT_EQ(trace->GetCopyFrames(), expected);
    }
    stick->RemoveChild(trace);
  }
}

}  // namespace
