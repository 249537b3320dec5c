#include "platform/ui/DisplayLink.h"

#include <atomic>

#include "platform/ui/UiState.h"

namespace plat::ui {

namespace {

std::atomic<DisplayLink*> g_link{nullptr};
std::atomic<uint32_t> g_link_thread{0};
std::atomic<uint64_t> g_screen_changes{0};

}  // namespace

void set_display_link(DisplayLink* link) {
  g_link_thread.store(link ? detail::current_thread_id() : 0);
  g_link.store(link);
}

DisplayLink* display_link() {
  DisplayLink* link = g_link.load();
  return link && g_link_thread.load() == detail::current_thread_id() ? link : nullptr;
}

uint64_t screen_changes() { return g_screen_changes.load(std::memory_order_relaxed); }

namespace detail {

void mark_screen_changed() { g_screen_changes.fetch_add(1, std::memory_order_relaxed); }

void wake_display(uint32_t thread_id) {
  DisplayLink* link = g_link.load();
  // The thread itself is not waiting while it posts.
  if (link && g_link_thread.load() == thread_id && thread_id != current_thread_id()) link->wake();
}

}  // namespace detail

}  // namespace plat::ui
