#include "platform/ctl/Static.h"

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace plat::ctl {

int32_t Static::dialog_code() const { return dlgc::kStatic; }

LResult Static::on_message(uint32_t message, WParam wparam, LParam lparam) {
  if (message == ui::msg::kLButtonDown && (style() & ss::kNotify)) {
    notify_parent(0);
    return 0;
  }
  return Control::on_message(message, wparam, lparam);
}

void Static::paint(gfx::DeviceContext& dc) {
  Rect r = ui::client_rect(handle());
  uint32_t type = style() & ss::kTypeMask;
  if (type == ss::kOwnerDraw) {
    DrawItemRequest req;
    req.control_type = odt::kStatic;
    req.control_id = id();
    req.item_window = handle();
    req.dc = &dc;
    req.item_rect = r;
    if (!ui::is_window_enabled(handle())) req.item_state |= ods::kDisabled;
    ui::send_message(parent(), msg::kDrawItem, id(), reinterpret_cast<LParam>(&req));
    return;
  }
  dc.fill_solid_rect(r, gfx::system_color(gfx::sys_color::BtnFace));
  if (style() & ss::kSunken)
    dc.draw_edge(r, gfx::edge::SunkenOuter, gfx::edge_side::Rect | gfx::edge_side::Adjust);
  dc.set_bk_mode(gfx::BkMode::Transparent);
  dc.set_text_color(text_color());
  uint32_t align = type == ss::kCenter  ? gfx::draw_text_flag::Center
                   : type == ss::kRight ? gfx::draw_text_flag::Right
                                        : gfx::draw_text_flag::Left;
  dc.draw_text(ui::window_text(handle()), r, align | gfx::draw_text_flag::WordBreak);
}

}  // namespace plat::ctl
