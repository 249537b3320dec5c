/*
 * Binds graph traces to time series in a small data tree and checks what each trace derives from
 * its series: samples, value range, width, time window, value axis and saved record. The base
 * fixture builds the tree and a pane; a test adds a series, hangs a trace on it, then drives the
 * trace through axis properties set on the pane or notifications sent by the series. The record
 * fixture also installs a data lookup over the same tree, because a record holds only the path of
 * its series and loading must turn that path back into the object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDouble.h"
#include "datamodel/VHint.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunctionFactory.h"
#include "derived/VDataFunctionIdentity.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/tests/VisualTestSupport.h"
#include "foundation/ResourcePath.h"
#include "prefstore/VPreferences.h"
#include "units/VUnitManager.h"

namespace {

using drawingtest::Add;

// The application's data lookup over the test's tree.
class LookupServices : public VDataModelServices {
 public:
  // Keeps a reference, so the source must outlive this object.
  explicit LookupServices(VDataSource& source) : source_(source) {}
  VDataBarElement* FindApplicationData(const std::string& path) override {
    return source_.FindData(path);
  }

 private:
  VDataSource& source_;
};

// Holds the tree, its one trial node and the pane. Preferences are set before any trace exists,
// since a trace takes its width and shade colour from them.
class GraphTraceBindingTest : public drawingtest::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    VPreferences& prefs = VPreferences::Instance();
    // The three widths differ, so a width check shows which preference was used: 2 for an ordinary
    // trace, 10 for a boolean one.
    prefs.trace_thickness = 2;
    prefs.trace_thickness_presentation = 3;
    prefs.binary_trace_thickness = 10;
    prefs.stdev_colour = 0xE0E0E0;
    source_.SetRootName("Report");
    trial_ = MakeRef<VTreeNode>(1);
    trial_->SetName("Walk01");
    source_.GetRoot()->AddChild(trial_.get(), true);
    pane_ = new VVisualCache;
  }
  void TearDown() override {
    // The pane goes first, while the series its traces observe are still in the tree.
    pane_->Release();
    source_.GetRoot()->DeleteContents();
    trial_ = nullptr;
    DrawingTest::TearDown();
  }

  // A series over 0..1 s at 100 frames a second (frames 0 to 100) with the values given for
  // its first frames, and deviations when asked.
  VDataTimeDoubles* AddSeries(const std::string& name, const std::vector<double>& values,
                              const std::vector<double>& deviations = {}) {
    // The local reference ends with this call; the trial keeps the series, so the returned pointer
    // does not own it and serves until TearDown empties the tree.
    VRef<VDataTimeDoubles> series = MakeRef<VDataTimeDoubles>();
    series->SetName(name);
    const VDouble period(1.0, U("s"));
    series->SetProperty("TimePeriod", "", &period);
    // 100 frames over the 1 s period give the rate of 100 a second, and counting from frame 0
    // makes 101 samples.
    const VDouble frames(100);
    series->SetProperty("FrameRange", "", &frames);
    for (size_t i = 0; i < values.size(); ++i) {
      std::unique_ptr<VType> deviation;
      // A series may have fewer deviations than values; the values past the last deviation get a
      // null one.
      if (i < deviations.size()) deviation = std::make_unique<VDouble>(deviations[i]);
      series->AppendValue(std::make_unique<VDouble>(values[i]), std::move(deviation));
    }
    trial_->AddData(series.get());
    return series.get();
  }
  // A ramp of 101 samples from 0 to 10.
  static std::vector<double> Ramp() {
    std::vector<double> values;
    // The value is ten times the time in seconds: frame 50, at 0.5 s, holds 5.0. The expected
    // ranges in the tests below follow from this.
    for (int f = 0; f <= 100; ++f) values.push_back(f / 10.0);
    return values;
  }
  VVisualGraphTrace* TraceOf(VData* data) {
    // The pane takes the trace over, so tests do not release it. Each call adds another trace to
    // the same pane.
    return Add(pane_, new VVisualGraphTrace(data, nullptr, 0x0000FF));
  }

  VDataSource source_;
  VRef<VTreeNode> trial_;
  VVisualCache* pane_ = nullptr;
};

TEST_F(GraphTraceBindingTest, Bind_SamplesEveryFrameOfTheTimeRange) {
  VDataTimeDoubles* knee = AddSeries("LKneeAngles", Ramp());
  VVisualGraphTrace* trace = TraceOf(knee);
  EXPECT_EQ(trace->GetSamples().GetValues().size(), 101u);
  EXPECT_DOUBLE_EQ(trace->GetRate(), 100.0);
  EXPECT_DOUBLE_EQ(trace->GetValueRange().GetMinimum(), 0.0);
  EXPECT_DOUBLE_EQ(trace->GetValueRange().GetMaximum(), 10.0);
  EXPECT_TRUE(trace->GetDisplayRange() == trace->GetValueRange());
  EXPECT_EQ(trace->GetName(), "LKneeAngles");
  EXPECT_EQ(trace->GetFunction()->GetUseCount(), 0);  // the trace's reference, not counted
  EXPECT_NE(dynamic_cast<VDataFunctionIdentity*>(trace->GetFunction()), nullptr);
  EXPECT_FALSE(trace->IsBoolean());
  // The ramp has values other than 0 and 1, so the ordinary thickness applies.
  EXPECT_EQ(trace->GetWidth(), 2);
  EXPECT_FALSE(trace->GetShadeBand());
  EXPECT_TRUE(trace->GetContextAppearance());
  EXPECT_EQ(trace->GetDisplayMode(), VVisualGraphTrace::kModeNoContext);
  EXPECT_EQ(trace->GetDeviationLineColour(), 0x0000FFu);
  EXPECT_EQ(trace->GetShadeColour(), 0xE0E0E0u);
  // The one observer is the trace itself, which is how later changes to the series reach it.
  EXPECT_EQ(knee->GetObserverCount(), 1u);
}

TEST_F(GraphTraceBindingTest, Sample_IsBooleanOnlyWhenEverySampleIsZeroOrOne) {
  const struct {
    std::vector<double> values;
    bool boolean;
  } cases[] = {{{0, 1, 1, 0}, true}, {{1, 1}, true}, {{0, 1, 0.5}, false}, {{0, 2}, false}};
  for (const auto& c : cases) {
    // Fills all 101 frames with the case's last value, then lays the case over the start: {0, 1,
    // 0.5} becomes 0, 1 and 99 samples of 0.5. No frame is left without a value that could sway
    // the result.
    std::vector<double> values(101, c.values.back());
    std::copy(c.values.begin(), c.values.end(), values.begin());
    VVisualGraphTrace* trace = TraceOf(AddSeries("Switch", values));
    EXPECT_EQ(trace->IsBoolean(), c.boolean) << c.values.size();
    EXPECT_EQ(trace->GetWidth(), c.boolean ? 10 : 2);
  }
}

TEST_F(GraphTraceBindingTest, Bind_DeviationsShadeTheBandAndWidenTheValueRange) {
  std::vector<double> deviations(101, 0.5);
  // At frame 50 the value is 5, so a deviation of 2 spans 3 to 7 and stays inside the range set by
  // the ends of the ramp.
  deviations[50] = -2.0;  // taken absolute
  VVisualGraphTrace* trace = TraceOf(AddSeries("LKneeAngles", Ramp(), deviations));
  EXPECT_TRUE(trace->GetShadeBand());
  EXPECT_FALSE(trace->GetContextAppearance());
  EXPECT_EQ(trace->GetSamples().GetDeviations().size(), 101u);
  EXPECT_DOUBLE_EQ(trace->GetSamples().GetDeviations()[50], 2.0);
  // The ends decide the range: 0 - 0.5 at the first frame and 10 + 0.5 at the last.
  EXPECT_DOUBLE_EQ(trace->GetValueRange().GetMinimum(), -0.5);
  EXPECT_DOUBLE_EQ(trace->GetValueRange().GetMaximum(), 10.5);
  EXPECT_TRUE(trace->GetBandRange() == trace->GetValueRange());
}

TEST_F(GraphTraceBindingTest, Notifications_DataChangedResamplesAndEventsChangedKeepTheSamples) {
  // Only the first two of the 101 frames get values; the maximum of 2 comes from those.
  VDataTimeDoubles* knee = AddSeries("LKneeAngles", {1.0, 2.0});
  VVisualGraphTrace* trace = TraceOf(knee);
  EXPECT_DOUBLE_EQ(trace->GetValueRange().GetMaximum(), 2.0);
  knee->SetValueAt(1, std::make_unique<VDouble>(7.0), nullptr);
  knee->Notify(45, nullptr);
  EXPECT_DOUBLE_EQ(trace->GetValueRange().GetMaximum(), 7.0);
  // No value has changed since the last notification, so the range must still end at 7 and the
  // trace must still be on the pane.
  knee->Notify(37, nullptr);
  EXPECT_DOUBLE_EQ(trace->GetValueRange().GetMaximum(), 7.0);
  EXPECT_EQ(pane_->GetChildCount(), 1);
}

TEST_F(GraphTraceBindingTest, TimeAxis_SecondsSetTheWindowAndPercentMapsOntoTheCycle) {
  VVisualGraphTrace* trace = TraceOf(AddSeries("LKneeAngles", Ramp()));
  // The property is set on the pane, not on the trace; the trace picks it up from there.
  pane_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0.2, 0.6, U("s")));
  EXPECT_DOUBLE_EQ(trace->GetWindow().GetMinimum(), 0.2);
  EXPECT_DOUBLE_EQ(trace->GetWindow().GetMaximum(), 0.6);
  EXPECT_EQ(trace->GetDisplayMode(), VVisualGraphTrace::kModeNoContext);

  // Without an event context the cycle is the whole time range.
  VUnit* percent = VUnitManager::Instance().GetPercentUnit();
  pane_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(25, 50, percent));
  EXPECT_DOUBLE_EQ(trace->GetWindow().GetMinimum(), 0.25);
  EXPECT_DOUBLE_EQ(trace->GetWindow().GetMaximum(), 0.5);
  // The request is kept as it was given, in percent, apart from the window in seconds worked out
  // from it.
  EXPECT_TRUE(trace->GetRequestedTimeAxis() == VRange(25, 50, percent));
  // The conversion runs over the whole cycle, not the window: 0.75 s of 1 s is 75 percent, though
  // the window ends at 0.5 s. Clamping does use the window, so 0.9 becomes 0.5.
  EXPECT_DOUBLE_EQ(trace->ToCyclePercent(0.75), 75.0);
  EXPECT_DOUBLE_EQ(trace->ClampToWindow(0.9), 0.5);
  // More than one cycle without a context shows the cycle itself.
  pane_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0, 200, percent));
  EXPECT_DOUBLE_EQ(trace->GetWindow().GetMinimum(), 0.0);
  EXPECT_DOUBLE_EQ(trace->GetWindow().GetMaximum(), 1.0);
}

TEST_F(GraphTraceBindingTest, ValueAxis_PercentMapsOntoTheValuesInsideTheWindow) {
  VVisualGraphTrace* trace = TraceOf(AddSeries("LKneeAngles", Ramp()));
  pane_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0.5, 1.0, U("s")));
  VUnit* percent = VUnitManager::Instance().GetPercentUnit();
  pane_->SetProperty(VVisualGraphTrace::kPropertyValueAxis, VRange(0, 100, percent));
  // The samples after the window's first one up to its last: 5.1 to 10.
  EXPECT_NEAR(trace->GetValueAxis().GetMinimum(), 5.1, 1e-6);  // samples held as floats
  EXPECT_NEAR(trace->GetValueAxis().GetMaximum(), 10.0, 1e-6);
  // The samples hold their own copy of the axis for drawing, which must follow the trace's.
  EXPECT_DOUBLE_EQ(trace->GetSamples().GetValueAxis().maximum, trace->GetValueAxis().GetMaximum());
  // A range of the values' own quantity is taken as it is, and a new time window re-applies it.
  pane_->SetProperty(VVisualGraphTrace::kPropertyValueAxis, VRange(-1, 1, None()));
  EXPECT_TRUE(trace->GetValueAxis() == VRange(-1, 1, None()));
  pane_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0, 1, U("s")));
  EXPECT_TRUE(trace->GetValueAxis() == VRange(-1, 1, None()));
}

TEST_F(GraphTraceBindingTest, Destructor_TellsObserversTheTraceGoes) {
  VVisualGraphTrace* trace = TraceOf(AddSeries("LKneeAngles", Ramp()));
  drawingtest::CodeRecorder label;
  label.Observe(trace);
  // The pane held the trace, so the pointer must not be used after this.
  pane_->RemoveChild(trace);
  EXPECT_EQ(label.Count(VVisualGraphTrace::kCodeTraceGoing), 1);
}

// ---------------------------------------------------------------- the record

class GraphTraceRecordTest : public GraphTraceBindingTest {
 protected:
  void SetUp() override {
    GraphTraceBindingTest::SetUp();
    VDataModelServices::Install(&services_);
  }
  void TearDown() override {
    // Uninstalled before the base class empties the tree, so no lookup can run over a tree being
    // taken down.
    VDataModelServices::Install(nullptr);
    GraphTraceBindingTest::TearDown();
  }

  static std::string Record(VVisual* trace) {
    return WriteFile([&](VObjectStreamer& s) { trace->Save(s); });
  }
  // Reads the record into a trace the registry makes; the messages the read collected.
  VVisualGraphTrace* Read(const std::string& file, std::string* messages = nullptr) {
    // Made by its registry code, as a loader would, then handed to the pane, which releases it.
    auto* trace = dynamic_cast<VVisualGraphTrace*>(VVisualRegistry::Instance().CreateVisual("GRA"));
    EXPECT_NE(trace, nullptr);
    Add(pane_, trace);
    std::istringstream in(file);
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "", 0, 1);
    trace->Load(stream);
    // Replaces the string's old text, so one string can serve several reads in a test.
    if (messages) *messages = stream.GetMessageText();
    return trace;
  }
  // A record of an older version as such a build wrote it: the fields up to version 3.
  std::string Version3Record(const std::string& path) {
    // Only lends its base-class part to the record; it is never bound and is released once the
    // bytes are written.
    auto* prototype = new VVisualGraphTrace;
    prototype->SetName("old");
    const std::string file = WriteFile([&](VObjectStreamer& s) {
      s.WriteByte(3);
      // The qualified call writes the base-class part alone; a plain Save would write a whole
      // record of the current version.
      prototype->VVisualArea::Save(s);
      WriteDataFunctionRecord(s, VDataFunctionIdentity());
      s.WriteULong(0);     // line style
      s.WriteULong(0);     // reserved
      s.WriteBool(false);  // shade band
      s.WriteBool(true);   // enabled
      s.WriteBool(true);   // visible
      s.WriteString(path);
      s.WriteBool(false);  // no context
      s.WriteUShort(4);    // display mode
      s.WriteValue(VRange(0.0, 0.5, U("s")));
      s.WriteValue(VRange(-1.0, 1.0, None()));
    });
    prototype->Release();
    return file;
  }

  // Bound to the base fixture's source, which is constructed earlier and destroyed later.
  LookupServices services_{source_};
};

TEST_F(GraphTraceRecordTest, Record_ReadBackWritesTheSameBytes) {
  VDataTimeDoubles* knee = AddSeries("LKneeAngles", Ramp(), std::vector<double>(101, 0.25));
  VVisualGraphTrace* trace = TraceOf(knee);
  pane_->SetProperty(VVisualGraphTrace::kPropertyTimeAxis, VRange(0.1, 0.9, U("s")));
  pane_->SetProperty(VVisualGraphTrace::kPropertyValueAxis, VRange(-5, 15, None()));
  const std::string file = Record(trace);

  std::string messages;
  VVisualGraphTrace* read = Read(file, &messages);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(read->GetData(), knee);
  EXPECT_EQ(read->GetColour(), 0x0000FFu);
  EXPECT_TRUE(read->GetWindow() == trace->GetWindow());
  EXPECT_TRUE(read->GetValueAxis() == trace->GetValueAxis());
  EXPECT_TRUE(read->GetShadeBand());
  EXPECT_EQ(read->GetWidth(), 2);
  EXPECT_EQ(read->GetSamples().GetValues().size(), 101u);
  EXPECT_FALSE(read->IsOrphan());
  // Comparing the bytes also covers stored fields that have no check of their own above.
  EXPECT_EQ(Record(read), file);
}

TEST_F(GraphTraceRecordTest, Record_OfVersion3KeepsTheDefaultsOfBinding) {
  VPreferences::Instance().show_stdev_traces = 1;
  VDataTimeDoubles* knee = AddSeries("LKneeAngles", Ramp());
  VVisualGraphTrace* read = Read(Version3Record(knee->GetPath(true, 0)));
  ASSERT_NE(read->GetData(), nullptr);
  EXPECT_EQ(read->GetWidth(), 2);  // no stored width: the binding's
  EXPECT_DOUBLE_EQ(read->GetWindow().GetMaximum(), 0.5);
  // The window ends at 0.5 s, where the ramp is only at 5, so 10 shows that the range comes from
  // all samples.
  EXPECT_DOUBLE_EQ(read->GetDisplayRange().GetMaximum(), 10.0);  // from sampling
  EXPECT_TRUE(read->GetContextAppearance());
  EXPECT_EQ(read->GetDisplayMode(), VVisualGraphTrace::kModeNoContext);
}

TEST_F(GraphTraceRecordTest, Record_MissingNodeWarnsOnceAndAnEmptyPathMakesAnOrphan) {
  std::string messages;
  // One more letter on the path of a real series gives a name that no node in the tree has.
  const std::string path = AddSeries("Elsewhere", Ramp())->GetPath(true, 0) + "x";
  VVisualGraphTrace* missing = Read(Version3Record(path), &messages);
  EXPECT_EQ(missing->GetData(), nullptr);
  // A path that leads nowhere is not the same as no path: only the empty one makes an orphan.
  EXPECT_FALSE(missing->IsOrphan());
  EXPECT_EQ(messages,
            "Could not find the node named \"" + ExpandResourcePath(path) + "\" in the data tree!");

  VVisualGraphTrace* orphan = Read(Version3Record(""), &messages);
  EXPECT_TRUE(orphan->IsOrphan());
  EXPECT_EQ(messages, "");
}

TEST_F(GraphTraceRecordTest, Record_RejectsUnknownVersionsAndFunctionCodes) {
  auto* prototype = new VVisualGraphTrace;
  const std::string file = Record(prototype);
  prototype->Release();
  for (int version : {0, 10, 255}) {
    std::string changed = file;
    // Overwrites the version byte, which comes first after the file head.
    changed[valuetest::kFileHead] = static_cast<char>(version);
    auto* trace = new VVisualGraphTrace;
    EXPECT_EQ(ReadError(changed, [&](VObjectStreamer& s) { trace->Load(s); }),
              "Unknown version number " + std::to_string(version) + " found!");
    trace->Release();
  }
  std::string bad_code = file;
  const size_t code = bad_code.find("DI");
  ASSERT_NE(code, std::string::npos);
  // The replacement has the same length, so every later field keeps its place and only the code is
  // wrong.
  bad_code.replace(code, 2, "XX");
  auto* trace = new VVisualGraphTrace;
  EXPECT_EQ(ReadError(bad_code, [&](VObjectStreamer& s) { trace->Load(s); }), "File invalid!");
  EXPECT_NE(trace->GetFunction(), nullptr);  // the function it had is kept
  trace->Release();
}

}  // namespace
