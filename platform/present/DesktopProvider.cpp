/*
 * Answers the program's questions (colour, font, message, folder, file, menu, whole dialogs) with
 * modal windows on the desktop, each owned by the window owner_window picks. The colour and font
 * choosers build a template in memory, run it through ask_fields with a map of control id to text,
 * and ask again until the text parses or the person cancels. A message box starts from rough
 * places and is measured and laid out once its window exists. run_dialog either makes a dialog
 * from a template or pumps messages for one that is already open.
 */
#include "platform/present/DesktopProvider.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/dlg/FileChooser.h"
#include "platform/dlg/TemplateDialog.h"
#include "platform/fw/Application.h"
#include "platform/fw/FrameWnd.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/present/PopupMenuWindow.h"
#include "platform/prompt/Requests.h"
#include "platform/res/DialogTemplate.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/ScrollBarLayout.h"
#include "platform/ui/Window.h"

namespace plat::present {

namespace {

namespace st = res::style;

// The colour chooser's parts and the font chooser's controls.
constexpr int32_t kRedEdit = 706, kGreenEdit = 707, kBlueEdit = 708;
// The choosers use these ids twice: as control ids in the template and, written in decimal, as
// keys of the field map. Both uses must agree or an answer is not found.
constexpr int32_t kFaceEdit = 1136, kSizeEdit = 1138;
constexpr int32_t kBoldCheck = 1042, kItalicCheck = 1043, kUnderlineCheck = 1041,
                  kStrikeOutCheck = 1040;
// The largest font the chooser takes, in points.
constexpr double kMostPoints = 1638.0;
// kDialogSetFont goes with the font that frame_template puts in the template.
constexpr uint32_t kDialogFrameStyle =
    st::kPopup | st::kCaption | st::kSysMenu | st::kDialogModalFrame | st::kDialogSetFont;

// The window that owns what is asked: the active one, else the program's main frame.
Handle owner_window() {
  // The active window comes first so that a question asked from within another dialog is owned by
  // that dialog, not by the frame behind it.
  if (Handle active = ui::active_window()) return active;
  if (fw::Application* app = fw::Application::current(); app && app->main_frame())
    return app->main_frame()->handle();
  // With no application or no main frame yet, the question has no owner.
  return kNullHandle;
}

// Stands in for an empty caption; it is empty itself when no application object exists.
std::string program_name() {
  fw::Application* app = fw::Application::current();
  return app ? app->app_name() : std::string();
}

// The ampersand marks the letter that picks the button from the keyboard. An answer not listed
// here gets an empty label.
const char* button_text(int answer) {
  switch (answer) {
    case prompt::kAnswerOk:
      return "OK";
    case prompt::kAnswerCancel:
      return "Cancel";
    case prompt::kAnswerAbort:
      return "&Abort";
    case prompt::kAnswerRetry:
      return "&Retry";
    case prompt::kAnswerIgnore:
      return "&Ignore";
    case prompt::kAnswerYes:
      return "&Yes";
    case prompt::kAnswerNo:
      return "&No";
    case prompt::kAnswerTryAgain:
      return "&Try Again";
    case prompt::kAnswerContinue:
      return "&Continue";
    default:
      return "";
  }
}

// The size is in dialog units, not pixels, and is that of the client area the callers place
// controls in.
res::DialogTemplate frame_template(std::string caption, Size units) {
  res::DialogTemplate t;
  t.style = kDialogFrameStyle;
  t.rect = Rect{0, 0, units.cx, units.cy};
  t.caption = std::move(caption);
  t.font.point_size = 8;
  t.font.face = "MS Sans Serif";
  return t;
}

// The lines a message box shows its text in, none wider than `widest` pixels in the context's
// font: each line of the text is broken at spaces, and a word longer than a line (a long path) is
// broken after a folder separator in the line's second half, else after the last character that
// fits.
std::vector<std::string> message_box_lines(const gfx::DeviceContext& dc, std::string_view text,
                                           int32_t widest) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    // Empty text still gives one empty line, and a line feed at the very end gives an empty last
    // line.
    size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    // Each character with its byte offset and advance.
    std::vector<size_t> offsets;
    // Breaks are decided by character but cut by byte, so each character's starting byte is kept;
    // a line never ends inside a UTF-8 sequence.
    for (size_t at = 0;;) {
      const size_t here = at;
      char32_t cp = 0;
      if (!next_utf8(paragraph, at, cp)) break;
      offsets.push_back(here);
    }
    const std::vector<int32_t> widths = dc.char_widths(paragraph);
    // The two lists are cut to the shorter so that one index serves both. The paragraph's size is
    // then added as an end mark, which lets piece read offsets[to] when `to` equals count, and
    // gives leftover bytes to the last character.
    const size_t count = std::min(offsets.size(), widths.size());
    offsets.resize(count);
    offsets.push_back(paragraph.size());
    // Adds characters [from, to) as a line without its trailing spaces. Leading spaces stay, so a
    // paragraph's own indentation is kept.
    auto piece = [&](size_t from, size_t to) {
      while (to > from && paragraph[offsets[to - 1]] == ' ') --to;
      lines.emplace_back(paragraph.substr(offsets[from], offsets[to] - offsets[from]));
    };
    size_t at = 0;
    // The body runs at least once so that an empty paragraph yields its blank line.
    do {
      int32_t width = 0;
      size_t next = at;
      size_t last_space = std::string::npos;
      while (next < count && width + widths[next] <= widest) {
        // A space in the line's first place is no break point: breaking there would not move the
        // text on. With a width of 50 and 10 for each character, "hi there" fits up to "hi th",
        // goes back to the space at 2, and gives "hi" and "there".
        if (paragraph[offsets[next]] == ' ' && next > at) last_space = next;
        width += widths[next++];
      }
      size_t resume = next;
      // When the next character is a space or the text has ended, the line already stops at a
      // word's end and nothing is moved back.
      if (next < count && paragraph[offsets[next]] != ' ') {
        if (last_space != std::string::npos) {
          next = resume = last_space;
        } else {
          // A word wider than the line: its folders stay whole where they can.
          size_t separator = next;
          // For a line from 0 that fits 40 characters, half is 20. A separator at index 29 ends
          // the line after itself, at 30; one at index 10 would leave the line too short, so it is
          // passed over and the cut stays at 40.
          const size_t half = at + (next - at) / 2;
          while (separator > half && paragraph[offsets[separator - 1]] != '/' &&
                 paragraph[offsets[separator - 1]] != '\\')
            --separator;
          if (separator > half && separator > at) next = separator;
          // At least one character a line, however narrow the line.
          if (next == at) ++next;
          resume = next;
        }
      }
      piece(at, next);
      // The spaces at a break belong to neither line, so the next line starts at a word.
      at = resume;
      while (at < count && paragraph[offsets[at]] == ' ') ++at;
    } while (at < count);
    if (last) break;
    start = end + 1;
  }
  return lines;
}

// A static control shows "&x" as an underlined x: its ampersands are doubled to show as typed.
std::string without_prefixes(std::string_view text) {
  // "R&D" becomes "R&&D", which the control shows as "R&D".
  std::string out;
  for (char c : text) {
    out.push_back(c);
    if (c == '&') out.push_back('&');
  }
  return out;
}

// A message box: any of its answer buttons ends it with that answer, not only OK and Cancel.
// It lays its text out in its own font once the window is made: the text wraps within a share
// of the screen's width, the box grows to hold it and the buttons stand in a row below it.
class MessageBoxDialog : public dlg::Dialog {
 public:
  // Both text ids must differ from the ids of the answers, because lay_out finds text controls and
  // buttons alike by id.
  static constexpr int32_t kTextId = 0xFFFF;
  // The read-only box that holds a text too tall for the screen.
  static constexpr int32_t kScrollingTextId = 0xFFFE;

  // The text is kept for lay_out, which needs the window's font. The answers are in the order the
  // buttons stand in, and default_answer is an answer's id, not its index.
  MessageBoxDialog(const res::DialogTemplate& t, Handle owner, std::string text,
                   std::vector<int> answers, int default_answer)
      : dlg::Dialog(t, owner),
        text_(std::move(text)),
        answers_(std::move(answers)),
        default_answer_(default_answer) {}

 protected:
  // The layout comes first, so the base class starts on controls that are already in place. The
  // result follows the dialog convention: false says the keyboard focus has been set here, true
  // leaves the choice to the dialog manager.
  bool on_init_dialog() override {
    lay_out();
    dlg::Dialog::on_init_dialog();
    // The default answer's button has the keyboard: Enter and the space bar give that answer.
    const Handle chosen = ui::child_by_id(handle(), static_cast<uintptr_t>(default_answer_));
    if (chosen == kNullHandle) return true;
    ui::set_focus(chosen);
    return false;
  }

  // Clicks on OK and Cancel, and commands that are no answer, go on to the base class. For the
  // rest the button's id is itself the result that do_modal returns.
  bool on_command(uint32_t id, uint16_t code, Handle control) override {
    const bool answer =
        std::find(answers_.begin(), answers_.end(), static_cast<int>(id)) != answers_.end();
    if (code == ctl::bn::kClicked && answer && id != dlg::kIdOk && id != dlg::kIdCancel) {
      end_dialog(static_cast<int32_t>(id));
      return true;
    }
    return dlg::Dialog::on_command(id, code, control);
  }

 private:
  // Dialog units: the margins around the text, the gap above the buttons, the margin below them,
  // a button and the space between buttons, the narrowest box.
  static constexpr int32_t kMargin = 10, kButtonGap = 10, kBottomMargin = 8;
  // A button and its space make 56 units, the step message_box also uses for its first places.
  static constexpr int32_t kButtonWidth = 50, kButtonHeight = 14, kButtonSpace = 6;
  static constexpr int32_t kNarrowest = 120;
  // Pixels a scrolling text box's border and insets take around its lines, both sides
  // together.
  static constexpr int32_t kScrollerFrameCx = 10, kScrollerFrameCy = 8;

  // Wraps and measures the text, picks the control to show it in, then sizes the box around text
  // and buttons. It needs the window, its font and its child controls to exist.
  void lay_out() {
    const Handle box = handle();
    const Handle label = ui::child_by_id(box, static_cast<uintptr_t>(kTextId));
    if (label == kNullHandle) return;
    // Each mapped rectangle carries two unrelated measures into pixels, one as its width and one
    // as its height: `gaps` holds the space between buttons and the gap above them, `least` the
    // narrowest box and the bottom margin.
    const Rect margin = map_dialog_rect({0, 0, kMargin, kMargin});
    const Rect button = map_dialog_rect({0, 0, kButtonWidth, kButtonHeight});
    const Rect gaps = map_dialog_rect({0, 0, kButtonSpace, kButtonGap});
    const Rect least = map_dialog_rect({0, 0, kNarrowest, kBottomMargin});
    const Rect outer = ui::window_rect(box);
    const Rect client = ui::client_rect(box);
    // Caption and borders are what the window has beyond its client area. They are added back at
    // the end, since the sums between are in client pixels.
    const int32_t frame_cx = outer.width() - client.width();
    const int32_t frame_cy = outer.height() - client.height();
    // The box takes at most five eighths of the screen's width, as desktop message boxes do.
    const Rect screen = ui::work_area();
    // On a screen 1920 wide with a frame of 6 and margins of 15, text may be 1200 - 6 - 30 = 1164
    // wide. The lower bound keeps the width from going negative on a very narrow screen.
    const int32_t widest_text =
        std::max(margin.width(), screen.width() * 5 / 8 - frame_cx - 2 * margin.width());

    // Nothing is drawn here: the one-pixel bitmap only gives a context to measure in. It must have
    // the dialog's own font, or the breaks would not fit what the controls show.
    gfx::DeviceContext dc(gfx::Bitmap::create({1, 1}));
    dc.select_font(font());
    const std::vector<std::string> lines = message_box_lines(dc, text_, widest_text);
    int32_t text_cx = 0;
    // The box is sized to the longest line actually made, so short text gets a narrow box.
    for (const std::string& line : lines) {
      int32_t cx = 0;
      for (int32_t w : dc.char_widths(line)) cx += w;
      text_cx = std::max(text_cx, cx);
    }
    const int32_t line_cy = dc.text_metrics().height;
    int32_t text_cy = line_cy * static_cast<int32_t>(lines.size());

    const int32_t buttons = static_cast<int32_t>(answers_.size());
    // A text taller than the screen leaves room for the buttons: it shows in a read-only box
    // of its own that scrolls, as many whole lines high as fit.
    const int32_t room_cy = screen.height() - frame_cy - 2 * margin.height() - gaps.height() -
                            button.height() - least.height();
    const Handle scroller = ui::child_by_id(box, static_cast<uintptr_t>(kScrollingTextId));
    Handle shown_in = label;
    std::string shown;
    // Without the scrolling control the label is used whatever the height.
    if (text_cy > room_cy && scroller != kNullHandle) {
      shown_in = scroller;
      for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) shown += '\n';
        // The edit box shows ampersands as they are, so they are not doubled here as they are for
        // the label below.
        shown += lines[i];
      }
      // With 500 pixels of room and lines of 16, (500 - 8) / 16 is 30 whole lines, so the control
      // is 480 + 8 = 488 high. At least one line is kept however little room there is.
      text_cy =
          std::max(line_cy, (room_cy - kScrollerFrameCy) / line_cy * line_cy) + kScrollerFrameCy;
      // The scroll bar and border take their width from the control; adding it keeps the lines
      // from being wrapped a second time.
      text_cx += ui::ScrollBarLayout::kThickness + kScrollerFrameCx;
      // Both text controls were made in the same place, so the one not used has to go: the label
      // is hidden here, the scrolling box destroyed in the other case.
      ui::show_window(label, ui::sw::kHide);
    } else {
      for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) shown += '\n';
        shown += without_prefixes(lines[i]);
      }
      if (scroller != kNullHandle) ui::destroy_window(scroller);
    }
    ui::set_window_text(shown_in, shown);

    // There is one space fewer than buttons: three of 75 with spaces of 9 take 225 + 18 = 243. The
    // max keeps a box without buttons from counting a negative space.
    const int32_t row_cx = buttons * button.width() + std::max(0, buttons - 1) * gaps.width();
    // Whichever needs most decides the width: the text, the row of buttons, or the narrowest box
    // allowed.
    const int32_t client_cx =
        std::max({text_cx + 2 * margin.width(), row_cx + 2 * margin.width(), least.width()});
    const int32_t buttons_top = margin.height() + text_cy + gaps.height();
    const int32_t client_cy = buttons_top + button.height() + least.height();
    ui::move_window(shown_in, Rect::from_origin({margin.width(), margin.height()},
                                                {client_cx - 2 * margin.width(), text_cy}));
    int32_t x = (client_cx - row_cx) / 2;
    for (int answer : answers_) {
      if (Handle b = ui::child_by_id(box, static_cast<uintptr_t>(answer)); b != kNullHandle) {
        ui::move_window(b, Rect::from_origin({x, buttons_top}, button.size()));
      }
      // The place moves on even when a button was not found, so the others stand where the row's
      // width put them.
      x += button.width() + gaps.width();
    }
    // Still centred where it stood, and on the screen.
    const Size size{client_cx + frame_cx, client_cy + frame_cy};
    const Rect desktop = ui::desktop_rect();
    // The box grows equally on both sides: one 300 wide at 100 that becomes 500 wide moves to 100
    // - 100 = 0.
    int32_t left = outer.left + (outer.width() - size.cx) / 2;
    int32_t top = outer.top + (outer.height() - size.cy) / 2;
    // The upper limit is applied before the lower one, so a box larger than the desktop keeps its
    // left and top edges on it, with the caption in reach.
    left = std::max(desktop.left, std::min(left, desktop.right - size.cx));
    top = std::max(desktop.top, std::min(top, desktop.bottom - size.cy));
    ui::move_window(box, Rect::from_origin({left, top}, size));
  }

  std::string text_;
  std::vector<int> answers_;
  int default_answer_ = 0;
};

// Spaces around the number are allowed, and nothing else. Empty text, "12a", "1.5", "+5", a value
// too large for the type and one outside the range all give no number.
std::optional<int32_t> whole_number(const std::string& text, int32_t lowest, int32_t highest) {
  size_t start = text.find_first_not_of(' ');
  size_t end = text.find_last_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  int32_t value = 0;
  // from_chars stops at the first character it cannot use, so the end it reached is compared with
  // the end of the text.
  auto [at, ec] = std::from_chars(text.data() + start, text.data() + end + 1, value);
  if (ec != std::errc() || at != text.data() + end + 1 || value < lowest || value > highest)
    return std::nullopt;
  return value;
}

// A size in points with at most one decimal, as tenths of a point.
std::optional<int32_t> point_tenths(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  size_t end = text.find_last_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  // Further decimals are rounded to the nearest tenth: "10.24" becomes 102.4 + 0.5, cut to 102.
  double value = 0;
  auto [at, ec] = std::from_chars(text.data() + start, text.data() + end + 1, value);
  // The comparison is negated so that "nan", which from_chars can read, is refused too.
  if (ec != std::errc() || at != text.data() + end + 1 || !(value >= 1.0) || value > kMostPoints)
    return std::nullopt;
  return static_cast<int32_t>(value * 10 + 0.5);
}

// A field that is missing reads as empty, which the number readers refuse and which counts as an
// unticked box.
std::string field(const prompt::FieldMap& fields, int32_t id) {
  return fields.get(std::to_string(id)).value_or("");
}

// The id is -1 because nothing looks a label up.
res::DialogControl label(std::string text, Rect units) {
  return res::child_control("Static", std::move(text), -1, st::kStaticLeft, units);
}

res::DialogControl edit(int32_t id, Rect units) {
  return res::child_control("Edit", "", id, st::kTabStop | st::kBorder | st::kEditAutoHScroll,
                            units);
}

res::DialogControl check_box(std::string text, int32_t id, Rect units) {
  return res::child_control("Button", std::move(text), id, st::kTabStop | st::kAutoCheckBox, units);
}

// `right` is the right edge of Cancel in dialog units: for 143, OK spans 37 to 87 and Cancel 93 to
// 143.
void add_ok_cancel(res::DialogTemplate& t, int32_t right, int32_t top) {
  t.controls.push_back(res::child_control("Button", "OK", dlg::kIdOk,
                                          st::kTabStop | st::kDefPushButton | st::kGroup,
                                          {right - 106, top, right - 56, top + 14}));
  t.controls.push_back(res::child_control("Button", "Cancel", dlg::kIdCancel,
                                          st::kTabStop | st::kPushButton,
                                          {right - 50, top, right, top + 14}));
}

}  // namespace

// The dialog works on the caller's map, so what was typed is there afterwards. Any result but OK
// counts as a refusal.
bool DesktopProvider::ask_fields(const res::DialogTemplate& t, prompt::FieldMap& fields) {
  dlg::TemplateDialog dialog(t, &fields, owner_window());
  int32_t result = dialog.do_modal();
  return result == dlg::kIdOk;
}

std::optional<Color> DesktopProvider::choose_color(const prompt::ColorRequest& request) {
  // Without the flag the request's colour is not used and the chooser starts at black.
  Color initial = (request.flags & prompt::kColorRgbInit) ? request.initial : 0;
  prompt::FieldMap fields{{std::to_string(kRedEdit), std::to_string(red_of(initial))},
                          {std::to_string(kGreenEdit), std::to_string(green_of(initial))},
                          {std::to_string(kBlueEdit), std::to_string(blue_of(initial))}};
  res::DialogTemplate t = frame_template("Color", {150, 86});
  t.controls.push_back(label("&Red:", {7, 9, 50, 17}));
  t.controls.push_back(edit(kRedEdit, {55, 7, 143, 19}));
  t.controls.push_back(label("&Green:", {7, 27, 50, 35}));
  t.controls.push_back(edit(kGreenEdit, {55, 25, 143, 37}));
  t.controls.push_back(label("&Blue:", {7, 45, 50, 53}));
  t.controls.push_back(edit(kBlueEdit, {55, 43, 143, 55}));
  add_ok_cancel(t, 143, 65);
  // The same map goes in again after a bad entry, so the person corrects what was typed instead of
  // starting over.
  for (;;) {
    if (!ask_fields(t, fields)) return std::nullopt;
    auto r = whole_number(field(fields, kRedEdit), 0, 255);
    auto g = whole_number(field(fields, kGreenEdit), 0, 255);
    auto b = whole_number(field(fields, kBlueEdit), 0, 255);
    if (r && g && b)
      return rgb(static_cast<uint8_t>(*r), static_cast<uint8_t>(*g), static_cast<uint8_t>(*b));
    prompt::MessageBoxRequest box;
    box.caption = "Color";
    box.text = "Enter a whole number from 0 to 255 for each of red, green and blue.";
    box.buttons = prompt::kOk;
    box.icon = prompt::kIconWarning;
    message_box(box);
  }
}

std::optional<prompt::FontChoice> DesktopProvider::choose_font(const prompt::FontRequest& request) {
  prompt::FontChoice initial = request.initial;
  // Sizes are tenths of a point. A height is in pixels at 96 to the inch, with either sign, and is
  // rounded: -16 gives (11520 + 48) / 96 = 120, or 12 points. With neither given, 8 points is
  // used.
  int32_t tenths = initial.point_size > 0 ? initial.point_size
                   : initial.height != 0  ? (std::abs(initial.height) * 720 + 48) / 96
                                          : 80;
  // The tenth is written only when there is one: 120 shows as "12", 83 as "8.3".
  std::string size = std::to_string(tenths / 10);
  if (tenths % 10 != 0) size += "." + std::to_string(tenths % 10);
  bool effects = (request.flags & prompt::kFontEffects) != 0;
  prompt::FieldMap fields{{std::to_string(kFaceEdit), initial.face},
                          {std::to_string(kSizeEdit), size},
                          {std::to_string(kBoldCheck), initial.weight >= 600 ? "1" : "0"},
                          {std::to_string(kItalicCheck), initial.italic ? "1" : "0"}};
  // Without the effects flag these two have neither field nor control, and the answer keeps the
  // values the request came with.
  if (effects) {
    fields.add(std::to_string(kUnderlineCheck), initial.underline ? "1" : "0");
    fields.add(std::to_string(kStrikeOutCheck), initial.strike_out ? "1" : "0");
  }
  res::DialogTemplate t = frame_template("Font", {190, effects ? 112 : 94});
  t.controls.push_back(label("&Font:", {7, 9, 40, 17}));
  t.controls.push_back(edit(kFaceEdit, {45, 7, 183, 19}));
  t.controls.push_back(label("&Size:", {7, 27, 40, 35}));
  t.controls.push_back(edit(kSizeEdit, {45, 25, 95, 37}));
  t.controls.push_back(check_box("&Bold", kBoldCheck, {45, 43, 110, 53}));
  t.controls.push_back(check_box("&Italic", kItalicCheck, {115, 43, 183, 53}));
  int32_t buttons_top = 73;
  if (effects) {
    t.controls.push_back(check_box("&Underline", kUnderlineCheck, {45, 59, 110, 69}));
    t.controls.push_back(check_box("Stri&keout", kStrikeOutCheck, {115, 59, 183, 69}));
    buttons_top = 91;
  }
  add_ok_cancel(t, 183, buttons_top);
  for (;;) {
    if (!ask_fields(t, fields)) return std::nullopt;
    std::string face = field(fields, kFaceEdit);
    // For a name of spaces alone the search finds nothing and the whole string is erased; the next
    // line then works on an empty string without harm.
    face.erase(0, face.find_first_not_of(' '));
    face.erase(face.find_last_not_of(' ') + 1);
    std::optional<int32_t> chosen_tenths = point_tenths(field(fields, kSizeEdit));
    if (!face.empty() && chosen_tenths) {
      // Starting from the initial font keeps whatever the chooser does not ask about.
      prompt::FontChoice choice = initial;
      choice.face = face;
      choice.point_size = *chosen_tenths;
      // The reverse of the sum above, negative because a negative height means the character
      // height without internal leading: 120 tenths gives (11520 + 360) / 720 = 16, so -16.
      choice.height = -((*chosen_tenths * 96 + 360) / 720);
      bool bold = field(fields, kBoldCheck) == "1";
      // The weight changes only if the box was changed. A font of weight 900 left ticked stays 900
      // and is not flattened to 700.
      if (bold != (initial.weight >= 600)) choice.weight = bold ? 700 : 400;
      choice.italic = field(fields, kItalicCheck) == "1";
      if (effects) {
        choice.underline = field(fields, kUnderlineCheck) == "1";
        choice.strike_out = field(fields, kStrikeOutCheck) == "1";
      }
      return choice;
    }
    prompt::MessageBoxRequest box;
    box.caption = "Font";
    box.text = face.empty() ? "Enter the name of a font." : "Enter a size from 1 to 1638 points.";
    box.buttons = prompt::kOk;
    box.icon = prompt::kIconWarning;
    message_box(box);
  }
}

int DesktopProvider::message_box(const prompt::MessageBoxRequest& request) {
  std::vector<int> answers = prompt::answers_of(request.buttons);
  // The places here are a start: the box lays its text and buttons out once it is made.
  const int32_t buttons_width = static_cast<int32_t>(answers.size()) * 56;
  // Three buttons give 168 + 14 = 182 units; a single one would give 70 and gets 120.
  const int32_t width = std::max(buttons_width + 14, 120);
  const int32_t height = 10 + 9 + 10 + 14 + 8;
  std::string caption = request.caption.empty() ? program_name() : request.caption;
  res::DialogTemplate t = frame_template(caption, {width, height});
  t.controls.push_back(res::child_control("Static", "", MessageBoxDialog::kTextId, st::kStaticLeft,
                                          {10, 10, width - 10, 19}));
  // Shown instead of the text when the text is taller than the screen.
  t.controls.push_back(
      res::child_control("Edit", "", MessageBoxDialog::kScrollingTextId,
                         st::kEditMultiLine | st::kEditReadOnly | st::kVScroll | st::kBorder,
                         {10, 10, width - 10, 19}));
  // Each button stands in a slot of 56 with 3 units free on either side. For three buttons x
  // starts at (182 - 168) / 2 + 3 = 10, which leaves 10 on the right as well.
  int32_t x = (width - buttons_width) / 2 + 3;
  for (size_t i = 0; i < answers.size(); ++i) {
    bool is_default = static_cast<int>(i) == request.default_button;
    uint32_t style = st::kTabStop | (is_default ? st::kDefPushButton : st::kPushButton) |
                     (i == 0 ? st::kGroup : 0);
    int32_t top = height - 8 - 14;
    // The answer serves as the control's id, which is how a click becomes the box's result.
    t.controls.push_back(res::child_control("Button", button_text(answers[i]), answers[i], style,
                                            {x, top, x + 50, top + 14}));
    x += 56;
  }
  // An index outside the answers, negative ones included, falls back to the first answer.
  const size_t default_index =
      request.default_button >= 0 && static_cast<size_t>(request.default_button) < answers.size()
          ? static_cast<size_t>(request.default_button)
          : 0;
  MessageBoxDialog box(t, owner_window(), request.text, answers,
                       answers.empty() ? 0 : answers[default_index]);
  int32_t answer = box.do_modal();
  // The box can end with a result that none of its buttons has, such as Cancel in a Yes/No box.
  // The caller then gets the answer that declines, so it never sees one it did not offer.
  if (std::find(answers.begin(), answers.end(), answer) == answers.end())
    return prompt::declining_answer(request.buttons);
  return answer;
}

std::optional<std::string> DesktopProvider::choose_folder(const prompt::FolderRequest& request) {
  // The same chooser, showing folders only.
  prompt::FolderRequest shown = request;
  if (shown.caption.empty()) shown.caption = program_name();
  dlg::FileChooser chooser(shown, owner_window());
  // OK with no folder chosen counts as a cancel, so a caller that gets a value can rely on its not
  // being empty.
  if (chooser.do_modal() != dlg::kIdOk || chooser.chosen_folder().empty()) return std::nullopt;
  return chooser.chosen_folder();
}

prompt::FileAnswer DesktopProvider::choose_file(const prompt::FileRequest& request) {
  // A chooser a person browses (and may still type a path into).
  dlg::FileChooser chooser(request, owner_window());
  if (chooser.do_modal() != dlg::kIdOk) return prompt::FileAnswer::cancelled();
  return chooser.answer();
}

uint32_t DesktopProvider::track_popup_menu(const prompt::PopupMenuRequest& request) {
  return track_popup_menu_window(request.menu, request.position, owner_window(), request.flags);
}

// Fields that are also a DialogDriver belong to a dialog with a window of its own, which only
// needs its messages pumped here. Otherwise the template is used, and without one the base class
// answers.
int DesktopProvider::run_dialog(const prompt::DialogRequest& request) {
  auto* driver = dynamic_cast<dlg::DialogDriver*>(request.fields);
  if (driver == nullptr) {
    // A dialog known only by its template: made here, with the fields in its controls.
    if (request.dialog_template == nullptr) return HeadlessProvider::run_dialog(request);
    // The template is copied because the caption may be replaced and the request's own must stay
    // as it is.
    res::DialogTemplate t = *request.dialog_template;
    if (!request.caption.empty()) t.caption = request.caption;
    dlg::TemplateDialog dialog(t, request.fields, owner_window());
    int32_t result = dialog.do_modal();
    // Fields that could not be filled are reported but do not change the result.
    for (const std::string& problem : dialog.fill_problems()) {
      std::fprintf(stderr, "[prompt] %s: %s\n", prompt::describe(request).c_str(), problem.c_str());
    }
    return result < 0 ? prompt::kDialogCancel : result;
  }
  Handle window = driver->dialog_window();
  dlg::Dialog* dialog = dlg::Dialog::from_handle(window);
  // The dialog's own modal loop: the dialog manager sees keys for the dialog first.
  ui::Message m;
  // The driver, not a message, says when the dialog is finished, so this is checked before each
  // wait.
  while (driver->is_open()) {
    int32_t r = ui::get_message(m);
    if (r == 0) {
      // The quit message was taken from the queue here; it is posted again so that the program's
      // outer loop also sees it and ends.
      ui::post_quit_message(static_cast<int32_t>(m.wparam));
      break;
    }
    if (r < 0) break;
    bool key = m.message >= ui::msg::kKeyFirst && m.message <= ui::msg::kKeyLast;
    // Keys meant for other windows are not offered to the dialog. One that the dialog has used is
    // not dispatched as well, or it would act twice.
    if (key && dialog && (m.window == window || ui::is_child(window, m.window)) &&
        dialog->dialog_message(m))
      continue;
    ui::translate_message(m);
    ui::dispatch_message(m);
  }
  // A loop left by quit or by an error may leave no result, which then counts as Cancel.
  return driver->result().value_or(prompt::kDialogCancel);
}

}  // namespace plat::present
