#pragma once
// A dialog bar: a control bar laid out from a dialog template, docked like any bar. Its controls
// are child windows with the template's ids; buttons among them follow the frame's update
// handlers (enabled, checked) in idle time, and their commands go to the frame's routing.

#include <cstdint>
#include <vector>

#include "platform/fw/ControlBar.h"

namespace plat::res {
class DialogTemplate;
}

namespace plat::fw {

class DialogBar : public ControlBar {
  FW_DECLARE_CLASS()

 public:
  DialogBar();
  ~DialogBar() override;

  // From the dialog of that id in the current resource module; false when it has none.
  bool create(FrameWnd& frame, uint32_t template_id, uint32_t style, uint32_t id);
  bool create(FrameWnd& frame, const res::DialogTemplate& dialog, uint32_t style, uint32_t id);

  // The size the template gives the bar, in pixels.
  Size template_size() const { return size_; }
  Handle control(int32_t id) const;

  Size calc_fixed_layout(bool horizontal) const override;
  void update_command_states(CommandTarget& target, bool disable_if_no_handler) override;

 private:
  struct Control {
    Handle handle = kNullHandle;
    int32_t id = -1;
    bool button = false;
  };
  Size size_;
  std::vector<Control> controls_;
};

}  // namespace plat::fw
