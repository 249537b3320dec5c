/*
 * Gives several kinds of button a common text form for their values and draws two of them as
 * colours. The base class keeps the value in the window text, while the check button translates it
 * to and from its check state. A reflected draw request goes through on_reflected_message() to the
 * virtual DrawItem(), where the colour kinds parse the window text anew on each draw, so no parsed
 * copy can fall out of step with it. The browse button adds a record of where the focus came from.
 */
#include "prefs/dialogs/VCustomButton.h"

#include <charconv>
#include <cstdlib>

#include "platform/base/Color.h"
#include "platform/ctl/Control.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace {

// A decimal number as the system reads it: leading blanks, an optional sign, digits; 0 when
// there is none.
long parse_long(std::string_view text) {
  // A string_view need not end in a NUL, which strtol requires; without the copy it could read on
  // past the end of the view.
  const std::string copy(text);
  return std::strtol(copy.c_str(), nullptr, 10);
}

double parse_double(std::string_view text) {
  const std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

// Only the low 24 bits are kept, so a text of -1 gives 0xFFFFFF.
plat::Color colour_of(long value) { return static_cast<plat::Color>(value) & 0x00FFFFFFu; }

uint8_t channel(plat::Color c, int shift) { return static_cast<uint8_t>((c >> shift) & 0xFF); }

}  // namespace

bool CreateButtonWindow(plat::fw::Wnd& button, std::string_view text, uint32_t style,
                        const plat::Rect& rect, plat::Handle parent, uint32_t id) {
  // Runs before the window is made, because the "Button" class is looked up by name.
  plat::ctl::register_controls();
  plat::ui::WindowSpec window_spec;
  window_spec.class_name = "Button";
  window_spec.text = std::string(text);
  window_spec.style = style;
  window_spec.rect = rect;
  window_spec.parent = parent;
  window_spec.id = id;
  return button.create_window(std::move(window_spec));
}

bool VCustomButton::Create(std::string_view text, uint32_t style, const plat::Rect& rect,
                           plat::Handle parent, uint32_t id) {
  return CreateButtonWindow(*this, text, style, rect, parent, id);
}

void VCustomButton::SetValueText(std::string_view text) { set_text(text); }

void VCustomButton::GetValueText(std::string& text) const { text = this->text(); }

bool VCustomButton::on_reflected_message(uint32_t message, plat::ui::WParam /*wparam*/,
                                         plat::ui::LParam lparam, plat::ui::LResult& result) {
  if (message != plat::ctl::msg::kDrawItem) return false;
  const auto* request = reinterpret_cast<const plat::ctl::DrawItemRequest*>(lparam);
  // Without a device context the request is left unhandled and result untouched.
  if (request->dc == nullptr) return false;
  DrawItem(*request->dc, request->item_rect);
  result = 1;
  return true;
}

void VColourButton::DrawItem(plat::gfx::DeviceContext& dc, const plat::Rect& rect) {
  dc.fill_rect(rect, plat::gfx::Brush::solid(colour_of(parse_long(text()))));
}

void VCheckButton::SetValueText(std::string_view text) {
  // The comparison is exact: "01" or " 1" unchecks the button.
  send(plat::ctl::bm::kSetCheck, text == "1" ? plat::ctl::kChecked : plat::ctl::kUnchecked);
}

void VCheckButton::GetValueText(std::string& text) const {
  const auto state = plat::ui::send_message(handle(), plat::ctl::bm::kGetCheck, 0, 0);
  text = state == plat::ctl::kChecked ? "1" : "0";
}

void VColourRangeButton::DrawItem(plat::gfx::DeviceContext& dc, const plat::Rect& rect) {
  // "c1-c2-f": split at the first two '-'.
  const std::string value = text();
  const size_t first = value.find('-');
  // For "255-16711680-0.5" the dashes are at 3 and 12, giving "255", "16711680" and "0.5". Missing
  // parts count as 0, so "255" alone yields c1 = 255, c2 = 0 and f = 0.
  const size_t second = first == std::string::npos ? first : value.find('-', first + 1);
  const std::string_view view(value);
  const plat::Color c1 = colour_of(parse_long(view.substr(0, first)));
  const plat::Color c2 =
      first == std::string::npos
          ? 0
          : colour_of(parse_long(view.substr(
                first + 1, second == std::string::npos ? std::string::npos : second - first - 1)));
  const double f = second == std::string::npos ? 0.0 : parse_double(view.substr(second + 1));
  const int32_t width = rect.right - rect.left;
  if (width <= 0) return;
  // A missing fraction is 0 and therefore a split, in which c2 fills the whole width.
  const bool split = f >= 0.0 && f <= 1.0;
  for (int32_t x = rect.left; x < rect.right; ++x) {
    // At a width of 100, d runs from 0 to 0.99. With f = 0.25 columns 0 to 24 take c1 and the rest
    // c2; a gradient stops just short of c2.
    const double d = static_cast<double>(x - rect.left) / width;
    plat::Color c = 0;
    if (split) {
      c = f > d ? c1 : c2;
    } else {
      auto mix = [&](int shift) {
        // The cast truncates: halfway between 255 and 0 the channel is 127.
        return static_cast<uint32_t>(channel(c1, shift) * (1.0 - d) + channel(c2, shift) * d);
      };
      c = mix(0) | (mix(8) << 8) | (mix(16) << 16);
    }
    dc.fill_rect(plat::Rect{x, rect.top, x + 1, rect.bottom}, plat::gfx::Brush::solid(c));
  }
}

plat::ui::LResult VBrowseButton::window_proc(uint32_t message, plat::ui::WParam wparam,
                                             plat::ui::LParam lparam) {
  if (message == plat::ui::msg::kSetFocus) {
    // For this message wparam carries the window that loses the focus. It is noted before the base
    // class handles the message, and overwritten each time the button gains the focus.
    const auto previous = static_cast<plat::Handle>(wparam);
    previous_focus_id_ =
        previous == plat::kNullHandle ? 0 : static_cast<uint32_t>(plat::ui::window_id(previous));
  }
  return VCustomButton::window_proc(message, wparam, lparam);
}
