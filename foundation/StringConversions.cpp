/*
 * Converts text between UTF-8 and UTF-16, and writes and reads UTF-8 records with a length in
 * front. The two counted Chars functions do the work under one contract: they return the length
 * needed and write nothing when the buffer is missing or too small. The vector and string forms
 * rest on that answer to size their storage. WidenString stands apart, going byte by byte through
 * the global locale.
 */
#include "foundation/StringConversions.h"

#include <cstring>
#include <cwchar>
#include <locale>

#include "platform/base/Utf8.h"

namespace {

// The code points of a UTF-16 text, unpaired surrogates as U+FFFD.
template <typename Visit>
void ForEachUtf16CodePoint(const WideChar* text, size_t count, Visit visit) {
  for (size_t i = 0; i < count; ++i) {
    const char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      // The extra step of i below passes over the second half.
      visit(0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      visit(plat::kReplacementChar);
    } else {
      visit(unit);
    }
  }
}

// Must agree with what plat::append_utf8 writes, since buffers are checked against the sum of
// these lengths before the copy.
size_t Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Converts into whatever size the buffer has and enlarges it until the result leaves at least two
// elements spare, then trims it to the result. A too small buffer shows itself by a result at or
// above its size. Three units of three bytes each need 9: an empty buffer grows to 8, then to 16,
// and ends at 9. A result of 0 ends the loop, so empty input cannot make it run on.
template <typename Buffer>
void ConvertIntoGrowable(size_t count, Buffer& buffer,
                         size_t (*convert)(const void*, size_t, void*, size_t), const void* text) {
  size_t result = buffer.empty() ? 0 : convert(text, count, buffer.data(), buffer.size());
  while (buffer.empty() || result + 1 >= buffer.size()) {
    buffer.resize(buffer.size() + 2 * count + 2);
    result = convert(text, count, buffer.data(), buffer.size());
    if (result == 0) break;
  }
  buffer.resize(result);
}

// This and its counterpart below give both converters one signature for ConvertIntoGrowable. Sizes
// count elements of the target type, not bytes.
size_t WideToUtf8Erased(const void* text, size_t count, void* buffer, size_t size) {
  return WideToUtf8Chars(static_cast<const WideChar*>(text), count, static_cast<char*>(buffer),
                         size);
}

size_t Utf8ToWideErased(const void* text, size_t count, void* buffer, size_t size) {
  return Utf8ToWideChars(static_cast<const char*>(text), count, static_cast<WideChar*>(buffer),
                         size);
}

}  // namespace

// Measures in a first pass and converts in a second. A return value above buffer_size means that
// nothing was written. No terminating zero is added, so the caller must use the returned count.
size_t WideToUtf8Chars(const WideChar* text, size_t count, char* buffer, size_t buffer_size) {
  if (text == nullptr || count == 0) return 0;
  size_t needed = 0;
  ForEachUtf16CodePoint(text, count, [&](char32_t cp) { needed += Utf8Length(cp); });
  if (buffer == nullptr || needed > buffer_size) return needed;
  std::string out;
  out.reserve(needed);
  ForEachUtf16CodePoint(text, count, [&](char32_t cp) { plat::append_utf8(out, cp); });
  std::memcpy(buffer, out.data(), out.size());
  return out.size();
}

// Stops at the first zero unit; text with zeros inside needs the counted form.
size_t WideToUtf8Chars(const WideChar* text, char* buffer, size_t buffer_size) {
  return text ? WideToUtf8Chars(text, std::char_traits<char16_t>::length(text), buffer, buffer_size)
              : 0;
}

size_t Utf8ToWideChars(const char* text, size_t count, WideChar* buffer, size_t buffer_units) {
  if (text == nullptr || count == 0) return 0;
  const std::u16string wide = plat::utf8_to_utf16(std::string_view(text, count));
  // Lengths here are UTF-16 units, which is why the copy below multiplies by the unit size.
  if (buffer == nullptr || wide.size() > buffer_units) return wide.size();
  std::memcpy(buffer, wide.data(), wide.size() * sizeof(WideChar));
  return wide.size();
}

size_t Utf8ToWideChars(const char* text, WideChar* buffer, size_t buffer_units) {
  return text ? Utf8ToWideChars(text, std::strlen(text), buffer, buffer_units) : 0;
}

void WideToUtf8Vector(const WideChar* text, size_t count, std::vector<char>& buffer) {
  ConvertIntoGrowable(count, buffer, WideToUtf8Erased, text);
}

void Utf8ToWideVector(const char* text, size_t count, std::vector<WideChar>& buffer) {
  ConvertIntoGrowable(count, buffer, Utf8ToWideErased, text);
}

std::string WideToUtf8(const WideString& text) {
  if (text.empty()) return {};
  // Starts empty, so ConvertIntoGrowable picks the first size itself. Zeros inside the text are
  // kept, as the length is passed along.
  std::vector<char> buffer;
  WideToUtf8Vector(text.data(), text.size(), buffer);
  return std::string(buffer.begin(), buffer.end());
}

WideString Utf8ToWide(const std::string& text) {
  if (text.empty()) return {};
  // One unit for each byte is enough room for well-formed UTF-8, where even four bytes make just
  // two units.
  std::vector<WideChar> buffer(text.size());
  const size_t units = Utf8ToWideChars(text.data(), text.size(), buffer.data(), buffer.size());
  // A count above the buffer size means nothing was written, so the result is empty and not a run
  // of zeros.
  return WideString(buffer.data(), units <= buffer.size() ? units : 0);
}

WideString WidenString(const std::string& text) {
  // std::locale() is a copy of the current global locale, so the result can change with it. Bytes
  // are widened one at a time, so a multi-byte UTF-8 character is not joined into one.
  const auto& facet = std::use_facet<std::ctype<wchar_t>>(std::locale());
  WideString out;
  for (const char c : text) {
    if (c == '\0') break;
    const wchar_t w = facet.widen(c);
    // A failed widening, or a value that does not fit in one 16-bit unit, becomes U+FFFD.
    out.push_back(w == static_cast<wchar_t>(WEOF) || w > 0xFFFF || w < 0
                      ? static_cast<WideChar>(plat::kReplacementChar)
                      : static_cast<WideChar>(w));
  }
  return out;
}

void AssignWideChars(const WideChar* text, size_t count, std::vector<WideChar>& buffer) {
  buffer.assign(text, text + count);
}

void AssignWideChars(const WideChar* text, size_t count, WideString& target) {
  target.assign(text, count);
}

// Appends a four-byte count of UTF-8 bytes, lowest byte first, and then the bytes; what the buffer
// already holds stays. An empty text adds four zero bytes.
void AppendCountedUtf8(const WideString& text, std::vector<uint8_t>& buffer) {
  const size_t start = buffer.size();
  // Every UTF-16 unit takes at most three UTF-8 bytes, so this room always suffices.
  buffer.resize(start + 4 * text.size() + 5);
  const size_t count =
      WideToUtf8Chars(text.data(), text.size(), reinterpret_cast<char*>(buffer.data() + start + 4),
                      buffer.size() - start - 4);
  const uint32_t n = static_cast<uint32_t>(count);
  // The count goes in last because it is known after the conversion: 3 bytes of text give 03 00 00
  // 00. The resize below drops the spare room.
  for (int i = 0; i < 4; ++i) buffer[start + i] = static_cast<uint8_t>(n >> (8 * i));
  buffer.resize(start + 4 + count);
}

bool ReadCountedUtf8(const uint8_t* data, size_t available, WideString& text) {
  if (data == nullptr || available < 4) return false;
  // Held in 64 bits so that adding 4 to the largest stored count cannot wrap and slip past the
  // check below.
  const uint64_t count = uint64_t(data[0]) | uint64_t(data[1]) << 8 | uint64_t(data[2]) << 16 |
                         uint64_t(data[3]) << 24;
  // A count that runs past the data fails here, before the text is touched.
  if (4 + count > available) return false;
  std::vector<WideChar> wide;
  Utf8ToWideVector(reinterpret_cast<const char*>(data + 4), static_cast<size_t>(count), wide);
  AssignWideChars(wide.data(), wide.size(), text);
  return true;
}

void ReplaceAll(std::string& text, std::string_view find, std::string_view replacement) {
  // An empty search text would be found at each position and the loop would not end.
  if (find.empty()) return;
  size_t pos = text.find(find);
  while (pos != std::string::npos) {
    text.replace(pos, find.size(), replacement);
    // Goes on behind the inserted text, so replacing "a" by "aa" ends and does not work on its own
    // output.
    pos = text.find(find, pos + replacement.size());
  }
}
