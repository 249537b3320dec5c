/*
 * Implements the edit control: text entry, selection, clipboard, undo and, in multi-line edits,
 * scrolling. The window holds the text, and the object keeps byte offsets into it: the selection
 * runs between anchor_ and caret_, and first_line_ and x_offset_ say which part is in view. User
 * edits take a snapshot with remember_for_undo() and then go through replace_selection(), which
 * stores the text, moves the caret and tells the parent. Changes of caret set reveal_caret_ and
 * call invalidate(), which runs sync_layout() to scroll, clamp and update the bars before paint()
 * draws.
 */
#include "platform/ctl/Edit.h"

#include <algorithm>

#include "platform/ctl/ControlMessages.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/gfx/TextMetrics.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScroll.h"

namespace plat::ctl {
namespace {

// Text is UTF-8, where the bytes after a character's first have the form 10xxxxxx. The helpers
// below step over them so that no offset lands inside a character.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// For "é" (two bytes) followed by "a", an offset of 0 goes to 2 and then to 3. At or past the end
// it gives the text's size.
size_t next_char(const std::string& s, size_t at) {
  if (at >= s.size()) return s.size();
  ++at;
  while (at < s.size() && continuation(s[at])) ++at;
  return at;
}

// The reverse step: back one byte, then on back to the character's first byte. Offset 0 stays
// where it is.
size_t previous_char(const std::string& s, size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && continuation(s[at])) --at;
  return at;
}

// Makes an outside offset usable: one past the end becomes the size, and one inside a character
// moves back to its start, so 1 within a leading "é" becomes 0.
size_t clamp_to_char(const std::string& s, size_t at) {
  at = std::min(at, s.size());
  while (at > 0 && at < s.size() && continuation(s[at])) --at;
  return at;
}

// Characters, not bytes, count against the limit.
size_t char_count(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += continuation(c) ? 0 : 1;
  return n;
}

// A line's end before the break that ends it: "\n", "\r\n", or the soft break "\r\r\n" that a
// multi-line edit's formatted text holds; the carriage returns are not shown.
size_t break_start(const std::string& text, size_t start, size_t end) {
  while (end > start && text[end - 1] == '\r') --end;
  // In "ab\r\r\ncd" the "\n" is at 4 and the result is 2. The start is a floor, so an empty line
  // cannot reach back into the line before it.
  return end;
}
// Expects the offset of a line's start; the last line, which has no "\n", ends with the text.
size_t shown_end(const std::string& text, size_t start) {
  size_t nl = text.find('\n', start);
  return break_start(text, start, nl == std::string::npos ? text.size() : nl);
}

// What the text shows, the measures of its lines and the view, for scrolling.
struct EditView {
  // A copy taken together with the line starts, so that offsets and text agree while the view is
  // worked out.
  std::string text;
  std::vector<size_t> starts;
  Rect area;
  // These measures stand when the window gives no device context.
  int32_t line_height = 13;
  int32_t char_width = 7;
  int32_t per_page = 1;
  int32_t widest = 0;
};

}  // namespace

// Byte offsets at which lines begin: "ab\r\ncd" gives {0, 4}. The first entry is 0 even for empty
// text, and text ending in "\n" has a last, empty line starting at its size. A single-line edit
// has one line whatever it holds.
std::vector<size_t> Edit::line_starts() const {
  std::string text = ui::window_text(handle());
  std::vector<size_t> starts{0};
  if (!(style() & es::kMultiLine)) return starts;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  return starts;
}

int32_t Edit::line_of(const std::vector<size_t>& starts, size_t offset) const {
  auto it = std::upper_bound(starts.begin(), starts.end(), offset);
  return static_cast<int32_t>(it - starts.begin()) - 1;
}

// Has to match the insets paint() applies, or scrolling would reckon with another area than the
// one drawn. A bordered client area of 100 by 50 leaves 92 by 44.
Rect Edit::text_rect() const {
  Rect r = ui::client_rect(handle());
  if ((style() & ui::ws::kBorder) || (ui::window_ex_style(handle()) & ui::ws::kExClientEdge))
    r.inflate_by(-2, -2);
  r.inflate_by(-2, -1);
  return r;
}

namespace {

// Gathers all measures with one device context. The width loop measures each line given in starts;
// a caller that needs just the font's measures passes an empty list and skips that cost.
EditView measure(Handle window, const gfx::Font& font, std::vector<size_t> starts, Rect area) {
  EditView v;
  v.text = ui::window_text(window);
  v.starts = std::move(starts);
  v.area = area;
  auto dc = ui::client_dc(window);
  if (dc) {
    dc->select_font(font);
    gfx::TextMetrics m = dc->text_metrics();
    // At least 1, because the page size is found by dividing by it.
    v.line_height = std::max(1, m.height);
    v.char_width = std::max(1, m.ave_char_width);
    for (size_t start : v.starts) {
      std::string_view line(v.text.data() + start, shown_end(v.text, start) - start);
      v.widest = std::max(v.widest, dc->text_extent(line).cx);
    }
  }
  // Whole lines only: 50 pixels at 13 a line make 3. An area lower than one line still counts as
  // one, so paging moves on.
  v.per_page = std::max(1, area.height() / v.line_height);
  return v;
}

}  // namespace

int32_t Edit::line_height() const { return measure(handle(), font(), {}, text_rect()).line_height; }

int32_t Edit::lines_per_page() const { return std::max(1, text_rect().height() / line_height()); }

// Takes positions outside the text too: invalidate() runs sync_layout(), which brings them back
// into range. It leaves reveal_caret_ alone, so a person can scroll away from the caret.
void Edit::scroll_to(int32_t first_line, int32_t x_offset) {
  first_line_ = first_line;
  x_offset_ = x_offset;
  invalidate();
}

// Settles the scroll position in three steps: bring the caret into view if asked, clamp to the
// text, then set the bars from the result. The order matters, since the bars show the clamped
// values.
void Edit::sync_layout() {
  if (!(style() & es::kMultiLine) || !ui::is_window(handle())) return;
  EditView v = measure(handle(), font(), line_starts(), text_rect());
  auto total = static_cast<int32_t>(v.starts.size());
  int32_t view_width = std::max(v.area.width(), 1);
  if (reveal_caret_) {
    // Cleared at once, so one caret move scrolls once and later repaints keep the position the
    // person scrolled to.
    reveal_caret_ = false;
    int32_t line = line_of(v.starts, caret_);
    if (line < first_line_)
      first_line_ = line;
    else if (line >= first_line_ + v.per_page)
      first_line_ = line - v.per_page + 1;
    size_t start = v.starts[static_cast<size_t>(line)];
    int32_t caret_x = 0;
    if (auto dc = ui::client_dc(handle())) {
      dc->select_font(font());
      caret_x = dc->text_extent(std::string_view(v.text).substr(start, caret_ - start)).cx;
    }
    // The same rule in pixels: in a view 100 wide at offset 0, a caret at 130 gives offset 31 and
    // so stands in the last column, 99.
    if (caret_x < x_offset_)
      x_offset_ = caret_x;
    else if (caret_x >= x_offset_ + view_width)
      x_offset_ = caret_x - view_width + 1;
  }
  // Also catches text that has become shorter: 10 lines at 4 a page allow 6 at most, and text that
  // fits on one page goes back to 0.
  first_line_ = std::clamp(first_line_, 0, std::max(0, total - v.per_page));
  // The extra pixel is room for the caret after the widest line; without it this clamp would undo
  // the step above that reveals it there.
  x_offset_ = std::clamp(x_offset_, 0, std::max(0, v.widest + 1 - view_width));
  // The window's bars stay, disabled, while everything fits, as the system's edits keep them.
  if (style() & ui::ws::kVScroll) {
    ui::ScrollInfo info;
    info.mask = ui::sif::kRange | ui::sif::kPage | ui::sif::kPos | ui::sif::kDisableNoScroll;
    // With this maximum and page, the bar's last position is max - page + 1 = total - per_page,
    // the same bound as the clamp above.
    info.max = total - 1;
    info.page = static_cast<uint32_t>(v.per_page);
    info.pos = first_line_;
    ui::set_scroll_info(handle(), ui::sb::kVert, info);
  }
  if (style() & ui::ws::kHScroll) {
    ui::ScrollInfo info;
    info.mask = ui::sif::kRange | ui::sif::kPage | ui::sif::kPos | ui::sif::kDisableNoScroll;
    info.max = v.widest;
    info.page = static_cast<uint32_t>(view_width);
    info.pos = x_offset_;
    ui::set_scroll_info(handle(), ui::sb::kHorz, info);
  }
}

// A step beyond the first or last line is held at that line. The column is taken afresh from the
// caret, so passing through a short line forgets the longer column.
void Edit::move_lines(int32_t lines, bool extend) {
  std::string text = ui::window_text(handle());
  std::vector<size_t> starts = line_starts();
  int32_t line = line_of(starts, caret_);
  int32_t to = std::clamp(line + lines, 0, static_cast<int32_t>(starts.size()) - 1);
  // The same column (in characters) on the other line, or its end.
  size_t column = char_count(std::string_view(text).substr(
      starts[static_cast<size_t>(line)], caret_ - starts[static_cast<size_t>(line)]));
  size_t at = starts[static_cast<size_t>(to)];
  size_t end = shown_end(text, at);
  for (size_t n = 0; n < column && at < end; ++n) at = next_char(text, at);
  move_caret(at, extend);
}

// Asks the window style each time, so em::kSetReadOnly has no second flag to keep in step.
bool Edit::read_only() const { return (style() & es::kReadOnly) != 0; }

int32_t Edit::dialog_code() const {
  return dlgc::kHasSetSel | dlgc::kWantChars | dlgc::kWantArrows;
}

// Must be called before the text changes. A run of typing keeps the snapshot from its start, so
// after typing "abc" one undo removes all three letters; moving the caret, or an edit that is not
// typing, ends the run.
void Edit::remember_for_undo(bool typing) {
  if (!(typing && typing_ && can_undo_)) {
    undo_text_ = ui::window_text(handle());
    undo_anchor_ = anchor_;
    undo_caret_ = caret_;
    can_undo_ = true;
  }
  typing_ = typing;
}

void Edit::undo() {
  if (!can_undo_ || read_only()) return;
  // Undoing swaps the text with the remembered one, so a second undo redoes.
  std::string now = ui::window_text(handle());
  size_t anchor = anchor_, caret = caret_;
  // Goes straight to default_proc(), since the kSetText case of on_message() would clear the undo
  // state being used here.
  default_proc(ui::msg::kSetText, 0, reinterpret_cast<LParam>(undo_text_.c_str()));
  anchor_ = clamp_to_char(undo_text_, undo_anchor_);
  caret_ = clamp_to_char(undo_text_, undo_caret_);
  undo_text_ = std::move(now);
  undo_anchor_ = anchor;
  undo_caret_ = caret;
  // The next character typed must take a new snapshot and not join a run from before the undo.
  typing_ = false;
  modified_ = true;
  reveal_caret_ = true;
  invalidate();
  notify_parent(en::kUpdate);
  notify_parent(en::kChange);
}

// True only when the selected text reached the clipboard; cut() deletes on the strength of that.
// Passwords and empty selections are refused before the clipboard is opened, so its old content
// stays.
bool Edit::copy() {
  if (style() & es::kPassword) return false;
  std::string text = ui::window_text(handle());
  size_t start = selection_start(), end = selection_end();
  if (start == end) return false;
  if (!ui::open_clipboard(handle())) return false;
  ui::empty_clipboard();
  bool done = ui::set_clipboard_text(std::string_view(text).substr(start, end - start));
  ui::close_clipboard();
  return done;
}

void Edit::cut() {
  if (read_only() || selection_start() == selection_end()) return;
  if (!copy()) return;  // what cannot be kept on the clipboard is not taken away
  remember_for_undo(false);
  replace_selection("", true);
}

void Edit::paste() {
  if (read_only()) return;
  if (!ui::open_clipboard(handle())) return;
  std::optional<std::string> text = ui::clipboard_text();
  // Closed before the text is replaced: that notifies the parent, whose handler may want the
  // clipboard itself.
  ui::close_clipboard();
  if (!text || text->empty()) return;
  remember_for_undo(false);
  replace_selection(*text, true);
}

// Accepts any byte offsets, clamping both to the text and to character starts.
void Edit::set_selection(size_t anchor, size_t caret) {
  typing_ = false;
  std::string text = ui::window_text(handle());
  anchor_ = clamp_to_char(text, anchor);
  caret_ = clamp_to_char(text, caret);
  reveal_caret_ = true;
  invalidate();
}

// Stores the offset as given, so it must already be a character start within the text, as the
// stepping helpers return. With extend the anchor stays and the selection grows or shrinks;
// otherwise it collapses to the caret.
void Edit::move_caret(size_t to, bool extend) {
  typing_ = false;
  caret_ = to;
  if (!extend) anchor_ = to;
  reveal_caret_ = true;
  invalidate();
}

// The one path by which edits insert or delete; an empty string deletes the selection. It takes no
// undo snapshot, so callers do that first. by_user turns on the digits-only check, which text from
// em::kReplaceSel passes by.
void Edit::replace_selection(std::string_view with, bool by_user) {
  std::string text = ui::window_text(handle());
  size_t start = selection_start(), end = selection_end();
  std::string insert(with);
  // All or nothing: pasting "12a" inserts nothing, not "12". An empty string passes, so deleting
  // still works.
  if (by_user && (style() & es::kNumber)) {
    for (char c : insert) {
      if (c < '0' || c > '9') return;  // the system beeps; nothing changes
    }
  }
  if (!(style() & es::kMultiLine)) {
    // A single line keeps the first line of what is pasted or typed.
    size_t nl = insert.find_first_of("\r\n");
    if (nl != std::string::npos) insert.resize(nl);
  }
  // The characters that stay once the selection is gone. With a limit of 10, nine characters and
  // two of them selected, 7 stay and 3 more fit.
  size_t kept = char_count(text) - char_count(std::string_view(text).substr(start, end - start));
  if (kept + char_count(insert) > limit_) {
    // Take what fits, then tell the parent the limit was reached.
    size_t room = limit_ > kept ? limit_ - kept : 0;
    size_t cut = 0;
    // Advances by whole characters, so the cut does not split one.
    for (size_t n = 0; cut < insert.size() && n < room; ++n) cut = next_char(insert, cut);
    insert.resize(cut);
    notify_parent(en::kMaxText);
    // With nothing left to insert and nothing selected the text stays the same, so no change is
    // reported. A selection is still deleted when no new text fits.
    if (insert.empty() && start == end) return;
  }
  text.replace(start, end - start, insert);
  // default_proc() stores the text without the reset that a kSetText from outside brings.
  default_proc(ui::msg::kSetText, 0, reinterpret_cast<LParam>(text.c_str()));
  anchor_ = caret_ = start + insert.size();
  modified_ = true;
  reveal_caret_ = true;
  invalidate();
  // Sent last, when text, caret and flags agree, because the parent may read or change the edit
  // from its handler.
  notify_parent(en::kUpdate);
  notify_parent(en::kChange);
}

LResult Edit::on_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    // Text set from outside starts the edit anew: caret and view at the beginning, unmodified,
    // nothing to undo. The positions are reset before invalidate(), which would otherwise lay out
    // the new text with old offsets.
    case ui::msg::kSetText: {
      default_proc(message, wparam, lparam);
      anchor_ = caret_ = 0;
      first_line_ = x_offset_ = 0;
      modified_ = false;
      can_undo_ = typing_ = false;
      undo_text_.clear();
      invalidate();
      notify_parent(en::kUpdate);
      notify_parent(en::kChange);
      return 1;
    }
    case ui::msg::kGetDlgCode: {
      // A multi-line edit keeps Enter when it wants returns; Tab and Escape stay with the
      // dialog so that a person can always leave it.
      int32_t code = dialog_code();
      // Null when the dialog asks in general and not about one message; then the plain code is the
      // answer.
      const auto* m = reinterpret_cast<const ui::Message*>(lparam);
      if (m && m->message == ui::msg::kKeyDown && m->wparam == ui::vk::kReturn &&
          (style() & es::kMultiLine) && (style() & es::kWantReturn)) {
        code |= dlgc::kWantAllKeys;
      }
      if (m && m->message == ui::msg::kChar && m->wparam == '\r' && (style() & es::kMultiLine) &&
          (style() & es::kWantReturn)) {
        code |= dlgc::kWantAllKeys;
      }
      return code;
    }
    case em::kGetSel: {
      // Either pointer may be null; the caller gets what it asked for there, and both values
      // packed in the result.
      if (wparam) *reinterpret_cast<uint32_t*>(wparam) = static_cast<uint32_t>(selection_start());
      if (lparam) *reinterpret_cast<uint32_t*>(lparam) = static_cast<uint32_t>(selection_end());
      return static_cast<LResult>(ui::make_wparam(static_cast<uint32_t>(selection_start()),
                                                  static_cast<uint32_t>(selection_end())));
    }
    case em::kSetSel: {
      // (0, -1) selects everything; a start of -1 removes the selection.
      size_t size = ui::window_text(handle()).size();
      auto start = static_cast<intptr_t>(wparam);
      intptr_t end = lparam;
      // Collapses the selection at the caret, which keeps its place.
      if (start < 0) {
        set_selection(caret_, caret_);
        return 0;
      }
      size_t s = static_cast<size_t>(start);
      size_t e = end < 0 ? size : static_cast<size_t>(end);
      set_selection(std::min(s, size), std::min(e, size));
      return 0;
    }
    case em::kReplaceSel:
      if (wparam) remember_for_undo(false);
      // A null pointer counts as empty text and so deletes the selection. This works in a
      // read-only edit too, since that style is checked for user input and not here.
      replace_selection(lparam ? reinterpret_cast<const char*>(lparam) : "", false);
      return 0;
    case em::kCanUndo:
      return can_undo_ ? 1 : 0;
    case em::kUndo:
    case ui::msg::kUndo: {
      // Tested beforehand with undo()'s own conditions: can_undo_ stays true after an undo, so it
      // could not tell afterwards whether anything happened.
      bool could = can_undo_ && !read_only();
      undo();
      return could ? 1 : 0;
    }
    case em::kEmptyUndoBuffer:
      can_undo_ = typing_ = false;
      undo_text_.clear();
      return 0;
    case ui::msg::kCopy:
      copy();
      return 0;
    case ui::msg::kCut:
      cut();
      return 0;
    case ui::msg::kPaste:
      paste();
      return 0;
    case em::kLimitText:
      limit_ = wparam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wparam);
      return 0;
    case em::kGetLimitText:
      return static_cast<LResult>(limit_);
    case em::kSetReadOnly:
      // The arguments are the bits to remove, then the bits to add. The repaint is needed because
      // a read-only edit has another background.
      ui::modify_style(handle(), wparam ? 0 : es::kReadOnly, wparam ? es::kReadOnly : 0);
      invalidate();
      return 1;
    case em::kGetModify:
      return modified_ ? 1 : 0;
    case em::kSetModify:
      modified_ = wparam != 0;
      return 0;
    case em::kGetFirstVisibleLine:
      return first_line_;
    case em::kLineScroll:
      if (!(style() & es::kMultiLine)) return 0;
      // Both amounts are relative and may be negative. Characters become pixels by the average
      // width: 3 across at 7 pixels moves the view by 21.
      scroll_to(first_line_ + static_cast<int32_t>(lparam),
                x_offset_ + static_cast<int32_t>(static_cast<intptr_t>(wparam)) *
                                measure(handle(), font(), {}, text_rect()).char_width);
      return 1;
    case em::kScrollCaret:
      // The scrolling itself happens in sync_layout(), called from invalidate().
      reveal_caret_ = true;
      invalidate();
      return 1;
    case em::kLineFromChar: {
      auto at = static_cast<intptr_t>(wparam);
      size_t offset = at < 0 ? selection_start()
                             : std::min(static_cast<size_t>(at), ui::window_text(handle()).size());
      return line_of(line_starts(), offset);
    }
    case em::kLineIndex: {
      std::vector<size_t> starts = line_starts();
      auto line = static_cast<intptr_t>(wparam);
      if (line < 0) line = line_of(starts, caret_);
      // A line past the last gives -1, which cannot be mistaken for an offset.
      return line < static_cast<intptr_t>(starts.size())
                 ? static_cast<LResult>(starts[static_cast<size_t>(line)])
                 : -1;
    }
    case ui::msg::kVScroll:
    case ui::msg::kHScroll: {
      if (!(style() & es::kMultiLine)) return 0;
      EditView v = measure(handle(), font(), line_starts(), text_rect());
      bool down = message == ui::msg::kVScroll;
      // Built from the same limits sync_layout() gives the bars, so a drag or page step lands
      // where the bar shows it. An arrow moves one line down or one average character across.
      ui::ScrollRange range;
      range.max = down ? static_cast<int32_t>(v.starts.size()) - 1 : v.widest;
      range.page = static_cast<uint32_t>(down ? v.per_page : std::max(v.area.width(), 1));
      range.pos = down ? first_line_ : x_offset_;
      int32_t to =
          range.target(ui::low_word(wparam), down ? 1 : v.char_width, ui::high_word(wparam));
      if (down)
        scroll_to(to, x_offset_);
      else
        scroll_to(first_line_, to);
      return 0;
    }
    case ui::msg::kMouseWheel: {
      if (!(style() & es::kMultiLine)) return Control::on_message(message, wparam, lparam);
      // The cast brings back the sign of the turn. Fine wheels send parts of a notch, which add up
      // here: with 120 to a notch, -150 scrolls one notch and leaves -30 for the next message.
      wheel_rest_ += static_cast<int16_t>(ui::high_word(wparam));
      int32_t notches = wheel_rest_ / ui::kWheelDelta;
      wheel_rest_ -= notches * ui::kWheelDelta;
      // Turning away from the person (a positive turn) shows earlier lines.
      if (notches != 0) scroll_to(first_line_ - notches * ui::kWheelLines, x_offset_);
      return 0;
    }
    case em::kGetLineCount: {
      std::string text = ui::window_text(handle());
      return 1 + static_cast<LResult>(std::count(text.begin(), text.end(), '\n'));
    }
    case ui::msg::kChar: {
      // A character beyond U+FFFF comes as two units: the first waits for the second.
      const char32_t c = typed_.take(static_cast<uint32_t>(wparam));
      // Nothing to insert yet: the first half of a pair has been kept.
      if (c == 0) return 0;
      // The control characters of Ctrl+C, X, V, Z and A.
      switch (c) {
        case 0x03:
          copy();
          return 0;
        case 0x18:
          cut();
          return 0;
        case 0x16:
          paste();
          return 0;
        case 0x1A:
          undo();
          return 0;
        case 0x01:
          set_selection(0, ui::window_text(handle()).size());
          typing_ = false;
          return 0;
        default:
          break;
      }
      // Comes after the shortcuts, so copying and selecting all work in a read-only edit; cut(),
      // paste() and undo() make this check themselves.
      if (read_only()) return 0;
      if (c == 0x08) {  // Backspace
        // Without a selection, the character before the caret is selected first, so one deletion
        // path serves both cases. The snapshot follows, so undo restores the character selected.
        if (anchor_ == caret_) anchor_ = previous_char(ui::window_text(handle()), caret_);
        remember_for_undo(true);
        replace_selection("", true);
        return 0;
      }
      if (c == '\r') {
        if (style() & es::kMultiLine) {
          remember_for_undo(true);
          replace_selection("\r\n", true);
        }
        return 0;
      }
      // Other control characters, Tab and Escape among them, are not text and are dropped.
      if (c < 0x20 || c == 0x7F) return 0;
      std::string utf8;
      plat::append_utf8(utf8, c);
      remember_for_undo(true);
      replace_selection(utf8, true);
      return 0;
    }
    case ui::msg::kKeyDown: {
      std::string text = ui::window_text(handle());
      // The high bit of a key's state tells that it is down.
      bool shift = (ui::key_state(ui::vk::kShift) & 0x8000) != 0;
      bool control = (ui::key_state(ui::vk::kControl) & 0x8000) != 0;
      // These combinations are tested before the switch, where Shift+Delete would otherwise act as
      // a plain Delete.
      if (wparam == ui::vk::kInsert && control) {
        copy();
        return 0;
      }
      if (wparam == ui::vk::kInsert && shift) {
        paste();
        return 0;
      }
      if (wparam == ui::vk::kDelete && shift) {
        cut();
        return 0;
      }
      switch (wparam) {
        case ui::vk::kLeft:
          move_caret(previous_char(text, caret_), shift);
          break;
        case ui::vk::kRight:
          move_caret(next_char(text, caret_), shift);
          break;
        case ui::vk::kUp:
        case ui::vk::kDown:
          if (style() & es::kMultiLine) move_lines(wparam == ui::vk::kUp ? -1 : 1, shift);
          break;
        case ui::vk::kPrior:
        case ui::vk::kNext:
          if (style() & es::kMultiLine)
            move_lines((wparam == ui::vk::kPrior ? -1 : 1) * lines_per_page(), shift);
          break;
        case ui::vk::kHome:
          move_caret(0, shift);
          break;
        case ui::vk::kEnd:
          move_caret(text.size(), shift);
          break;
        case ui::vk::kDelete:
          if (read_only()) break;
          // As with Backspace, an empty selection is widened by one character, here forwards.
          // Unlike Backspace, each Delete is an undo step of its own.
          if (anchor_ == caret_) caret_ = next_char(text, caret_);
          remember_for_undo(false);
          replace_selection("", true);
          break;
        default:
          break;
      }
      return 0;
    }
    case ui::msg::kClear:
      if (read_only() || selection_start() == selection_end()) return 0;
      remember_for_undo(false);
      replace_selection("", true);
      return 0;
    case ui::msg::kLButtonDown:
      ui::set_focus(handle());
      return 0;
    case ui::msg::kSetFocus:
      // The selection shows only while the edit has focus, so gaining or losing it calls for a
      // repaint.
      invalidate();
      notify_parent(en::kSetFocus);
      return 0;
    case ui::msg::kKillFocus:
      invalidate();
      notify_parent(en::kKillFocus);
      return 0;
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

void Edit::paint(gfx::DeviceContext& dc) {
  Rect r = ui::client_rect(handle());
  bool enabled = ui::is_window_enabled(handle());
  Color back =
      gfx::system_color(enabled && !read_only() ? gfx::sys_color::Window : gfx::sys_color::BtnFace);
  dc.fill_solid_rect(r, back);
  if ((style() & ui::ws::kBorder) || (ui::window_ex_style(handle()) & ui::ws::kExClientEdge)) {
    dc.draw_edge(r, gfx::edge::Sunken, gfx::edge_side::Rect | gfx::edge_side::Adjust);
  }
  r.inflate_by(-2, -1);
  std::string text = ui::window_text(handle());
  // One star for each character, not each byte. Selection offsets no longer fit this text, which
  // is why the inversion below leaves passwords out.
  if (style() & es::kPassword) text.assign(char_count(text), '*');
  dc.set_bk_mode(gfx::BkMode::Transparent);
  dc.set_text_color(text_color());
  int32_t line_height = dc.text_metrics().height;
  bool focused = ui::focus_window() == handle();
  // Lines split at "\n" (after any carriage returns); the selection is shown inverted while the
  // edit has focus. A multi-line edit shows its lines from the first visible one, moved left by its
  // offset.
  bool multi = (style() & es::kMultiLine) != 0;
  // Text moved left by x_offset_, or a last line that fits in part, would otherwise be drawn over
  // the border.
  if (multi) dc.intersect_clip_rect(r);
  size_t line_start = 0;
  int32_t line_index = 0;
  int32_t y = r.top;
  r.left -= multi ? x_offset_ : 0;
  // The equal case lets an empty last line, or empty text, have its turn; the loop then ends at
  // the break for a missing "\n".
  while (line_start <= text.size()) {
    // Lines above the view are counted but neither measured nor drawn, and y stays at the top
    // until the first visible line.
    if (multi && line_index < first_line_) {
      size_t skip = text.find('\n', line_start);
      if (skip == std::string::npos) break;
      line_start = skip + 1;
      ++line_index;
      continue;
    }
    if (multi && y >= r.bottom) break;
    size_t nl = text.find('\n', line_start);
    size_t line_end = nl == std::string::npos ? text.size() : nl;
    size_t shown_end = break_start(text, line_start, line_end);
    std::string_view line(text.data() + line_start, shown_end - line_start);
    dc.text_out({r.left, y}, line);
    // The part of the selection on this line: a selection from 2 to 8 on a line shown from 4 to 10
    // gives 4 to 8. Where they do not meet, s is not below e and nothing is inverted.
    size_t s = std::max(selection_start(), line_start), e = std::min(selection_end(), shown_end);
    if (focused && s < e && !(style() & es::kPassword)) {
      // Both edges come from measuring the text before them, so the inverted box fits letters of
      // any width.
      int32_t x0 = r.left + dc.text_extent(line.substr(0, s - line_start)).cx;
      int32_t x1 = r.left + dc.text_extent(line.substr(0, e - line_start)).cx;
      dc.invert_rect(Rect{x0, y, x1, y + line_height});
    }
    if (nl == std::string::npos || !multi) break;
    line_start = nl + 1;
    ++line_index;
    y += line_height;
  }
}

}  // namespace plat::ctl
