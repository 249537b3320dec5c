#pragma once
// The stock pens, brushes and fonts, by the system's object numbers.

#include <cstdint>
#include <optional>

#include "platform/gfx/Brush.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Pen.h"

namespace plat::gfx {

namespace stock {
constexpr int32_t WhiteBrush = 0;
constexpr int32_t LtGrayBrush = 1;
constexpr int32_t GrayBrush = 2;
constexpr int32_t DkGrayBrush = 3;
constexpr int32_t BlackBrush = 4;
constexpr int32_t NullBrush = 5;
constexpr int32_t WhitePen = 6;
constexpr int32_t BlackPen = 7;
constexpr int32_t NullPen = 8;
constexpr int32_t OemFixedFont = 10;
constexpr int32_t AnsiFixedFont = 11;
constexpr int32_t AnsiVarFont = 12;
constexpr int32_t SystemFont = 13;
constexpr int32_t DeviceDefaultFont = 14;
constexpr int32_t DefaultPalette = 15;
constexpr int32_t SystemFixedFont = 16;
constexpr int32_t DefaultGuiFont = 17;
constexpr int32_t DcBrush = 18;
constexpr int32_t DcPen = 19;
}  // namespace stock

// The stock object of that number, or nothing when the number names another kind of object.
std::optional<Brush> stock_brush(int32_t id);
std::optional<Pen> stock_pen(int32_t id);
std::optional<Font> stock_font(int32_t id);

}  // namespace plat::gfx
