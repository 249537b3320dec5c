#pragma once
// A font request: face name, height, weight, slant, decorations and escapement, with the
// system's meaning of each field. A value; the glyphs are found when text is drawn or measured.
//
// Height: a negative height asks for that character height (the em size) in pixels; a positive
// one for that cell height (ascent plus descent); zero for the default size. Escapement and
// orientation are in tenths of a degree, counter-clockwise. Faces that reports name and that a
// Linux system lacks are drawn with metric-compatible ones: Arial, Tahoma and MS Sans Serif with
// Liberation Sans, Times New Roman with Liberation Serif, Courier New with Liberation Mono.

#include <cstdint>
#include <string>

namespace plat::gfx {

namespace font_weight {
constexpr int32_t DontCare = 0;
constexpr int32_t Thin = 100;
constexpr int32_t Light = 300;
constexpr int32_t Normal = 400;
constexpr int32_t Medium = 500;
constexpr int32_t SemiBold = 600;
constexpr int32_t Bold = 700;
constexpr int32_t Heavy = 900;
}  // namespace font_weight

namespace font_quality {
constexpr uint8_t Default = 0;
constexpr uint8_t Draft = 1;
constexpr uint8_t Proof = 2;
constexpr uint8_t NonAntialiased = 3;
constexpr uint8_t Antialiased = 4;
constexpr uint8_t ClearType = 5;
}  // namespace font_quality

struct Font {
  int32_t height = 0;
  int32_t width = 0;  // average character width; 0 keeps the face's proportions
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = font_weight::Normal;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  uint8_t charset = 0;
  uint8_t quality = font_quality::Default;
  uint8_t pitch_and_family = 0;
  std::string face = "Arial";

  static Font named(std::string face, int32_t height, int32_t weight = font_weight::Normal) {
    Font f;
    f.face = std::move(face);
    f.height = height;
    f.weight = weight;
    return f;
  }
  bool operator==(const Font&) const = default;
};

// The font file a face name resolves to on this system (after the face aliases above), for
// diagnostics and tests: the family name fontconfig found.
std::string resolved_family(const Font& font);

}  // namespace plat::gfx
