/*
 * Checks how VFilename splits a path into folder, name and extension, changes those parts and
 * joins them again. Parsing turns backslashes into forward slashes and cuts at the last separator
 * and the last dot; the setters apply the same separator and dot rules to single parts. The full
 * path is composed from the parts, so it can differ from the text that was parsed. Later cases
 * cover folder editing, comparison, and use through the IFilename and IString interfaces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/VFilename.h"

namespace {

TEST(VFilename, ParsesPathsIntoFolderNameAndExtension) {
  // The last column is the path built back from the parts. "trial.tar.gz" splits at its last dot,
  // giving "trial.tar" and "gz". A path ending in ".profile" has an empty name, so its extension
  // is left out when composing and only "C:/data/" remains.
  const struct {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
    const char* composed;
  } cases[] = {
      {"C:/data/run.c3d", "C:/data", "run", "c3d", "C:/data/run.c3d"},
      {"C:\\data\\walk01.c3d", "C:/data", "walk01", "c3d", "C:/data/walk01.c3d"},
      {"C:\\data/mixed\\x.avi", "C:/data/mixed", "x", "avi", "C:/data/mixed/x.avi"},
      {"trial.tar.gz", "", "trial.tar", "gz", "trial.tar.gz"},
      {"C:\\data\\.profile", "C:/data", "", "profile", "C:/data/"},
      {"C:\\", "C:", "", "", "C:/"},
      {"\\\\host\\share\\x.avi", "//host/share", "x", "avi", "//host/share/x.avi"},
      {"C:run.c3d", "C:", "run", "c3d", "C:/run.c3d"},
      {"C:\\data\\", "C:/data", "", "", "C:/data/"},
      {"/home/lab/walk", "/home/lab", "walk", "", "/home/lab/walk"},
      {"/a/b/", "/a/b", "", "", "/a/b/"},
      {"\\x.txt", "/", "x", "txt", "/x.txt"},  // the root keeps its separator
      {"/x.txt", "/", "x", "txt", "/x.txt"},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    const VFilename file{std::string(c.path)};
    EXPECT_EQ(file.GetFolder().str(), c.folder) << c.path;
    EXPECT_EQ(file.GetName().str(), c.name) << c.path;
    EXPECT_EQ(file.GetExtension().str(), c.extension) << c.path;
    EXPECT_EQ(file.GetFullPath().str(), c.composed) << c.path;
  }
}

TEST(VFilename, LongPartsAreKeptWhole) {
  // The lengths of 400 and 301 characters would show up any cut to a short fixed size.
  const std::string name(400, 'n');
  const std::string folder = "/" + std::string(300, 'f');
  const VFilename file(folder + "/" + name + ".c3d");
  EXPECT_EQ(file.GetName().str(), name);
  EXPECT_EQ(file.GetFolder().str(), folder);
}

TEST(VFilename, SettersNormaliseOneSeparatorAndOneDot) {
  VFilename file("C:/data/run.c3d");
  file.SetExtension(".avi");
  EXPECT_EQ(file.GetExtension().str(), "avi");
  file.SetExtension("avi");
  EXPECT_EQ(file.GetExtension(true).str(), ".avi");
  // Just one leading dot is removed, so the second stays as part of the extension.
  file.SetExtension("..x");
  EXPECT_EQ(file.GetExtension().str(), ".x");
  file.SetFolder("D:\\trials\\");
  EXPECT_EQ(file.GetFolder().str(), "D:/trials");
  // The root is the exception to dropping the trailing separator: without it the folder would be
  // empty. Asking for a separator does not add a second one.
  file.SetFolder("/");
  EXPECT_TRUE(file.HasFolder());
  EXPECT_EQ(file.GetFolder().str(), "/");
  EXPECT_EQ(file.GetFolder(true).str(), "/");
  // Names are taken as given: spaces and dots inside them are neither trimmed nor parsed.
  file.SetName(" odd.name ");
  EXPECT_EQ(file.GetName().str(), " odd.name ");

  const VFilename parts("C:\\data\\", "walk", ".c3d");
  EXPECT_EQ(parts.GetFullPath().str(), "C:/data/walk.c3d");
}

TEST(VFilename, ComposesOnlyWhatItHas) {
  // Without a name the extension is dropped, and a folder alone ends in its separator. Asking for
  // the extension with its dot gives "." even when there is none.
  EXPECT_EQ(VFilename("", "", "c3d").GetFullPath().str(), "");
  EXPECT_EQ(VFilename("/data", "", "c3d").GetFullPath().str(), "/data/");
  EXPECT_EQ(VFilename("", "walk", "").GetFullPath().str(), "walk");
  EXPECT_EQ(VFilename("", "walk", "").GetExtension(true).str(), ".");
  const VFilename complete("/data/walk.c3d");
  EXPECT_TRUE(complete.IsComplete());
  EXPECT_FALSE(VFilename("walk.c3d").IsComplete());
  VFilename cleared = complete;
  cleared.Clear();
  EXPECT_TRUE(cleared.IsEmpty());
}

// With both flags the leading separator goes as well: "C:/data" becomes "data/", while leaving out
// just the drive gives "/data". An empty folder with a separator gives "/".
TEST(VFilename, GetFolderWithSeparatorAndWithoutDrive) {
  const struct {
    const char* path;
    bool with_separator;
    bool without_drive;
    const char* expected;
  } cases[] = {
      {"C:/data/x.c3d", false, false, "C:/data"},
      {"C:/data/x.c3d", true, false, "C:/data/"},
      {"C:/data/x.c3d", false, true, "/data"},
      {"C:/data/x.c3d", true, true, "data/"},
      {"x.c3d", true, false, "/"},
      {"x.c3d", false, false, ""},
      {"/home/x.c3d", true, true, "home/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VFilename(c.path).GetFolder(c.with_separator, c.without_drive).str(), c.expected)
        << c.path << " " << c.with_separator << c.without_drive;
  }
}

TEST(VFilename, RemoveFoldersFailsWhenTheFolderRunsOut) {
  VFilename file("/a/b/x.c3d");
  EXPECT_TRUE(file.RemoveFolders(1));
  EXPECT_EQ(file.GetFolder().str(), "/a");

  const struct {
    int count;
    bool result;
    // The drive counts as a folder level, so "C:/a/b" has three. Removing 3 empties it and
    // succeeds; removing 4 fails but leaves the folder empty all the same, so a false result does
    // not mean unchanged.
    const char* folder;
  } cases[] = {{0, true, "C:/a/b"}, {1, true, "C:/a"}, {3, true, ""}, {4, false, ""}};
  for (const auto& c : cases) {
    VFilename name("C:\\a\\b\\x.c3d");
    EXPECT_EQ(name.RemoveFolders(c.count), c.result) << c.count;
    EXPECT_EQ(name.GetFolder().str(), c.folder) << c.count;
  }
}

TEST(VFilename, AppendFolderAddsOneSeparator) {
  VFilename file("/data/x.c3d");
  file.AppendFolder("trials");
  EXPECT_EQ(file.GetFolder().str(), "/data/trials");
  file.AppendFolder("\\session1\\");
  EXPECT_EQ(file.GetFolder().str(), "/data/trials/session1");
  VFilename bare("x.c3d");
  // The separator is added even to an empty folder, which turns a relative name into one under the
  // root.
  bare.AppendFolder("sub");
  EXPECT_EQ(bare.GetFolder().str(), "/sub");
}

TEST(VFilename, ComparesCaseSensitivelyAndOrdersByPath) {
  EXPECT_EQ(VFilename("/data/Walk.c3d"), VFilename("\\data\\Walk.c3d"));
  EXPECT_NE(VFilename("/data/Walk.c3d"), VFilename("/data/walk.c3d"));
  std::vector<VFilename> files = {VFilename("/b/a.c3d"), VFilename("/a/z.c3d"),
                                  VFilename("/A/z.c3d")};
  // Capitals sort before small letters, so the order is "/A", "/a", "/b".
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files[0].GetFullPath().str(), "/A/z.c3d");
  EXPECT_EQ(files[2].GetFullPath().str(), "/b/a.c3d");
}

TEST(VFilename, TakesPartsFromAnyFileNameAndCopiesDeeply) {
  const VFilename source("/data/walk.c3d");
  const IFilename& as_interface = source;
  VFilename from_parts(as_interface);
  EXPECT_EQ(from_parts, source);
  // Changes the copy alone; the source must keep its own name.
  from_parts.SetName("run");
  EXPECT_EQ(source.GetName().str(), "walk");
  const char* folder = nullptr;
  const char* name = nullptr;
  const char* extension = nullptr;
  source.GetParts(folder, name, extension);
  EXPECT_STREQ(folder, "/data");
  EXPECT_STREQ(name, "walk");
  EXPECT_STREQ(extension, "c3d");
  from_parts.SetParts("/x/", "y", ".z");
  EXPECT_EQ(from_parts.GetFullPath().str(), "/x/y.z");

  // Deleting through either interface frees the whole object (the sanitizer checks).
  std::unique_ptr<IFilename> as_filename = std::make_unique<VFilename>("/data/a.c3d");
  // VFilename is reached here through its other base, so both interfaces need a virtual
  // destructor. Read as an IString, the object gives its full path.
  std::unique_ptr<IString> as_string = std::make_unique<VFilename>("/data/b.c3d");
  VStringStd text(*as_string);
  EXPECT_EQ(text.str(), "/data/b.c3d");
}

}  // namespace
