#pragma once
// The picture of a window as a person would see it: its frame (border, caption, menu bar,
// scroll bars with their arrows and thumb), its client surface, and its visible children's
// pictures over it in z-order, each clipped to its parent's client area.
//
// Belongs to the window's thread.

#include <memory>
#include <string>

#include "platform/ui/Message.h"

namespace plat::gfx {
class Bitmap;
}

namespace plat::ui {

// The picture of the window and its children, the size of the window rectangle; null when the
// window is not a window of this thread.
std::shared_ptr<gfx::Bitmap> compose_window(Handle window);
// The same picture written as a PNG file; false when it could not be written.
bool write_window_png(Handle window, const std::string& path);

}  // namespace plat::ui
