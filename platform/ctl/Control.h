#pragma once
// The base of the common controls. Each control class is a window class whose windows own one
// control object: the object is made at kNcCreate and goes with kNcDestroy, holds the control's
// state, answers its messages and paints it through the drawing layer. A control tells its
// parent what happened with kCommand (id and code in the first parameter, the control's handle
// in the second) or kNotify (a NotifyHeader record).
//
// register_controls() registers the control classes ("Static", "Button", "Edit", "ListBox",
// "ComboBox", "SysTabControl32", "SysTreeView32", "SysListView32", "msctls_progress32",
// "msctls_trackbar32", "ScrollBar", "SysHeader32", "msctls_statusbar32", "tooltips_class32",
// "ToolbarWindow32") once per process; creating a dialog does it too.
//
// A control belongs to its window's thread.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Message.h"

namespace plat::gfx {
class DeviceContext;
struct Font;
}  // namespace plat::gfx

namespace plat::ctl {

using ui::LParam;
using ui::LResult;
using ui::WParam;

struct NotifyHeader;

void register_controls();

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Handle handle() const { return handle_; }
  uint32_t id() const;
  uint32_t style() const;
  Handle parent() const;
  // The object of a control window, null for any other window.
  static Control* from_handle(Handle window);

  // The window procedure of every control class.
  static LResult proc(Handle window, uint32_t message, WParam wparam, LParam lparam);

 protected:
  explicit Control(Handle window) : handle_(window) {}

  // Every message of the window; the default paints with paint() and leaves the rest to the
  // default window procedure.
  virtual LResult on_message(uint32_t message, WParam wparam, LParam lparam);
  // Draws the whole control (background included) into its client area.
  virtual void paint(gfx::DeviceContext& dc) = 0;
  // What the control wants of the dialog keyboard (kGetDlgCode).
  virtual int32_t dialog_code() const { return 0; }
  // Brings what depends on the content and size (scroll bars, the top row) up to date; called
  // before each invalidate() and when the control is sized.
  virtual void sync_layout() {}

  LResult default_proc(uint32_t message, WParam wparam, LParam lparam);
  // kCommand with the code to the parent.
  void notify_parent(uint16_t code);
  // kNotify with the record to the parent; the parent's answer.
  LResult notify_parent(NotifyHeader& header);
  // Repaints on the next pass of the loop.
  void invalidate();
  // The font given with kSetFont, else the dialog font.
  gfx::Font font() const;
  // The text colour for the current enabled state.
  uint32_t text_color() const;

 private:
  Handle handle_;
  const gfx::Font* font_ = nullptr;
};

// Makes the control object of class T for a window (the class procedure calls it at kNcCreate).
using ControlFactory = std::unique_ptr<Control> (*)(Handle window);

}  // namespace plat::ctl
