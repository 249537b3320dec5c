#pragma once
// The picture of a window as a person would see it: its frame (border, caption, menu bar,
// scroll bars with their arrows and thumb), its client surface, and its visible children's
// pictures over it in z-order, each clipped to its parent's client area.
//
// Belongs to the window's thread.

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
