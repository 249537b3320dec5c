#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/store/WriteBehind.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TempDir.h"

namespace plat::store {
namespace {

class WriteBehindTest : public testkit::Fixture {
 protected:
  static std::string bytes(const std::string& path) { return testkit::file_bytes(path); }
  // A node file in a folder of its own, as a database keeps its patients and sessions.
  std::string node(int n) {
    const std::string folder = "n" + std::to_string(n);
    std::filesystem::create_directories(home().file(folder));
    const std::string name =
        folder + "/n" + std::to_string(n) + ".Session " + std::to_string(n) + ".tnf";
    home().write_file(name, "[Node Information]\r\nPARENT=Patient 1\r\n");
    return home().file(name);
  }
  static std::vector<IniFile::Write> count(int trials) {
    return {{"Child Count", "TRIAL", std::to_string(trials)},
            {"Node Information", "HASCHILD", trials > 0 ? "TRUE" : "FALSE"}};
  }
};

TEST_F(WriteBehindTest, ChangesLandInOrderAndLeaveOtherKeysAndGoneFilesAlone) {
  const std::string a = node(1);
  const std::string b = node(2);
  const std::string gone = node(3);
  std::filesystem::remove(gone);
  update_ini_later(a, count(3));
  update_ini_later(gone, count(1));
  update_ini_later(b, count(0));
  // A later change of the same file wins over an earlier one.
  update_ini_later(a, count(4));
  wait_until_written();
  EXPECT_EQ(bytes(a),
            "[Node Information]\r\nPARENT=Patient 1\r\nHASCHILD=TRUE\r\n\r\n"
            "[Child Count]\r\nTRIAL=4\r\n");
  EXPECT_EQ(bytes(b),
            "[Node Information]\r\nPARENT=Patient 1\r\nHASCHILD=FALSE\r\n\r\n"
            "[Child Count]\r\nTRIAL=0\r\n");
  // A node file deleted before the writer came to it is not made again.
  EXPECT_FALSE(std::filesystem::exists(gone));
  // Nothing is left beside the files.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home().file("n1")))
    EXPECT_EQ(entry.path().filename().string().front() == '.', false) << entry.path();
}

// Changes for plain files alone: whatever stands at a path when the writer comes to it and is no
// plain file of its own is left as it is, and so is what a link leads to.
TEST_F(WriteBehindTest, ChangesForPlainFilesAloneLeaveLinksPipesAndGoneFilesAsTheyAre) {
  const std::string plain = node(1);
  const std::string linked = node(2);
  const std::string outside = home().file("outside.ini");
  home().write_file("outside.ini", "[Node Information]\r\nPARENT=Patient 1\r\n");
  std::filesystem::remove(linked);
  std::filesystem::create_symlink(outside, linked);
  const std::string pipe = node(3);
  std::filesystem::remove(pipe);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string gone = node(4);
  std::filesystem::remove(gone);
  // A file larger than a settings file may be holds nothing worth reading whole.
  const std::string big = node(5);
  std::filesystem::resize_file(big, (uintmax_t{64} << 20) + 1);
  std::vector<IniChange> changes;
  for (const std::string& path : {plain, linked, pipe, gone, big})
    changes.push_back({path, count(2), true});
  update_inis_later(std::move(changes));
  wait_until_written();
  EXPECT_NE(bytes(plain).find("TRIAL=2"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_symlink(linked));
  EXPECT_EQ(bytes(outside), "[Node Information]\r\nPARENT=Patient 1\r\n");
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_EQ(std::filesystem::file_size(big), (uintmax_t{64} << 20) + 1);
  // The same change without the condition goes through the link.
  update_ini_later(linked, count(2));
  wait_until_written();
  EXPECT_NE(bytes(outside).find("TRIAL=2"), std::string::npos);
}

TEST_F(WriteBehindTest, AProgramThatEndsRightAfterHandingChangesOverWritesThemAll) {
  std::vector<std::string> files;
  for (int n = 1; n <= 200; ++n) files.push_back(node(n));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The program hands the changes over and quits at once, as after closing a database.
    for (const std::string& file : files) update_ini_later(file, count(9));
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  for (const std::string& file : files)
    EXPECT_NE(bytes(file).find("TRIAL=9"), std::string::npos) << file;
}

}  // namespace
}  // namespace plat::store
