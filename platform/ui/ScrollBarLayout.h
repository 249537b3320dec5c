#pragma once
// Where the parts of a scroll bar lie in its rectangle (two arrow buttons, the channel, a thumb
// whose length shows the page's share of the range), which part a point is on, and the bar's
// picture. The scroll bar control and the scroll bars of windows both draw and hit-test through
// it.

#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/ui/ScrollRange.h"

namespace plat::gfx {
class DeviceContext;
}

namespace plat::ui {

// The part of a scroll bar under a point.
enum class ScrollPart : uint8_t { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// Arrow states (kEnableArrows).
namespace esb {
constexpr uint32_t kEnableBoth = 0x0000;
constexpr uint32_t kDisableLtUp = 0x0001;
constexpr uint32_t kDisableRtDn = 0x0002;
constexpr uint32_t kDisableBoth = 0x0003;
}  // namespace esb

struct ScrollBarLayout {
  Rect rect;  // the whole bar
  bool vertical = true;
  ScrollRange range;
  int32_t thumb_pos = 0;  // where the thumb shows (the track position while dragged)

  // The width of a vertical bar (height of a horizontal one) in the system's metrics.
  static constexpr int32_t kThickness = 17;

  int32_t length() const { return vertical ? rect.height() : rect.width(); }
  int32_t arrow_size() const;
  // The thumb's start (from the bar's start) and length along the bar, for a position.
  void thumb_span(int32_t pos, int32_t& start, int32_t& size) const;
  // Empty when there is no room or nothing to scroll.
  Rect thumb_rect() const;
  ScrollPart hit_test(Point p) const;
  // The position whose thumb starts `along` pixels from the bar's start.
  int32_t position_at(int32_t along) const;

  struct Look {
    bool enabled = true;
    uint32_t disabled_arrows = esb::kEnableBoth;
    ScrollPart pressed = ScrollPart::None;
    bool focused = false;
  };
  void paint(gfx::DeviceContext& dc, const Look& look) const;
};

}  // namespace plat::ui
