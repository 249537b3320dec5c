// Undo and Redo of a report in the running authoring program: what a command does to the text
// (the data bar's Display All) and to the events (Add Event in the time bar) are steps of one
// history with the person's typing, taken back in the order they were made, whichever way Undo
// is chosen (Edit > Undo from the menu bar or Ctrl+Z) and wherever the keyboard is.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVisual.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualSelectionBar.h"
#include "graphview/VViewGraph.h"
#include "graphview/VViewTimebar.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/Prompt.h"
#include "platform/richtext/RichEdit.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/MenuChoice.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkRegister.h"
#include "views/VViewText.h"
#include "views/VVisualiseData.h"

namespace databar::test {
namespace {

namespace ui = plat::ui;

constexpr uint32_t kUndo = 57643;
constexpr uint32_t kRedo = 57644;

class ReportUndoTest : public DataBarFixture {
 protected:
  void SetUp() override {
    DataBarFixture::SetUp();
    StartAuthoring();
    ASSERT_NE(NewReport("Walk"), nullptr);
    trial_ = ImportSample();
    ASSERT_NE(trial_, nullptr);
    Pump();
    marker_ = FindSeries(trial_, "RFT1");
    ASSERT_NE(marker_, nullptr);
    for (plat::fw::View* view : ActiveReport()->views()) {
      if (auto* found = dynamic_cast<VViewText*>(view)) text_ = found;
    }
    ASSERT_NE(text_, nullptr);
    ShowUpwards(Control());
  }

  plat::Handle Control() { return text_->GetRichEditCtrl2()->handle(); }
  std::string Text() { return ui::window_text(Control()); }
  size_t TextFields() {
    std::map<uint32_t, std::string> fields;
    ActiveReport()->GetHyperlinkRegister()->CollectTextFieldTexts(fields, false);
    return fields.size();
  }

  // Typed in the text pane, which has the keyboard.
  void Type(const std::string& chars) {
    ui::set_focus(Control());
    for (char c : chars) ui::inject_char(static_cast<unsigned char>(c));
    Pump();
  }
  void ControlKey(uint32_t key) {
    ui::inject_key_down(ui::vk::kControl);
    ui::inject_key_down(key);
    ui::inject_key_up(key);
    ui::inject_key_up(ui::vk::kControl);
    Pump();
  }
  // Edit > the command from the menu bar, clicked: the menu drops and the person picks the item,
  // which must be enabled to be picked.
  void EditMenu(uint32_t command) {
    Choose(command);
    Pump();
  }
  // Display All on the marker from its menu in the data bar's value list.
  void DisplayAll() {
    SelectRows({marker_});
    BarCommand(VVisualiseDataText::kDisplayValue);
    Pump();
  }
  // A context of the trial in the time bar's upper event bar; Add Event > Foot Contact from
  // that bar's menu names a new event at the current time.
  VEventContext* ShowContext() {
    VTreeNode* events = trial_->FindNodeOfType(27);
    if (events == nullptr) {
      VRef<VTreeNode> made = MakeRef<VTreeNode>();
      made->SetElementType(27);
      made->SetName("Events");
      trial_->AddChild(made.get(), true);
      events = made.get();
    }
    VRef<VEventContext> context = MakeRef<VEventContext>("Walk");
    context->SetElementType(28);
    events->AddChild(context.get(), true);
    VTimeDialogBar* bar = app_->GetMainFrame()->GetTimeDialogBar();
    bar->SetEventBarVisible(true, context.get());
    ShowUpwards(bar->GetTimebarView()->handle());
    Pump();
    return context.get();
  }
  void AddEvent(const std::string& name) {
    VViewTimebar* view = app_->GetMainFrame()->GetTimeDialogBar()->GetTimebarView();
    const plat::Rect bar = view->GetUpperBar()->GetRect();
    prompts()
        .expect_dialog(resources::ids::kDialogEnterText)
        .with_caption("Enter Event Name")
        .set_field(std::to_string(resources::ids::kEnterTextEditControl), name)
        .answer(plat::prompt::kDialogOk);
    shell::testing::ChooseAt(Input(), prompts(), view->handle(),
                             {bar.left + bar.width() * 3 / 4, bar.top + bar.height() / 2},
                             VVisualBar::kCommandAddFootContact);
    Pump();
  }
  // The report's graph pane; null without one.
  VViewGraph* GraphPane() {
    for (plat::fw::View* view : ActiveReport()->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) return graph;
    }
    return nullptr;
  }
  // The graphs (tabs) the pane holds.
  static size_t GraphsIn(VViewGraph& pane) {
    size_t count = 0;
    CountGraphs(pane.GetRootVisual(), count);
    return count;
  }
  static void CountGraphs(VVisual* visual, size_t& count) {
    if (visual == nullptr) return;
    if (dynamic_cast<VVisualGraphCache*>(visual) != nullptr) ++count;
    for (int32_t i = 0; i < visual->GetChildCount(); ++i) CountGraphs(visual->ChildAt(i), count);
  }
  // The pane's tabs; null when it shows none.
  static VVisualSelectionBar* TabsOf(VVisual* visual) {
    if (visual == nullptr) return nullptr;
    if (auto* tabs = dynamic_cast<VVisualSelectionBar*>(visual)) return tabs;
    for (int32_t i = 0; i < visual->GetChildCount(); ++i) {
      if (VVisualSelectionBar* tabs = TabsOf(visual->ChildAt(i))) return tabs;
    }
    return nullptr;
  }
  // The tabs the pane shows, as it draws them.
  static std::vector<std::string> TabNames(VViewGraph& pane) {
    ui::invalidate_rect(pane.handle(), nullptr, false);
    ui::update_window(pane.handle());
    VVisualSelectionBar* tabs = TabsOf(pane.GetRootVisual());
    return tabs != nullptr ? tabs->GetNames() : std::vector<std::string>{};
  }
  // The marker's components (32879 All, 32883 the first) in the report's graph pane, from the
  // menu of its row in the data bar; the pane then draws, so that the next graph is one of its
  // own.
  VViewGraph* Graph(const std::string& marker, uint32_t components) {
    VDataTimeSeries* series = FindSeries(trial_, marker);
    if (series == nullptr) return nullptr;
    SelectRows({series});
    BarCommand(components);
    VViewGraph* pane = GraphPane();
    if (pane == nullptr) return nullptr;
    ShowUpwards(pane->handle());
    ui::update_window(pane->handle());
    return pane;
  }
  // "Delete Tab", picked in the menu a right click on the pane's first tab opens.
  void DeleteFirstTab(VViewGraph& pane) {
    ui::update_window(pane.handle());
    VVisualSelectionBar* tabs = TabsOf(pane.GetRootVisual());
    ASSERT_NE(tabs, nullptr);
    ASSERT_GT(tabs->GetTabRects().size(), static_cast<size_t>(tabs->GetFirstVisible()));
    shell::testing::ChooseAt(
        Input(), prompts(), pane.handle(),
        tabs->GetTabRects()[static_cast<size_t>(tabs->GetFirstVisible())].center(),
        VVisualSelectionBar::kCommandDeleteTab);
    Pump();
  }
  // The names of the trials the report's tree holds.
  static std::vector<std::string> TrialNames(VValdrinViewerDoc& report) {
    std::vector<std::string> names;
    VTreeNode* root = report.GetRoot();
    for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i)
      names.push_back(root->GetChild(i)->GetDisplayName());
    return names;
  }
  // The active report's tree in the data bar, as the screen shows it.
  plat::Handle BarTree() {
    VDataTreeCtrl* tree = Bar()->GetCurrentTree();
    if (tree == nullptr) return plat::kNullHandle;
    ShowUpwards(tree->handle());
    return tree->handle();
  }
  static bool HasEvent(VEventContext& context, const std::string& name) {
    return context.FindData(name, false, false) != nullptr;
  }

  VTreeNode* trial_ = nullptr;
  VDataTimeSeries* marker_ = nullptr;
  VViewText* text_ = nullptr;
};

TEST_F(ReportUndoTest, UndoTakesBackDisplayAllAndLeavesTheTypedText) {
  Type("Gait");
  const size_t fields = TextFields();
  DisplayAll();
  const std::string with_samples = Text();
  ASSERT_GT(with_samples.size(), 100u) << with_samples;
  ASSERT_EQ(TextFields(), fields + 1);

  // The data bar still has the keyboard: Edit > Undo takes the samples out, field and all.
  EditMenu(kUndo);
  EXPECT_EQ(Text(), "Gait");
  EXPECT_EQ(TextFields(), fields);
  // Ctrl+Y brings them back.
  ControlKey('Y');
  EXPECT_EQ(Text(), with_samples);
  EXPECT_EQ(TextFields(), fields + 1);

  // From the text pane, Ctrl+Z takes them out again, and the next one the typing.
  ui::set_focus(Control());
  ControlKey('Z');
  EXPECT_EQ(Text(), "Gait");
  ControlKey('Z');
  EXPECT_EQ(Text(), "");
}

TEST_F(ReportUndoTest, EditUndoTakesBackTypingAndEventsInTheOrderTheyWereMade) {
  VEventContext* context = ShowContext();
  Type("Left");
  AddEvent("HS1");
  ASSERT_TRUE(HasEvent(*context, "HS1"));
  // The text pane has the keyboard again, and the person types on.
  Type(" heel");
  ASSERT_EQ(Text(), "Left heel");

  EditMenu(kUndo);
  EXPECT_EQ(Text(), "Left");
  EXPECT_TRUE(HasEvent(*context, "HS1"));
  EditMenu(kUndo);
  EXPECT_FALSE(HasEvent(*context, "HS1")) << "Undo left the event in place";
  EXPECT_EQ(Text(), "Left");
  ControlKey('Z');
  EXPECT_EQ(Text(), "");

  EditMenu(kRedo);
  EXPECT_EQ(Text(), "Left");
  EXPECT_FALSE(HasEvent(*context, "HS1"));
  EditMenu(kRedo);
  EXPECT_TRUE(HasEvent(*context, "HS1"));
  EXPECT_EQ(Text(), "Left");

  // A new edit after an Undo drops what could have been redone, the text's and the events'.
  EditMenu(kUndo);
  EXPECT_FALSE(HasEvent(*context, "HS1"));
  Type("!");
  EXPECT_FALSE(MenuBarMenu(kRedo).can_choose(kRedo)) << "Edit > Redo is greyed";
}

// With a graph pane in front, Edit > Undo and Ctrl+Z take back the report's edits in the order
// they were made: an event added after the pane's graph was deleted goes first, the graph comes
// back next.
TEST_F(ReportUndoTest, UndoWithAGraphPaneInFrontTakesBackTheLatestEditFirst) {
  VEventContext* context = ShowContext();
  // Components > All: the marker's three components in a graph pane.
  VViewGraph* pane = Graph("RFT1", 32879);
  ASSERT_NE(pane, nullptr);
  const size_t graphs = GraphsIn(*pane);
  ASSERT_GE(graphs, 1u);
  ASSERT_NO_FATAL_FAILURE(DeleteFirstTab(*pane));
  ASSERT_EQ(GraphsIn(*pane), graphs - 1);
  AddEvent("HS1");
  ASSERT_TRUE(HasEvent(*context, "HS1"));

  // Back in the graph pane (a click on its corner): Ctrl+Z takes the event away, the graph stays
  // deleted.
  Input().click(pane->handle(), {3, 3});
  Pump();
  ControlKey('Z');
  EXPECT_FALSE(HasEvent(*context, "HS1")) << "Undo left the event in place";
  EXPECT_EQ(GraphsIn(*pane), graphs - 1);
  // Edit > Undo brings the graph back.
  EditMenu(kUndo);
  EXPECT_EQ(GraphsIn(*pane), graphs);
  EXPECT_FALSE(HasEvent(*context, "HS1"));
  // Redo deletes the graph again, and the next one brings the event back.
  Input().click(pane->handle(), {3, 3});
  Pump();
  ControlKey('Y');
  EXPECT_EQ(GraphsIn(*pane), graphs - 1);
  EXPECT_FALSE(HasEvent(*context, "HS1"));
  ControlKey('Y');
  EXPECT_TRUE(HasEvent(*context, "HS1"));
  EXPECT_EQ(GraphsIn(*pane), graphs - 1);
}

// A graph made after a tab was deleted is a step of its own: Edit > Undo takes the new graph
// away and leaves the deleted tab deleted, the next Undo brings the deleted tab back, Redo makes
// both changes again, and the report saved then opens with the graphs it showed.
TEST_F(ReportUndoTest, AGraphMadeAfterDeleteTabGoesFirstAndTheDeletedTabComesBackNext) {
  Type("Gait");
  VViewGraph* pane = Graph("RFT1", 32879);
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(Graph("LFT1", 32879), nullptr);
  const std::vector<std::string> two = TabNames(*pane);
  ASSERT_EQ(two.size(), 2u);
  ASSERT_NO_FATAL_FAILURE(DeleteFirstTab(*pane));
  ASSERT_EQ(TabNames(*pane), std::vector<std::string>{two[1]});
  ASSERT_NE(Graph("RSK3", 32883), nullptr);
  const std::vector<std::string> made = TabNames(*pane);
  ASSERT_EQ(made.size(), 2u);
  ASSERT_EQ(made[0], two[1]);

  EditMenu(kUndo);
  EXPECT_EQ(TabNames(*pane), std::vector<std::string>{two[1]})
      << "Undo took back the deleted tab's step over the graph made since";
  EditMenu(kUndo);
  EXPECT_EQ(TabNames(*pane), two);
  EXPECT_EQ(Text(), "Gait");
  EXPECT_TRUE(MenuBarMenu(kRedo).can_choose(kRedo)) << "Edit > Redo is greyed";
  EditMenu(kRedo);
  EXPECT_EQ(TabNames(*pane), std::vector<std::string>{two[1]});
  EditMenu(kRedo);
  EXPECT_EQ(TabNames(*pane), made);
  // Further back: the graphs as they were made, then the typing.
  EditMenu(kUndo);
  EditMenu(kUndo);
  EXPECT_EQ(TabNames(*pane), two);
  EditMenu(kUndo);
  EXPECT_EQ(TabNames(*pane), std::vector<std::string>{two[0]});
  EditMenu(kUndo);
  EXPECT_EQ(GraphsIn(*pane), 0u);
  EXPECT_EQ(Text(), "Gait");
  EditMenu(kUndo);
  EXPECT_EQ(Text(), "");
  for (int step = 0; step < 5; ++step) EditMenu(kRedo);
  EXPECT_EQ(Text(), "Gait");
  ASSERT_EQ(TabNames(*pane), made);

  const std::string folder = ActiveReport()->GetReportFolder();
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  StopProgram();
  StartAuthoring();
  VValdrinViewerDoc* reopened = OpenReport(folder);
  ASSERT_NE(reopened, nullptr);
  VViewGraph* shown = GraphOf(*reopened);
  ASSERT_NE(shown, nullptr);
  ShowUpwards(shown->handle());
  EXPECT_EQ(TabNames(*shown), made);
  // The viewer shows them too.
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  ASSERT_NE(ActiveReport(), nullptr);
  VViewGraph* viewed = GraphOf(*ActiveReport());
  ASSERT_NE(viewed, nullptr);
  ShowUpwards(viewed->handle());
  EXPECT_EQ(TabNames(*viewed), made);
}

// A trial cut from the data bar leaves the report's tree and waits on the clipboard: a click on
// another report's empty data bar and Ctrl+V put it there; back in the first report its empty
// bar's menu offers Paste, and Edit > Undo takes the cut back before the typing that came first.
// Redo cuts it again, and Paste from the empty bar's menu brings it in.
TEST_F(ReportUndoTest, ATrialCutFromTheDataBarIsPastedIntoEmptyBarsAndUndoneFirst) {
  VValdrinViewerDoc* first = ActiveReport();
  Type("Gait");
  const std::vector<std::string> trial = TrialNames(*first);
  ASSERT_EQ(trial.size(), 1u);
  ASSERT_TRUE(ClickFolder(trial_));
  BarCommand(VTreeDialogbar::kCmdCut);
  trial_ = nullptr;
  marker_ = nullptr;
  ASSERT_TRUE(TrialNames(*first).empty());

  VValdrinViewerDoc* second = NewReport("Other");
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(ActiveReport(), second);
  plat::Handle tree = BarTree();
  ASSERT_NE(tree, plat::kNullHandle);
  Input().click(tree, {30, 30});
  Pump();
  Key(ui::vk::kControl, 'V');
  EXPECT_EQ(TrialNames(*second), trial) << "Ctrl+V on the empty data bar pasted nothing";

  ASSERT_NO_FATAL_FAILURE(BringToFront(*first));
  ASSERT_EQ(ActiveReport(), first);
  tree = BarTree();
  const plat::menu::MenuSnapshot menu =
      shell::testing::ShowMenuAt(Input(), prompts(), tree, {30, 30});
  EXPECT_TRUE(menu.can_choose(VTreeDialogbar::kCmdPaste)) << menu.to_string();
  EXPECT_FALSE(menu.can_choose(VTreeDialogbar::kCmdDelete)) << menu.to_string();

  EditMenu(kUndo);
  EXPECT_EQ(TrialNames(*first), trial) << "Undo did not put the cut trial back";
  EXPECT_EQ(Text(), "Gait");
  EditMenu(kRedo);
  EXPECT_TRUE(TrialNames(*first).empty());
  shell::testing::ChooseAt(Input(), prompts(), BarTree(), {30, 30}, VTreeDialogbar::kCmdPaste);
  Pump();
  EXPECT_EQ(TrialNames(*first), trial) << "Paste on the empty data bar pasted nothing";
  EXPECT_EQ(TrialNames(*second), trial);

  // The second report keeps the pasted trial across a save.
  const std::string folder = second->GetReportFolder();
  ASSERT_NO_FATAL_FAILURE(BringToFront(*second));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  StopProgram();
  StartAuthoring();
  VValdrinViewerDoc* reopened = OpenReport(folder);
  ASSERT_NE(reopened, nullptr);
  const std::vector<std::string> kept = TrialNames(*reopened);
  EXPECT_NE(std::find(kept.begin(), kept.end(), trial[0]), kept.end()) << kept.size();
}

// A Display All too long for the pane scrolls the text to its end; Edit > Undo takes the
// samples out, and the pane shows the typed lines from the first, none of them above its top.
TEST_F(ReportUndoTest, UndoOfALongDisplayAllShowsTheTextFromItsFirstLine) {
  // Three typed lines in a pane a few lines high.
  Type("Gait");
  for (const char* line : {"Left", "Right"}) {
    ui::inject_key_down(ui::vk::kReturn);
    ui::inject_key_up(ui::vk::kReturn);
    Type(line);
  }
  const plat::Handle frame = ActiveReport()->GetFrame()->handle();
  const plat::Rect place = ui::window_rect_in_parent(frame);
  ui::move_window(frame, {place.left, place.top, place.left + 500, place.top + 300}, true);
  Pump();
  plat::richtext::RichEdit* edit = plat::richtext::RichEdit::from_handle(Control());
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->first_visible_line(), 0);
  DisplayAll();
  // The person goes to the samples' end (Ctrl+End in the text), which scrolls the pane.
  ui::set_focus(Control());
  ControlKey(ui::vk::kEnd);
  ASSERT_GT(edit->first_visible_line(), 2)
      << "the samples did not scroll the pane" << edit->line_starts().size() << " "
      << ui::client_rect(Control()).height() << " " << Text().substr(0, 300);
  EditMenu(kUndo);
  ASSERT_EQ(edit->line_starts().size(), 3u) << Text();
  EXPECT_EQ(edit->first_visible_line(), 0) << "the text's first lines stand above the pane";
  // Redo brings the samples back, the caret at their end shown.
  EditMenu(kRedo);
  EXPECT_GT(edit->first_visible_line(), 2);
}

}  // namespace
}  // namespace databar::test
