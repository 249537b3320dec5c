/*
 * Routes a file drop to a window and holds its paths until the receiver is through with them.
 * deliver_file_drop picks the target, stores the drop under a fresh handle and posts that handle.
 * The receiver hands it to drop_files and drop_point, and last to finish_drop, after which the
 * handle finds nothing.
 */
#include "platform/ui/FileDrop.h"

#include <deque>
#include <utility>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

// Drops waiting for their receiver; only the newest are kept for one that never finishes.
constexpr size_t kMostWaiting = 32;

struct Drop {
  DropHandle handle = 0;
  std::vector<std::string> paths;
  Point client;
  bool in_client = false;
};

struct Drops {
  std::deque<Drop> waiting;
  DropHandle next = 1;

  Drop* find(DropHandle h) {
    for (Drop& d : waiting) {
      if (d.handle == h) return &d;
    }
    return nullptr;
  }
};

Drops& drops() {
  static Drops* d = new Drops();
  return *d;
}

bool takes_drops(Handle h) { return (window_ex_style(h) & ws::kExAcceptFiles) != 0; }

}  // namespace

void drag_accept_files(Handle window, bool accept) {
  modify_ex_style(window, accept ? 0 : ws::kExAcceptFiles, accept ? ws::kExAcceptFiles : 0);
}

Handle drop_target_at(Point screen) {
  for (Handle h = window_from_point(screen); h != kNullHandle; h = parent_of(h)) {
    // A disabled window that takes drops ends the search with null; its ancestors are not tried.
    if (takes_drops(h)) return is_window_enabled(h) ? h : kNullHandle;
  }
  return kNullHandle;
}

bool deliver_file_drop(Point screen, std::vector<std::string> paths) {
  Handle target = drop_target_at(screen);
  if (target == kNullHandle || paths.empty()) return false;
  Drops& d = drops();
  Drop drop;
  drop.handle = d.next++;
  // The counter skips 0 when it wraps, so 0xFFFFFFFF is followed by 1 and no drop carries the
  // empty handle.
  if (d.next == 0) d.next = 1;
  drop.paths = std::move(paths);
  drop.client = screen_to_client(target, screen);
  // Worked out now, so moving the window before the message is read does not change the answer.
  drop.in_client = client_rect(target).contains(drop.client);
  DropHandle handle = drop.handle;
  d.waiting.push_back(std::move(drop));
  while (d.waiting.size() > kMostWaiting) d.waiting.pop_front();
  return post_message(target, msg::kDropFiles, handle, 0);
}

std::vector<std::string> drop_files(DropHandle drop) {
  Drop* d = drops().find(drop);
  return d ? d->paths : std::vector<std::string>{};
}

bool drop_point(DropHandle drop, Point* client) {
  Drop* d = drops().find(drop);
  if (!d) return false;
  // The point is filled in even when the result is false for a drop outside the client area.
  if (client) *client = d->client;
  return d->in_client;
}

void finish_drop(DropHandle drop) {
  auto& waiting = drops().waiting;
  for (auto it = waiting.begin(); it != waiting.end(); ++it) {
    if (it->handle == drop) {
      waiting.erase(it);
      return;
    }
  }
}

}  // namespace plat::ui
