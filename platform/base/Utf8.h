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

}  // namespace plat
