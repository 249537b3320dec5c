#pragma once
// Push buttons, check boxes (two- and three-state), radio buttons, group boxes and owner-drawn
// buttons. A click (mouse released over the button, Space released, or kClick) changes an
// automatic button's check and tells the parent kClicked; an automatic radio button unchecks the
// other radio buttons of its group (the siblings up to the next kGroup style). Captions work their
// ampersands as every caption does (one marks the key letter, "&&" shows one); a button of the
// multi-line style breaks its caption into lines.

#include <string>

#include "platform/ctl/Control.h"

namespace plat::ctl {

class Button : public Control {
 public:
  explicit Button(Handle window) : Control(window) {}

  uint32_t type() const;
  uint32_t check() const { return check_; }
  bool pushed() const { return pushed_; }

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  int32_t dialog_code() const override;

 private:
  void click();
  // The caption in the area: one line centred up and down, or the lines of a multi-line button.
  void draw_caption(gfx::DeviceContext& dc, const std::string& text, const Rect& area,
                    uint32_t align) const;
  void set_check(uint32_t state);
  void set_pushed(bool pushed);

  uint32_t check_ = 0;
  bool pushed_ = false;
  bool tracking_ = false;
};

}  // namespace plat::ctl
