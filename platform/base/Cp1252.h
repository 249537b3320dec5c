#pragma once
// Windows-1252, the code page of the narrow texts in the system's records (object streams and
// the INI and text files it defines). In memory narrow text is UTF-8; records convert at their
// boundary.
//
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1
// control characters of the same number, and back, so every byte round-trips.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

char32_t cp1252_to_unicode(uint8_t byte);
// The byte for a code point, or -1 when the code page has none.
int unicode_to_cp1252(char32_t cp);

std::string cp1252_to_utf8(std::string_view bytes);
// Characters outside the code page (and malformed UTF-8) become `replacement`.
std::string utf8_to_cp1252(std::string_view text, char replacement = '?');
// The text as the code page can hold it, still in UTF-8: each character outside it becomes
// `replacement` (a name a record can store and give back as it was).
std::string cp1252_held(std::string_view text, char replacement);

}  // namespace plat
