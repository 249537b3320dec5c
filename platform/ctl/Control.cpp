/*
 * Ties control windows to the C++ objects that answer for them. One table maps class names to
 * factories; register_controls() registers a window class for each entry with Control::proc as its
 * procedure, and proc uses the same table to build the object at kNcCreate. After that proc finds
 * the object in a map shared by all threads under one mutex and hands it the message, and at
 * kNcDestroy it takes the object out again. The base on_message() covers painting, font and text,
 * and leaves the rest to the default window procedure.
 */
#include "platform/ctl/Control.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/ctl/Button.h"
#include "platform/ctl/ComboBox.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/Edit.h"
#include "platform/ctl/Header.h"
#include "platform/ctl/ListBox.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/ctl/ScrollBar.h"
#include "platform/ctl/Static.h"
#include "platform/ctl/StatusBar.h"
#include "platform/ctl/TabControl.h"
#include "platform/ctl/ToolTip.h"
#include "platform/ctl/Toolbar.h"
#include "platform/ctl/Trackbar.h"
#include "platform/ctl/TreeView.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/SystemColors.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::ctl {
namespace {

// Control objects by window; windows of several threads may hold controls.
struct Objects {
  // Guards the map, not the controls in it: it is held for a lookup, an insertion or a removal,
  // and released before a control handles a message.
  std::mutex mutex;
  std::unordered_map<Handle, std::unique_ptr<Control>> by_window;
};

Objects& objects() {
  // Built on first use, so the map exists however early the first control window is made.
  static Objects o;
  return o;
}

// Turns a constructor into a plain function, whose address the class table can hold; all factories
// then share one signature whatever T is.
template <class T>
std::unique_ptr<Control> make(Handle window) {
  return std::unique_ptr<Control>(new T(window));
}

// One window class: the name it is registered and looked up by, the maker of its objects, and its
// class style bits (kDblClks where the control wants double clicks).
struct ClassEntry {
  const char* name;
  ControlFactory factory;
  uint32_t style;
};

const ClassEntry kClasses[] = {
    {"Static", &make<Static>, 0},
    {"Button", &make<Button>, ui::cs::kDblClks},
    {"Edit", &make<Edit>, ui::cs::kDblClks},
    {"ListBox", &make<ListBox>, ui::cs::kDblClks},
    {"ComboBox", &make<ComboBox>, ui::cs::kDblClks},
    {"ComboLBox", &make<ComboList>, 0},
    {"SysTabControl32", &make<TabControl>, 0},
    {"SysTreeView32", &make<TreeView>, ui::cs::kDblClks},
    {"SysListView32", &make<ListView>, ui::cs::kDblClks},
    {"msctls_progress32", &make<ProgressBar>, 0},
    {"msctls_trackbar32", &make<Trackbar>, 0},
    {"ScrollBar", &make<ScrollBar>, ui::cs::kDblClks},
    {"SysHeader32", &make<Header>, ui::cs::kDblClks},
    {"msctls_statusbar32", &make<StatusBar>, ui::cs::kDblClks},
    {"tooltips_class32", &make<ToolTip>, 0},
    {"ToolbarWindow32", &make<Toolbar>, ui::cs::kDblClks},
};

// Compares without regard to case, so "BUTTON" finds the "Button" entry. The lengths are compared
// first, which keeps std::equal from reading past the end of the table's name. An unknown class
// gives null.
ControlFactory factory_of(const std::string& class_name) {
  for (const ClassEntry& e : kClasses) {
    if (class_name.size() == std::char_traits<char>::length(e.name) &&
        std::equal(class_name.begin(), class_name.end(), e.name,
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      return e.factory;
    }
  }
  return nullptr;
}

}  // namespace

void register_controls() {
  static std::once_flag once;
  // Several threads may call this at once: one does the registering and the others wait until it
  // has finished.
  std::call_once(once, [] {
    for (const ClassEntry& e : kClasses) {
      ui::WindowClass c;
      c.name = e.name;
      c.style = e.style;
      c.proc = &Control::proc;
      // Text is typed where the I-beam shows.
      c.cursor = ui::load_system_cursor(std::string_view(e.name) == "Edit" ? ui::idc::kIBeam
                                                                           : ui::idc::kArrow);
      ui::register_class(c);
    }
  });
}

Control::~Control() = default;

uint32_t Control::id() const { return static_cast<uint32_t>(ui::window_id(handle_)); }
uint32_t Control::style() const { return ui::window_style(handle_); }
Handle Control::parent() const { return ui::parent_of(handle_); }

// The lock covers the lookup alone. The pointer stays good until the window's kNcDestroy has been
// handled, so it should not be kept beyond that.
Control* Control::from_handle(Handle window) {
  Objects& o = objects();
  std::lock_guard lock(o.mutex);
  auto it = o.by_window.find(window);
  return it == o.by_window.end() ? nullptr : it->second.get();
}

LResult Control::proc(Handle window, uint32_t message, WParam wparam, LParam lparam) {
  if (message == ui::msg::kNcCreate) {
    ControlFactory factory = factory_of(ui::window_class_name(window));
    // A window whose class is not in the table gets no object, and kNcCreate is answered with 0.
    if (!factory) return 0;
    // The constructor runs before the lock is taken, so it may look up other controls. kNcCreate
    // then goes on to the new object like any other message.
    std::unique_ptr<Control> object = factory(window);
    Objects& o = objects();
    std::lock_guard lock(o.mutex);
    o.by_window[window] = std::move(object);
  }
  Control* control = from_handle(window);
  if (!control) return ui::default_window_proc(window, message, wparam, lparam);
  // Runs without the lock: a handler may send messages to other controls or to itself, which
  // enters proc again, and std::mutex cannot be locked twice by one thread.
  LResult result = control->on_message(message, wparam, lparam);
  if (message == ui::msg::kNcDestroy) {
    // Declared before the lock and so destroyed after it: the control's destructor runs with the
    // mutex free. The object is removed after its on_message() has returned, so it can still
    // answer kNcDestroy itself.
    std::unique_ptr<Control> gone;
    Objects& o = objects();
    std::lock_guard lock(o.mutex);
    auto it = o.by_window.find(window);
    if (it != o.by_window.end()) {
      gone = std::move(it->second);
      o.by_window.erase(it);
    }
  }
  return result;
}

LResult Control::on_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case ui::msg::kPaint: {
      ui::PaintStruct ps = ui::begin_paint(handle_);
      if (ps.dc) {
        // Selected before paint(), so that derived controls measure and draw with the control's
        // font without choosing it themselves.
        ps.dc->select_font(font());
        paint(*ps.dc);
      }
      // Called even when there was no device context, to keep each begin_paint() paired.
      ui::end_paint(handle_, ps);
      return 0;
    }
    case ui::msg::kEraseBkgnd:
      return 1;  // paint() draws the whole control
    case ui::msg::kSetFont:
      // Keeps the pointer, not a copy: the font must outlive its use here. A zero wparam brings
      // the dialog font back, and kGetFont then answers 0.
      font_ = reinterpret_cast<const gfx::Font*>(wparam);
      if (lparam) invalidate();
      return 0;
    case ui::msg::kGetFont:
      return reinterpret_cast<LResult>(font_);
    case ui::msg::kGetDlgCode:
      return dialog_code();
    case ui::msg::kEnable:
      // The text colour depends on the enabled state, so the control is drawn afresh.
      invalidate();
      return 0;
    case ui::msg::kSize:
      invalidate();
      return default_proc(message, wparam, lparam);
    case ui::msg::kSetText: {
      // The new text is stored first, because invalidate() calls sync_layout(), which may measure
      // it.
      LResult r = default_proc(message, wparam, lparam);
      invalidate();
      return r;
    }
    default:
      return default_proc(message, wparam, lparam);
  }
}

LResult Control::default_proc(uint32_t message, WParam wparam, LParam lparam) {
  return ui::default_window_proc(handle_, message, wparam, lparam);
}

// The message is sent, not posted, so the parent's handler runs before this returns. Callers
// should have their state in order first.
void Control::notify_parent(uint16_t code) {
  Handle p = parent();
  if (!p) return;
  ui::send_message(p, ui::msg::kCommand, ui::make_wparam(id(), code), static_cast<LParam>(handle_));
}

// Fills in the sender's handle and id; the code is the caller's to set. The parent gets a pointer
// to the caller's own record, so what it writes there can be read after the call.
LResult Control::notify_parent(NotifyHeader& header) {
  header.from = handle_;
  header.id_from = id();
  Handle p = parent();
  if (!p) return 0;
  return ui::send_message(p, ui::msg::kNotify, id(), reinterpret_cast<LParam>(&header));
}

// Layout comes before the repaint request, so painting finds scroll positions that fit the
// content. A sync_layout() override must not call invalidate(), since the two would call each
// other without end.
void Control::invalidate() {
  if (!ui::is_window(handle_)) return;
  sync_layout();
  ui::invalidate_rect(handle_, nullptr, true);
}

// The fallback height is 8 * 96 / 72 = 10.67 pixels, rounded to 11; the minus sign asks for
// character height rather than cell height.
gfx::Font Control::font() const {
  if (font_) return *font_;
  // The dialog font: 8-point MS Sans Serif at 96 dots per inch.
  return gfx::Font::named("MS Sans Serif", -11);
}

uint32_t Control::text_color() const {
  return gfx::system_color(ui::is_window_enabled(handle_) ? gfx::sys_color::WindowText
                                                          : gfx::sys_color::GrayText);
}

}  // namespace plat::ctl
