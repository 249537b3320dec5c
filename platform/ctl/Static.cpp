/*
 * Draws a caption, a bitmap resource or, through the parent, an owner-drawn item, as the type bits
 * of the style choose. paint decides in that order of precedence: owner-drawn first, then bitmap,
 * then text. The bitmap is decoded when first asked for and kept until the window text that names
 * it changes.
 */
#include "platform/ctl/Static.h"

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RasterOp.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace plat::ctl {

namespace {

// The bitmap resource id a bitmap static's text names: "#262" or "262"; 0 for anything else.
uint32_t BitmapId(const std::string& text) {
  const size_t start = !text.empty() && text.front() == '#' ? 1 : 0;
  // At most five digits are taken, so the value stays below 100000 and cannot overflow. "#262"
  // starts at index 1 and grows 2, 26, 262.
  if (start >= text.size() || text.size() - start > 5) return 0;
  uint32_t id = 0;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    id = id * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  return id;
}

}  // namespace

Static::~Static() = default;

int32_t Static::dialog_code() const { return dlgc::kStatic; }

std::shared_ptr<gfx::Bitmap> Static::bitmap() {
  if ((style() & ss::kTypeMask) != res::style::kStaticBitmap) return nullptr;
  const std::string name = ui::window_text(handle());
  // A name that gave no bitmap is remembered as well, so repeated painting does not search the
  // resources again; only a changed text starts another load.
  if (!bitmap_loaded_ || name != bitmap_name_) {
    bitmap_loaded_ = true;
    bitmap_name_ = name;
    bitmap_.reset();
    if (const uint32_t id = BitmapId(name); id != 0) {
      const std::span<const uint8_t> bytes = res::load_bitmap(id);
      if (!bytes.empty()) bitmap_ = gfx::decode_bmp(bytes);
    }
  }
  return bitmap_;
}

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
    // The record lives on this stack frame and the send waits for the parent, so the parent must
    // not keep the pointer. Returning here leaves the background to the parent too.
    ui::send_message(parent(), msg::kDrawItem, id(), reinterpret_cast<LParam>(&req));
    return;
  }
  dc.fill_solid_rect(r, gfx::system_color(gfx::sys_color::BtnFace));
  if (type == res::style::kStaticBitmap) {
    if (const std::shared_ptr<gfx::Bitmap> picture = bitmap())
      dc.bit_blt({r.left, r.top}, picture->size(), *picture, {0, 0}, gfx::rop::SrcCopy);
    // Leaves before the text is drawn, with or without a picture, because here the text is a
    // resource name and not a caption.
    return;
  }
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
