#pragma once
// The caret: one per thread, owned by a window. It starts hidden; hiding counts, and it shows
// only when every hide has been matched by a show. Painting a window hides its caret for the
// paint. Destroying the owner destroys the caret.

#include <optional>

#include "platform/base/Geometry.h"
#include "platform/ui/Message.h"

namespace plat::ui {

struct CaretInfo {
  Handle owner = kNullHandle;
  Point position;
  Size size;
  int32_t hide_count = 1;
  bool visible() const { return hide_count == 0; }
};

bool create_caret(Handle owner, Size size);
bool destroy_caret();
// window 0 acts on the caret whoever owns it; another window than the owner fails.
bool hide_caret(Handle window);
bool show_caret(Handle window);
bool set_caret_pos(Point p);
Point caret_pos();
std::optional<CaretInfo> caret_info();

}  // namespace plat::ui
