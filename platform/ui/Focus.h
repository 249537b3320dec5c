#pragma once
// Keyboard focus, activation and mouse capture of a thread. Focus goes to one window; the
// active window is the top-level window that holds it. Changing focus sends kKillFocus to the
// old window and then kSetFocus to the new one; activating sends kNcActivate and kActivate
// (kWaInactive) to the old top-level window, brings the new one to the top and sends it
// kNcActivate and kActivate (the default procedure then gives it the focus). While a window
// holds the capture, all mouse input goes to it in its client coordinates, wherever the mouse
// is; losing the capture sends it kCaptureChanged.
//
// All of it belongs to the calling thread.

#include "platform/ui/Message.h"

namespace plat::ui {

// Returns the previous focus; 0 removes the focus. Focusing a window of an inactive top-level
// window activates that first. A disabled window does not take the focus (0 returned).
Handle set_focus(Handle window);
Handle focus_window();

Handle set_active_window(Handle window, WParam how = kWaActive);
Handle active_window();

Handle set_capture(Handle window);
bool release_capture();
Handle capture_window();

}  // namespace plat::ui
