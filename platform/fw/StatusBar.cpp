#include "platform/fw/StatusBar.h"

#include <algorithm>

#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/SystemColors.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Paint.h"

namespace plat::fw {
namespace {

constexpr int32_t kHeight = 20;
constexpr int32_t kGap = 2;
constexpr int32_t kCharWidth = 7;  // an indicator is sized to its text in the bar's font
constexpr int32_t kColorButtonFace = 15;

}  // namespace

FW_DEFINE_CLASS(StatusBar, ControlBar);

StatusBar::StatusBar() = default;
StatusBar::~StatusBar() = default;

bool StatusBar::create(FrameWnd& frame, uint32_t style, uint32_t id) {
  return create_bar(frame, style, id);
}

bool StatusBar::set_indicators(std::span<const uint32_t> ids) {
  panes_.clear();
  for (uint32_t id : ids) {
    Pane p;
    p.id = id;
    if (id == 0) {
      p.style = sbps::kNoBorders | sbps::kStretch;
    } else {
      p.text = res::load_string(id);
      p.width = std::max<int32_t>(static_cast<int32_t>(p.text.size()) * kCharWidth + 2 * kGap, 2);
    }
    panes_.push_back(std::move(p));
  }
  if (frame() != nullptr) frame()->recalc_layout();
  if (has_window()) ui::invalidate_rect(handle(), nullptr, true);
  return true;
}

int32_t StatusBar::command_to_index(uint32_t id) const {
  for (size_t i = 0; i < panes_.size(); ++i) {
    if (panes_[i].id == id) return static_cast<int32_t>(i);
  }
  return -1;
}

void StatusBar::set_pane_info(int32_t index, uint32_t id, uint32_t style, int32_t width) {
  if (index < 0 || index >= count()) return;
  Pane& p = panes_[static_cast<size_t>(index)];
  p.id = id;
  p.style = style;
  p.width = std::max(width, 0);
  if (has_window()) ui::invalidate_rect(handle(), nullptr, true);
}

bool StatusBar::set_pane_text(int32_t index, std::string_view text) {
  if (index < 0 || index >= count()) return false;
  Pane& p = panes_[static_cast<size_t>(index)];
  if (p.text == text) return true;
  p.text = std::string(text);
  if (has_window()) ui::invalidate_rect(handle(), nullptr, true);
  return true;
}

std::string StatusBar::pane_text(int32_t index) const {
  if (index < 0 || index >= count()) return {};
  return panes_[static_cast<size_t>(index)].text;
}

Rect StatusBar::item_rect(int32_t index) const {
  if (index < 0 || index >= count() || !has_window()) return {};
  Rect c = client_rect();
  int32_t fixed = 0;
  int32_t stretching = 0;
  for (const Pane& p : panes_) {
    if ((p.style & sbps::kStretch) != 0) ++stretching;
    else fixed += p.width + kGap;
  }
  int32_t spare = std::max(c.width() - fixed - 2 * kGap, 0);  // a gap at either end
  int32_t x = kGap;
  for (int32_t i = 0; i < count(); ++i) {
    const Pane& p = panes_[static_cast<size_t>(i)];
    int32_t w = (p.style & sbps::kStretch) != 0 ? spare / std::max(stretching, 1) : p.width;
    Rect r{x, kGap, x + w, std::max(c.height() - kGap, kGap)};
    if (i == index) return r;
    x += w + kGap;
  }
  return {};
}

Size StatusBar::calc_fixed_layout(bool /*horizontal*/) const { return {0, kHeight}; }

void StatusBar::update_command_states(CommandTarget& target, bool /*disable_if_no_handler*/) {
  for (Pane& p : panes_) {
    if (p.id == 0) continue;
    bool handled = false;
    CommandState state = target.query_state(p.id, &handled);
    if (!handled) continue;
    uint32_t style = p.style;
    if (state.enable_changed()) style = state.enabled() ? (style & ~sbps::kDisabled) : (style | sbps::kDisabled);
    if (state.text()) p.text = *state.text();
    if (style != p.style) {
      p.style = style;
      if (has_window()) ui::invalidate_rect(handle(), nullptr, true);
    }
  }
}

void StatusBar::draw() {
  ui::PaintStruct ps = ui::begin_paint(handle());
  if (ps.dc) {
    gfx::DeviceContext& dc = *ps.dc;
    dc.fill_rect(client_rect(), gfx::Brush::solid(gfx::system_color(kColorButtonFace)));
    for (int32_t i = 0; i < count(); ++i) {
      const Pane& p = panes_[static_cast<size_t>(i)];
      if ((p.style & sbps::kDisabled) != 0 || p.text.empty()) continue;
      Rect r = item_rect(i);
      dc.draw_text(p.text, r, 0);
    }
  }
  ui::end_paint(handle(), ps);
}

ui::LResult StatusBar::window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  if (message == ui::msg::kPaint) {
    draw();
    return 0;
  }
  if (message == ui::msg::kSize && has_window()) ui::invalidate_rect(handle(), nullptr, true);
  return ControlBar::window_proc(message, wparam, lparam);
}

}  // namespace plat::fw
