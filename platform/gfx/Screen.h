#pragma once
// The screen everything is drawn for: 32-bit pixels at 96 dots per inch, as large as the
// desktop's display once one is attached (platform/present sets it at start and whenever the
// display changes), and 1920 by 1080 pixels while there is none. Device-capability queries (the
// system's index numbers) answer from it; pictures measured in 0.01 mm convert through it.

#include <cstdint>

#include "platform/base/Geometry.h"

namespace plat::gfx {

// The size of the virtual screen of a program without a display (tests, headless runs).
constexpr Size kScreenSize{1920, 1080};
constexpr int32_t kScreenDpi = 96;

// The screen's size now; any thread may ask.
Size screen_size();
// Sets the screen's size (the display's); a size without area puts back the virtual screen's.
// Windows follow through ui::set_desktop, which calls this.
void set_screen_size(Size size);

namespace device_cap {
constexpr int32_t DriverVersion = 0;
constexpr int32_t Technology = 2;
constexpr int32_t HorzSize = 4;  // millimetres
constexpr int32_t VertSize = 6;
constexpr int32_t HorzRes = 8;  // pixels
constexpr int32_t VertRes = 10;
constexpr int32_t BitsPixel = 12;
constexpr int32_t Planes = 14;
constexpr int32_t NumBrushes = 16;
constexpr int32_t NumPens = 18;
constexpr int32_t NumFonts = 22;
constexpr int32_t NumColors = 24;
constexpr int32_t CurveCaps = 28;
constexpr int32_t LineCaps = 30;
constexpr int32_t PolygonalCaps = 32;
constexpr int32_t TextCaps = 34;
constexpr int32_t ClipCaps = 36;
constexpr int32_t RasterCaps = 38;
constexpr int32_t AspectX = 40;
constexpr int32_t AspectY = 42;
constexpr int32_t AspectXY = 44;
constexpr int32_t LogPixelsX = 88;
constexpr int32_t LogPixelsY = 90;
constexpr int32_t SizePalette = 104;
constexpr int32_t NumReserved = 106;
constexpr int32_t ColorRes = 108;
constexpr int32_t PhysicalWidth = 110;
constexpr int32_t PhysicalHeight = 111;
constexpr int32_t PhysicalOffsetX = 112;
constexpr int32_t PhysicalOffsetY = 113;
constexpr int32_t VRefresh = 116;
constexpr int32_t DesktopVertRes = 117;
constexpr int32_t DesktopHorzRes = 118;
constexpr int32_t BltAlignment = 119;
}  // namespace device_cap

// The virtual screen's answer for a capability index; 0 for an index it does not know.
int32_t screen_device_caps(int32_t index);

// Pixels of the virtual screen to 0.01 mm and back (rounded).
int32_t pixels_to_hmm(int32_t pixels);
int32_t hmm_to_pixels(int32_t hmm);

}  // namespace plat::gfx
