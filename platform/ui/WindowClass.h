#pragma once
// Window classes, registered by name. A class gives its windows their procedure, class styles
// (double clicks, redraw on resize), cursor, background colour and extra bytes. Names compare
// without regard to ASCII case, as the system's code registers and looks them up.
//
// Classes are process-wide; any thread may register and find them.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Color.h"
#include "platform/ui/Message.h"

namespace plat::ui {

using CursorHandle = uint32_t;

struct WindowClass {
  std::string name;
  uint32_t style = 0;             // cs:: bits
  WindowProc proc = nullptr;      // null: the default window procedure
  CursorHandle cursor = 0;        // shown over the client area by the default procedure
  Color background = kColorNone;  // erased with by the default procedure; kColorNone: none
  int32_t extra_bytes = 0;        // per-window bytes reached with window_long() at offsets >= 0
};

// Registers a class; returns its atom (from 0xC000 up), 0 when the name is empty or taken.
uint16_t register_class(const WindowClass& window_class);
// Removes a class that no live window uses.
bool unregister_class(std::string_view name);
// A copy of the registered class, or nothing.
bool find_class(std::string_view name, WindowClass* out);

}  // namespace plat::ui
