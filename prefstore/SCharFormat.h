#pragma once
// The character format a rich-text span takes: the fields of the rich-text control's extended
// character format, in its order and widths (84 bytes in all). The preferences fill it for
// hyperlinks and text fields (VPreferences::GetHyperlinkCharFormat).

#include <array>
#include <cstdint>

#include "platform/base/Color.h"

struct SCharFormat {
  static constexpr uint32_t kSize = 84;

  // Mask bits: which fields the format sets.
  static constexpr uint32_t kMaskUnderline = 0x00000004;
  static constexpr uint32_t kMaskProtected = 0x00000010;
  static constexpr uint32_t kMaskLink = 0x00000020;
  static constexpr uint32_t kMaskLocale = 0x02000000;
  static constexpr uint32_t kMaskColour = 0x40000000;
  // Effect bits.
  static constexpr uint32_t kEffectUnderline = 0x00000004;
  static constexpr uint32_t kEffectProtected = 0x00000010;
  static constexpr uint32_t kEffectLink = 0x00000020;

  uint32_t size = 0;
  uint32_t mask = 0;
  uint32_t effects = 0;
  int32_t height = 0;
  int32_t offset = 0;
  plat::Color text_colour = 0;
  uint8_t charset = 0;
  uint8_t pitch_and_family = 0;
  std::array<char, 32> face_name{};
  uint16_t weight = 0;
  int16_t spacing = 0;
  plat::Color back_colour = 0;
  uint32_t locale = 0;
  uint32_t reserved = 0;
  int16_t style = 0;
  uint16_t kerning = 0;
  uint8_t underline_type = 0;
  uint8_t animation = 0;
  uint8_t revision_author = 0;
  uint8_t reserved_byte = 0;
};

static_assert(sizeof(SCharFormat) == SCharFormat::kSize);
