#pragma once
// The scroll bar control ("ScrollBar"): a range, a page and a position, drawn as two arrow
// buttons, a channel and a thumb whose length shows the page's share of the range. The bar does
// not move itself when a person works it: it tells its parent kVScroll (kHScroll for a
// horizontal bar) with the scroll code, and the parent sets the new position, as the system's
// windows do. Arrows and channel repeat while held (a timer); a thumb drag tells kThumbTrack
// while it moves and kThumbPosition where it ends; every action ends with kEndScroll.
//
// ScrollRange (platform/ui) holds the rules of range, page and position that the lists and the
// windows' own scroll bars share with the bar; ScrollBarLayout places, hit-tests and draws it.

#include <cstdint>

#include "platform/ctl/Control.h"
#include "platform/ui/ScrollBarLayout.h"
#include "platform/ui/ScrollRange.h"

namespace plat::ctl {

namespace sbs {
constexpr uint32_t kHorz = 0x0000;
constexpr uint32_t kVert = 0x0001;
}  // namespace sbs
// The state, codes and geometry the bar shares with the scroll bars of windows.
namespace sbm = ui::sbm;
namespace sb = ui::sb;
namespace sif = ui::sif;
namespace esb = ui::esb;
using ui::ScrollInfo;
using ui::ScrollPart;
using ui::ScrollRange;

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
  static constexpr int32_t kThickness = ui::ScrollBarLayout::kThickness;

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  int32_t dialog_code() const override;

 private:
  ui::ScrollBarLayout layout() const;
  void tell(uint16_t code, int32_t pos = 0);
  void act(ScrollPart part);
  void stop_repeat();
  bool usable() const;

  ScrollRange range_;
  uint32_t disabled_arrows_ = esb::kEnableBoth;
  ScrollPart pressed_ = ScrollPart::None;
  int32_t track_pos_ = 0;
  int32_t grab_ = 0;  // where the thumb was grabbed, from its start
  bool repeating_ = false;
};

}  // namespace plat::ctl
