#pragma once
// The rich-edit control (window class "RichEdit20A"): a rich-text document shown and edited in a
// window, driven through the em:: messages of RichFormats.h.
//
// - Selection: an anchor and a caret in characters; kExGetSel/kExSetSel ({0, -1} selects all).
// - Formats: kGetCharFormat answers the properties uniform over the selection in the mask;
//   kSetCharFormat changes the selection (an empty selection keeps the format for the next
//   typed text), everything (scf::kAll) or the default format. Paragraph formats act on every
//   paragraph the selection touches.
// - Transfer: kStreamIn/kStreamOut move the whole text or the selection as RTF or plain text
//   through the caller's callback, in chunks of at most 4096 bytes. Bad RTF sets the stream's
//   error and leaves the text as it was; RTF that ends inside a group (cut short) is taken up to
//   its end and sets the error kStreamEndedEarly.
// - Editing: typing, Backspace, Delete, arrows, Home and End (Shift extends), the clipboard
//   (RTF and plain text), undo and redo of every change. A change that touches protected text
//   first asks the parent (en::kProtected); a non-zero answer refuses it. Read-only refuses
//   every change but copying.
// - Notifications, as the event mask asks: en::kChange by kCommand after every change of text,
//   en::kSelChange by kNotify whenever the selection moves, en::kLink by kNotify for a mouse
//   message (button down, up, double click, move) over a character with the link effect; a
//   non-zero answer to en::kLink keeps the control from handling that message.
// - Drawing: paragraphs wrap at the client width with their alignment, indents, tab stops and
//   bullets; each run in its font and colour, the selection inverted; kSetRedraw FALSE holds
//   painting until it is released.
//
// A control belongs to its window's thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/richtext/RichDocument.h"

namespace plat::gfx {
class DeviceContext;
}

namespace plat::richtext {

class RichEdit {
 public:
  explicit RichEdit(Handle window);
  ~RichEdit();
  RichEdit(const RichEdit&) = delete;
  RichEdit& operator=(const RichEdit&) = delete;

  // The object of a rich-edit window, null for any other window.
  static RichEdit* from_handle(Handle window);
  static ui::LResult proc(Handle window, uint32_t message, ui::WParam wparam, ui::LParam lparam);

  const RichDocument& document() const { return doc_; }
  int32_t selection_start() const { return std::min(anchor_, caret_); }
  int32_t selection_end() const { return std::max(anchor_, caret_); }
  // The line breaks of the last layout: the first character of each line.
  std::vector<int32_t> line_starts();
  // The first line shown.
  int32_t first_visible_line() const { return first_line_; }
  // Scrolls so that the line is the first shown (kept within the text's lines).
  void set_first_visible_line(int32_t line);
  // The line that holds the character position (the last line for a position past the end).
  int32_t line_from_char(int32_t position);

 private:
  struct Line {
    int32_t start = 0;
    int32_t end = 0;  // past the last character, mark included
    int32_t top = 0;
    int32_t height = 0;
    int32_t ascent = 0;
    int32_t left = 0;  // where the first character starts
    bool first_of_paragraph = false;
  };
  struct UndoStep {
    RichDocument doc;
    int32_t anchor = 0;
    int32_t caret = 0;
    uint32_t number = 0;  // of the change the step reverts (em::kGetUndoNumber)
  };

  ui::LResult on_message(uint32_t message, ui::WParam wparam, ui::LParam lparam);
  void paint(gfx::DeviceContext& dc);

  // Changes [start, end) to the given content (nullopt: leaves it to `edit`), with undo, the
  // protected-text check and the change notification. False when refused.
  bool change(int32_t start, int32_t end, const RichDocument& with, bool by_user, bool undoable);
  bool allowed(uint32_t message, ui::WParam wparam, ui::LParam lparam, int32_t start, int32_t end);
  void remember_for_undo(bool typing);
  void restore(std::vector<UndoStep>& from, std::vector<UndoStep>& to);
  void set_selection(int32_t anchor, int32_t caret);
  void notify_selection();
  void notify_change();
  // Raises en::kLink when the mouse message falls on a link character; true when the parent
  // answered that it handled the message.
  bool notify_link(uint32_t message, ui::WParam wparam, ui::LParam lparam);
  // The character under the point, -1 when the point is past the line's text or above or below
  // every line.
  int32_t char_at_point(Point p);
  CharStyle insertion_style() const;
  void type_char(char32_t c);
  void key_down(uint32_t key);
  // Where Ctrl+Left and Ctrl+Right take the caret from `from`: the start of the word before it,
  // and the start of the next word.
  int32_t word_left(int32_t from) const;
  int32_t word_right(int32_t from) const;
  bool copy();
  void paste();
  bool stream_in(uint32_t flags, EditStream* stream);
  bool stream_out(uint32_t flags, EditStream* stream);
  int32_t find(uint32_t flags, FindTextEx* find);

  // Layout: widths of every character and the lines, made again when marked stale.
  void layout();
  void stale();
  void repaint();
  int32_t char_width(int32_t pos);
  int32_t x_of(const Line& line, int32_t pos);
  int32_t pos_from_point(Point p);
  Point point_of(int32_t pos);
  void place_caret();
  // Scrolls so that the caret's line is shown.
  void reveal_caret();
  void scroll_lines(int32_t lines);

  Handle handle_;
  RichDocument doc_;
  int32_t anchor_ = 0;
  int32_t caret_ = 0;
  // The characters typed, joined from their units.
  plat::Utf16Joiner typed_;
  int32_t limit_ = 32767;
  bool modified_ = false;
  uint32_t event_mask_ = 0;
  Color background_ = 0xFFFFFF;
  CharStyle default_style_;
  std::optional<CharStyle> pending_style_;  // set on an empty selection, used by the next typing
  std::vector<UndoStep> undo_;
  std::vector<UndoStep> redo_;
  uint32_t last_step_number_ = 0;
  bool typing_ = false;
  bool has_focus_ = false;
  bool selecting_ = false;  // the left button is down
  int32_t first_line_ = 0;
  int32_t wheel_rest_ = 0;  // a wheel's turn that has not made a whole notch yet
  CharRange last_notified_{-1, -1};
  uintptr_t ole_callback_ = 0;

  bool layout_stale_ = true;
  std::vector<Line> lines_;
  std::vector<int32_t> widths_;
};

}  // namespace plat::richtext
