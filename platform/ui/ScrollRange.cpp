/*
 * Keeps a scroll position inside its range and works out where scroll codes lead. Sums are done in
 * 64 bits and clamped before they are narrowed, so steps near the int32_t limits don't wrap.
 */
#include "platform/ui/ScrollRange.h"

#include <algorithm>

namespace plat::ui {

int32_t ScrollRange::max_pos() const {
  // Pages 0 and 1 both allow max itself; range 0 to 100 with page 10 ends at 91.
  int64_t m = static_cast<int64_t>(max) - std::max<int64_t>(static_cast<int64_t>(page) - 1, 0);
  return static_cast<int32_t>(std::max<int64_t>(m, min));
}

int32_t ScrollRange::set(const ScrollInfo& info) {
  if (info.mask & sif::kRange) {
    min = info.min;
    max = std::max(info.min, info.max);
  }
  // Follows the range because the page is cut to the new span; the position comes last, as its
  // limit depends on both.
  if (info.mask & sif::kPage) {
    int64_t span = static_cast<int64_t>(max) - min + 1;
    page = static_cast<uint32_t>(std::min<int64_t>(info.page, span));
  }
  if (info.mask & sif::kPos) pos = info.pos;
  // Runs whatever the mask says, since a new range or page can strand the old position.
  pos = std::clamp(pos, min, max_pos());
  return pos;
}

void ScrollRange::get(ScrollInfo& info, int32_t track_pos) const {
  if (info.mask & sif::kRange) {
    info.min = min;
    info.max = max;
  }
  if (info.mask & sif::kPage) info.page = page;
  if (info.mask & sif::kPos) info.pos = pos;
  if (info.mask & sif::kTrackPos) info.track_pos = track_pos;
}

int32_t ScrollRange::set_pos(int64_t position) {
  int32_t old = pos;
  pos = static_cast<int32_t>(std::clamp<int64_t>(position, min, max_pos()));
  return old;
}

int32_t ScrollRange::target(uint16_t code, int32_t line, int32_t track_pos) const {
  int64_t step_page = std::max<int64_t>(page, 1);
  int64_t t = pos;
  switch (code) {
    case sb::kLineUp:
      t = static_cast<int64_t>(pos) - line;
      break;
    case sb::kLineDown:
      t = static_cast<int64_t>(pos) + line;
      break;
    case sb::kPageUp:
      t = pos - step_page;
      break;
    case sb::kPageDown:
      t = pos + step_page;
      break;
    case sb::kTop:
      t = min;
      break;
    case sb::kBottom:
      t = max_pos();
      break;
    case sb::kThumbTrack:
    case sb::kThumbPosition:
      t = track_pos;
      break;
    // Other codes, kEndScroll among them, keep the current position.
    default:
      break;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(t, min, max_pos()));
}

}  // namespace plat::ui
