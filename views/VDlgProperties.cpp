/*
 * Measures, draws and hides a small popup that shows a text of one or more lines. SetText comes
 * first: it stores the text and answers the window size, and PaintInto later walks the same lines
 * with the same font and margins, so the painted text fits the measured size. Mouse-button and key
 * messages lead to CloseOnInput, which acts only while this window holds the mouse capture. Taking
 * the capture, placing the window and showing it are left to the owner.
 */
#include "views/VDlgProperties.h"

#include <algorithm>
#include <optional>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/StockObjects.h"
#include "platform/gfx/TextFormat.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The tip's font selected into the context for the life of the object, the previous one back
// after it.
class TipFont {
 public:
  // Without a stock font the context keeps its own font and previous_ stays empty, so the
  // destructor has nothing to put back.
  explicit TipFont(plat::gfx::DeviceContext& dc) : dc_(dc) {
    if (std::optional<plat::gfx::Font> font =
            plat::gfx::stock_font(plat::gfx::stock::DefaultGuiFont)) {
      previous_ = dc_.select_font(*font);
    }
  }
  ~TipFont() {
    if (previous_) dc_.select_font(*previous_);
  }
  // A copy would put the previous font back a second time, at the end of its own life.
  TipFont(const TipFont&) = delete;
  TipFont& operator=(const TipFont&) = delete;

 private:
  plat::gfx::DeviceContext& dc_;
  std::optional<plat::gfx::Font> previous_;
};

}  // namespace

bool VDlgProperties::Create() {
  plat::ui::WindowSpec window_spec;
  window_spec.style = plat::ui::ws::kPopup;
  window_spec.ex_style = plat::ui::ws::kExToolWindow | plat::ui::ws::kExTopmost;
  window_spec.rect = plat::Rect{-10, -10, 0, 0};
  return create_window(std::move(window_spec));
}

std::vector<std::string_view> VDlgProperties::SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // "a\r\n\r\nb" gives "a", "" and "b"; "a\r\n" gives only "a", because start then equals the
  // size. The views point into the caller's text, which must outlive them.
  while (start < text.size()) {
    const size_t end = text.find(kLineBreak, start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + kLineBreak.size();
  }
  return lines;
}

plat::Size VDlgProperties::SetText(std::string text) {
  text_ = std::move(text);
  // The screen's context: a memory context measures with the same fonts.
  plat::gfx::DeviceContext dc;
  TipFont font(dc);
  int32_t width = 0;
  int32_t height = 0;
  for (std::string_view line : SplitLines(text_)) {
    const plat::Size extent = dc.text_extent(line);
    width = std::max(width, extent.cx);
    height += extent.cy;
  }
  // With a widest line of 100 and two lines of height 13 the size is 100+3+3+5 = 111 by 26+3+3+5 =
  // 37.
  return plat::Size{width + margins_.left + margins_.right + kShadowSize,
                    height + margins_.top + margins_.bottom + kShadowSize};
}

void VDlgProperties::PaintInto(plat::gfx::DeviceContext& dc, const plat::Rect& client) const {
  const plat::Rect shadow{client.left + kShadowSize, client.top + kShadowSize, client.right,
                          client.bottom};
  const plat::Rect face{client.left, client.top, client.right - kShadowSize,
                        client.bottom - kShadowSize};
  // The face is drawn second and covers the shadow except for a strip 5 wide at the right and
  // bottom.
  dc.fill_solid_rect(shadow, kShadowColour);
  dc.fill_solid_rect(face, kFaceColour);

  TipFont font(dc);
  const plat::Color previous_colour = dc.set_text_color(0x000000);
  // The lines lie on the face, not on boxes of the background colour.
  const plat::gfx::BkMode previous_mode = dc.set_bk_mode(plat::gfx::BkMode::Transparent);
  int32_t y = face.top + margins_.top;
  for (std::string_view line : SplitLines(text_)) {
    dc.text_out(plat::Point{face.left + margins_.left, y}, line);
    y += dc.text_extent(line).cy;
  }
  dc.set_bk_mode(previous_mode);
  dc.set_text_color(previous_colour);
}

void VDlgProperties::CloseOnInput() {
  // A tip that is shown without the capture stays up.
  if (!has_window() || plat::ui::capture_window() != handle()) return;
  plat::ui::release_capture();
  plat::ui::show_window(handle(), plat::ui::sw::kHide);
}

plat::ui::LResult VDlgProperties::window_proc(uint32_t message, plat::ui::WParam wparam,
                                              plat::ui::LParam lparam) {
  switch (message) {
    case plat::ui::msg::kPaint: {
      plat::ui::PaintStruct ps = plat::ui::begin_paint(handle());
      if (ps.dc) PaintInto(*ps.dc, client_rect());
      // Ends the paint even when no context came, so that each begin_paint has its partner.
      plat::ui::end_paint(handle(), ps);
      return 0;
    }
    case plat::ui::msg::kLButtonDown:
    case plat::ui::msg::kRButtonDown:
    case plat::ui::msg::kKeyDown:
      CloseOnInput();
      return 0;
    default:
      return Wnd::window_proc(message, wparam, lparam);
  }
}
