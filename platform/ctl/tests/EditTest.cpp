// Edits: typing over the selection, read-only, digits only, the limit, keys that move and
// delete, the notifications in their order, the clipboard and undo.

#include <gtest/gtest.h>

#include <memory>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/Edit.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScroll.h"

namespace plat::ctl::test {
namespace {

using EditTest = CtlTest;

TEST_F(EditTest, TypingReplacesTheSelectionAndTellsUpdateThenChange) {
  Handle e = make("Edit", 0, {10, 10, 200, 30}, 5, "hello world");
  ui::set_focus(e);
  clear_log();
  ui::send_message(e, em::kSetSel, 0, 5);
  type("Howdy");
  EXPECT_EQ(ui::window_text(e), "Howdy world");
  uint32_t start = 0, end = 0;
  ui::send_message(e, em::kGetSel, reinterpret_cast<WParam>(&start),
                   reinterpret_cast<LParam>(&end));
  EXPECT_EQ(start, 5u);
  EXPECT_EQ(end, 5u);
  std::vector<uint32_t> codes = codes_from(5);
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[0], en::kUpdate);
  EXPECT_EQ(codes[1], en::kChange);
  EXPECT_EQ(ui::send_message(e, em::kGetModify, 0, 0), 1);
}

// A character beyond U+FFFF is typed as two units; the text holds the character, and a half
// without its other half is dropped rather than stored as a broken character.
TEST_F(EditTest, CharactersBeyondTheBasicPlaneAreTypedWhole) {
  Handle e = make("Edit", 0, {10, 10, 200, 30}, 5, "");
  ui::set_focus(e);
  type("x\U0001D50A\u00E9\U0001F600");
  EXPECT_EQ(ui::window_text(e), "x\U0001D50A\u00E9\U0001F600");
  ui::inject_char(0xD835);  // a first half the desktop never completed
  type("a");
  ui::inject_char(0xDD0A);  // a second half alone
  ui::pump_pending();
  EXPECT_EQ(ui::window_text(e), "x\U0001D50A\u00E9\U0001F600a");
}

TEST_F(EditTest, KeysMoveSelectAndDelete) {
  Handle e = make("Edit", 0, {10, 10, 200, 30}, 5, "abcdef");
  ui::set_focus(e);
  key(ui::vk::kEnd);
  key(ui::vk::kLeft);
  ui::inject_key_down(ui::vk::kShift);
  key(ui::vk::kLeft);
  ui::inject_key_up(ui::vk::kShift);
  ui::pump_pending();
  auto* edit = dynamic_cast<Edit*>(Control::from_handle(e));
  EXPECT_EQ(edit->selection_start(), 4u);
  EXPECT_EQ(edit->selection_end(), 5u);
  key(ui::vk::kDelete);
  EXPECT_EQ(ui::window_text(e), "abcdf");
  key(ui::vk::kHome);
  type("\b");  // Backspace at the start does nothing
  key(ui::vk::kRight);
  type("\b");
  EXPECT_EQ(ui::window_text(e), "bcdf");
}

TEST_F(EditTest, ReadOnlyNumberAndLimitRefuseWhatTheyMust) {
  Handle ro = make("Edit", es::kReadOnly, {10, 10, 200, 30}, 1, "fixed");
  Handle digits = make("Edit", es::kNumber, {10, 40, 200, 60}, 2);
  Handle limited = make("Edit", 0, {10, 70, 200, 90}, 3);
  ui::send_message(limited, em::kLimitText, 4, 0);
  ui::set_focus(ro);
  type("x");
  ui::set_focus(digits);
  type("1a2");
  ui::set_focus(limited);
  clear_log();
  type("abcdef");
  EXPECT_EQ(ui::window_text(ro), "fixed");
  EXPECT_EQ(ui::window_text(digits), "12");
  EXPECT_EQ(ui::window_text(limited), "abcd");
  std::vector<uint32_t> codes = codes_from(3);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), en::kMaxText), 2)
      << "each refused character is told";
  ui::send_message(ro, em::kSetReadOnly, 0, 0);
  ui::set_focus(ro);
  key(ui::vk::kEnd);
  type("!");
  EXPECT_EQ(ui::window_text(ro), "fixed!");
}

TEST_F(EditTest, MultiLineKeepsLinesSingleLineKeepsTheFirst) {
  Handle multi = make("Edit", es::kMultiLine, {10, 10, 200, 60}, 1);
  Handle single = make("Edit", 0, {10, 70, 200, 90}, 2);
  ui::send_message(multi, em::kReplaceSel, 0, reinterpret_cast<LParam>("one\r\ntwo"));
  ui::send_message(single, em::kReplaceSel, 0, reinterpret_cast<LParam>("one\r\ntwo"));
  EXPECT_EQ(ui::window_text(multi), "one\r\ntwo");
  EXPECT_EQ(ui::send_message(multi, em::kGetLineCount, 0, 0), 2);
  EXPECT_EQ(ui::window_text(single), "one");
}

TEST_F(EditTest, SetTextResetsSelectionAndModifiedFlag) {
  Handle e = make("Edit", 0, {10, 10, 200, 30}, 5, "");
  ui::set_focus(e);
  type("typed");
  clear_log();
  ui::set_window_text(e, "set");
  EXPECT_EQ(ui::send_message(e, em::kGetModify, 0, 0), 0);
  EXPECT_EQ(codes_from(5), (std::vector<uint32_t>{en::kUpdate, en::kChange}));
  ui::send_message(e, em::kSetSel, 0, -1);
  auto* edit = dynamic_cast<Edit*>(Control::from_handle(e));
  EXPECT_EQ(edit->selection_end(), 3u);
  ui::send_message(e, em::kSetSel, 1, 99);
  EXPECT_EQ(edit->selection_end(), 3u) << "clamped to the text";
}

// The clipboard's text, read as another program would.
std::optional<std::string> clipboard(Handle reader) {
  if (!ui::open_clipboard(reader)) return std::nullopt;
  std::optional<std::string> text = ui::clipboard_text();
  ui::close_clipboard();
  return text;
}

void put_on_clipboard(Handle writer, const char* text) {
  ASSERT_TRUE(ui::open_clipboard(writer));
  ui::empty_clipboard();
  ui::set_clipboard_text(text);
  ui::close_clipboard();
}

TEST_F(EditTest, CutCopyPasteAndSelectAllGoThroughTheClipboard) {
  Handle e = make("Edit", 0, {10, 10, 200, 30}, 5, "left knee angle");
  ui::set_focus(e);
  ui::send_message(e, em::kSetSel, 5, 9);
  ui::inject_key_down(ui::vk::kControl);
  key('C');
  EXPECT_EQ(clipboard(parent), "knee");
  EXPECT_EQ(ui::window_text(e), "left knee angle");
  key('X');  // Ctrl+X
  EXPECT_EQ(ui::window_text(e), "left  angle");
  ui::send_message(e, em::kSetSel, 0, 4);
  key('V');
  EXPECT_EQ(ui::window_text(e), "knee  angle");
  key('A');
  ui::inject_key_up(ui::vk::kControl);
  ui::pump_pending();
  uint32_t start = 0, end = 0;
  ui::send_message(e, em::kGetSel, reinterpret_cast<WParam>(&start),
                   reinterpret_cast<LParam>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 11u);

  // The messages do the same; a single line keeps the first line of what is pasted.
  put_on_clipboard(parent, "hip\r\nankle");
  ui::send_message(e, ui::msg::kPaste, 0, 0);
  EXPECT_EQ(ui::window_text(e), "hip");
  // Shift+Insert pastes too.
  put_on_clipboard(parent, " flexion");
  ui::inject_key_down(ui::vk::kShift);
  key(ui::vk::kInsert);
  ui::inject_key_up(ui::vk::kShift);
  ui::pump_pending();
  EXPECT_EQ(ui::window_text(e), "hip flexion");

  // A read-only edit copies but keeps its text; a password edit gives nothing away.
  Handle ro = make("Edit", es::kReadOnly, {10, 40, 200, 60}, 6, "fixed");
  ui::send_message(ro, em::kSetSel, 0, -1);
  ui::send_message(ro, ui::msg::kCut, 0, 0);
  ui::send_message(ro, ui::msg::kPaste, 0, 0);
  EXPECT_EQ(ui::window_text(ro), "fixed");
  ui::send_message(ro, ui::msg::kCopy, 0, 0);
  EXPECT_EQ(clipboard(parent), "fixed");
  Handle pw = make("Edit", es::kPassword, {10, 70, 200, 90}, 7, "secret");
  ui::send_message(pw, em::kSetSel, 0, -1);
  ui::send_message(pw, ui::msg::kCopy, 0, 0);
  ui::send_message(pw, ui::msg::kCut, 0, 0);
  EXPECT_EQ(clipboard(parent), "fixed");
  EXPECT_EQ(ui::window_text(pw), "secret") << "what cannot go to the clipboard is not cut";
}

TEST_F(EditTest, UndoTakesBackTheLastChangeAndAgainRedoesIt) {
  Handle e = make("Edit", 0, {10, 10, 200, 30}, 5, "walk");
  EXPECT_EQ(ui::send_message(e, em::kCanUndo, 0, 0), 0)
      << "setting the text leaves nothing to undo";
  ui::set_focus(e);
  ui::send_message(e, em::kSetSel, 4, 4);
  type(" fast");  // a run of typing is one change
  EXPECT_EQ(ui::send_message(e, em::kCanUndo, 0, 0), 1);
  clear_log();
  EXPECT_EQ(ui::send_message(e, em::kUndo, 0, 0), 1);
  EXPECT_EQ(ui::window_text(e), "walk");
  EXPECT_EQ(codes_from(5), (std::vector<uint32_t>{en::kUpdate, en::kChange}));
  ui::send_message(e, ui::msg::kUndo, 0, 0);
  EXPECT_EQ(ui::window_text(e), "walk fast") << "undoing the undo redoes";

  // Moving the caret ends the run: the next typing is a change of its own.
  key(ui::vk::kHome);
  type("a ");
  ui::inject_key_down(ui::vk::kControl);
  key('Z');
  ui::inject_key_up(ui::vk::kControl);
  ui::pump_pending();
  EXPECT_EQ(ui::window_text(e), "walk fast");
  // A paste and a delete each undo alone.
  put_on_clipboard(parent, "run");
  ui::send_message(e, em::kSetSel, 0, 4);
  ui::send_message(e, ui::msg::kPaste, 0, 0);
  EXPECT_EQ(ui::window_text(e), "run fast");
  ui::send_message(e, em::kUndo, 0, 0);
  EXPECT_EQ(ui::window_text(e), "walk fast");
  // A replacement by the program undoes only when it says it may.
  ui::send_message(e, em::kSetSel, 0, 4);
  ui::send_message(e, em::kReplaceSel, 1, reinterpret_cast<LParam>("jog"));
  ui::send_message(e, em::kUndo, 0, 0);
  EXPECT_EQ(ui::window_text(e), "walk fast");
  ui::send_message(e, em::kEmptyUndoBuffer, 0, 0);
  EXPECT_EQ(ui::send_message(e, em::kUndo, 0, 0), 0);
  ui::set_window_text(e, "new");
  EXPECT_EQ(ui::send_message(e, em::kCanUndo, 0, 0), 0);
}

// Twenty numbered lines, the last one long.
std::string twenty_lines() {
  std::string text;
  for (int i = 0; i < 20; ++i)
    text += "line " + std::to_string(i) +
            (i < 19 ? "\r\n" : " and then a good deal more text than fits");
  return text;
}

TEST_F(EditTest, MultiLineScrollsToKeepTheCaretInView) {
  Handle h = make("Edit", es::kMultiLine | ui::ws::kVScroll | ui::ws::kHScroll | ui::ws::kBorder,
                  {10, 10, 200, 110}, 1);
  auto* edit = dynamic_cast<Edit*>(Control::from_handle(h));
  ui::set_focus(h);
  std::string text = twenty_lines();
  ui::send_message(h, em::kReplaceSel, 0, reinterpret_cast<LParam>(text.c_str()));
  // The caret sits at the end: the last line shows, scrolled left to the caret.
  int32_t last_first = edit->first_visible_line();
  EXPECT_GT(last_first, 0);
  EXPECT_EQ(ui::send_message(h, em::kGetFirstVisibleLine, 0, 0), last_first);
  EXPECT_GT(edit->x_offset(), 0);
  EXPECT_EQ(ui::scroll_pos(h, ui::sb::kVert), last_first) << "the window's bar follows";
  // Home goes back to the start: first line, no offset.
  key(ui::vk::kHome);
  EXPECT_EQ(edit->first_visible_line(), 0);
  EXPECT_EQ(edit->x_offset(), 0);
  // Down, line by line, scrolls once the caret passes the last whole line shown.
  int32_t per_page = last_first > 0 ? 20 - last_first : 20;
  for (int i = 0; i < per_page; ++i) key(ui::vk::kDown);
  EXPECT_EQ(ui::send_message(h, em::kLineFromChar, static_cast<WParam>(-1), 0), per_page);
  EXPECT_EQ(edit->first_visible_line(), 1);
  key(ui::vk::kUp);
  key(ui::vk::kUp);
  EXPECT_EQ(edit->first_visible_line(), 1) << "still in view";
  EXPECT_EQ(ui::send_message(h, em::kLineIndex, 2, 0), static_cast<LResult>(text.find("line 2")));
  EXPECT_EQ(ui::send_message(h, em::kLineIndex, 25, 0), -1);
}

TEST_F(EditTest, MultiLineScrollsByBarWheelAndLineScrollWithoutMovingTheCaret) {
  Handle h = make("Edit", es::kMultiLine | ui::ws::kVScroll, {10, 10, 200, 110}, 1);
  auto* edit = dynamic_cast<Edit*>(Control::from_handle(h));
  std::string text = twenty_lines();
  ui::set_window_text(h, text);
  EXPECT_EQ(edit->first_visible_line(), 0);
  struct Case {
    uint32_t message;
    WParam wparam;
    LParam lparam;
    int32_t first;  // the first line after it
  };
  const Case cases[] = {
      {ui::msg::kVScroll, ui::sb::kLineDown, 0, 1},
      {ui::msg::kVScroll, ui::sb::kPageDown, 0, -1},  // a page on: checked against the page below
      {ui::msg::kVScroll, ui::sb::kTop, 0, 0},
      {ui::msg::kMouseWheel, ui::make_wparam(0, static_cast<uint16_t>(-120)), 0, 3},
      {ui::msg::kMouseWheel, ui::make_wparam(0, 120), 0, 0},
      {em::kLineScroll, 0, 5, 5},
      {ui::msg::kVScroll, ui::make_wparam(ui::sb::kThumbTrack, 7), 0, 7},
      {ui::msg::kVScroll, ui::sb::kBottom, 0, -2},  // the last page
      {em::kLineScroll, 0, 100, -2},                // kept in range
  };
  int32_t per_page = 0;
  int32_t last_page = 0;
  for (const Case& c : cases) {
    ui::send_message(h, c.message, c.wparam, c.lparam);
    if (c.first == -1) {
      per_page = edit->first_visible_line() - 1;  // from line 1, a page on
      EXPECT_GT(per_page, 1);
      last_page = 20 - per_page;
      continue;
    }
    EXPECT_EQ(edit->first_visible_line(), c.first == -2 ? last_page : c.first)
        << "message " << c.message;
  }
  EXPECT_EQ(ui::send_message(h, em::kLineFromChar, static_cast<WParam>(-1), 0), 0)
      << "the caret stayed";
  ui::ScrollInfo info;
  info.mask = ui::sif::kAll;
  ASSERT_TRUE(ui::get_scroll_info(h, ui::sb::kVert, info));
  EXPECT_EQ(info.max, 19);
  EXPECT_EQ(info.page, static_cast<uint32_t>(per_page));
  EXPECT_EQ(info.pos, last_page);
  write_png("edit-scrolled");
  // Everything fitting, the bar stays, with nothing to scroll.
  ui::set_window_text(h, "short");
  EXPECT_NE(ui::window_style(h) & ui::ws::kVScroll, 0u);
  EXPECT_EQ(edit->first_visible_line(), 0);
}

// A line ends at its "\n" however many carriage returns come before it: the soft line break
// "\r\r\n" of formatted text draws as a plain "\r\n" does, with no mark for the extra one.
TEST_F(EditTest, ASoftLineBreakDrawsAsAPlainOne) {
  const uint32_t style = es::kMultiLine | es::kReadOnly | ui::ws::kBorder;
  Handle soft = make("Edit", style, {10, 10, 260, 70}, 1, "The first line\r\r\nThe second line");
  Handle plain = make("Edit", style, {10, 80, 260, 140}, 2, "The first line\r\nThe second line");
  settle();
  const std::shared_ptr<gfx::Bitmap> a = ui::compose_window(soft);
  const std::shared_ptr<gfx::Bitmap> b = ui::compose_window(plain);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->size(), b->size());
  int32_t differing = 0;
  for (int32_t y = 0; y < a->size().cy; ++y)
    for (int32_t x = 0; x < a->size().cx; ++x) differing += a->pixel(x, y) != b->pixel(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(ui::send_message(soft, em::kGetLineCount, 0, 0), 2);
}

}  // namespace
}  // namespace plat::ctl::test
