#pragma once
// The static control: a caption drawn left, centred or right in the face colour; an owner-drawn
// static asks its parent to draw it; with kNotify a click tells the parent (code 0). A bitmap
// static (style kStaticBitmap) shows the bitmap resource its text names ("#262" or "262"), taken
// from the resource module current when it is first drawn, at its top left corner; a text naming no
// bitmap shows the face alone.

#include <memory>
#include <string>

#include "platform/ctl/Control.h"

namespace plat::gfx {
class Bitmap;
}

namespace plat::ctl {

class Static : public Control {
 public:
  explicit Static(Handle window) : Control(window) {}
  ~Static() override;

  // The bitmap a bitmap static shows; null for other statics or an unknown name.
  std::shared_ptr<gfx::Bitmap> bitmap();

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  int32_t dialog_code() const override;

 private:
  std::shared_ptr<gfx::Bitmap> bitmap_;
  // The text the bitmap was loaded for.
  std::string bitmap_name_;
  bool bitmap_loaded_ = false;
};

}  // namespace plat::ctl
