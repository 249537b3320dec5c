/*
 * Tests the code page conversions and the UTF-8 and UTF-16 steps beneath them: byte round trips, a
 * table of known pairs, and input that has no exact form. Non-ASCII texts are written as byte
 * escapes, so the expected results do not depend on the source file's encoding.
 */
#include <gtest/gtest.h>

#include "platform/base/Cp1252.h"
#include "platform/base/Utf8.h"

namespace plat {
namespace {

TEST(Cp1252, EveryByteRoundTripsThroughUtf8) {
  // The counter is an int, since a uint8_t could not pass 0xFF and the loop would not end.
  for (int b = 0x20; b <= 0xFF; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string utf8 = cp1252_to_utf8(one);
    EXPECT_EQ(utf8_to_cp1252(utf8), one) << "byte " << b;
  }
}

TEST(Cp1252, KnownCharactersTable) {
  struct Case {
    uint8_t byte;
    char32_t cp;
  } cases[] = {
      {0x41, U'A'},   {0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160},
      {0x92, 0x2019}, {0x96, 0x2013}, {0x99, 0x2122}, {0x9F, 0x0178},
      {0xA0, 0x00A0}, {0xB0, 0x00B0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp1252_to_unicode(c.byte), c.cp) << int(c.byte);
    EXPECT_EQ(unicode_to_cp1252(c.cp), c.byte) << int(c.byte);
  }
}

TEST(Cp1252, UndefinedBytesMapToTheirControlCharactersAndBack) {
  for (uint8_t b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_EQ(cp1252_to_unicode(b), static_cast<char32_t>(b));
    EXPECT_EQ(unicode_to_cp1252(b), b);
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(one)), one);
  }
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one.
  EXPECT_EQ(utf8_to_cp1252("a\xE2\x88\x9E"
                           "b"),
            "a?b");                                    // infinity sign
  EXPECT_EQ(utf8_to_cp1252("\xF0\x9F\x98\x80"), "?");  // emoji, 4 bytes
  // C3 announces two bytes but the text ends, so the lone byte becomes one mark and the x is kept.
  EXPECT_EQ(utf8_to_cp1252("x\xC3"), "x?");            // truncated sequence
  EXPECT_EQ(unicode_to_cp1252(0x0100), -1);
  EXPECT_EQ(utf8_to_cp1252("caf\xC3\xA9", '_'), "caf\xE9");
}

TEST(Utf8, Utf16RoundTripsNonAsciiText) {
  const std::string text =
      "Kn\xC3\xA4"
      "e \xE2\x82\xAC \xF0\x9F\x98\x80";
  const std::u16string wide = utf8_to_utf16(text);
  EXPECT_EQ(wide.size(), 9u);  // K n a-umlaut e space euro space + surrogate pair
  EXPECT_EQ(utf16_to_utf8(wide), text);
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
  const struct {
    const char* input;
    size_t code_points;
  } cases[] = {
      {"\xC0\x80", 2},          // overlong NUL
      {"\xED\xA0\x80", 3},      // encoded surrogate
      {"\xF4\x90\x80\x80", 4},  // above U+10FFFF
      {"\x80", 1},              // lone continuation byte
  };
  for (const auto& c : cases) {
    size_t pos = 0;
    char32_t cp = 0;
    size_t n = 0;
    // Each bad byte is passed on its own, so in these cases the number of characters equals the
    // number of bytes.
    while (next_utf8(c.input, pos, cp)) {
      EXPECT_EQ(cp, kReplacementChar);
      ++n;
    }
    EXPECT_EQ(n, c.code_points) << c.input;
  }
  // A high half with nothing after it; the three expected bytes are U+FFFD in UTF-8.
  EXPECT_EQ(utf16_to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace plat
