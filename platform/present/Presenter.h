#pragma once
// Real windows on a desktop display. Every visible top-level window of the user-interface thread
// (frames, dialogs, message boxes, pop-up menus, tool tips, drop-downs, the splash) is shown as a
// window of its own on the desktop, with its title and place; its picture is the one the window
// module composes (frame, menu bar, client surface, children), and only the parts that changed
// since the last time are copied to the screen. The desktop's input comes back as the platform's
// input (mouse, wheel, keys, typed text), so hit testing, capture, focus and double clicks follow
// the platform's own rules; moving, sizing, minimising and closing from the desktop reach the
// window procedures as the usual messages. A window's icon (its big one, else its small one, else
// its owner's, so that dialogs carry the program's) becomes the desktop window's icon.
//
// The presenter is the user-interface thread's display link (DisplayLink.h): the queue lets it
// present and take events before it waits, and waits in it, so an idle program sleeps.
//
// Built on SDL2: one library for X11 and Wayland with windows, input methods, cursors, the
// clipboard and high-DPI, packaged by Debian.
//
// Belongs to the thread that opened it.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/DisplayLink.h"

union SDL_Event;
struct SDL_Cursor;

namespace plat::gfx {
class Bitmap;
struct Icon;
}  // namespace plat::gfx

namespace plat::present {

class DesktopClipboard;

// Whether the environment names a display (DISPLAY or WAYLAND_DISPLAY).
bool display_named();

class Presenter final : public ui::DisplayLink {
 public:
  // Connects to the display and installs itself as the thread's display link; null with the
  // reason in *error when the display cannot be opened.
  static std::unique_ptr<Presenter> open(std::string* error);
  ~Presenter() override;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Presents what changed, at most once a frame: a burst of changes (a frame settling its size,
  // its bars and panes laid out one after another) reaches the screen once it has settled, as a
  // desktop composes; what is held back is presented when the frame is due, and a wait() ends
  // then. Then takes the desktop's events.
  bool pump() override;
  void wait(uint32_t timeout_ms) override;
  void wake() override;
  bool delivers_text() const override { return true; }
  // Presents at once unless the last presenting was less than a frame ago.
  void present_now() override;

  // Brings every top-level window of the thread up to date on the screen now.
  void present_all();
  // When set, each window's picture is also written as "<folder>/<handle>.png" once presented,
  // and its controls' texts as "<handle>.txt" (the display test compares them with the screen).
  void set_picture_folder(std::string folder) { picture_folder_ = std::move(folder); }

 private:
  struct Shown;
  Presenter();
  bool take_events();
  // Pixels the desktop lost while the program is busy (a dialog closed before long work): the
  // exposures waiting in the queue mark their windows' pixels lost, so that the busy work's
  // presenting sends them again. The events stay queued in their order among the input, and the
  // loop takes them at their turn as ever (the desktop may replace a queued exposure by a newer
  // one, so none is passed over there).
  void take_exposures();
  // Presents unless the last presenting was less than a frame ago; then holds it back until the
  // frame is due.
  void present_when_due();
  // The display's screen and work area become the desktop's (ui::set_desktop).
  void read_screen();
  Shown* shown_for(uint32_t sdl_window_id);
  void forget(uint32_t handle);
  // The desktop window shows the window's big icon, else its small one, else its owner's.
  void show_icon(Shown& shown);

  std::vector<std::unique_ptr<Shown>> shown_;
  std::shared_ptr<gfx::Bitmap> spare_picture_;  // a closed window's, for the next new one
  uint32_t wake_event_ = 0;
  std::string picture_folder_;
  uint32_t focused_ = 0;
  uint64_t seen_changes_ = ~uint64_t{0};
  uint64_t seen_arrangement_ = ~uint64_t{0};
  uint64_t presented_at_ = 0;  // SDL's milliseconds
  bool held_back_ = false;     // a presenting waits for the frame after presented_at_
  bool presenting_ = false;
  bool watching_screen_ = false;
  std::unique_ptr<SDL_Event> held_;  // taken by wait(), handled first by the next pump()
  // Other threads wake the wait through this descriptor, and the wait watches it beside the X
  // connection's: a wake never travels as an event sent to a desktop window, which may be going
  // away (a dialog closing) while the event is on its way. Until a window tells the connection
  // (or off X), the wait is SDL's own and a wake is also an event.
  int wake_fd_ = -1;
  std::atomic<int> x_fd_{-1};
  std::unique_ptr<DesktopClipboard> clipboard_;
  std::vector<std::string> dropped_;  // files of the drop under way
  // The desktop's cursors, made once for each of the program's cursors.
  SDL_Cursor* cursor_for(uint32_t cursor);
  std::map<uint32_t, SDL_Cursor*> cursors_;
  uint32_t shown_cursor_ = 0;  // null where the desktop's is not reached
};

// Where a top-level window shows on the desktop: its own rectangle, or the screen for a window
// that covers the whole screen (full screen, its frame outside the screen), whose picture is then
// the screen's part of its own (picture_part, the part in the window's coordinates).
Rect desktop_place(const Rect& window, const Rect& screen);
std::shared_ptr<gfx::Bitmap> picture_part(const gfx::Bitmap& picture, const Rect& part);

// Brings a screen's pixels (a surface of the given format, size and row pitch) up to a picture's
// (0x00BBGGRR pixels): the screen shows the picture's part from `origin` on. Only the rows that
// differ from what the screen holds are converted into it, and the areas written are returned
// as a few bands of rows (each band the span of columns that changed in it); with `everything`
// (the desktop lost the pixels, or they are new) the whole part is written and returned as one
// area. The part of either outside the other is left out, and with `within` (picture
// coordinates) all of the picture outside it.
std::vector<Rect> update_screen(const gfx::Bitmap& picture, Point origin, void* pixels,
                                int32_t pitch, uint32_t pixel_format, Size surface_size,
                                bool everything, const Rect* within = nullptr);

// A cursor's picture as the desktop draws it: 32-bit pixels 0xAARRGGBB, row by row, transparent
// where the mask leaves the screen as it is (or by the picture's own alpha).
std::vector<uint32_t> cursor_pixels(const gfx::Icon& cursor);

}  // namespace plat::present
