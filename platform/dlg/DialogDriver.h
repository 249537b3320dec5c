#pragma once
// What an answer provider gets to work a modal dialog as a person would: it types into edits,
// checks, selects, clicks, presses keys and reads what the dialog shows. Each action goes
// through the controls' own input (mouse and keys on the window's queue, the dialog manager's
// keyboard rules) and then handles what is pending, so the dialog's handlers run as they would
// for a person. A refused OK leaves the dialog open; is_open() says so.
//
// As DialogFields, a dialog's fields are its controls by id ("1001"): an edit's or combo box's
// text, a check box's "0", "1" or "2", a list box's selected item, the first column's text of a
// list view's selected row. Setting one is a person's input, with a person's limits: a
// read-only, disabled or hidden control takes nothing, a list only an item it lists, a list view
// only a row it shows (found by its first column's whole text, without regard to case, as a
// list finds its item). The program that opens a dialog fills it with fill(), which a read-only
// or disabled control takes too and which adds a list's lines ("1001.items").
//
// It lives while do_modal asks the provider, on the dialog's thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompt/DialogFields.h"
#include "platform/ui/Message.h"

namespace plat::dlg {

class Dialog;

class DialogDriver : public prompt::DialogFields {
 public:
  explicit DialogDriver(Dialog& dialog) : dialog_(dialog) {}

  uint32_t template_id() const;
  Handle dialog_window() const;
  bool is_open() const;
  // The id the dialog ended with, nothing while it is open.
  std::optional<int32_t> result() const;
  // True once any action went through the driver.
  bool driven() const { return driven_; }

  Handle control(int32_t id) const;
  bool exists(int32_t id) const { return control(id) != kNullHandle; }
  bool is_enabled(int32_t id) const;
  bool is_visible(int32_t id) const;
  std::string text(int32_t id) const;
  // Check state (bm::kGetCheck) of a button.
  int32_t check_state(int32_t id) const;
  // The selected index of a list or combo box or the current tab, -1 when none.
  int32_t selection(int32_t id) const;
  int32_t item_count(int32_t id) const;
  Handle focus() const;

  // Focuses the control, selects its text and types the new text over it (edits, and a
  // drop-down combo box's edit). False when the control is missing, hidden, disabled or
  // read-only, or did not take all of the text.
  bool set_text(int32_t id, std::string_view text);
  // Clicks a check box or radio button until it shows the state (a radio button is only set).
  bool set_check(int32_t id, bool checked);
  // Selects an item of a list or combo box, or a tab, as a click would (the parent is told).
  bool select(int32_t id, int32_t index);
  // Selects the item of a list or combo box, or the row of a list view, that shows the text
  // (a list view's row by its first column); false when there is none.
  bool select_text(int32_t id, std::string_view text);
  // Two clicks on a list view's row, as a person double-clicks it.
  bool double_click_item(int32_t id, int32_t index);
  // A click on a tree view's item (a `TreeItemHandle`), scrolled into view first, as a person
  // picks it; false when it is not the tree's selected item afterwards.
  bool click_tree_item(int32_t id, uintptr_t item);
  // A left click in the middle of the control.
  bool click(int32_t id);
  // A key pressed and released on the focused control, through the dialog manager first.
  void press_key(uint32_t virtual_key, bool shift = false, bool control = false);
  // Characters typed into the focused control.
  void type(std::string_view text);
  // Handles whatever is pending in the queue; returns how many messages.
  size_t pump();

  // The program fills a field: "<id>" the control's value (an edit's or a static's text, a
  // check box's "0", "1" or "2", the item a list or combo box selects), "<id>.items" the lines
  // of a list or combo box, "<id>.enabled" "0" or "1". Why the field could not be filled,
  // nothing when it was.
  std::optional<std::string> fill(std::string_view name, std::string_view value);
  // A person enters the value into the field as set() does; why no person could, nothing when
  // the control shows it.
  std::optional<std::string> enter(std::string_view name, std::string_view value);

  // DialogFields.
  std::vector<std::string> names() const override;
  std::optional<std::string> get(std::string_view name) const override;
  bool set(std::string_view name, std::string_view value) override;

 private:
  bool usable(Handle h) const;
  void deliver_key(uint32_t message, uint32_t virtual_key);

  Dialog& dialog_;
  bool driven_ = false;
};

}  // namespace plat::dlg
