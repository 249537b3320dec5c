// The CGM2.4 walk's gait events edited on the time bar's lane, and what follows from them: each
// side's gait cycles and their temporal parameters, in the event bar's read-out of a cycle and in
// the trial's Analysis folder, are those the file's own event times (with the person's edits) and
// toe markers give, worked out in the test; after each edit, its Undo and Redo, and in the viewer
// from the saved report.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VTemporalParameters.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualBitmapCursor.h"
#include "fileio/tests/C3DSampleFile.h"
#include "graphview/VViewTimebar.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VMainFrame.h"
#include "shell/VOperationEvents.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/MenuChoice.h"
#include "shell/tests/BothProgramsFixture.h"
#include "shell/tests/C3DFileEvents.h"
#include "shell/tests/WorkedGaitCycle.h"
#include "views/VVisualiseData.h"

namespace event_edits_second_look {

namespace ui = plat::ui;
using P = VTemporalParameters;

constexpr const char* kWalk = "CGM24_Walking01.c3d";
constexpr uint32_t kStrike = VDataEventInstant::kFootContact;
constexpr uint32_t kOff = VDataEventInstant::kFootOff;

plat::Point Centre(const plat::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// One side's foot strikes and foot offs (s), earliest first.
struct Side {
  std::vector<double> strikes;
  std::vector<double> offs;
};

class EventEditsSecondLookTest : public shell::test::BothProgramsFixture {
 protected:
  EventEditsSecondLookTest()
      : path_(plat::testkit::test_data_path(std::string("c3d/") + kWalk)), file_(path_) {}

  Side FileSide(const std::string& side) const {
    return {shell::test::FileEventTimes(file_, side, "Foot Strike"),
            shell::test::FileEventTimes(file_, side, "Foot Off")};
  }

  static std::optional<double> FirstIn(const std::vector<double>& times, double s, double e) {
    for (double t : times) {
      if (t >= s && t <= e) return t;
    }
    return std::nullopt;
  }

  // The side's cycles (foot strike to the next) and each one's parameters in the program's
  // stored units (strides a second, seconds, percent of the cycle, metres, m/s).
  std::vector<std::pair<std::pair<double, double>, std::map<int, double>>> Worked(
      const std::string& name, const Side& own, const Side& other) const {
    const std::string own_toe = name.substr(0, 1) + "TOE";
    const std::string other_toe = (name == "Left" ? "R" : "L") + std::string("TOE");
    std::vector<std::pair<std::pair<double, double>, std::map<int, double>>> out;
    for (size_t i = 0; i + 1 < own.strikes.size(); ++i) {
      shell::test::CycleInput cycle;
      cycle.s = own.strikes[i];
      cycle.e = own.strikes[i + 1];
      cycle.off = FirstIn(own.offs, cycle.s, cycle.e);
      cycle.other_off = FirstIn(other.offs, cycle.s, cycle.e);
      cycle.other_on = FirstIn(other.strikes, cycle.s, cycle.e);
      cycle.own_toe_at_start = shell::test::FileMarkerAt(file_, own_toe, cycle.s);
      cycle.own_toe_at_end = shell::test::FileMarkerAt(file_, own_toe, cycle.e);
      if (cycle.other_on)
        cycle.other_toe_at_strike = shell::test::FileMarkerAt(file_, other_toe, *cycle.other_on);
      out.push_back({{cycle.s, cycle.e}, shell::test::WorkedCycleParameters(cycle)});
    }
    return out;
  }

  static VEventContext* ContextOf(VTreeNode* trial, const std::string& name) {
    VTreeNode* events = trial ? trial->FindNodeOfType(element_type::kEvents) : nullptr;
    return events ? dynamic_cast<VEventContext*>(events->FindNode(name, true)) : nullptr;
  }
  static std::vector<double> Held(const VEventContext* context, uint32_t kind) {
    std::vector<double> held;
    for (int32_t i = 0; context != nullptr && i < context->GetDataCount(); ++i) {
      auto* event = dynamic_cast<const VDataEventInstant*>(context->GetData(i));
      if (event != nullptr && event->GetKind() == kind) held.push_back(event->GetTime());
    }
    std::sort(held.begin(), held.end());
    return held;
  }
  static VDataEventInstant* EventAt(VEventContext* context, uint32_t kind, double time) {
    for (int32_t i = 0; context != nullptr && i < context->GetDataCount(); ++i) {
      auto* event = dynamic_cast<VDataEventInstant*>(context->GetData(i));
      if (event && event->GetKind() == kind && std::abs(event->GetTime() - time) < 1e-6)
        return event;
    }
    return nullptr;
  }

  // What the report holds of the walk follows the events it holds: each side's cycles, each
  // cycle's parameters as the event bar asks them, and the Analysis folder's means, against the
  // expected events and the file's toe markers.
  void ExpectTheNumbersOf(VTreeNode* trial, const Side& left, const Side& right) {
    ASSERT_NE(trial, nullptr);
    VTreeNode* analysis = trial->FindNodeOfType(element_type::kAnalysis);
    ASSERT_NE(analysis, nullptr);
    double cadences = 0;
    int sides = 0;
    for (const auto& [name, own, other] :
         {std::tuple<std::string, Side, Side>{"Left", left, right}, {"Right", right, left}}) {
      SCOPED_TRACE(name);
      VEventContext* context = ContextOf(trial, name);
      ASSERT_NE(context, nullptr);
      ASSERT_EQ(Held(context, kStrike).size(), own.strikes.size());
      for (size_t i = 0; i < own.strikes.size(); ++i)
        EXPECT_NEAR(Held(context, kStrike)[i], own.strikes[i], 1e-6);
      EXPECT_EQ(Held(context, kOff).size(), own.offs.size());
      const auto worked = Worked(name, own, other);
      ASSERT_EQ(context->GetCycleCount(), static_cast<int32_t>(worked.size()));
      std::map<int, std::pair<double, int>> sums;
      for (int32_t n = 0; n < context->GetCycleCount(); ++n) {
        SCOPED_TRACE("cycle " + std::to_string(n));
        const VRange range = context->GetCycleRange(n, false);
        ASSERT_TRUE(range.IsSet());
        EXPECT_NEAR(range.GetMinimum(), worked[n].first.first, 1e-6);
        EXPECT_NEAR(range.GetMaximum(), worked[n].first.second, 1e-6);
        for (int32_t k = 0; k < P::kCount; ++k) {
          const VDouble shown = context->GetCycleParameter(k, n);
          const auto expected = worked[n].second.find(k);
          if (expected == worked[n].second.end()) {
            EXPECT_FALSE(shown.IsSet()) << P::GetName(k);
            continue;
          }
          ASSERT_TRUE(shown.IsSet()) << P::GetName(k);
          EXPECT_NEAR(shown.AsDouble(), expected->second, 1e-5) << P::GetName(k);
          sums[k].first += expected->second;
          ++sums[k].second;
        }
      }
      // A cycle past the last gives nothing.
      EXPECT_FALSE(context->GetCycleParameter(P::kStrideTime, context->GetCycleCount()).IsSet());
      for (int32_t k = 0; k < P::kCount; ++k) {
        VData* stored = analysis->FindData(name + " " + P::GetName(k), false, false);
        const auto sum = sums.find(k);
        if (sum == sums.end()) {
          EXPECT_EQ(stored, nullptr) << P::GetName(k) << " of a side without its cycles";
          continue;
        }
        ASSERT_NE(stored, nullptr) << P::GetName(k);
        EXPECT_NEAR(stored->GetValueAt(0).AsDouble(), sum->second.first / sum->second.second, 1e-5)
            << P::GetName(k);
        if (k == P::kCadence) {
          cadences += sum->second.first / sum->second.second;
          ++sides;
        }
      }
    }
    VData* cadence = analysis->FindData("Cadence", false, false);
    if (sides == 0) {
      EXPECT_EQ(cadence, nullptr);
      return;
    }
    ASSERT_NE(cadence, nullptr);
    EXPECT_NEAR(cadence->GetValueAt(0).AsDouble(), cadences / sides, 1e-6);
  }

  // ------------------------------------------------------------ the time bar's lane

  VTimeDialogBar* TimeBar() { return app_->GetMainFrame()->GetTimeDialogBar(); }
  VViewTimebar* Line() { return TimeBar()->GetTimebarView(); }
  VVisualBar* LaneOf(const VEventContext* context) {
    for (bool upper : {true, false}) {
      VVisualBar* lane = TimeBar()->GetEventBar(upper);
      if (lane != nullptr && lane->GetEventContext() == context) return lane;
    }
    return nullptr;
  }
  void Redraw() {
    ShowUpwards(Line()->handle());
    ui::pump_pending();
    ui::update_window(Line()->handle());
  }
  VVisualBitmapCursor* MarkerOf(const VEventContext* context, const VDataEventInstant* event) {
    Redraw();
    VVisualBar* lane = LaneOf(context);
    for (int32_t i = 0; lane != nullptr && i < lane->GetChildCount(); ++i) {
      auto* marker = dynamic_cast<VVisualBitmapCursor*>(lane->ChildAt(i));
      if (marker && marker->GetValue() == event) return marker;
    }
    return nullptr;
  }
  // "Show Context Events" from the menu of the context's row in the data bar.
  void ShowInTheTimeBar(VEventContext* context) {
    ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), context));
    shell::testing::ChooseOnBarSelection(Input(), prompts(), *Bar(),
                                         VVisualiseDataTimebar::kShowContext);
    ASSERT_NE(LaneOf(context), nullptr);
  }
  // "Remove Event" from the menu a right click on the event's marker opens.
  void RemoveOnTheLane(VEventContext* context, uint32_t kind, double time) {
    VVisualBitmapCursor* marker = MarkerOf(context, EventAt(context, kind, time));
    ASSERT_NE(marker, nullptr) << time;
    ASSERT_FALSE(marker->GetDrawnRect().is_empty());
    prompts().expect_popup_menu().choose(VVisualBar::kCommandRemoveEvent);
    Input().click(Line()->handle(), Centre(marker->GetDrawnRect()), ui::MouseButton::Right);
    ui::pump_pending();
    ASSERT_EQ(EventAt(context, kind, time), nullptr) << time;
  }
  // The event's marker dragged along its lane by dx pixels: the time it was moved to.
  double DragOnTheLane(VEventContext* context, uint32_t kind, double time, int32_t dx) {
    VDataEventInstant* event = EventAt(context, kind, time);
    VVisualBitmapCursor* marker = MarkerOf(context, event);
    EXPECT_NE(marker, nullptr) << time;
    if (marker == nullptr) return time;
    const plat::Point grip = Centre(marker->GetDrawnRect());
    Input().drag(Line()->handle(), grip, {grip.x + dx, grip.y}, 8);
    ui::pump_pending();
    return event->GetTime();
  }
  // The walk imported through Data > Import File...: its trial in the active report.
  VTreeNode* ImportWalk() {
    return shell::testing::ImportTrialLackingFilesThroughMenu(
        Input(), prompts(), app_->GetMainFrame()->handle(), path_, std::source_location::current());
  }
  // Add Event > Foot Contact from the menu a right click on the context's lane opens, three
  // quarters along it, the new event named in the dialog that asks.
  void AddOnTheLane(VEventContext* context, const std::string& name) {
    Redraw();
    VVisualBar* lane = LaneOf(context);
    ASSERT_NE(lane, nullptr);
    const plat::Rect bar = lane->GetRect();
    prompts()
        .expect_dialog(VOperationAddEvent::kEnterTextDialog)
        .with_caption("Enter Event Name")
        .set_field(std::to_string(resources::ids::kEnterTextEditControl), name)
        .answer(plat::prompt::kDialogOk);
    shell::testing::ChooseAt(Input(), prompts(), Line()->handle(),
                             {bar.left + bar.width() * 3 / 4, bar.top + bar.height() / 2},
                             VVisualBar::kCommandAddFootContact);
    ui::pump_pending();
    ASSERT_NE(context->FindData(name, false, false), nullptr);
  }
  // Whether the Edit menu, as it drops, offers the command.
  bool Offers(uint32_t command) {
    const plat::menu::MenuSnapshot menu = shell::testing::ShowMenuBarMenu(
        Input(), prompts(), app_->GetMainFrame()->handle(), command);
    const auto* item = menu.find(command);
    return item != nullptr && !item->is_greyed();
  }
  static std::vector<double> Without(std::vector<double> times, double gone) {
    std::erase_if(times, [gone](double t) { return std::abs(t - gone) < 1e-6; });
    return times;
  }
  static std::vector<double> Moved(std::vector<double> times, double from, double to) {
    for (double& t : times) {
      if (std::abs(t - from) < 1e-6) t = to;
    }
    std::sort(times.begin(), times.end());
    return times;
  }

  std::string path_;
  c3dsample::C3DSampleFile file_;
};

// A left foot strike dragged later on the lane, then the left strikes removed there down to the
// last: each side's cycles and parameters follow every edit, its Undo and its Redo, and the saved
// report opens in the viewer alike.
// - The cycle the drag lengthens holds two of the right side's foot offs, one after its start
//   and the next at its end, which the file lists first: the cycle's are the earlier ones, where
//   the file's order gave the later one and a single support of less than no time.
// - With one strike left the side has no cycle and none of its parameters, where its last cycle
//   stayed bound to the positions its events had held, spanned a foot off and the remaining
//   strike, and gave a stride time, a cadence and the rest from them.
TEST_F(EventEditsSecondLookTest, CyclesAndParametersFollowEachRemovalAndMoveOnTheLane) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  ASSERT_NE(OpenReport(folder), nullptr);
  VPreferences& preferences = VPreferences::Instance();
  preferences.left_foot_marker = "LTOE";
  preferences.right_foot_marker = "RTOE";
  preferences.nominated_cycles[VPreferences::kNominatedForTemporal] = 1;  // every cycle
  preferences.autogenerate_temporal_params = 1;
  VTreeNode* trial = shell::testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), path_, std::source_location::current());
  ASSERT_NE(trial, nullptr);
  VEventContext* left = ContextOf(trial, "Left");
  ASSERT_NE(left, nullptr);
  ShowInTheTimeBar(left);

  const Side right = FileSide("Right");
  Side edited = FileSide("Left");
  ASSERT_GE(edited.strikes.size(), 3u);
  {
    SCOPED_TRACE("as imported");
    ExpectTheNumbersOf(trial, edited, right);
  }

  // The second strike dragged later: its two cycles follow it, and come back with Undo.
  const double from = edited.strikes[1];
  const double to = DragOnTheLane(left, kStrike, from, 30);
  ASSERT_GT(to, from + 0.01);
  const Side imported = edited;
  edited.strikes = Moved(edited.strikes, from, to);
  {
    SCOPED_TRACE("dragged");
    ExpectTheNumbersOf(trial, edited, right);
  }
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUndo));
  ExpectTheNumbersOf(trial, imported, right);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandRedo));
  ExpectTheNumbersOf(trial, edited, right);

  // The strikes after the dragged one go, latest first, then the earliest: the dragged one
  // stays alone.
  std::vector<double> order(edited.strikes.rbegin(), edited.strikes.rend() - 2);
  order.push_back(edited.strikes.front());
  std::vector<Side> before;
  for (double strike : order) {
    SCOPED_TRACE("strike at " + std::to_string(strike) + " removed");
    before.push_back(edited);
    RemoveOnTheLane(left, kStrike, strike);
    edited.strikes = Without(edited.strikes, strike);
    ExpectTheNumbersOf(trial, edited, right);
  }
  ASSERT_EQ(edited.strikes.size(), 1u);
  EXPECT_EQ(left->GetCycleCount(), 0);

  // Taken back one by one and made again.
  for (size_t i = before.size(); i-- > 0;) {
    SCOPED_TRACE("undo " + std::to_string(i));
    ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUndo));
    ExpectTheNumbersOf(trial, before[i], right);
  }
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE("redo " + std::to_string(i));
    ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandRedo));
    ExpectTheNumbersOf(trial, i + 1 < before.size() ? before[i + 1] : edited, right);
  }
  ASSERT_TRUE(ActiveReport()->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);

  SCOPED_TRACE("viewer");
  StartViewer(folder);
  ASSERT_NE(ActiveReport(), nullptr);
  VPreferences::Instance().left_foot_marker = "LTOE";
  VPreferences::Instance().right_foot_marker = "RTOE";
  ExpectTheNumbersOf(ActiveReport()->GetRoot()->FindNode(kWalk, false), edited, right);
}

// The walk's foot strike removed on the lane, then an event added on the lane of a second trial;
// the walk deleted through the data bar and imported again, the new trial taking the deleted
// one's place in the report's tree. Undo takes back the addition and then has nothing more to
// take back: the removal was of a trial that is gone, where Undo and Redo acted on the new trial
// instead (Redo removing its foot strike), which nobody had edited.
TEST_F(EventEditsSecondLookTest, UndoLeavesATrialImportedAfterAnEditedOneWasDeleted) {
  StartAuthoring();
  ASSERT_NE(OpenReport(home().path() + "/reports/Walk"), nullptr);
  VTreeNode* gone = ImportWalk();
  ASSERT_NE(gone, nullptr);
  const Side file = FileSide("Left");
  ASSERT_GE(file.strikes.size(), 3u);
  VEventContext* gone_left = ContextOf(gone, "Left");
  ASSERT_NE(gone_left, nullptr);
  ShowInTheTimeBar(gone_left);
  RemoveOnTheLane(gone_left, kStrike, file.strikes[1]);

  VEventContext* other = ImportSampleWithContext("Walk");
  ASSERT_NE(other, nullptr);
  ShowInTheTimeBar(other);
  AddOnTheLane(other, "Mine");
  // A second context of that trial takes the walk's lane: a trial whose events a lane shows
  // cannot be deleted.
  VTreeNode* sample = other->FindAncestorOfType(element_type::kFile);
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), sample));
  prompts()
      .expect_dialog(kEnterTextDialog)
      .set_field(kEnterTextEdit, "Stand")
      .answer(plat::prompt::kDialogOk);
  BarCommand(VTreeDialogbar::kCmdAddContext);
  VEventContext* stand = ContextOf(sample, "Stand");
  ASSERT_NE(stand, nullptr);
  ShowInTheTimeBar(stand);
  ASSERT_EQ(LaneOf(gone_left), nullptr);

  // The walk chosen in the data bar's tree, then Edit > Delete.
  const std::string key = gone->GetKey();
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), gone));
  ASSERT_TRUE(Command(VTreeDialogbar::kCmdDelete));
  VTreeNode* root = ActiveReport()->GetRoot();
  ASSERT_EQ(root->GetChildCount(), 1);
  VTreeNode* fresh = ImportWalk();
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(fresh->GetKey(), key) << "the new trial takes the deleted one's key";
  VEventContext* fresh_left = ContextOf(fresh, "Left");
  ASSERT_NE(fresh_left, nullptr);

  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUndo));
  EXPECT_EQ(other->FindData("Mine", false, false), nullptr);
  EXPECT_FALSE(Offers(VValdrinViewerDoc::kCommandUndo));
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandRedo));
  EXPECT_NE(other->FindData("Mine", false, false), nullptr);
  EXPECT_FALSE(Offers(VValdrinViewerDoc::kCommandRedo));
  // The new trial holds the file's events, untouched.
  ASSERT_EQ(Held(fresh_left, kStrike).size(), file.strikes.size());
  for (size_t i = 0; i < file.strikes.size(); ++i)
    EXPECT_NEAR(Held(fresh_left, kStrike)[i], file.strikes[i], 1e-6);
}

// The walk with foot markers named that it lacks: its contexts' cycles give each side's cadence,
// stride time and foot off and the overall cadence. Foot strikes removed on the lanes until one
// right cycle is left, the report is saved and opened again; a further right strike removed, no
// side has a cycle: those numbers go, in the program and in the report saved then, where they
// stayed, worked out from cycles that were no more and saved as though the file had brought them.
TEST_F(EventEditsSecondLookTest, ParametersOfCyclesNoLongerThereGoWithoutTheFootMarkers) {
  const std::string folder = home().path() + "/reports/Walk";
  const auto named_otherwise = [] {
    VPreferences& preferences = VPreferences::Instance();
    preferences.left_foot_marker = "LFOOTX";
    preferences.right_foot_marker = "RFOOTX";
    preferences.nominated_cycles[VPreferences::kNominatedForTemporal] = 1;
    preferences.autogenerate_temporal_params = 1;
  };
  const auto computed = [](VTreeNode* trial) {
    std::vector<std::string> names;
    VTreeNode* analysis = trial ? trial->FindNodeOfType(element_type::kAnalysis) : nullptr;
    for (int32_t i = 0; analysis != nullptr && i < analysis->GetDataCount(); ++i)
      names.push_back(analysis->GetData(i)->GetDisplayName());
    std::sort(names.begin(), names.end());
    return names;
  };
  StartAuthoring();
  ASSERT_NE(OpenReport(folder), nullptr);
  named_otherwise();
  VTreeNode* trial = ImportWalk();
  ASSERT_NE(trial, nullptr);
  ASSERT_EQ(FindSeries(trial, "LFOOTX"), nullptr);
  EXPECT_EQ(computed(trial), (std::vector<std::string>{"Cadence", "Left Cadence", "Left Foot Off",
                                                       "Left Stride Time", "Right Cadence",
                                                       "Right Foot Off", "Right Stride Time"}));
  // The strikes after each side's first go, but for the right side's second.
  for (const std::string side : {"Left", "Right"}) {
    SCOPED_TRACE(side);
    VEventContext* context = ContextOf(trial, side);
    ASSERT_NE(context, nullptr);
    ShowInTheTimeBar(context);
    const std::vector<double> strikes = FileSide(side).strikes;
    for (size_t i = side == "Left" ? 1 : 2; i < strikes.size(); ++i)
      RemoveOnTheLane(context, kStrike, strikes[i]);
  }
  ASSERT_EQ(ContextOf(trial, "Left")->GetCycleCount(), 0);
  ASSERT_EQ(ContextOf(trial, "Right")->GetCycleCount(), 1);
  EXPECT_EQ(computed(trial), (std::vector<std::string>{"Cadence", "Right Cadence", "Right Foot Off",
                                                       "Right Stride Time"}));
  ASSERT_TRUE(ActiveReport()->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);

  StartAuthoring();
  ASSERT_NE(OpenReport(folder), nullptr);
  named_otherwise();
  trial = ActiveReport()->GetRoot()->FindNode(kWalk, false);
  ASSERT_NE(trial, nullptr);
  ASSERT_EQ(computed(trial).size(), 4u);
  VEventContext* right = ContextOf(trial, "Right");
  ASSERT_NE(right, nullptr);
  ShowInTheTimeBar(right);
  RemoveOnTheLane(right, kStrike, FileSide("Right").strikes[1]);
  ASSERT_EQ(right->GetCycleCount(), 0);
  EXPECT_EQ(computed(trial), std::vector<std::string>{});
  ASSERT_TRUE(ActiveReport()->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);

  StartViewer(folder);
  ASSERT_NE(ActiveReport(), nullptr);
  EXPECT_EQ(computed(ActiveReport()->GetRoot()->FindNode(kWalk, false)),
            std::vector<std::string>{});
}

// A left foot strike deleted through the data bar (its row chosen in the Left context's list,
// then Edit > Delete), another cut there, the cut undone and redone, and pasted back into the
// context: the side's cycles and the parameters in the Analysis folder follow each, as they
// follow a removal on the lane, where they stayed those of the events before.
TEST_F(EventEditsSecondLookTest, ParametersFollowAnEventDeletedThroughTheDataBar) {
  StartAuthoring();
  ASSERT_NE(OpenReport(home().path() + "/reports/Walk"), nullptr);
  VPreferences& preferences = VPreferences::Instance();
  preferences.left_foot_marker = "LTOE";
  preferences.right_foot_marker = "RTOE";
  preferences.nominated_cycles[VPreferences::kNominatedForTemporal] = 1;
  preferences.autogenerate_temporal_params = 1;
  VTreeNode* trial = ImportWalk();
  ASSERT_NE(trial, nullptr);
  VEventContext* left = ContextOf(trial, "Left");
  ASSERT_NE(left, nullptr);
  const Side right = FileSide("Right");
  Side edited = FileSide("Left");
  ExpectTheNumbersOf(trial, edited, right);

  const double last = edited.strikes.back();
  SelectRow(EventAt(left, kStrike, last));
  ASSERT_TRUE(Command(VTreeDialogbar::kCmdDelete));
  ASSERT_EQ(EventAt(left, kStrike, last), nullptr);
  edited.strikes = Without(edited.strikes, last);
  ExpectTheNumbersOf(trial, edited, right);

  // Another cut (Edit > Cut), then put back with Edit > Undo and cut again with Edit > Redo.
  const Side before = edited;
  const double cut = edited.strikes.back();
  SelectRow(EventAt(left, kStrike, cut));
  ASSERT_TRUE(Command(VTreeDialogbar::kCmdCut));
  edited.strikes = Without(edited.strikes, cut);
  {
    SCOPED_TRACE("cut");
    ExpectTheNumbersOf(trial, edited, right);
  }
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUndo));
  {
    SCOPED_TRACE("undone");
    ExpectTheNumbersOf(trial, before, right);
  }
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandRedo));
  {
    SCOPED_TRACE("redone");
    ExpectTheNumbersOf(trial, edited, right);
  }

  // The cut strike pasted back into its context, chosen in the data bar (Edit > Paste).
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), left));
  ASSERT_TRUE(Command(VTreeDialogbar::kCmdPaste));
  ASSERT_NE(EventAt(left, kStrike, cut), nullptr);
  SCOPED_TRACE("pasted back");
  ExpectTheNumbersOf(trial, before, right);
}

// The walk's foot strike removed on its lane; then the walk, marked, changes places with a second
// trial through the data bar's "Reposition marked" (the two trials exchange their keys). Undo puts
// the strike back into the walk, and Redo takes it out again: the edits follow their trial, where
// Undo put a strike into the other trial's context that stood where the walk's Left had stood.
TEST_F(EventEditsSecondLookTest, UndoFollowsTheTrialThroughAnExchangeOfPlaces) {
  StartAuthoring();
  ASSERT_NE(OpenReport(home().path() + "/reports/Walk"), nullptr);
  VTreeNode* walk = ImportWalk();
  ASSERT_NE(walk, nullptr);
  const Side file = FileSide("Left");
  VEventContext* left = ContextOf(walk, "Left");
  ASSERT_NE(left, nullptr);
  VEventContext* other = ImportSampleWithContext("Walk");
  ASSERT_NE(other, nullptr);
  VTreeNode* sample = other->FindAncestorOfType(element_type::kFile);
  ShowInTheTimeBar(left);
  RemoveOnTheLane(left, kStrike, file.strikes[1]);

  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), walk));
  BarCommand(VTreeDialogbar::kCmdMarkNode);
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), sample));
  prompts().expect_message_box().answer(plat::prompt::kAnswerYes);
  BarCommand(VTreeDialogbar::kCmdRepositionMarked);
  VTreeNode* root = ActiveReport()->GetRoot();
  ASSERT_EQ(root->GetChild(0), sample);
  ASSERT_EQ(root->GetChild(1), walk);

  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUndo));
  EXPECT_EQ(other->GetDataCount(), 0);
  ASSERT_EQ(Held(left, kStrike).size(), file.strikes.size());
  for (size_t i = 0; i < file.strikes.size(); ++i)
    EXPECT_NEAR(Held(left, kStrike)[i], file.strikes[i], 1e-6);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandRedo));
  EXPECT_EQ(EventAt(left, kStrike, file.strikes[1]), nullptr);
  EXPECT_EQ(other->GetDataCount(), 0);
}

}  // namespace event_edits_second_look
