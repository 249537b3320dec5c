#pragma once
// Input injected as a person's mouse and keys would give it, and the key state it leaves.
// Injected input joins the calling thread's queue in order with posted messages; where it goes
// is decided when it is taken from the queue: mouse input to the capture window, else to the
// visible window under the point (kSetCursor first, and kMouseActivate before a button press on
// an inactive top-level window), in that window's client coordinates; keys and the wheel to the
// focus window, else the active window. A second press within the double-click time and
// distance on a class with cs::kDblClks becomes a double click.
//
// All of it belongs to the calling thread.

#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/ui/Message.h"

namespace plat::ui {

enum class MouseButton : uint8_t { Left, Right, Middle };

void inject_mouse_move(Point screen);
void inject_mouse_down(MouseButton button, Point screen);
void inject_mouse_up(MouseButton button, Point screen);
void inject_mouse_wheel(Point screen, int32_t delta);
void inject_key_down(uint32_t virtual_key);
void inject_key_up(uint32_t virtual_key);
// A character as kChar (the low 16 bits of a UTF-16 unit).
void inject_char(uint32_t character);

// Press and release at one point.
void inject_click(MouseButton button, Point screen);
// Press at from, moves in steps to to, release at to.
void inject_drag(MouseButton button, Point from, Point to, int32_t steps = 4);

// High bit: down; low bit: toggled. As of the last input message taken from the queue.
int16_t key_state(uint32_t virtual_key);
// As of the last input injected.
int16_t async_key_state(uint32_t virtual_key);

// The double-click time in milliseconds and the distance (each way) within which two presses
// make a double click.
constexpr uint32_t kDoubleClickTime = 500;
constexpr int32_t kDoubleClickDistance = 2;

}  // namespace plat::ui
