// The controls' pictures: each draws through the drawing layer, and a few pixels say that what
// a person would see is there. The pictures are written as PNG files for a look by eye.

#include <gtest/gtest.h>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/Header.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/ctl/ScrollBar.h"
#include "platform/ctl/StatusBar.h"
#include "platform/ctl/TabControl.h"
#include "platform/ctl/Toolbar.h"
#include "platform/ctl/Trackbar.h"
#include "platform/ctl/tests/CtlTest.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/SystemColors.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ctl::test {
namespace {

using PictureTest = CtlTest;

// Pixels of a colour in a control's surface, its outer `inset` pixels left out (frames).
int count_colour(Handle h, Color c, int32_t inset = 0) {
  // Only the low 24 bits of a pixel are compared, so `c` must come in already masked: a colour
  // with bits set in its top byte would match nothing.
  auto s = ui::window_surface(h);
  int n = 0;
  for (int32_t y = inset; y < s->height() - inset; ++y) {
    for (int32_t x = inset; x < s->width() - inset; ++x)
      n += (s->pixel(x, y) & 0xFFFFFF) == c ? 1 : 0;
  }
  return n;
}

// Pixels of drawn text: dark whatever the glyphs' smoothing.
int count_ink(Handle h, int32_t inset = 0) {
  auto s = ui::window_surface(h);
  int n = 0;
  for (int32_t y = inset; y < s->height() - inset; ++y) {
    for (int32_t x = inset; x < s->width() - inset; ++x) {
      Color c = s->pixel(x, y);
      // All three colour bytes must be below 0x50, so 0x4F4F4F counts while a mid grey such as
      // 0x808080 or a pure blue does not. That is what lets a greyed caption count as zero.
      n += (c & 0xFF) < 0x50 && ((c >> 8) & 0xFF) < 0x50 && ((c >> 16) & 0xFF) < 0x50 ? 1 : 0;
    }
  }
  return n;
}

TEST_F(PictureTest, EveryControlDrawsWhatItShows) {
  Handle label = make("Static", ss::kLeft, {10, 10, 150, 26}, 1, "Subject name:");
  Handle edit = make("Edit", ui::ws::kBorder, {10, 30, 150, 52}, 2, "Ann Ode");
  Handle ok = make("Button", bs::kDefPushButton, {170, 10, 250, 34}, 3, "OK");
  Handle check = make("Button", bs::kAutoCheckBox, {170, 40, 300, 58}, 4, "Metric");
  Handle radio =
      make("Button", bs::kAutoRadioButton | res::style::kGroup, {170, 62, 300, 80}, 5, "Left");
  Handle group = make("Button", bs::kGroupBox, {160, 90, 310, 140}, 6, "Side");
  Handle list = make("ListBox", ui::ws::kBorder, {10, 60, 150, 140}, 7);
  Handle combo = make("ComboBox", cbs::kDropDownList, {10, 150, 150, 250}, 8);
  for (const char* t : {"Walk", "Run", "Hop"}) {
    ui::send_message(list, lb::kAddString, 0, reinterpret_cast<LParam>(t));
    ui::send_message(combo, cb::kAddString, 0, reinterpret_cast<LParam>(t));
  }
  // Item 1 stands highlighted in the list. The combo box needs a choice too: closed, it shows only
  // the chosen item's text, and its ink is counted below.
  ui::send_message(list, lb::kSetCurSel, 1, 0);
  ui::send_message(combo, cb::kSetCurSel, 0, 0);
  ui::send_message(check, bm::kSetCheck, 1, 0);
  ui::send_message(radio, bm::kSetCheck, 1, 0);
  ui::set_focus(edit);
  // The end is exclusive: 0 to 3 selects "Ann" and leaves the rest of the text as it was.
  ui::send_message(edit, em::kSetSel, 0, 3);
  write_png("controls");

  const Color text = gfx::system_color(gfx::sys_color::WindowText) & 0xFFFFFF;
  const Color highlight = gfx::system_color(gfx::sys_color::Highlight) & 0xFFFFFF;
  for (Handle h : {label, edit, ok, check, radio, group, combo}) {
    EXPECT_GT(count_ink(h), 20) << ui::window_text(h) << ": its caption is drawn";
  }
  EXPECT_GT(count_colour(list, highlight), 100) << "the selected item is highlighted";
  // The expected colour is the window colour with its bits flipped and the top byte masked off: a
  // white window, 0xFFFFFF, gives 0x000000.
  EXPECT_GT(count_colour(edit, 0xFFFFFF & ~gfx::system_color(gfx::sys_color::Window)), 50)
      << "the edit's selection is shown inverted";
  // The check box's tick and the radio button's dot sit inside their marks.
  auto ck = ui::window_surface(check);
  // The check box is 18 pixels high, so `mid` is 9 and the one pixel at (5, 9) decides. If the
  // mark is moved or resized, this point must follow it.
  int32_t mid = ck->height() / 2;
  EXPECT_EQ(ck->pixel(5, mid) & 0xFFFFFF, text);
  auto rd = ui::window_surface(radio);
  EXPECT_EQ(rd->pixel(6, rd->height() / 2) & 0xFFFFFF, text);

  // Disabled, the caption turns grey.
  ui::enable_window(ok, false);
  write_png("controls-disabled");
  // The inset of 4 leaves out the frame, since dark frame pixels would count as ink.
  EXPECT_EQ(count_ink(ok, 4), 0);
  const Color face = gfx::system_color(gfx::sys_color::BtnFace) & 0xFFFFFF;
  auto ok_surface = ui::window_surface(ok);
  // The 8 is twice the inset of 4 and must change with it. For this 80 by 24 button `inner` is 72
  // * 16 = 1152, and whatever is not face colour in there is taken as the caption.
  int32_t inner = (ok_surface->width() - 8) * (ok_surface->height() - 8);
  EXPECT_GT(inner - count_colour(ok, face, 4), 10) << "the caption is still there, in grey";
}

// Rows of the surface that hold drawn text, counted as separate bands (lines of text).
int ink_bands(Handle h, int32_t inset) {
  auto s = ui::window_surface(h);
  int bands = 0;
  bool in_band = false;
  for (int32_t y = inset; y < s->height() - inset; ++y) {
    bool ink = false;
    for (int32_t x = inset; x < s->width() - inset && !ink; ++x) {
      Color c = s->pixel(x, y);
      ink = (c & 0xFF) < 0x50 && ((c >> 8) & 0xFF) < 0x50 && ((c >> 16) & 0xFF) < 0x50;
    }
    // Only the step from a blank row to an inked one counts: ink in rows 5 to 12 and 20 to 27
    // gives 2. A line whose glyphs all leave the same row blank, such as a lone "i", would count
    // twice.
    if (ink && !in_band) ++bands;
    in_band = ink;
  }
  return bands;
}

TEST_F(PictureTest, CaptionsWorkTheirAmpersandsAndMultiLineButtonsBreakTheirLines) {
  // A group box's caption shows "&&" as one ampersand, as a label does.
  Handle group = make("Button", bs::kGroupBox, {10, 10, 250, 60}, 1, "Files && Directories");
  Handle label = make("Static", ss::kLeft, {10, 70, 250, 90}, 2, "Files && Directories");
  // Both counts take the whole surface, so they match only if the texts are drawn alike and the
  // group box's frame adds no dark pixels. A second ampersand or an underline in just one of them
  // would break the equality.
  EXPECT_EQ(count_ink(group), count_ink(label));
  // A tall multi-line push button shows each line of its caption.
  Handle browse = make("Button", bs::kPushButton | bs::kMultiLineCaption, {260, 10, 311, 200}, 3,
                       "Browse\n\nFor\n\nActive\n\nEdit\n\nBox");
  write_png("captions");
  // The caption has nine lines, four of them empty. Empty lines leave no ink and only separate the
  // words, hence 5 bands. Without the inset, dark frame sides would join them all into one.
  EXPECT_EQ(ink_bands(browse, 4), 5);
}

TEST_F(PictureTest, BarsTabsAndScrollBarsDrawWhatTheyShow) {
  Handle tabs = make("SysTabControl32", 0, {10, 50, 200, 120}, 10);
  for (const char* t : {"Angles", "Moments", "Powers"}) {
    TabItem item;
    item.text = t;
    ui::send_message(tabs, tcm::kInsertItem, 99, reinterpret_cast<LParam>(&item));
  }
  ui::send_message(tabs, tcm::kSetCurSel, 1, 0);
  Handle progress = make("msctls_progress32", 0, {10, 130, 200, 146}, 11);
  // No range is set, so the 40% checked below rests on the bar's default range of 0 to 100.
  ui::send_message(progress, pbm::kSetPos, 40, 0);
  Handle track = make("msctls_trackbar32", 0, {10, 150, 200, 180}, 12);
  ui::send_message(track, tbm::kSetPos, 1, 70);
  Handle vbar = make("ScrollBar", sbs::kVert, {210, 40, 227, 180}, 13);
  Handle hbar = make("ScrollBar", sbs::kHorz, {230, 163, 310, 180}, 14);
  for (Handle bar : {vbar, hbar}) {
    ScrollInfo info;
    info.mask = sif::kAll;
    info.max = 99;
    info.page = 25;
    info.pos = 30;
    ui::send_message(bar, sbm::kSetScrollInfo, 1, reinterpret_cast<LParam>(&info));
  }
  Handle header = make("SysHeader32", hds::kButtons, {230, 40, 310, 58}, 15);
  HeaderItem hi;
  hi.mask = hdi::kText | hdi::kWidth;
  hi.text = const_cast<char*>("Frame");
  hi.width = 60;
  ui::send_message(header, hdm::kInsertItem, 0, reinterpret_cast<LParam>(&hi));
  Handle toolbar = make("ToolbarWindow32", tbstyle::kFlat, {0, 0, 10, 10}, 16);
  // The string list must end with an empty string: the "\0" written after Stop plus the literal's
  // own terminator. Its entries get the indexes 0 and 1.
  ui::send_message(toolbar, tbmsg::kAddString, 0, reinterpret_cast<LParam>("Play\0Stop\0"));
  // The last field is the index of the button's string, -1 for the separator, which has none. The
  // count of 3 sent with the array must match its length.
  const ToolbarButton buttons[] = {
      {0, 1, tbstate::kEnabled, tbstyle::kButton, 0, 0},
      {0, 0, 0, tbstyle::kSep, 0, -1},
      {1, 2, tbstate::kEnabled | tbstate::kChecked, tbstyle::kCheck, 0, 1}};
  ui::send_message(toolbar, tbmsg::kAddButtons, 3, reinterpret_cast<LParam>(buttons));
  ui::send_message(toolbar, tbmsg::kAutoSize, 0, 0);
  Handle status = make("msctls_statusbar32", sbars::kSizeGrip, {0, 0, 10, 10}, 17);
  const int32_t edges[] = {120, -1};
  ui::send_message(status, sbmsg::kSetParts, 2, reinterpret_cast<LParam>(edges));
  ui::send_message(status, sbmsg::kSetText, 0, reinterpret_cast<LParam>("Ready"));
  ui::send_message(status, sbmsg::kSetText, 1, reinterpret_cast<LParam>("\t2.40 s"));
  write_png("bars-and-tabs");

  const Color highlight = gfx::system_color(gfx::sys_color::Highlight) & 0xFFFFFF;
  // In whole numbers 188 * 40 / 100 is 75, and 14 rows of that give 1050. The 2s leave out a
  // one-pixel frame on each side, and the tolerance of 30 allows about two columns.
  EXPECT_NEAR(count_colour(progress, highlight), (190 - 2) * 40 / 100 * (16 - 2), 30)
      << "40% of the bar is filled";
  for (Handle h : {tabs, header, toolbar, status})
    EXPECT_GT(count_ink(h), 20) << "captions are drawn";
  for (Handle bar : {vbar, hbar}) {
    // Two arrow glyphs in button text colour, and a thumb between them.
    EXPECT_GT(count_colour(bar, gfx::system_color(gfx::sys_color::BtnText) & 0xFFFFFF), 6);
    auto* object = dynamic_cast<ScrollBar*>(Control::from_handle(bar));
    EXPECT_FALSE(object->thumb_rect().is_empty());
  }
}

}  // namespace
}  // namespace plat::ctl::test
