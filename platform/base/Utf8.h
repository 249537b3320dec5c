#pragma once
// UTF-8 and UTF-16 primitives shared by the text conversions of the system.

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes one code point at `pos` and moves `pos` past it. A malformed or truncated sequence,
// an overlong form or a surrogate gives U+FFFD and moves past one byte. Returns false at the end.
bool next_utf8(std::string_view text, size_t& pos, char32_t& cp);

// Appends the UTF-8 form of a code point; surrogates and values above U+10FFFF become U+FFFD.
void append_utf8(std::string& out, char32_t cp);

// UTF-8 <-> UTF-16. Malformed input becomes U+FFFD; an unpaired surrogate in UTF-16 too.
std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

// Joins the UTF-16 units that typed characters arrive in (one unit per character message, a
// character beyond U+FFFF as two) into code points: `take` gives the character a unit completes,
// or 0 where it completes none (the first half of a pair, or a half without its other half,
// which is dropped).
class Utf16Joiner {
 public:
  char32_t take(uint32_t unit) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = static_cast<char16_t>(unit);
      return 0;
    }
    const char16_t high = high_;
    high_ = 0;
    if (unit >= 0xDC00 && unit <= 0xDFFF)
      return high != 0 ? 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00)
                       : 0;
    return static_cast<char32_t>(unit);
  }

 private:
  char16_t high_ = 0;
};

}  // namespace plat
