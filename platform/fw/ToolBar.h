#pragma once
// A toolbar: a row of buttons drawn from an image strip (square images side by side), with
// separators between groups and placeholders (separators of a chosen width) where the program
// puts other controls. Button states follow the frame's update handlers in idle time; a click on
// an enabled button sends its command to the frame.
//
// The bar's window is a toolbar control (ctl::Toolbar) laid out by the frame: the buttons, their
// states, the drawing and the hit tests live there; this object adds the frame's side of it.
// Buttons and images therefore need the bar's window: before create() they are refused.

#include <cstdint>
#include <span>

#include "platform/fw/ControlBar.h"

namespace plat::gfx {
class Bitmap;
}
namespace plat::ctl {
class Toolbar;
}

namespace plat::fw {

// Button styles and states, with the system's numbers.
namespace tbb {
constexpr uint32_t kButton = 0x0000;
constexpr uint32_t kSeparator = 0x0001;
constexpr uint32_t kCheckBox = 0x0002;
}  // namespace tbb
namespace tbs {
constexpr uint32_t kChecked = 0x01;
constexpr uint32_t kPressed = 0x02;
constexpr uint32_t kEnabled = 0x04;
constexpr uint32_t kHidden = 0x08;
constexpr uint32_t kIndeterminate = 0x10;
constexpr uint32_t kMarked = 0x80;
}  // namespace tbs

class ToolBar : public ControlBar {
  FW_DECLARE_CLASS()

 public:
  struct Button {
    uint32_t id = 0;  // 0 for a separator
    uint32_t style = tbb::kButton;
    uint32_t state = tbs::kEnabled;
    int32_t image = -1;  // index into the image strip; for a separator, its width
  };

  ToolBar();
  ~ToolBar() override;

  bool create(FrameWnd& frame, uint32_t style = cbrs::kAlignTop, uint32_t id = kIdToolBar);
  // The buttons from a list of command ids, 0 standing for a separator; images are numbered in
  // the order of the non-separator buttons.
  bool set_buttons(std::span<const uint32_t> ids);
  void set_sizes(Size button, Size image);
  Size button_size() const { return button_size_; }
  Size image_size() const { return image_size_; }
  // Adds the images of a strip; returns the index of its first image, -1 when it holds none.
  int32_t add_images(const gfx::Bitmap& strip);
  // Adds the images of a bitmap of the current resource module; -1 when there is none.
  int32_t load_bitmap(uint32_t resource_id);
  int32_t image_count() const;

  int32_t count() const;
  // The button at an index; a default button (id 0) off the bar.
  Button button(int32_t index) const;
  int32_t command_to_index(uint32_t id) const;
  // Changes a button; a separator with a width is a placeholder for another control.
  void set_button_info(int32_t index, uint32_t id, uint32_t style, int32_t image_or_width);
  void append_button(uint32_t id, uint32_t style, int32_t image, uint32_t state = tbs::kEnabled);
  void set_button_state(int32_t index, uint32_t state);
  // The button's place in the bar's client area (where a placeholder's control goes).
  Rect item_rect(int32_t index) const;

  Size calc_fixed_layout(bool horizontal) const override;
  void update_command_states(CommandTarget& target, bool disable_if_no_handler) override;

 private:
  ctl::Toolbar* control() const;
  void relayout();

  Size button_size_{23, 22};
  Size image_size_{16, 15};
};

}  // namespace plat::fw
