/*
 * Keeps the calling thread's caret as an optional record in its thread queue, so one thread's
 * calls never touch another's caret. create_caret must come first; until then the other calls
 * return false, a default point or an empty optional.
 */
#include "platform/ui/Caret.h"

#include "platform/ui/UiState.h"

namespace plat::ui {

bool create_caret(Handle owner, Size size) {
  if (!detail::find(owner)) return false;
  detail::ThreadQueue& q = detail::queue();
  CaretInfo caret;
  caret.owner = owner;
  caret.size = size;
  caret.hide_count = 1;
  // Replaces a caret the thread already had, so its position and hide count start over.
  q.caret = caret;
  return true;
}

bool destroy_caret() {
  detail::ThreadQueue& q = detail::queue();
  if (!q.caret) return false;
  q.caret.reset();
  return true;
}

bool hide_caret(Handle window) {
  detail::ThreadQueue& q = detail::queue();
  if (!q.caret || (window != kNullHandle && window != q.caret->owner)) return false;
  ++q.caret->hide_count;
  return true;
}

bool show_caret(Handle window) {
  detail::ThreadQueue& q = detail::queue();
  if (!q.caret || (window != kNullHandle && window != q.caret->owner)) return false;
  // The count never drops below zero: after creation it is 1, one show makes it 0, and a second
  // show fails.
  if (q.caret->hide_count == 0) return false;
  --q.caret->hide_count;
  return true;
}

bool set_caret_pos(Point p) {
  detail::ThreadQueue& q = detail::queue();
  if (!q.caret) return false;
  q.caret->position = p;
  return true;
}

Point caret_pos() {
  detail::ThreadQueue& q = detail::queue();
  return q.caret ? q.caret->position : Point{};
}

std::optional<CaretInfo> caret_info() { return detail::queue().caret; }

}  // namespace plat::ui
