// A link's history as a person steps through it: a graph pane kept by a link, a tab made after
// the link's jump, then Go Back and Go Forward. Forward shows the panes as the
// person left them, tab and all, as often as they go back and forth; a click on the link shows
// the link as it was made. Saved, the report opens with the person's tab in both programs, and
// the viewer's Back and Forward step through the link in the same way.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VTreeNode.h"
#include "graphview/VViewGraph.h"
#include "platform/fw/ToolBar.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/ViewDialogs.h"
#include "shell/VMainFrame.h"
#include "shell/testing/GraphTabs.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TextPoints.h"
#include "shell/tests/BothProgramsFixture.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSource.h"
#include "views/VViewText.h"

namespace shell::test {
namespace {

namespace ui = plat::ui;
using Tabs = std::vector<std::string>;

class LinkHistoryTest : public BothProgramsFixture {
 protected:
  // Go Back or Go Forward as the program offers it: the authoring program's View menu, the
  // viewer's toolbar; false when it is greyed.
  bool Step(uint32_t command) {
    if (!in_viewer_) {
      app_->on_idle(0);
      if (!app_->GetMainFrame()->query_state(command).enabled()) return false;
      return Command(command);
    }
    return Press(command);
  }
  // A button of the main frame's toolbar pressed; false when it is greyed.
  bool Press(uint32_t command) {
    plat::fw::ToolBar& toolbar = *app_->GetMainFrame()->GetToolBar();
    app_->on_idle(0);
    const int32_t index = toolbar.command_to_index(command);
    if ((toolbar.button(index).state & plat::fw::tbs::kEnabled) == 0) return false;
    ui::inject_click(ui::MouseButton::Left,
                     ui::client_to_screen(toolbar.handle(), toolbar.item_rect(index).center()));
    ui::pump_pending();
    return true;
  }
  static Tabs TabsOf(VValdrinViewerDoc* report) { return shell::testing::GraphTabTitles(report); }
  // Components > All of the trial's marker from the data bar.
  void Graph(VTreeNode* trial, const char* marker) {
    SelectRow(FindSeries(trial, marker));
    BarCommand(kAllComponents);
  }

  bool in_viewer_ = false;
};

TEST_F(LinkHistoryTest, ForwardShowsThePanesAsThePersonLeftThem) {
  StartAuthoring();
  VValdrinViewerDoc* report = NewReportThroughMenu("Walk");
  ASSERT_NE(report, nullptr);
  ui::set_focus(TextControl(report).handle());
  for (char c : std::string("Hip and foot.")) ui::inject_char(static_cast<uint8_t>(c));
  ui::pump_pending();
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  Graph(trial, "RFT1");
  VViewGraph* pane = nullptr;
  for (plat::fw::View* view : report->views())
    if (auto* graph = dynamic_cast<VViewGraph*>(view)) pane = graph;
  ASSERT_NE(pane, nullptr);
  const Tabs linked = TabsOf(report);
  ASSERT_EQ(linked.size(), 1u);

  // "Create Hyperlink" of the graph pane with "foot" selected in the text.
  ui::set_focus(TextControl(report).handle());
  TextControl(report).SetSel(8, 12);
  shell::testing::ChooseAt(Input(), prompts(), pane->handle(),
                           ui::client_rect(pane->handle()).center(),
                           VHyperlinkSource::kCommandCreateHyperlink);
  ui::pump_pending();
  ASSERT_EQ(report->GetHyperlinkRegister()->GetTextList().size(), 1u);
  Graph(trial, "LFT1");
  const Tabs before = TabsOf(report);
  ASSERT_EQ(before.size(), 2u);

  ClickTextAt(report, 10);
  ASSERT_EQ(TabsOf(report), linked) << "the link is followed";
  Graph(trial, "RSK3");
  const Tabs left = TabsOf(report);
  ASSERT_EQ(left.size(), 2u);
  ASSERT_NE(left, before);

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(Step(VHyperlinkRegister::kGoBackCommand));
    EXPECT_EQ(TabsOf(report), before) << "Back shows the panes before the jump";
    ASSERT_TRUE(Step(VHyperlinkRegister::kGoForwardCommand));
    EXPECT_EQ(TabsOf(report), left) << "Forward shows the tab made after the jump";
  }
  // A click on the link shows the link as it was made; Back goes back to the person's tab.
  ClickTextAt(report, 10);
  EXPECT_EQ(TabsOf(report), linked);
  ASSERT_TRUE(Step(VHyperlinkRegister::kGoBackCommand));
  EXPECT_EQ(TabsOf(report), left);

  const std::string folder = report->GetReportFolder();
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();
  StartAuthoring();
  EXPECT_EQ(TabsOf(OpenReport(folder)), left) << "korvath";
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  in_viewer_ = true;
  report = ActiveReport();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(TabsOf(report), left) << "valdrinviewer";
  EXPECT_FALSE(Step(VHyperlinkRegister::kGoBackCommand)) << "no history right after the open";
  ClickTextAt(report, 10);
  EXPECT_EQ(TabsOf(report), linked);
  ASSERT_TRUE(Step(VHyperlinkRegister::kGoBackCommand));
  EXPECT_EQ(TabsOf(report), left);
  ASSERT_TRUE(Step(VHyperlinkRegister::kGoForwardCommand));
  EXPECT_EQ(TabsOf(report), linked);
}

}  // namespace
}  // namespace shell::test
