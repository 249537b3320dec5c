#pragma once
// The scroll bar control ("ScrollBar"): a range, a page and a position, drawn as two arrow
// buttons, a channel and a thumb whose length shows the page's share of the range. The bar does
// not move itself when a person works it: it tells its parent kVScroll (kHScroll for a
// horizontal bar) with the scroll code, and the parent sets the new position, as the system's
// windows do. Arrows and channel repeat while held (a timer); a thumb drag tells kThumbTrack
// while it moves and kThumbPosition where it ends; every action ends with kEndScroll.
//
// ScrollRange holds the rules of range, page and position that the lists share with the bar.

#include <cstdint>

#include "platform/ctl/Control.h"

namespace plat::ctl {

namespace sbm {
constexpr uint32_t kSetPos = 0x00E0;          // wparam: position, lparam: redraw
constexpr uint32_t kGetPos = 0x00E1;
constexpr uint32_t kSetRange = 0x00E2;        // wparam: minimum, lparam: maximum
constexpr uint32_t kGetRange = 0x00E3;        // wparam, lparam: int32_t* minimum, maximum
constexpr uint32_t kEnableArrows = 0x00E4;
constexpr uint32_t kSetRangeRedraw = 0x00E6;
constexpr uint32_t kSetScrollInfo = 0x00E9;   // wparam: redraw, lparam: ScrollInfo*
constexpr uint32_t kGetScrollInfo = 0x00EA;   // lparam: ScrollInfo*
}  // namespace sbm
namespace sbs {
constexpr uint32_t kHorz = 0x0000;
constexpr uint32_t kVert = 0x0001;
}  // namespace sbs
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
}  // namespace sb
namespace sif {
constexpr uint32_t kRange = 0x0001;
constexpr uint32_t kPage = 0x0002;
constexpr uint32_t kPos = 0x0004;
constexpr uint32_t kDisableNoScroll = 0x0008;
constexpr uint32_t kTrackPos = 0x0010;
constexpr uint32_t kAll = kRange | kPage | kPos | kTrackPos;
}  // namespace sif
// Arrow states of kEnableArrows.
namespace esb {
constexpr uint32_t kEnableBoth = 0x0000;
constexpr uint32_t kDisableLtUp = 0x0001;
constexpr uint32_t kDisableRtDn = 0x0002;
constexpr uint32_t kDisableBoth = 0x0003;
}  // namespace esb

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

// The part of a scroll bar under a point.
enum class ScrollPart : uint8_t { None, LineUp, PageUp, Thumb, PageDown, LineDown };

class ScrollBar : public Control {
 public:
  explicit ScrollBar(Handle window) : Control(window) {}
  ~ScrollBar() override;

  const ScrollRange& range() const { return range_; }
  int32_t position() const { return range_.pos; }
  bool vertical() const;
  ScrollPart hit_test(Point p) const;
  // The thumb's rectangle in client coordinates, empty when there is no room or nothing to scroll.
  Rect thumb_rect() const;

  // The width of a vertical bar (height of a horizontal one) in the system's metrics.
  static constexpr int32_t kThickness = 17;

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  int32_t dialog_code() const override;

 private:
  int32_t length() const;     // along the bar
  int32_t arrow_size() const;
  // The thumb's start and length along the bar, for a position.
  void thumb_span(int32_t pos, int32_t& start, int32_t& size) const;
  int32_t position_at(int32_t along) const;
  void tell(uint16_t code, int32_t pos = 0);
  void act(ScrollPart part);
  void stop_repeat();
  bool usable() const;

  ScrollRange range_;
  uint32_t disabled_arrows_ = esb::kEnableBoth;
  ScrollPart pressed_ = ScrollPart::None;
  int32_t track_pos_ = 0;
  int32_t grab_ = 0;       // where the thumb was grabbed, from its start
  bool repeating_ = false;
};

}  // namespace plat::ctl
