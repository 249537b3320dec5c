// One undo history through followed links: what the person typed, a tab deleted, a graph made
// and two links of the whole layout clicked in the text are taken back newest first with Ctrl+Z
// and made again with Edit > Redo, each jump as one step among the others, however many links
// were followed. Saved, the report shows the last layout and the typed text in both programs.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VTreeNode.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualSelectionBar.h"
#include "graphview/VViewGraph.h"
#include "platform/fw/Application.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/GraphTabs.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TextPoints.h"
#include "shell/tests/BothProgramsFixture.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkRegister.h"
#include "views/VViewText.h"

namespace {

namespace ui = plat::ui;
using shell::testing::AllVisuals;

using Tabs = std::vector<std::string>;

class UndoThroughLinksTest : public shell::test::BothProgramsFixture {
 protected:
  // The titles of the report's graph tabs.
  static Tabs TabsOf(VValdrinViewerDoc* report) { return shell::testing::GraphTabTitles(report); }
  static VViewGraph* GraphPane(VValdrinViewerDoc* report) {
    for (plat::fw::View* view : report->views()) {
      if (auto* pane = dynamic_cast<VViewGraph*>(view)) return pane;
    }
    return nullptr;
  }
  static std::string TextOf(VValdrinViewerDoc* report) {
    VViewText* text = report != nullptr ? report->GetTextView() : nullptr;
    return text != nullptr ? ui::window_text(text->GetRichEditCtrl2()->handle()) : std::string();
  }
  // Components > All of the trial's marker from the data bar.
  void Graph(VTreeNode* trial, const char* marker) {
    SelectRow(FindSeries(trial, marker));
    BarCommand(kAllComponents);
  }
  CRichEditCtrl2& TextControl(VValdrinViewerDoc* report) {
    VViewText* text = report->GetTextView();
    ShowUpwards(text->handle());
    return *text->GetRichEditCtrl2();
  }
  // A click on the character of the text pane, as a person clicks a link or places the caret.
  void ClickText(VValdrinViewerDoc* report, int32_t position) {
    CRichEditCtrl2& control = TextControl(report);
    Input().click(control.handle(), shell::testing::PointAtCharacter(control, position));
    Pump();
  }
  // The word selected with the mouse (a drag across it) and Insert > Hyperlink: the whole
  // layout as a link on the word.
  void LinkWord(VValdrinViewerDoc* report, const std::string& word) {
    CRichEditCtrl2& control = TextControl(report);
    const auto at = static_cast<int32_t>(TextOf(report).find(word));
    ASSERT_GE(at, 0);
    control.SetSel(at, at + static_cast<int32_t>(word.size()));
    ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandGlobalHyperlink));
  }
  // "Delete Tab" from the menu a right click on the graph pane's first tab opens.
  void DeleteFirstTab(VValdrinViewerDoc* report) {
    VViewGraph* pane = GraphPane(report);
    ASSERT_NE(pane, nullptr);
    ShowUpwards(pane->handle());
    ui::update_window(pane->handle());
    const std::vector<plat::Rect>& tabs = pane->GetSelectionBar()->GetTabRects();
    ASSERT_FALSE(tabs.empty() || tabs.front().is_empty()) << "no tab is drawn";
    shell::testing::ChooseAt(Input(), prompts(), pane->handle(), tabs.front().center(),
                             VVisualSelectionBar::kCommandDeleteTab);
    Pump();
  }
  void CtrlZ() {
    Input().chord(ui::vk::kControl, 'Z');
    Pump();
  }
  void UndoAndRedoTheChain(const std::string& name, bool reopened);
};

// The walk in a new report with three tabs and two links of the whole layout in its text ("First"
// with the three tabs, "second" with a fourth), saved and opened again first when `reopened`;
// then the chain: "W" typed at the end of the text, the first tab deleted, a graph made, and the
// two links clicked. Ctrl+Z takes each back to the start, Edit > Redo makes each again, and
// the report saved shows the end of the chain in both programs.
void UndoThroughLinksTest::UndoAndRedoTheChain(const std::string& name, bool reopened) {
  StartAuthoring();
  VValdrinViewerDoc* report = NewReportThroughMenu(name);
  ASSERT_NE(report, nullptr);
  const std::string folder = report->GetReportFolder();
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  Pump();
  Graph(trial, "RSK3");
  Graph(trial, "RFT1");
  Graph(trial, "LFT1");
  const Tabs three = TabsOf(report);
  ASSERT_EQ(three.size(), 3u);
  ClickText(report, 0);
  Input().type("First second notes");
  LinkWord(report, "First");
  Graph(trial, "RSK1");
  const Tabs four = TabsOf(report);
  ASSERT_EQ(four.size(), 4u);
  LinkWord(report, "second");
  ASSERT_EQ(report->GetHyperlinkRegister()->GetTextList().size(), 2u);
  const std::string typed = TextOf(report);
  if (reopened) {
    ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
    StopProgram();
    StartAuthoring();
    report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    trial = report->GetRoot()->FindNode("Eb015pi.c3d", true);
    ASSERT_NE(trial, nullptr);
    ASSERT_EQ(TabsOf(report), four);
    ASSERT_EQ(TextOf(report), typed);
  }
  const auto first_link = static_cast<int32_t>(typed.find("First")) + 2;
  const auto second_link = static_cast<int32_t>(typed.find("second")) + 2;

  struct State {
    const char* after;
    std::string text;
    Tabs tabs;
  };
  std::vector<State> states{{"the start", typed, four}};
  ClickText(report, static_cast<int32_t>(typed.find("notes")));
  Input().key(ui::vk::kEnd);
  Input().type("W");
  ASSERT_EQ(TextOf(report), typed + "W");
  states.push_back({"typing", typed + "W", four});
  DeleteFirstTab(report);
  const Tabs without_first(four.begin() + 1, four.end());
  ASSERT_EQ(TabsOf(report), without_first);
  states.push_back({"Delete Tab", typed + "W", without_first});
  Graph(trial, "LFT2");
  ASSERT_EQ(TabsOf(report).size(), 4u);
  states.push_back({"a new graph", typed + "W", TabsOf(report)});
  ClickText(report, first_link);
  ASSERT_EQ(TabsOf(report), three) << "the first link shows its layout";
  states.push_back({"the first link", typed + "W", three});
  ClickText(report, second_link);
  ASSERT_EQ(TabsOf(report), four) << "the second link shows its layout";
  states.push_back({"the second link", typed + "W", four});

  // Back to the start with Ctrl+Z, newest first.
  for (size_t step = states.size() - 1; step > 0; --step) {
    SCOPED_TRACE(std::string("Ctrl+Z after ") + states[step].after);
    CtrlZ();
    EXPECT_EQ(TabsOf(report), states[step - 1].tabs);
    EXPECT_EQ(TextOf(report), states[step - 1].text);
  }
  // And forward again with Edit > Redo.
  for (size_t step = 1; step < states.size(); ++step) {
    SCOPED_TRACE(std::string("Edit > Redo of ") + states[step].after);
    ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandRedo));
    EXPECT_EQ(TabsOf(report), states[step].tabs);
    EXPECT_EQ(TextOf(report), states[step].text);
  }

  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();
  StartAuthoring();
  report = OpenReport(folder);
  EXPECT_EQ(TabsOf(report), four) << "korvath";
  EXPECT_EQ(TextOf(report), typed + "W") << "korvath";
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  EXPECT_EQ(TabsOf(ActiveReport()), four) << "valdrinviewer";
  EXPECT_EQ(TextOf(ActiveReport()), typed + "W") << "valdrinviewer";
}

TEST_F(UndoThroughLinksTest, ANewReportsChainIsUndoneAndRedoneInOrder) {
  UndoAndRedoTheChain("Walk", false);
}

TEST_F(UndoThroughLinksTest, AReopenedReportsChainIsUndoneAndRedoneInOrder) {
  UndoAndRedoTheChain("Saved", true);
}

}  // namespace
