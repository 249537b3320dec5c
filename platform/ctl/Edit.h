#pragma once
// The edit control, single- or multi-line. The text is the window's text (UTF-8); the selection
// runs from an anchor to the caret, as byte offsets at character boundaries. Typing replaces the
// selection unless the edit is read-only; kNumber takes digits only; the limit (kLimitText)
// refuses what would pass it and tells the parent kMaxText. Every change of text, typed or set,
// tells the parent kUpdate and then kChange.
//
// Cut, copy and paste go through the clipboard (kCut, kCopy, kPaste, kClear, or Ctrl+X, C, V
// and Shift+Delete, Ctrl+Insert, Shift+Insert); Ctrl+A selects everything. A password edit never
// gives its text to the clipboard; a read-only one only copies. One level of undo (kUndo,
// em::kUndo, Ctrl+Z) takes back the last change (a run of typing counts as one) and undoing
// again redoes it; setting the text empties it.
//
// A multi-line edit scrolls: its first shown line and how far its lines are moved left follow
// the caret whenever it moves or the text changes, the wheel (three lines a notch), the window's
// scroll bars (ws::kVScroll, ws::kHScroll; they stay, disabled, while everything fits) and
// em::kLineScroll; Up and Down move the caret a line, Page Up and Page Down a page.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/ctl/Control.h"

namespace plat::ctl {

class Edit : public Control {
 public:
  explicit Edit(Handle window) : Control(window) {}

  size_t selection_start() const { return std::min(anchor_, caret_); }
  size_t selection_end() const { return std::max(anchor_, caret_); }
  bool read_only() const;
  bool modified() const { return modified_; }
  bool can_undo() const { return can_undo_; }
  int32_t first_visible_line() const { return first_line_; }
  int32_t x_offset() const { return x_offset_; }

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  int32_t dialog_code() const override;
  void sync_layout() override;

 private:
  void replace_selection(std::string_view with, bool by_user);
  void set_selection(size_t anchor, size_t caret);
  void move_caret(size_t to, bool extend);
  // Keeps what undo brings back, unless a run of typing goes on.
  void remember_for_undo(bool typing);
  void undo();
  bool copy();
  void cut();
  void paste();

  // The offsets where the lines start (after each "\n"), the first 0.
  std::vector<size_t> line_starts() const;
  int32_t line_of(const std::vector<size_t>& starts, size_t offset) const;
  // The rectangle the text is drawn in, inside the border.
  Rect text_rect() const;
  int32_t line_height() const;
  int32_t lines_per_page() const;
  // Scrolls to a first line and left offset (kept in range) and repaints.
  void scroll_to(int32_t first_line, int32_t x_offset);
  void move_lines(int32_t lines, bool extend);

  size_t anchor_ = 0;
  size_t caret_ = 0;
  size_t limit_ = 30000;  // the system's default limit of an edit
  bool modified_ = false;
  // What undo brings back: the text and selection before the last change.
  std::string undo_text_;
  size_t undo_anchor_ = 0;
  size_t undo_caret_ = 0;
  bool can_undo_ = false;
  bool typing_ = false;      // the last change was typed, so more typing joins it
  plat::Utf16Joiner typed_;  // the characters typed, joined from their units
  int32_t first_line_ = 0;
  int32_t x_offset_ = 0;
  bool reveal_caret_ = false;  // the caret moved: the next layout scrolls it into view
  int32_t wheel_rest_ = 0;     // a wheel's turn that has not made a whole notch yet
};

}  // namespace plat::ctl
