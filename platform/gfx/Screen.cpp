/*
 * Holds the process-wide screen size in one atomic word and derives device capabilities from it
 * and the fixed dpi. Writers replace the whole word and readers unpack it, so no lock is needed;
 * the unit conversions use only the dpi and do not follow size changes.
 */
#include "platform/gfx/Screen.h"

#include <atomic>
#include <cmath>

namespace plat::gfx {

namespace {

// Width and height in one word, so that a reader never sees half of a change.
std::atomic<uint64_t> g_screen_size{(static_cast<uint64_t>(kScreenSize.cx) << 32) |
                                    static_cast<uint32_t>(kScreenSize.cy)};

}  // namespace

Size screen_size() {
  // Relaxed order is enough: the size is complete in this word and announces no other data.
  uint64_t packed = g_screen_size.load(std::memory_order_relaxed);
  return Size{static_cast<int32_t>(packed >> 32), static_cast<int32_t>(packed & 0xFFFFFFFFu)};
}

void set_screen_size(Size size) {
  // One bad side discards both: 0 x 900 becomes 1920 x 1080. The check also keeps negative values
  // out of the packing below.
  if (size.cx <= 0 || size.cy <= 0) size = kScreenSize;
  g_screen_size.store((static_cast<uint64_t>(size.cx) << 32) | static_cast<uint32_t>(size.cy),
                      std::memory_order_relaxed);
}

int32_t screen_device_caps(int32_t index) {
  using namespace device_cap;
  // One snapshot serves the whole query, but two queries may straddle a change of size.
  const Size screen = screen_size();
  switch (index) {
    case DriverVersion:
      return 0x4000;
    case Technology:
      return 1;  // raster display
    // Millimetres of the screen at its resolution: 1920 px / 96 dpi * 25.4 = 508.
    case HorzSize:
      return static_cast<int32_t>(std::lround(screen.cx * 25.4 / kScreenDpi));
    case VertSize:
      return static_cast<int32_t>(std::lround(screen.cy * 25.4 / kScreenDpi));
    case HorzRes:
    case DesktopHorzRes:
      return screen.cx;
    case VertRes:
    case DesktopVertRes:
      return screen.cy;
    case BitsPixel:
      return 32;
    case Planes:
      return 1;
    case NumBrushes:
    case NumPens:
    case NumColors:
      return -1;
    case NumFonts:
      return 0;
    case CurveCaps:
      return 0xFF;
    case LineCaps:
      return 0xFE;
    case PolygonalCaps:
      return 0xFF;
    case TextCaps:
      return 0x7800;
    case ClipCaps:
      return 1;
    case RasterCaps:
      return 0x7E99;
    case AspectX:
    case AspectY:
      return 36;
    case AspectXY:
      return 51;
    case LogPixelsX:
    case LogPixelsY:
      return kScreenDpi;
    case SizePalette:
    case NumReserved:
      return 0;
    case ColorRes:
      return 24;
    case VRefresh:
      return 60;
    case BltAlignment:
      return 0;
    default:
      return 0;
  }
}

int32_t pixels_to_hmm(int32_t pixels) {
  // An inch is 2540 units of 0.01 mm, so 96 pixels give 2540 and one pixel gives 26 (26.46
  // rounded).
  return static_cast<int32_t>(std::lround(pixels * 2540.0 / kScreenDpi));
}

int32_t hmm_to_pixels(int32_t hmm) {
  // Whole pixels survive the trip through 0.01 mm: 26 gives 0.98, rounded to 1. The reverse does
  // not hold, as 10 gives 0 pixels.
  return static_cast<int32_t>(std::lround(hmm * static_cast<double>(kScreenDpi) / 2540.0));
}

}  // namespace plat::gfx
