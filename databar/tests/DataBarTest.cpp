// The data bar in the running programs: a report with an imported C3D trial shows its trials and
// quantities, a marker reaches a graph pane by dragging and through the bar's menu, the boxes show
// the selected row's values at the report's time and follow playback, and the edit commands
// copy, cut, paste and delete as the bar's rules say.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VDouble.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVisual.h"
#include "drawing/VGraphTraceSamples.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/TreeView.h"
#include "platform/fw/Application.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/FrameWnd.h"
#include "platform/fw/MdiFrame.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/SystemColors.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "resources/strings/DataBarStrings.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/MenuChoice.h"
#include "units/VUnit.h"
#include "views/CRichEditCtrl2.h"
#include "views/VValdrinTimeManager.h"
#include "views/VViewText.h"

namespace databar::test {
namespace {

namespace ui = plat::ui;
namespace ctl = plat::ctl;

// The graph traces of a visual tree that show the data.
int CountTraces(VVisual* visual, const VData* data) {
  int count = 0;
  if (auto* trace = dynamic_cast<VVisualGraphTrace*>(visual)) count += trace->GetData() == data;
  for (int32_t i = 0; i < visual->GetChildCount(); ++i)
    count += CountTraces(visual->ChildAt(i), data);
  return count;
}

// The graph traces of a visual tree that show the data.
std::vector<VVisualGraphTrace*> TracesOf(VVisual* visual, const VData* data) {
  std::vector<VVisualGraphTrace*> traces;
  if (auto* trace = dynamic_cast<VVisualGraphTrace*>(visual); trace && trace->GetData() == data)
    traces.push_back(trace);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) {
    for (VVisualGraphTrace* below : TracesOf(visual->ChildAt(i), data)) traces.push_back(below);
  }
  return traces;
}

// The value ruler the pane shows.
VVisualRuler* ValueRuler(VViewGraph& graph) {
  std::vector<VVisual*> open{graph.GetRoot()};
  while (!open.empty()) {
    VVisual* visual = open.back();
    open.pop_back();
    auto* ruler = dynamic_cast<VVisualRuler*>(visual);
    if (ruler && !ruler->IsHorizontal() && ruler->IsShown()) return ruler;
    for (int32_t i = 0; i < visual->GetChildCount(); ++i) open.push_back(visual->ChildAt(i));
  }
  return nullptr;
}

// Every curve has samples, and its highest and lowest land inside the ruler's range, on the
// pixels the ruler gives their values.
void ExpectRulerCovers(VVisualRuler& ruler, const std::vector<VVisualGraphTrace*>& traces,
                       const char* when) {
  const VRange& axis = ruler.GetRange();
  ASSERT_TRUE(axis.IsSet()) << when;
  for (VVisualGraphTrace* trace : traces) {
    const VGraphTraceSamples& samples = trace->GetSamples();
    double low = INFINITY;
    double high = -INFINITY;
    for (double v : samples.GetValues()) {
      if (std::isnan(v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
    ASSERT_LE(low, high) << when << ": " << trace->GetName() << " draws nothing";
    EXPECT_GE(low, axis.GetMinimum() - 1e-9) << when << ": " << trace->GetName();
    EXPECT_LE(high, axis.GetMaximum() + 1e-9) << when << ": " << trace->GetName();
    for (double v : {low, high})
      EXPECT_NEAR(samples.ValueToY(v), ruler.PixelOf(v), 2) << when << ": " << trace->GetName();
  }
}

class DataBarTest : public DataBarFixture {
 protected:
  // Presses on the row of the value list and lets go over the middle of the window, moving the
  // mouse as a person does.
  void DragRowOnto(VTreeDialogbar& bar, int32_t row, plat::Handle target) {
    VListCtrl* list = bar.GetValueList();
    plat::Rect item{};
    ui::send_message(list->handle(), ctl::lvm::kGetItemRect, static_cast<ui::WParam>(row),
                     reinterpret_cast<ui::LParam>(&item));
    const plat::Point press{item.left + 10, (item.top + item.bottom) / 2};
    const plat::Rect client = ui::client_rect(target);
    const plat::Point over = ui::screen_to_client(
        list->handle(), ui::client_to_screen(target, {(client.left + client.right) / 2,
                                                      (client.top + client.bottom) / 2}));
    ShowUpwards(list->handle());
    Input().press(list->handle(), press);
    Input().move(list->handle(), {press.x + 12, press.y + 12});
    Input().move(list->handle(), over);
    Input().release(list->handle(), over);
    ui::pump_pending();
  }
};

TEST_F(DataBarTest, AReportsTrialShowsItsQuantitiesAndAMarkerDraggedOntoAGraphAddsItsTrace) {
  StartAuthoring();
  VViewGraph* graph = OpenReportWithGraph(home().path() + "/reports/Walk");
  ASSERT_NE(graph, nullptr);
  VValdrinViewerDoc* report = ActiveReport();
  VTreeDialogbar* bar = Bar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->has_window());
  EXPECT_TRUE(bar->is_visible());

  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();

  // The Data page shows the active report's tree, the trial among its top-level items.
  VDataTreeCtrl* tree = bar->GetCurrentTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetRootNode(), report->GetRoot());
  const auto first = static_cast<VDataTreeCtrl::Item>(
      ui::send_message(tree->handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0));
  EXPECT_NE(tree->FindItem(first, trial), 0u);

  // The marker's folder lists its quantities, one row each.
  VDataTimeSeries* marker = FindSeries(trial, "RFT1");
  ASSERT_NE(marker, nullptr);
  VTreeNode* holder = marker->GetOwner(0);
  ASSERT_TRUE(ClickFolder(holder));
  EXPECT_EQ(bar->GetCellTable().GetRowCount(), holder->GetDataCount());
  const int32_t row = bar->FindRow(marker->GetDisplayName());
  ASSERT_GE(row, 0);
  // Selecting inside a trial makes it the report's selected trial.
  EXPECT_EQ(report->GetSelectedTrial(), trial);

  // Dragging the marker's row onto the graph pane adds its trace there.
  ASSERT_EQ(CountTraces(graph->GetRoot(), marker), 0);
  DragRowOnto(*bar, row, graph->handle());
  EXPECT_FALSE(bar->IsDragging());
  EXPECT_GE(CountTraces(graph->GetRoot(), marker), 1);

  // A drop outside any pane shows nothing.
  VDataTimeSeries* other = FindSeries(trial, "LFT1");
  ASSERT_NE(other, nullptr);
  const int32_t other_row = bar->FindRow(other->GetDisplayName());
  ASSERT_GE(other_row, 0);
  DragRowOnto(*bar, other_row, tree->handle());
  EXPECT_EQ(CountTraces(graph->GetRoot(), other), 0);

  // Components > All from the row's own menu, while the list has the focus, draws it there too.
  SelectRows({other});
  BarCommand(32879);
  EXPECT_GE(CountTraces(graph->GetRoot(), other), 1);

  // The tree's menu carries the edit commands and the folder's own: "Mark Node" marks the trial.
  ASSERT_TRUE(ClickFolder(trial));
  ASSERT_EQ(trial->GetMarkNumber(), 0);
  EXPECT_NE(BarMenu().find(VTreeDialogbar::kCmdCut), nullptr);
  BarCommand(VTreeDialogbar::kCmdMarkNode);
  EXPECT_NE(trial->GetMarkNumber(), 0);
}

TEST_F(DataBarTest, AMarkerDraggedOntoAGraphDrawsItsComponentsInATabOfTheirOwn) {
  StartAuthoring();
  VViewGraph* graph = OpenReportWithGraph(home().path() + "/reports/Walk");
  ASSERT_NE(graph, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  VTreeDialogbar* bar = Bar();
  VDataTimeSeries* marker = FindSeries(trial, "RSK3");
  ASSERT_NE(marker, nullptr);
  // A first tab: the marker's speed (its menu's Filtered > Velocities > Magnitude).
  SelectRows({marker});
  BarCommand(33100);
  ui::update_window(graph->handle());
  const std::vector<VVisualGraphTrace*> before = TracesOf(graph->GetRoot(), marker);
  ASSERT_EQ(before.size(), 1u);
  const VRange speed_axis = ValueRuler(*graph)->GetRange();

  // The marker's row dragged onto the pane: its three components, drawn in a tab of their own
  // whose value ruler covers them.
  const int32_t row = bar->FindRow(marker->GetDisplayName());
  ASSERT_GE(row, 0);
  DragRowOnto(*bar, row, graph->handle());
  ui::update_window(graph->handle());
  std::vector<VVisualGraphTrace*> dropped;
  for (VVisualGraphTrace* trace : TracesOf(graph->GetRoot(), marker)) {
    if (trace != before[0]) dropped.push_back(trace);
  }
  ASSERT_EQ(dropped.size(), 3u);
  EXPECT_NE(dropped[0]->GetParentVisual(), before[0]->GetParentVisual());
  VVisualRuler* ruler = ValueRuler(*graph);
  ASSERT_NE(ruler, nullptr);
  EXPECT_FALSE(ruler->GetRange().GetMinimum() == speed_axis.GetMinimum() &&
               ruler->GetRange().GetMaximum() == speed_axis.GetMaximum());
  ExpectRulerCovers(*ruler, dropped, "dropped");

  // "Full Range" from the value ruler's menu fits the same curves.
  shell::testing::ChooseAt(Input(), prompts(), graph->handle(), ruler->GetRect().center(),
                           VVisualRuler::kCommandFullRange);
  ui::update_window(graph->handle());
  EXPECT_GT(ruler->GetRange().GetMaximum() - ruler->GetRange().GetMinimum(), 0.0);
  ExpectRulerCovers(*ruler, dropped, "full range");
}

TEST_F(DataBarTest, TheBoxesShowTheSelectedRowAtTheReportsTimeAndFollowPlayback) {
  StartAuthoring();
  VViewGraph* graph = OpenReportWithGraph(home().path() + "/reports/Walk");
  ASSERT_NE(graph, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  VTreeDialogbar* bar = Bar();
  VDataTimeSeries* marker = FindSeries(trial, "RFT1");
  ASSERT_NE(marker, nullptr);
  // The marker dragged onto the graph gives the report's clock the trial's time range.
  ASSERT_TRUE(ClickFolder(marker->GetOwner(0)));
  DragRowOnto(*bar, bar->FindRow(marker->GetDisplayName()), graph->handle());
  SelectRows({marker});

  VValdrinTimeManager* clock = ActiveReport()->GetTimeManager();
  // Half a second in: the trial's 26th frame at 50 frames a second.
  VDouble half_second = clock->GetStartTime();
  half_second.SetValue(half_second.AsDouble() + 0.5);
  ASSERT_TRUE(clock->SetTime(half_second));
  ui::pump_pending();
  // The value box shows the frame at the time, then the marker's position.
  const auto frame_of = [](const std::string& text) {
    const size_t colon = text.find(": ");
    return colon == std::string::npos ? -1 : std::stoi(text.substr(0, colon));
  };
  const std::string at_start = bar->GetValueBoxText();
  EXPECT_EQ(frame_of(at_start), 26) << at_start;
  EXPECT_NE(at_start.find("mm"), std::string::npos) << at_start;

  // Playing moves the boxes along with the clock.
  clock->PlayForward();
  time().advance(500);
  ui::pump_pending();
  clock->Stop();
  const std::string later = bar->GetValueBoxText();
  EXPECT_GT(frame_of(later), frame_of(at_start)) << later;

  // Without a single selected row (Ctrl and a click take the row out) the boxes are empty.
  const plat::Handle list = bar->GetValueList()->handle();
  plat::Rect row{};
  ui::send_message(list, ctl::lvm::kGetItemRect,
                   static_cast<ui::WParam>(bar->FindRow(marker->GetDisplayName())),
                   reinterpret_cast<ui::LParam>(&row));
  Input().click_with(ui::vk::kControl, list, {row.left + 4, row.center().y});
  ui::pump_pending();
  ASSERT_FALSE(bar->GetValueList()->IsItemSelected(bar->FindRow(marker->GetDisplayName())));
  EXPECT_EQ(bar->GetValueBoxText(), "");
  EXPECT_EQ(bar->GetExpressionBoxText(), "");
}

// A click on the empty part of the value list, below its rows, lets go of the chosen row as a list
// does, with the left button or the right: the row is drawn unchosen, the two boxes are emptied,
// the menu of the right click offers none of the object's commands and greys Cut and Copy, its
// Delete takes nothing away, and a drag or a double click that starts there brings nothing onto
// a graph.
TEST_F(DataBarTest, AClickBelowTheRowsLetsGoOfTheChosenRow) {
  StartAuthoring();
  VViewGraph* graph = OpenReportWithGraph(home().path() + "/reports/Walk");
  ASSERT_NE(graph, nullptr);
  VValdrinViewerDoc* report = ActiveReport();
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  VTreeDialogbar* bar = Bar();
  // The analogue channels: a few rows, with room below them.
  VTreeNode* analogue = nullptr;
  for (int32_t i = 0; i < trial->GetChildCount(); ++i) {
    if (trial->GetChild(i)->GetElementType() == 30) analogue = trial->GetChild(i);
  }
  ASSERT_NE(analogue, nullptr);
  ASSERT_GE(analogue->GetDataCount(), 1);
  VData* channel = analogue->GetData(0);
  SelectRows({channel});
  const plat::Handle list = bar->GetValueList()->handle();
  const int32_t row = bar->FindRow(channel->GetDisplayName());
  plat::Rect item{};
  plat::Rect last{};
  ui::send_message(list, ctl::lvm::kGetItemRect, static_cast<ui::WParam>(row),
                   reinterpret_cast<ui::LParam>(&item));
  ui::send_message(list, ctl::lvm::kGetItemRect,
                   static_cast<ui::WParam>(bar->GetCellTable().GetRowCount() - 1),
                   reinterpret_cast<ui::LParam>(&last));
  const plat::Point below{item.left + 20, last.bottom + 20};
  ASSERT_LT(below.y, ui::client_rect(list).bottom) << "no room below the rows";
  const auto drawn_chosen = [&] {
    ui::invalidate_rect(list, nullptr, false);
    ui::update_window(list);
    const std::shared_ptr<plat::gfx::Bitmap> picture = ui::window_surface(list);
    return (picture->pixel(item.right - 3, item.top + 1) & 0xFFFFFF) ==
           (plat::gfx::system_color(plat::gfx::sys_color::Highlight) & 0xFFFFFF);
  };
  const size_t panes = report->views().size();

  // Chosen: drawn in the highlight colour, its value in the box, its own commands in its menu.
  ASSERT_TRUE(drawn_chosen());
  ASSERT_NE(bar->GetValueBoxText(), "");
  ASSERT_TRUE(BarMenu().can_choose(VDataTimeDoubles::kCommandGraphVariable));

  Input().click(list, below);
  ui::pump_pending();
  EXPECT_FALSE(bar->GetValueList()->IsItemSelected(row));
  EXPECT_FALSE(drawn_chosen());
  EXPECT_EQ(bar->GetValueBoxText(), "");
  EXPECT_EQ(bar->GetExpressionBoxText(), "");

  // A right click there lets go of the row before its menu shows.
  SelectRows({channel});
  const plat::menu::MenuSnapshot menu = shell::testing::ShowMenuAt(Input(), prompts(), list, below);
  EXPECT_FALSE(bar->GetValueList()->IsItemSelected(row));
  EXPECT_EQ(menu.find(VDataTimeDoubles::kCommandGraphVariable), nullptr) << menu.to_string();
  for (uint32_t greyed : {VTreeDialogbar::kCmdCut, VTreeDialogbar::kCmdCopy}) {
    ASSERT_NE(menu.find(greyed), nullptr) << greyed << "\n" << menu.to_string();
    EXPECT_TRUE(menu.find(greyed)->is_greyed()) << greyed << "\n" << menu.to_string();
  }
  // Delete, which nothing chosen does not grey, takes nothing away.
  const int32_t channels = analogue->GetDataCount();
  SelectRows({channel});
  shell::testing::ChooseAt(Input(), prompts(), list, below, VTreeDialogbar::kCmdDelete);
  ui::pump_pending();
  EXPECT_EQ(analogue->GetDataCount(), channels);
  ASSERT_TRUE(analogue->HoldsData(channel)) << "the chosen row was deleted";

  // A drag from below the rows onto the graph drops nothing, even with Ctrl held, which keeps the
  // row chosen; a double click there runs nothing.
  const plat::Point over = ui::screen_to_client(
      list, ui::client_to_screen(graph->handle(), ui::client_rect(graph->handle()).center()));
  for (const uint32_t held : {0u, ui::vk::kControl}) {
    SCOPED_TRACE(held == 0 ? "a drag" : "a drag with Ctrl held");
    SelectRows({channel});
    if (held != 0) ui::inject_key_down(held);
    Input().press(list, below);
    Input().move(list, {below.x + 12, below.y + 12});
    Input().move(list, over);
    Input().release(list, over);
    if (held != 0) ui::inject_key_up(held);
    ui::pump_pending();
    EXPECT_EQ(bar->GetValueList()->IsItemSelected(row), held != 0);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(CountTraces(graph->GetRoot(), channel), 0);
  }
  SelectRows({channel});
  Input().double_click(list, below);
  ui::pump_pending();
  EXPECT_FALSE(bar->GetValueList()->IsItemSelected(row));
  EXPECT_EQ(CountTraces(graph->GetRoot(), channel), 0);
  EXPECT_EQ(report->views().size(), panes);
}

TEST_F(DataBarTest, EditCommandsCopyCutPasteAndRefuseToDeleteShownData) {
  StartAuthoring();
  VViewGraph* graph = OpenReportWithGraph(home().path() + "/reports/Walk");
  ASSERT_NE(graph, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  VTreeDialogbar* bar = Bar();
  VDataTimeSeries* shown = FindSeries(trial, "RFT1");
  VDataTimeSeries* plain = FindSeries(trial, "LFT1");
  ASSERT_TRUE(shown != nullptr && plain != nullptr);
  VTreeNode* holder = shown->GetOwner(0);
  const std::string plain_name = plain->GetDisplayName();
  ASSERT_TRUE(ClickFolder(holder));
  DragRowOnto(*bar, bar->FindRow(shown->GetDisplayName()), graph->handle());

  // A marker that a pane shows cannot be deleted (nor cut), but it can be copied: its menu and
  // the Edit menu grey Delete and Cut, and the Delete key leaves it.
  SelectRows({shown});
  for (const plat::menu::MenuSnapshot& menu :
       {BarMenu(), MenuBarMenu(VTreeDialogbar::kCmdDelete)}) {
    EXPECT_TRUE(menu.can_choose(VTreeDialogbar::kCmdCopy)) << menu.to_string();
    for (uint32_t greyed : {VTreeDialogbar::kCmdDelete, VTreeDialogbar::kCmdCut}) {
      ASSERT_NE(menu.find(greyed), nullptr) << greyed << "\n" << menu.to_string();
      EXPECT_TRUE(menu.find(greyed)->is_greyed()) << greyed << "\n" << menu.to_string();
    }
  }
  ASSERT_EQ(ui::focus_window(), bar->GetValueList()->handle());
  Key(0, ui::vk::kDelete);
  EXPECT_TRUE(holder->HoldsData(shown));
  BarCommand(VTreeDialogbar::kCmdCopy);
  EXPECT_TRUE(app_->GetMainFrame()->CanPasteNodes());

  // While another window holds the clipboard, Cut (Ctrl+X) copies nothing and deletes nothing.
  SelectRows({plain});
  ASSERT_TRUE(bar->CanDelete());
  ASSERT_TRUE(ui::open_clipboard(graph->handle()));
  prompts().expect_message_box(resources::ids::kShellClipboardBusy);
  Key(ui::vk::kControl, 'X');
  ui::close_clipboard();
  EXPECT_TRUE(holder->HoldsData(plain));

  // With the clipboard free, Edit > Cut takes the marker out of its folder.
  Choose(VTreeDialogbar::kCmdCut);
  EXPECT_EQ(holder->FindData(plain_name, false, false), nullptr);
  EXPECT_EQ(bar->FindRow(plain_name), -1);

  // Pasting into the trial gives it a new marker of that name, each time.
  ASSERT_TRUE(ClickFolder(trial));
  BarCommand(VTreeDialogbar::kCmdPaste);
  VData* pasted = trial->FindData(plain_name, false, false);
  ASSERT_NE(pasted, nullptr);
  EXPECT_GE(bar->FindRow(plain_name), 0);
  // The Delete key takes a marker no pane shows away.
  SelectRows({pasted});
  Key(0, ui::vk::kDelete);
  EXPECT_EQ(trial->FindData(plain_name, false, false), nullptr);

  // A copied trial pasted into a folder deep inside lands under the tree's root.
  VTreeNode* root = trial->GetRoot();
  const int32_t trials = root->GetChildCount();
  ASSERT_TRUE(ClickFolder(trial));
  Key(ui::vk::kControl, 'C');
  ASSERT_TRUE(ClickFolder(holder));
  Choose(VTreeDialogbar::kCmdPaste);
  Key(ui::vk::kControl, 'V');
  EXPECT_EQ(root->GetChildCount(), trials + 2);
  EXPECT_NE(root->GetChild(trials), root->GetChild(trials + 1));
}

TEST_F(DataBarTest, TheViewersBarShowsTheReportAndDragsAMarkerOntoAGraphWithoutEditCommands) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  ASSERT_NE(OpenReportWithGraph(folder), nullptr);
  ASSERT_NE(ImportSample(), nullptr);
  ASSERT_TRUE(ActiveReport()->do_file_save());
  StopProgram();

  StartViewer(folder);
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  VTreeDialogbar* bar = Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsViewerBar());
  // The viewer's data bar starts hidden; View > Data Bar shows it.
  EXPECT_FALSE(bar->is_visible());
  Choose(VMainFrame::kCmdToggleDataBar);
  EXPECT_TRUE(bar->is_visible());

  ASSERT_NE(bar->GetCurrentTree(), nullptr);
  EXPECT_EQ(bar->GetCurrentTree()->GetRootNode(), report->GetRoot());
  ASSERT_GT(report->GetRoot()->GetChildCount(), 0);
  VTreeNode* trial = report->GetRoot()->GetChild(0);
  VDataTimeSeries* marker = FindSeries(trial, "RFT1");
  ASSERT_NE(marker, nullptr);
  ASSERT_TRUE(ClickFolder(marker->GetOwner(0)));
  const int32_t row = bar->FindRow(marker->GetDisplayName());
  ASSERT_GE(row, 0);

  VPanedWndFrame* frame = report->GetFrame();
  ASSERT_NE(frame, nullptr);
  VViewGraph* graph = GraphOf(*report);
  if (graph == nullptr) {
    plat::fw::View* made = frame->CreateView(GraphViewClass());
    ASSERT_TRUE(made != nullptr && frame->AddView(made));
    graph = GraphOf(*report);
  }
  ASSERT_NE(graph, nullptr);
  ShowUpwards(graph->handle());
  DragRowOnto(*bar, row, graph->handle());
  EXPECT_GE(CountTraces(graph->GetRoot(), marker), 1);

  // The viewer's menu of the row has no edit commands, and the Delete key does not reach them.
  SelectRows({marker});
  const plat::menu::MenuSnapshot menu = BarMenu();
  EXPECT_FALSE(menu.items.empty());
  for (uint32_t id : {VTreeDialogbar::kCmdCut, VTreeDialogbar::kCmdCopy, VTreeDialogbar::kCmdPaste,
                      VTreeDialogbar::kCmdDelete}) {
    EXPECT_EQ(menu.find(id), nullptr) << id << "\n" << menu.to_string();
  }
  ui::set_focus(bar->GetValueList()->handle());
  Key(0, ui::vk::kDelete);
  EXPECT_TRUE(marker->GetOwner(0)->HoldsData(marker));
}

// A graph pane the data bar's command makes, or adds a trace to, is its frame's active pane: the
// Graph View menu that shows with it offers the graph's own commands at once, and File > Save
// reaches the report through it.
TEST_F(DataBarTest, AGraphPaneTheBarMakesOrAddsToTakesTheMenuCommands) {
  StartAuthoring();
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  VDataTimeSeries* right = FindSeries(trial, "RFT1");
  VDataTimeSeries* left = FindSeries(trial, "LFT1");
  ASSERT_TRUE(right != nullptr && left != nullptr);
  VViewText* text = report->GetTextView();
  ASSERT_NE(text, nullptr);
  constexpr uint32_t kFirstComponent = 32883;
  const auto graph_commands_live = [this](const char* when) {
    const plat::menu::MenuSnapshot menu = MenuBarMenu(VViewGraph::kCommandSelectAll);
    for (uint32_t id : {VViewGraph::kCommandSelectAll, uint32_t{33015} /* Background Color */}) {
      ASSERT_NE(menu.find(id), nullptr) << when << "\n" << menu.to_string();
      EXPECT_FALSE(menu.find(id)->is_greyed()) << when << ": " << id << "\n" << menu.to_string();
    }
  };

  SelectRows({right});
  BarCommand(kFirstComponent);
  VViewGraph* graph = GraphOf(*report);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(report->GetFrame()->active_view(), graph);
  graph_commands_live("a new graph pane");

  // The text pane clicked, then a second trace dropped into the graph.
  Input().click(text->GetRichEditCtrl2()->handle(), {4, 4});
  ui::pump_pending();
  ASSERT_EQ(report->GetFrame()->active_view(), text);
  SelectRows({left});
  BarCommand(kFirstComponent);
  EXPECT_EQ(GraphOf(*report), graph);
  EXPECT_EQ(CountTraces(graph->GetRoot(), left), 1);
  EXPECT_EQ(report->GetFrame()->active_view(), graph);
  graph_commands_live("a trace added");

  const std::string saved = report->GetReportFolder() + "/Walk.vrf";
  ASSERT_NE(report->GetModified(), 0);
  ASSERT_FALSE(std::filesystem::exists(saved));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  EXPECT_EQ(report->GetModified(), 0);
  EXPECT_TRUE(std::filesystem::exists(saved)) << "File > Save wrote the report";
}

}  // namespace
}  // namespace databar::test

namespace databar::test {
namespace {

class DataBarPagesTest : public DataBarFixture {
 protected:
};

TEST_F(DataBarPagesTest, TheDataPageFollowsTheActiveReportAndTheLiveTreeTurnsToTheRTPage) {
  StartAuthoring();
  VValdrinViewerDoc* walk = OpenReport(home().path() + "/reports/Walk");
  ASSERT_NE(walk, nullptr);
  VValdrinViewerDoc* run = OpenReport(home().path() + "/reports/Run");
  ASSERT_NE(run, nullptr);
  ASSERT_NE(walk, run);
  VTreeDialogbar* bar = Bar();

  // Both reports have a tree on the Data tab; the active one's is shown.
  ASSERT_NE(bar->GetCurrentTree(), nullptr);
  EXPECT_EQ(bar->GetCurrentTree()->GetRootNode(), run->GetRoot());
  EXPECT_EQ(bar->GetPages().FindPage(walk)->tab, 0);
  EXPECT_EQ(bar->GetPages().FindPage(run)->tab, 0);
  BringToFront(*walk);
  EXPECT_EQ(ActiveReport(), walk);
  EXPECT_EQ(bar->GetCurrentTree()->GetRootNode(), walk->GetRoot());

  // The live tree's refresh shows the RT page, which stays while another report is activated.
  static_cast<VValdrinAuthorApp*>(app_.get())->UpdateRealTimeDataBar();
  ASSERT_NE(bar->GetPages().GetCurrent(), nullptr);
  EXPECT_EQ(bar->GetPages().GetCurrent()->kind, VDataBarPages::kRealTime);
  BringToFront(*run);
  EXPECT_EQ(ActiveReport(), run);
  EXPECT_EQ(bar->GetPages().GetCurrent()->kind, VDataBarPages::kRealTime);

  // Closing the reports lets their pages go; an empty Data page is left.
  app_->close_all_documents();
  ui::pump_pending();
  EXPECT_EQ(bar->GetPages().FindPage(walk), nullptr);
  EXPECT_EQ(bar->GetPages().FindPage(run), nullptr);
  const VDataBarPages::STreeLinks* first = bar->GetPages().GetPages().front().get();
  EXPECT_EQ(first->tab, 0);
  EXPECT_EQ(first->source, nullptr);
  EXPECT_EQ(bar->GetCellTable().GetRowCount(), 0);
}

TEST_F(DataBarPagesTest, TheRightEdgeKeepsItsLimit) {
  StartAuthoring();
  ASSERT_NE(OpenReport(home().path() + "/reports/Walk"), nullptr);
  VTreeDialogbar* bar = Bar();
  ASSERT_NE(bar->GetCurrentTree(), nullptr);
  ShowUpwards(bar->handle());
  ui::pump_pending();
  // The right edge dragged far to the left: the bar keeps 24 pixels.
  const plat::Rect client = bar->client_rect();
  Input().press(bar->handle(), {client.right - 2, client.bottom / 2});
  Input().move(bar->handle(), {-5000, client.bottom / 2});
  Input().release(bar->handle(), {-5000, client.bottom / 2});
  ui::pump_pending();
  EXPECT_EQ(bar->calc_fixed_layout(false).cx, 24);
}

// The band between the tree and the value list is the bar's own: the tab control under the
// other controls takes only presses on its tabs, so a press on the band drags it.
TEST_F(DataBarPagesTest, TheBandBelowTheTreesDraggedWithTheMouseKeepsItsLimits) {
  StartAuthoring();
  ASSERT_NE(OpenReport(home().path() + "/reports/Walk"), nullptr);
  VTreeDialogbar* bar = Bar();
  ASSERT_NE(bar->GetCurrentTree(), nullptr);
  ShowUpwards(bar->handle());
  ui::pump_pending();
  const auto press_and_release = [this, bar](plat::Point from, plat::Point to) {
    Input().press(bar->handle(), from);
    Input().move(bar->handle(), to);
    Input().release(bar->handle(), to);
    ui::pump_pending();
  };
  const plat::Rect tree = ui::window_rect_in_parent(bar->GetCurrentTree()->handle());
  const int32_t middle = (tree.left + tree.right) / 2;
  // The band below the trees, dragged far down and far up.
  press_and_release({middle, tree.bottom + 2}, {middle, 5000});
  EXPECT_FLOAT_EQ(bar->GetSplitRatio(), 0.85f);
  const plat::Rect lower = ui::window_rect_in_parent(bar->GetCurrentTree()->handle());
  press_and_release({middle, lower.bottom + 2}, {middle, -5000});
  EXPECT_FLOAT_EQ(bar->GetSplitRatio(), 0.15f);
}

// A person widens the bar by pressing on its right edge and dragging it: the press and the
// release go to whatever window is under the mouse, as on a desktop.
TEST_F(DataBarPagesTest, TheRightEdgeDraggedWithTheMouseWidensTheBar) {
  StartAuthoring();
  ASSERT_NE(OpenReport(home().path() + "/reports/Walk"), nullptr);
  VTreeDialogbar* bar = Bar();
  ui::pump_pending();
  const plat::Rect before = ui::window_rect(bar->handle());
  const plat::Point edge{before.right - 3, (before.top + before.bottom) / 2};
  const plat::Point to{edge.x + 120, edge.y};
  ui::inject_mouse_move(edge);
  ui::inject_mouse_down(ui::MouseButton::Left, edge);
  ui::pump_pending();
  ui::inject_mouse_move(to);
  ui::inject_mouse_up(ui::MouseButton::Left, to);
  ui::pump_pending();
  EXPECT_EQ(bar->calc_fixed_layout(false).cx, before.width() + 120);
  EXPECT_EQ(ui::window_rect(bar->handle()).width(), before.width() + 120) << "laid out wider";
}

}  // namespace
}  // namespace databar::test
