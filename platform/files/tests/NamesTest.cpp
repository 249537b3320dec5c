/*
 * Checks case folding, listing order and wildcard matching as plain functions on strings, without
 * touching the disk.
 */
#include <gtest/gtest.h>

#include "platform/files/NameCase.h"
#include "platform/files/Wildcard.h"

namespace plat::files {
namespace {

TEST(NameCase, FoldsTheLettersOfStoredNames) {
  EXPECT_TRUE(equal_ignoring_case("Walk01.C3D", "walk01.c3d"));
  // Ÿ is U+0178 and ÿ is U+00FF, so a fixed distance between capital and small letters would not
  // do.
  EXPECT_TRUE(equal_ignoring_case("ÉTUDE Ÿ Š Œ", "étude ÿ š œ"));
  EXPECT_TRUE(equal_ignoring_case("ПАЦИЕНТ", "пациент"));
  EXPECT_FALSE(equal_ignoring_case("a.c3d", "a.c3"));
  // Malformed bytes stay as they are and still compare.
  EXPECT_TRUE(
      equal_ignoring_case("\xff"
                          "A",
                          "\xff"
                          "a"));
  // Two different malformed bytes must stay different; decoding both to one replacement character
  // would make them equal.
  EXPECT_FALSE(equal_ignoring_case("\xfe", "\xff"));
}

TEST(NameCase, ListingOrderIgnoresCaseAndBreaksTiesByBytes) {
  EXPECT_TRUE(listing_less("apple", "Banana"));
  EXPECT_TRUE(listing_less("Banana", "cherry"));
  // The folded names tie, so the bytes decide: "A" is 0x41 and "a" is 0x61.
  EXPECT_TRUE(listing_less("A", "a"));
  EXPECT_FALSE(listing_less("a", "A"));
  // A sort needs a strict order, in which no name comes before itself.
  EXPECT_FALSE(listing_less("a", "a"));
}

TEST(Wildcard, MatchesAsTheListingsOfTheSystemDo) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // In "a*b*c" against "aXbYbZc" the second "*" takes "YbZ". Without the last "c" it runs to the
  // end of the name, leaving a pattern letter unmatched.
  const Case cases[] = {
      {"*.c3d", "walk01.C3D", true},
      {"*.c3d", "walk01.c3d.bak", false},
      {"*.*", "README", true},
      {"*", ".hidden", true},
      {"walk?.c3d", "walk1.c3d", true},
      {"walk?.c3d", "walk12.c3d", false},
      {"walk?.c3d", "walk.c3d", false},
      {"*walk*", "myWALKing", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"?", "é", true},
      {"ÉTUDE*", "étude.txt", true},
      {"", "", true},
      {"", "x", false},
      {"Walk01.c3d", "walk01.C3D", true},
      // A plain pattern against a name with other letters: "?" still stands for one letter.
      {"m?ller.*.tnf", "Müller.Patient 1.tnf", true},
      {"m??ller.*", "Müller.tnf", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
  EXPECT_TRUE(has_wildcards("a?"));
  EXPECT_FALSE(has_wildcards("plain.txt"));
}

}  // namespace
}  // namespace plat::files
