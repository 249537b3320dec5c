#pragma once
// Inside the drawing module only: faces found through fontconfig, sized and rendered by
// FreeType, with the glyphs of each size kept once rendered. Text layout uses whole-pixel
// advances of the upright face, as the system's text measuring does.
//
// Thread-safe: a font instance serialises its own rendering; instances are shared.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Font.h"

namespace plat::gfx::detail {

struct Glyph {
  // Coverage 0..255, rows top-down; (left, top) place its top-left corner relative to the pen
  // position on the baseline, with top counted upwards.
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> coverage;
  int32_t advance = 0;  // whole pixels along the baseline, upright face
};

struct FaceMetrics {
  int32_t em = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internal_leading = 0;
  int32_t external_leading = 0;
  int32_t ave_char_width = 0;
  int32_t max_char_width = 0;
  int32_t underline_offset = 0;  // pixels below the baseline
  int32_t underline_thickness = 1;
  int32_t strike_offset = 0;  // pixels above the baseline
  int32_t strike_thickness = 1;
  int32_t weight = 400;
  bool italic = false;
  uint8_t pitch_and_family = 0;
};

class FontInstance {
 public:
  struct Impl;
  explicit FontInstance(std::unique_ptr<Impl> impl);
  ~FontInstance();
  FontInstance(const FontInstance&) = delete;
  FontInstance& operator=(const FontInstance&) = delete;

  const FaceMetrics& metrics() const;
  // The glyph of a code point (the face's missing-glyph shape when it has none). The reference
  // stays valid as long as the instance.
  const Glyph& glyph(char32_t cp);
  // The glyph's advance; those of ASCII are kept apart once known, so measuring a text of them
  // takes no lock.
  int32_t advance(char32_t cp) {
    if (cp >= kAsciiAdvances) return glyph(cp).advance;
    std::atomic<int32_t>& kept = ascii_advances_[cp];
    int32_t value = kept.load(std::memory_order_relaxed);
    if (value < 0) {
      value = glyph(cp).advance;
      kept.store(value, std::memory_order_relaxed);
    }
    return value;
  }
  bool monochrome() const;

 private:
  static constexpr char32_t kAsciiAdvances = 128;

  std::unique_ptr<Impl> impl_;
  std::array<std::atomic<int32_t>, kAsciiAdvances> ascii_advances_;
};

// The instance for a font at a device scale (pixels per logical unit, vertically). `angle_tenths`
// rotates the rendered glyphs (the advances stay the upright ones). Null only when no face at all
// can be loaded.
std::shared_ptr<FontInstance> font_instance(const Font& font, double scale, int32_t angle_tenths);

}  // namespace plat::gfx::detail
