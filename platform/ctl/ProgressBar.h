#pragma once
// The progress bar ("msctls_progress32"): a position within a range (0..100 at first), drawn
// as a filled part of a sunken bar. Positions outside the range are kept to its ends.

#include "platform/base/Color.h"
#include "platform/ctl/Control.h"

namespace plat::ctl {

namespace pbm {
constexpr uint32_t kSetRange = 0x0401;  // lparam: low word minimum, high word maximum
constexpr uint32_t kSetPos = 0x0402;
constexpr uint32_t kDeltaPos = 0x0403;
constexpr uint32_t kSetStep = 0x0404;
constexpr uint32_t kStepIt = 0x0405;
constexpr uint32_t kSetRange32 = 0x0406;
constexpr uint32_t kGetRange = 0x0407;  // wparam: true for the minimum
constexpr uint32_t kGetPos = 0x0408;
constexpr uint32_t kSetBarColor = 0x0409;
}  // namespace pbm

class ProgressBar : public Control {
 public:
  explicit ProgressBar(Handle window) : Control(window) {}
  int32_t position() const { return pos_; }

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;

 private:
  // Returns the previous position.
  int32_t move_to(int64_t pos);

  int32_t min_ = 0;
  int32_t max_ = 100;
  int32_t pos_ = 0;
  int32_t step_ = 10;
  Color bar_ = kColorNone;  // kColorNone: the highlight colour
};

}  // namespace plat::ctl
