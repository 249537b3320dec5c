#pragma once
// The status bar: a row of panes along the bottom of a frame. Pane 0 (id 0) is the message pane
// and takes the width the others leave; the others are indicators whose text (from the string
// table by their id, "CAP", "NUM", "SCRL") shows only while their update handler enables them.
// A program may put a control (a progress bar) over a pane's rectangle.
//
// The bar's window is a status bar control (ctl::StatusBar) laid out by the frame: it draws the
// parts and answers hit tests; this object keeps the panes (ids, styles, widths, texts) and hands
// the control its parts and texts whenever they or the bar's width change.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fw/ControlBar.h"

namespace plat::fw {

namespace sbps {
constexpr uint32_t kNormal = 0x0000;
constexpr uint32_t kNoBorders = 0x0100;
constexpr uint32_t kPopOut = 0x0200;
constexpr uint32_t kDisabled = 0x04000000;
constexpr uint32_t kStretch = 0x08000000;
}  // namespace sbps

class StatusBar : public ControlBar {
  FW_DECLARE_CLASS()

 public:
  struct Pane {
    uint32_t id = 0;
    uint32_t style = sbps::kNormal;
    int32_t width = 0;
    std::string text;
  };

  StatusBar();
  ~StatusBar() override;

  bool create(FrameWnd& frame, uint32_t style = cbrs::kAlignBottom, uint32_t id = kIdStatusBar);
  // One pane per id; 0 makes a stretching message pane.
  bool set_indicators(std::span<const uint32_t> ids);
  int32_t count() const { return static_cast<int32_t>(panes_.size()); }
  const Pane& pane(int32_t index) const { return panes_.at(static_cast<size_t>(index)); }
  int32_t command_to_index(uint32_t id) const;
  void set_pane_info(int32_t index, uint32_t id, uint32_t style, int32_t width);
  bool set_pane_text(int32_t index, std::string_view text);
  std::string pane_text(int32_t index) const;
  // The pane's rectangle in the bar's client area.
  Rect item_rect(int32_t index) const;

  Size calc_fixed_layout(bool horizontal) const override;
  void update_command_states(CommandTarget& target, bool disable_if_no_handler) override;

 protected:
  ui::LResult window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) override;

 private:
  // Gives the control the parts' right edges and texts (none for a disabled pane).
  void sync_parts();
  std::vector<Pane> panes_;
};

}  // namespace plat::fw
