/*
 * Reaches past SDL to the X server for the first display's areas, change events and window
 * stacking. Each function first asks SDL for the window's X connection; without one, reading falls
 * back to SDL's own bounds and the others report failure or do nothing. Once watch_screen_changes
 * has selected root window events, is_screen_change picks out those after which read_screen_areas
 * is worth calling again.
 */
#include "platform/present/DesktopScreen.h"

#include <SDL2/SDL_syswm.h>

#include <algorithm>

namespace plat::present {

namespace {

Display* x_display_of(SDL_Window* window, ::Window* root) {
  if (window == nullptr) return nullptr;
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the struct, so it must be set before the call below.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (root) *root = DefaultRootWindow(info.info.x11.display);
  return info.info.x11.display;
}

ScreenAreas from_sdl() {
  ScreenAreas areas;
  SDL_Rect bounds{}, usable{};
  if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDisplayBounds(0, &bounds) != 0) return areas;
  areas.screen = Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
  areas.work = areas.screen;
  // A failed call or an empty usable area leaves the work area equal to the whole screen.
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
    areas.work = Rect{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
  return areas;
}

}  // namespace

ScreenAreas read_screen_areas(SDL_Window* any_window) {
  ::Window root = 0;
  Display* d = x_display_of(any_window, &root);
  if (d == nullptr) return from_sdl();
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(d, root, &attributes)) return from_sdl();
  ScreenAreas areas;
  areas.screen = Rect{0, 0, attributes.width, attributes.height};
  areas.work = areas.screen;
  // The window manager's work area of the current desktop: x, y, width, height.
  Atom work_area = XInternAtom(d, "_NET_WORKAREA", True);
  // With only-if-exists True, the atom is 0 when nobody has named this property on the server, so
  // the work area stays the whole screen.
  if (work_area == 0) return areas;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, root, work_area, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 32 && count >= 4) {
    // Xlib hands over format 32 items as longs, whatever the size of a long. Position and size
    // become edges: 0, 30, 1920, 1050 gives left 0, top 30, right 1920, bottom 1080.
    const auto* v = reinterpret_cast<const long*>(data);
    Rect work{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]),
              static_cast<int32_t>(v[0] + v[2]), static_cast<int32_t>(v[1] + v[3])};
    // Clipped to the screen; if nothing is left, the whole screen stays the work area.
    work = work.intersected(areas.screen);
    if (!work.is_empty()) areas.work = work;
  }
  if (data) XFree(data);
  return areas;
}

int x_connection_of(SDL_Window* window) {
  Display* d = x_display_of(window, nullptr);
  return d != nullptr ? ConnectionNumber(d) : -1;
}

bool watch_screen_changes(SDL_Window* any_window) {
  ::Window root = 0;
  Display* d = x_display_of(any_window, &root);
  if (d == nullptr) return false;
  XWindowAttributes attributes{};
  long mask = XGetWindowAttributes(d, root, &attributes) ? attributes.your_event_mask : 0;
  // XSelectInput replaces this connection's whole mask on the root window, so the events already
  // selected there are added back in.
  XSelectInput(d, root, mask | StructureNotifyMask | PropertyChangeMask);
  XFlush(d);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

void stack_over_owner(SDL_Window* window, SDL_Window* owner) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  SDL_SysWMinfo owner_info;
  SDL_VERSION(&owner_info.version);
  if (owner != nullptr && SDL_GetWindowWMInfo(owner, &owner_info) &&
      owner_info.subsystem == SDL_SYSWM_X11)
    XSetTransientForHint(info.info.x11.display, info.info.x11.window, owner_info.info.x11.window);
  // Raised even when there is no X owner to name; the flush sends the buffered requests now.
  XRaiseWindow(info.info.x11.display, info.info.x11.window);
  XFlush(info.info.x11.display);
}

bool is_screen_change(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == ConfigureNotify)
    return x.xconfigure.window == DefaultRootWindow(x.xconfigure.display);
  if (x.type == PropertyNotify) {
    if (x.xproperty.window != DefaultRootWindow(x.xproperty.display)) return false;
    static Atom work_area = 0;
    // Looked up once and kept, since an atom doesn't change while the server runs.
    if (work_area == 0) work_area = XInternAtom(x.xproperty.display, "_NET_WORKAREA", False);
    return x.xproperty.atom == work_area;
  }
  return false;
}

}  // namespace plat::present
