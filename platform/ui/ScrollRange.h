#pragma once
// The state of a scroll bar, shared by the scroll bar control, the lists that scroll, and the
// scroll bars of windows made with the ws::kVScroll and ws::kHScroll styles: a range, a page and
// a position kept within min .. max - page + 1, with the system's numbers for the info record,
// its mask and the scroll codes.

#include <cstdint>

namespace plat::ui {

// The scroll bar control's messages.
namespace sbm {
constexpr uint32_t kSetPos = 0x00E0;  // wparam: position, lparam: redraw
constexpr uint32_t kGetPos = 0x00E1;
constexpr uint32_t kSetRange = 0x00E2;  // wparam: minimum, lparam: maximum
constexpr uint32_t kGetRange = 0x00E3;  // wparam, lparam: int32_t* minimum, maximum
constexpr uint32_t kEnableArrows = 0x00E4;
constexpr uint32_t kSetRangeRedraw = 0x00E6;
constexpr uint32_t kSetScrollInfo = 0x00E9;  // wparam: redraw, lparam: ScrollInfo*
constexpr uint32_t kGetScrollInfo = 0x00EA;  // lparam: ScrollInfo*
}  // namespace sbm
// Scroll codes in the low word of kHScroll and kVScroll's first parameter.
namespace sb {
constexpr uint16_t kLineUp = 0;
constexpr uint16_t kLineLeft = 0;
constexpr uint16_t kLineDown = 1;
constexpr uint16_t kLineRight = 1;
constexpr uint16_t kPageUp = 2;
constexpr uint16_t kPageLeft = 2;
constexpr uint16_t kPageDown = 3;
constexpr uint16_t kPageRight = 3;
constexpr uint16_t kThumbPosition = 4;
constexpr uint16_t kThumbTrack = 5;
constexpr uint16_t kTop = 6;
constexpr uint16_t kBottom = 7;
constexpr uint16_t kEndScroll = 8;
// Which bar the window functions mean.
constexpr int32_t kHorz = 0;
constexpr int32_t kVert = 1;
constexpr int32_t kCtl = 2;
constexpr int32_t kBoth = 3;
}  // namespace sb
namespace sif {
constexpr uint32_t kRange = 0x0001;
constexpr uint32_t kPage = 0x0002;
constexpr uint32_t kPos = 0x0004;
constexpr uint32_t kDisableNoScroll = 0x0008;
constexpr uint32_t kTrackPos = 0x0010;
constexpr uint32_t kAll = kRange | kPage | kPos | kTrackPos;
}  // namespace sif

struct ScrollInfo {
  uint32_t size = sizeof(ScrollInfo);
  uint32_t mask = 0;
  int32_t min = 0;
  int32_t max = 0;
  uint32_t page = 0;
  int32_t pos = 0;
  int32_t track_pos = 0;
};

// Range, page and position: the position stays within min .. max - page + 1.
struct ScrollRange {
  int32_t min = 0;
  int32_t max = 100;
  uint32_t page = 0;
  int32_t pos = 0;

  int32_t max_pos() const;
  // Takes the fields the mask names; returns the position.
  int32_t set(const ScrollInfo& info);
  void get(ScrollInfo& info, int32_t track_pos) const;
  // Returns the previous position.
  int32_t set_pos(int64_t position);
  // Whether there is anything to scroll.
  bool scrollable() const { return max_pos() > min; }
  // The position a scroll code leads to from the current one (line and page steps given).
  int32_t target(uint16_t code, int32_t line, int32_t track_pos) const;
};

}  // namespace plat::ui
