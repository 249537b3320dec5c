/*
 * Converts between Windows-1252 bytes and UTF-8 one character at a time, with code points as the
 * middle step. Only 0x80..0x9F needs the table, which is read by index one way and searched the
 * other.
 */
#include "platform/base/Cp1252.h"

#include "platform/base/Utf8.h"

namespace plat {

namespace {
// 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

char32_t cp1252_to_unicode(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
  return byte;
}

int unicode_to_cp1252(char32_t cp) {
  // Code points 0x80..0x9F are left to the search: U+0081 sits in the table and gives 0x81, while
  // U+0080 is not there and gives -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == cp) return 0x80 + i;
  }
  return -1;
}

std::string cp1252_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) append_utf8(out, cp1252_to_unicode(static_cast<uint8_t>(c)));
  return out;
}

std::string utf8_to_cp1252(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  char32_t cp = 0;
  while (next_utf8(text, pos, cp)) {
    const int b = unicode_to_cp1252(cp);
    // Malformed input arrives here as U+FFFD, which the table lacks, so it too becomes the
    // replacement.
    out.push_back(b < 0 ? replacement : static_cast<char>(b));
  }
  return out;
}

std::string cp1252_held(std::string_view text, char replacement) {
  return cp1252_to_utf8(utf8_to_cp1252(text, replacement));
}

}  // namespace plat
