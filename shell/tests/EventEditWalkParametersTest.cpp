// The gait cycles and temporal parameters of the CGM2.4 walk, a real trial with both sides' foot
// strikes and foot offs in its file, checked against what the file itself gives: its event
// parameters (EVENT:CONTEXTS, LABELS and TIMES) and its toe markers' coordinates, read byte by
// byte in the test. The import places each event on its time; Generate Params gives each side's
// mean over all its cycles of cadence, stride and step times and lengths, support phases, foot
// events in percent of the cycle and walking speed; the event bar's value of each cycle is that
// cycle's; and the viewer shows the same numbers from the saved report.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTemporalParameters.h"
#include "datamodel/VTreeNode.h"
#include "fileio/tests/C3DSampleFile.h"
#include "platform/testkit/TestData.h"
#include "prefstore/VPreferences.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/tests/BothProgramsFixture.h"
#include "shell/tests/C3DFileEvents.h"
#include "shell/tests/WorkedGaitCycle.h"

namespace {

using P = VTemporalParameters;

constexpr const char* kWalk = "CGM24_Walking01.c3d";

// One side's cycles as the file gives them, and each cycle's thirteen parameters in the
// program's stored units (strides a second, seconds, percent of the cycle, metres, m/s), where
// the file gives what the parameter needs.
struct SideCycles {
  std::vector<std::pair<double, double>> cycles;
  std::vector<std::map<int, double>> parameters;
};

class EventEditWalkParametersTest : public shell::test::BothProgramsFixture {
 protected:
  EventEditWalkParametersTest()
      : path_(plat::testkit::test_data_path(std::string("c3d/") + kWalk)), file_(path_) {}

  // The one event of the side's label within the cycle (ends included); none when the file has
  // none there.
  std::optional<double> EventIn(const std::string& side, const std::string& label, double s,
                                double e) const {
    std::optional<double> found;
    for (double t : shell::test::FileEventTimes(file_, side, label)) {
      if (t < s || t > e) continue;
      EXPECT_FALSE(found.has_value()) << side << " " << label << " twice in " << s << "-" << e;
      found = t;
    }
    return found;
  }

  // The side's cycles (foot strike to foot strike) and each one's parameters, worked out from the
  // file by the formulas of gait analysis.
  SideCycles Worked(const std::string& side) const {
    const std::string other = side == "Left" ? "Right" : "Left";
    const std::string own_toe = side.substr(0, 1) + "TOE";
    const std::string other_toe = other.substr(0, 1) + "TOE";
    const std::vector<double> strikes = shell::test::FileEventTimes(file_, side, "Foot Strike");
    SideCycles out;
    for (size_t i = 0; i + 1 < strikes.size(); ++i) {
      shell::test::CycleInput cycle;
      cycle.s = strikes[i];
      cycle.e = strikes[i + 1];
      out.cycles.emplace_back(cycle.s, cycle.e);
      cycle.off = EventIn(side, "Foot Off", cycle.s, cycle.e);
      cycle.other_off = EventIn(other, "Foot Off", cycle.s, cycle.e);
      cycle.other_on = EventIn(other, "Foot Strike", cycle.s, cycle.e);
      cycle.own_toe_at_start = shell::test::FileMarkerAt(file_, own_toe, cycle.s);
      cycle.own_toe_at_end = shell::test::FileMarkerAt(file_, own_toe, cycle.e);
      if (cycle.other_on)
        cycle.other_toe_at_strike = shell::test::FileMarkerAt(file_, other_toe, *cycle.other_on);
      out.parameters.push_back(shell::test::WorkedCycleParameters(cycle));
    }
    return out;
  }

  // The mean of the parameter over the cycles that give it; none when none does.
  static std::optional<double> Mean(const SideCycles& side, int parameter) {
    double sum = 0;
    int count = 0;
    for (const auto& cycle : side.parameters) {
      const auto found = cycle.find(parameter);
      if (found == cycle.end()) continue;
      sum += found->second;
      ++count;
    }
    if (count == 0) return std::nullopt;
    return sum / count;
  }

  static VEventContext* ContextOf(VTreeNode* trial, const std::string& name) {
    VTreeNode* events = trial ? trial->FindNodeOfType(element_type::kEvents) : nullptr;
    for (int32_t i = 0; events != nullptr && i < events->GetChildCount(); ++i) {
      auto* context = dynamic_cast<VEventContext*>(events->GetChild(i));
      if (context && context->GetName(false) == name) return context;
    }
    return nullptr;
  }

  // What the report holds of the walk matches the file: each side's events at the file's times,
  // its cycles the file's, each cycle's parameters as the event bar asks them, and the Analysis
  // folder's means.
  void ExpectTheFilesNumbers(VTreeNode* trial) {
    ASSERT_NE(trial, nullptr);
    VTreeNode* analysis = trial->FindNodeOfType(element_type::kAnalysis);
    ASSERT_NE(analysis, nullptr);
    for (const std::string side : {"Left", "Right"}) {
      SCOPED_TRACE(side);
      VEventContext* context = ContextOf(trial, side);
      ASSERT_NE(context, nullptr);
      for (const auto& [label, kind] :
           {std::pair<std::string, uint32_t>{"Foot Strike", VDataEventInstant::kFootContact},
            {"Foot Off", VDataEventInstant::kFootOff}}) {
        std::vector<double> held;
        for (int32_t i = 0; i < context->GetDataCount(); ++i) {
          auto* event = dynamic_cast<VDataEventInstant*>(context->GetData(i));
          if (event != nullptr && event->GetKind() == kind) held.push_back(event->GetTime());
        }
        std::sort(held.begin(), held.end());
        const std::vector<double> file = shell::test::FileEventTimes(file_, side, label);
        ASSERT_EQ(held.size(), file.size()) << label;
        for (size_t i = 0; i < file.size(); ++i) EXPECT_NEAR(held[i], file[i], 1e-6) << label;
      }
      const SideCycles worked = Worked(side);
      ASSERT_GE(worked.cycles.size(), 2u);
      ASSERT_EQ(context->GetCycleCount(), static_cast<int32_t>(worked.cycles.size()));
      for (int32_t n = 0; n < context->GetCycleCount(); ++n) {
        SCOPED_TRACE("cycle " + std::to_string(n));
        ASSERT_TRUE(context->IsCycleIncluded(n, VEventContext::kHiddenMask));
        const VRange range = context->GetCycleRange(n, false);
        ASSERT_TRUE(range.IsSet());
        EXPECT_NEAR(range.GetMinimum(), worked.cycles[n].first, 1e-6);
        EXPECT_NEAR(range.GetMaximum(), worked.cycles[n].second, 1e-6);
        for (int32_t k = 0; k < P::kCount; ++k) {
          const VDouble shown = context->GetCycleParameter(k, n);
          const auto expected = worked.parameters[n].find(k);
          if (expected == worked.parameters[n].end()) {
            EXPECT_FALSE(shown.IsSet()) << P::GetName(k);
            continue;
          }
          ASSERT_TRUE(shown.IsSet()) << P::GetName(k);
          EXPECT_NEAR(shown.AsDouble(), expected->second, 1e-5) << P::GetName(k);
        }
      }
      for (int32_t k = 0; k < P::kCount; ++k) {
        const std::optional<double> mean = Mean(worked, k);
        EXPECT_TRUE(mean.has_value()) << "the walk gives " << P::GetName(k);
        VData* stored = analysis->FindData(side + " " + P::GetName(k), false, false);
        if (!mean) {
          EXPECT_EQ(stored, nullptr) << P::GetName(k);
          continue;
        }
        ASSERT_NE(stored, nullptr) << P::GetName(k);
        EXPECT_NEAR(stored->GetValueAt(0).AsDouble(), *mean, 1e-5) << P::GetName(k);
      }
    }
    VData* cadence = analysis->FindData("Cadence", false, false);
    ASSERT_NE(cadence, nullptr);
    EXPECT_NEAR(cadence->GetValueAt(0).AsDouble(),
                (*Mean(Worked("Left"), P::kCadence) + *Mean(Worked("Right"), P::kCadence)) / 2,
                1e-6);
  }

  std::string path_;
  c3dsample::C3DSampleFile file_;
};

TEST_F(EventEditWalkParametersTest, TheWalksCyclesAndParametersAreTheFilesInBothPrograms) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VPreferences& preferences = VPreferences::Instance();
  preferences.left_foot_marker = "LTOE";
  preferences.right_foot_marker = "RTOE";
  preferences.nominated_cycles[VPreferences::kNominatedForTemporal] = 1;  // every cycle
  VTreeNode* trial = shell::testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), path_, std::source_location::current());
  ASSERT_NE(trial, nullptr);
  // Analysis > Generate Params from the Analysis folder's menu in the data bar.
  VTreeNode* analysis = trial->FindNodeOfType(element_type::kAnalysis);
  ASSERT_NE(analysis, nullptr);
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), analysis));
  shell::testing::ChooseOnBarSelection(Input(), prompts(), *Bar(),
                                       VTreeNode::kCommandGenerateParams);
  {
    SCOPED_TRACE("authoring program");
    ExpectTheFilesNumbers(trial);
  }
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  StartViewer(folder);
  ASSERT_NE(ActiveReport(), nullptr);
  VPreferences::Instance().left_foot_marker = "LTOE";
  VPreferences::Instance().right_foot_marker = "RTOE";
  SCOPED_TRACE("viewer");
  ExpectTheFilesNumbers(ActiveReport()->GetRoot()->FindNode(kWalk, false));
}

}  // namespace
