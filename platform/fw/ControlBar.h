#pragma once
// A control bar: a child window of a frame docked along one of its sides, laid out by the frame.
// The bar asks the frame's command routing for the state of its commands in idle time, and
// passes commands from its buttons and controls on to the frame.

#include <cstdint>
#include <string_view>

#include "platform/base/Geometry.h"
#include "platform/fw/FrameWnd.h"
#include "platform/fw/Wnd.h"

namespace plat::fw {

class ControlBar : public Wnd {
  FW_DECLARE_CLASS()

 public:
  ControlBar() = default;
  ~ControlBar() override;

  FrameWnd* frame() const { return frame_; }
  uint32_t bar_id() const { return static_cast<uint32_t>(id()); }
  // The bar's alignment, border and behaviour bits (cbrs::).
  uint32_t bar_style() const { return bar_style_; }
  void set_bar_style(uint32_t style) { bar_style_ = style; }
  // The sides the bar may dock on (cbrs::kAlign bits); 0: it stays where it was made.
  void enable_docking(uint32_t align_mask) { dock_mask_ = align_mask; }
  uint32_t docking() const { return dock_mask_; }

  DockSide side() const { return side_; }
  // Position among the bars on the same side, 0 nearest the frame's edge.
  int32_t dock_order() const { return dock_order_; }
  bool is_visible() const;

  // The bar's size across its side (height when horizontal) and its natural length.
  virtual Size calc_fixed_layout(bool horizontal) const = 0;
  // Refreshes the bar's command states from the routing of `target`.
  virtual void update_command_states(CommandTarget& target, bool disable_if_no_handler) = 0;

 protected:
  // Makes the bar's window in the frame and registers it there; the side comes from the
  // alignment bits of `style`. A bar drawn by a common control names its window class and the
  // control's own style bits.
  bool create_bar(FrameWnd& frame, uint32_t style, uint32_t id, std::string_view window_class = {},
                  uint32_t window_style = 0);
  ui::LResult window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) override;
  void on_window_destroyed() override;

 private:
  friend class FrameWnd;
  FrameWnd* frame_ = nullptr;
  uint32_t bar_style_ = 0;
  uint32_t dock_mask_ = 0;
  DockSide side_ = DockSide::Top;
  int32_t dock_order_ = 0;
};

}  // namespace plat::fw
