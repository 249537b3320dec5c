/*
 * Creates a bar's child window and ties it to its frame. create_bar picks the side, makes the
 * window and then registers the bar; window destruction or the destructor, whichever comes first,
 * ends the registration. While the tie holds, command messages go to the frame.
 */
#include "platform/fw/ControlBar.h"

#include "platform/ui/Styles.h"

namespace plat::fw {

FW_DEFINE_CLASS(ControlBar, Wnd);

ControlBar::~ControlBar() {
  // Needed here because on_window_destroyed of this class is no longer reached once the base
  // destructor runs.
  if (frame_ != nullptr) frame_->remove_bar(this);
  frame_ = nullptr;
}

bool ControlBar::create_bar(FrameWnd& frame, uint32_t style, uint32_t id,
                            std::string_view window_class, uint32_t window_style) {
  if (!frame.has_window()) return false;
  bar_style_ = style;
  // With several alignment bits the first match wins, bottom before left before right; with none
  // of these the bar goes to the top.
  if ((style & cbrs::kAlignBottom) != 0)
    side_ = DockSide::Bottom;
  else if ((style & cbrs::kAlignLeft) != 0)
    side_ = DockSide::Left;
  else if ((style & cbrs::kAlignRight) != 0)
    side_ = DockSide::Right;
  else
    side_ = DockSide::Top;
  ui::WindowSpec window_spec;
  window_spec.class_name = std::string(window_class);
  window_spec.style = ui::ws::kChild | ui::ws::kVisible | ui::ws::kClipSiblings | window_style;
  window_spec.parent = frame.handle();
  window_spec.id = id;
  window_spec.rect = {0, 0, 1, 1};
  if (!create_window(std::move(window_spec))) return false;
  // Set after creation succeeds, so a failed window leaves nothing registered.
  frame_ = &frame;
  frame.add_bar(this);
  return true;
}

bool ControlBar::is_visible() const {
  return has_window() && (ui::window_style(handle()) & ui::ws::kVisible) != 0;
}

void ControlBar::on_window_destroyed() {
  if (frame_ != nullptr) frame_->remove_bar(this);
  frame_ = nullptr;
}

ui::LResult ControlBar::window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  // Commands of the bar's buttons and controls belong to the frame's routing.
  if (message == ui::msg::kCommand && frame_ != nullptr && frame_->has_window()) {
    return frame_->send(message, wparam, lparam);
  }
  return Wnd::window_proc(message, wparam, lparam);
}

}  // namespace plat::fw
