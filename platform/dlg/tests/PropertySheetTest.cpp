// Property sheets: pages made when first shown, a page that refuses to be left, OK applying
// only the pages that were made, the last active page readable after the sheet closes, and the
// keyboard moving through the tabs, the shown page and the buttons.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/dlg/DataExchange.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/dlg/PropertySheet.h"
#include "platform/dlg/tests/FrameworkTexts.h"
#include "platform/res/DialogTemplate.h"
#include "platform/res/WindowStyles.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"

namespace plat::dlg {
namespace {

namespace st = res::style;

// The caption does double duty as the dialog's caption and the label's text. The edit is the
// page's sole tab stop, so one press of Tab enters the page and the next leaves it, which the
// keyboard test's expected order relies on.
res::DialogTemplate page_template(uint32_t id, const char* caption, int32_t edit_id) {
  res::DialogTemplate t;
  t.id = id;
  t.style = st::kChild;
  t.caption = caption;
  t.font = {8, "MS Sans Serif"};
  t.rect = Rect{0, 0, 180, 80};
  res::DialogControl label;
  label.class_name = "Static";
  label.text = caption;
  label.style = st::kVisible;
  label.rect = Rect{7, 7, 100, 15};
  t.controls.push_back(label);
  res::DialogControl edit;
  edit.class_name = "Edit";
  edit.id = edit_id;
  edit.style = st::kVisible | st::kTabStop | st::kBorder;
  edit.rect = Rect{7, 20, 120, 32};
  t.controls.push_back(edit);
  return t;
}

// A page with one number that must be positive.
class NumberPage : public PropertyPage {
 public:
  NumberPage(uint32_t id, const char* caption, int32_t edit_id)
      : PropertyPage(page_template(id, caption, edit_id)), edit_id_(edit_id) {}
  // Starts at the lowest figure the range allows, so a page nobody has edited passes its check and
  // can be left.
  int32_t value = 1;
  // Counts the calls of on_apply, which lets a test tell a page that OK applied from one it passed
  // over.
  int32_t applied = 0;
  int32_t activations = 0;

 protected:
  void do_data_exchange(DataExchange& dx) override {
    // The number comes before the range because the check looks at what was just stored in value:
    // with "0" typed, value must already be 0 for the range 1 to 1000 to refuse it.
    dx.number(edit_id_, value);
    dx.range(value, 1, 1000);
  }
  bool on_set_active() override {
    ++activations;
    return true;
  }
  bool on_apply() override {
    ++applied;
    return true;
  }

 private:
  int32_t edit_id_;
};

class PropertySheetTest : public testkit::Fixture {
 protected:
  void SetUp() override {
    testkit::Fixture::SetUp();
    test::install_framework_texts();
  }
};

TEST_F(PropertySheetTest, PagesAreMadeWhenFirstShownAndTheActivePageIsKept) {
  NumberPage rate(501, "Rate", 1101), frames(502, "Frames", 1102), gain(503, "Gain", 1103),
      offset(504, "Offset", 1104);
  PropertySheet sheet("Options", 500);
  // The sheet works on these very objects, so the tests can read created() and applied from them.
  // Declared before the sheet, they also outlive it.
  for (NumberPage* p : {&rate, &frames, &gain, &offset}) sheet.add_page(*p);
  // The script is set up before do_modal because that call returns only once the sheet is closed;
  // the steps run while it waits.
  prompts().expect_dialog(500).drive([&](DialogDriver& d) {
    EXPECT_TRUE(rate.created());
    EXPECT_FALSE(frames.created());
    EXPECT_FALSE(gain.created());
    EXPECT_FALSE(offset.created());
    EXPECT_EQ(d.item_count(PropertySheet::kTabId), 4);
    EXPECT_EQ(d.text(PropertySheet::kApplyId), "&Apply")
        << "the buttons' captions come from the string table";
    EXPECT_EQ(d.text(1101), "1") << "a page fills its controls when made";
    // Jumping from page 0 to page 2 skips frames, which shows that a page is made by being shown
    // and not by its place in the row. Leaving rate succeeds because its value is still 1.
    ASSERT_TRUE(d.select(PropertySheet::kTabId, 2));
    EXPECT_TRUE(gain.created());
    EXPECT_FALSE(frames.created()) << "only the pages a person looks at are made";
    EXPECT_FALSE(ui::is_window_visible(rate.handle()));
    EXPECT_TRUE(d.set_text(1103, "250"));
    d.click(kIdOk);
  });
  EXPECT_EQ(sheet.do_modal(), kIdOk);
  EXPECT_EQ(sheet.active_index(), 2);
  EXPECT_EQ(gain.value, 250);
  // The rate page is hidden when OK is clicked, yet it was made, so it is applied along with the
  // shown page.
  EXPECT_EQ(rate.applied, 1);
  EXPECT_EQ(gain.applied, 1);
  EXPECT_EQ(frames.applied, 0) << "a page never shown has nothing to apply";
  // Closing the sheet must destroy the page windows too, including the hidden one.
  EXPECT_EQ(ui::window_count(), 0u);
}

TEST_F(PropertySheetTest, APageMadeWithACaptionShowsWholeInsideTheTab) {
  // Pages are written with a caption (the tab's name) and a frame, as a dialog of their own
  // would be; inside the sheet neither takes room, so the page's last row still shows.
  res::DialogTemplate t = page_template(501, "Rate", 1101);
  // Replaces the plain child style from page_template with one that asks for a caption and a
  // system menu.
  t.style = st::kChild | st::kCaption | st::kSysMenu | st::kDialogSetFont;
  res::DialogControl bottom;
  bottom.class_name = "Button";
  bottom.id = 1110;
  bottom.text = "Save...";
  bottom.style = st::kVisible | st::kTabStop;
  // The button ends at 78 in a template 80 high. Only 2 units are to spare, so a caption that
  // still took room would push it past the page's edge.
  bottom.rect = Rect{120, 64, 170, 78};
  t.controls.push_back(bottom);
  PropertyPage page(t);
  PropertySheet sheet("Options", 500);
  sheet.add_page(page);
  prompts().expect_dialog(500).drive([&](DialogDriver& d) {
    ASSERT_TRUE(page.created());
    EXPECT_EQ(ui::window_style(page.handle()) & st::kCaption, 0u);
    // Equal client and window sizes mean that no border or caption takes space from the page.
    EXPECT_EQ(ui::client_rect(page.handle()).size(), ui::window_rect(page.handle()).size());
    const Rect button = ui::window_rect(page.item(1110));
    const Rect shown = ui::window_rect(page.handle());
    EXPECT_LE(button.bottom, shown.bottom) << "the page's last row is cut off";
    EXPECT_EQ(page.title(), "Rate");
    d.click(kIdCancel);
  });
  EXPECT_EQ(sheet.do_modal(), kIdCancel);
}

TEST_F(PropertySheetTest, PageWithABadValueCannotBeLeft) {
  NumberPage rate(501, "Rate", 1101), frames(502, "Frames", 1102);
  // The last argument is the start page, counted from 0, so frames opens first and rate is the
  // page not yet made.
  PropertySheet sheet("Options", 500, kNullHandle, 1);
  sheet.add_page(rate);
  sheet.add_page(frames);
  prompts().expect_dialog(500).drive([&](DialogDriver& d) {
    EXPECT_EQ(d.selection(PropertySheet::kTabId), 1) << "the sheet opens on its start page";
    EXPECT_FALSE(rate.created());
    EXPECT_TRUE(d.set_text(1102, "0"));
    // A refused change returns false and makes no new page: the check of the page being left comes
    // before the creation of the one asked for.
    EXPECT_FALSE(d.select(PropertySheet::kTabId, 0));
    EXPECT_FALSE(rate.created());
    EXPECT_TRUE(d.set_text(1102, "5"));
    EXPECT_TRUE(d.select(PropertySheet::kTabId, 0));
    d.click(kIdCancel);
  });
  // One box is expected, for the single refused change. The change with 5 passes the range, and
  // Cancel closes the sheet without a further message.
  prompts().expect_message_box(kIdParseIntRange).with_text("between 1 and 1000");
  EXPECT_EQ(sheet.do_modal(), kIdCancel);
  EXPECT_EQ(sheet.active_index(), 0);
  EXPECT_EQ(frames.applied, 0);
}

TEST_F(PropertySheetTest, TabReachesTheShownPageAndCtrlTabTurnsPages) {
  NumberPage rate(501, "Rate", 1101), frames(502, "Frames", 1102), gain(503, "Gain", 1103);
  PropertySheet sheet("Options", 500);
  for (NumberPage* p : {&rate, &frames, &gain}) sheet.add_page(*p);
  prompts().expect_dialog(500).drive([&](DialogDriver& d) {
    auto focused = [&] { return static_cast<int32_t>(ui::window_id(d.focus())); };
    EXPECT_EQ(focused(), PropertySheet::kTabId) << "the row of tabs is the first tab stop";
    // Tab: the tabs, the page's edit, OK, Cancel (Apply is disabled), and round again.
    std::vector<int32_t> order;
    // Four presses make one full round: from the tabs to the edit, OK, Cancel and back to the
    // tabs.
    for (int i = 0; i < 4; ++i) {
      d.press_key(ui::vk::kTab);
      order.push_back(focused());
    }
    EXPECT_EQ(order, (std::vector<int32_t>{1101, kIdOk, kIdCancel, PropertySheet::kTabId}));
    d.press_key(ui::vk::kTab, true);
    EXPECT_EQ(focused(), kIdCancel) << "Shift+Tab goes back";
    // Two more steps back from Cancel pass OK and land on the page's edit.
    d.press_key(ui::vk::kTab, true);
    d.press_key(ui::vk::kTab, true);
    EXPECT_EQ(focused(), 1101);

    // Ctrl+Tab shows the next page and the focus follows into it.
    d.press_key(ui::vk::kTab, false, true);
    EXPECT_EQ(sheet.active_index(), 1);
    EXPECT_TRUE(frames.created());
    EXPECT_EQ(d.selection(PropertySheet::kTabId), 1);
    EXPECT_EQ(focused(), 1102);
    d.press_key(ui::vk::kTab);
    EXPECT_EQ(focused(), kIdOk) << "the hidden page's controls are passed by";
    // Ctrl+Shift+Tab and Ctrl+Page Up go back, wrapping past the first page.
    d.press_key(ui::vk::kTab, true, true);
    EXPECT_EQ(sheet.active_index(), 0);
    d.press_key(ui::vk::kPrior, false, true);
    // Going back from page 0 of three wraps to page 2. The focus was on OK before both turns, so
    // it is not drawn into the new page.
    EXPECT_EQ(sheet.active_index(), 2);
    EXPECT_EQ(focused(), kIdOk) << "a focus outside the pages stays";
    // A page whose value does not check out keeps the keyboard from leaving it.
    d.press_key(ui::vk::kTab, true);
    EXPECT_EQ(focused(), 1103);
    EXPECT_TRUE(d.set_text(1103, "0"));
    // With 0 in the edit the turn is refused and page 2 stays active; this is the one message box
    // expected below. With 7 the same key goes on from the last page to page 0.
    d.press_key(ui::vk::kNext, false, true);
    EXPECT_EQ(sheet.active_index(), 2);
    EXPECT_TRUE(d.set_text(1103, "7"));
    d.press_key(ui::vk::kNext, false, true);
    EXPECT_EQ(sheet.active_index(), 0);
    d.press_key(ui::vk::kReturn);
  });
  prompts().expect_message_box().with_text("between 1 and 1000");
  EXPECT_EQ(sheet.do_modal(), kIdOk);
  // The 7 was typed on a page that was no longer shown when Return closed the sheet, and it still
  // has to reach the value.
  EXPECT_EQ(gain.value, 7);
}

}  // namespace
}  // namespace plat::dlg
