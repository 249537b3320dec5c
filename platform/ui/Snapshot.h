#pragma once
// The picture of a window as a person would see it: its frame (border, caption, menu bar,
// scroll bars with their arrows and thumb), its client surface, and its visible children's
// pictures over it in z-order, each clipped to its parent's client area.
//
// Belongs to the window's thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/Message.h"

namespace plat::gfx {
class Bitmap;
}

namespace plat::ui {

// The picture of the window and its children, the size of the window rectangle; null when the
// window is not a window of this thread.
std::shared_ptr<gfx::Bitmap> compose_window(Handle window);
// The same picture composed into `reuse` when it is a colour picture that nobody else holds (its
// pixels are all written again, at the window's size within the room it has), else into a new
// one; the presenter keeps one for each window rather than making a full-size picture for every
// composition.
std::shared_ptr<gfx::Bitmap> compose_window(Handle window, std::shared_ptr<gfx::Bitmap> reuse);
// Composes again only the parts (window coordinates) of a picture that compose_window made of the
// window at its present size, and the menu bar's strip with them: what painting and drawing
// changed (take_drawn_parts) while nothing else did. Returns the parts composed, within the
// picture.
std::vector<Rect> compose_window_parts(Handle window, const std::shared_ptr<gfx::Bitmap>& picture,
                                       const std::vector<Rect>& parts);
// A screen's 32-bit pixels, `pitch` bytes a row: each pixel as a picture holds it (0x00BBGGRR), or
// with red and blue swapped (0x00RRGGBB) and `top` added (an opaque alpha byte).
struct ScreenImage {
  void* pixels = nullptr;
  int32_t pitch = 0;
  Size size;
  bool swapped = false;
  uint32_t top = 0;
};
// Picture pixels as a swapped screen holds them: red and blue swapped and `top` added.
void to_swapped_screen(const uint32_t* from, uint32_t* to, int32_t count, uint32_t top);
// Composes the window's picture straight into a screen's pixels that show its part from `origin`
// (window coordinates) on: each pixel there as compose_window's picture holds it, converted, with
// no picture made in between, and nothing outside the window's part written; with `parts`, only
// those parts (window coordinates) and the menu bar's strip, as compose_window_parts. Returns
// the areas written in the screen's coordinates; none when the window is not a window of this
// thread or the screen shows none of it.
std::vector<Rect> compose_window_into(Handle window, const ScreenImage& screen, Point origin,
                                      const std::vector<Rect>* parts = nullptr);
// The same picture written as a PNG file; false when it could not be written.
bool write_window_png(Handle window, const std::string& path);

// A menu bar item as the picture shows it: its index in the bar and its place in window
// coordinates.
struct MenuBarItem {
  int index = 0;
  Rect rect;
};
// The items of a top-level window's menu bar, left to right; none when it has no bar.
std::vector<MenuBarItem> menu_bar_items(Handle window);
// The close box of a window with a caption and a system menu, in window coordinates; empty when
// the window has none.
Rect close_box_rect(Handle window);

}  // namespace plat::ui
