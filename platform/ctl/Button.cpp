/*
 * Turns mouse, keyboard and button messages into a pushed look, a check state and a kClicked
 * notice, and paints the button from that state. on_message() leads mouse releases, Space and
 * kClick to click(), which updates the check before telling the parent. The kind of button is
 * worked out from the style in type(), and the other methods branch on it. check_ and pushed_
 * change through setters that repaint only on a real change, while tracking_ marks a mouse press
 * in progress.
 */
#include "platform/ctl/Button.h"

#include <algorithm>
#include <string>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace plat::ctl {

namespace {
constexpr int32_t kBox = 13;  // side of a check box's box and a radio button's circle
}

uint32_t Button::type() const { return style() & bs::kTypeMask; }

// Check boxes fall to the default and answer plain kButton. Owner-drawn buttons count as push
// buttons, so a dialog can make one its default; a group box answers kStatic because it takes no
// input.
int32_t Button::dialog_code() const {
  switch (type()) {
    case bs::kDefPushButton:
      return dlgc::kButton | dlgc::kDefPushButton;
    case bs::kPushButton:
    case bs::kOwnerDraw:
      return dlgc::kButton | dlgc::kUndefPushButton;
    case bs::kRadioButton:
    case bs::kAutoRadioButton:
      return dlgc::kButton | dlgc::kRadioButton;
    case bs::kGroupBox:
      return dlgc::kStatic;
    default:
      return dlgc::kButton;
  }
}

void Button::set_check(uint32_t state) {
  if (check_ == state) return;
  check_ = state;
  invalidate();
}

void Button::set_pushed(bool pushed) {
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  invalidate();
}

void Button::click() {
  switch (type()) {
    case bs::kAutoCheckBox:
      // An indeterminate box also goes to kChecked here, since only kChecked leads to kUnchecked.
      set_check(check_ == kChecked ? kUnchecked : kChecked);
      break;
    case bs::kAuto3State:
      set_check((check_ + 1) % 3);
      break;
    case bs::kAutoRadioButton: {
      // Uncheck the other automatic radio buttons of the group.
      Handle p = parent();
      std::vector<Handle> siblings = ui::children_of(p);
      // Siblings in z-order, which is the dialog's tab order; the group runs from a kGroup
      // control up to the next one.
      size_t me = 0;
      for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i] == handle()) me = i;
      }
      // The cast drops siblings that are not Button controls, and the type test leaves manual
      // kRadioButton ones alone, as their check is the parent's to set.
      auto is_radio = [](Handle h) {
        auto* b = dynamic_cast<Button*>(Control::from_handle(h));
        return b && b->type() == bs::kAutoRadioButton;
      };
      auto clear = [&](Handle h) {
        if (auto* b = dynamic_cast<Button*>(Control::from_handle(h))) b->set_check(kUnchecked);
      };
      if (!(style() & res::style::kGroup)) {
        // The group's first control carries kGroup itself, so this loop clears before it tests,
        // while the loop below tests before it clears. With siblings A (kGroup), B, C and D
        // (kGroup), a click on C clears B and A and stops at D without touching it. Counting with
        // i-- > 0 keeps the unsigned index from wrapping when me is 0.
        for (size_t i = me; i-- > 0;) {  // earlier siblings down to the group's first
          if (is_radio(siblings[i])) clear(siblings[i]);
          if (ui::window_style(siblings[i]) & res::style::kGroup) break;
        }
      }
      for (size_t i = me + 1; i < siblings.size(); ++i) {
        if (ui::window_style(siblings[i]) & res::style::kGroup) break;
        if (is_radio(siblings[i])) clear(siblings[i]);
      }
      set_check(kChecked);
      break;
    }
    default:
      break;
  }
  // Sent last so that the parent's handler reads the new check. Manual types get here with their
  // check unchanged.
  notify_parent(bn::kClicked);
}

LResult Button::on_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case ui::msg::kNcHitTest:
      // A group box only frames the controls it holds: clicks go to them.
      if (type() == bs::kGroupBox) return ui::kHtTransparent;
      return Control::on_message(message, wparam, lparam);
    case bm::kGetCheck:
      return check_;
    case bm::kSetCheck:
      // After the cast to 32 bits a value over 2, such as 5 or a cast -1, becomes kChecked, which
      // keeps check_ within 0 to 2.
      set_check(static_cast<uint32_t>(wparam) > 2 ? kChecked : static_cast<uint32_t>(wparam));
      return 0;
    case bm::kGetState:
      return check_ | (pushed_ ? kButtonPushed : 0) |
             (ui::focus_window() == handle() ? kButtonFocus : 0);
    case bm::kSetState:
      set_pushed(wparam != 0);
      return 0;
    case bm::kSetStyle:
      ui::modify_style(handle(), bs::kTypeMask, static_cast<uint32_t>(wparam) & bs::kTypeMask);
      if (lparam) invalidate();
      return 0;
    case bm::kClick:
      if (ui::is_window_enabled(handle())) click();
      return 0;
    case ui::msg::kLButtonDown:
    case ui::msg::kLButtonDblClk:
      if (type() == bs::kGroupBox) return 0;
      ui::set_focus(handle());
      // Capture brings the moves and the release here even when the pointer leaves the button, so
      // dragging off pops it up and dragging back pushes it in again.
      ui::set_capture(handle());
      tracking_ = true;
      set_pushed(true);
      return 0;
    case ui::msg::kMouseMove:
      if (tracking_) set_pushed(ui::client_rect(handle()).contains(ui::point_of(lparam)));
      return 0;
    case ui::msg::kLButtonUp: {
      if (!tracking_) return 0;
      tracking_ = false;
      bool inside = ui::client_rect(handle()).contains(ui::point_of(lparam));
      set_pushed(false);
      ui::release_capture();
      // Comes last, after the pushed look and the capture are undone, because the parent's handler
      // may run for long or open a dialog.
      if (inside) click();
      return 0;
    }
    case ui::msg::kCaptureChanged:
      // Losing the capture to another window cancels the press: a later release finds tracking_
      // false and does not click.
      tracking_ = false;
      set_pushed(false);
      return 0;
    case ui::msg::kKeyDown:
      if (wparam == ui::vk::kSpace) set_pushed(true);
      return 0;
    case ui::msg::kKeyUp:
      if (wparam == ui::vk::kSpace && pushed_) {
        set_pushed(false);
        click();
      }
      return 0;
    case ui::msg::kSetFocus:
    case ui::msg::kKillFocus:
      invalidate();
      return 0;
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

void Button::draw_caption(gfx::DeviceContext& dc, const std::string& text, const Rect& area,
                          uint32_t align) const {
  namespace dt = gfx::draw_text_flag;
  if ((ui::window_style(handle()) & bs::kMultiLineCaption) == 0) {
    Rect line = area;
    dc.draw_text(text, line, align | dt::VCenter | dt::SingleLine);
    return;
  }
  // Lines broken at the caption's line ends and between words, the block centred up and down.
  Rect measured{0, 0, area.width(), area.height()};
  dc.draw_text(text, measured, align | dt::WordBreak | dt::CalcRect);
  // Vertical centring works only with SingleLine, so the block is measured first and placed by
  // hand. In an area 40 high a block 26 high starts 7 below the top; one taller than the area
  // starts at the top, so its first line stays in view.
  int32_t top = area.top + std::max(0, (area.height() - measured.height()) / 2);
  Rect lines{area.left, top, area.right, area.bottom};
  dc.draw_text(text, lines, align | dt::WordBreak);
}

void Button::paint(gfx::DeviceContext& dc) {
  namespace dt = gfx::draw_text_flag;
  Rect r = ui::client_rect(handle());
  bool enabled = ui::is_window_enabled(handle());
  bool focused = ui::focus_window() == handle();
  std::string text = ui::window_text(handle());
  uint32_t t = type();
  if (t == bs::kOwnerDraw) {
    DrawItemRequest req;
    req.control_type = odt::kButton;
    req.control_id = id();
    req.item_window = handle();
    req.dc = &dc;
    req.item_rect = r;
    if (pushed_) req.item_state |= ods::kSelected;
    if (focused) req.item_state |= ods::kFocus;
    if (!enabled) req.item_state |= ods::kDisabled;
    // The request and the device context it points to are good only during this call, so it must
    // be sent and not posted.
    ui::send_message(parent(), msg::kDrawItem, id(), reinterpret_cast<LParam>(&req));
    return;
  }
  Color face = gfx::system_color(gfx::sys_color::BtnFace);
  dc.fill_solid_rect(r, face);
  dc.set_bk_mode(gfx::BkMode::Transparent);
  dc.set_text_color(text_color());
  if (t == bs::kPushButton || t == bs::kDefPushButton) {
    Rect edge = r;
    if (t == bs::kDefPushButton || focused) {
      dc.frame_rect(edge, gfx::Brush::solid(gfx::system_color(gfx::sys_color::WindowFrame)));
      edge = edge.inflated(-1, -1);
    }
    dc.draw_edge(edge, pushed_ ? gfx::edge::Sunken : gfx::edge::Raised,
                 gfx::edge_side::Rect | gfx::edge_side::Adjust);
    Rect text_rect = r;
    if (pushed_) text_rect.translate_by(1, 1);
    draw_caption(dc, text, text_rect, dt::Center);
    if (focused) dc.draw_focus_rect(r.inflated(-4, -4));
    return;
  }
  if (t == bs::kGroupBox) {
    int32_t th = dc.text_metrics().height;
    Rect frame{r.left, r.top + th / 2, r.right, r.bottom};
    dc.draw_edge(frame, gfx::edge::Etched, gfx::edge_side::Rect);
    if (!text.empty()) {
      // The caption's ampersands work as in every caption: "&&" shows one.
      Rect measured{0, 0, r.width(), th};
      dc.draw_text(text, measured, dt::Left | dt::SingleLine | dt::CalcRect);
      // Blanks the frame behind the caption with two pixels to spare on each side: a caption 40
      // wide spans 8 to 48 from the left, and the fill 6 to 50.
      dc.fill_solid_rect(Rect{r.left + 6, r.top, r.left + 10 + measured.width(), r.top + th}, face);
      Rect caption{r.left + 8, r.top, r.right, r.top + th};
      dc.draw_text(text, caption, dt::Left | dt::Top | dt::SingleLine);
    }
    return;
  }
  // Check boxes and radio buttons: the mark at the left, the caption after it.
  int32_t top = r.top + (r.height() - kBox) / 2;
  Rect box{r.left, top, r.left + kBox, top + kBox};
  Color window = gfx::system_color(pushed_ ? gfx::sys_color::BtnFace : gfx::sys_color::Window);
  Color ink = text_color();
  bool radio = t == bs::kRadioButton || t == bs::kAutoRadioButton;
  if (radio) {
    dc.select_pen(gfx::Pen::solid(gfx::system_color(gfx::sys_color::BtnShadow)));
    dc.select_brush(gfx::Brush::solid(window));
    dc.ellipse(box);
    if (check_) {
      dc.select_pen(gfx::Pen::solid(ink));
      dc.select_brush(gfx::Brush::solid(ink));
      dc.ellipse(box.inflated(-4, -4));
    }
  } else {
    Rect b = box;
    // Adjust shrinks b to the inside of the edge, so the fill below leaves the edge intact.
    dc.draw_edge(b, gfx::edge::Sunken, gfx::edge_side::Rect | gfx::edge_side::Adjust);
    dc.fill_solid_rect(b, check_ == kIndeterminate ? face : window);
    if (check_) {
      dc.select_pen(gfx::Pen::solid(
          check_ == kIndeterminate ? gfx::system_color(gfx::sys_color::BtnShadow) : ink));
      for (int32_t d = 0; d < 3; ++d) {  // a tick three pixels thick
        dc.move_to({b.left + 1, b.top + 3 + d});
        dc.line_to({b.left + 3, b.top + 5 + d});
        dc.line_to({b.left + 8, b.top + d});
      }
    }
  }
  Rect text_rect{box.right + 4, r.top, r.right, r.bottom};
  draw_caption(dc, text, text_rect, dt::Left);
  if (focused) {
    Rect measured{0, 0, text_rect.width(), r.height()};
    dc.draw_text(text, measured, dt::Left | dt::SingleLine | dt::CalcRect);
    Size ext{measured.width(), measured.height()};
    // With r 24 high and text 16 high, ty is 4, and the focus rectangle reaches one pixel beyond
    // the text on each side.
    int32_t ty = r.top + (r.height() - ext.cy) / 2;
    dc.draw_focus_rect(
        Rect{text_rect.left - 1, ty - 1, text_rect.left + ext.cx + 1, ty + ext.cy + 1});
  }
}

}  // namespace plat::ctl
