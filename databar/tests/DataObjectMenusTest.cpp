// The data objects' and folders' own context-menu items in the running authoring program, chosen
// in the data bar's menus as a person does: the scalar series' graph commands (an analogue
// channel's default is its enveloped graph), "Add ... variables to Graphs" on an analogue folder,
// "Generate Params" and "Properties" of an imported trial's Analysis folder, "Context Appearance"
// of a context, "Show Event" (an event's default, so also its double click), "Import Script" on a
// Calculated folder, and a segment's pose series with "Show Objects".

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeMatrices.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRef.h"
#include "datamodel/VTemporalParameters.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "drawing/VVisualGraphTrace.h"
#include "foundation/C3Vector.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/ListView.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/TempDir.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "prefs/dialogs/VDlgTemporalParamsProcOptions.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FileioStrings.h"
#include "shell/VMainFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinViewerDoc.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"
#include "workspace/VViewWorkspace.h"

namespace databar::test {
namespace {

namespace ui = plat::ui;
namespace et = element_type;
using P = VTemporalParameters;

void CollectGraphTraces(VVisual* visual, std::vector<VVisualGraphTrace*>& out) {
  if (auto* trace = dynamic_cast<VVisualGraphTrace*>(visual)) out.push_back(trace);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) CollectGraphTraces(visual->ChildAt(i), out);
}

VTreeNode* FindFolderOfType(VTreeNode* folder, uint32_t type) {
  if (folder->GetElementType() == type) return folder;
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VTreeNode* found = FindFolderOfType(folder->GetChild(i), type)) return found;
  }
  return nullptr;
}

// The text of the menu's command; empty when the menu lacks it.
std::string MenuItemText(const plat::menu::MenuSnapshot& menu, uint32_t command) {
  const plat::menu::MenuSnapshotItem* item = menu.find(command);
  return item != nullptr ? item->text : std::string();
}

// The command of the menu's default item (bold, taken by a double click); 0 when none.
uint32_t DefaultCommandOf(const plat::menu::MenuSnapshot& menu) {
  for (const plat::menu::MenuSnapshotItem& item : menu.items) {
    if (item.is_default()) return item.id;
  }
  return 0;
}

VTreeNode* AddFolder(VTreeNode& parent, uint32_t type, const std::string& name) {
  VRef<VTreeNode> folder = MakeRef<VTreeNode>(type);
  folder->SetName(name);
  parent.AddChild(folder.get(), true);
  return folder.get();
}

class DataObjectMenusTest : public DataBarFixture {
 protected:
  void SetUp() override {
    DataBarFixture::SetUp();
    StartAuthoring();
    graph_ = OpenReportWithGraph(home().path() + "/reports/Walk");
    ASSERT_NE(graph_, nullptr);
    trial_ = ImportSample();
    ASSERT_NE(trial_, nullptr);
    ui::pump_pending();
  }

  // The folder's menu in the data bar's tree; the person chooses the command, then answers
  // what it asks as `then` expects.
  void ChooseInFolderMenu(VTreeNode* folder, uint32_t command,
                          const std::function<void()>& then = {}) {
    ASSERT_TRUE(ClickFolder(folder));
    prompts().expect_popup_menu().with_item(command).choose(command);
    if (then) then();
    RightClickBarSelection();
  }
  // The menu a right click on the selected rows of the value list opens (SelectRows first).
  plat::menu::MenuSnapshot ListMenu() { return BarMenu(); }
  void ChooseInListMenu(uint32_t command) { BarCommand(command); }
  std::vector<VVisualGraphTrace*> GraphTraces() {
    std::vector<VVisualGraphTrace*> traces;
    CollectGraphTraces(graph_->GetRoot(), traces);
    return traces;
  }
  VDataTimeDoubles* FirstChannel(VTreeNode* folder) {
    for (int32_t i = 0; folder != nullptr && i < folder->GetDataCount(); ++i) {
      if (auto* channel = dynamic_cast<VDataTimeDoubles*>(folder->GetData(i))) return channel;
    }
    return nullptr;
  }
  // A context in the trial's Events folder (made when missing) with events of the kinds at the
  // times.
  VEventContext* AddContext(const std::string& name,
                            std::vector<std::pair<uint32_t, double>> events) {
    VTreeNode* folder = trial_->FindNodeOfType(et::kEvents);
    if (folder == nullptr) folder = AddFolder(*trial_, et::kEvents, "Events");
    VRef<VEventContext> context = MakeRef<VEventContext>(name);
    folder->AddChild(context.get(), true);
    for (const auto& [kind, time] : events) {
      const std::string event_name = "Event " + std::to_string(context->GetDataCount() + 1);
      VRef<VDataEventInstant> event = MakeRef<VDataEventInstant>(event_name, kind, time);
      context->AddData(event.get());
    }
    return context.get();
  }

  VViewGraph* graph_ = nullptr;
  VTreeNode* trial_ = nullptr;
};

TEST_F(DataObjectMenusTest, AnAnalogueChannelGraphsEnvelopedByDefaultAndAsItIs) {
  VTreeNode* analogue = FindFolderOfType(trial_, et::kAnalogueData);
  ASSERT_NE(analogue, nullptr) << "the sample has analogue channels";
  VDataTimeDoubles* channel = FirstChannel(analogue);
  ASSERT_NE(channel, nullptr);

  SelectRows({channel});
  plat::menu::MenuSnapshot menu = ListMenu();
  EXPECT_EQ(MenuItemText(menu, VDataTimeDoubles::kCommandGraphVariable), "Graph Variable");
  EXPECT_EQ(MenuItemText(menu, VDataTimeDoubles::kCommandEnvelopedGraph), "Enveloped Graph");
  EXPECT_EQ(DefaultCommandOf(menu), VDataTimeDoubles::kCommandEnvelopedGraph);

  // "Graph Variable": the channel as it is, in the report's graph.
  const size_t before = GraphTraces().size();
  SelectRows({channel});
  ChooseInListMenu(VDataTimeDoubles::kCommandGraphVariable);
  std::vector<VVisualGraphTrace*> traces = GraphTraces();
  ASSERT_EQ(traces.size(), before + 1);
  EXPECT_EQ(traces.back()->GetData(), channel);

  // The double click takes the default: the enveloped graph.
  DoubleClickRow(channel);
  traces = GraphTraces();
  ASSERT_EQ(traces.size(), before + 2);
  EXPECT_EQ(traces.back()->GetData(), channel);
  EXPECT_NE(traces.back()->GetFunction(), nullptr) << "the envelope";

  // Analogue signals taken as enveloped already: the plain graph is the default, and two
  // channels say so.
  VPreferences::Instance().assume_enveloped_emg = 1;
  SelectRows({channel});
  menu = ListMenu();
  EXPECT_EQ(menu.find(VDataTimeDoubles::kCommandEnvelopedGraph), nullptr);
  EXPECT_EQ(DefaultCommandOf(menu), VDataTimeDoubles::kCommandGraphVariable);
  if (analogue->GetDataCount() > 1) {
    SelectRows({channel, analogue->GetData(1)});
    menu = ListMenu();
    EXPECT_EQ(MenuItemText(menu, VDataTimeDoubles::kCommandGraphVariable), "Graph All Variables");
  }
}

// An Analogue Data folder offers "Add ... variables to Graphs" as the trial's result folders do,
// enabled while the report shows a graph.
TEST_F(DataObjectMenusTest, AnAnalogueFolderOffersToAddItsVariablesToTheGraphs) {
  VTreeNode* analogue = FindFolderOfType(trial_, et::kAnalogueData);
  ASSERT_NE(analogue, nullptr);
  ASSERT_TRUE(ClickFolder(analogue));
  const plat::menu::MenuSnapshot menu = BarMenu();
  EXPECT_EQ(MenuItemText(menu, VTreeNode::kCommandAddVariablesToGraphs),
            "Add " + analogue->GetDisplayName() + " variables to Graphs");
  EXPECT_TRUE(menu.can_choose(VTreeNode::kCommandAddVariablesToGraphs)) << menu.to_string();
}

// "Generate Params" computes the trial's temporal parameters from its foot markers and events,
// whatever the preference for computing them on their own says.
TEST_F(DataObjectMenusTest, GenerateParamsComputesTheTrialsTemporalParameters) {
  VPreferences::Instance().autogenerate_temporal_params = 0;
  using E = VDataEventInstant;
  VEventContext* left = AddContext(
      "Left",
      {{E::kFootOff, 0.6}, {E::kFootContact, 1.0}, {E::kFootOff, 1.6}, {E::kFootContact, 2.0}});
  VEventContext* right =
      AddContext("Right", {{E::kFootContact, 0.5}, {E::kFootOff, 1.15}, {E::kFootContact, 1.5}});
  left->SetMasks(0, 0);
  right->SetMasks(0, 0);
  VTreeNode* subject = AddFolder(*trial_, et::kSubjectData, "Walker");
  const VUnit* metres = VUnitManager::Instance().FindUnit("m");
  const VUnit* seconds = VUnitManager::Instance().FindUnit("s");
  for (const auto& [name, y, side] : {std::tuple{"LTOE", 0.1, "Left"}, {"RTOE", -0.1, "Right"}}) {
    VRef<VDataTimeVectors> toe = MakeRef<VDataTimeVectors>();
    toe->SetName(name);
    toe->SetContextName(side);
    const VDouble period(3.0, const_cast<VUnit*>(seconds));
    const VDouble frames(300);
    toe->SetProperty("TimePeriod", "", &period);
    toe->SetProperty("FrameRange", "", &frames);
    for (int32_t f = 0; f <= 300; ++f) {
      toe->AppendValue(std::make_unique<VVector>(f / 100.0, y, 0.0, const_cast<VUnit*>(metres)),
                       nullptr);
    }
    subject->AddData(toe.get());
  }
  VTreeNode* analysis = FindFolderOfType(trial_, et::kAnalysis);
  ASSERT_NE(analysis, nullptr);
  Bar()->UpdateSource(ActiveReport(), nullptr, true);
  ASSERT_EQ(analysis->GetDataCount(), 0);

  ChooseInFolderMenu(analysis, VTreeNode::kCommandGenerateParams);
  VData* stride = analysis->FindData("Left Stride Time", false, false);
  ASSERT_NE(stride, nullptr);
  EXPECT_NEAR(stride->GetValueAt(0).AsDouble(), 1.0, 1e-6);
}

// The sample's foot markers are not named "LTOE" and "RTOE", yet the imported trial has its
// (empty) Analysis folder in the data bar. Its Properties name the trial's own toe markers and,
// after OK, the folder holds the thirteen parameters of each side, as worked out by hand from the
// events and the markers' positions.
TEST_F(DataObjectMenusTest, AnalysisPropertiesNameTheTrialsOwnFootMarkers) {
  VTreeNode* analysis = FindFolderOfType(trial_, et::kAnalysis);
  ASSERT_NE(analysis, nullptr) << "every imported trial has its Analysis folder";
  EXPECT_EQ(analysis->GetDataCount(), 0);
  using E = VDataEventInstant;
  // The sample walks along y: the left toe comes down at 1.7 s, lifts at 3.9 s and comes down
  // again at 4.7 s; the right toe lifts at 2.2 s, comes down at 2.7 s, lifts at 4.9 s and comes
  // down at 5.4 s.
  VEventContext* left =
      AddContext("Left", {{E::kFootContact, 1.7}, {E::kFootOff, 3.9}, {E::kFootContact, 4.7}});
  VEventContext* right = AddContext(
      "Right",
      {{E::kFootOff, 2.2}, {E::kFootContact, 2.7}, {E::kFootOff, 4.9}, {E::kFootContact, 5.4}});
  left->SetMasks(0, 0);
  right->SetMasks(0, 0);
  Bar()->UpdateSource(ActiveReport(), nullptr, true);

  ChooseInFolderMenu(analysis, VTreeNode::kCommandProperties, [this] {
    prompts()
        .expect_dialog(VDlgTemporalParamsProcOptions::kTemplateId)
        .drive([](plat::dlg::DialogDriver& dialog) {
          EXPECT_TRUE(dialog.set_text(VDlgTemporalParamsProcOptions::kLeftMarkerControl, "LFT1"));
          EXPECT_TRUE(dialog.set_text(VDlgTemporalParamsProcOptions::kRightMarkerControl, "RFT1"));
        })
        .answer(plat::dlg::kIdOk);
  });
  ASSERT_EQ(VPreferences::Instance().left_foot_marker, "LFT1");
  EXPECT_EQ(analysis->GetDataCount(), 27) << "13 for each side and the overall cadence";
  const auto value = [analysis](const std::string& name) {
    VData* data = analysis->FindData(name, false, false);
    return data != nullptr && data->HasValues() ? data->GetValueAt(0).AsDouble() : -1.0;
  };

  // Left: cycle 1.7 - 4.7 s; right off at 2.2, on at 2.7; left off at 3.9. Right: cycle
  // 2.7 - 5.4 s; left off at 3.9, on at 4.7; right off at 4.9. Foot events in percent.
  const struct {
    int32_t index;
    double left;
    double right;
  } timings[] = {
      {P::kCadence, 1 / 3.0, 1 / 2.7},
      {P::kStrideTime, 3.0, 2.7},
      {P::kOppositeFootOff, 0.5 / 3.0 * 100, 1.2 / 2.7 * 100},
      {P::kOppositeFootContact, 1.0 / 3.0 * 100, 2.0 / 2.7 * 100},
      {P::kStepTime, 2.0, 0.7},
      {P::kSingleSupport, 0.5, 0.8},
      {P::kDoubleSupport, 0.5 + 1.2, 1.2 + 0.2},
      {P::kFootOff, 2.2 / 3.0 * 100, 2.2 / 2.7 * 100},
      {P::kLimpIndex, 2.2 / 2.5, 2.2 / 1.9},  // (SS + DS) / (T - SS)
  };
  for (const auto& t : timings) {
    const std::string name = P::GetName(t.index);
    EXPECT_NEAR(value("Left " + name), t.left, 1e-6) << name;
    EXPECT_NEAR(value("Right " + name), t.right, 1e-6) << name;
  }
  EXPECT_NEAR(value("Cadence"), (1 / 3.0 + 1 / 2.7) / 2, 1e-6);

  // Lengths from the toes: the stride from the own toe at the cycle's start to its end, the step
  // along it to the other toe at its contact, the width across it.
  const auto at = [this](const std::string& marker, double time) {
    VDataTimeSeries* series = FindSeries(trial_, marker);
    return series != nullptr ? series->ValueAtTime(time).AsVVector().GetVector() : C3Vector();
  };
  const struct {
    const char* side;
    const char* own;
    const char* other;
    double start;
    double end;
    double contact;
    double period;
  } sides[] = {{"Left ", "LFT1", "RFT1", 1.7, 4.7, 2.7, 3.0},
               {"Right ", "RFT1", "LFT1", 2.7, 5.4, 4.7, 2.7}};
  const auto minus = [](const C3Vector& a, const C3Vector& b) {
    return C3Vector(a.x - b.x, a.y - b.y, a.z - b.z);
  };
  const auto dot = [](const C3Vector& a, const C3Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  };
  for (const auto& side : sides) {
    SCOPED_TRACE(side.side);
    const C3Vector stride = minus(at(side.own, side.end), at(side.own, side.start));
    const C3Vector to_other = minus(at(side.own, side.end), at(side.other, side.contact));
    const double share = dot(stride, to_other) / dot(stride, stride);
    const C3Vector along(stride.x * share, stride.y * share, stride.z * share);
    const double length = stride.Length();
    EXPECT_GT(length, 0.3) << "a walking stride, in metres";
    EXPECT_LT(length, 2.5);
    EXPECT_NEAR(value(std::string(side.side) + "Stride Length"), length, 1e-6);
    EXPECT_NEAR(value(std::string(side.side) + "Walking Speed"), length / side.period, 1e-6);
    EXPECT_NEAR(value(std::string(side.side) + "Step Length"), along.Length(), 1e-6);
    EXPECT_NEAR(value(std::string(side.side) + "Step Width"), minus(to_other, along).Length(),
                1e-6);
  }
}

// Each group of the event context's menu is parted from the next by one line, never two.
TEST_F(DataObjectMenusTest, AnEventContextsMenuNeverShowsTwoSeparatorsInARow) {
  VEventContext* context = AddContext("Left", {{VDataEventInstant::kFootContact, 0.5}});
  Bar()->UpdateSource(ActiveReport(), nullptr, true);
  ASSERT_TRUE(ClickFolder(context));
  const plat::menu::MenuSnapshot shown = BarMenu();
  ASSERT_NE(shown.find(VEventContext::kCommandShowContextEvents), nullptr);
  EXPECT_EQ(shown.to_string().find("----\n----\n"), std::string::npos) << shown.to_string();
}

TEST_F(DataObjectMenusTest, ContextAppearanceOpensTheContextsSettings) {
  VEventContext* context = AddContext("Left", {{VDataEventInstant::kFootContact, 0.5}});
  Bar()->UpdateSource(ActiveReport(), nullptr, true);
  constexpr uint32_t kAppearanceDialog = 151;
  ChooseInFolderMenu(context, VEventContext::kCommandContextAppearance, [this] {
    prompts().expect_dialog(kAppearanceDialog).set_field("1024", "red").answer(plat::dlg::kIdOk);
  });
  EXPECT_EQ(context->GetColour(), 255u);
}

// "Show Event" is an event's default: a double click on the event's row puts its context in the
// time bar and takes the report's clock to the event's time.
TEST_F(DataObjectMenusTest, ShowEventIsTheEventsDoubleClick) {
  VEventContext* context = AddContext(
      "Left", {{VDataEventInstant::kFootContact, 0.5}, {VDataEventInstant::kFootOff, 0.25}});
  Bar()->UpdateSource(ActiveReport(), nullptr, true);
  auto* event = dynamic_cast<VDataEventInstant*>(context->GetData(1));
  ASSERT_NE(event, nullptr);
  // A graph of the trial gives the report's clock the trial's time.
  SelectRows({FirstChannel(FindFolderOfType(trial_, et::kAnalogueData))});
  ChooseInListMenu(VDataTimeDoubles::kCommandGraphVariable);

  SelectRows({event});
  EXPECT_EQ(DefaultCommandOf(ListMenu()), VDataEventInstant::kCommandShowEvent);
  DoubleClickRow(event);
  VTimeDialogBar* time_bar = app_->GetMainFrame()->GetTimeDialogBar();
  ASSERT_NE(time_bar, nullptr);
  EXPECT_TRUE(time_bar->GetTimeBarContext(0) == context ||
              time_bar->GetTimeBarContext(1) == context);
  EXPECT_NEAR(ActiveReport()->GetTimeManager()->GetCurrentTime().GetValue(), 0.25, 1e-9);
}

// A row holding an object of each foot (a trial with left and right gait events) runs on a double
// click the default its menu marks, as a row of one object does: an angle draws its components
// separately (Components > Separate), a marker is shown as an object.
TEST_F(DataObjectMenusTest, ADoubleClickOnARowOfBothFeetRunsTheMenusDefault) {
  // The trial names a marker set file that does not come with it: the import says so.
  prompts()
      .expect_message_box(resources::ids::kImportBesideTrialFailed)
      .answer(plat::prompt::kAnswerOk);
  VTreeNode* walk = ImportSample("c3d/CGM24_Walking01.c3d");
  ASSERT_NE(walk, nullptr);
  ui::pump_pending();
  const auto named = [walk](const std::string& name) -> VData* {
    std::vector<VTreeNode*> folders{walk};
    for (size_t i = 0; i < folders.size(); ++i) {
      for (int32_t d = 0; d < folders[i]->GetDataCount(); ++d) {
        if (folders[i]->GetData(d)->GetName(false) == name) return folders[i]->GetData(d);
      }
      for (int32_t c = 0; c < folders[i]->GetChildCount(); ++c)
        folders.push_back(folders[i]->GetChild(c));
    }
    return nullptr;
  };
  const auto all_traces = [this] {
    std::vector<VVisualGraphTrace*> traces;
    for (plat::fw::View* view : ActiveReport()->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view))
        CollectGraphTraces(graph->GetRoot(), traces);
    }
    return traces.size();
  };
  const auto workspaces = [this] {
    size_t count = 0;
    for (plat::fw::View* view : ActiveReport()->views())
      count += dynamic_cast<VViewWorkspace*>(view) != nullptr ? 1 : 0;
    return count;
  };

  for (const char* angle_name : {"LAnkleAngles", "LHipAngles"}) {
    SCOPED_TRACE(angle_name);
    VData* angle = named(angle_name);
    ASSERT_NE(angle, nullptr);
    SelectRows({angle});
    ASSERT_EQ(Bar()->CollectSelection().size(), 2u) << "the row holds the left and the right";
    const size_t before = all_traces();
    DoubleClickRow(angle);
    EXPECT_GT(all_traces(), before) << "the double click drew nothing";
  }

  VData* marker = named("LANK");
  ASSERT_NE(marker, nullptr);
  SelectRows({marker});
  EXPECT_EQ(DefaultCommandOf(ListMenu()), VData::kCommandShowObject);
  const size_t before = workspaces();
  DoubleClickRow(marker);
  EXPECT_GT(workspaces(), before) << "the double click showed no object";
}

// "Import Script" is offered on a Calculated folder and reads the script into the Calculated
// folder of the subject above it.
TEST_F(DataObjectMenusTest, ImportScriptOnACalculatedFolderFillsItsSubject) {
  VTreeNode* subject = AddFolder(*trial_, et::kSubjectData, "Walker");
  VTreeNode* calculated = AddFolder(*subject, et::kCalculated, "Calculated");
  VTreeNode* inside = AddFolder(*calculated, et::kTrajectories, "Trajectories");
  Bar()->UpdateSource(ActiveReport(), nullptr, true);
  plat::testkit::TempDir scripts;
  const std::string script = scripts.write_file("hips.vxs", "14 LHJC = 1\n14 RHJC = 2\n");
  for (VTreeNode* folder : {calculated, inside}) {
    SCOPED_TRACE(folder->GetDisplayName());
    ChooseInFolderMenu(folder, VTreeNode::kCommandImportScript,
                       [this, &script] { prompts().expect_file_open().pick_file(script); });
    ASSERT_TRUE(prompts().verify());
  }
  EXPECT_EQ(subject->FindNodeOfType(et::kCalculated), calculated) << "no second one";
  EXPECT_EQ(calculated->GetDescriptionText(), "hips.vxs");
  EXPECT_NE(inside->FindData("LHJC", false, false), nullptr);
  EXPECT_NE(inside->FindData("RHJC", false, false), nullptr);
}

// A segment's poses from four markers: "Show Objects" is its default and puts a 3-D segment in a
// workspace pane.
TEST_F(DataObjectMenusTest, ASegmentsPosesShowAsAnObjectInTheWorkspace) {
  VTreeNode* subject = AddFolder(*trial_, et::kSubjectData, "Walker");
  std::vector<std::string> names;
  for (const char* name : {"PELO", "PELP", "PELL", "PELA"}) {
    VRef<VDataTimeVectors> marker = MakeRef<VDataTimeVectors>();
    marker->SetName(name);
    const VUnit* metres = VUnitManager::Instance().FindUnit("m");
    for (int32_t f = 0; f < 10; ++f) {
      marker->AppendValue(
          std::make_unique<VVector>(f * 0.01, name[3] == 'L' ? 0.1 : 0.0,
                                    name[3] == 'P' ? 0.1 : 0.0, const_cast<VUnit*>(metres)),
          nullptr);
    }
    subject->AddData(marker.get());
    names.push_back(name);
  }
  VTreeNode* segments = AddFolder(*subject, et::kSegments, "Segments");
  VRef<VDataTimeMatrices> poses = MakeRef<VDataTimeMatrices>();
  poses->SetName("Pelvis");
  poses->SetSourceNames(names);
  segments->AddData(poses.get());
  ASSERT_TRUE(poses->ResolveReferences());
  Bar()->UpdateSource(ActiveReport(), nullptr, true);

  SelectRows({poses.get()});
  const plat::menu::MenuSnapshot menu = ListMenu();
  EXPECT_EQ(MenuItemText(menu, VData::kCommandShowObject), "Show Objects");
  EXPECT_EQ(DefaultCommandOf(menu), VData::kCommandShowObject);
  SelectRows({poses.get()});
  ChooseInListMenu(VData::kCommandShowObject);
  int workspaces = 0;
  for (plat::fw::View* view : ActiveReport()->views())
    workspaces += dynamic_cast<VViewWorkspace*>(view) != nullptr;
  EXPECT_EQ(workspaces, 1);
  EXPECT_FALSE(poses->HasNoObservers()) << "the 3-D segment follows the poses";
}

}  // namespace
}  // namespace databar::test
