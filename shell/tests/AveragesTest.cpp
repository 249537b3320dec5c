// Averages of trials as a person makes them in the authoring program: Data > Average... over two
// trials of a report makes an averaged node holding the mean and deviation of their angles, cycle
// by cycle, and Average Within Trial... does so for the cycles of one trial; a graph of the
// averaged angles draws the mean with its band; Recalculate on the averaged node keeps what the
// graph shows, also after the report is saved and opened again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <source_location>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "datamodel/VVector.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/Control.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/TreeView.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/View.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgAverageData.h"
#include "prefs/dialogs/VDlgAverageWithinTrial.h"
#include "prefstore/VPreferences.h"
#include "resources/DataDialogs.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/tests/BothProgramsFixture.h"
#include "shell/tests/C3DFileEvents.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "viewer/VValdrinViewerApp.h"
#include "views/VHyperlinkRegister.h"
#include "views/VPanedWnd.h"

namespace averages_test {
namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui;

constexpr uint32_t kEnterTextDialog = 152;
constexpr const char* kEnterTextEdit = "1026";
constexpr plat::Rect kPicture{0, 0, 600, 400};

using shell::test::CollectVisuals;

int64_t PixelsOf(const plat::gfx::Bitmap& picture, uint32_t colour) {
  int64_t count = 0;
  for (int32_t y = 0; y < picture.height(); ++y) {
    for (int32_t x = 0; x < picture.width(); ++x)
      count += (picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  return count;
}

class AveragesTest : public shell::test::BothProgramsFixture {
 protected:
  static VViewGraph* GraphOf(VValdrinViewerDoc* report) {
    if (report == nullptr) return nullptr;
    for (plat::fw::View* view : report->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) return graph;
    }
    return nullptr;
  }

  // A trial of the report with a context "Left" (foot contacts at 1, 2 and 3 s, foot offs at
  // 1.6 and 2.6 s) and, in its Angles folder, the knee angle of that side at 100 frames per
  // second over 4 s: frame f holds f / 100 * scale, so a cycle from a to b s runs from
  // a * scale to b * scale.
  static VTreeNode* AddTrial(VTreeNode* root, const std::string& name, double scale) {
    VRef<VTreeNode> trial = MakeRef<VTreeNode>(name, element_type::kFile);
    root->AddChild(trial.get(), true);
    VRef<VTreeNode> events = MakeRef<VTreeNode>(element_type::kEvents);
    trial->AddChild(events.get(), true);
    VRef<VEventContext> left = MakeRef<VEventContext>("Left");
    events->AddChild(left.get(), true);
    int32_t n = 0;
    for (const auto& [kind, time] :
         std::vector<std::pair<uint32_t, double>>{{VDataEventInstant::kFootContact, 1.0},
                                                  {VDataEventInstant::kFootOff, 1.6},
                                                  {VDataEventInstant::kFootContact, 2.0},
                                                  {VDataEventInstant::kFootOff, 2.6},
                                                  {VDataEventInstant::kFootContact, 3.0}}) {
      VRef<VDataEventInstant> event =
          MakeRef<VDataEventInstant>("Event " + std::to_string(++n), kind, time);
      left->AddData(event.get());
    }
    left->SetMasks(0, 0);
    VRef<VTreeNode> angles = MakeRef<VTreeNode>(element_type::kAngles);
    trial->AddChild(angles.get(), true);
    VRef<VDataTimeDoubles> knee = MakeRef<VDataTimeDoubles>();
    knee->SetName("LKneeAngles");
    knee->SetContextName("Left");
    const VDouble period(4.0, VUnitManager::Instance().FindUnit("s"));
    const VDouble frames(400);
    knee->SetProperty("TimePeriod", "", &period);
    knee->SetProperty("FrameRange", "", &frames);
    for (int32_t f = 0; f <= 400; ++f)
      knee->AppendValue(std::make_unique<VDouble>(f / 100.0 * scale), nullptr);
    angles->AddData(knee.get());
    return trial.get();
  }

  // Data > Average...: a new averaged node of the name made with Create, both trials moved
  // across, the switches as the preferences give them; OK.
  void AverageTrials(const std::string& name) {
    prompts()
        .expect_dialog(VDlgAverageData::kTemplateId)
        .with_caption("Average Data")
        .drive([](plat::dlg::DialogDriver& dialog) {
          EXPECT_EQ(dialog.check_state(VDlgAverageData::kKindControls[0]), 1)
              << "Average Angles is ticked";
          EXPECT_TRUE(dialog.click(VDlgAverageData::kCreateButton));
          while (dialog.item_count(VDlgAverageData::kAvailableList) > 0) {
            EXPECT_TRUE(dialog.select(VDlgAverageData::kAvailableList, 0));
            EXPECT_TRUE(dialog.click(VDlgAverageData::kAddButton));
          }
          EXPECT_EQ(dialog.item_count(VDlgAverageData::kChosenList), 2);
          EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
        });
    prompts()
        .expect_dialog(kEnterTextDialog)
        .set_field(kEnterTextEdit, name)
        .answer(plat::prompt::kDialogOk);
    EXPECT_TRUE(Command(VValdrinAuthorApp::kCmdAverage));
  }

  // Average Within Trial... from the trial's menu in the data bar, each side's cycles apart,
  // over the nominated cycles; the kind of data (its folder's type) is ticked in the dialog.
  void AverageWithinTrial(VTreeNode* trial, const char* points, uint32_t ticked) {
    ExpectChosen(VTreeNode::kCommandAverageWithinTrial);
    prompts()
        .expect_dialog(VDlgAverageWithinTrial::kTemplateId)
        .with_caption("Average Within Trial")
        .drive([points, ticked](plat::dlg::DialogDriver& dialog) {
          EXPECT_EQ(dialog.check_state(ticked), 1) << "the kind " << ticked << " is ticked";
          EXPECT_TRUE(dialog.set_check(VDlgAverageWithinTrial::kAcrossContextsControl, false));
          EXPECT_TRUE(dialog.set_check(VDlgAverageWithinTrial::kNominatedControl, true));
          EXPECT_TRUE(dialog.set_text(VDlgAverageWithinTrial::kSamplePointsControl, points));
          EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
        });
    OpenMenu(trial);
  }

  // The walk imported through Data > Import File, given for each side a context of the side's
  // name, made with the data bar's Add Context, holding the foot contacts at the times (s), and
  // the side's foot marker put in it; the trial, or null (the test has failed then).
  VTreeNode* ImportWithContacts(const std::string& file, const std::vector<double>& left,
                                const std::vector<double>& right) {
    VTreeNode* trial = ImportTrialAt(plat::testkit::test_data_path(file));
    if (trial == nullptr) return nullptr;
    ui::pump_pending();
    for (const auto& [side, contacts, foot] :
         {std::tuple{"Left", left, "LFT1"}, std::tuple{"Right", right, "RFT1"}}) {
      if (!shell::testing::ClickBarFolder(Input(), *Bar(), trial)) return nullptr;
      prompts()
          .expect_dialog(kEnterTextDialog)
          .set_field(kEnterTextEdit, side)
          .answer(plat::prompt::kDialogOk);
      BarCommand(VTreeDialogbar::kCmdAddContext);
      auto* context = dynamic_cast<VEventContext*>(trial->FindNode(side, true));
      auto* marker = dynamic_cast<VData*>(trial->FindData(foot, false, true));
      if (context == nullptr || marker == nullptr) {
        ADD_FAILURE() << side << " context or " << foot << " missing";
        return nullptr;
      }
      int32_t n = 0;
      for (double time : contacts) {
        VRef<VDataEventInstant> event = MakeRef<VDataEventInstant>(
            "Contact " + std::to_string(++n), VDataEventInstant::kFootContact, time);
        context->AddData(event.get());
      }
      marker->SetContextName(side);
    }
    return trial;
  }

  // Analysis > Generate Params from the menu of the trial's Analysis folder in the data bar:
  // the folder, or null.
  VTreeNode* GenerateParams(VTreeNode* trial) {
    VTreeNode* analysis = trial->FindNodeOfType(element_type::kAnalysis);
    if (analysis == nullptr) return nullptr;
    ExpectChosen(VTreeNode::kCommandGenerateParams);
    OpenMenu(analysis);
    return analysis;
  }

  // The person will choose the command in the next pop-up menu.
  void ExpectChosen(uint32_t command) {
    prompts().expect_popup_menu().with_item(command).choose(command);
  }
  // Opens the folder's menu in the data bar as a person does: a click on the folder's item in
  // the bar's tree, then a right click on it.
  void OpenMenu(VTreeNode* folder) {
    VTreeDialogbar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *bar, folder));
    plat::Handle control = plat::kNullHandle;
    plat::Point at;
    ASSERT_TRUE(shell::testing::SelectedItemAt(bar->GetCurrentTree()->handle(),
                                               bar->GetValueList()->handle(), control, at));
    Input().click(control, at, ui::MouseButton::Right);
    ui::pump_pending();
  }
};

// What a graph pane shows of its traces: each trace's name, its graph's title and whether the
// mean and its band are drawn, in a picture of a fixed size.
struct Shown {
  std::vector<std::string> traces;
  std::string title;
  bool band = false;
  int64_t mean_pixels = 0;
  int64_t band_pixels = 0;
};

Shown ShownBy(VViewGraph& view) {
  Shown shown;
  std::vector<VVisualGraphCache*> graphs;
  CollectVisuals(view.GetRootVisual(), graphs);
  if (!graphs.empty()) shown.title = graphs.front()->MakeTitle(graphs.front()->GetName());
  std::vector<VVisualGraphTrace*> traces;
  CollectVisuals(view.GetRootVisual(), traces);
  auto picture = plat::gfx::Bitmap::create(kPicture.size());
  {
    plat::gfx::DeviceContext dc(picture);
    dc.fill_solid_rect(kPicture, view.GetBackgroundColour());
    view.GetRoot()->Invalidate(VVisualArea::kStateLayout);
    view.DrawTo(dc, kPicture, nullptr);
  }
  if (const char* keep = std::getenv("KORVATH_PICTURES"); keep)
    plat::gfx::write_png(*picture, std::string(keep) + "/average.png");
  for (VVisualGraphTrace* trace : traces) {
    shown.traces.push_back(trace->GetName());
    shown.band = shown.band || trace->GetShadeBand();
    shown.mean_pixels += PixelsOf(*picture, trace->GetPenColour());
    shown.band_pixels += PixelsOf(*picture, trace->GetShadeColour());
  }
  return shown;
}

// The mean and sample deviation of the values.
std::pair<double, double> MeanAndDeviation(const std::vector<double>& values) {
  const auto n = static_cast<double>(values.size());
  double mean = 0;
  for (double one : values) mean += one / n;
  double squares = 0;
  for (double one : values) squares += (one - mean) * (one - mean);
  return {mean, std::sqrt(squares / (n - 1))};
}

TEST_F(AveragesTest, AnAverageOfTrialsHoldsTheirAnglesAndItsGraphKeepsThemThroughRecalculate) {
  // The report is named as its first trial, as a lab's reports often are.
  const std::string folder = home().path() + "/reports/Walk 1";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* root = report->GetRoot();
  AddTrial(root, "Walk 1", 10);  // first cycle 1 - 2 s: 10, 15, 20
  AddTrial(root, "Walk 2", 30);  // 30, 45, 60
  VPreferences::Instance().average_sample_points = 3;
  VPreferences::Instance().average_across_context = 1;
  VPreferences::Instance().nominated_cycles[VPreferences::kNominatedForAveraging] = 0;
  AverageTrials("Mean");

  auto* averaged = dynamic_cast<VTreeNodeAveraged*>(root->FindNode("Mean", true));
  ASSERT_NE(averaged, nullptr);
  ASSERT_EQ(averaged->GetParent(), root);
  std::vector<std::string> sources = averaged->GetSourceTrials();
  std::sort(sources.begin(), sources.end());
  EXPECT_EQ(sources, (std::vector<std::string>{"Walk 1", "Walk 2"}));
  std::vector<std::string> children;
  for (int32_t i = 0; i < averaged->GetChildCount(); ++i)
    children.push_back(averaged->GetChild(i)->GetDisplayName());
  EXPECT_EQ(children, (std::vector<std::string>{"Angles", "Events"}));
  auto* knee = dynamic_cast<VDataTimeSeries*>(averaged->FindData("KneeAngles", false, true));
  ASSERT_NE(knee, nullptr);
  EXPECT_EQ(knee->GetPopulationValue(), 2);
  // The mean and deviation of each normalised sample.
  const std::vector<std::pair<double, double>> expected = {
      {20, 14.1421}, {30, 21.2132}, {40, 28.2843}};
  ASSERT_EQ(knee->GetValueCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(knee->GetValueAt(i).AsDouble(), expected[i].first, 1e-6) << "sample " << i;
    EXPECT_NEAR(knee->GetDeviationAt(i).AsDouble(), expected[i].second, 1e-3) << "sample " << i;
  }

  // A graph of the average draws the mean with its band (the mean over the band as the person
  // asked for it with "Show Stdev Traces").
  VPreferences::Instance().show_stdev_traces = 1;
  VViewGraph* view = NewGraphPane(report);
  ASSERT_NE(view, nullptr);
  view->DropData(knee);
  ui::pump_pending();
  const Shown before = ShownBy(*view);
  ASSERT_EQ(before.traces.size(), 1u);
  EXPECT_NE(before.title, VVisualGraphCache::kNoDataTitle);
  EXPECT_TRUE(before.band);
  EXPECT_GT(before.mean_pixels, 20);
  EXPECT_GT(before.band_pixels, 200);

  // Recalculate from the averaged node's menu in the data bar.
  ExpectChosen(VTreeNodeAveraged::kCommandRecalculate);
  OpenMenu(averaged);
  EXPECT_EQ(averaged->FindData("KneeAngles", false, true), knee);
  const Shown recalculated = ShownBy(*view);
  EXPECT_EQ(recalculated.traces, before.traces);
  EXPECT_EQ(recalculated.title, before.title);
  EXPECT_EQ(recalculated.mean_pixels, before.mean_pixels);
  EXPECT_EQ(recalculated.band_pixels, before.band_pixels);

  // Saved and opened again, the graph still draws the average.
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  StartAuthoring();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VViewGraph* reopened = GraphOf(report);
  ASSERT_NE(reopened, nullptr);
  const Shown again = ShownBy(*reopened);
  EXPECT_EQ(again.traces, before.traces);
  EXPECT_NE(again.title, VVisualGraphCache::kNoDataTitle);
  EXPECT_GT(again.band_pixels, 200);
}

// File > Save Data names a trial of an average after the file it writes: "Average Data" lists
// the trial once, under that name, among the average's trials and not as one to add, and the
// average is worked out again from it; after a save, the report opened again lists it so too.
TEST_F(AveragesTest, ATrialRenamedBySaveDataIsOneTrialUnderOneNameInItsAverage) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* root = report->GetRoot();
  VTreeNode* first = AddTrial(root, "Walk 1", 10);
  AddTrial(root, "Walk 2", 30);
  VPreferences::Instance().average_sample_points = 3;
  VPreferences::Instance().average_across_context = 1;
  AverageTrials("Mean");
  auto* averaged = dynamic_cast<VTreeNodeAveraged*>(root->FindNode("Mean", true));
  ASSERT_NE(averaged, nullptr);
  auto* knee = dynamic_cast<VDataTimeSeries*>(averaged->FindData("KneeAngles", false, true));
  ASSERT_NE(knee, nullptr);
  const double mean = knee->GetValueAt(1).AsDouble();

  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), first));
  const std::string file = home().path() + "/Walk 1.vdx";
  prompts().expect_file_save().pick_file(file);
  ASSERT_TRUE(Command(VFileManager::kCommandSaveData));
  ASSERT_EQ(first->GetDisplayName(), "Walk 1.vdx");
  // The data bar's tree names it so, and it stays selected there.
  VDataTreeCtrl* tree = Bar()->GetCurrentTree();
  const VDataTreeCtrl::Item item = tree->FindItem(plat::ctl::tvi::kRoot, first);
  ASSERT_NE(item, 0u);
  EXPECT_EQ(VDataTreeCtrl::MakeItemText(*first).rfind("Walk 1.vdx", 0), 0u);
  auto* view = dynamic_cast<plat::ctl::TreeView*>(plat::ctl::Control::from_handle(tree->handle()));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->text(item), VDataTreeCtrl::MakeItemText(*first));
  EXPECT_EQ(Bar()->GetSelectedNode(), first);

  // "Average Data" on the average: both trials in it, each under its name, none to add.
  const auto expect_listed = [this](const char* where) {
    SCOPED_TRACE(where);
    prompts()
        .expect_dialog(VDlgAverageData::kTemplateId)
        .drive([](plat::dlg::DialogDriver& dialog) {
          std::vector<std::string> chosen;
          const plat::Handle list = dialog.control(VDlgAverageData::kChosenList);
          for (int32_t i = 0; i < dialog.item_count(VDlgAverageData::kChosenList); ++i) {
            std::string text(static_cast<size_t>(ui::send_message(list, plat::ctl::lb::kGetTextLen,
                                                                  static_cast<ui::WParam>(i), 0)),
                             '\0');
            ui::send_message(list, plat::ctl::lb::kGetText, static_cast<ui::WParam>(i),
                             reinterpret_cast<ui::LParam>(text.data()));
            chosen.push_back(text);
          }
          std::sort(chosen.begin(), chosen.end());
          EXPECT_EQ(chosen, (std::vector<std::string>{"Walk 1.vdx", "Walk 2"}));
          EXPECT_EQ(dialog.item_count(VDlgAverageData::kAvailableList), 0);
        })
        .answer(plat::dlg::kIdCancel);
    EXPECT_TRUE(Command(VValdrinAuthorApp::kCmdAverage));
  };
  expect_listed("renamed");
  // Recalculate finds the trial under its new name.
  ExpectChosen(VTreeNodeAveraged::kCommandRecalculate);
  OpenMenu(averaged);
  EXPECT_EQ(knee->GetPopulationValue(), 2);
  EXPECT_DOUBLE_EQ(knee->GetValueAt(1).AsDouble(), mean);

  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  StartAuthoring();
  ASSERT_NE(OpenReport(folder), nullptr);
  expect_listed("opened again");
}

TEST_F(AveragesTest, AverageWithinTrialAveragesTheTrialsAngles) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = AddTrial(report->GetRoot(), "Walk 1", 10);
  app_->GetMainFrame()->GetTreeDialogbar()->UpdateSource(report, nullptr, true);
  VPreferences::Instance().averaged_kinds[element_type::kAngles] = 1;

  AverageWithinTrial(trial, "3", element_type::kAngles);

  auto* averaged = dynamic_cast<VTreeNodeAveraged*>(trial->FindNode("Averaged", true));
  ASSERT_NE(averaged, nullptr);
  std::vector<std::string> children;
  for (int32_t i = 0; i < averaged->GetChildCount(); ++i)
    children.push_back(averaged->GetChild(i)->GetDisplayName());
  EXPECT_EQ(children, (std::vector<std::string>{"Angles", "Events"}));
  // The trial's two cycles, 1 - 2 s and 2 - 3 s: 10, 15, 20 and 20, 25, 30.
  auto* knee = dynamic_cast<VDataTimeSeries*>(averaged->FindData("LKneeAngles", false, true));
  ASSERT_NE(knee, nullptr);
  EXPECT_EQ(knee->GetPopulationValue(), 2);
  ASSERT_EQ(knee->GetValueCount(), 3);
  const double means[] = {15, 20, 25};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(knee->GetValueAt(i).AsDouble(), means[i], 1e-6) << "sample " << i;
    EXPECT_NEAR(knee->GetDeviationAt(i).AsDouble(), 7.0711, 1e-3) << "sample " << i;
  }
}

// Average Within Trial... on the CGM2.4 walk, each side apart over every cycle between its foot
// strikes in the file's events: the averaged left knee flexion at each of its 51 points is the
// mean of the file's angles at that share of each left cycle (read between frames on the
// straight line through theirs), its deviation their standard deviation, and it counts the
// cycles.
TEST_F(AveragesTest, AverageWithinTrialOfTheCgmWalkIsTheMeanOfTheFilesCyclesAtEachPoint) {
  const std::string path = plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d");
  const c3dsample::C3DSampleFile file(path);
  const std::vector<double> strikes = shell::test::FileEventTimes(file, "Left", "Foot Strike");
  ASSERT_GE(strikes.size(), 3u) << "two left cycles or more";
  const int point = file.IndexOf("POINT:LABELS", "LKneeAngles");
  ASSERT_GE(point, 0);
  const double rate = file.PointRate();
  const double start = static_cast<double>(file.FirstFrame() - 1) / rate;
  const auto flexion_at = [&](double time) {
    const double at = (time - start) * rate;
    const auto k = static_cast<size_t>(at);
    const double a = file.Point(k, static_cast<size_t>(point), 0);
    const double b = file.Point(k + 1, static_cast<size_t>(point), 0);
    return a + (at - static_cast<double>(k)) * (b - a);
  };

  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(report, nullptr);
  VPreferences::Instance().averaged_kinds[element_type::kAngles] = 1;
  VTreeNode* trial = shell::testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), path, std::source_location::current());
  ASSERT_NE(trial, nullptr);
  AverageWithinTrial(trial, "51", element_type::kAngles);
  auto* averaged = dynamic_cast<VTreeNodeAveraged*>(trial->FindNode("Averaged", true));
  ASSERT_NE(averaged, nullptr);
  auto* knee = dynamic_cast<VDataTimeSeries*>(averaged->FindData("LKneeAngles", false, true));
  ASSERT_NE(knee, nullptr);
  const size_t cycles = strikes.size() - 1;
  EXPECT_EQ(knee->GetPopulationValue(), static_cast<int32_t>(cycles));
  ASSERT_EQ(knee->GetValueCount(), 51);
  VUnit* degrees = VUnitManager::Instance().FindUnit("deg");
  ASSERT_NE(degrees, nullptr);
  for (int32_t i = 0; i < 51; ++i) {
    std::vector<double> values;
    for (size_t c = 0; c < cycles; ++c)
      values.push_back(flexion_at(strikes[c] + (strikes[c + 1] - strikes[c]) * i / 50.0));
    const auto [mean, deviation] = MeanAndDeviation(values);
    // The flexion is the angles' first coordinate.
    const VVector shown(knee->GetValueAt(i));
    const VVector spread(knee->GetDeviationAt(i));
    ASSERT_TRUE(shown.IsSet() && spread.IsSet()) << "point " << i;
    EXPECT_NEAR(degrees->FromBase(shown.GetVector().x), mean, 1e-4) << "point " << i;
    EXPECT_NEAR(degrees->FromBase(spread.GetVector().x), deviation, 1e-4) << "point " << i;
  }
}

// Two walks imported as a person imports them, each given a Left and a Right context with the
// feet's contacts; Generate Params fills each trial's Analysis folder with each side's cadence
// and the trial's own (the mean of its sides). Averaged across contexts, the sides' cadences of
// both trials make the average Cadence; the trials' own values, which only repeat their sides,
// are not counted as more sides.
TEST_F(AveragesTest, AnAverageAcrossContextsTakesTheSidesValuesAndNotTheTrialsOverallOnes) {
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(home().path() + "/reports/Walks");
  ASSERT_NE(report, nullptr);
  VPreferences& preferences = VPreferences::Instance();
  preferences.left_foot_marker = "LFT1";
  preferences.right_foot_marker = "RFT1";
  preferences.average_across_context = 1;
  preferences.average_sample_points = 3;
  preferences.averaged_kinds[element_type::kAnalysis] = 1;
  struct Walk {
    const char* file;
    std::vector<double> left;
    std::vector<double> right;
  };
  const Walk walks[] = {{"c3d/Eb015pi.c3d", {3.0, 4.1, 5.2}, {3.5, 4.6, 5.7}},
                        {"c3d/Eb015si.c3d", {2.9, 4.0, 5.3}, {3.4, 4.6, 5.8}}};
  std::vector<double> sides;
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.file);
    VTreeNode* trial = ImportWithContacts(walk.file, walk.left, walk.right);
    ASSERT_NE(trial, nullptr);
    VTreeNode* analysis = GenerateParams(trial);
    ASSERT_NE(analysis, nullptr);
    for (const char* name : {"Left Cadence", "Right Cadence", "Cadence"}) {
      VData* value = analysis->FindData(name, false, false);
      ASSERT_NE(value, nullptr) << name;
      if (std::string(name) != "Cadence") sides.push_back(value->GetValueAt(0).AsDouble());
    }
  }
  ASSERT_EQ(sides.size(), 4u);
  const auto [mean, deviation] = MeanAndDeviation(sides);

  AverageTrials("Mean");
  auto* averaged = dynamic_cast<VTreeNodeAveraged*>(report->GetRoot()->FindNode("Mean", true));
  ASSERT_NE(averaged, nullptr);
  VData* cadence = averaged->FindData("Cadence", false, true);
  ASSERT_NE(cadence, nullptr);
  EXPECT_EQ(cadence->GetPopulationValue(), 4) << "the two sides of each trial";
  EXPECT_NEAR(cadence->GetValueAt(0).AsDouble(), mean, 1e-9);
  EXPECT_NEAR(cadence->GetDeviationAt(0).AsDouble(), deviation, 1e-6);
}

// The CGM2.4 walk and a second walk with both sides' foot contacts in a report; the first given
// its own average, whose deviations are then ignored (so that it is an "Averaged no STDEV"
// folder) and recalculated; Data > Average... over both trials counts each trial's two sides
// once, never the trial's own average as a fifth: its Cadence is the mean and deviation of the
// four sides' cadences worked out from the files' foot strikes, in the data bar's value box, and
// again after the report is saved and opened in either program.
TEST_F(AveragesTest, AGroupAverageNeverCountsATrialsOwnAverageInEitherProgram) {
  const std::string cgm_path = plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d");
  const c3dsample::C3DSampleFile cgm(cgm_path);
  std::vector<double> sides{shell::test::FirstCycleCadence(cgm, "Left"),
                            shell::test::FirstCycleCadence(cgm, "Right")};
  ASSERT_GT(sides[0] * sides[1], 0.0) << "the CGM2.4 walk has both sides' foot strikes";
  const std::vector<double> left{2.9, 3.9, 4.9};
  const std::vector<double> right{3.4, 4.5, 5.6};
  sides.push_back(120 / (left[1] - left[0]));
  sides.push_back(120 / (right[1] - right[0]));
  const auto [mean, deviation] = MeanAndDeviation(sides);

  const std::string folder = home().path() + "/reports/Walks";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VPreferences& preferences = VPreferences::Instance();
  preferences.left_foot_marker = "LTOE";
  preferences.right_foot_marker = "RTOE";
  preferences.average_across_context = 1;
  preferences.averaged_kinds[element_type::kAnalysis] = 1;
  preferences.averaged_kinds[element_type::kAngles] = 1;
  preferences.nominated_cycles[VPreferences::kNominatedForTemporal] = 0;  // first cycles
  preferences.nominated_cycles[VPreferences::kNominatedForAveraging] = 0;
  // Data > Import File...: the trial names a marker set file that does not come with it.
  VTreeNode* walk = shell::testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), cgm_path,
      std::source_location::current());
  ASSERT_NE(walk, nullptr);
  ASSERT_NE(GenerateParams(walk), nullptr);
  VTreeNode* second = ImportWithContacts("c3d/Eb015pi.c3d", left, right);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(GenerateParams(second), nullptr);

  AverageWithinTrial(walk, "51", element_type::kAnalysis);
  auto* own = dynamic_cast<VTreeNodeAveraged*>(walk->FindNode("Averaged", true));
  ASSERT_NE(own, nullptr);
  ASSERT_NE(own->FindData("Cadence", false, true), nullptr) << "the trial's average has one";
  ExpectChosen(VTreeNodeAveraged::kCommandIgnoreStdev);
  OpenMenu(own);
  ExpectChosen(VTreeNodeAveraged::kCommandRecalculate);
  OpenMenu(own);
  ASSERT_EQ(own->GetElementType(), element_type::kAveragedNoStdev);

  AverageTrials("AvgAll");
  // The field of the average's Cadence in the report's text, and whether its deviation is shown.
  std::string field;
  bool deviation_shown = true;
  const auto expect_cadence = [&, mean = mean, deviation = deviation](const char* program) {
    SCOPED_TRACE(program);
    VValdrinViewerDoc* shown = ActiveReport();
    ASSERT_NE(shown, nullptr);
    ShowUpwards(shown->GetFrame()->handle());
    // The viewer starts with its data bar hidden: the person shows it from the View menu.
    if (!ui::is_window_visible(Bar()->GetCurrentTree()->handle())) {
      EXPECT_TRUE(Command(VMainFrame::kCmdToggleDataBar));
    }
    auto* all = dynamic_cast<VTreeNodeAveraged*>(shown->GetRoot()->FindNode("AvgAll", true));
    ASSERT_NE(all, nullptr);
    VData* cadence = all->FindData("Cadence", false, true);
    ASSERT_NE(cadence, nullptr);
    EXPECT_EQ(cadence->GetPopulationValue(), 4) << "each trial's two sides";
    // The knee angle only the CGM2.4 walk holds: its two sides' curves, not its average's.
    VData* knee = all->FindData("KneeAngles", false, true);
    ASSERT_NE(knee, nullptr);
    EXPECT_EQ(knee->GetPopulationValue(), 2);
    // Held as strides a second, two steps each.
    EXPECT_NEAR(cadence->GetValueAt(0).AsDouble() * 120, mean, 1e-6);
    if (deviation_shown) {
      EXPECT_NEAR(cadence->GetDeviationAt(0).AsDouble() * 120, deviation, 1e-6);
    }
    // Each side's cadence of the CGM2.4 walk's own parameters, as its file's foot strikes give.
    VTreeNode* cgm_analysis = shown->GetRoot()->FindNode("CGM24_Walking01.c3d", false);
    cgm_analysis = cgm_analysis ? cgm_analysis->FindNodeOfType(element_type::kAnalysis) : nullptr;
    ASSERT_NE(cgm_analysis, nullptr);
    for (const char* side : {"Left", "Right"}) {
      VData* own = cgm_analysis->FindData(std::string(side) + " Cadence", false, false);
      ASSERT_NE(own, nullptr) << side;
      EXPECT_NEAR(own->GetValueAt(0).AsDouble() * 120, shell::test::FirstCycleCadence(cgm, side),
                  1e-6);
    }
    // On screen: the row chosen in the data bar, the value box reads the mean to three figures.
    SelectRow(cadence);
    const std::string box = Bar()->GetValueBoxText();
    EXPECT_TRUE(box.ends_with(" steps/min")) << box;
    EXPECT_NEAR(std::stod(box), mean, 0.5) << box;
    // The field in the text reads as when the report was saved.
    if (field.empty()) return;
    std::map<uint32_t, std::string> fields;
    shown->GetHyperlinkRegister()->CollectTextFieldTexts(fields, false);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields.begin()->second, field);
  };
  expect_cadence("authoring program");

  // Display as Text of the average's Cadence in a text pane added to the report: the mean and
  // its deviation, to three figures; once the average's deviations are ignored, the mean alone,
  // with no sign before an empty deviation.
  // The empty report shows no pane to route the report's commands: a graph pane first.
  VViewGraph* graph = NewGraphPane(report);
  ASSERT_NE(graph, nullptr);
  Input().click(graph->handle(), {3, 3});
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandAddTextPane));
  auto* all = dynamic_cast<VTreeNodeAveraged*>(report->GetRoot()->FindNode("AvgAll", true));
  ASSERT_NE(all, nullptr);
  SelectRow(all->FindData("Cadence", false, true));
  BarCommand(VData::kCommandDisplayText);
  const auto field_text = [report] {
    std::map<uint32_t, std::string> fields;
    report->GetHyperlinkRegister()->CollectTextFieldTexts(fields, false);
    return fields.size() == 1 ? fields.begin()->second
                              : std::string("fields: ") + std::to_string(fields.size());
  };
  const std::string with_deviation = field_text();
  const size_t sign = with_deviation.find(" \xC2\xB1 ");
  ASSERT_NE(sign, std::string::npos) << with_deviation;
  EXPECT_NEAR(std::stod(with_deviation), mean, 0.5) << with_deviation;
  EXPECT_NEAR(std::stod(with_deviation.substr(sign + 4)), deviation, 0.05) << with_deviation;
  EXPECT_TRUE(with_deviation.ends_with(" steps/min")) << with_deviation;
  ExpectChosen(VTreeNodeAveraged::kCommandIgnoreStdev);
  OpenMenu(all);
  ExpectChosen(VTreeNodeAveraged::kCommandRecalculate);
  OpenMenu(all);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUpdateFields));
  deviation_shown = false;
  field = field_text();
  EXPECT_EQ(field, with_deviation.substr(0, sign) + " steps/min");
  expect_cadence("authoring program, the deviations ignored");

  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  StartAuthoring();
  ASSERT_NE(OpenReport(folder), nullptr);
  expect_cadence("authoring program, the report opened again");
  StopProgram();
  StartViewer(folder);
  expect_cadence("viewer");
}

// An average copied from one report's data bar and pasted into another's comes without its
// trials, which belong to the first report. Once the first report is closed without saving,
// Recalculate on the pasted average has nothing to work it out from and leaves its numbers as they
// are (it emptied it, and the save kept it empty); saved, it opens with them again in the
// authoring program and the viewer.
TEST_F(AveragesTest, AnAveragePastedIntoAnotherReportKeepsItsNumbersOnceItsTrialsAreGone) {
  const std::string first_folder = home().path() + "/reports/Walks";
  const std::string second_folder = home().path() + "/reports/Summary";
  StartAuthoring();
  VPreferences& preferences = VPreferences::Instance();
  preferences.left_foot_marker = "LTOE";
  preferences.right_foot_marker = "RTOE";
  preferences.average_across_context = 1;
  preferences.averaged_kinds[element_type::kAnalysis] = 1;
  preferences.nominated_cycles[VPreferences::kNominatedForTemporal] = 0;  // first cycles
  preferences.nominated_cycles[VPreferences::kNominatedForAveraging] = 0;
  VValdrinViewerDoc* first = OpenReport(first_folder);
  ASSERT_NE(first, nullptr);
  // A pane routes the report's commands (File > Close among them).
  VViewGraph* first_graph = NewGraphPane(first);
  ASSERT_NE(first_graph, nullptr);
  VTreeNode* one = ImportWithContacts("c3d/Eb015pi.c3d", {0.5, 1.5, 2.5}, {1.0, 2.0, 3.0});
  ASSERT_NE(one, nullptr);
  ASSERT_NE(GenerateParams(one), nullptr);
  VTreeNode* two = ImportWithContacts("c3d/Eb015pr.c3d", {0.5, 1.7, 2.9}, {1.0, 2.1, 3.2});
  ASSERT_NE(two, nullptr);
  ASSERT_NE(GenerateParams(two), nullptr);
  AverageTrials("AvgAll");
  auto* all = dynamic_cast<VTreeNodeAveraged*>(first->GetRoot()->FindNode("AvgAll", true));
  ASSERT_NE(all, nullptr);
  VData* cadence = all->FindData("Cadence", false, true);
  ASSERT_NE(cadence, nullptr);
  ASSERT_EQ(cadence->GetPopulationValue(), 4) << "each trial's two sides";
  const double mean = cadence->GetValueAt(0).AsDouble();
  const double deviation = cadence->GetDeviationAt(0).AsDouble();
  ASSERT_GT(deviation, 0.0);
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), all));
  BarCommand(VTreeDialogbar::kCmdCopy);

  // Pasted at the root of a second report's tree.
  VValdrinViewerDoc* second = OpenReport(second_folder);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  shell::testing::ChooseAt(Input(), prompts(), shell::testing::ShownBarTree(*Bar()), {30, 8},
                           VTreeDialogbar::kCmdPaste);
  ui::pump_pending();
  const auto expect_numbers = [&](VValdrinViewerDoc* report, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_NE(report, nullptr);
    auto* pasted = dynamic_cast<VTreeNodeAveraged*>(report->GetRoot()->FindNode("AvgAll", true));
    ASSERT_NE(pasted, nullptr);
    VData* kept = pasted->FindData("Cadence", false, true);
    ASSERT_NE(kept, nullptr) << "the average lost its Cadence";
    EXPECT_EQ(kept->GetPopulationValue(), 4);
    EXPECT_DOUBLE_EQ(kept->GetValueAt(0).AsDouble(), mean);
    EXPECT_DOUBLE_EQ(kept->GetDeviationAt(0).AsDouble(), deviation);
  };
  expect_numbers(second, "pasted");

  // The first report closed without saving its trials.
  BringToFront(*first);
  Input().click(first_graph->handle(), {3, 3});
  prompts()
      .expect_message_box(plat::fw::kIdAskToSave)
      .with_text("Walks")
      .answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileClose));
  ASSERT_EQ(ActiveReport(), second);

  auto* pasted = dynamic_cast<VTreeNodeAveraged*>(second->GetRoot()->FindNode("AvgAll", true));
  ASSERT_NE(pasted, nullptr);
  ExpectChosen(VTreeNodeAveraged::kCommandRecalculate);
  OpenMenu(pasted);
  expect_numbers(second, "recalculated");

  // The same walks imported into the second report: Data > Average into the pasted average cannot
  // mix them with numbers made of trials it does not name, and says so. (It took them as its
  // trials without their numbers, and the next Recalculate emptied it.)
  for (const char* file : {"c3d/Eb015pi.c3d", "c3d/Eb015pr.c3d"}) {
    VTreeNode* walk = ImportWithContacts(file, {0.5, 1.5, 2.5}, {1.0, 2.0, 3.0});
    ASSERT_NE(walk, nullptr);
    ASSERT_NE(GenerateParams(walk), nullptr);
  }
  prompts().expect_dialog(VDlgAverageData::kTemplateId).drive([](plat::dlg::DialogDriver& dialog) {
    EXPECT_EQ(dialog.text(VDlgAverageData::kAverageNodeCombo), "AvgAll");
    for (const char* trial : {"Eb015pi.c3d", "Eb015pr.c3d"}) {
      EXPECT_TRUE(dialog.select_text(VDlgAverageData::kAvailableList, trial)) << trial;
      EXPECT_TRUE(dialog.click(VDlgAverageData::kAddButton));
    }
    EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
  });
  prompts().expect_message_box(resources::ids::kAverageSourcesMissing);
  EXPECT_TRUE(Command(VValdrinAuthorApp::kCmdAverage));
  expect_numbers(second, "averaged into");
  // Nor does the average take them as its trials, which a Recalculate would work it out from.
  ExpectChosen(VTreeNodeAveraged::kCommandRecalculate);
  OpenMenu(pasted);
  expect_numbers(second, "averaged into and recalculated");

  ASSERT_TRUE(second->OnSaveDocument(std::string()));
  StopProgram();
  StartAuthoring();
  expect_numbers(OpenReport(second_folder), "opened again");
  StopProgram();
  StartViewer(second_folder);
  expect_numbers(ActiveReport(), "viewer");
}

}  // namespace
}  // namespace averages_test
