// Where an installed program reads and writes its files, and that the user's files stay.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fw/ProgramFolder.h"
#include "platform/testkit/Fixture.h"

namespace plat::fw::test {
namespace {

namespace fs = std::filesystem;

// Lays out program trees below the fixture's home directory, where each case maps an executable
// path and then looks at the files that result.
class ProgramFolderTest : public testkit::Fixture {
 protected:
  // Missing parent folders are made first because ofstream does not create them. An existing file
  // is overwritten, which the second installation below needs to change the logo.
  void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as an empty string, so a comparison with non-empty text
  // also proves that the file exists.
  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path root() { return fs::path(home().path()); }
};

TEST_F(ProgramFolderTest, FromItsBuildFolderTheProgramKeepsItsFilesBesideItself) {
  std::string error;
  // No file is created at this path; its parent folder alone becomes the program's folder, and
  // installed_data stays empty because there is no installed tree to copy from.
  auto folder = map_program_folder("korvath", (root() / "build/apps/korvath").string(), &error);
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->folder, (root() / "build/apps").string());
  EXPECT_TRUE(folder->installed_data.empty());
  EXPECT_TRUE(error.empty());
}

TEST_F(ProgramFolderTest, InstalledItWorksInTheUsersFolderWithCopiesOfTheInstalledFiles) {
  fs::path prefix = root() / "opt";
  write(prefix / "bin/korvath", "");
  write(prefix / "share/korvath/VariableRanges.txt", "installed ranges");
  write(prefix / "share/korvath/ValdrinLogo.bmp", "installed logo");
  write(prefix / "share/korvath/models/Lower.xml", "installed model");
  // XDG_DATA_HOME must be set by now, since a path cannot be built from a null pointer.
  fs::path user = fs::path(std::getenv("XDG_DATA_HOME")) / "korvath";
  // Written before the first mapping, so one of the three installed files already has a user's
  // copy when the copying starts.
  write(user / "VariableRanges.txt", "the user's ranges");

  std::string error;
  auto folder = map_program_folder("korvath", (prefix / "bin/korvath").string(), &error);
  ASSERT_TRUE(folder) << error;
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_EQ(folder->folder, user.string());
  // The data folder follows from the executable's path: opt/bin/korvath leads to
  // opt/share/korvath.
  EXPECT_EQ(folder->installed_data, (prefix / "share/korvath").string());
  EXPECT_EQ(read(user / "VariableRanges.txt"), "the user's ranges");  // never replaced
  EXPECT_EQ(read(user / "ValdrinLogo.bmp"), "installed logo");
  EXPECT_EQ(read(user / "models/Lower.xml"), "installed model");

  // A new installation brings new files and changed ones; the user's copies stay as they are.
  write(prefix / "share/korvath/ValdrinLogo.bmp", "new logo");
  write(prefix / "share/korvath/ParameterInfo.txt", "new parameters");
  ASSERT_TRUE(map_program_folder("korvath", (prefix / "bin/korvath").string(), &error));
  // The first mapping made this copy, yet it now counts as the user's, so "new logo" does not
  // replace it. ParameterInfo.txt had no copy and is therefore brought in.
  EXPECT_EQ(read(user / "ValdrinLogo.bmp"), "installed logo");
  EXPECT_EQ(read(user / "ParameterInfo.txt"), "new parameters");
  // No name with ".part" in it may remain in the user's folder, subfolders such as models
  // included.
  for (const auto& entry : fs::recursive_directory_iterator(user))
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

TEST_F(ProgramFolderTest, WithoutADataHomeTheFolderIsUnderHomeAndWithoutEitherItFails) {
  fs::path prefix = root() / "usr";
  write(prefix / "share/valdrinviewer/ValdrinAppName.txt", "Gait Lab");
  ::unsetenv("XDG_DATA_HOME");
  std::string error;
  auto folder =
      map_program_folder("valdrinviewer", (prefix / "bin/valdrinviewer").string(), &error);
  ASSERT_TRUE(folder) << error;
  EXPECT_EQ(folder->folder, (root() / ".local/share/valdrinviewer").string());
  EXPECT_EQ(read(root() / ".local/share/valdrinviewer/ValdrinAppName.txt"), "Gait Lab");

  ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  ::unsetenv("HOME");
  // The installed files are still there, so the failure comes from having no place for the user's
  // copies. Had the relative value been accepted, there would have been one.
  EXPECT_FALSE(
      map_program_folder("valdrinviewer", (prefix / "bin/valdrinviewer").string(), &error));
  EXPECT_NE(error.find("HOME"), std::string::npos);
}

}  // namespace
}  // namespace plat::fw::test
