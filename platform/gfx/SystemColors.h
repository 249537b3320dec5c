#pragma once
// The system colours (the classic scheme) by the system's index numbers, and brushes of them.
// Tests and a future display presenter may change them; changes are process-wide.

#include <cstdint>

#include "platform/base/Color.h"
#include "platform/gfx/Brush.h"

namespace plat::gfx {

namespace sys_color {
constexpr int32_t ScrollBar = 0;
constexpr int32_t Background = 1;
constexpr int32_t ActiveCaption = 2;
constexpr int32_t InactiveCaption = 3;
constexpr int32_t Menu = 4;
constexpr int32_t Window = 5;
constexpr int32_t WindowFrame = 6;
constexpr int32_t MenuText = 7;
constexpr int32_t WindowText = 8;
constexpr int32_t CaptionText = 9;
constexpr int32_t ActiveBorder = 10;
constexpr int32_t InactiveBorder = 11;
constexpr int32_t AppWorkspace = 12;
constexpr int32_t Highlight = 13;
constexpr int32_t HighlightText = 14;
constexpr int32_t BtnFace = 15;
constexpr int32_t BtnShadow = 16;
constexpr int32_t GrayText = 17;
constexpr int32_t BtnText = 18;
constexpr int32_t InactiveCaptionText = 19;
constexpr int32_t BtnHighlight = 20;
constexpr int32_t DkShadow3d = 21;
constexpr int32_t Light3d = 22;
constexpr int32_t InfoText = 23;
constexpr int32_t InfoBk = 24;
constexpr int32_t HotLight = 26;
constexpr int32_t GradientActiveCaption = 27;
constexpr int32_t GradientInactiveCaption = 28;
constexpr int32_t MenuHighlight = 29;
constexpr int32_t MenuBar = 30;
constexpr int32_t Count = 31;
// Other names of the same entries.
constexpr int32_t Desktop = Background;
constexpr int32_t Face3d = BtnFace;
constexpr int32_t Shadow3d = BtnShadow;
constexpr int32_t Highlight3d = BtnHighlight;
}  // namespace sys_color

// The colour of an entry; black for an index out of range.
Color system_color(int32_t index);
// A solid brush of the entry's current colour.
Brush system_color_brush(int32_t index);
// Changes an entry (false when out of range).
bool set_system_color(int32_t index, Color c);
// Puts the classic scheme back.
void reset_system_colors();

}  // namespace plat::gfx
