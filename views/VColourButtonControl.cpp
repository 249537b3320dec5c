/*
 * The window text is where a button's colour lives: Show writes it, Read parses it back, and
 * Choose and Draw both get the colour through Read. Choose passes the chooser's result to Show,
 * which also marks the window for repainting, so that Draw then paints the new colour.
 */
#include "views/VColourButtonControl.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/Brush.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/SystemColors.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/Requests.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace colour_button {

void Show(plat::Handle button, uint32_t colour) {
  if (button == plat::kNullHandle) return;
  namespace bs = plat::ctl::bs;
  const uint32_t style = plat::ui::window_style(button);
  // The button type is one number within the style bits, not a set of flags, so the old type is
  // masked out before owner-draw goes in. The remaining style bits are kept.
  plat::ui::set_window_long(button, plat::ui::gwl::kStyle,
                            static_cast<intptr_t>((style & ~bs::kTypeMask) | bs::kOwnerDraw));
  plat::ui::set_window_text(button, std::to_string(colour));
  plat::ui::invalidate_rect(button, nullptr, true);
}

uint32_t Read(plat::Handle button, uint32_t fallback) {
  if (button == plat::kNullHandle) return fallback;
  const std::string text = plat::ui::window_text(button);
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be a number that fits 32 bits. "255" gives 255, while an empty text,
  // "255x", "-1" and "4294967296" give the fallback.
  if (end == text.c_str() || *end != '\0' || value < 0 || value > 0xFFFFFFFFLL) return fallback;
  return static_cast<uint32_t>(value);
}

bool Choose(plat::Handle button) {
  plat::prompt::ColorRequest request;
  request.initial = static_cast<plat::Color>(Read(button, 0) & 0xFFFFFFu);
  const std::optional<plat::Color> chosen = plat::prompt::choose_color(request);
  if (!chosen) return false;
  Show(button, static_cast<uint32_t>(*chosen));
  return true;
}

void Draw(const plat::ctl::DrawItemRequest& request) {
  if (request.dc == nullptr) return;
  namespace sc = plat::gfx::sys_color;
  plat::gfx::DeviceContext& dc = *request.dc;
  const plat::Rect r = request.item_rect;
  const bool pushed = (request.item_state & plat::ctl::ods::kSelected) != 0;
  dc.fill_rect(r, plat::gfx::Brush::solid(plat::gfx::system_color(sc::BtnFace)));
  // A raised frame, sunken while pressed.
  const plat::Color light = plat::gfx::system_color(pushed ? sc::BtnShadow : sc::BtnHighlight);
  const plat::Color dark = plat::gfx::system_color(pushed ? sc::BtnHighlight : sc::BtnShadow);
  dc.fill_rect({r.left, r.top, r.right, r.top + 1}, plat::gfx::Brush::solid(light));
  dc.fill_rect({r.left, r.top, r.left + 1, r.bottom}, plat::gfx::Brush::solid(light));
  // Right and bottom are exclusive, hence the - 1 for one-pixel edges. The dark edges come last
  // and so own the two corners they share with light ones.
  dc.fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, plat::gfx::Brush::solid(dark));
  dc.fill_rect({r.right - 1, r.top, r.right, r.bottom}, plat::gfx::Brush::solid(dark));
  const uint32_t colour = Read(request.item_window, 0) & 0xFFFFFFu;
  // Three pixels in from each side leaves two pixels of button face between frame and swatch.
  const plat::Rect swatch{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
  dc.fill_rect(swatch, plat::gfx::Brush::solid(static_cast<plat::Color>(colour)));
}

}  // namespace colour_button
