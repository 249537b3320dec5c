#include <gtest/gtest.h>

#include <string>

#include "fileio/c3d/VC3DFileInput.h"
#include "platform/testkit/TempDir.h"

namespace {

TEST(VC3DFileInput, MissingFileOrFolderIsNotOpen) {
  plat::testkit::TempDir dir;
  for (const std::string& path : {dir.file("missing.c3d"), dir.path()}) {
    VC3DFileInput input(path);
    EXPECT_FALSE(input.IsOpen()) << path;
    char byte;
    EXPECT_FALSE(input.Seek(0));
    EXPECT_EQ(input.Read(&byte, 1), 0u);
  }
}

TEST(VC3DFileInput, ReadsMatchTheFileAcrossBufferAndLargeReads) {
  std::string content(300000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 251);
  plat::testkit::TempDir dir;
  VC3DFileInput input(dir.write_file("trial.c3d", content));
  ASSERT_TRUE(input.IsOpen());
  EXPECT_EQ(input.GetLength(), content.size());
  struct Step {
    uint64_t position;
    size_t count;
  };
  // Small reads, a read across the end of the buffered part, a large direct read, a read past
  // the end of the file, and a seek backwards.
  const Step steps[] = {{0, 4}, {65530, 20}, {1000, 200000}, {299990, 50}, {400000, 5}, {3, 9}};
  for (const Step& step : steps) {
    ASSERT_TRUE(input.Seek(step.position));
    std::string got(step.count, '\0');
    const size_t n = input.Read(got.data(), step.count);
    const std::string expected =
        step.position < content.size() ? content.substr(step.position, step.count) : "";
    ASSERT_EQ(n, expected.size()) << step.position;
    EXPECT_EQ(got.substr(0, n), expected) << step.position;
  }
}

}  // namespace
