// Following a link of the whole layout is one of the report's edits: the link was made while the
// graph pane had two tabs, two more were made later; a click on the link shows the layout as
// the link keeps it, and Edit > Undo brings the four tabs back, after the words typed since
// were taken back. Saved, the report shows the four tabs again in both programs.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VTreeNode.h"
#include "drawing/VVisualGraphCache.h"
#include "graphview/VViewGraph.h"
#include "platform/fw/Application.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/GraphTabs.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TextPoints.h"
#include "shell/tests/BothProgramsFixture.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkRegister.h"
#include "views/VViewText.h"

namespace {

namespace ui = plat::ui;
using shell::testing::AllVisuals;

class LinkJumpUndoTest : public shell::test::BothProgramsFixture {
 protected:
  // The titles of the report's graph tabs.
  static std::vector<std::string> Tabs(VValdrinViewerDoc* report) {
    return shell::testing::GraphTabTitles(report);
  }
  // Components > All of the trial's marker from the data bar.
  void Graph(VTreeNode* trial, const char* marker) {
    SelectRow(FindSeries(trial, marker));
    BarCommand(kAllComponents);
  }
};

TEST_F(LinkJumpUndoTest, EditUndoTakesALinksJumpBackAndASaveKeepsTheTabs) {
  StartAuthoring();
  VPreferences::Instance().report_root_directory = home().path() + "/reports";
  shell::testing::AnswerNewReport(prompts(), "Walk");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileNew));
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  ShowUpwards(report->GetFrame()->handle());
  VViewText* text = report->GetTextView();
  ASSERT_NE(text, nullptr);
  text->InsertText("See the results here.");
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  Graph(trial, "RSK3");
  Graph(trial, "RFT1");
  const std::vector<std::string> linked = Tabs(report);
  ASSERT_EQ(linked.size(), 2u);

  // "Hyperlink" with "results" selected: the whole layout as one link.
  const std::string shown = ui::window_text(text->GetRichEditCtrl2()->handle());
  const auto at = static_cast<int32_t>(shown.find("results"));
  text->GetRichEditCtrl2()->SetSel(at, at + 7);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandGlobalHyperlink));
  ASSERT_EQ(report->GetHyperlinkRegister()->GetTextList().size(), 1u);
  Graph(trial, "RSK1");
  Graph(trial, "LFT1");
  const std::vector<std::string> all = Tabs(report);
  ASSERT_EQ(all.size(), 4u);

  // A click on the link: the two tabs the link keeps.
  text = report->GetTextView();
  ASSERT_NE(text, nullptr);
  ShowUpwards(text->handle());
  CRichEditCtrl2& control = *text->GetRichEditCtrl2();
  Input().click(control.handle(), shell::testing::PointAtCharacter(control, at + 2));
  ui::pump_pending();
  EXPECT_EQ(Tabs(report), linked);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUndo));
  EXPECT_EQ(Tabs(report), all) << "Edit > Undo takes the jump back";
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandRedo));
  EXPECT_EQ(Tabs(report), linked) << "Edit > Redo jumps again";
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUndo));
  ASSERT_EQ(Tabs(report), all);

  const std::string folder = report->GetReportFolder();
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();
  StartAuthoring();
  EXPECT_EQ(Tabs(OpenReport(folder)), all) << "korvath";
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  EXPECT_EQ(Tabs(ActiveReport()), all) << "valdrinviewer";
}

}  // namespace
