#pragma once
// The static control: a caption drawn left, centred or right in the face colour; an owner-drawn
// static asks its parent to draw it; with kNotify a click tells the parent (code 0).

#include "platform/ctl/Control.h"

namespace plat::ctl {

class Static : public Control {
 public:
  explicit Static(Handle window) : Control(window) {}

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  int32_t dialog_code() const override;
};

}  // namespace plat::ctl
