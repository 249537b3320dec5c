// Text operations on node and data file paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tessark/TessarkPaths.h"
#include "tessark/tests/TessarkFixture.h"

namespace tessark::paths {
namespace {

// These tests pin down how paths are split, edited, compared and looked up, with both the
// backslash and the slash taken as separators. Most of them work on text alone, feeding tables of
// literal paths to the functions and comparing results. The editing functions change the string
// they are given, so a path or list is often carried from one check to the next. Only the last
// test needs files, and takes its temporary home from the fixture.
TEST(TessarkPaths, PartsOfAFileName) {
  struct Case {
    const char* path;
    const char* file_name;
    const char* title;
    const char* name_part;
    const char* second;
    const char* extension;
    const char* folder;
  } cases[] = {
      {"C:\\d\\T1.2.c3d", "T1.2.c3d", "T1.2", "T1", "2", "c3d", "C:\\d\\"},
      {"/db/Ann/Ann.Patient 1.tnf", "Ann.Patient 1.tnf", "Ann.Patient 1", "Ann", "Patient 1", "tnf",
       "/db/Ann/"},
      {"/db/Walk1.C3D", "Walk1.C3D", "Walk1", "Walk1", "", "c3d", "/db/"},
      {"/db/folder/", "", "", "", "", "", "/db/folder/"},
      {"\\.hidden", "\\.hidden", "\\", "\\", "", "hidden", "\\"},
      {"plain", "plain", "", "plain", "", "", ""},
      {"/a.b/c", "c", "", "c", "", "", "/a.b/"},
  };
  // The rows differ on purpose: a name without a full stop, such as "plain", has an empty title
  // but keeps its name part, and "Walk1.C3D" gives its extension in lower case. In "/a.b/c" the
  // full stop belongs to the folder, so there is no extension.
  for (const Case& c : cases) {
    EXPECT_EQ(FileName(c.path), c.file_name) << c.path;
    EXPECT_EQ(FileTitle(c.path), c.title) << c.path;
    EXPECT_EQ(NamePart(c.path), c.name_part) << c.path;
    EXPECT_EQ(SecondPart(c.path), c.second) << c.path;
    EXPECT_EQ(Extension(c.path), c.extension) << c.path;
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
  }
  // Both the number and the extension go: "T1.2.c3d" becomes "T1", with its folder kept.
  EXPECT_EQ(PathWithoutNumbers("C:\\d\\T1.2.c3d"), "C:\\d\\T1");
  EXPECT_EQ(LastFolderName("C:\\Data\\Db\\x.tnf"), "Db");
  EXPECT_EQ(LastFolderName("/data/db/"), "db");
  EXPECT_TRUE(EndsWithText("a\\T1.C3D", ".c3d"));
  EXPECT_FALSE(EndsWithText("a\\c3d", "c3d")) << "no full stop";
  EXPECT_TRUE(HasFolderPart("a\\b"));
  // A separator at the very start does not count as a folder part.
  EXPECT_FALSE(HasFolderPart("\\b"));
  EXPECT_FALSE(LacksTrailingSeparator("a/"));
  EXPECT_TRUE(LacksTrailingSeparator("a"));
}

TEST(TessarkPaths, InPlaceEdits) {
  struct Case {
    const char* what;
    std::string path;
    std::string expected;
  } cases[] = {
      {"SetExtension", "C:\\a\\b", "C:\\a\\b.tnf"},
      {"SetExtension", "C:\\a\\b.txt", "C:\\a\\b.tnf"},
      {"SetExtension", "C:\\a.d\\b", "C:\\a.d\\b.tnf"},
      {"SetExtension", "C:\\a\\", "C:\\a\\"},
      {"ParentFolder", "C:\\a\\b\\c.txt", "C:\\a\\"},
      {"ParentFolder", "/x/y/", "/x/"},
      {"RemoveFileName", "C:\\a\\b.txt", "C:\\a\\"},
      {"RemoveFileName", "b.txt", ""},
      {"RemoveFileName", "C:\\a\\", "C:\\a\\"},
      {"StripExtension", "/a/b.2.c3d", "/a/b.2"},
      {"StripExtension", "/a.b/c", "/a.b/c"},
      {"InsertFolder", "C:\\a\\b.txt", "C:\\a\\New\\b.txt"},
      {"ReplaceFileName", "/a/b.txt", "/a/New"},
      {"ReplaceFileName", "", "New"},
      {"MoveToFolder", "/a/b.txt", "/z/b.txt"},
  };
  // Each case is copied, because the edits change its path in place.
  for (Case c : cases) {
    const std::string what = c.what;
    // The extension is passed as ".tnf" when the path has no full stop and as "tnf" otherwise, so
    // both spellings are covered. "C:\a.d\b" gets "tnf" because of its folder and must still end
    // as "b.tnf".
    if (what == "SetExtension")
      SetExtension(c.path, c.path.find('.') == std::string::npos ? ".tnf" : "tnf");
    if (what == "ParentFolder") ParentFolder(c.path);
    if (what == "RemoveFileName") RemoveFileName(c.path);
    if (what == "StripExtension") StripExtension(c.path);
    if (what == "InsertFolder") InsertFolder(c.path, "New");
    if (what == "ReplaceFileName") ReplaceFileName(c.path, "New");
    // The folder is given without a trailing separator, which the function has to add: "/z" and
    // "b.txt" make "/z/b.txt".
    if (what == "MoveToFolder") MoveToFolder(c.path, "/z");
    EXPECT_EQ(c.path, c.expected) << c.what;
  }
}

TEST(TessarkPaths, FoldersAndNumberLists) {
  // The path starts with two separators, which are both skipped before P1 is taken.
  std::string path = "\\\\P1\\S1\\t.c3d";
  EXPECT_EQ(TakeFirstFolder(path, true), "P1");
  EXPECT_EQ(path, "S1\\t.c3d");
  // With false the folder is only read and stays in the path, so the next call returns S1 again.
  EXPECT_EQ(TakeFirstFolder(path, false), "S1");
  EXPECT_EQ(TakeFirstFolder(path, true), "S1");
  EXPECT_EQ(TakeFirstFolder(path, true), "") << "a file name is no folder";
  EXPECT_EQ(path, "t.c3d");
  // A last part without a full stop is taken as a folder, unlike "t.c3d" above.
  path = "Last";
  EXPECT_EQ(TakeFirstFolder(path, true), "Last");
  EXPECT_EQ(path, "");

  std::string list;
  AppendNumber(list, 2);
  AppendNumber(list, 13);
  EXPECT_EQ(list, "2,13");
  int32_t n = 0;
  ASSERT_TRUE(TakeInteger(list, n));
  EXPECT_EQ(n, 2);
  ASSERT_TRUE(TakeInteger(list, n));
  EXPECT_EQ(n, 13);
  EXPECT_EQ(list, "");
  EXPECT_FALSE(TakeInteger(list, n));
  // An empty first entry reads as 0, and the rest of the list goes with it.
  list = ",5";
  ASSERT_TRUE(TakeInteger(list, n));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(list, "");
}

TEST(TessarkPaths, RelativePath) {
  // Declared before the table, which keeps a pointer into this string.
  const std::string too_long(600, 'x');
  struct Case {
    const char* base;
    const char* path;
    std::optional<std::string> expected;
  } cases[] = {
      {"C:\\Data\\Db", "C:\\Data\\Db\\P1\\S1\\t.c3d", "P1\\S1\\t.c3d"},
      {"C:\\Data\\Db\\", "C:\\Data\\Db\\P1\\t.c3d", "P1\\t.c3d"},
      {"C:\\Data\\Db", "D:\\x\\y.tni", "D:\\x\\y.tni"},
      {"C:\\Data\\Db", "C:\\Data\\Other\\f.txt", "..\\Other\\f.txt"},
      {"C:\\Data\\Db\\Sub", "C:\\Data\\Other\\f.txt", "..\\..\\Other\\f.txt"},
      {"C:\\Data\\Db", "C:\\Data\\Dbx\\f", "..\\Dbx\\f"},
      {"/home/db", "/home/db/P1/t.c3d", "P1/t.c3d"},
      {"/home/db", "/home/other/t.c3d", "../other/t.c3d"},
      {"C:\\", "C:\\Data\\f", std::nullopt},
      {"C:\\Data", too_long.c_str(), std::nullopt},
  };
  // Whole folders are compared, not letters: from "Db" to "Dbx" the result is "..\Dbx\f". A path
  // on another drive comes back unchanged.
  for (const Case& c : cases)
    EXPECT_EQ(RelativePath(c.base, c.path), c.expected) << c.base << " " << c.path;
}

class TessarkPathsOnDisk : public TessarkFixture {};

TEST_F(TessarkPathsOnDisk, ExistsAndFolders) {
  Write("db/Ann/Ann.Patient 1.tnf", "");
  const std::string db = home().file("db");
  // The name is qualified because the fixture has an Exists of its own, which would be found
  // first.
  EXPECT_TRUE(paths::Exists(db + "\\Ann\\Ann.Patient 1.tnf"));
  EXPECT_FALSE(paths::Exists(db + "/Bob"));
  EXPECT_FALSE(paths::Exists(""));
  EXPECT_TRUE(paths::IsFolderIn(db, "Ann"));
  EXPECT_FALSE(IsFolderIn(db + "/Ann", "Ann.Patient 1.tnf"));
  EXPECT_FALSE(IsFolderIn("", "Ann"));
}

}  // namespace
}  // namespace tessark::paths
