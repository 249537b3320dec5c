// The visualise commands on a C3D sample's data in the running authoring program: the data bar
// makes the visualiser of the command for its selection, and the workspace's menu on the markers
// it shows, picked with the mouse, makes the graph visualiser's measurements. Each command builds
// its panes in the report's frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VData.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunctionCalcAngle.h"
#include "derived/VDataFunctionDifference.h"
#include "derived/VDataFunctionGetComponent.h"
#include "derived/VDataFunctionIdentity.h"
#include "derived/VDataFunctionWolteringFilter.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/fw/CommandState.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rm3d/Surface.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/VVisualS3dKinds.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/WorkspaceMarkers.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHtmlView.h"
#include "views/VHyperlinkRegister.h"
#include "views/VViewText.h"
#include "views/VVisualiseData.h"
#include "workspace/VViewWorkspace.h"

namespace databar::test {
namespace {

namespace ui = plat::ui;
namespace ctl = plat::ctl;
namespace fs = std::filesystem;
namespace ids = resources::ids;

void CollectTraces(VVisual* visual, std::vector<VVisualGraphTrace*>& out) {
  if (auto* trace = dynamic_cast<VVisualGraphTrace*>(visual)) out.push_back(trace);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) CollectTraces(visual->ChildAt(i), out);
}

class VisualiseCommandsTest : public DataBarFixture {
 protected:
  void SetUp() override {
    DataBarFixture::SetUp();
    StartAuthoring();
    graph_ = OpenReportWithGraph(home().path() + "/reports/Walk");
    ASSERT_NE(graph_, nullptr);
    trial_ = ImportSample();
    ASSERT_NE(trial_, nullptr);
    ui::pump_pending();
    rft_ = FindSeries(trial_, "RFT1");
    lft_ = FindSeries(trial_, "LFT1");
    ASSERT_NE(rft_, nullptr);
    ASSERT_NE(lft_, nullptr);
  }

  // The traces of the report's graph panes made since the last call.
  std::vector<VVisualGraphTrace*> NewTraces() {
    std::vector<VVisualGraphTrace*> all;
    for (plat::fw::View* view : ActiveReport()->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) CollectTraces(graph->GetRoot(), all);
    }
    std::vector<VVisualGraphTrace*> fresh;
    for (VVisualGraphTrace* trace : all) {
      if (seen_.insert(trace).second) fresh.push_back(trace);
    }
    return fresh;
  }

  bool Enabled(uint32_t id) { return app_->GetMainFrame()->query_state(id).enabled(); }

  // The report's workspace pane; null when it has none.
  VViewWorkspace* Workspace() {
    for (plat::fw::View* view : ActiveReport()->views()) {
      if (auto* found = dynamic_cast<VViewWorkspace*>(view)) return found;
    }
    return nullptr;
  }

  // The trial's "Events" folder (made when it has none) with new contexts of the names.
  VTreeNode* AddContexts(std::initializer_list<const char*> names) {
    VTreeNode* events = trial_->FindNodeOfType(27);
    if (events == nullptr) {
      VRef<VTreeNode> made = MakeRef<VTreeNode>();
      made->SetElementType(27);
      made->SetName("Events");
      trial_->AddChild(made.get(), true);
      events = made.get();
    }
    for (const char* name : names) {
      VRef<VEventContext> context = MakeRef<VEventContext>(name);
      context->SetElementType(28);
      events->AddChild(context.get(), true);
    }
    ui::pump_pending();
    return events;
  }

  // Edit > Text > Add Text Pane from the menu bar; the report's text pane, shown, or null.
  VViewText* AddTextPane() {
    if (!Choose(VValdrinViewerDoc::kCommandAddTextPane)) return nullptr;
    for (plat::fw::View* view : ActiveReport()->views()) {
      if (auto* text = dynamic_cast<VViewText*>(view)) {
        ShowUpwards(text->handle());
        ui::pump_pending();
        return text;
      }
    }
    return nullptr;
  }

  template <typename T>
  static T* FunctionOf(VVisualGraphTrace* trace) {
    return dynamic_cast<T*>(trace->GetFunction());
  }

  static constexpr uint32_t kGraphVariable = VDataTimeDoubles::kCommandGraphVariable;

  VViewGraph* graph_ = nullptr;
  VTreeNode* trial_ = nullptr;
  VDataTimeSeries* rft_ = nullptr;
  VDataTimeSeries* lft_ = nullptr;
  std::set<VVisualGraphTrace*> seen_;
};

TEST_F(VisualiseCommandsTest, TheDataBarsGraphCommandsGiveTheSelectedSeriesTheirFunctions) {
  NewTraces();
  // "Graph Variable" on two analogue channels (a marker's menu has none): one identity function,
  // shared by the selected series.
  VTreeNode* analogue = trial_->FindNodeOfType(element_type::kAnalogueData);
  ASSERT_NE(analogue, nullptr);
  ASSERT_GE(analogue->GetDataCount(), 2);
  SelectRows({analogue->GetData(0), analogue->GetData(1)});
  BarCommand(kGraphVariable);
  auto traces = NewTraces();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_NE(FunctionOf<VDataFunctionIdentity>(traces[0]), nullptr);
  EXPECT_EQ(traces[0]->GetFunction(), traces[1]->GetFunction());
  EXPECT_EQ(traces[0]->GetFunction()->GetUseCount(), 2);

  // A velocity: one filter for both series, counted once per trace.
  SelectRows({rft_, lft_});
  BarCommand(33097);
  traces = NewTraces();
  ASSERT_EQ(traces.size(), 2u);
  auto* filter = FunctionOf<VDataFunctionWolteringFilter>(traces[0]);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter, traces[1]->GetFunction());
  EXPECT_EQ(filter->GetUseCount(), 2);
  EXPECT_EQ(filter->GetDerivative(), 1);
  EXPECT_EQ(filter->GetComponent(), 1);
  EXPECT_EQ(rft_->GetFunction(), nullptr);

  // "All" components of one marker: three traces, components 1, 2 and 3.
  SelectRows({rft_});
  BarCommand(32879);
  traces = NewTraces();
  ASSERT_EQ(traces.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    auto* component = FunctionOf<VDataFunctionGetComponent>(traces[i]);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetComponent(), i + 1);
    EXPECT_EQ(traces[i]->GetData(), rft_);
  }
}

// The measuring commands of the workspace's menu on markers shown from the data bar: the person
// picks the markers in the pane in order (a click, then Ctrl and a click) and chooses the command
// from the menu a right click opens; the graph pane gets the traces, each with its function.
TEST_F(VisualiseCommandsTest, MeasuringCommandsBuildTheirFunctionsFromThePickedMarkers) {
  // The right foot's and two of the shank's markers, apart on the screen (the pane looks at the
  // walk from the side, where the left foot hides behind the right).
  VDataTimeSeries* shank = FindSeries(trial_, "RSK1");
  VDataTimeSeries* knee = FindSeries(trial_, "RSK3");
  ASSERT_TRUE(shank != nullptr && knee != nullptr);
  SelectRows({rft_, shank, knee});
  BarCommand(VData::kCommandShowObject);
  VViewWorkspace* workspace = Workspace();
  ASSERT_NE(workspace, nullptr);
  const std::map<VData*, plat::Point> at = shell::testing::MarkerPoints(Input(), *workspace, 3);
  ASSERT_EQ(at.size(), 3u) << "the three markers show apart in the pane";
  NewTraces();
  struct Case {
    uint32_t command;
    std::vector<VData*> picked;
    size_t traces;
    VData* shown;
    bool (*is_expected)(VDataFunctionBase*);
  };
  const auto is = []<typename T>(T*) {
    return +[](VDataFunctionBase* f) { return dynamic_cast<T*>(f) != nullptr; };
  };
  const Case cases[] = {
      {ids::kWorkspaceDistanceBetween,
       {rft_, knee},
       1,
       rft_,
       is((VDataFunctionDifference*)nullptr)},
      {ids::kWorkspaceAngleBetween,
       {rft_, shank, knee},
       1,
       shank,
       is((VDataFunctionCalcAngle*)nullptr)},
      {ids::kWorkspaceProjectedAngles,
       {rft_, shank, knee},
       3,
       shank,
       is((VDataFunctionCalcAngle*)nullptr)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (size_t k = 0; k < c.picked.size(); ++k) {
      const plat::Point point = at.at(c.picked[k]);
      if (k == 0) {
        Input().click(workspace->handle(), point);
      } else {
        Input().click_with(ui::vk::kControl, workspace->handle(), point);
      }
    }
    ASSERT_EQ(workspace->GetSelection().size(), c.picked.size());
    shell::testing::ChooseAt(Input(), prompts(), workspace->handle(), {2, 2}, c.command);
    ui::pump_pending();
    const auto traces = NewTraces();
    ASSERT_EQ(traces.size(), c.traces);
    std::set<int32_t> planes;
    for (VVisualGraphTrace* trace : traces) {
      EXPECT_EQ(trace->GetData(), c.shown);
      EXPECT_TRUE(c.is_expected(trace->GetFunction()));
      EXPECT_EQ(trace->GetFunction()->GetUseCount(), 1);
      if (auto* angle = FunctionOf<VDataFunctionCalcAngle>(trace)) planes.insert(angle->GetPlane());
    }
    // The projected angles lie in the three planes.
    if (c.command == ids::kWorkspaceProjectedAngles) {
      EXPECT_EQ(planes, (std::set<int32_t>{0, 1, 2}));
    }
  }
}

TEST_F(VisualiseCommandsTest, CommandsWaitForEnoughSelectedElements) {
  EXPECT_FALSE(VVisualiseData::CanVisualise(VVisualiseDataGraph::kMoment, 1));
  EXPECT_TRUE(VVisualiseData::CanVisualise(VVisualiseDataGraph::kMoment, 2));
  EXPECT_FALSE(VVisualiseData::CanVisualise(VVisualiseDataTimebar::kShowContext, 0));
  // With nothing selected in the list, a right click below its rows opens a menu without the
  // time-bar and graph commands; the bar greys them while its list has the focus.
  VTreeNode* analogue = trial_->FindNodeOfType(element_type::kAnalogueData);
  ASSERT_NE(analogue, nullptr);
  ASSERT_GE(analogue->GetDataCount(), 2);
  // The person selects a channel and takes it out again with Ctrl and a click.
  SelectRows({analogue->GetData(0)});
  VListCtrl* list = Bar()->GetValueList();
  plat::Rect first{};
  ui::send_message(list->handle(), ctl::lvm::kGetItemRect,
                   static_cast<ui::WParam>(Bar()->FindRow(analogue->GetData(0)->GetDisplayName())),
                   reinterpret_cast<ui::LParam>(&first));
  Input().click_with(ui::vk::kControl, list->handle(), {first.left + 4, first.center().y});
  ui::pump_pending();
  ASSERT_EQ(ui::focus_window(), list->handle());
  const plat::Rect area = ui::client_rect(list->handle());
  plat::Rect last{};
  ui::send_message(list->handle(), ctl::lvm::kGetItemRect,
                   static_cast<ui::WParam>(list->GetItemCount() - 1),
                   reinterpret_cast<ui::LParam>(&last));
  ASSERT_LT(last.bottom + 4, area.bottom) << "the list has room below its rows";
  NewTraces();
  const plat::menu::MenuSnapshot empty = shell::testing::ShowMenuAt(
      Input(), prompts(), list->handle(), {area.left + 10, (last.bottom + area.bottom) / 2});
  EXPECT_EQ(ui::send_message(list->handle(), ctl::lvm::kGetSelectedCount, 0, 0), 0);
  for (uint32_t id : {VVisualiseDataTimebar::kShowContext, VVisualiseDataTimebar::kDisplayContexts,
                      kGraphVariable}) {
    EXPECT_FALSE(empty.can_choose(id)) << id << "\n" << empty.to_string();
    EXPECT_FALSE(Enabled(id)) << id;
  }
  EXPECT_TRUE(NewTraces().empty());
  // A selected channel offers "Graph Variable".
  SelectRows({analogue->GetData(0)});
  EXPECT_TRUE(BarMenu().can_choose(kGraphVariable));
  // "Moment" needs a force plate beside the marker: on one picked marker the workspace's menu
  // does not offer it.
  SelectRows({rft_});
  BarCommand(VData::kCommandShowObject);
  VViewWorkspace* workspace = Workspace();
  ASSERT_NE(workspace, nullptr);
  ASSERT_EQ(shell::testing::MarkerPoints(Input(), *workspace, 1).size(), 1u);
  ASSERT_EQ(workspace->GetSelection().size(), 1u);
  const plat::menu::MenuSnapshot picked =
      shell::testing::ShowMenuAt(Input(), prompts(), workspace->handle(), {2, 2});
  ASSERT_TRUE(picked.can_choose(ids::kWorkspaceDistanceFromOrigin)) << picked.to_string();
  EXPECT_FALSE(picked.can_choose(ids::kWorkspaceMoment)) << picked.to_string();
  EXPECT_TRUE(NewTraces().empty());
}

TEST_F(VisualiseCommandsTest, DisplayContextsPutsTheFirstTwoOfTheTrialsContextsInTheTimeBar) {
  VTreeNode* events = AddContexts({"Left", "Right", "Third"});
  std::vector<VEventContext*> in_events;
  for (int32_t i = 0; i < events->GetChildCount(); ++i) {
    if (auto* context = dynamic_cast<VEventContext*>(events->GetChild(i))) {
      in_events.push_back(context);
    }
  }
  ASSERT_GE(in_events.size(), 3u);
  ASSERT_TRUE(ClickFolder(trial_));
  BarCommand(VVisualiseDataTimebar::kDisplayContexts);
  VTimeDialogBar* bar = app_->GetMainFrame()->GetTimeDialogBar();
  ASSERT_NE(bar, nullptr);
  const std::set<VEventContext*> shown{bar->GetTimeBarContext(0), bar->GetTimeBarContext(1)};
  EXPECT_EQ(shown, (std::set<VEventContext*>{in_events[0], in_events[1]}));
}

// A trial imported from its file, not opened from the data management, has no database fields
// to insert: the menu a right click on the trial opens greys "Insert DB fields".
TEST_F(VisualiseCommandsTest, InsertDbFieldsIsGreyedForATrialNoDatabaseHolds) {
  constexpr uint32_t kInsertDbFields = VVisualiseDataText::kInsertDbFields;
  ASSERT_TRUE(ClickFolder(trial_));
  const plat::menu::MenuSnapshot menu = BarMenu();
  ASSERT_NE(menu.find(kInsertDbFields), nullptr) << menu.to_string();
  EXPECT_FALSE(menu.can_choose(kInsertDbFields));
  EXPECT_FALSE(Enabled(kInsertDbFields));
}

TEST_F(VisualiseCommandsTest, ShowObjectValueAndMultimediaMakeTheirPanes) {
  auto count = [this]<typename T>(T*) {
    int n = 0;
    for (plat::fw::View* view : ActiveReport()->views()) n += dynamic_cast<T*>(view) != nullptr;
    return n;
  };
  // "Show Object" puts the marker in a workspace pane the frame makes.
  SelectRows({rft_});
  BarCommand(VData::kCommandShowObject);
  EXPECT_EQ(count((VViewWorkspace*)nullptr), 1);
  SelectRows({lft_});
  BarCommand(VData::kCommandShowObject);
  EXPECT_EQ(count((VViewWorkspace*)nullptr), 1);

  // "Display Value" places a text field in the report's text pane, added with Edit > Text > Add
  // Text Pane.
  ASSERT_NE(AddTextPane(), nullptr);
  ASSERT_NE(ActiveReport()->GetHyperlinkTextTarget(), nullptr);
  std::map<uint32_t, std::string> before;
  ActiveReport()->GetHyperlinkRegister()->CollectTextFieldTexts(before, false);
  SelectRows({rft_});
  BarCommand(VVisualiseDataText::kDisplayValue);
  std::map<uint32_t, std::string> after;
  ActiveReport()->GetHyperlinkRegister()->CollectTextFieldTexts(after, false);
  EXPECT_EQ(after.size(), before.size() + 1);
  EXPECT_TRUE(ActiveReport()->is_modified());

  // "Insert Multimedia" on an imported picture shows it in a multimedia pane.
  const std::string picture = home().path() + "/Foot.jpg";
  fs::copy_file(plat::testkit::test_data_path("pictures/two-colours.jpg"), picture);
  auto* author = dynamic_cast<VValdrinAuthorApp*>(app_.get());
  VTreeNode* pictures = author->GetFileManager()->ImportFile(picture, {}, false);
  ASSERT_NE(pictures, nullptr);
  ui::pump_pending();
  VDataHTML* page = nullptr;
  for (int32_t i = 0; i < pictures->GetDataCount() && page == nullptr; ++i) {
    page = dynamic_cast<VDataHTML*>(pictures->GetData(i));
  }
  ASSERT_NE(page, nullptr);
  SelectRows({page});
  BarCommand(VData::kCommandInsertMultimedia);
  VHtmlView* pane = nullptr;
  for (plat::fw::View* view : ActiveReport()->views()) {
    if (auto* html = dynamic_cast<VHtmlView*>(view)) pane = html;
  }
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetData(), page);
  ASSERT_NE(pane->GetPage(), nullptr);
}

// "Insert Table" on a gait-cycle export's results: the list shows each variable in a row, its
// left and right values side by side; the two rows chosen make a table of the same shape in the
// text, under the contexts' names.
TEST_F(VisualiseCommandsTest, InsertTablePutsMatchingVariablesOfTwoContextsSideBySide) {
  // The program's folder holds the mapping of an export's variables, as an installed one does.
  fs::copy_file(plat::testkit::test_data_dir() + "/../resources/data/GCDMap.txt",
                home().path() + "/program/GCDMap.txt", fs::copy_options::overwrite_existing);
  const std::string exported = home().path() + "/Walk.gcd";
  std::ofstream(exported) << "#!DST 1.0\n"
                             "$RightCadence\n112\n"
                             "$LeftCadence\n110\n"
                             "$RightStride_Length\n1.25\n"
                             "$LeftStride_Length\n1.21\n";
  auto* author = dynamic_cast<VValdrinAuthorApp*>(app_.get());
  VTreeNode* cycle = author->GetFileManager()->ImportFile(exported, {}, false);
  ASSERT_NE(cycle, nullptr);
  ui::pump_pending();
  VTreeNode* analysis = cycle->FindNode("Analysis", true);
  ASSERT_NE(analysis, nullptr);
  VData* cadence = analysis->FindData("LCadence", false, false);
  VData* stride = analysis->FindData("LStride_Length", false, false);
  ASSERT_TRUE(cadence != nullptr && stride != nullptr);
  VViewText* text = AddTextPane();
  ASSERT_NE(text, nullptr);

  SelectRows({cadence, stride});
  ASSERT_EQ(Bar()->FindRow("RCadence"), Bar()->FindRow("LCadence")) << "one row a variable";
  BarCommand(VVisualiseDataText::kInsertTable);
  std::map<uint32_t, std::string> fields;
  ActiveReport()->GetHyperlinkRegister()->CollectTextFieldTexts(fields, false);
  // Two rows (the variables), each with a cell per context.
  EXPECT_EQ(fields.size(), 4u);
  const std::string shown = ui::window_text(text->GetRichEditCtrl2()->handle());
  EXPECT_NE(shown.find("\tLeft\tRight"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Cadence\t"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Stride_Length\t"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("RCadence"), std::string::npos) << shown;

  // What the pane draws: the header and each row are bands of ink, and in each band a column's
  // text begins at its tab stop (the preference's 50 millimetres, 189 pixels, apart), whether the
  // row's name before it is short or long.
  const plat::Handle control = text->GetRichEditCtrl2()->handle();
  ui::invalidate_rect(control, nullptr, false);
  ui::update_window(control);
  const std::shared_ptr<plat::gfx::Bitmap> picture = ui::window_surface(control);
  ASSERT_TRUE(picture);
  const uint32_t paper = picture->pixel(picture->width() - 2, picture->height() - 2);
  auto inked = [&](int32_t x, int32_t y) { return picture->pixel(x, y) != paper; };
  // The bands: runs of lines with ink, each with where its pieces of text begin (a piece ends at
  // a gap wider than a word space).
  std::vector<std::vector<int32_t>> bands;
  bool in_band = false;
  std::vector<bool> columns;
  auto close_band = [&] {
    std::vector<int32_t> starts;
    int32_t blank = 1000;
    for (int32_t x = 0; x < static_cast<int32_t>(columns.size()); ++x) {
      if (columns[static_cast<size_t>(x)]) {
        if (blank >= 10) starts.push_back(x);
        blank = 0;
      } else {
        ++blank;
      }
    }
    bands.push_back(starts);
  };
  for (int32_t y = 0; y < picture->height() - 2; ++y) {
    bool any = false;
    for (int32_t x = 0; x < picture->width() - 2 && !any; ++x) any = inked(x, y);
    if (any && !in_band) columns.assign(static_cast<size_t>(picture->width() - 2), false);
    if (any) {
      for (int32_t x = 0; x < picture->width() - 2; ++x) {
        if (inked(x, y)) columns[static_cast<size_t>(x)] = true;
      }
    } else if (in_band) {
      close_band();
    }
    in_band = any;
  }
  ASSERT_GE(bands.size(), 3u) << "header, Cadence and Stride_Length";
  const int32_t stop = 189;
  // The header's two names, then each row's name and its two values.
  ASSERT_EQ(bands[0].size(), 2u);
  for (size_t row = 1; row <= 2; ++row) {
    SCOPED_TRACE(row == 1 ? "Cadence" : "Stride_Length");
    ASSERT_EQ(bands[row].size(), 3u) << "a name and two values, apart";
    EXPECT_LT(bands[row][0], 6) << "the name at the left margin";
    for (size_t column = 1; column <= 2; ++column) {
      const int32_t at = bands[row][column];
      EXPECT_GE(at, static_cast<int32_t>(column) * stop) << "column " << column;
      EXPECT_LE(at, static_cast<int32_t>(column) * stop + 4) << "column " << column;
      EXPECT_NEAR(at, bands[0][column - 1], 3) << "under its context's name";
    }
  }
}

}  // namespace
}  // namespace databar::test
