#pragma once
// The trackbar ("msctls_trackbar32"): a thumb on a channel, at a position within a range. A
// person moves it with the arrow, page, Home and End keys, a click on the channel (a page
// toward the click) or a drag of the thumb; each move tells the parent kHScroll (kVScroll for a
// vertical bar) with the scroll code, and the end of a move tells kEndTrack.

#include "platform/ctl/Control.h"

namespace plat::ctl {

namespace tbm {
constexpr uint32_t kGetPos = 0x0400;
constexpr uint32_t kGetRangeMin = 0x0401;
constexpr uint32_t kGetRangeMax = 0x0402;
constexpr uint32_t kSetPos = 0x0405;    // wparam: redraw, lparam: position
constexpr uint32_t kSetRange = 0x0406;  // lparam: low word minimum, high word maximum
constexpr uint32_t kSetRangeMin = 0x0407;
constexpr uint32_t kSetRangeMax = 0x0408;
constexpr uint32_t kSetTicFreq = 0x0414;
constexpr uint32_t kSetPageSize = 0x0415;
constexpr uint32_t kGetPageSize = 0x0416;
constexpr uint32_t kSetLineSize = 0x0417;
constexpr uint32_t kGetLineSize = 0x0418;
}  // namespace tbm
namespace tb {
constexpr uint16_t kLineUp = 0;
constexpr uint16_t kLineDown = 1;
constexpr uint16_t kPageUp = 2;
constexpr uint16_t kPageDown = 3;
constexpr uint16_t kThumbPosition = 4;
constexpr uint16_t kThumbTrack = 5;
constexpr uint16_t kTop = 6;
constexpr uint16_t kBottom = 7;
constexpr uint16_t kEndTrack = 8;
}  // namespace tb
namespace tbs {
constexpr uint32_t kVert = 0x0002;
}  // namespace tbs

class Trackbar : public Control {
 public:
  explicit Trackbar(Handle window) : Control(window) {}
  int32_t position() const { return pos_; }
  // The thumb's rectangle in client coordinates.
  Rect thumb_rect() const;
  Rect channel_rect() const;

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  int32_t dialog_code() const override;

 private:
  bool vertical() const;
  int32_t position_at(Point p) const;
  // Moves by a person's action and tells the parent.
  void move(int32_t pos, uint16_t code);
  void tell(uint16_t code);

  int32_t min_ = 0;
  int32_t max_ = 100;
  int32_t pos_ = 0;
  int32_t page_ = 20;
  int32_t line_ = 1;
  int32_t tic_ = 1;
  bool dragging_ = false;
};

}  // namespace plat::ctl
