/*
 * Checks the text, path, locale and rotation helpers, mostly by running small tables of input and
 * expected output through them, with the input streamed into the failure message. Only the
 * resource path tests need a fixture, because the names they expect come from a string module; the
 * other tests set up what they need locally. The rotation tests compare with a small tolerance
 * through one shared helper, while text is compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>

#include "foundation/C3Matrix.h"
#include "foundation/PathUtilities.h"
#include "foundation/ResourcePath.h"
#include "foundation/RotationConversions.h"
#include "foundation/TextFields.h"
#include "foundation/ctypeDelimited.h"
#include "platform/res/ResourceModule.h"

namespace {

// Indexes start at 0 and empty fields count, so field 2 of ",,c" is "c". Blanks, tabs and line
// ends are trimmed only at the edges of a field: "y z" keeps its inner space.
TEST(DelimitedField, GetTrimsTheFieldAndGivesEmptyPastTheEnd) {
  const struct {
    const char* line;
    int index;
    char delimiter;
    const char* expected;
  } cases[] = {
      {"a, b ,c", 1, ',', "b"}, {"a, b ,c", 0, ',', "a"},         {"a, b ,c", 2, ',', "c"},
      {"a, b ,c", 3, ',', ""},  {"a,   ,c", 1, ',', ""},          {"LASI=12]x", 1, '=', "12]x"},
      {"[LASI]", 1, ']', ""},   {"x,\t y z \r\n", 1, ',', "y z"}, {"", 0, ',', ""},
      {",,c", 2, ',', "c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetDelimitedField(c.line, c.index, c.delimiter), c.expected)
        << c.line << " #" << c.index;
  }
}

// The line is changed in place. A first or middle field goes with the delimiter after it and a
// last field with the one before it, so "a,b,c" without field 2 is "a,b". An index past the end
// gives an empty field and leaves the line alone. In "a,b," taking b also drops the trailing
// comma.
TEST(DelimitedField, TakeRemovesTheFieldWithItsDelimiter) {
  const struct {
    const char* line;
    int index;
    const char* field;
    const char* rest;
  } cases[] = {
      {"a,b,c", 2, "c", "a,b"},  {"a,b,c", 0, "a", "b,c"}, {"a,b,c", 1, "b", "a,c"},
      {"a,b,c", 3, "", "a,b,c"}, {" a ,b", 0, "a", "b"},   {"a", 0, "a", ""},
      {"a,b,", 1, "b", "a"},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(TakeDelimitedField(line, c.index, ','), c.field) << c.line << " #" << c.index;
    EXPECT_EQ(line, c.rest) << c.line << " #" << c.index;
  }
}

TEST(FixedFields, PadFillTrimAndCount) {
  char field[8];
  std::memset(field, '#', sizeof field);
  // Exactly 6 bytes are written, four letters and two blanks, with no terminator; the two marks
  // left at the end prove it.
  CopyPadded(field, "LASI", 6);
  EXPECT_EQ(std::string(field, 8), "LASI  ##");
  CopyPadded(field, "LONGMARKER", 3);
  EXPECT_EQ(std::string(field, 3), "LON");

  std::memset(field, '#', sizeof field);
  // The result is the index of the last character copied, before the fill: 1 for "ab", -1 when
  // nothing was copied, and 2 when "abcdef" is cut to three.
  EXPECT_EQ(CopyFilled("ab", field, 5, '.'), 1);
  EXPECT_EQ(std::string(field, 6), "ab...#");
  EXPECT_EQ(CopyFilled("", field, 3, '-'), -1);
  EXPECT_EQ(CopyFilled("abcdef", field, 3, '-'), 2);

  EXPECT_EQ(TrimPadded("RASI    ", 8), "RASI");
  // A zero byte ends the text before the given length does, while an inner blank stays.
  EXPECT_EQ(TrimPadded("R A\0SI  ", 8), "R A");
  EXPECT_EQ(TrimPadded("ABCDEFGH", 4), "ABCD");
  // Only blanks are padding; a tab is kept.
  EXPECT_EQ(TrimPadded("x\t  ", 4), "x\t");

  EXPECT_EQ(CountChar("a;b;;c", ';'), 3);
  // The terminator is itself counted when the character sought is zero.
  EXPECT_EQ(CountChar("abc", '\0'), 1);
  EXPECT_EQ(CountChar(nullptr, 'a'), 0);

  EXPECT_EQ(FindStringInArray({"LASI", "RASI", "lasi"}, "lasi"), 2);
  EXPECT_EQ(FindStringInArray({"LASI"}, "RASI"), -1);
}

// Halves round away from zero: 0.125 gives 0.13 and -0.25 gives -0.3. 9.995 gives 9.99 because the
// nearest double lies just below it. Only zeros after the point are dropped, so 99.95 at one
// decimal becomes "100", and keeping zeros with no decimals still leaves the point, as in "2.".
TEST(FormatFixed, RoundsAndDropsTrailingZerosUnlessKept) {
  const struct {
    double value;
    int decimals;
    bool keep_zeros;
    const char* expected;
  } cases[] = {
      {3.14159, 2, false, "3.14"}, {0.5, 3, true, "0.500"},
      {0.5, 3, false, "0.5"},      {-2.0, 2, false, "-2"},
      {2.0, 0, true, "2."},        {2.0, 0, false, "2"},
      {0.0, 2, true, "0.00"},      {0.0, 2, false, "0"},
      {-0.25, 1, true, "-0.3"},    {0.125, 2, false, "0.13"},
      {2.5, 0, false, "3"},        {9.995, 2, false, "9.99"},
      {99.95, 1, false, "100"},    {0.5, 0, true, "1."},
      {99.5, 0, false, "100"},     {1234.5678, 3, false, "1234.568"},
      {0.001, 3, true, "0.001"},   {-3.14159, 4, true, "-3.1416"},
      {100.0, 1, false, "100"},    {1e15, 2, false, "1000000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals, c.keep_zeros), c.expected)
        << c.value << " " << c.decimals << " " << c.keep_zeros;
  }
  EXPECT_EQ(FormatFixed(std::nan(""), 2), "nan");
}

class ExpandResourcePathTest : public ::testing::Test {
 protected:
  ExpandResourcePathTest() : scope_(module_) {
    static constexpr plat::res::StringEntry kTexts[] = {{3, "Angles"}, {14, "Trajectories"}};
    module_.add_strings(kTexts);
  }
  // Must stay declared before scope_, which is built from it: members are constructed in this
  // order and destroyed in reverse.
  plat::res::ResourceModule module_{"test"};
  plat::res::ScopedResourceModule scope_;
};

// A part before the last that reads as a number, a blank and an index has its number replaced by
// the string with that id: "3 1" becomes "Angles 1". With the number 0 the whole part is dropped
// along with its slash.
TEST_F(ExpandResourcePathTest, ShowsFolderKeysByTheirDefaultNames) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"3 1/LKneeAngles", "Angles 1/LKneeAngles"},
      {"14 2/LASI", "Trajectories 2/LASI"},
      {"$/3 1/14 2/LASI", "$/Angles 1/Trajectories 2/LASI"},
      {"3 1", "3 1"},  // the last part stays as it is
      {"0 1/x", "x"},  // no folder kind has the number 0
      {"walk/ 1/x", "walk/ 1/x"},
      {"LASI", "LASI"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandResourcePath(c.path), c.expected) << c.path;
}

// Folder, base name and extension join up to the whole path, with backslashes turned into slashes:
// the folder keeps its closing slash and the extension its dot. Only the last dot starts an
// extension, and a bare drive such as "C:" counts as a folder.
TEST(PathParts, SplitAndCompose) {
  const struct {
    const char* path;
    const char* folder;
    const char* base;
    const char* extension;
    const char* name_part;
    const char* last_folder;
  } cases[] = {
      {"C:\\data\\trials\\walk.c3d", "C:/data/trials/", "walk", ".c3d", "walk.c3d", "trials"},
      {"/home/lab/run.tar.gz", "/home/lab/", "run.tar", ".gz", "run.tar.gz", "lab"},
      {"walk", "", "walk", "", "walk", ""},
      {"C:walk.c3d", "C:", "walk", ".c3d", "walk.c3d", "C:"},
      {"/data/", "/data/", "", "", "", "data"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetPathFolder(c.path), c.folder) << c.path;
    EXPECT_EQ(GetFileBaseName(c.path), c.base) << c.path;
    EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(GetFileNamePart(c.path), c.name_part) << c.path;
    EXPECT_EQ(GetLastFolderName(c.path), c.last_folder) << c.path;
  }
  EXPECT_EQ(ReplaceFileExtension("C:\\data\\walk.c3d", "avi"), "C:/data/walk.avi");
  EXPECT_EQ(ReplaceFileExtension("/data/walk", ".bak"), "/data/walk.bak");
  // A bare name takes the folder of the reference path, whose own file name is ignored; a name
  // that already has a folder comes back unchanged.
  EXPECT_EQ(MakeAbsolutePath("walk.c3d", "/data/trials/run.c3d"), "/data/trials/walk.c3d");
  EXPECT_EQ(MakeAbsolutePath("sub/walk.c3d", "/data/"), "sub/walk.c3d");
  EXPECT_EQ(MakeAbsolutePath("walk.c3d").rfind('/'), MakeAbsolutePath("walk.c3d").size() - 9);
}

TEST(PathParts, ValidFileNameCharacters) {
  EXPECT_TRUE(IsValidFileNameText("Walk_01-(a)~{b}@`'!#%&$^"));
  // Null and empty text pass, so a caller that needs a name has to test for that separately.
  EXPECT_TRUE(IsValidFileNameText(nullptr));
  EXPECT_TRUE(IsValidFileNameText(""));
  // The dot is refused too, so a name has to be checked without its extension.
  for (const char* bad : {"a b", "a/b", "a\\b", "a.b", "a:b", "a*b", "\xC3\xA4"}) {
    EXPECT_FALSE(IsValidFileNameText(bad)) << bad;
  }
}

TEST(DelimitedLocale, ReadsFieldsSeparatedOnlyByTheDelimiters) {
  // Extraction skips and stops at whatever the locale classes as white space, here only the
  // semicolon. A run of delimiters is skipped as one, so the empty field in "a;;b c" is lost,
  // unlike with GetDelimitedField.
  std::istringstream semicolons("a;;b c;d");
  semicolons.imbue(MakeSemicolonDelimitedLocale());
  std::string a, b, c;
  semicolons >> a >> b >> c;
  EXPECT_EQ(a, "a");
  EXPECT_EQ(b, "b c");
  EXPECT_EQ(c, "d");

  std::istringstream commas("a,b\nc");
  commas.imbue(MakeDelimitedLocale(','));
  commas >> a >> b;
  EXPECT_EQ(a, "a");
  EXPECT_EQ(b, "b\nc");

  std::istringstream set("1.5,;2 x;3");
  set.imbue(MakeDelimitedLocale(",;"));
  double number = 0;
  // Reading the number stops at the comma; the next extraction then skips ",;" together.
  set >> number >> b >> c;
  EXPECT_EQ(number, 1.5);
  EXPECT_EQ(b, "2 x");
  EXPECT_EQ(c, "3");

  std::istringstream blanks("a\tb c");
  blanks.imbue(MakeDelimitedLocale(' '));
  blanks >> a >> b;
  EXPECT_EQ(a, "a\tb");
  EXPECT_EQ(b, "c");

  for (const auto& [locale, text] : {std::pair{MakeCommaDelimitedLocale(), "x y,z"},
                                     std::pair{MakeColonDelimitedLocale(), "x y:z"},
                                     std::pair{MakeTabDelimitedLocale(), "x y\tz"},
                                     std::pair{MakeUnderscoreDelimitedLocale(), "x y_z"}}) {
    std::istringstream in(text);
    in.imbue(locale);
    in >> a >> b;
    EXPECT_EQ(a, "x y") << text;
    EXPECT_EQ(b, "z") << text;
  }
}

TEST(DelimitedLocale, WritesNumbersThroughAnImbuedStream) {
  std::ostringstream out;
  out.imbue(MakeCommaDelimitedLocale());
  // The comma locale changes how characters are classed, not how numbers are written: the decimal
  // point stays a point.
  out << 1.25 << ',' << 3;
  EXPECT_EQ(out.str(), "1.25,3");
}

void ExpectVector(const std::array<double, 3>& v, double x, double y, double z) {
  EXPECT_NEAR(v[0], x, 1e-12);
  EXPECT_NEAR(v[1], y, 1e-12);
  EXPECT_NEAR(v[2], z, 1e-12);
}

TEST(RotationConversions, MatrixToQuaternionAndRotationVector) {
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const VQuaternion q = QuaternionFromMatrix(identity);
  // The scalar part is stored last.
  EXPECT_EQ(q, (VQuaternion{0, 0, 0, 1}));
  ExpectVector(RotationVectorFromMatrix(identity), 0, 0, 0);

  // Read row by row, this takes x to y, a positive turn about z. The matrix after it is its
  // transpose, the inverse turn, so the sign flips.
  const double quarter_turn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  ExpectVector(RotationVectorFromMatrix(quarter_turn), 0, 0, std::numbers::pi / 2);
  const double back[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  ExpectVector(RotationVectorFromMatrix(back), 0, 0, -std::numbers::pi / 2);

  // Half turns have a zero trace and take the largest diagonal element's branch.
  const double half_x[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  // The diagonal sums to -1, which makes the scalar part zero, so the axis cannot be found by
  // dividing by it. A turn by -pi would be the same rotation; the test fixes the positive form.
  ExpectVector(RotationVectorFromMatrix(half_x), std::numbers::pi, 0, 0);
  const double half_y[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
  ExpectVector(RotationVectorFromMatrix(half_y), 0, std::numbers::pi, 0);
  const double half_z[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
  ExpectVector(RotationVectorFromMatrix(half_z), 0, 0, std::numbers::pi);
}

TEST(RotationConversions, RotationOfAC3MatrixKeepsItsAngleAndAxis) {
  C3Vector axis(1.0, -2.0, 2.0);
  // The axis goes in with length 3 and is normalised only afterwards for the expected values, so
  // the matrix must not depend on a unit axis. The expected x is 0.8 / 3, about 0.267.
  const C3Matrix rotation(0.8, axis);
  axis.Normalise();
  ExpectVector(RotationVectorFromMatrix(rotation), 0.8 * axis.x, 0.8 * axis.y, 0.8 * axis.z);
  const C3Matrix quarter(std::numbers::pi / 2, C3Vector(0, 0, 1));
  C3Vector x_axis(1.0, 0.0, 0.0);
  quarter.Transform(x_axis);
  EXPECT_NEAR(x_axis.y, 1.0, 1e-12);  // a positive turn about z takes x to y
  ExpectVector(RotationVectorFromMatrix(quarter), 0, 0, std::numbers::pi / 2);
}

}  // namespace
