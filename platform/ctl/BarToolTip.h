#pragma once
// The tooltip a bar control (toolbar, status bar) keeps for its buttons or parts: made with the
// bar, shown the bar's mouse messages, its notifications passed on to the bar's parent as the
// system's bars do, and destroyed with the bar unless the program gave the bar a tooltip of its
// own. The tools themselves are the bar's business.
//
// Belongs to the bar's thread.

#include <cstdint>

#include "platform/ui/Message.h"

namespace plat::ctl {

class BarToolTip {
 public:
  BarToolTip() = default;
  BarToolTip(const BarToolTip&) = delete;
  BarToolTip& operator=(const BarToolTip&) = delete;

  Handle handle() const { return tooltip_; }
  explicit operator bool() const;

  // Makes the bar's own tooltip.
  void create(Handle bar);
  // Uses the program's tooltip instead (null: none), destroying the bar's own.
  void replace(Handle other);
  // Destroys the bar's own tooltip; the bar is going.
  void destroy();
  // Handles what the tooltip needs of the bar's messages: the mouse is relayed (false: the bar
  // goes on with it) and the tooltip's kNotify goes to the bar's parent (true, with the answer).
  bool on_bar_message(Handle bar, uint32_t message, ui::WParam wparam, ui::LParam lparam,
                      ui::LResult& answer);

 private:
  Handle tooltip_ = kNullHandle;
  bool own_ = false;
};

}  // namespace plat::ctl
