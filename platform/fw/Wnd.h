#pragma once
// A framework window: a command target tied to one platform/ui window. The object and the window
// live and die together from the object's side: destroying the object destroys its window; a
// window destroyed first (by its parent, say) leaves the object without a handle.
//
// Messages reach window_proc(); the base handles kCommand (a command from a menu, an
// accelerator or a control) by the command routing and hands everything else to the default
// window procedure.
//
// Windows and their objects belong to the user-interface thread that made them.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Geometry.h"
#include "platform/fw/CommandTarget.h"
#include "platform/ui/Message.h"
#include "platform/ui/Window.h"

namespace plat::fw {

// The framework's own messages, with the numbers the system's code uses.
namespace fwmsg {
constexpr uint32_t kSizeParent = 0x0361;
constexpr uint32_t kSetMessageString = 0x0362;
constexpr uint32_t kIdleUpdateCmdUi = 0x0363;
constexpr uint32_t kInitialUpdate = 0x0364;
constexpr uint32_t kRecalcParent = 0x0368;
}  // namespace fwmsg

class Wnd : public CommandTarget {
  FW_DECLARE_CLASS()

 public:
  Wnd() = default;
  ~Wnd() override;

  // The class every framework window is made from unless its window_spec names another.
  static constexpr const char* kWindowClass = "KorvathFrameworkWindow";
  // The class of views: the same, and a second press within the double-click time and distance
  // comes as a double click (a graph's label, ruler or trace, the time bar's markers).
  static constexpr const char* kViewWindowClass = "KorvathFrameworkView";

  // Makes the window; false when it could not be made (the object stays without a window).
  bool create_window(ui::WindowSpec window_spec);
  // Destroys the window, keeping the object.
  void destroy();

  Handle handle() const { return handle_; }
  bool has_window() const { return handle_ != kNullHandle; }
  // The object of a window made by the framework; null for other windows.
  static Wnd* from_handle(Handle window);

  ui::LResult send(uint32_t message, ui::WParam wparam = 0, ui::LParam lparam = 0);
  std::string text() const;
  void set_text(std::string_view text);
  Rect client_rect() const;
  uintptr_t id() const;

 protected:
  virtual ui::LResult window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam);
  ui::LResult default_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam);
  // A command from a menu, an accelerator (control 0) or a control; true when handled.
  virtual bool on_command_message(ui::WParam wparam, ui::LParam lparam);
  // The window is gone (kNcDestroy); the object stays.
  virtual void on_window_destroyed() {}
  // A kNotify or kDrawItem that this window's control sent its parent, offered back to the
  // control's own object first so that a control can draw itself; true (with the result) when
  // the control handled it, and the parent does not see it.
  virtual bool on_reflected_message(uint32_t message, ui::WParam wparam, ui::LParam lparam,
                                    ui::LResult& result) {
    (void)message, (void)wparam, (void)lparam, (void)result;
    return false;
  }

 private:
  static ui::LResult proc(Handle window, uint32_t message, ui::WParam wparam, ui::LParam lparam);
  void bind(Handle window);
  void unbind();
  static bool reflect_to_child(Handle window, uint32_t message, ui::WParam wparam,
                               ui::LParam lparam, ui::LResult& result);

  Handle handle_ = kNullHandle;
  ui::WindowProc super_proc_ = nullptr;  // the class's own procedure of a subclassed window
};

}  // namespace plat::fw
