// More reports open than the Window menu lists: "More Windows..." after its nine entries lists
// every open report and brings the one chosen to the front, and Ctrl+F6 and Ctrl+Tab (with Shift,
// backwards) go through the reports in the Window menu's order, round its end.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/MdiFrame.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/testkit/MenuChoice.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "shell/VDlgSelectWindow.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"
#include "views/VViewText.h"

namespace {

namespace ui = plat::ui;
using plat::fw::MdiFrame;

constexpr uint32_t kF6 = ui::vk::kF1 + 5;

class WindowListTest : public ReportAppFixture {
 protected:
  // Reports "Walk 1" to "Walk n", opened in that order; the last one, made through File > New
  // with its text pane, is in front.
  std::vector<VValdrinViewerDoc*> OpenReports(int n) {
    std::vector<VValdrinViewerDoc*> reports;
    for (int i = 1; i <= n; ++i) {
      const std::string name = "Walk " + std::to_string(i);
      reports.push_back(i < n ? NewReport(name) : NewReportFromMenu(name));
      EXPECT_NE(reports.back(), nullptr);
    }
    return reports;
  }
  VMainFrame& Frame() { return *app_->GetMainFrame(); }
  // The Window menu as it drops.
  plat::menu::MenuSnapshot WindowMenu() {
    return shell::testing::ShowMenuBarMenu(Input(), prompts(), Frame().handle(),
                                           MdiFrame::kCommandCascade);
  }
  // "More Windows..." chosen in the Window menu, and the list it opens worked by `person`.
  void ChooseMoreWindows(const std::function<void(plat::dlg::DialogDriver&)>& person,
                         int32_t answer) {
    prompts().expect_dialog(VDlgSelectWindow::kTemplateId).drive(person).answer(answer);
    plat::Point at;
    ASSERT_TRUE(plat::testkit::MenuBarItemHolding(Frame().handle(), MdiFrame::kCommandCascade, at));
    prompts()
        .expect_popup_menu_next()
        .with_item(VMainFrame::kCmdMoreWindows)
        .choose(VMainFrame::kCmdMoreWindows);
    Input().click(Frame().handle(), at);
    ui::pump_pending();
  }
  static std::vector<std::string> Rows(plat::dlg::DialogDriver& dialog) {
    std::vector<std::string> rows;
    const plat::Handle list = dialog.control(VDlgSelectWindow::kList);
    for (int32_t i = 0; i < dialog.item_count(VDlgSelectWindow::kList); ++i) {
      std::string text(static_cast<size_t>(ui::send_message(list, plat::ctl::lb::kGetTextLen,
                                                            static_cast<ui::WParam>(i), 0)),
                       '\0');
      ui::send_message(list, plat::ctl::lb::kGetText, static_cast<ui::WParam>(i),
                       reinterpret_cast<ui::LParam>(text.data()));
      rows.push_back(text);
    }
    return rows;
  }
  // The key with Control held, and Shift as well when `back`.
  void CycleKey(uint32_t key, bool back) {
    if (back) ui::inject_key_down(ui::vk::kShift);
    Input().chord(ui::vk::kControl, key);
    if (back) ui::inject_key_up(ui::vk::kShift);
    Input().pump();
  }
};

TEST_F(WindowListTest, MoreWindowsListsEveryReportAndBringsTheChosenOneToTheFront) {
  std::vector<VValdrinViewerDoc*> reports = OpenReports(9);
  // Nine reports fit the Window menu's list.
  plat::menu::MenuSnapshot menu = WindowMenu();
  EXPECT_EQ(menu.find(VMainFrame::kCmdMoreWindows), nullptr) << menu.to_string();

  reports.push_back(NewReportFromMenu("Walk 10"));
  ASSERT_EQ(ActiveReport(), reports[9]);
  menu = WindowMenu();
  int listed = 0;
  for (const plat::menu::MenuSnapshotItem& item : menu.items) {
    if (item.id >= MdiFrame::kFirstChildCommand && item.id < VMainFrame::kCmdMoreWindows) ++listed;
  }
  EXPECT_EQ(listed, 9);
  ASSERT_TRUE(menu.can_choose(VMainFrame::kCmdMoreWindows)) << menu.to_string();
  EXPECT_EQ(menu.items.back().id, VMainFrame::kCmdMoreWindows);
  EXPECT_EQ(menu.items.back().text, "&More Windows...");
  // The menu opened again holds the item once.
  menu = WindowMenu();
  int more = 0;
  for (const plat::menu::MenuSnapshotItem& item : menu.items)
    more += item.id == VMainFrame::kCmdMoreWindows ? 1 : 0;
  EXPECT_EQ(more, 1) << menu.to_string();

  // The list holds all ten, the one in front selected; the first one chosen comes to the front.
  ChooseMoreWindows(
      [&](plat::dlg::DialogDriver& dialog) {
        const std::vector<std::string> rows = Rows(dialog);
        ASSERT_EQ(rows.size(), 10u);
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], reports[i]->title());
        EXPECT_EQ(dialog.selection(VDlgSelectWindow::kList), 9);
        EXPECT_TRUE(dialog.select(VDlgSelectWindow::kList, 0));
      },
      plat::dlg::kIdOk);
  EXPECT_TRUE(prompts().verify());
  EXPECT_EQ(ActiveReport(), reports[0]);
  EXPECT_TRUE(ui::focus_window() == Frame().active_child()->handle() ||
              ui::is_child(Frame().active_child()->handle(), ui::focus_window()));

  // Cancel leaves the report in front where it is.
  ChooseMoreWindows(
      [](plat::dlg::DialogDriver& dialog) {
        EXPECT_EQ(dialog.selection(VDlgSelectWindow::kList), 0);
        EXPECT_TRUE(dialog.select(VDlgSelectWindow::kList, 9));
      },
      plat::dlg::kIdCancel);
  EXPECT_EQ(ActiveReport(), reports[0]);

  // The tenth, which the menu does not list, reached through the list.
  ChooseMoreWindows(
      [](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.select(VDlgSelectWindow::kList, 9));
      },
      plat::dlg::kIdOk);
  EXPECT_EQ(ActiveReport(), reports[9]);

  // With one report closed the nine left fit the menu again; the one in front before it comes
  // back to the front.
  reports[9]->on_close_document();
  ui::pump_pending();
  ASSERT_EQ(ActiveReport(), reports[0]);
  menu = WindowMenu();
  EXPECT_EQ(menu.find(VMainFrame::kCmdMoreWindows), nullptr) << menu.to_string();
}

TEST_F(WindowListTest, ControlF6AndControlTabGoThroughTheReportsBothWays) {
  const std::vector<VValdrinViewerDoc*> reports = OpenReports(10);
  ASSERT_EQ(ActiveReport(), reports[9]);
  struct Step {
    uint32_t key;
    bool back;
    size_t then;
  };
  // Forward from the last goes round to the first; back from the first to the last.
  const Step steps[] = {
      {kF6, false, 0}, {ui::vk::kTab, false, 1}, {ui::vk::kTab, false, 2}, {ui::vk::kTab, true, 1},
      {kF6, true, 0},  {kF6, true, 9},           {ui::vk::kTab, true, 8},  {kF6, false, 9},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.key == kF6 ? "F6" : "Tab") + (step.back ? " back" : "") + " to " +
                 std::to_string(step.then + 1));
    CycleKey(step.key, step.back);
    EXPECT_EQ(ActiveReport(), reports[step.then]);
  }
  // The keys work from the report's text as well, and type nothing into it.
  VValdrinViewerDoc* front = ActiveReport();
  ASSERT_NE(front, nullptr);
  VViewText* text = nullptr;
  for (plat::fw::View* view : front->views()) {
    if ((text = dynamic_cast<VViewText*>(view)) != nullptr) break;
  }
  ASSERT_NE(text, nullptr);
  ShowUpwards(text->handle());
  Input().click(text->handle(), {20, 20});
  ASSERT_NE(VViewText::FromKeyboardWindow(ui::focus_window()), nullptr);
  CycleKey(ui::vk::kTab, false);
  EXPECT_EQ(ActiveReport(), reports[0]);
  EXPECT_FALSE(front->IsTextModified());
}

TEST_F(WindowListTest, TheCycleKeysDoNothingWithOneReportOrNone) {
  CycleKey(kF6, false);
  EXPECT_EQ(ActiveReport(), nullptr);
  VValdrinViewerDoc* only = NewReport("Walk 1");
  ASSERT_NE(only, nullptr);
  CycleKey(ui::vk::kTab, false);
  CycleKey(kF6, true);
  EXPECT_EQ(ActiveReport(), only);
  EXPECT_FALSE(only->IsTextModified());
}

}  // namespace
