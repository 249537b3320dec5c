/*
 * Turns a stock object number into a brush, pen or font through three stateless switches. Their
 * numbers do not overlap, so at most one lookup answers for a given id, and a caller can try them
 * in turn; DefaultPalette is answered by none.
 */
#include "platform/gfx/StockObjects.h"

namespace plat::gfx {

std::optional<Brush> stock_brush(int32_t id) {
  switch (id) {
    case stock::WhiteBrush:
      return Brush::solid(rgb(255, 255, 255));
    case stock::LtGrayBrush:
      return Brush::solid(rgb(192, 192, 192));
    case stock::GrayBrush:
      return Brush::solid(rgb(128, 128, 128));
    case stock::DkGrayBrush:
      return Brush::solid(rgb(64, 64, 64));
    case stock::BlackBrush:
      return Brush::solid(0);
    case stock::NullBrush:
      return Brush::null();
    // The answer depends on the number alone, so DcBrush equals WhiteBrush here and DcPen equals
    // BlackPen.
    case stock::DcBrush:
      return Brush::solid(rgb(255, 255, 255));
    default:
      return std::nullopt;
  }
}

std::optional<Pen> stock_pen(int32_t id) {
  switch (id) {
    case stock::WhitePen:
      return Pen::solid(rgb(255, 255, 255), 0);
    case stock::BlackPen:
      return Pen::solid(0, 0);
    case stock::NullPen:
      return Pen::null();
    case stock::DcPen:
      return Pen::solid(0, 0);
    default:
      return std::nullopt;
  }
}

std::optional<Font> stock_font(int32_t id) {
  switch (id) {
    // Three numbers share one font, so the result does not tell which was asked for.
    case stock::OemFixedFont:
    case stock::AnsiFixedFont:
    case stock::SystemFixedFont:
      return Font::named("Courier New", 13);
    case stock::AnsiVarFont:
      return Font::named("MS Sans Serif", 13);
    case stock::SystemFont:
    case stock::DeviceDefaultFont:
      return Font::named("System", 16, font_weight::Bold);
    case stock::DefaultGuiFont:
      return Font::named("MS Shell Dlg", -11);
    default:
      return std::nullopt;
  }
}

}  // namespace plat::gfx
