/*
 * Checks what the Fixture sets up for a test, a clock moved by hand and a temporary home, and the
 * helpers that find fixtures and make temporary folders.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"

namespace plat::testkit {
namespace {

class FixtureTest : public Fixture {};

TEST_F(FixtureTest, InstallsAManualClock) {
  const uint32_t t = tick_count();
  clock().advance(20);
  // The unsigned difference is 20 even if the count wraps between the two reads.
  EXPECT_EQ(tick_count() - t, 20u);
}

TEST_F(FixtureTest, HomeAndConfigPointIntoATemporaryFolder) {
  const std::string home = getenv("HOME");
  EXPECT_EQ(home, this->home().path());
  EXPECT_EQ(std::string(getenv("XDG_CONFIG_HOME")), home + "/.config");
  EXPECT_TRUE(std::filesystem::is_directory(home + "/.config"));
}

TEST(TestData, FindsTheProjectFixtures) {
  EXPECT_TRUE(std::filesystem::exists(test_data_path("c3d/Eb015pi.c3d")));
  EXPECT_EQ(read_test_data("c3d/Eb015pi.c3d").size(), 156672u);
}

TEST(TempDir, WritesFilesAndRemovesItself) {
  std::string path;
  {
    // The inner block ends dir's life, so the path copied out of it can be checked after the
    // destructor ran.
    TempDir dir;
    path = dir.path();
    const std::string file = dir.write_file("a/b.txt", "hello");
    std::ifstream in(file);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "hello");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace plat::testkit
