#include "platform/fw/ToolBar.h"

#include <algorithm>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/SystemColors.h"
#include "platform/ui/Paint.h"

namespace plat::fw {
namespace {

constexpr int32_t kBorder = 2;            // around the row of buttons
constexpr int32_t kSeparatorWidth = 8;    // a plain separator
constexpr int32_t kColorButtonFace = 15;  // the system colour of bars and buttons
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kSrcAnd = 0x008800C6;

}  // namespace

FW_DEFINE_CLASS(ToolBar, ControlBar);

ToolBar::ToolBar() = default;
ToolBar::~ToolBar() = default;

bool ToolBar::create(FrameWnd& frame, uint32_t style, uint32_t id) {
  return create_bar(frame, style, id);
}

bool ToolBar::set_buttons(std::span<const uint32_t> ids) {
  buttons_.clear();
  int32_t image = 0;
  for (uint32_t id : ids) {
    if (id == 0) {
      buttons_.push_back({0, tbb::kSeparator, tbs::kEnabled, kSeparatorWidth});
    } else {
      buttons_.push_back({id, tbb::kButton, tbs::kEnabled, image++});
    }
  }
  if (frame() != nullptr) frame()->recalc_layout();
  return true;
}

void ToolBar::set_sizes(Size button, Size image) {
  button_size_ = button;
  image_size_ = image;
}

int32_t ToolBar::add_images(const gfx::Bitmap& strip) {
  if (image_size_.cx <= 0 || strip.height() <= 0) return -1;
  int32_t added = strip.width() / image_size_.cx;
  if (added <= 0) return -1;
  int32_t first = image_count_;
  Size size{(image_count_ + added) * image_size_.cx, image_size_.cy};
  auto grown = gfx::Bitmap::create(size);
  gfx::DeviceContext dc(grown);
  if (images_) dc.bit_blt({0, 0}, images_->size(), *images_, {0, 0}, kSrcCopy);
  dc.bit_blt({first * image_size_.cx, 0}, {added * image_size_.cx, image_size_.cy}, strip, {0, 0},
             kSrcCopy);
  images_ = grown;
  image_count_ += added;
  return first;
}

int32_t ToolBar::command_to_index(uint32_t id) const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].id == id && (buttons_[i].style & tbb::kSeparator) == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void ToolBar::set_button_info(int32_t index, uint32_t id, uint32_t style, int32_t image_or_width) {
  if (index < 0 || index >= count()) return;
  Button& b = buttons_[static_cast<size_t>(index)];
  b.id = id;
  b.style = style;
  b.image = image_or_width;
  if (frame() != nullptr) frame()->recalc_layout();
  if (has_window()) ui::invalidate_rect(handle(), nullptr, true);
}

void ToolBar::append_button(uint32_t id, uint32_t style, int32_t image, uint32_t state) {
  buttons_.push_back({id, style, state, image});
  if (frame() != nullptr) frame()->recalc_layout();
}

void ToolBar::set_button_state(int32_t index, uint32_t state) {
  if (index < 0 || index >= count()) return;
  if (buttons_[static_cast<size_t>(index)].state == state) return;
  buttons_[static_cast<size_t>(index)].state = state;
  if (has_window()) ui::invalidate_rect(handle(), nullptr, true);
}

Rect ToolBar::item_rect(int32_t index) const {
  if (index < 0 || index >= count()) return {};
  int32_t x = kBorder;
  for (int32_t i = 0; i < count(); ++i) {
    const Button& b = buttons_[static_cast<size_t>(i)];
    if ((b.state & tbs::kHidden) != 0) {
      if (i == index) return {};
      continue;
    }
    int32_t w = (b.style & tbb::kSeparator) != 0 ? std::max(b.image, 0) : button_size_.cx;
    if (i == index) return {x, kBorder, x + w, kBorder + button_size_.cy};
    x += w;
  }
  return {};
}

Size ToolBar::calc_fixed_layout(bool horizontal) const {
  int32_t length = 2 * kBorder;
  for (const Button& b : buttons_) {
    if ((b.state & tbs::kHidden) != 0) continue;
    length += (b.style & tbb::kSeparator) != 0 ? std::max(b.image, 0) : button_size_.cx;
  }
  int32_t thickness = button_size_.cy + 2 * kBorder;
  return horizontal ? Size{length, thickness} : Size{button_size_.cx + 2 * kBorder, length};
}

void ToolBar::update_command_states(CommandTarget& target, bool disable_if_no_handler) {
  for (int32_t i = 0; i < count(); ++i) {
    const Button& b = buttons_[static_cast<size_t>(i)];
    if ((b.style & tbb::kSeparator) != 0 || b.id == 0) continue;
    bool handled = false;
    CommandState state(b.id);
    bool enabled = target.resolve_enabled(b.id, disable_if_no_handler, &state, &handled);
    uint32_t s = enabled ? (b.state | tbs::kEnabled) : (b.state & ~tbs::kEnabled);
    if (handled) {
      if (state.check()) {
        s &= ~(tbs::kChecked | tbs::kIndeterminate);
        if (*state.check() == 1) s |= tbs::kChecked;
        if (*state.check() == 2) s |= tbs::kIndeterminate;
      }
    }
    set_button_state(i, s);
  }
}

int32_t ToolBar::hit_test(Point p) const {
  for (int32_t i = 0; i < count(); ++i) {
    if ((buttons_[static_cast<size_t>(i)].style & tbb::kSeparator) != 0) continue;
    if (item_rect(i).contains(p)) return i;
  }
  return -1;
}

void ToolBar::draw() {
  ui::PaintStruct ps = ui::begin_paint(handle());
  if (ps.dc) {
    gfx::DeviceContext& dc = *ps.dc;
    dc.fill_rect(client_rect(), gfx::Brush::solid(gfx::system_color(kColorButtonFace)));
    for (int32_t i = 0; i < count(); ++i) {
      const Button& b = buttons_[static_cast<size_t>(i)];
      if ((b.style & tbb::kSeparator) != 0 || !images_ || b.image < 0 || b.image >= image_count_) {
        continue;
      }
      Rect r = item_rect(i);
      Point at{r.left + (r.width() - image_size_.cx) / 2, r.top + (r.height() - image_size_.cy) / 2};
      // A disabled button shows its image darkened into the face colour.
      uint32_t rop = (b.state & tbs::kEnabled) != 0 ? kSrcCopy : kSrcAnd;
      dc.bit_blt(at, image_size_, *images_, {b.image * image_size_.cx, 0}, rop);
    }
  }
  ui::end_paint(handle(), ps);
}

ui::LResult ToolBar::window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  switch (message) {
    case ui::msg::kPaint:
      draw();
      return 0;
    case ui::msg::kLButtonDown: {
      int32_t i = hit_test(ui::point_of(lparam));
      pressed_ = (i >= 0 && (buttons_[static_cast<size_t>(i)].state & tbs::kEnabled) != 0) ? i : -1;
      return 0;
    }
    case ui::msg::kLButtonUp: {
      int32_t i = hit_test(ui::point_of(lparam));
      int32_t pressed = pressed_;
      pressed_ = -1;
      if (i < 0 || i != pressed) return 0;
      const Button& b = buttons_[static_cast<size_t>(i)];
      if ((b.state & tbs::kEnabled) == 0) return 0;
      if (frame() != nullptr && frame()->has_window()) {
        frame()->send(ui::msg::kCommand, ui::make_wparam(b.id, 0),
                      static_cast<ui::LParam>(handle()));
      }
      return 0;
    }
    default:
      return ControlBar::window_proc(message, wparam, lparam);
  }
}

}  // namespace plat::fw
