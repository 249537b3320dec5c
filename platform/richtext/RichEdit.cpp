/*
 * Implements a rich-edit window: a registry maps window handles to objects, and proc() passes
 * messages to on_message(), which edits, selects, transfers or paints. Edits by key, paste or
 * replace-selection run through change(), which saves an undo step, replaces the range, marks the
 * layout stale and notifies the parent. Layout is lazy: stale() sets a flag, and layout() rebuilds
 * lines_ and widths_ when a method next needs them. After a change of text or selection the order
 * is reveal_caret(), then place_caret(), because the caret's pixel position depends on
 * first_line_. Notifications come last, when the object's state is complete, since the parent may
 * send messages back.
 */
#include "platform/richtext/RichEdit.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/base/Utf8.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextMetrics.h"
#include "platform/richtext/Rtf.h"
#include "platform/ui/Caret.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::richtext {
namespace {

using ui::LParam;
using ui::LResult;
using ui::WParam;

constexpr int32_t kMargin = 1;          // pixels between the border and the text
constexpr int32_t kStreamChunk = 4096;  // bytes a stream callback moves at a time
constexpr size_t kUndoLevels = 100;
// Undo keeps whole states: past this many characters in all, the oldest steps go.
constexpr int64_t kUndoCharacters = 4'000'000;
// 720 twips are 48 pixels at 96 to the inch, the grid used where a paragraph has no further tab
// stop of its own.
constexpr int32_t kDefaultTabTwips = 720;
// 24 pixels between a bullet and its text.
constexpr int32_t kBulletIndentTwips = 360;
constexpr uint32_t kGetDlgCodeAnswer =
    0x0001 | 0x0002 | 0x0004 | 0x0080;  // arrows, tab, all keys, chars

// Owns the control objects by window. The mutex guards the map alone, not the objects, so a
// message handler may send messages that come back to proc() without a deadlock.
struct Objects {
  std::mutex mutex;
  std::unordered_map<Handle, std::unique_ptr<RichEdit>> by_window;
};
Objects& objects() {
  static Objects o;
  return o;
}

// Converts at 96 pixels and 1440 twips to the inch, rounding to the nearest pixel symmetrically
// around zero: 200 gives 19920 / 1440 = 13, and -360 gives -24.
int32_t twips_to_pixels(int32_t twips) { return (twips * 96 + (twips >= 0 ? 720 : -720)) / 1440; }

gfx::Font font_of(const CharStyle& s) {
  // A tiny height could round to 0 pixels, so at least 1 is asked for.
  gfx::Font f = gfx::Font::named(
      s.face, -std::max(1, twips_to_pixels(s.height)),
      (s.effects & cfe::kBold) ? gfx::font_weight::Bold : gfx::font_weight::Normal);
  f.italic = (s.effects & cfe::kItalic) != 0;
  f.underline = (s.effects & cfe::kUnderline) != 0;
  f.strike_out = (s.effects & cfe::kStrikeOut) != 0;
  f.charset = s.charset;
  return f;
}

// Registers the format on the first call and keeps its number for later ones.
uint32_t rtf_clipboard_format() {
  static const uint32_t format = ui::register_clipboard_format("Rich Text Format");
  return format;
}

// Everything above ASCII counts as a word character, so accented letters do not split a word;
// non-ASCII punctuation counts too.
bool is_word_char(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
         c == U'_' || c > 0x7F;
}

// Folds ASCII letters alone: a search without case still tells "É" from "é".
char32_t fold(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + 32 : c; }

}  // namespace

void register_rich_edit() {
  static std::once_flag once;
  std::call_once(once, [] {
    ui::WindowClass c;
    c.name = kClassName;
    c.style = ui::cs::kDblClks;
    c.proc = &RichEdit::proc;
    c.cursor = ui::load_system_cursor(ui::idc::kIBeam);
    ui::register_class(c);
  });
}

// Text in the default style is drawn in the system's window text colour, since the automatic bit
// overrides the stored colour.
RichEdit::RichEdit(Handle window) : handle_(window) { default_style_.effects = cfe::kAutoColor; }

RichEdit::~RichEdit() = default;

// The pointer is used after the lock is released. It stays good until the window's kNcDestroy
// message takes the object out of the map.
RichEdit* RichEdit::from_handle(Handle window) {
  Objects& o = objects();
  std::lock_guard lock(o.mutex);
  auto it = o.by_window.find(window);
  return it == o.by_window.end() ? nullptr : it->second.get();
}

LResult RichEdit::proc(Handle window, uint32_t message, WParam wparam, LParam lparam) {
  // The object is made here, so messages that reach the window earlier find none and get the
  // default handling below.
  if (message == ui::msg::kNcCreate) {
    auto object = std::make_unique<RichEdit>(window);
    Objects& o = objects();
    std::lock_guard lock(o.mutex);
    o.by_window[window] = std::move(object);
    return 1;
  }
  RichEdit* self = from_handle(window);
  if (self == nullptr) return ui::default_window_proc(window, message, wparam, lparam);
  if (message == ui::msg::kNcDestroy) {
    // The object leaves the map under the lock but is destroyed when this block ends, after the
    // default handling and with the mutex free. Its destructor therefore cannot block on the
    // registry.
    std::unique_ptr<RichEdit> gone;
    {
      Objects& o = objects();
      std::lock_guard lock(o.mutex);
      auto it = o.by_window.find(window);
      gone = std::move(it->second);
      o.by_window.erase(it);
    }
    return ui::default_window_proc(window, message, wparam, lparam);
  }
  return self->on_message(message, wparam, lparam);
}

// --- selection and notifications ---

void RichEdit::set_selection(int32_t anchor, int32_t caret) {
  int32_t a = doc_.clamp(anchor);
  int32_t c = doc_.clamp(caret);
  // A format chosen at a bare caret lasts while the caret stays put; setting the same selection
  // again keeps it.
  if (a != anchor_ || c != caret_) pending_style_.reset();
  anchor_ = a;
  caret_ = c;
  // Ends the run of typing, so the next character typed starts an undo step of its own.
  typing_ = false;
  reveal_caret();
  place_caret();
  // A new selection changes what is highlighted, not where the lines break.
  repaint();
  notify_selection();
}

void RichEdit::notify_selection() {
  CharRange now{selection_start(), selection_end()};
  // The ordered ends are compared, so swapping anchor and caret over the same range is not
  // reported.
  if (now.min == last_notified_.min && now.max == last_notified_.max) return;
  // Recorded even when the parent has not asked for the event, so turning the event on later does
  // not report an old selection.
  last_notified_ = now;
  if (!(event_mask_ & enm::kSelChange)) return;
  SelChange n;
  n.header.from = handle_;
  n.header.id_from = ui::window_id(handle_);
  n.header.code = en::kSelChange;
  n.range = now;
  n.type = now.min == now.max ? 0 : 1;
  ui::send_message(ui::parent_of(handle_), ui::msg::kNotify, n.header.id_from,
                   reinterpret_cast<LParam>(&n));
}

void RichEdit::notify_change() {
  if (!(event_mask_ & enm::kChange)) return;
  Handle parent = ui::parent_of(handle_);
  if (parent == kNullHandle) return;
  ui::send_message(parent, ui::msg::kCommand,
                   ui::make_wparam(static_cast<uint32_t>(ui::window_id(handle_)), en::kChange),
                   static_cast<LParam>(handle_));
}

// Gives the character whose box holds the point, or -1. It differs from pos_from_point(), which
// gives the nearest caret position even for points outside the text.
int32_t RichEdit::char_at_point(Point p) {
  int32_t pos = pos_from_point(p);
  layout();
  if (lines_.empty()) return -1;
  // A point above or below the lines finds its place on the nearest line, yet lies on no
  // character of it.
  const int32_t top_offset =
      first_line_ < static_cast<int32_t>(lines_.size()) ? lines_[first_line_].top - kMargin : 0;
  const int32_t y = p.y + top_offset;
  if (y < lines_.front().top || y >= lines_.back().top + lines_.back().height) return -1;
  // The caret position is the nearer edge of a character: the character under the point lies
  // before the caret when the point is left of the caret's place.
  if (pos > 0 && point_of(pos).x > p.x) --pos;
  if (pos >= doc_.length() || doc_.text()[pos] == RichDocument::kParagraphMark) return -1;
  const Point at = point_of(pos);
  // A point in the indent or past the last character of a line fails this test.
  if (p.x < at.x || p.x >= at.x + char_width(pos)) return -1;
  return pos;
}

// Reports a mouse message over link text and returns true when the parent answers nonzero, which
// makes the caller drop its own handling.
bool RichEdit::notify_link(uint32_t message, WParam wparam, LParam lparam) {
  if (!(event_mask_ & enm::kLink)) return false;
  const int32_t pos = char_at_point(ui::point_of(lparam));
  if (pos < 0 || !(doc_.char_style_at(pos).effects & cfe::kLink)) return false;
  // The reported range is the whole unbroken run of link characters, even where other formatting
  // changes inside it.
  int32_t first = pos;
  int32_t last = pos + 1;
  while (first > 0 && (doc_.char_style_at(first - 1).effects & cfe::kLink)) --first;
  while (last < doc_.length() && (doc_.char_style_at(last).effects & cfe::kLink)) ++last;
  EnLink n;
  n.header.from = handle_;
  n.header.id_from = ui::window_id(handle_);
  n.header.code = en::kLink;
  n.message = message;
  n.wparam = wparam;
  n.lparam = lparam;
  n.range = {first, last};
  Handle parent = ui::parent_of(handle_);
  if (parent == kNullHandle) return false;
  return ui::send_message(parent, ui::msg::kNotify, n.header.id_from,
                          reinterpret_cast<LParam>(&n)) != 0;
}

CharStyle RichEdit::insertion_style() const {
  // The order matters: a format set at the caret wins, then an empty text uses the default, then
  // the neighbouring text decides.
  if (pending_style_) return *pending_style_;
  if (doc_.length() == 0) return default_style_;
  int32_t s = selection_start();
  // Typing over a selection takes the first selected character's look; else the one before.
  if (selection_end() > s) return doc_.char_style_at(s);
  return doc_.char_style_at(s > 0 ? s - 1 : 0);
}

// --- changes ---

bool RichEdit::allowed(uint32_t message, WParam wparam, LParam lparam, int32_t start, int32_t end) {
  // Protected text may change only when the parent lets it.
  bool touches = false;
  int32_t from = start == end ? std::max(0, start - 1) : start;
  int32_t to = start == end ? std::min(doc_.length(), end + 1) : end;
  // Typing at the outer edge of a protected run is free; between two protected characters it
  // counts as an edit of the run. A non-empty range counts as soon as one character in it is
  // protected.
  if (start == end) {
    // An insertion between two protected characters edits the protected run.
    touches = start > 0 && start < doc_.length() &&
              (doc_.char_style_at(start - 1).effects & cfe::kProtected) &&
              (doc_.char_style_at(start).effects & cfe::kProtected);
  } else {
    for (int32_t i = from; i < to && !touches; ++i) {
      touches = (doc_.char_style_at(i).effects & cfe::kProtected) != 0;
    }
  }
  if (!touches) return true;
  // A parent that has not asked for the event cannot give leave, so the edit is refused.
  if (!(event_mask_ & enm::kProtected)) return false;
  ProtectedEdit n;
  n.header.from = handle_;
  n.header.id_from = ui::window_id(handle_);
  n.header.code = en::kProtected;
  n.message = message;
  n.wparam = wparam;
  n.lparam = lparam;
  n.range = {start, end};
  // An answer of zero permits the edit.
  return ui::send_message(ui::parent_of(handle_), ui::msg::kNotify, n.header.id_from,
                          reinterpret_cast<LParam>(&n)) == 0;
}

// Saves the state as it is before a change, so it must run before doc_ is touched. Typing "abc"
// keeps one step, the state before "a".
void RichEdit::remember_for_undo(bool typing) {
  // The test for an empty list matters after kSetText, which clears the steps but leaves typing_
  // as it was. Returning early leaves redo_ alone, which the step that began the run has already
  // emptied.
  if (typing && typing_ && !undo_.empty()) return;  // a run of typing is one step
  undo_.push_back({doc_, anchor_, caret_, ++last_step_number_});
  if (undo_.size() > kUndoLevels) undo_.erase(undo_.begin());
  int64_t kept = 0;
  for (const UndoStep& step : undo_) kept += step.doc.length();
  // With three steps of 1,500,000 characters, 4,500,000 are kept, so the oldest goes and 3,000,000
  // remain. The newest step stays however large it is.
  while (undo_.size() > 1 && kept > kUndoCharacters) {
    kept -= undo_.front().doc.length();
    undo_.erase(undo_.begin());
  }
  // The undone states followed from a text that is now changing another way, so they can no longer
  // be redone.
  redo_.clear();
  typing_ = typing;
}

// Replaces [start, end) and returns false, with nothing changed, when the edit is refused.
// Protection is not checked here: type_char(), key_down() and paste() call allowed() first.
bool RichEdit::change(int32_t start, int32_t end, const RichDocument& with, bool by_user,
                      bool undoable) {
  start = doc_.clamp(start);
  end = std::max(start, doc_.clamp(end));
  // The read-only style stops the user's edits; messages that pass by_user as false still get
  // through.
  if (by_user && (ui::window_style(handle_) & es::kReadOnly)) return false;
  // The limit refuses what would pass it.
  int64_t new_length = int64_t{doc_.length()} - (end - start) + with.length();
  if (new_length > limit_ && with.length() > 0) return false;
  if (undoable) {
    // One character put in at a bare caret counts as typing and may join the current step; other
    // edits get their own.
    remember_for_undo(by_user && with.length() == 1 && end == start);
  } else {
    typing_ = false;
  }
  doc_.replace(start, end, with);
  modified_ = true;
  pending_style_.reset();
  // The caret lands after the inserted text: 4 characters put in at 2 leave it at 6.
  int32_t at = start + with.length();
  anchor_ = caret_ = at;
  // The layout must be flagged before reveal_caret(), which would otherwise search the old lines.
  stale();
  reveal_caret();
  place_caret();
  notify_change();
  notify_selection();
  return true;
}

// Serves undo and redo alike, depending on which list is given as the source. The present state
// goes to the other list, so the move can be reversed.
void RichEdit::restore(std::vector<UndoStep>& from, std::vector<UndoStep>& to) {
  if (from.empty()) return;
  UndoStep step = std::move(from.back());
  from.pop_back();
  // The step moves to the other side under its own number.
  to.push_back({doc_, anchor_, caret_, step.number});
  doc_ = std::move(step.doc);
  // Clamped after doc_ is replaced, because clamp() measures against the current document.
  anchor_ = doc_.clamp(step.anchor);
  caret_ = doc_.clamp(step.caret);
  typing_ = false;
  modified_ = true;
  stale();
  reveal_caret();
  place_caret();
  notify_change();
  notify_selection();
}

// Inserts one character or, for 8, deletes. Cut and clear also call it with 8, so their deletions
// pass the same protection and read-only checks as a key press.
void RichEdit::type_char(char32_t c) {
  int32_t s = selection_start();
  int32_t e = selection_end();
  // A selection is removed whole; a bare caret takes the character before it, and at the start of
  // the text nothing happens.
  if (c == 8) {  // Backspace
    if (s == e) {
      if (s == 0) return;
      --s;
    }
    if (!allowed(ui::msg::kChar, c, 0, s, e)) return;
    change(s, e, RichDocument{}, true, true);
    return;
  }
  if (c == U'\n') c = U'\r';
  // Control characters, such as those that Ctrl with a letter produces, are dropped; only Enter
  // and Tab go into the text.
  if (c < 0x20 && c != U'\r' && c != U'\t') return;
  if (!allowed(ui::msg::kChar, c, 0, s, e)) return;
  RichDocument inserted;
  // Taken before change(), which discards the pending style and moves the selection.
  CharStyle style = insertion_style();
  // The character and, after Enter, the new paragraph take the format of the paragraph typed
  // in, as the empty line after the text's last mark has it too.
  inserted.append(c, style, doc_.para_style_at(s));
  inserted.set_closing_para(doc_.para_style_at(s));
  change(s, e, inserted, true, true);
}

namespace {

// What a character counts as where Ctrl+Left and Ctrl+Right move by words: a blank (spaces, tabs
// and paragraph ends), a letter or digit of a word, or a mark of its own kind (punctuation).
enum class WordKind { kBlank, kWord, kMark };

WordKind KindOf(char32_t c) {
  // The no-break space (0xA0) must be tested before is_word_char(), which would accept it as being
  // above 0x7F.
  if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0xA0) return WordKind::kBlank;
  if (is_word_char(c)) return WordKind::kWord;
  return WordKind::kMark;
}

}  // namespace

// In "foo, bar" the stops from the end are 5, 3 and 0: the comma is a run of its own.
int32_t RichEdit::word_left(int32_t from) const {
  const std::u32string& text = doc_.text();
  int32_t at = std::clamp<int32_t>(from, 0, static_cast<int32_t>(text.size()));
  // Back over the blanks before the caret, then over the word (or run of marks) before them.
  while (at > 0 && KindOf(text[static_cast<size_t>(at - 1)]) == WordKind::kBlank) --at;
  if (at == 0) return 0;
  const WordKind kind = KindOf(text[static_cast<size_t>(at - 1)]);
  while (at > 0 && KindOf(text[static_cast<size_t>(at - 1)]) == kind) --at;
  return at;
}

// In "foo, bar" the stops from 0 are 3, 5 and 8. Starting on a blank skips the blanks alone.
int32_t RichEdit::word_right(int32_t from) const {
  const std::u32string& text = doc_.text();
  const int32_t end = static_cast<int32_t>(text.size());
  int32_t at = std::clamp<int32_t>(from, 0, end);
  // Past the rest of the word (or run of marks) at the caret, then past the blanks after it: to
  // the start of the next word.
  if (at < end) {
    const WordKind kind = KindOf(text[static_cast<size_t>(at)]);
    if (kind != WordKind::kBlank) {
      while (at < end && KindOf(text[static_cast<size_t>(at)]) == kind) ++at;
    }
  }
  while (at < end && KindOf(text[static_cast<size_t>(at)]) == WordKind::kBlank) ++at;
  return at;
}

void RichEdit::key_down(uint32_t key) {
  // A negative key state means that the key is held down.
  bool shift = ui::key_state(ui::vk::kShift) < 0;
  bool control = ui::key_state(ui::vk::kControl) < 0;
  int32_t s = selection_start();
  int32_t e = selection_end();
  // With Shift the anchor stays and the selection stretches; without it both ends go to the
  // target. Targets such as caret_ - 1 may fall outside the text, and set_selection() clamps them.
  auto move = [&](int32_t to) { set_selection(shift ? anchor_ : to, to); };
  switch (key) {
    case ui::vk::kLeft:
      // With Ctrl the caret moves by words, the selection growing or shrinking with it.
      if (control) return move(word_left(caret_));
      // Without Shift an arrow first collapses a selection to the edge on its side and does not
      // move further.
      if (!shift && s != e) return set_selection(s, s);
      return move(caret_ - 1);
    case ui::vk::kRight:
      if (control) return move(word_right(caret_));
      if (!shift && s != e) return set_selection(e, e);
      return move(caret_ + 1);
    case ui::vk::kHome:
    case ui::vk::kEnd: {
      if (control) return move(key == ui::vk::kHome ? 0 : doc_.length());
      layout();
      for (const Line& line : lines_) {
        // A caret at a line's end belongs to the next line, except on the last one, which has no
        // next.
        if (caret_ >= line.start && (caret_ < line.end || &line == &lines_.back())) {
          int32_t end = line.end;
          // End stops before the paragraph mark; past it the caret would be on the next line.
          if (end > line.start && end <= doc_.length() && doc_.text()[end - 1] == U'\r') --end;
          return move(key == ui::vk::kHome ? line.start : end);
        }
      }
      return;
    }
    case ui::vk::kUp:
    case ui::vk::kDown: {
      Point p = point_of(caret_);
      layout();
      int32_t height = lines_.empty() ? 16 : lines_.front().height;
      p.y += key == ui::vk::kUp ? -height : height;
      if (p.y < kMargin) return move(0);
      return move(pos_from_point({p.x, p.y + 1}));
    }
    case ui::vk::kDelete: {
      // With nothing selected the key takes the character after the caret.
      if (s == e) {
        if (s >= doc_.length()) return;
        ++e;
      }
      if (shift) {
        // Shift+Delete cuts. copy() looks at the real selection, not at the widened e, so a bare
        // caret cuts nothing.
        if (copy()) type_char(8);
        return;
      }
      if (!allowed(ui::msg::kKeyDown, key, 0, s, e)) return;
      change(s, e, RichDocument{}, true, true);
      return;
    }
    default:
      break;
  }
  if (!control) return;
  switch (key) {
    case 'A':
      set_selection(0, doc_.length());
      return;
    case 'C':
    case ui::vk::kInsert:
      copy();
      return;
    case 'X':
      // The deletion depends on copy() having worked, so text is not lost when the clipboard
      // cannot be opened.
      if (copy() && s != e) type_char(8);
      return;
    case 'V':
      paste();
      return;
    case 'Z':
      restore(undo_, redo_);
      return;
    case 'Y':
      restore(redo_, undo_);
      return;
    default:
      return;
  }
}

// Puts the selection on the clipboard as RTF and as plain text. It returns false without touching
// the clipboard when nothing is selected or the clipboard will not open.
bool RichEdit::copy() {
  int32_t s = selection_start();
  int32_t e = selection_end();
  if (s == e) return false;
  if (!ui::open_clipboard(handle_)) return false;
  ui::empty_clipboard();
  std::string rtf = write_rtf(doc_.slice(s, e));
  ui::set_clipboard_data(rtf_clipboard_format(), std::vector<uint8_t>(rtf.begin(), rtf.end()));
  std::string text = doc_.text_utf8(s, e);
  std::string with_crlf;
  // Paragraph marks are a lone "\r" in the document and become "\r\n" here. Going byte by byte is
  // sound, since "\r" cannot occur inside a longer UTF-8 sequence.
  for (char c : text) {
    with_crlf += c;
    if (c == '\r') with_crlf += '\n';
  }
  ui::set_clipboard_text(with_crlf);
  ui::close_clipboard();
  return true;
}

// Prefers RTF and falls back to plain text when there is none or it cannot be read. Both are
// fetched at once so the clipboard is closed before any parsing.
void RichEdit::paste() {
  int32_t s = selection_start();
  int32_t e = selection_end();
  std::optional<RichDocument> inserted;
  if (!ui::open_clipboard(handle_)) return;
  ui::ClipboardData data = ui::get_clipboard_data(rtf_clipboard_format());
  std::optional<std::string> text = ui::clipboard_text();
  ui::close_clipboard();
  if (auto* bytes = std::get_if<std::vector<uint8_t>>(&data)) {
    try {
      inserted =
          read_rtf(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    } catch (const RtfError&) {
      inserted.reset();  // take the plain text instead
    }
  }
  if (!inserted) {
    if (!text) return;
    inserted.emplace();
    // Must come before replace(), which gives the new text the paragraph style at its start; in an
    // empty document that is the closing style.
    inserted->set_closing_para(doc_.para_style_at(s));
    inserted->replace(0, 0, *text, insertion_style());
  }
  if (!allowed(ui::msg::kPaste, 0, 0, s, e)) return;
  change(s, e, *inserted, true, true);
}

// --- transfer ---

namespace {

// Whether a stream's bytes open as RTF does, past any white space before it.
bool StartsAsRtf(std::string_view bytes) {
  // isspace() needs a value in the unsigned char range, hence the cast. When all bytes are blank,
  // start equals the size, and substr() gives an empty string.
  size_t start = 0;
  while (start < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[start]))) ++start;
  return bytes.substr(start, 5) == "{\\rtf";
}

}  // namespace

// Gathers all the bytes before parsing, so a callback error or unreadable RTF leaves the document
// as it was.
bool RichEdit::stream_in(uint32_t flags, EditStream* stream) {
  if (stream == nullptr || stream->callback == nullptr) return false;
  std::string bytes;
  std::vector<uint8_t> chunk(kStreamChunk);
  while (true) {
    int32_t done = 0;
    uint32_t error = stream->callback(stream->cookie, chunk.data(), kStreamChunk, &done);
    if (error != 0) {
      stream->error = error;
      return false;
    }
    // The callback ends the stream by delivering nothing.
    if (done <= 0) break;
    // The count comes from the callback, so it is held to the size of the chunk.
    bytes.append(reinterpret_cast<const char*>(chunk.data()), std::min(done, kStreamChunk));
  }
  RichDocument inserted;
  bool cut_short = false;
  if ((flags & sf::kRtf) && !bytes.empty() && !StartsAsRtf(bytes)) {
    // A text that is no RTF at all (a plain text under the name of a rich one) is taken as
    // plain text, as a rich-edit control reads it: its words are shown, never dropped.
    flags &= ~sf::kRtf;
  }
  if (flags & sf::kRtf) {
    try {
      // A text cut short gives what it holds, as a rich-edit control takes it.
      inserted = read_rtf_to_its_end(bytes, cut_short);
    } catch (const RtfError&) {
      stream->error = 1;  // the text stays as it was
      return false;
    }
  } else {
    inserted.replace(0, 0, bytes, flags & sf::kSelection ? insertion_style() : default_style_);
  }
  // Tested on the incoming text alone, because it may replace everything; for a selection,
  // change() also weighs it together with the text that stays.
  if (inserted.length() > limit_) {
    stream->error = 1;
    return false;
  }
  // A text cut short still counts as success; the caller learns of it from this code alone.
  stream->error = cut_short ? kStreamEndedEarly : 0;
  if (flags & sf::kSelection) {
    // Passed as not by the user, so a read-only control accepts it, yet it can be undone.
    change(selection_start(), selection_end(), inserted, false, true);
    return true;
  }
  // Replacing everything starts afresh: no undo, not modified, caret at the start, shown.
  doc_ = std::move(inserted);
  undo_.clear();
  redo_.clear();
  typing_ = false;
  modified_ = false;
  pending_style_.reset();
  anchor_ = caret_ = 0;
  first_line_ = 0;
  stale();
  place_caret();
  notify_change();
  notify_selection();
  return true;
}

bool RichEdit::stream_out(uint32_t flags, EditStream* stream) {
  if (stream == nullptr || stream->callback == nullptr) return false;
  int32_t s = 0, e = doc_.length();
  if (flags & sf::kSelection) {
    s = selection_start();
    e = selection_end();
  }
  std::string bytes;
  if (flags & sf::kRtf) {
    bytes = write_rtf(doc_.slice(s, e));
  } else {
    for (char c : doc_.text_utf8(s, e)) {
      bytes += c;
      if (c == '\r') bytes += '\n';
    }
  }
  size_t at = 0;
  stream->error = 0;
  // Offers at most kStreamChunk bytes at a time and advances by what was taken: 10000 bytes taken
  // in full go as 4096, 4096 and 1808. An empty text makes no call.
  while (at < bytes.size()) {
    int32_t count = static_cast<int32_t>(std::min<size_t>(kStreamChunk, bytes.size() - at));
    int32_t done = 0;
    uint32_t error = stream->callback(stream->cookie, reinterpret_cast<uint8_t*>(bytes.data() + at),
                                      count, &done);
    if (error != 0) {
      stream->error = error;
      return false;
    }
    // Stopping this way is not an error: the function still returns true with error 0.
    if (done <= 0) break;  // the receiver takes no more
    at += static_cast<size_t>(std::min(done, count));
  }
  return true;
}

// Returns the start of the match and fills found, or returns -1 and leaves found at {-1, -1}. An
// empty search text finds nothing.
int32_t RichEdit::find(uint32_t flags, FindTextEx* request) {
  if (request == nullptr || request->text == nullptr) return -1;
  request->found = {-1, -1};
  std::u32string needle;
  std::string_view utf8(request->text);
  size_t at = 0;
  char32_t cp = 0;
  while (next_utf8(utf8, at, cp)) needle.push_back(cp == U'\n' ? U'\r' : cp);
  if (needle.empty()) return -1;
  const std::u32string& hay = doc_.text();
  int32_t from = doc_.clamp(request->range.min);
  int32_t to = request->range.max < 0 ? doc_.length() : doc_.clamp(request->range.max);
  bool down = (flags & fr::kDown) != 0;
  // The range may be given with its ends in either order; the direction comes from the flag alone.
  int32_t lo = std::min(from, to), hi = std::max(from, to);
  int32_t n = static_cast<int32_t>(needle.size());
  // Needs i + n to lie within the text, which both loops below ensure by staying under hi.
  auto matches = [&](int32_t i) {
    for (int32_t k = 0; k < n; ++k) {
      char32_t a = hay[i + k], b = needle[k];
      if (!(flags & fr::kMatchCase)) {
        a = fold(a);
        b = fold(b);
      }
      if (a != b) return false;
    }
    // The neighbours are looked up in the whole text, even outside the range searched: "cat" in
    // "cats" fails because of the "s".
    if (flags & fr::kWholeWord) {
      if (i > 0 && is_word_char(hay[i - 1])) return false;
      if (i + n < static_cast<int32_t>(hay.size()) && is_word_char(hay[i + n])) return false;
    }
    return true;
  };
  if (down) {
    for (int32_t i = lo; i + n <= hi; ++i) {
      if (matches(i)) {
        request->found = {i, i + n};
        return i;
      }
    }
  } else {
    // When the range is shorter than the search text, i starts below lo and the loop does not run.
    for (int32_t i = hi - n; i >= lo; --i) {
      if (matches(i)) {
        request->found = {i, i + n};
        return i;
      }
    }
  }
  return -1;
}

// --- layout and drawing ---

void RichEdit::stale() {
  layout_stale_ = true;
  repaint();
}

void RichEdit::repaint() {
  // No erasing is asked for, since paint() fills the whole background itself.
  if (ui::is_window(handle_)) ui::invalidate_rect(handle_, nullptr, false);
}

// Reads the table that layout() fills, so the layout must be current.
int32_t RichEdit::char_width(int32_t pos) { return widths_[pos]; }

// Rebuilds the widths and lines from the document and the window's width. It first measures
// characters by style run, then breaks each paragraph into lines, with y growing from kMargin.
// Line tops are in document pixels; scrolling is applied by the callers.
void RichEdit::layout() {
  if (!layout_stale_) return;
  layout_stale_ = false;
  lines_.clear();
  widths_.assign(doc_.length(), 0);
  gfx::DeviceContext dc;
  const std::u32string& text = doc_.text();
  // Widths, one run of one style at a time.
  std::vector<int32_t> ascents(doc_.length(), 0), heights(doc_.length(), 0);
  for (int32_t i = 0; i < doc_.length();) {
    const CharStyle& s = doc_.char_style_at(i);
    int32_t j = i;
    while (j < doc_.length() && doc_.char_style_at(j) == s) ++j;
    dc.select_font(font_of(s));
    gfx::TextMetrics tm = dc.text_metrics();
    std::string run;
    for (int32_t k = i; k < j; ++k) {
      char32_t c = text[k];
      // Breaks and tabs are measured as a space so that the run keeps one width for each character
      // and the indexes below match.
      append_utf8(run, (c == U'\r' || c == U'\t' || c == U'\v') ? U' ' : c);
    }
    std::vector<int32_t> w = dc.char_widths(run);
    for (int32_t k = i; k < j; ++k) {
      widths_[k] = (k - i) < static_cast<int32_t>(w.size()) ? w[k - i] : 0;
      // Breaks take no room; the width of a tab is set later, when its place on the line is known.
      if (text[k] == U'\r' || text[k] == U'\v') widths_[k] = 0;
      ascents[k] = tm.ascent;
      heights[k] = tm.height;
    }
    i = j;
  }
  // The default font's metrics give a height to lines that hold no characters.
  dc.select_font(font_of(default_style_));
  gfx::TextMetrics base = dc.text_metrics();
  Rect client = ui::client_rect(handle_);
  int32_t width = std::max(1, client.width() - 2 * kMargin);
  int32_t y = kMargin;
  int32_t pos = 0;
  // The loop runs at least once, so an empty document still gets one line for the caret.
  do {
    int32_t pb = 0, pe = 0;
    doc_.paragraph_bounds(pos, &pb, &pe);
    const ParaStyle& para = doc_.para_style_at(pos);
    int32_t indent = twips_to_pixels(para.start_indent) +
                     (para.numbering ? twips_to_pixels(kBulletIndentTwips) : 0);
    // The offset applies from the second line on. With a bullet, start_indent 0 and offset 360,
    // the first line begins at 24 pixels and the rest at 48.
    int32_t rest_indent = twips_to_pixels(para.start_indent + para.offset) +
                          (para.numbering ? twips_to_pixels(kBulletIndentTwips) : 0);
    int32_t right = width - twips_to_pixels(para.right_indent);
    bool first = true;
    int32_t ls = pb;
    do {
      int32_t left = first ? indent : rest_indent;
      int32_t x = left;
      int32_t k = ls;
      int32_t last_space = -1;
      while (k < pe) {
        char32_t c = text[k];
        int32_t w = widths_[k];
        if (c == U'\t') {
          int32_t next = 0;
          // Takes the first stop in the list that lies beyond x. Stops count from the text's left
          // edge, not from the indent.
          for (int32_t tab : para.tabs) {
            if (twips_to_pixels(tab) > x) {
              next = twips_to_pixels(tab);
              break;
            }
          }
          if (next == 0) {
            // Goes to the next multiple of 48 pixels: from x = 50 that is 96, so the tab is 46
            // wide.
            int32_t step = std::max(1, twips_to_pixels(kDefaultTabTwips));
            next = (x / step + 1) * step;
          }
          w = next - x;
          // Stored so that painting and caret placement see the same width. A tab carried to the
          // next line is measured again there.
          widths_[k] = w;
        }
        if (c == U'\r' || c == U'\v') {
          ++k;
          if (c == U'\v') break;
          continue;
        }
        // A line breaks after its last space, or inside the word when it has none. Requiring k >
        // ls gives every line at least one character, so the loop ends even in a window narrower
        // than a letter.
        if (x + w > right && k > ls) {
          if (c == U' ') {
            ++k;  // a space at the break hangs past the edge
            while (k < pe && text[k] == U' ') ++k;
          } else if (last_space >= ls) {
            k = last_space + 1;
          }
          break;
        }
        if (c == U' ') last_space = k;
        x += w;
        ++k;
      }
      Line line;
      line.start = ls;
      line.end = k;
      line.top = y;
      line.first_of_paragraph = first;
      int32_t ascent = 0, descent = 0;
      // Ascent and descent are maximized apart, since a line with mixed fonts shares one baseline:
      // parts 12 + 3 and 10 + 5 need a height of 17, not 15.
      for (int32_t i = ls; i < k; ++i) {
        ascent = std::max(ascent, ascents[i]);
        descent = std::max(descent, heights[i] - ascents[i]);
      }
      if (k == ls) {
        ascent = base.ascent;
        descent = base.height - base.ascent;
      }
      line.ascent = ascent;
      line.height = ascent + descent;
      int32_t used = 0;
      for (int32_t i = ls; i < k; ++i) {
        if (text[i] != U'\r') used += widths_[i];
      }
      line.left = left;
      // Text wider than the space stays at the left indent instead of starting before it.
      if (para.alignment == pfa::kRight) line.left = std::max(left, right - used);
      if (para.alignment == pfa::kCenter)
        line.left = std::max(left, left + (right - left - used) / 2);
      lines_.push_back(line);
      y += line.height;
      first = false;
      ls = k;
    } while (ls < pe);
    pos = pe;
  } while (pos < doc_.length());
  // The empty paragraph after a final mark has a line of its own.
  if (doc_.length() > 0 && text.back() == U'\r') {
    Line line;
    line.start = line.end = doc_.length();
    line.top = y;
    line.ascent = base.ascent;
    line.height = base.height;
    line.first_of_paragraph = true;
    lines_.push_back(line);
  }
}

std::vector<int32_t> RichEdit::line_starts() {
  layout();
  std::vector<int32_t> out;
  for (const Line& l : lines_) out.push_back(l.start);
  return out;
}

// Gives a window x. Positions beyond the line's end stop at its right edge.
int32_t RichEdit::x_of(const Line& line, int32_t pos) {
  int32_t x = kMargin + line.left;
  for (int32_t i = line.start; i < pos && i < line.end; ++i) x += widths_[i];
  return x;
}

Point RichEdit::point_of(int32_t pos) {
  layout();
  // Turns document y into window y so that the first visible line is drawn at kMargin.
  int32_t top_offset =
      first_line_ < static_cast<int32_t>(lines_.size()) ? lines_[first_line_].top - kMargin : 0;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    bool last = i + 1 == lines_.size();
    // The end of a wrapped line is also the start of the next and is shown there; the last line
    // keeps its own end, and so does an empty line.
    if (pos < l.end || (last && pos <= l.end) || (pos == l.end && l.start == l.end)) {
      return {x_of(l, pos), l.top - top_offset};
    }
  }
  return {kMargin, kMargin};
}

int32_t RichEdit::pos_from_point(Point p) {
  layout();
  if (lines_.empty()) return 0;
  int32_t top_offset =
      first_line_ < static_cast<int32_t>(lines_.size()) ? lines_[first_line_].top - kMargin : 0;
  int32_t y = p.y + top_offset;
  // A point below the text falls to the last line; one above it matches the first line in the
  // loop.
  const Line* line = &lines_.back();
  for (const Line& l : lines_) {
    if (y < l.top + l.height) {
      line = &l;
      break;
    }
  }
  int32_t x = kMargin + line->left;
  int32_t end = line->end;
  // The paragraph mark is left out, so a click past the text lands before it.
  if (end > line->start && doc_.text()[end - 1] == U'\r') --end;
  for (int32_t i = line->start; i < end; ++i) {
    // The middle of a character decides: for one 10 wide at x = 20, a point at 24 gives the place
    // before it and 25 the place after.
    if (p.x < x + widths_[i] / 2) return i;
    x += widths_[i];
  }
  // Past the end of a wrapped line the caret stays on it (before the next line's first char).
  return end;
}

// Scrolls by as little as possible to show the caret's line: up to make it the first line, or down
// until its bottom fits.
void RichEdit::reveal_caret() {
  layout();
  if (lines_.empty() || !ui::is_window(handle_)) return;
  int32_t index = static_cast<int32_t>(lines_.size()) - 1;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (caret_ < lines_[i].end || (caret_ == lines_[i].end && lines_[i].start == lines_[i].end)) {
      index = static_cast<int32_t>(i);
      break;
    }
  }
  int32_t height = ui::client_rect(handle_).height() - 2 * kMargin;
  if (index < first_line_) first_line_ = index;
  // Stops at the caret's own line, so a line taller than the window is shown from its top.
  while (first_line_ < index &&
         lines_[index].top + lines_[index].height - lines_[first_line_].top > height) {
    ++first_line_;
  }
}

void RichEdit::set_first_visible_line(int32_t line) {
  layout();
  scroll_lines(line - first_line_);
}

int32_t RichEdit::line_from_char(int32_t position) {
  layout();
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (position < lines_[i].end) return static_cast<int32_t>(i);
  }
  // Positions at or past the end of the text belong to the last line.
  return std::max(0, static_cast<int32_t>(lines_.size()) - 1);
}

void RichEdit::scroll_lines(int32_t lines) {
  layout();
  int32_t last = std::max(0, static_cast<int32_t>(lines_.size()) - 1);
  // The last line may be scrolled right up to the top of the window. The text position of the
  // caret does not change, but its place on the screen must be set again.
  int32_t to = std::clamp(first_line_ + lines, 0, last);
  if (to == first_line_) return;
  first_line_ = to;
  place_caret();
  ui::invalidate_rect(handle_, nullptr, false);
}

void RichEdit::place_caret() {
  // The system caret is this window's only while it has the focus, so nothing is placed otherwise.
  if (!has_focus_ || !ui::is_window(handle_)) return;
  Point p = point_of(caret_);
  ui::set_caret_pos(p);
}

void RichEdit::paint(gfx::DeviceContext& dc) {
  layout();
  Rect client = ui::client_rect(handle_);
  dc.fill_rect(client, gfx::Brush::solid(background_));
  if (lines_.empty()) return;
  const std::u32string& text = doc_.text();
  int32_t top_offset =
      first_line_ < static_cast<int32_t>(lines_.size()) ? lines_[first_line_].top - kMargin : 0;
  int32_t s = selection_start(), e = selection_end();
  // The highlight disappears with the focus unless the window's style asks to keep it.
  bool show_selection = has_focus_ || (ui::window_style(handle_) & es::kNoHideSel);
  dc.set_bk_mode(gfx::BkMode::Transparent);
  for (const Line& line : lines_) {
    int32_t top = line.top - top_offset;
    if (top + line.height <= 0) continue;
    // Lines are stored from top to bottom, so nothing after this one can be visible.
    if (top >= client.bottom) break;
    if (line.first_of_paragraph && line.start < doc_.length() &&
        doc_.para_style_at(line.start).numbering) {
      const CharStyle& st = doc_.char_style_at(line.start);
      dc.select_font(font_of(st));
      dc.set_text_color((st.effects & cfe::kAutoColor)
                            ? gfx::system_color(gfx::sys_color::WindowText)
                            : st.color);
      // The bullet stands at the start indent, in the room that layout() left before the text, and
      // takes the font and colour of the paragraph's first character.
      int32_t bx = kMargin + twips_to_pixels(doc_.para_style_at(line.start).start_indent);
      dc.text_out({bx, top + line.ascent - dc.text_metrics().ascent}, "\xE2\x80\xA2");
    }
    int32_t x = kMargin + line.left;
    for (int32_t i = line.start; i < line.end;) {
      const CharStyle& st = doc_.char_style_at(i);
      bool selected = show_selection && i >= s && i < e;
      int32_t j = i;
      int32_t run_width = 0;
      // A run ends where the style changes or where the selection begins or ends, so one run has
      // one font, colour and background.
      while (j < line.end && doc_.char_style_at(j) == st &&
             (show_selection && j >= s && j < e) == selected) {
        run_width += widths_[j];
        ++j;
      }
      dc.select_font(font_of(st));
      gfx::TextMetrics tm = dc.text_metrics();
      Color color =
          (st.effects & cfe::kAutoColor) ? gfx::system_color(gfx::sys_color::WindowText) : st.color;
      if (selected) {
        dc.fill_rect({x, top, x + run_width, top + line.height},
                     gfx::Brush::solid(gfx::system_color(gfx::sys_color::Highlight)));
        color = gfx::system_color(gfx::sys_color::HighlightText);
      }
      dc.set_text_color(color);
      // A positive offset raises the text: 60 twips draw it 4 pixels above the baseline.
      int32_t offset = twips_to_pixels(st.offset);
      // Character by character, so that the pixels match the layout's widths.
      int32_t cx = x;
      for (int32_t k = i; k < j; ++k) {
        char32_t c = text[k];
        std::string one;
        append_utf8(one, c);
        if (c != U'\r' && c != U'\t' && c != U'\v') {
          dc.text_out({cx, top + line.ascent - tm.ascent - offset}, one);
        }
        cx += widths_[k];
      }
      x += run_width;
      i = j;
    }
  }
}

// --- messages ---

LResult RichEdit::on_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case ui::msg::kCreate: {
      auto* cs = reinterpret_cast<const ui::CreateStruct*>(lparam);
      // The window's name at creation becomes the first text, with no undo step and no
      // notification.
      if (cs && cs->name && *cs->name) {
        doc_.replace(0, 0, cs->name, default_style_);
      }
      return 0;
    }
    case ui::msg::kPaint: {
      ui::PaintStruct ps = ui::begin_paint(handle_);
      if (ps.dc) paint(*ps.dc);
      ui::end_paint(handle_, ps);
      return 0;
    }
    case ui::msg::kEraseBkgnd:
      // Claims the erasing as done, because paint() fills the background.
      return 1;
    case ui::msg::kMouseWheel: {
      // Three lines a notch (120), down for a turn towards the user.
      wheel_rest_ += static_cast<int16_t>(ui::high_word(wparam));
      // The part of a notch left over is kept for the next message: turns of 40 scroll on the
      // third, and -150 scrolls one notch and keeps -30.
      int32_t notches = wheel_rest_ / 120;
      wheel_rest_ -= notches * 120;
      scroll_lines(-3 * notches);
      return 0;
    }
    case ui::msg::kSize:
      // The window's width decides where lines break, so the layout must be rebuilt.
      stale();
      place_caret();
      return 0;
    case ui::msg::kGetDlgCode:
      return kGetDlgCodeAnswer;
    case ui::msg::kSetFocus:
      has_focus_ = true;
      ui::create_caret(handle_, {1, lines_.empty() ? 16 : lines_.front().height});
      place_caret();
      ui::show_caret(handle_);
      stale();
      return 0;
    case ui::msg::kKillFocus:
      has_focus_ = false;
      ui::destroy_caret();
      stale();
      return 0;
    case ui::msg::kLButtonDown: {
      // The parent is asked first; when it takes the click, neither the focus nor the selection
      // changes.
      if (notify_link(message, wparam, lparam)) return 0;
      ui::set_focus(handle_);
      // Capture keeps the mouse messages coming while the pointer is dragged outside the window.
      ui::set_capture(handle_);
      selecting_ = true;
      int32_t p = pos_from_point(ui::point_of(lparam));
      bool shift = (wparam & 0x0004) != 0;
      set_selection(shift ? anchor_ : p, p);
      return 0;
    }
    case ui::msg::kMouseMove:
      // While a selection is being dragged, links under the pointer are not reported.
      if (!selecting_ && notify_link(message, wparam, lparam)) return 0;
      if (selecting_) set_selection(anchor_, pos_from_point(ui::point_of(lparam)));
      return 0;
    case ui::msg::kLButtonUp:
      if (selecting_) {
        selecting_ = false;
        ui::release_capture();
      }
      // The button's release ends the selecting first, so that the parent sees the selection
      // the click made.
      notify_link(message, wparam, lparam);
      return 0;
    case ui::msg::kChar:
      // A character beyond U+FFFF comes as two units: the first waits for the second.
      if (const char32_t c = typed_.take(static_cast<uint32_t>(wparam))) type_char(c);
      return 0;
    case ui::msg::kKeyDown:
      key_down(static_cast<uint32_t>(wparam));
      return 0;
    case ui::msg::kSetText: {
      const char* text = reinterpret_cast<const char*>(lparam);
      RichDocument inserted;
      // A fresh document replaces the old one without going through change(), so neither the
      // read-only style nor the limit is consulted, and the text counts as unmodified.
      inserted.replace(0, 0, text ? text : "", default_style_);
      doc_ = std::move(inserted);
      undo_.clear();
      redo_.clear();
      modified_ = false;
      anchor_ = caret_ = 0;
      first_line_ = 0;
      stale();
      place_caret();
      notify_change();
      notify_selection();
      return 1;
    }
    case ui::msg::kGetText: {
      // wparam: the buffer's size in bytes, terminator included; lparam: the buffer.
      std::string text = doc_.text_utf8(0, doc_.length());
      if (wparam == 0 || lparam == 0) return 0;
      // One byte is kept for the terminator: a buffer of 5 receives "hell" from "hello", and the
      // answer is 4. Paragraph marks come out as a lone "\r".
      size_t n = std::min<size_t>(text.size(), wparam - 1);
      std::copy_n(text.data(), n, reinterpret_cast<char*>(lparam));
      reinterpret_cast<char*>(lparam)[n] = '\0';
      return static_cast<LResult>(n);
    }
    case ui::msg::kGetTextLength:
      // Counts UTF-8 bytes, as kGetText does, while kGetTextLengthEx counts characters: "é" is 2
      // here and 1 there.
      return static_cast<LResult>(doc_.text_utf8(0, doc_.length()).size());
    case em::kGetTextLengthEx:
      return doc_.length();
    case em::kGetSel: {
      if (wparam) *reinterpret_cast<uint32_t*>(wparam) = static_cast<uint32_t>(selection_start());
      if (lparam) *reinterpret_cast<uint32_t*>(lparam) = static_cast<uint32_t>(selection_end());
      return ui::make_lparam(selection_start(), selection_end());
    }
    case em::kSetSel: {
      int32_t a = static_cast<int32_t>(wparam), c = static_cast<int32_t>(lparam);
      // 0 with -1 selects everything; a start of -1 drops the selection and leaves the caret; any
      // other negative end means the end of the text.
      if (a == 0 && c == -1) c = doc_.length();
      if (a == -1) a = c = caret_;
      set_selection(a, c < 0 ? doc_.length() : c);
      return 0;
    }
    case em::kExGetSel: {
      auto* r = reinterpret_cast<CharRange*>(lparam);
      if (r) *r = {selection_start(), selection_end()};
      return 0;
    }
    case em::kExSetSel: {
      auto* r = reinterpret_cast<const CharRange*>(lparam);
      if (!r) return selection_end();
      if (r->min == 0 && r->max == -1) {
        set_selection(0, doc_.length());
      } else if (r->min < 0) {
        set_selection(caret_, caret_);  // -1: no selection, the caret stays
      } else {
        set_selection(r->min, r->max < 0 ? doc_.length() : r->max);
      }
      return selection_end();
    }
    case em::kReplaceSel: {
      const char* text = reinterpret_cast<const char*>(lparam);
      // Plain text takes the look of the paragraph it goes into, as typing does: the lines it
      // makes keep that paragraph's indents and tab stops.
      RichDocument inserted;
      inserted.set_closing_para(doc_.para_style_at(selection_start()));
      inserted.replace(0, 0, text ? text : "", insertion_style());
      // Not an edit by the user, so the read-only style does not stop it; wparam decides whether
      // it can be undone.
      change(selection_start(), selection_end(), inserted, false, wparam != 0);
      return 0;
    }
    case em::kGetSelText: {
      auto* out = reinterpret_cast<std::string*>(lparam);
      std::string text = doc_.text_utf8(selection_start(), selection_end());
      if (out) *out = text;
      return selection_end() - selection_start();
    }
    case em::kGetTextRange: {
      auto* r = reinterpret_cast<const CharRange*>(wparam);
      auto* out = reinterpret_cast<std::string*>(lparam);
      if (!r || !out) return 0;
      int32_t end = r->max < 0 ? doc_.length() : r->max;
      *out = doc_.text_utf8(r->min, end);
      // The answer counts characters, which can be fewer than the bytes written.
      return std::max(0, doc_.clamp(end) - doc_.clamp(r->min));
    }
    case em::kGetCharFormat: {
      auto* f = reinterpret_cast<CharFormat2*>(lparam);
      if (!f) return 0;
      CharFormat2 out;
      if (wparam & scf::kSelection) {
        int32_t s = selection_start(), e = selection_end();
        // For a bare caret this is the look the next typed character will have, including a format
        // still pending.
        out = (s == e) ? insertion_style().to_format() : doc_.char_format(s, e);
      } else {
        out = default_style_.to_format();
      }
      // The whole structure is overwritten next, so the caller's size field is carried over.
      out.size = f->size;
      *f = out;
      return out.mask;
    }
    case em::kSetCharFormat: {
      auto* f = reinterpret_cast<const CharFormat2*>(lparam);
      if (!f) return 0;
      if (wparam & scf::kAll) {
        doc_.set_char_format(0, doc_.length(), *f);
      } else if (wparam & scf::kSelection) {
        int32_t s = selection_start(), e = selection_end();
        // With no selection the text is left alone: the format waits in pending_style_ until
        // something is typed or the caret moves.
        if (s == e) {
          CharStyle st = insertion_style();
          st.apply(*f);
          pending_style_ = st;
          return 1;
        }
        doc_.set_char_format(s, e, *f);
      } else {
        // Characters already in the text keep their own styles; the default serves later text and
        // the height of empty lines.
        default_style_.apply(*f);
        if (doc_.length() == 0) pending_style_.reset();
        stale();
        return 1;
      }
      // Format changes count as changes of the text.
      modified_ = true;
      stale();
      return 1;
    }
    case em::kGetParaFormat: {
      auto* f = reinterpret_cast<ParaFormat2*>(lparam);
      if (!f) return 0;
      uint32_t size = f->size;
      *f = doc_.para_format(selection_start(), selection_end());
      f->size = size;
      return f->mask;
    }
    case em::kSetParaFormat: {
      auto* f = reinterpret_cast<const ParaFormat2*>(lparam);
      if (!f) return 0;
      doc_.set_para_format(selection_start(), selection_end(), *f);
      modified_ = true;
      stale();
      return 1;
    }
    case em::kStreamIn:
      // Success answers the length of the whole text, so reading in an empty one also gives 0.
      return stream_in(static_cast<uint32_t>(wparam), reinterpret_cast<EditStream*>(lparam))
                 ? doc_.length()
                 : 0;
    case em::kStreamOut:
      return stream_out(static_cast<uint32_t>(wparam), reinterpret_cast<EditStream*>(lparam)) ? 1
                                                                                              : 0;
    case em::kFindTextEx:
      return find(static_cast<uint32_t>(wparam), reinterpret_cast<FindTextEx*>(lparam));
    case em::kCharFromPos: {
      auto* p = reinterpret_cast<const Point*>(lparam);
      return p ? pos_from_point(*p) : 0;
    }
    case em::kExLimitText:
      // Zero or less sets 65535 characters; larger values are held to what an int32_t can carry.
      // Text already present is not cut.
      limit_ = lparam <= 0 ? 65535 : static_cast<int32_t>(std::min<LParam>(lparam, INT32_MAX));
      return 0;
    case em::kSetReadOnly:
      // The flag lives in the window's style, where change() reads it at each edit.
      ui::modify_style(handle_, wparam ? 0 : es::kReadOnly, wparam ? es::kReadOnly : 0);
      return 1;
    case em::kGetModify:
      return modified_ ? 1 : 0;
    case em::kSetModify:
      modified_ = wparam != 0;
      return 0;
    case em::kCanUndo:
      return undo_.empty() ? 0 : 1;
    case em::kCanRedo:
      return redo_.empty() ? 0 : 1;
    case em::kGetUndoNumber: {
      // wparam chooses the side: 0 asks for the step that undo would take next, anything else for
      // the redo step. A step keeps its number as it moves between the lists.
      const std::vector<UndoStep>& side = wparam == 0 ? undo_ : redo_;
      return side.empty() ? 0 : static_cast<LResult>(side.back().number);
    }
    case em::kUndo:
    case ui::msg::kUndo:
      if (undo_.empty()) return 0;
      restore(undo_, redo_);
      return 1;
    case em::kRedo:
      if (redo_.empty()) return 0;
      restore(redo_, undo_);
      return 1;
    case em::kEmptyUndoBuffer:
      undo_.clear();
      redo_.clear();
      typing_ = false;
      return 0;
    case em::kSetEventMask: {
      uint32_t old = event_mask_;
      event_mask_ = static_cast<uint32_t>(lparam);
      return old;
    }
    case em::kGetEventMask:
      return event_mask_;
    case em::kSetBkgndColor: {
      Color old = background_;
      // A nonzero wparam selects the system's window colour and ignores lparam.
      background_ = wparam ? gfx::system_color(gfx::sys_color::Window) : static_cast<Color>(lparam);
      stale();
      return old;
    }
    case em::kAutoUrlDetect:
      return 0;  // links are marked by the views, never found in the text
    case em::kSetOleCallback:
      ole_callback_ = static_cast<uintptr_t>(lparam);
      return 1;
    case ui::msg::kCopy:
      copy();
      return 0;
    case ui::msg::kCut:
      // The style is tested before copying, so a cut in a read-only control leaves the clipboard
      // alone too.
      if ((ui::window_style(handle_) & es::kReadOnly) == 0 && copy()) type_char(8);
      return 0;
    case ui::msg::kPaste:
      paste();
      return 0;
    case ui::msg::kClear:
      // Without this test a bare caret would make type_char(8) act as Backspace and delete the
      // character before it.
      if (selection_start() != selection_end()) type_char(8);
      return 0;
    case ui::msg::kSetRedraw: {
      LResult r = ui::default_window_proc(handle_, message, wparam, lparam);
      // Once the last lock on drawing is gone, the layout and the picture are brought up to date
      // together.
      if (wparam && ui::redraw_lock_count(handle_) == 0) stale();
      return r;
    }
    default:
      return ui::default_window_proc(handle_, message, wparam, lparam);
  }
}

}  // namespace plat::richtext
