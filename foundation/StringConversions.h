#pragma once
// Conversions between wide text (UTF-16 in char16_t units, as the system's wide records and
// names hold it) and narrow text (UTF-8), and the find-and-replace of narrow strings.
//
// Malformed input never fails a conversion: an invalid UTF-8 sequence or an unpaired surrogate
// becomes U+FFFD. Where a count is passed, no terminator is needed and none is counted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using WideChar = char16_t;
using WideString = std::u16string;

std::string WideToUtf8(const WideString& text);
WideString Utf8ToWide(const std::string& text);

// Widens each character one to one through the character-type facet of the current global
// locale, without multi-byte decoding; the result ends at the first NUL. Meant for ASCII texts
// such as generated temporary names; a byte the locale cannot widen becomes U+FFFD.
WideString WidenString(const std::string& text);

// Converts into a caller's buffer. Gives the count written, or, when the buffer is too small,
// the count that would be needed, writing nothing. An empty input gives 0. No terminator is
// added.
size_t WideToUtf8Chars(const WideChar* text, size_t count, char* buffer, size_t buffer_size);
size_t WideToUtf8Chars(const WideChar* text, char* buffer, size_t buffer_size);
size_t Utf8ToWideChars(const char* text, size_t count, WideChar* buffer, size_t buffer_units);
size_t Utf8ToWideChars(const char* text, WideChar* buffer, size_t buffer_units);

// Convert into a growable buffer that ends up holding exactly the converted text. The buffer is
// used as it is first, so a reused buffer allocates only for a text longer than any before.
void WideToUtf8Vector(const WideChar* text, size_t count, std::vector<char>& buffer);
void Utf8ToWideVector(const char* text, size_t count, std::vector<WideChar>& buffer);

// The buffer holds exactly the `count` characters.
void AssignWideChars(const WideChar* text, size_t count, std::vector<WideChar>& buffer);
void AssignWideChars(const WideChar* text, size_t count, WideString& target);

// A counted UTF-8 record: a 32-bit little-endian byte count n, then n bytes of UTF-8 without a
// terminator. Append adds one to the end of the buffer.
void AppendCountedUtf8(const WideString& text, std::vector<uint8_t>& buffer);
// Reads the record at `data`, of which `available` bytes may be read. False, with `text`
// unchanged, when the record is longer than what is available (or the count itself is cut).
bool ReadCountedUtf8(const uint8_t* data, size_t available, WideString& text);

// Replaces every occurrence of `find` in `text` by `replacement`, left to right. The search
// goes on after each inserted replacement, so a replacement that contains `find` is not
// replaced again; an empty `find` changes nothing.
void ReplaceAll(std::string& text, std::string_view find, std::string_view replacement);
