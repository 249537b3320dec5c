#pragma once
// Files dropped on a window from the desktop's file manager. A window that takes drops has the
// kExAcceptFiles style (drag_accept_files); a drop at a point of the screen goes to the deepest
// window there that takes drops, or its nearest ancestor that does, as kDropFiles with the drop
// in wparam. The receiver reads the files and the point, then finishes the drop; a drop nobody
// finishes is let go after later ones.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/Message.h"

namespace plat::ui {

using DropHandle = uint32_t;

void drag_accept_files(Handle window, bool accept);

// The window that takes files dropped at the screen point; null when none does.
Handle drop_target_at(Point screen);
// Posts kDropFiles to the window that takes files at the point; false when none does.
bool deliver_file_drop(Point screen, std::vector<std::string> paths);

// The dropped files in the order given, empty for a drop that is gone.
std::vector<std::string> drop_files(DropHandle drop);
// Where the drop happened, in the receiver's client coordinates; false when outside its client
// area.
bool drop_point(DropHandle drop, Point* client);
void finish_drop(DropHandle drop);

}  // namespace plat::ui
