// The Open Report dialog: the titles in the order given, "Open" only with a selection, the
// chosen title after "Open" or Enter, nothing after Cancel, a double click that only selects,
// and letters typed in the list that pick a title.

#include <string>
#include <vector>

#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "viewer/VDlgOpenReport.h"
#include "viewer/tests/ViewerTest.h"

namespace viewer::test {
namespace {

using OpenReportDialogTest = ViewerTest;
using plat::dlg::DialogDriver;

// The message carries only the index and the buffer's address, no length, so a title used here has
// to fit in 255 characters and the closing zero.
std::string item_text(DialogDriver& d, int32_t index) {
  char buffer[256] = {};
  plat::ui::send_message(d.control(VDlgOpenReport::kListControl), plat::ctl::lb::kGetText,
                         static_cast<plat::ui::WParam>(index),
                         reinterpret_cast<plat::ui::LParam>(buffer));
  return buffer;
}

TEST_F(OpenReportDialogTest, ListsTheTitlesInTheirOrderAndOpensOnlyWithASelection) {
  const std::vector<std::string> titles{"Zeta", "Alpha", "Mid"};
  VDlgOpenReport dialog(titles);
  // The script is handed over before do_modal, which returns only once the dialog has closed.
  prompts().expect_dialog(183).drive([](DialogDriver& d) {
    ASSERT_EQ(d.item_count(1109), 3);
    EXPECT_EQ(item_text(d, 0), "Zeta");
    EXPECT_EQ(item_text(d, 1), "Alpha");
    EXPECT_EQ(item_text(d, 2), "Mid");
    EXPECT_EQ(d.selection(1109), -1);
    EXPECT_FALSE(d.is_enabled(plat::dlg::kIdOk));
    EXPECT_EQ(d.text(plat::dlg::kIdOk), "Open");
    // Index 2 is "Mid" only in the order given; a sorted list would hold "Zeta" there, so the
    // title checked at the end depends on the order too.
    EXPECT_TRUE(d.select(1109, 2));
    EXPECT_TRUE(d.is_enabled(plat::dlg::kIdOk));
    d.click(plat::dlg::kIdOk);
  });
  EXPECT_EQ(dialog.do_modal(), plat::dlg::kIdOk);
  EXPECT_EQ(dialog.GetChosenTitle(), "Mid");
}

TEST_F(OpenReportDialogTest, ADoubleClickOnlySelectsAndEnterAccepts) {
  const std::vector<std::string> titles{"One", "Two"};
  VDlgOpenReport dialog(titles);
  prompts().expect_dialog(183).drive([](DialogDriver& d) {
    EXPECT_TRUE(d.select(1109, 0));
    const plat::Handle list = d.control(1109);
    // The double click arrives as the notification a list sends its parent: the control's id in
    // the low 16 bits, the code in the high 16, and the list's handle beside them.
    plat::ui::send_message(d.dialog_window(), plat::ui::msg::kCommand,
                           static_cast<plat::ui::WParam>(1109 | (plat::ctl::lbn::kDblClk << 16)),
                           static_cast<plat::ui::LParam>(list));
    // Messages still queued are handled first, so that a close the double click had merely posted
    // would show in the next check.
    d.pump();
    EXPECT_TRUE(d.is_open());
    d.press_key(plat::ui::vk::kReturn);
    EXPECT_FALSE(d.is_open());
  });
  EXPECT_EQ(dialog.do_modal(), plat::dlg::kIdOk);
  EXPECT_EQ(dialog.GetChosenTitle(), "One");
}

TEST_F(OpenReportDialogTest, CancelChoosesNothing) {
  const std::vector<std::string> titles{"One", "Two"};
  VDlgOpenReport dialog(titles);
  prompts().expect_dialog(183).drive([](DialogDriver& d) {
    // A title is selected before Cancel, so the empty result shows that the selection was dropped,
    // not that there was none.
    EXPECT_TRUE(d.select(1109, 1));
    d.click(plat::dlg::kIdCancel);
  });
  EXPECT_EQ(dialog.do_modal(), plat::dlg::kIdCancel);
  EXPECT_TRUE(dialog.GetChosenTitle().empty());
}

TEST_F(OpenReportDialogTest, LettersTypedInTheListPickATitleThatEnterOpens) {
  const std::vector<std::string> titles{"Walk Anna", "Run Bert", "Walk Bert", "Stairs"};
  struct Case {
    std::string typed;
    std::string opened;
  };
  // Repeating a letter steps on: the first "w" selects entry 0, the second passes "Run Bert" and
  // selects entry 2. Different letters add up to a prefix: "ru" stays on "Run Bert", although no
  // title starts with "u".
  const Case cases[] = {
      {"w", "Walk Anna"}, {"ww", "Walk Bert"}, {"s", "Stairs"}, {"ru", "Run Bert"}};
  for (const Case& c : cases) {
    // Each case gets a new dialog, so no selection or typed prefix carries over from the one
    // before.
    VDlgOpenReport dialog(titles);
    prompts().expect_dialog(183).drive([&](DialogDriver& d) {
      plat::ui::set_focus(d.control(VDlgOpenReport::kListControl));
      d.type(c.typed);
      EXPECT_TRUE(d.is_enabled(plat::dlg::kIdOk)) << c.typed;
      d.press_key(plat::ui::vk::kReturn);
    });
    EXPECT_EQ(dialog.do_modal(), plat::dlg::kIdOk) << c.typed;
    EXPECT_EQ(dialog.GetChosenTitle(), c.opened) << c.typed;
  }
}

}  // namespace
}  // namespace viewer::test
