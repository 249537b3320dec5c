#pragma once
// The property tip: a small pale-yellow popup with a drop shadow that shows a text of several
// lines beside the mouse (the information text of the visuals picked in a view, the description
// of a hyperlink in the report's text). Its owner gives it the text, which answers the size the
// window needs, then places and shows it; while the tip holds the mouse capture, the next click
// or key press hides it.
//
// Lines are separated by "\r\n"; a text ending in "\r\n" has no empty last line.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Geometry.h"
#include "platform/fw/Wnd.h"

namespace plat::gfx {
class DeviceContext;
}

class VDlgProperties : public plat::fw::Wnd {
 public:
  static constexpr plat::Color kShadowColour = 0x404040;
  static constexpr plat::Color kFaceColour = 0xC8FFFF;
  // The shadow's offset, kept inside the window's size.
  static constexpr int32_t kShadowSize = 5;
  static constexpr int32_t kMargin = 3;

  VDlgProperties() = default;
  ~VDlgProperties() override = default;

  // Makes the hidden top-most tool popup, without owner, at (-10, -10, 0, 0); false when the
  // window cannot be made (or already exists).
  bool Create();

  // Keeps the text and answers the window size it needs: the widest line and the lines' heights
  // in the tip's font, plus the margins and the shadow.
  plat::Size SetText(std::string text);
  const std::string& GetText() const { return text_; }

  // Draws the tip into a client rectangle: shadow, face, then the lines.
  void PaintInto(plat::gfx::DeviceContext& dc, const plat::Rect& client) const;

  // The lines of a tip text: cut at each "\r\n"; a trailing part counts unless it is empty.
  static std::vector<std::string_view> SplitLines(std::string_view text);

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  // A click or key hides the tip when it holds the capture.
  void CloseOnInput();

  std::string text_;
  plat::Rect margins_{kMargin, kMargin, kMargin, kMargin};
};
