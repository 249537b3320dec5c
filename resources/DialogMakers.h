#pragma once
// Makers of the controls and frames that the compiled-in dialog templates share: a left-aligned
// label, a one-line edit box, push buttons (OK and Cancel among them) and a modal frame with the
// dialogs' font. Sizes and positions are in dialog units.
//
// Only the resource tables include this header.

#include <concepts>
#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"
#include "platform/res/WindowStyles.h"

namespace resources::dialog {

inline constexpr uint32_t kShown = plat::res::style::kChild | plat::res::style::kVisible;
inline constexpr uint32_t kModalStyle =
    plat::res::style::kPopup | plat::res::style::kCaption | plat::res::style::kSysMenu |
    plat::res::style::kDialogModalFrame | plat::res::style::kDialogSetFont;

constexpr plat::res::DialogControlEntry Label(const char* text, int16_t x, int16_t y, int16_t cx,
                                              int32_t id = -1) {
  return {"Static", text, id, kShown | plat::res::style::kStaticLeft, x, y, cx, 8};
}

constexpr plat::res::DialogControlEntry EditBox(int32_t id, int16_t x, int16_t y, int16_t cx) {
  return {"Edit",
          "",
          id,
          kShown | plat::res::style::kBorder | plat::res::style::kTabStop |
              plat::res::style::kEditAutoHScroll,
          x,
          y,
          cx,
          12};
}

// A push button `cx` wide; `extra` is its kind of button (plain, default) and further styles.
constexpr plat::res::DialogControlEntry Push(int32_t id, const char* text, int16_t x, int16_t y,
                                             int16_t cx = 50,
                                             uint32_t extra = plat::res::style::kPushButton) {
  return {"Button", text, id, kShown | plat::res::style::kTabStop | extra, x, y, cx, 14};
}
// Styles handed where the width belongs would silently make a button a few units wide: a style
// comes after the width, always.
template <std::same_as<uint32_t> Style>
plat::res::DialogControlEntry Push(int32_t, const char*, int16_t, int16_t, Style) = delete;

constexpr plat::res::DialogControlEntry Ok(int16_t x, int16_t y) {
  return Push(1, "OK", x, y, 50, plat::res::style::kDefPushButton);
}
constexpr plat::res::DialogControlEntry Cancel(int16_t x, int16_t y) {
  return Push(2, "Cancel", x, y);
}

// A modal dialog's frame: caption, size and the dialogs' font around the controls.
constexpr plat::res::DialogEntry Modal(const char* caption, int16_t cx, int16_t cy,
                                       std::span<const plat::res::DialogControlEntry> controls) {
  return {kModalStyle, 0, 0, 0, cx, cy, caption, 8, "MS Sans Serif", controls, 0};
}

}  // namespace resources::dialog
