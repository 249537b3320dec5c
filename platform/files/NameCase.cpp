/*
 * Folds UTF-8 text to one case and orders names by the result. The comparisons go through
 * fold_case, which decodes each code point beyond ASCII, maps it by range and encodes it again.
 * listing_less adds a byte comparison on ties, so two different names never rank as equal.
 */
#include "platform/files/NameCase.h"

#include "platform/base/Utf8.h"

namespace plat::files {

namespace {

char32_t fold(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  // Capitals are even here and the small letter is one above, so setting the low bit folds both:
  // 0x100 and 0x101 give 0x101. 0x130 is left out because 0x131 is a different letter.
  if (c >= 0x100 && c <= 0x137 && c != 0x130) return c | 1;
  // Here the capitals are odd: 0x139 becomes 0x13A, and 0x13A stays.
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  return c;
}

}  // namespace

std::string fold_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(fold(byte)));
      ++pos;
      continue;
    }
    const size_t start = pos;
    char32_t cp = 0;
    next_utf8(text, pos, cp);
    if (cp == kReplacementChar) {
      // Keep malformed bytes as they are, so distinct names stay distinct.
      out.append(text.substr(start, pos - start));
    } else {
      append_utf8(out, fold(cp));
    }
  }
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return compare_ignoring_case(a, b) == 0;
}

int compare_ignoring_case(std::string_view a, std::string_view b) {
  return fold_case(a).compare(fold_case(b));
}

bool listing_less(std::string_view a, std::string_view b) {
  const int folded = compare_ignoring_case(a, b);
  if (folded != 0) return folded < 0;
  return a < b;
}

}  // namespace plat::files
