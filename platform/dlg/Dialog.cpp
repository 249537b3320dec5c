/*
 * Builds a dialog window from a template, routes its messages to a Dialog object and handles its
 * keyboard. make_window creates the window and controls, enters the handle in a shared map and
 * sends kInitDialog; from then on proc finds the object through the map and handle_message passes
 * work to the virtual handlers. do_modal runs no message loop of its own: it asks the prompt
 * provider, which may work the controls through a DialogDriver or just name a button. end_dialog
 * records the result, and destroy takes down the window and enables the owner again.
 */
#include "platform/dlg/Dialog.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/ctl/Control.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/DataExchange.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/SystemColors.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::dlg {
namespace {

constexpr const char* kDialogClass = "#32770";

// The mutex guards the map alone. It is not recursive and is released before messages are handled,
// because handlers look dialogs up again through from_handle.
struct Dialogs {
  std::mutex mutex;
  std::unordered_map<Handle, Dialog*> by_window;
};

Dialogs& dialogs() {
  static Dialogs d;
  return d;
}

void register_dialog_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    ui::WindowClass c;
    c.name = kDialogClass;
    c.proc = &Dialog::proc;
    c.background = gfx::system_color(gfx::sys_color::BtnFace);
    c.cursor = ui::load_system_cursor(ui::idc::kArrow);
    ui::register_class(c);
  });
}

// The dialog units of a font: a quarter of the average width of the Latin letters, an eighth
// of the character cell's height.
Size base_units_of(const gfx::Font& font) {
  // The one-pixel bitmap only gives the device context something to measure with.
  gfx::DeviceContext dc(gfx::Bitmap::create({1, 1}));
  dc.select_font(font);
  constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  Size extent = dc.text_extent(kLetters);
  // The text has 52 letters, so dividing by 26 gives twice the average width, and adding 1 before
  // halving rounds it: 312 pixels give 12, then 6; 338 give 13, then 7.
  int32_t cx = (extent.cx / 26 + 1) / 2;
  int32_t cy = dc.text_metrics().height;
  return {cx > 0 ? cx : 6, cy > 0 ? cy : 13};
}

// Shown by its own style: the dialog itself may not be showing yet.
bool is_shown(Handle h) { return (ui::window_style(h) & ui::ws::kVisible) != 0; }

bool is_tab_stop(Handle h) {
  return is_shown(h) && ui::is_window_enabled(h) && (ui::window_style(h) & res::style::kTabStop);
}

// A null handle answers 0, so that each test of a code bit fails. With a message, the control can
// answer for that very key.
int32_t dialog_code_of(Handle h, const ui::Message* m) {
  if (!h) return 0;
  return static_cast<int32_t>(
      ui::send_message(h, ui::msg::kGetDlgCode, m ? m->wparam : 0, reinterpret_cast<LParam>(m)));
}

}  // namespace

// An unknown id leaves template_ empty; make_window then returns false and do_modal reports the
// dialog and returns -1.
Dialog::Dialog(uint32_t template_id, Handle parent) : template_id_(template_id), parent_(parent) {
  if (const res::DialogTemplate* t = res::find_dialog(template_id)) {
    template_ = std::make_unique<res::DialogTemplate>(*t);
  }
}

Dialog::Dialog(const res::DialogTemplate& dialog_template, Handle parent)
    : template_id_(dialog_template.id),
      template_(std::make_unique<res::DialogTemplate>(dialog_template)),
      parent_(parent) {}

// The derived part is already gone here, so messages sent while the window is destroyed reach
// Dialog's own handlers, not the overrides.
Dialog::~Dialog() { destroy(); }

Dialog* Dialog::from_handle(Handle window) {
  Dialogs& d = dialogs();
  std::lock_guard lock(d.mutex);
  auto it = d.by_window.find(window);
  return it == d.by_window.end() ? nullptr : it->second;
}

// The map entry goes only after kNcDestroy has been handled, so that the handler still has its
// window. The object must outlive that call, since handle_ is cleared afterwards.
LResult Dialog::proc(Handle window, uint32_t message, WParam wparam, LParam lparam) {
  Dialog* dialog = from_handle(window);
  if (!dialog) return ui::default_window_proc(window, message, wparam, lparam);
  LResult r = dialog->handle_message(message, wparam, lparam);
  if (message == ui::msg::kNcDestroy) {
    Dialogs& d = dialogs();
    std::lock_guard lock(d.mutex);
    d.by_window.erase(window);
    dialog->handle_ = kNullHandle;
  }
  return r;
}

Rect Dialog::map_dialog_rect(const Rect& units) const {
  return res::dialog_units_to_pixels(units, base_units_);
}

// Returns false without a template or while a window is already open. The order matters: the font
// gives the dialog units, the units place the window and controls, and kInitDialog comes once the
// controls exist.
bool Dialog::make_window(bool modal) {
  if (!template_ || handle_) return false;
  ctl::register_controls();
  register_dialog_class();
  modal_ = modal;
  ended_ = false;
  result_.reset();
  const res::DialogTemplate& t = *template_;
  // The template's point size at 96 dots per inch, as a character height.
  font_ = gfx::Font::named(t.font.face.empty() ? "MS Sans Serif" : t.font.face,
                           -((t.font.point_size * 96 + 36) / 72));
  // Must come before the first map_dialog_rect. In the font height above, adding 36 rounds to the
  // nearest pixel: 8 points give 804 / 72, so -11.
  base_units_ = base_units_of(font_);

  Rect client = map_dialog_rect(t.rect);
  ui::WindowSpec window_spec;
  window_spec.class_name = kDialogClass;
  window_spec.text = t.caption;
  // Kept hidden while the controls are made and filled; it is shown at the end if modal or if the
  // template asks for it.
  window_spec.style = t.style & ~ui::ws::kVisible;
  if (!(window_spec.style & ui::ws::kChild)) window_spec.style |= ui::ws::kPopup;
  // Checked before a window exists, so nothing has to be undone.
  if ((window_spec.style & ui::ws::kChild) && !parent_) return false;
  window_spec.ex_style = t.ex_style;
  window_spec.parent = parent_;
  // A child dialog (a property page) stands in its parent's client area; a pop-up is placed
  // relative to its owner.
  Rect origin =
      parent_ && !(window_spec.style & ui::ws::kChild) ? ui::window_rect(parent_) : Rect{};
  window_spec.rect = client.translated(origin.left, origin.top);
  // Registers the dialog from within the creation, so that proc can already find it for the
  // messages that follow, rather than only after create_window returns.
  window_spec.on_handle = [this](Handle h) {
    handle_ = h;
    Dialogs& d = dialogs();
    std::lock_guard lock(d.mutex);
    d.by_window[h] = this;
  };
  // The callback may have stored a handle before the creation failed, so it is cleared.
  if (!ui::create_window(std::move(window_spec))) {
    handle_ = kNullHandle;
    return false;
  }
  // The template gives the client area; the frame goes around it.
  Rect w = ui::window_rect_in_parent(handle_);
  Rect c = ui::client_rect(handle_);
  // Adds what the frame took: a window made 300 wide whose client area is 294 grows by 6 to 306,
  // leaving 300 for the template.
  Rect placed{w.left, w.top, w.left + w.width() + client.width() - c.width(),
              w.top + w.height() + client.height() - c.height()};
  // A pop-up dialog whose template names no place of its own stands centred over its owner
  // (the desktop when it has none), kept on the desktop.
  constexpr uint32_t kAbsoluteAlign = 0x01;
  bool popup = !(ui::window_style(handle_) & ui::ws::kChild);
  if (popup && t.rect.left == 0 && t.rect.top == 0 && !(t.style & kAbsoluteAlign)) {
    Handle owner = parent_ ? ui::top_level_of(parent_) : kNullHandle;
    // A hidden or minimised owner has no useful place on the screen, so the desktop is used
    // instead.
    Rect around = owner && ui::is_window_visible(owner) && !ui::is_iconic(owner)
                      ? ui::window_rect(owner)
                      : ui::desktop_rect();
    Rect desktop = ui::desktop_rect();
    // An owner from 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350.
    int32_t left = around.left + (around.width() - placed.width()) / 2;
    int32_t top = around.top + (around.height() - placed.height()) / 2;
    // The left and top limits are applied last, so a dialog larger than the desktop starts at its
    // left or top edge and runs over the other side.
    left = std::max(desktop.left, std::min(left, desktop.right - placed.width()));
    top = std::max(desktop.top, std::min(top, desktop.bottom - placed.height()));
    placed = Rect::from_origin({left, top}, placed.size());
  }
  ui::move_window(handle_, placed);

  for (const res::DialogControl& control : t.controls) {
    ui::WindowSpec cs;
    cs.class_name = control.class_name;
    cs.text = control.text;
    cs.style = control.style | ui::ws::kChild;
    cs.ex_style = control.ex_style;
    cs.rect = map_dialog_rect(control.rect);
    cs.parent = handle_;
    // Going through uint32_t keeps a negative id from being sign-extended: -1 becomes 0xFFFFFFFF.
    // item() converts the same way, and the two must agree for lookups to succeed.
    cs.id = static_cast<uintptr_t>(static_cast<uint32_t>(control.id));
    Handle h = ui::create_window(std::move(cs));
    if (!h) {
      // One control that cannot be made fails the whole dialog; destroy also takes down those
      // already made.
      destroy();
      return false;
    }
    // Template order is z-order and tab order.
    ui::set_window_pos(h, ui::kInsertBottom, {},
                       ui::swp::kNoMove | ui::swp::kNoSize | ui::swp::kNoActivate);
    // The controls use the font the dialog units were measured from, so their text matches the
    // rectangles mapped with those units.
    ui::send_message(h, ui::msg::kSetFont, reinterpret_cast<WParam>(&font_), 0);
  }

  Handle first = next_tab_item(kNullHandle, false);
  saved_focus_ = kNullHandle;
  // Unless the dialog placed the keyboard itself, the first control takes it as if tabbed to.
  bool to_first = false;
  // A non-zero answer asks for the focus to be placed here. On zero the handler has placed it, and
  // it is remembered only if it lies inside this dialog.
  if (ui::send_message(handle_, ui::msg::kInitDialog, static_cast<WParam>(first), 0) != 0 &&
      first) {
    saved_focus_ = first;
    to_first = true;
  } else if (ui::focus_window() && ui::is_child(handle_, ui::focus_window())) {
    saved_focus_ = ui::focus_window();
  }
  // The handler may have ended the dialog. A modeless one is then destroyed and a modal one
  // hidden, and neither may be shown again. Ending counts as success; a window that vanished
  // without end_dialog does not.
  if (!handle_ || ended_) return handle_ != kNullHandle || ended_;
  if (modal || (t.style & ui::ws::kVisible)) {
    ui::show_window(handle_, ui::sw::kShow);
    if (!(t.style & ui::ws::kChild)) ui::set_active_window(handle_);
    // Activation gives the keyboard back to the saved control as it was; the first control
    // also gets an edit's text selected, so that what a person types replaces it.
    Handle f = ui::focus_window();
    // Moves the focus only if it is missing, outside the dialog, or on the first control, whose
    // text is still to be selected. A control the handler chose inside the dialog is left alone.
    if (saved_focus_ && (!f || !ui::is_child(handle_, f) || (to_first && f == saved_focus_)))
      goto_item(saved_focus_);
  }
  return true;
}

bool Dialog::create() { return make_window(false); }

// Returns the result given to end_dialog, or -1 when the dialog could not be made. The window is
// gone when this returns, so values must have been taken from the controls before then.
int32_t Dialog::do_modal() {
  Handle owner = parent_ ? ui::top_level_of(parent_) : kNullHandle;
  if (!template_) {
    // A fault of the program, never a silent Cancel: the provider is told of a dialog that no
    // person can see.
    prompt::DialogRequest request;
    request.template_id = template_id_;
    prompt::provider().run_dialog(request);
    return -1;
  }
  if (!make_window(true)) {
    if (ended_ && result_) return *result_;  // ended from kInitDialog
    return -1;
  }
  // Only an owner that was enabled is disabled and noted. With a dialog over an already disabled
  // owner, closing it must not enable that owner early.
  if (owner && ui::is_window_enabled(owner)) {
    ui::enable_window(owner, false);
    owner_disabled_ = true;
  }
  DialogDriver driver(*this);
  // Initialisation may have ended the dialog already; then nobody is asked and its result stands.
  if (is_open()) {
    ui::pump_pending();
    prompt::DialogRequest request;
    request.template_id = template_id_;
    request.dialog_template = template_.get();
    // The title as the dialog shows it (its initialisation may have given its own).
    request.caption = ui::window_text(handle_);
    request.fields = &driver;
    int answer = prompt::provider().run_dialog(request);
    // If the provider worked the controls itself, its return value is not pressed a second time.
    if (is_open() && !driver.driven()) {
      // The provider only answered: press that button as the person would.
      if (Handle button = item(answer); button && ui::is_window_enabled(button)) {
        driver.click(answer);
      } else {
        ui::send_message(handle_, ui::msg::kCommand,
                         ui::make_wparam(static_cast<uint32_t>(answer), 0), 0);
      }
    }
    if (is_open()) {
      // Nobody is there to answer what is still open: the dialog is cancelled unsaved.
      end_dialog(kIdCancel);
    }
  }
  // A window destroyed without end_dialog leaves no result, which counts as Cancel.
  int32_t result = result_.value_or(kIdCancel);
  // end_dialog only hides a modal window, so that the handler that called it can still use the
  // controls; the window is destroyed here.
  destroy();
  return result;
}

// Does nothing without a window. For a modeless dialog the window is destroyed before this
// returns, so callers must not use its controls afterwards; a modal one lives on, hidden, until
// do_modal finishes.
void Dialog::end_dialog(int32_t result) {
  if (!handle_) return;
  result_ = result;
  ended_ = true;
  if (modal_) {
    // The owner is enabled before the dialog hides, so that activation returns to it.
    if (owner_disabled_) {
      Handle owner = parent_ ? ui::top_level_of(parent_) : kNullHandle;
      if (owner && ui::is_window(owner)) ui::enable_window(owner, true);
      owner_disabled_ = false;
    }
    ui::show_window(handle_, ui::sw::kHide);
  } else {
    destroy();
  }
}

// May be called repeatedly. The owner is enabled here too, for a dialog that goes away without
// end_dialog.
void Dialog::destroy() {
  if (owner_disabled_) {
    Handle owner = parent_ ? ui::top_level_of(parent_) : kNullHandle;
    if (owner && ui::is_window(owner)) ui::enable_window(owner, true);
    owner_disabled_ = false;
  }
  if (handle_) {
    Handle h = handle_;
    ui::destroy_window(h);
    // proc normally clears handle_ during kNcDestroy; the map entry is removed by hand only if
    // that did not happen.
    if (handle_ == h) {
      Dialogs& d = dialogs();
      std::lock_guard lock(d.mutex);
      d.by_window.erase(h);
      handle_ = kNullHandle;
    }
  }
}

// The dialog's own controls win, then those of child dialogs that are showing. Hidden pages are
// skipped, so pages that use the same id do not answer for one another.
Handle Dialog::item(int32_t id) const {
  if (!handle_) return kNullHandle;
  auto wanted = static_cast<uintptr_t>(static_cast<uint32_t>(id));
  if (Handle h = ui::child_by_id(handle_, wanted)) return h;
  for (Handle child : ui::children_of(handle_)) {
    if (!is_shown(child) || !from_handle(child)) continue;
    if (Handle h = ui::child_by_id(child, wanted)) return h;
  }
  return kNullHandle;
}

// Call this before the window is made: make_window holds a reference to the template it started
// with and still reads it after kInitDialog.
void Dialog::set_template(const res::DialogTemplate& dialog_template) {
  template_ = std::make_unique<res::DialogTemplate>(dialog_template);
  template_id_ = dialog_template.id;
}

// Only a refused value becomes false; other exceptions pass through. Filling can fail as well,
// when a control is missing.
bool Dialog::update_data(bool save_and_validate) {
  DataExchange dx(*this, save_and_validate);
  try {
    do_data_exchange(dx);
  } catch (const DataExchange::Failure&) {
    return false;
  }
  return true;
}

// True lets make_window place the focus. An override that skips this version must fill the
// controls itself.
bool Dialog::on_init_dialog() {
  update_data(false);
  return true;
}

void Dialog::do_data_exchange(DataExchange&) {}

void Dialog::on_ok() {
  if (!update_data(true)) return;  // the person was told; the dialog stays open
  end_dialog(kIdOk);
}

void Dialog::on_cancel() { end_dialog(kIdCancel); }

// The Enter and Escape keys and the close box arrive here as clicks too. An override should pass
// on ids it does not handle, or OK and Cancel stop working.
bool Dialog::on_command(uint32_t id, uint16_t code, Handle) {
  if (code != ctl::bn::kClicked) return false;
  if (id == kIdOk) {
    on_ok();
    return true;
  }
  if (id == kIdCancel) {
    on_cancel();
    return true;
  }
  return false;
}

// Messages that the controls send to their parent end here with 0 when no override takes them, and
// do not go on to the default window procedure.
LResult Dialog::on_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case ctl::msg::kDrawItem:
    case ctl::msg::kMeasureItem:
    case ctl::msg::kCompareItem:
    case ui::msg::kNotify:
      return 0;
    default:
      return default_proc(message, wparam, lparam);
  }
}

LResult Dialog::default_proc(uint32_t message, WParam wparam, LParam lparam) {
  return ui::default_window_proc(handle_, message, wparam, lparam);
}

// An id set through kSetDefId wins, then the first direct child that reports itself as the default
// button, then OK. Zero in default_id_ means that none was set.
int32_t Dialog::default_id() const {
  if (default_id_) return default_id_;
  if (handle_) {
    for (Handle h : ui::children_of(handle_)) {
      if (dialog_code_of(h, nullptr) & ctl::dlgc::kDefPushButton)
        return static_cast<int32_t>(ui::window_id(h));
    }
  }
  return kIdOk;
}

LResult Dialog::handle_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case ui::msg::kInitDialog:
      return on_init_dialog() ? 1 : 0;
    case ui::msg::kActivate:
      // The control that had the focus gets it back when the dialog is active again.
      if (ui::low_word(wparam) == ui::kWaInactive) {
        Handle f = ui::focus_window();
        // Only a control of this dialog is remembered, so focus held elsewhere does not overwrite
        // the saved one.
        if (f && ui::is_child(handle_, f)) saved_focus_ = f;
        return 0;
      }
      // The saved control may have been destroyed meanwhile, so it is checked before it gets the
      // focus.
      if (saved_focus_ && ui::is_child(handle_, saved_focus_)) {
        ui::set_focus(saved_focus_);
        return 0;
      }
      return on_message(message, wparam, lparam);
    case ui::msg::kCommand: {
      auto id = ui::low_word(wparam);
      uint16_t code = ui::high_word(wparam);
      // An unhandled command falls through to on_message, which gives an override a second chance
      // at it.
      if (!on_command(id, code, static_cast<Handle>(lparam)))
        return on_message(message, wparam, lparam);
      return 0;
    }
    case ui::msg::kClose:
      // The close box is Cancel, through the Cancel button's command.
      ui::send_message(handle_, ui::msg::kCommand, ui::make_wparam(kIdCancel, ctl::bn::kClicked),
                       static_cast<LParam>(item(kIdCancel)));
      return 0;
    case dm::kGetDefId:
      // The id goes in the low word and the flag that one exists in the high word.
      return static_cast<LResult>(
          ui::make_wparam(static_cast<uint32_t>(default_id()), kDcHasDefId));
    case dm::kSetDefId:
      default_id_ = static_cast<int32_t>(wparam);
      return 1;
    case ctl::msg::kNextDlgCtl: {
      // lparam decides what wparam means: non-zero makes it the control to go to, zero makes it
      // the direction, where non-zero is backwards.
      Handle target =
          lparam ? static_cast<Handle>(wparam) : next_tab_item(ui::focus_window(), wparam != 0);
      if (target) goto_item(target);
      return 0;
    }
    default:
      return on_message(message, wparam, lparam);
  }
}

std::vector<Handle> Dialog::tab_sequence() const {
  std::vector<Handle> out;
  if (!handle_) return out;
  // Child dialogs that show open up into their own controls.
  std::function<void(Handle)> walk = [&](Handle parent) {
    for (Handle child : ui::children_of(parent)) {
      // A child dialog that shows is replaced by its controls, or by nothing if it is disabled. A
      // hidden one stays as a plain entry, which is_tab_stop later rejects.
      if (Dialog::from_handle(child) && is_shown(child)) {
        if (ui::is_window_enabled(child)) walk(child);
        continue;
      }
      out.push_back(child);
    }
  };
  walk(handle_);
  return out;
}

Handle Dialog::next_tab_item(Handle from, bool previous) const {
  if (!handle_) return kNullHandle;
  std::vector<Handle> items = tab_sequence();
  if (items.empty()) return kNullHandle;
  auto n = static_cast<int32_t>(items.size());
  // A control inside a control (a combo box's edit) moves as the control that holds it.
  int32_t at = -1;
  for (int32_t i = 0; i < n && from; ++i) {
    Handle h = items[static_cast<size_t>(i)];
    if (h == from || ui::is_child(h, from)) at = i;
  }
  // Wraps around the list. With 4 items, going back from 0 gives -1 % 4 = -1, and adding n makes
  // it 3. The last step returns to the start, so a lone tab stop finds itself. Without a start,
  // the search begins at the first item, or at the last when going backwards.
  for (int32_t k = 1; k <= n; ++k) {
    int32_t i = at < 0 ? (previous ? n - k : k - 1) : ((at + (previous ? -k : k)) % n + n) % n;
    Handle h = items[static_cast<size_t>(i)];
    if (is_tab_stop(h)) return h;
  }
  return kNullHandle;
}

// Arrow keys move within a group and wrap at its ends. Null means that no other control of the
// group can take the focus, or that the start is not a control of this dialog.
Handle Dialog::next_group_item(Handle from, bool previous) const {
  if (!handle_ || !from) return kNullHandle;
  // Groups are made of siblings: the dialog's controls, or a page's.
  Handle owner = ui::parent_of(from);
  if (owner != handle_ && !(ui::is_child(handle_, owner) && Dialog::from_handle(owner)))
    return kNullHandle;
  std::vector<Handle> children = ui::children_of(owner);
  size_t at = children.size();
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i] == from) at = i;
  }
  if (at == children.size()) return kNullHandle;
  // The group: from the last kGroup control at or before `at` up to the next kGroup one.
  size_t first = at;
  while (first > 0 && !(ui::window_style(children[first]) & res::style::kGroup)) --first;
  size_t last = at + 1;
  while (last < children.size() && !(ui::window_style(children[last]) & res::style::kGroup)) ++last;
  size_t size = last - first;
  for (size_t k = 1; k < size; ++k) {
    // Adding size before subtracting keeps the unsigned value from wrapping: from the first of 3
    // items, back one step is (0 + 3 - 1) % 3 = 2. Since k stays below size, the start itself is
    // not returned.
    size_t i = first + (previous ? (at - first + size - k) % size : (at - first + k) % size);
    Handle h = children[i];
    if (is_shown(h) && ui::is_window_enabled(h)) return h;
  }
  return kNullHandle;
}

void Dialog::goto_item(Handle control) {
  ui::set_focus(control);
  // Read back because a control may hand the focus to a window inside it, and it is that one whose
  // text is selected.
  Handle focused = ui::focus_window();
  if (focused && (dialog_code_of(focused, nullptr) & ctl::dlgc::kHasSetSel)) {
    ui::send_message(focused, ctl::em::kSetSel, 0, -1);
  }
}

// True means the key was used up and must not be dispatched again; false leaves the message to the
// caller. Keys for windows outside this dialog are left alone.
bool Dialog::dialog_message(const ui::Message& m) {
  if (!handle_ || (m.window != handle_ && !ui::is_child(handle_, m.window))) return false;
  if (m.message != ui::msg::kKeyDown && m.message != ui::msg::kChar) return false;
  Handle focus = ui::focus_window();
  int32_t code = dialog_code_of(focus, &m);
  if (code & ctl::dlgc::kWantAllKeys) return false;
  auto key = static_cast<uint32_t>(m.wparam);
  if (m.message == ui::msg::kChar) {
    // The characters of the keys the dialog manager took go nowhere.
    return key == '\t' ? !(code & ctl::dlgc::kWantTab) : key == '\r' || key == 0x1B;
  }
  bool shift = (ui::key_state(ui::vk::kShift) & 0x8000) != 0;
  switch (key) {
    case ui::vk::kTab: {
      if (code & ctl::dlgc::kWantTab) return false;
      // Tab is used up even when there is no tab stop to go to.
      if (Handle next = next_tab_item(focus, shift)) goto_item(next);
      return true;
    }
    case ui::vk::kLeft:
    case ui::vk::kRight:
    case ui::vk::kUp:
    case ui::vk::kDown: {
      if (code & ctl::dlgc::kWantArrows) return false;
      Handle next = next_group_item(focus, key == ui::vk::kLeft || key == ui::vk::kUp);
      if (!next) return true;
      ui::set_focus(next);
      // A radio button is clicked as the focus reaches it, so the choice follows the arrow keys;
      // other controls only take the focus.
      if (dialog_code_of(next, nullptr) & ctl::dlgc::kRadioButton) {
        ui::send_message(next, ctl::bm::kClick, 0, 0);
      }
      return true;
    }
    case ui::vk::kReturn: {
      int32_t id = default_id();
      Handle button = item(id);
      // A focused push button goes before the default one, so Enter on Cancel cancels even when OK
      // is the default.
      if (code & ctl::dlgc::kDefPushButton || code & ctl::dlgc::kUndefPushButton) {
        button = focus;
        id = static_cast<int32_t>(ui::window_id(focus));
      }
      // A disabled button swallows the key, so Enter cannot get past it.
      if (button && !ui::is_window_enabled(button)) return true;
      ui::send_message(handle_, ui::msg::kCommand,
                       ui::make_wparam(static_cast<uint32_t>(id), ctl::bn::kClicked),
                       static_cast<LParam>(button));
      return true;
    }
    case ui::vk::kEscape: {
      Handle cancel = item(kIdCancel);
      // A disabled Cancel button blocks Escape, but a dialog without one still receives the
      // command, with a null control.
      if (cancel && !ui::is_window_enabled(cancel)) return true;
      ui::send_message(handle_, ui::msg::kCommand, ui::make_wparam(kIdCancel, ctl::bn::kClicked),
                       static_cast<LParam>(cancel));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace plat::dlg
