#pragma once
// The display's screen and work area as the desktop gives them, read again whenever they change.
// SDL keeps the sizes it found at start; on X the root window's size (a new resolution) and the
// window manager's _NET_WORKAREA (panels) are read from the server itself and watched there.
//
// Belongs to the presenter's thread.

#include <SDL2/SDL.h>

#include "platform/base/Geometry.h"

namespace plat::present {

struct ScreenAreas {
  Rect screen;
  Rect work;  // the part of the screen windows may use; the screen itself when none is named
};

// The areas of the first display: from X when the window is on an X server, else from SDL.
// An empty screen when neither knows.
ScreenAreas read_screen_areas(SDL_Window* any_window);

// Asks the X server to report changes of the root window's size and properties (through SDL's
// window-manager events); false when the window is not on X.
bool watch_screen_changes(SDL_Window* any_window);

// The descriptor of the X connection a window belongs to; -1 when it is no X window.
int x_connection_of(SDL_Window* window);

// Whether a window-manager event says the screen or its work area changed.
bool is_screen_change(const SDL_Event& event);

// Puts a window over the other windows without asking for the keyboard, and tells a window
// manager that it belongs to its owner, so that it stays over the owner. Nothing when the
// windows are not on X.
void stack_over_owner(SDL_Window* window, SDL_Window* owner);

}  // namespace plat::present
