// The live trace's record: read back as its own kind, every field in its place.

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VRange.h"
#include "datamodel/VUnitManager.h"
#include "drawing/VVisualRTTrace.h"
#include "drawing/tests/VisualTestSupport.h"

namespace {

// A reader that keeps the warnings a record leaves.
class WarningReader : public VObjectStreamerIOStream {
 public:
  using VObjectStreamerIOStream::VObjectStreamerIOStream;
  void AddMessage(const std::string& text) override { warnings.push_back(text); }
  std::vector<std::string> warnings;
};

class RealTimeTraceTest : public drawingtest::DrawingTest {};

TEST_F(RealTimeTraceTest, TheRecordKeepsTriggersCaptureEventsAndRanges) {
  VVisualRTTrace* trace = new VVisualRTTrace;
  trace->SetName("EMG");
  trace->SetTriggers(-0.5, "EMG Down", 1.0, "EMG Up");
  trace->SetCaptureEvents("EMG Up", "");
  const std::string bytes = WriteFile([&](VObjectStreamer& s) { trace->Save(s); });
  trace->Release();

  VVisualRTTrace* read = new VVisualRTTrace;
  std::istringstream in(bytes);
  {
    WarningReader stream(in, nullptr, nullptr, "", 0, 1);
    read->Load(stream);
    // The trace kept no node: the reader is told, and the trace stays without one.
    ASSERT_EQ(stream.warnings.size(), 1u);
    EXPECT_NE(stream.warnings[0].find("Could not find the node named"), std::string::npos);
  }
  EXPECT_EQ(read->GetName(), "EMG");
  EXPECT_EQ(read->GetData(), nullptr);
  EXPECT_DOUBLE_EQ(read->GetDownLevel(), -0.5);
  EXPECT_DOUBLE_EQ(read->GetUpLevel(), 1.0);
  EXPECT_EQ(read->GetDownTriggerName(), "EMG Down");
  EXPECT_EQ(read->GetUpTriggerName(), "EMG Up");
  EXPECT_EQ(read->GetStartEvent(), "EMG Up");
  EXPECT_EQ(read->GetStopEvent(), "");
  EXPECT_EQ(read->IsEnabled(), 1);
  EXPECT_EQ(read->IsVisible(), 1);
  EXPECT_NE(read->GetFunction(), nullptr);
  read->Release();
}

TEST_F(RealTimeTraceTest, UnsetLevelsStayUnsetAndOtherVersionsAreRefused) {
  VVisualRTTrace* trace = new VVisualRTTrace;
  std::string bytes = WriteFile([&](VObjectStreamer& s) { trace->Save(s); });
  VVisualRTTrace* read = new VVisualRTTrace;
  ReadFile(bytes, [&](VObjectStreamer& s) { read->Load(s); });
  EXPECT_TRUE(std::isnan(read->GetDownLevel()));
  EXPECT_TRUE(std::isnan(read->GetUpLevel()));

  bytes[valuetest::kFileHead] = 2;
  EXPECT_EQ(ReadError(bytes, [&](VObjectStreamer& s) { read->Load(s); }),
            "Unknown version number 2 found!");
  trace->Release();
  read->Release();
}

}  // namespace
