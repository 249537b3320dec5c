#pragma once
// A brush: how the insides of figures and filled rectangles are painted. A value; a pattern
// brush shares its (unchanging) pattern bitmap. Styles and hatches keep the system's numbers.

#include <cstdint>
#include <memory>

#include "platform/base/Color.h"

namespace plat::gfx {

class Bitmap;

enum class BrushStyle : int32_t { Solid = 0, Null = 1, Hatched = 2, Pattern = 3 };

enum class Hatch : int32_t {
  Horizontal = 0,
  Vertical = 1,
  ForwardDiagonal = 2,   // top-left to bottom-right
  BackwardDiagonal = 3,  // bottom-left to top-right
  Cross = 4,
  DiagonalCross = 5,
};

struct Brush {
  BrushStyle style = BrushStyle::Solid;
  Color color = 0xFFFFFF;
  Hatch hatch = Hatch::Horizontal;
  // The tile of a pattern brush. A monochrome tile paints its black pixels in the text colour
  // and its white pixels in the background colour of the context it is used in.
  std::shared_ptr<const Bitmap> pattern;

  static Brush solid(Color c) { return {BrushStyle::Solid, c, Hatch::Horizontal, nullptr}; }
  static Brush null() { return {BrushStyle::Null, 0, Hatch::Horizontal, nullptr}; }
  static Brush hatched(Hatch h, Color c) { return {BrushStyle::Hatched, c, h, nullptr}; }
  static Brush with_pattern(std::shared_ptr<const Bitmap> tile) {
    return {BrushStyle::Pattern, 0, Hatch::Horizontal, std::move(tile)};
  }

  bool is_null() const {
    return style == BrushStyle::Null || (style == BrushStyle::Pattern && !pattern);
  }
  bool operator==(const Brush&) const = default;
};

// The 8x8 hatch pattern of a hatch style: bit (7 - x) of row y is set where the hatch draws.
const uint8_t* hatch_rows(Hatch h);

}  // namespace plat::gfx
