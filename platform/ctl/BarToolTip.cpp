/*
 * Keeps one tooltip handle together with a flag that says whether this object made the window.
 * create() sets both, replace() swaps in a window the bar does not own, and destroy() ends only an
 * owned one. on_bar_message() stands between the bar's messages and whichever tooltip is current.
 */
#include "platform/ctl/BarToolTip.h"

#include "platform/ctl/OwnerDraw.h"
#include "platform/ctl/ToolTip.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ctl {

BarToolTip::operator bool() const { return tooltip_ != kNullHandle && ui::is_window(tooltip_); }

void BarToolTip::create(Handle bar) {
  ui::WindowSpec window_spec;
  window_spec.class_name = "tooltips_class32";
  window_spec.style = ui::ws::kPopup | tts::kAlwaysTip;
  window_spec.parent = bar;
  tooltip_ = ui::create_window(std::move(window_spec));
  own_ = tooltip_ != kNullHandle;
}

void BarToolTip::replace(Handle other) {
  // Passing the current handle skips destroy(), so that window lives on, but the bar gives up
  // owning it.
  if (other != tooltip_) destroy();
  own_ = false;
  tooltip_ = other;
}

void BarToolTip::destroy() {
  if (own_ && ui::is_window(tooltip_)) ui::destroy_window(tooltip_);
  tooltip_ = kNullHandle;
  own_ = false;
}

bool BarToolTip::on_bar_message(Handle bar, uint32_t message, ui::WParam wparam, ui::LParam lparam,
                                ui::LResult& answer) {
  if (!tooltip_) return false;
  if (message >= ui::msg::kMouseFirst && message <= ui::msg::kMouseLast) {
    ui::Message m{bar, message, wparam, lparam, ui::message_time(), ui::message_pos()};
    // The message is on the stack, which works because a send returns only after the tooltip has
    // handled it.
    ui::send_message(tooltip_, ttm::kRelayEvent, 0, reinterpret_cast<ui::LParam>(&m));
    return false;
  }
  if (message != ui::msg::kNotify) return false;
  const auto* header = reinterpret_cast<const NotifyHeader*>(lparam);
  if (!header || header->from != tooltip_) return false;
  Handle parent = ui::parent_of(bar);
  answer = parent ? ui::send_message(parent, message, wparam, lparam) : 0;
  return true;
}

}  // namespace plat::ctl
