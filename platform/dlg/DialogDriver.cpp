/*
 * Works a dialog with injected clicks, keys and characters as a person would, and reads the
 * controls back to see what took effect. Input is first queued, then pump() plays the part of the
 * modal loop, so the dialog's handlers have run before a result is read, and the dialog may have
 * ended by then. enter() turns a named field into such input and answers with the reason when it
 * is refused. fill() takes the same names but changes the controls directly, without focus, clicks
 * or the driven_ mark. Both use decimal control ids as names, and fill() also accepts two suffixes
 * after the id.
 */
#include "platform/dlg/DialogDriver.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/AsciiCase.h"
#include "platform/base/Utf8.h"
#include "platform/ctl/Button.h"
#include "platform/ctl/ComboBox.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/Edit.h"
#include "platform/ctl/ListBox.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/Static.h"
#include "platform/ctl/TabControl.h"
#include "platform/ctl/TreeView.h"
#include "platform/dlg/Dialog.h"
#include "platform/prompt/DialogFieldNames.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::dlg {
namespace {

// A dialog's handlers could keep posting to themselves; a person's turn ends all the same.
constexpr size_t kMaxPumpedMessages = 10000;

Point centre_on_screen(Handle h, Point client) { return ui::client_to_screen(h, client); }

Point centre_of(Handle h) {
  Rect c = ui::client_rect(h);
  return centre_on_screen(h, {c.left + c.width() / 2, c.top + c.height() / 2});
}

// Accepts plain decimal digits, so a sign, a space or a suffix makes the name invalid. Ten digits
// are the longest int32_t value, and the sum is kept in 64 bits so that it cannot overflow before
// the range test: "2147483647" passes, "2147483648" gives nullopt.
std::optional<int32_t> parse_id(std::string_view name) {
  if (name.empty() || name.size() > 10) return std::nullopt;
  int64_t v = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v > INT32_MAX ? std::nullopt : std::optional<int32_t>(static_cast<int32_t>(v));
}

// Decides by exclusion: a button type not listed here counts as one that holds a check. names(),
// enter() and fill() rely on it to tell fields from buttons that are pressed.
bool is_check_kind(const ctl::Button& b) {
  const uint32_t t = b.type();
  return t != ctl::bs::kPushButton && t != ctl::bs::kDefPushButton && t != ctl::bs::kGroupBox &&
         t != ctl::bs::kOwnerDraw;
}

// What a control is, for a person reading why a field was refused.
std::string kind_of(ctl::Control* c) {
  if (dynamic_cast<ctl::Edit*>(c)) return "an edit";
  if (dynamic_cast<ctl::ComboBox*>(c)) return "a combo box";
  if (dynamic_cast<ctl::ListBox*>(c)) return "a list box";
  if (dynamic_cast<ctl::ListView*>(c)) return "a list view";
  if (dynamic_cast<ctl::TabControl*>(c)) return "a tab control";
  if (dynamic_cast<ctl::Static*>(c)) return "a label";
  if (auto* b = dynamic_cast<ctl::Button*>(c)) {
    return b->type() == ctl::bs::kGroupBox ? "a group box" : "a push button";
  }
  return "no field";
}

// The row of a list view whose first column shows the text, as a list box finds its item: the
// whole text, without regard to case; -1 when no row shows it.
int32_t row_showing(const ctl::ListView& view, std::string_view text) {
  // Rows are tried from the top, so when several show the same text the first one is taken.
  for (int32_t row = 0; row < view.count(); ++row) {
    if (ascii_equal_ignoring_case(view.text(row, 0), text)) return row;
  }
  return -1;
}

// The first column's text of a list view's selected row, empty when none is selected.
std::string chosen_row_text(const ctl::ListView& view) {
  // Row -1 starts the search before the first row, so the answer is the first selected row even
  // when several are selected.
  const auto row = static_cast<int32_t>(ui::send_message(
      view.handle(), ctl::lvm::kGetNextItem, static_cast<WParam>(-1), ctl::lvni::kSelected));
  return row < 0 ? std::string() : view.text(row, 0);
}

}  // namespace

uint32_t DialogDriver::template_id() const { return dialog_.template_id(); }
Handle DialogDriver::dialog_window() const { return dialog_.handle(); }
bool DialogDriver::is_open() const { return dialog_.is_open(); }
std::optional<int32_t> DialogDriver::result() const { return dialog_.result(); }
Handle DialogDriver::control(int32_t id) const { return dialog_.item(id); }
Handle DialogDriver::focus() const { return ui::focus_window(); }

bool DialogDriver::is_enabled(int32_t id) const {
  Handle h = control(id);
  return h && ui::is_window_enabled(h);
}

bool DialogDriver::is_visible(int32_t id) const {
  Handle h = control(id);
  return h && ui::is_window_visible(h);
}

// Input is refused once the dialog has ended, even if its window still exists, because is_open()
// also looks at the ended mark.
bool DialogDriver::usable(Handle h) const {
  return h && is_open() && ui::is_window_visible(h) && ui::is_window_enabled(h);
}

std::string DialogDriver::text(int32_t id) const {
  Handle h = control(id);
  return h ? ui::window_text(h) : std::string();
}

// A missing control reads as 0, the same as an unchecked one; callers that must tell them apart
// look up control() first.
int32_t DialogDriver::check_state(int32_t id) const {
  Handle h = control(id);
  return h ? static_cast<int32_t>(ui::send_message(h, ctl::bm::kGetCheck, 0, 0)) : 0;
}

int32_t DialogDriver::selection(int32_t id) const {
  ctl::Control* c = ctl::Control::from_handle(control(id));
  if (auto* list = dynamic_cast<ctl::ListBox*>(c)) return list->current();
  if (auto* combo = dynamic_cast<ctl::ComboBox*>(c)) return combo->current();
  if (auto* tab = dynamic_cast<ctl::TabControl*>(c)) return tab->current();
  if (auto* view = dynamic_cast<ctl::ListView*>(c)) {
    return static_cast<int32_t>(ui::send_message(view->handle(), ctl::lvm::kGetNextItem,
                                                 static_cast<WParam>(-1), ctl::lvni::kSelected));
  }
  return -1;
}

// Kinds without items count 0, which makes select() refuse every index for them before it injects
// a click.
int32_t DialogDriver::item_count(int32_t id) const {
  ctl::Control* c = ctl::Control::from_handle(control(id));
  if (auto* list = dynamic_cast<ctl::ListBox*>(c)) return list->items().count();
  if (auto* combo = dynamic_cast<ctl::ComboBox*>(c)) return combo->items().count();
  if (auto* tab = dynamic_cast<ctl::TabControl*>(c)) return tab->count();
  if (auto* view = dynamic_cast<ctl::ListView*>(c)) return view->count();
  return 0;
}

// Handles what is queued and returns the number of messages taken, a quit message included. It
// does not wait for more, so it ends when the queue is empty, on quit, or at the message limit.
size_t DialogDriver::pump() {
  // The modal loop of a dialog: the dialog manager sees each key before the focused control.
  size_t n = 0;
  ui::Message m;
  while (n < kMaxPumpedMessages && ui::peek_message(m)) {
    ++n;
    // The quit message belongs to the loop further out, so it is posted again with its exit code.
    // Leaving at once matters: this loop would otherwise take the same message back and post it
    // again until the limit.
    if (m.message == ui::msg::kQuit) {
      ui::post_quit_message(static_cast<int32_t>(m.wparam));
      break;
    }
    // Asked anew for each message, since an earlier one may have ended the dialog; the rest of the
    // queue is then dispatched without the dialog manager.
    if (is_open() && dialog_.dialog_message(m)) continue;
    ui::translate_message(m);
    ui::dispatch_message(m);
  }
  return n;
}

// True means that the click was delivered, not that the control changed or that the dialog is
// still open afterwards.
bool DialogDriver::click(int32_t id) {
  // Set before the checks, so an attempt that is refused still counts as driving the dialog.
  driven_ = true;
  Handle h = control(id);
  if (!usable(h)) return false;
  ui::inject_click(ui::MouseButton::Left, centre_of(h));
  pump();
  return true;
}

// The modifiers go down before the key and come up after it in reverse order, and the queue is
// pumped once the whole stroke is in it. No control is named: the stroke goes wherever the focus
// is, so callers set the focus first.
void DialogDriver::press_key(uint32_t virtual_key, bool shift, bool control) {
  driven_ = true;
  if (control) ui::inject_key_down(ui::vk::kControl);
  if (shift) ui::inject_key_down(ui::vk::kShift);
  ui::inject_key_down(virtual_key);
  ui::inject_key_up(virtual_key);
  if (shift) ui::inject_key_up(ui::vk::kShift);
  if (control) ui::inject_key_up(ui::vk::kControl);
  pump();
}

void DialogDriver::type(std::string_view text) {
  driven_ = true;
  // Characters are sent as UTF-16 units, so one outside the basic plane, such as an emoji, arrives
  // as two injected characters.
  for (char16_t unit : utf8_to_utf16(text)) ui::inject_char(unit);
  pump();
}

// Replaces the text by typing over it: focus the edit, select all, type, then compare. A combo box
// without an edit has nothing to type into and has the matching item selected instead.
bool DialogDriver::set_text(int32_t id, std::string_view text) {
  driven_ = true;
  Handle h = control(id);
  if (!usable(h)) return false;
  ctl::Control* c = ctl::Control::from_handle(h);
  if (auto* combo = dynamic_cast<ctl::ComboBox*>(c)) {
    if (!combo->edit()) return select_text(id, text);
    // From here on h is the edit inside the combo box, because that window takes the focus and the
    // text; the combo box itself has passed usable() already.
    h = combo->edit();
  }
  auto* edit = dynamic_cast<ctl::Edit*>(ctl::Control::from_handle(h));
  if (!edit || edit->read_only()) return false;
  dialog_.goto_item(h);
  pump();
  // Typed characters go to the focused window. If a handler moved the focus away while the queue
  // was pumped, going on would overwrite the text of another control.
  if (ui::focus_window() != h) return false;
  ui::send_message(h, ctl::em::kSetSel, 0, -1);
  // Typing an empty string injects nothing and would leave the old text selected but in place, so
  // Delete removes it.
  if (text.empty()) {
    press_key(ui::vk::kDelete);
  } else {
    type(text);
  }
  // The text is read back because an edit may cut, filter or reformat what is typed; the result is
  // true when it matches exactly.
  return ui::window_text(h) == text;
}

// Clicks until the state fits, at most three times, since one click need not be enough: a box that
// cycles 0, 1, 2 needs two clicks to get from 2 to 1. Unchecked here means not kChecked, so the
// third state also satisfies false.
bool DialogDriver::set_check(int32_t id, bool checked) {
  driven_ = true;
  Handle h = control(id);
  if (!usable(h)) return false;
  for (int tries = 0; tries < 3; ++tries) {
    int32_t state = check_state(id);
    if ((state == ctl::kChecked) == checked) return true;
    if (!checked && (ui::send_message(h, ui::msg::kGetDlgCode, 0, 0) & ctl::dlgc::kRadioButton)) {
      return false;  // a person cannot uncheck a radio button by clicking it
    }
    if (!click(id)) return false;
  }
  return (check_state(id) == ctl::kChecked) == checked;
}

bool DialogDriver::click_tree_item(int32_t id, uintptr_t item) {
  driven_ = true;
  Handle h = control(id);
  if (!usable(h) || item == 0) return false;
  // The item has to be scrolled into view before its rectangle is asked for, as the click needs
  // its final position.
  ui::send_message(h, ctl::tvm::kEnsureVisible, 0, static_cast<LParam>(item));
  ctl::TreeItemRect r;
  r.item = item;
  // The record carries the item in and its rectangle out. An answer of 0 means there is no
  // rectangle to click, so nothing is injected.
  if (ui::send_message(h, ctl::tvm::kGetItemRect, 1, reinterpret_cast<LParam>(&r)) == 0)
    return false;
  ui::inject_click(ui::MouseButton::Left, centre_on_screen(h, r.rect.center()));
  pump();
  // Success is judged by the tree's caret item, since a handler may refuse or redirect the
  // selection.
  return static_cast<uintptr_t>(
             ui::send_message(h, ctl::tvm::kGetNextItem, ctl::tvgn::kCaret, 0)) == item;
}

// Selects by clicking the item where it is drawn, each kind of control having its own way to bring
// it into view. The control's selection is read after the pump, so a handler that changes it back
// makes this return false.
bool DialogDriver::select(int32_t id, int32_t index) {
  driven_ = true;
  Handle h = control(id);
  if (!usable(h) || index < 0 || index >= item_count(id)) return false;
  ctl::Control* c = ctl::Control::from_handle(h);
  if (auto* list = dynamic_cast<ctl::ListBox*>(c)) {
    Rect r = list->item_rect(index);
    // An item that has no height or reaches below the client area is scrolled to the top first.
    // With a client height of 100, an item from 96 to 112 is such a case. Its rectangle must be
    // read again, because scrolling moves it.
    if (r.height() <= 0 || r.bottom > ui::client_rect(h).bottom) {
      ui::send_message(h, ctl::lb::kSetTopIndex, static_cast<WParam>(index), 0);
      r = list->item_rect(index);
    }
    ui::inject_click(ui::MouseButton::Left,
                     centre_on_screen(h, {r.left + r.width() / 2, r.top + r.height() / 2}));
    pump();
    return list->current() == index;
  }
  if (auto* view = dynamic_cast<ctl::ListView*>(c)) {
    ui::send_message(h, ctl::lvm::kEnsureVisible, static_cast<WParam>(index), 0);
    Rect r = view->row_rect(index);
    // Clicks 4 pixels in from the row's left edge: the middle of a row wider than the view could
    // lie outside it.
    ui::inject_click(ui::MouseButton::Left,
                     centre_on_screen(h, {r.left + 4, r.top + r.height() / 2}));
    pump();
    return (view->state(index) & ctl::lvis::kSelected) != 0;
  }
  if (auto* tab = dynamic_cast<ctl::TabControl*>(c)) {
    Rect r = tab->tab_rect(index);
    ui::inject_click(ui::MouseButton::Left,
                     centre_on_screen(h, {r.left + r.width() / 2, r.top + r.height() / 2}));
    pump();
    return tab->current() == index;
  }
  if (auto* combo = dynamic_cast<ctl::ComboBox*>(c)) {
    // Open the list with its button, then click the item in it.
    if (!combo->dropped()) {
      Rect b = combo->button_rect();
      ui::inject_click(ui::MouseButton::Left,
                       centre_on_screen(h, {b.left + b.width() / 2, b.top + b.height() / 2}));
      pump();
    }
    Handle list = combo->dropped_list();
    if (!list) return false;
    // The dropped list may be scrolled: the item's row is counted from the first one shown.
    auto* dropped = dynamic_cast<ctl::ComboList*>(ctl::Control::from_handle(list));
    int32_t top = dropped ? dropped->top_index() : 0;
    // Middle of the item's row in the list's own coordinates. With top 3, index 5 and an item
    // height of 16 this is 1 + 2 * 16 + 8 = 41. An index above top gives an offset that points at
    // no shown row, so the test below rules it out.
    int32_t y = 1 + (index - top) * combo->item_height() + combo->item_height() / 2;
    Rect view = dropped ? dropped->scroller().view_rect() : ui::client_rect(list);
    if (index >= top && y < view.bottom) {
      ui::inject_click(ui::MouseButton::Left, centre_on_screen(list, {view.width() / 2, y}));
      pump();
    } else {
      // Out of the dropped list's sight: the arrow keys reach it, Enter takes it.
      while (is_open() && combo->current() != index) {
        int32_t before = combo->current();
        press_key(combo->current() < index ? ui::vk::kDown : ui::vk::kUp);
        if (combo->current() == before) break;
      }
      // Sent straight to the combo box, so it bypasses dialog_message(), where Enter can press the
      // dialog's default button and end the dialog.
      ui::send_message(h, ui::msg::kKeyDown, ui::vk::kReturn, 0);
      pump();
    }
    return combo->current() == index;
  }
  return false;
}

// Both clicks are queued at the same point before the pump, so no handler runs between them to
// move the row or open something over it. True means that they were delivered; the dialog may have
// ended through them.
bool DialogDriver::double_click_item(int32_t id, int32_t index) {
  driven_ = true;
  Handle h = control(id);
  auto* view = dynamic_cast<ctl::ListView*>(ctl::Control::from_handle(h));
  if (!usable(h) || !view || index < 0 || index >= view->count()) return false;
  ui::send_message(h, ctl::lvm::kEnsureVisible, static_cast<WParam>(index), 0);
  Rect r = view->row_rect(index);
  Point at = centre_on_screen(h, {r.left + 4, r.top + r.height() / 2});
  ui::inject_click(ui::MouseButton::Left, at);
  ui::inject_click(ui::MouseButton::Left, at);
  pump();
  return true;
}

// Turns the text into an index and leaves the clicking and the checks to select(). A text that
// matches no item gives false without any input.
bool DialogDriver::select_text(int32_t id, std::string_view text) {
  Handle h = control(id);
  ctl::Control* c = ctl::Control::from_handle(h);
  if (auto* view = dynamic_cast<ctl::ListView*>(c)) {
    const int32_t row = row_showing(*view, text);
    return row >= 0 && select(id, row);
  }
  const ctl::ListItems* items = nullptr;
  if (auto* list = dynamic_cast<ctl::ListBox*>(c)) items = &list->items();
  if (auto* combo = dynamic_cast<ctl::ComboBox*>(c)) items = &combo->items();
  if (!items) return false;
  int32_t i = items->find(text, -1, true);
  return i >= 0 && select(id, i);
}

std::vector<std::string> DialogDriver::names() const {
  std::vector<std::string> out;
  Handle d = dialog_window();
  if (!d) return out;
  for (Handle h : ui::children_of(d)) {
    ctl::Control* c = ctl::Control::from_handle(h);
    auto id = static_cast<int32_t>(ui::window_id(h));
    // Controls without an id of their own cannot be named as fields. 0xFFFF is -1 cut to 16 bits,
    // the customary id of labels.
    if (id <= 0 || id == 0xFFFF) continue;
    bool field = dynamic_cast<ctl::Edit*>(c) || dynamic_cast<ctl::ComboBox*>(c) ||
                 dynamic_cast<ctl::ListBox*>(c) || dynamic_cast<ctl::ListView*>(c);
    if (auto* b = dynamic_cast<ctl::Button*>(c)) field = is_check_kind(*b);
    if (field) out.push_back(std::to_string(id));
  }
  return out;
}

// nullopt means that the name is no plain id or the control does not exist. A list with nothing
// selected gives an empty string instead, and a button gives its check state as a digit.
std::optional<std::string> DialogDriver::get(std::string_view name) const {
  std::optional<int32_t> id = parse_id(name);
  if (!id || !control(*id)) return std::nullopt;
  ctl::Control* c = ctl::Control::from_handle(control(*id));
  if (dynamic_cast<ctl::Button*>(c)) return std::to_string(check_state(*id));
  if (auto* list = dynamic_cast<ctl::ListBox*>(c)) {
    int32_t i = list->current();
    return list->items().valid(i) ? list->items()[i].text : std::string();
  }
  if (auto* view = dynamic_cast<ctl::ListView*>(c)) return chosen_row_text(*view);
  return text(*id);
}

bool DialogDriver::set(std::string_view name, std::string_view value) {
  return !enter(name, value).has_value();
}

// Returns nullopt on success, otherwise a phrase that says why the field was refused. The checks
// run from the name through the control's existence, visibility and enabled state to its kind and
// value, so the first obstacle is the one reported.
std::optional<std::string> DialogDriver::enter(std::string_view name, std::string_view value) {
  const size_t dot = name.find('.');
  std::optional<int32_t> id = parse_id(name.substr(0, dot));
  // A suffixed name such as "12.items" has a valid id but describes the control rather than its
  // value, so it gets its own reason instead of the one for an unknown name.
  if (id && dot != std::string_view::npos) {
    return "it describes control " + std::to_string(*id) + "; a person cannot type it";
  }
  if (!id) return "it names no control (fields are control ids)";
  Handle h = control(*id);
  const std::string which = "control " + std::to_string(*id);
  if (!h) return "the dialog has no " + which;
  if (!ui::is_window_visible(h)) return which + " is hidden";
  if (!ui::is_window_enabled(h)) return which + " is disabled";
  ctl::Control* c = ctl::Control::from_handle(h);
  const std::string shown(value);
  if (auto* b = dynamic_cast<ctl::Button*>(c)) {
    if (!is_check_kind(*b)) return which + " is " + kind_of(c) + ": it is pressed, not set";
    if (value != "0" && value != "1") return which + " is checked (\"1\") or not (\"0\")";
    if (!set_check(*id, value == "1")) return which + " does not take that check";
    return std::nullopt;
  }
  auto* combo = dynamic_cast<ctl::ComboBox*>(c);
  // A combo box without an edit is treated as a list: its value must name an existing item. One
  // with an edit falls through to set_text() and may take other text.
  if (dynamic_cast<ctl::ListBox*>(c) || (combo && !combo->edit())) {
    if (!select_text(*id, value)) return which + " lists no item \"" + shown + "\"";
    return std::nullopt;
  }
  if (dynamic_cast<ctl::ListView*>(c)) {
    if (!select_text(*id, value)) return which + " shows no row \"" + shown + "\"";
    return std::nullopt;
  }
  auto* edit = dynamic_cast<ctl::Edit*>(c);
  if (!edit && !combo) return which + " is " + kind_of(c) + ": a person types into no such control";
  if (edit && edit->read_only()) return which + " is read-only";
  if (!set_text(*id, value)) return which + " did not take \"" + shown + "\"";
  return std::nullopt;
}

// Sets a control's state directly, so unlike enter() it also works on hidden, disabled and
// read-only controls. "7" addresses the value of control 7, and a suffix its items or its enabled
// state. nullopt means success.
std::optional<std::string> DialogDriver::fill(std::string_view name, std::string_view value) {
  const size_t dot = name.find('.');
  const std::string_view suffix = dot == std::string_view::npos ? "" : name.substr(dot);
  std::optional<int32_t> id = parse_id(name.substr(0, dot));
  // The suffix keeps its dot, so an id followed by a bare dot is refused as well.
  if (!id || (!suffix.empty() && suffix != prompt::kFieldItemsSuffix &&
              suffix != prompt::kFieldEnabledSuffix)) {
    return "it names no control (fields are control ids)";
  }
  Handle h = control(*id);
  const std::string which = "control " + std::to_string(*id);
  if (!h) return "the dialog has no " + which;
  ctl::Control* c = ctl::Control::from_handle(h);
  const std::string shown(value);
  if (suffix == prompt::kFieldEnabledSuffix) {
    // "0" disables; other values, the empty one included, enable. This comes before the tests of
    // the control's kind, so it applies to all of them.
    ui::enable_window(h, value != "0");
    return std::nullopt;
  }
  auto* list = dynamic_cast<ctl::ListBox*>(c);
  auto* combo = dynamic_cast<ctl::ComboBox*>(c);
  if (suffix == prompt::kFieldItemsSuffix) {
    if (!list && !combo) return which + " is " + kind_of(c) + ": it has no items";
    const uint32_t add = list ? ctl::lb::kAddString : ctl::cb::kAddString;
    size_t start = 0;
    // Each line is appended after the items already there. For "a\nb\n" start goes 0, 2, 4 and
    // stops at the size, so a final line break adds no empty item, while an empty line in the
    // middle does add one.
    while (start < value.size()) {
      const size_t end = std::min(value.find('\n', start), value.size());
      const std::string line(value.substr(start, end - start));
      ui::send_message(h, add, 0, reinterpret_cast<ui::LParam>(line.c_str()));
      start = end + 1;
    }
    return std::nullopt;
  }
  if (list || (combo && !combo->edit())) {
    // A list shows the item its value names; its lines are filled through "<id>.items".
    const ctl::ListItems& items = list ? list->items() : combo->items();
    // An empty value stands for no selection and is passed on as index -1; otherwise the text must
    // match an item.
    const int32_t i = value.empty() ? -1 : items.find(value, -1, true);
    if (!value.empty() && i < 0) {
      std::string why = which + " lists no item \"" + shown + "\"";
      if (value.find('\n') != std::string_view::npos) {
        why += " (a list's lines are its \"" + std::to_string(*id) +
               std::string(prompt::kFieldItemsSuffix) + "\")";
      }
      return why;
    }
    ui::send_message(h, list ? ctl::lb::kSetCurSel : ctl::cb::kSetCurSel, static_cast<WParam>(i),
                     0);
    return std::nullopt;
  }
  if (auto* view = dynamic_cast<ctl::ListView*>(c)) {
    // A list view chooses the row whose first column shows the value; its rows are its own.
    const int32_t row = value.empty() ? -1 : row_showing(*view, value);
    if (!value.empty() && row < 0) return which + " shows no row \"" + shown + "\"";
    ctl::ListItemRecord chosen;
    chosen.state_mask = ctl::lvis::kSelected | ctl::lvis::kFocused;
    // Index -1 addresses all rows: selection and focus are cleared everywhere first, so that a
    // view allowing several selected rows does not keep an earlier choice beside the new one.
    ui::send_message(h, ctl::lvm::kSetItemState, static_cast<WParam>(-1),
                     reinterpret_cast<ui::LParam>(&chosen));
    if (row < 0) return std::nullopt;
    // The same record now sets both bits its mask names, for the chosen row.
    chosen.state = chosen.state_mask;
    ui::send_message(h, ctl::lvm::kSetItemState, static_cast<WParam>(row),
                     reinterpret_cast<ui::LParam>(&chosen));
    view->ensure_visible(row);
    return std::nullopt;
  }
  if (auto* b = dynamic_cast<ctl::Button*>(c)) {
    if (!is_check_kind(*b)) return which + " is " + kind_of(c) + ": it holds no value";
    if (value != "0" && value != "1" && value != "2") {
      return which + " is checked (\"1\"), not (\"0\") or neither (\"2\")";
    }
    // The test above leaves a single digit, so the subtraction gives exactly 0, 1 or 2.
    ui::send_message(h, ctl::bm::kSetCheck, static_cast<WParam>(value[0] - '0'), 0);
    return std::nullopt;
  }
  // An edit takes its text even when read-only or disabled: only a person cannot type it.
  Handle text_window = combo ? combo->edit() : h;
  if (!dynamic_cast<ctl::Edit*>(ctl::Control::from_handle(text_window)) &&
      !dynamic_cast<ctl::Static*>(c)) {
    return which + " is " + kind_of(c) + ": it shows no text field";
  }
  ui::set_window_text(text_window, value);
  // Read back because the control may alter the text it is given; a difference is reported as a
  // refusal although the altered text stays in place.
  if (ui::window_text(text_window) != value) return which + " did not take \"" + shown + "\"";
  return std::nullopt;
}

}  // namespace plat::dlg
