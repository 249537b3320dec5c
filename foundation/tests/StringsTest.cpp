/*
 * Pins down how the library's text types exchange text: file names and strings through their
 * shared interface, UTF-8 and UTF-16 in string, caller-buffer and vector forms, counted byte
 * records, and replacement in place. The tests share no state, so their order does not matter.
 * Several literals hold non-ASCII characters, so the expected bytes depend on the source being
 * compiled as UTF-8.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/StringConversions.h"
#include "foundation/VFilename.h"
#include "foundation/VStringStd.h"

namespace {

TEST(VStringStd, TextCrossesToAndFromFileNamesThroughIString) {
  const VFilename file("C:\\data\\walk01.c3d");
  // The cast selects the constructor that takes the interface. The file name hands its text back
  // with forward slashes.
  const VStringStd path(static_cast<const IString&>(file));
  EXPECT_EQ(path.str(), "C:/data/walk01.c3d");

  VStringStd text("D:/trials/run.avi");
  VFilename parsed;
  static_cast<IString&>(parsed) = text;
  // The folder comes without its closing slash and the extension without its dot.
  EXPECT_EQ(parsed.GetFolder().str(), "D:/trials");
  EXPECT_EQ(parsed.GetName().str(), "run");
  EXPECT_EQ(parsed.GetExtension().str(), "avi");

  VStringStd target("old");
  static_cast<IString&>(target) = file;
  EXPECT_EQ(target.str(), "C:/data/walk01.c3d");
}

TEST(VStringStd, IsAStandardStringAndDeletesThroughItsInterface) {
  VStringStd text("walk");
  text += "01";
  EXPECT_EQ(text.size(), 6u);
  EXPECT_STREQ(text.GetChars(), "walk01");
  VStringStd copy;
  copy = text;
  EXPECT_EQ(copy.str(), "walk01");
  copy.Set(nullptr);
  EXPECT_TRUE(copy.empty());
  std::unique_ptr<IString> owned = std::make_unique<VStringStd>("x");
  owned.reset();  // the sanitizer checks the whole object is freed
}

TEST(WideText, Utf8AndUtf16RoundTripNonAsciiText) {
  const std::string texts[] = {"", "plain", "Kniewinkel Ä ö ß", "€ Δ Ж 中文",
                               "emoji \xF0\x9F\x98\x80 beyond the BMP"};
  for (const std::string& text : texts) {
    const WideString wide = Utf8ToWide(text);
    EXPECT_EQ(WideToUtf8(wide), text) << text;
  }
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80").size(), 2u);  // a surrogate pair
  EXPECT_EQ(Utf8ToWide("\xC3\xA9"), u"\u00e9");
}

TEST(WideText, MalformedInputBecomesReplacementCharacters) {
  // The literal is split because a hex escape takes in every hex digit after it, so an unbroken
  // one would swallow the b.
  EXPECT_EQ(Utf8ToWide("a\xFF"
                       "b"),
            u"a\uFFFDb");
  const WideString lone_surrogate = {u'x', char16_t(0xD800), u'y'};
  EXPECT_EQ(WideToUtf8(lone_surrogate), "x\xEF\xBF\xBDy");
}

TEST(WideText, ThreeByteCharactersGrowTheBufferPastItsFirstSize) {
  // Six units of three UTF-8 bytes each need 18 bytes, more than the first 2n + 2 = 14.
  const WideString wide = u"中文中文中文";
  EXPECT_EQ(WideToUtf8(wide), "中文中文中文");
}

TEST(WideText, CallerBufferTooSmallGivesTheNeededSizeAndWritesNothing) {
  const WideString wide = u"Δx";  // 3 bytes
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  // The result is the size needed, not the size written: 2 bytes are offered and 3 returned. A
  // caller must compare it with its capacity to know whether the buffer was filled.
  EXPECT_EQ(WideToUtf8Chars(wide.data(), wide.size(), buffer, 2), 3u);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(WideToUtf8Chars(wide.data(), wide.size(), buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "Δx");
  EXPECT_EQ(buffer[3], '#');  // no terminator
  EXPECT_EQ(WideToUtf8Chars(wide.c_str(), buffer, sizeof buffer), 3u);

  WideChar units[4] = {};
  EXPECT_EQ(Utf8ToWideChars("abc", 3, units, 2), 3u);
  EXPECT_EQ(units[0], 0);
  // The form without a length stops at the terminator and does not count it.
  EXPECT_EQ(Utf8ToWideChars("abc", units, 4), 3u);
  EXPECT_EQ(units[2], u'c');
  EXPECT_EQ(Utf8ToWideChars("", 0, units, 4), 0u);
}

TEST(WideText, VectorFormsHoldExactlyTheTextAndReuseTheBuffer) {
  std::vector<char> bytes;
  const WideString longer = u"Trajectories Δ";
  WideToUtf8Vector(longer.data(), longer.size(), bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Trajectories Δ");
  bytes.reserve(64);
  // Taken after the reserve, which may itself move the storage.
  const char* storage = bytes.data();
  const WideString shorter = u"LASI";
  WideToUtf8Vector(shorter.data(), shorter.size(), bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "LASI");
  EXPECT_EQ(bytes.data(), storage);

  std::vector<WideChar> units;
  Utf8ToWideVector("Ж1", 3, units);
  EXPECT_EQ(WideString(units.begin(), units.end()), u"Ж1");
  Utf8ToWideVector("", 0, units);
  EXPECT_TRUE(units.empty());
}

TEST(WideText, WidenStringStopsAtTheFirstNul) {
  // The explicit 5 keeps the embedded zero in the string; without it the text would already end at
  // "ab".
  const std::string text("ab\0cd", 5);
  EXPECT_EQ(WidenString(text), u"ab");
  EXPECT_EQ(WidenString(""), u"");
}

TEST(WideText, CountedRecordsRefuseAShortBlock) {
  std::vector<uint8_t> buffer = {0xAA};
  AppendCountedUtf8(u"Knie Ä", buffer);
  // The count is four bytes, lowest first, and counts UTF-8 bytes, not characters: five for "Knie
  // " and two for Ä make 7. The leading 0xAA shows that the record is appended.
  const std::vector<uint8_t> expected = {0xAA, 7, 0, 0, 0, 'K', 'n', 'i', 'e', ' ', 0xC3, 0x84};
  EXPECT_EQ(buffer, expected);

  WideString text = u"unchanged";
  EXPECT_TRUE(ReadCountedUtf8(buffer.data() + 1, 4 + 7, text));
  EXPECT_EQ(text, u"Knie Ä");
  text = u"unchanged";
  // The size covers the count and the text, so 10 is one byte short of 11; a refused read leaves
  // the target as it was.
  EXPECT_FALSE(ReadCountedUtf8(buffer.data() + 1, 3 + 7, text));
  EXPECT_EQ(text, u"unchanged");

  const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 'x'};
  // Adding 4 to this count in 32 bits would wrap to 3 and seem to fit the 5-byte block.
  EXPECT_FALSE(ReadCountedUtf8(huge, sizeof huge, text));
  EXPECT_FALSE(ReadCountedUtf8(huge, 3, text));
  const uint8_t empty[] = {0, 0, 0, 0};
  EXPECT_TRUE(ReadCountedUtf8(empty, 4, text));
  EXPECT_EQ(text, u"");
}

TEST(ReplaceAll, ReplacesEveryOccurrenceAndEnds) {
  const struct {
    const char* text;
    const char* find;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"a/b//c", "/", "\\", "a\\b\\\\c"},
      {"C:/data/x", "/", "\\", "C:\\data\\x"},
      {"none", "/", "\\", "none"},
      // A replacement holding what it replaces is not replaced again.
      {"a/b", "/", "//", "a//b"},
      {"abc", "", "x", "abc"},
  };
  // The row with an empty search text must come back unchanged, since an empty text matches at
  // every position.
  for (const auto& c : cases) {
    std::string text = c.text;
    ReplaceAll(text, c.find, c.replacement);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

}  // namespace
