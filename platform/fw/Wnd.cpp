/*
 * Ties each Wnd object to its window through a locked map from handle to object. create_window()
 * enters the object as soon as the handle is reported; from then on proc() finds it for each
 * message and passes the message to the virtual window_proc(). The final kNcDestroy takes the
 * entry out again, whoever destroyed the window.
 */
#include "platform/fw/Wnd.h"

#include <mutex>
#include <unordered_map>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/WindowClass.h"

namespace plat::fw {
namespace {

// Handles are unique across threads, and a window is only touched on its own thread, so one
// map with a lock serves every user-interface thread.
struct Bindings {
  // Held only around a map access, never while a message is handled. It is not recursive, so
  // calling a window procedure under it could deadlock in from_handle().
  std::mutex mutex;
  std::unordered_map<Handle, Wnd*> objects;
};
Bindings& bindings() {
  static Bindings b;
  return b;
}

// The procedure is passed in because Wnd::proc is private and cannot be named here.
void ensure_window_classes(ui::WindowProc proc) {
  static std::once_flag once;
  std::call_once(once, [&] {
    ui::WindowClass c;
    c.name = Wnd::kWindowClass;
    c.proc = proc;
    c.style = 0;
    // The arrow shows over a window that sets no cursor of its own, also where another window
    // showed its own before.
    c.cursor = ui::load_system_cursor(ui::idc::kArrow);
    ui::register_class(c);
    // The view class reuses the same procedure and cursor; only the name and the style differ.
    c.name = Wnd::kViewWindowClass;
    c.style = ui::cs::kDblClks;
    ui::register_class(c);
  });
}

}  // namespace

FW_DEFINE_CLASS(Wnd, CommandTarget);

// Derived parts are already gone here, so messages sent during this destruction reach Wnd's own
// versions of the virtual methods. A derived class that needs its on_window_destroyed() must call
// destroy() earlier.
Wnd::~Wnd() { destroy(); }

bool Wnd::create_window(ui::WindowSpec window_spec) {
  if (handle_ != kNullHandle) return false;
  ensure_window_classes(&Wnd::proc);
  if (window_spec.class_name.empty()) window_spec.class_name = kWindowClass;
  auto chained = std::move(window_spec.on_handle);
  // Binding at this point lets messages that arrive before ui::create_window() returns find their
  // object. The caller's own callback runs second and can already use handle().
  window_spec.on_handle = [this, chained](Handle h) {
    bind(h);
    if (chained) chained(h);
  };
  // Windows of other classes get our procedure through subclassing once they exist.
  bool own_class =
      window_spec.class_name == kWindowClass || window_spec.class_name == kViewWindowClass;
  Handle h = ui::create_window(std::move(window_spec));
  if (h == kNullHandle) {
    // Creation can fail after the handle was reported; without this the map would keep an entry
    // for a window that does not exist.
    unbind();
    return false;
  }
  // Only foreign classes are subclassed. Doing it to our own would store proc() as super_proc_,
  // and default_proc() would call back into it without end.
  if (!own_class) super_proc_ = ui::set_window_proc(h, &Wnd::proc);
  return true;
}

void Wnd::destroy() {
  if (handle_ == kNullHandle) return;
  Handle h = handle_;
  ui::destroy_window(h);
  // A window whose procedure we replaced still unbinds through kNcDestroy; be sure anyway.
  unbind();
}

Wnd* Wnd::from_handle(Handle window) {
  Bindings& b = bindings();
  std::lock_guard lock(b.mutex);
  auto it = b.objects.find(window);
  return it == b.objects.end() ? nullptr : it->second;
}

void Wnd::bind(Handle window) {
  handle_ = window;
  Bindings& b = bindings();
  std::lock_guard lock(b.mutex);
  b.objects[window] = this;
}

void Wnd::unbind() {
  // A normal destroy() comes here twice, first from kNcDestroy and then directly; the cleared
  // handle makes the second call do nothing.
  if (handle_ == kNullHandle) return;
  {
    Bindings& b = bindings();
    std::lock_guard lock(b.mutex);
    b.objects.erase(handle_);
  }
  handle_ = kNullHandle;
  super_proc_ = nullptr;
}

ui::LResult Wnd::proc(Handle window, uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  Wnd* self = from_handle(window);
  if (self == nullptr) return ui::default_window_proc(window, message, wparam, lparam);
  // Handled here and not passed to window_proc(). The default procedure must run before unbind(),
  // which clears the handle and super_proc_ it uses. on_window_destroyed() comes last and so sees
  // has_window() false.
  if (message == ui::msg::kNcDestroy) {
    ui::LResult r = self->default_proc(message, wparam, lparam);
    self->unbind();
    self->on_window_destroyed();
    return r;
  }
  // A control's own object gets the first chance; if it declines, the message goes on to this
  // window as usual.
  if (message == ui::msg::kNotify || message == ctl::msg::kDrawItem) {
    ui::LResult result = 0;
    if (reflect_to_child(window, message, wparam, lparam, result)) return result;
  }
  return self->window_proc(message, wparam, lparam);
}

bool Wnd::reflect_to_child(Handle window, uint32_t message, ui::WParam wparam, ui::LParam lparam,
                           ui::LResult& result) {
  if (lparam == 0) return false;
  Handle from = kNullHandle;
  if (message == ui::msg::kNotify) {
    from = reinterpret_cast<const ctl::NotifyHeader*>(lparam)->from;
  } else {
    from = reinterpret_cast<const ctl::DrawItemRequest*>(lparam)->item_window;
  }
  // A message naming this very window as its source is not reflected, since it would be offered to
  // the receiver itself.
  if (from == kNullHandle || from == window) return false;
  Wnd* child = from_handle(from);
  if (child == nullptr) return false;
  return child->on_reflected_message(message, wparam, lparam, result);
}

ui::LResult Wnd::window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  if (message == ui::msg::kCommand) {
    // An unhandled command falls through to the default procedure.
    if (on_command_message(wparam, lparam)) return 0;
  }
  return default_proc(message, wparam, lparam);
}

ui::LResult Wnd::default_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  if (super_proc_ != nullptr)
    return ui::call_window_proc(super_proc_, handle_, message, wparam, lparam);
  return ui::default_window_proc(handle_, message, wparam, lparam);
}

bool Wnd::on_command_message(ui::WParam wparam, ui::LParam lparam) {
  // The low 16 bits are the command and the high 16 the code: 0x00010123 is command 0x123 from an
  // accelerator. A zero lparam means no control sent it, and execute_command() takes it; a
  // control's click is routed directly.
  uint32_t id = ui::low_word(wparam);
  uint32_t code = ui::high_word(wparam);
  // Menus (code 0) and accelerators (code 1) may have been disabled since they were shown.
  if (lparam == 0) return execute_command(id);
  if (code != 0) return false;  // control notifications other than clicks are the owner's
  return on_cmd_msg(id, kCodeCommand, nullptr);
}

ui::LResult Wnd::send(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  return ui::send_message(handle_, message, wparam, lparam);
}
std::string Wnd::text() const { return ui::window_text(handle_); }
void Wnd::set_text(std::string_view text) {
  // An equal text is not set again, which spares the window needless work when callers repeat
  // themselves.
  if (ui::window_text(handle_) != text) ui::set_window_text(handle_, text);
}
Rect Wnd::client_rect() const { return ui::client_rect(handle_); }
uintptr_t Wnd::id() const { return ui::window_id(handle_); }

}  // namespace plat::fw
