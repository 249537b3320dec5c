/*
 * Checks the bounded whole-file readers and is_readable_plain_file against one table of paths, so
 * that text, bytes and the yes-or-no test agree on what counts as a plain file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/files/WholeFile.h"
#include "platform/testkit/Fixture.h"

namespace plat::files {
namespace {

class WholeFileTest : public testkit::Fixture {};

TEST_F(WholeFileTest, ReadsOnlyPlainFilesWithinTheirBound) {
  const std::string folder = home().path();
  const std::string plain = home().write_file("page.html", "<p>twelve b</p>");
  const std::string empty = home().write_file("empty.css", "");
  // One byte past the bound of 4096 used in the loop.
  const std::string large = home().write_file("large.css", std::string(4097, 'x'));
  const std::string fifo = home().file("pipe");
  // An ordinary open for reading waits on a pipe until a writer comes, so a reader that did not
  // guard against this would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = home().file("link.html");
  ASSERT_EQ(::symlink(plain.c_str(), link.c_str()), 0);
  const std::string hidden = home().write_file("hidden.txt", "secret");
  ASSERT_EQ(::chmod(hidden.c_str(), 0), 0);
  const bool root = ::geteuid() == 0;  // root reads a file without permission
  struct Case {
    const char* what;
    std::string path;
    WholeFileError want;
    const char* content;
  };
  const Case cases[] = {
      {"a plain file", plain, WholeFileError::None, "<p>twelve b</p>"},
      {"an empty file", empty, WholeFileError::None, ""},
      {"a link to a plain file", link, WholeFileError::None, "<p>twelve b</p>"},
      {"a folder", folder, WholeFileError::NotAFile, nullptr},
      {"the current folder", ".", WholeFileError::NotAFile, nullptr},
      {"a pipe with no writer", fifo, WholeFileError::NotAFile, nullptr},
      {"an endless device", "/dev/zero", WholeFileError::NotAFile, nullptr},
      {"a file past the bound", large, WholeFileError::TooLarge, nullptr},
      {"a missing file", home().file("none.css"), WholeFileError::Missing, nullptr},
      {"below a plain file", plain + "/x", WholeFileError::Missing, nullptr},
      {"an unreadable file", hidden, root ? WholeFileError::None : WholeFileError::CannotRead,
       root ? "secret" : nullptr},
  };
  for (const Case& c : cases) {
    // Starts as an error so that a successful read has to set None itself.
    WholeFileError error = WholeFileError::CannotRead;
    const auto text = read_whole_file(c.path, 4096, &error);
    EXPECT_EQ(error, c.want) << c.what;
    // A null content marks a case that must give no value. The empty file has "" instead: it
    // yields a value that happens to be empty.
    EXPECT_EQ(text.has_value(), c.content != nullptr) << c.what;
    if (text && c.content) {
      EXPECT_EQ(*text, c.content) << c.what;
    }
    const auto bytes = read_whole_file_bytes(c.path, 4096, &error);
    EXPECT_EQ(error, c.want) << c.what;
    EXPECT_EQ(bytes.has_value(), c.content != nullptr) << c.what;
    // This check takes no bound, so the file that is too large for the readers still counts as
    // readable.
    EXPECT_EQ(is_readable_plain_file(c.path),
              c.content != nullptr || c.want == WholeFileError::TooLarge)
        << c.what;
  }
  // The bound is inclusive.
  EXPECT_TRUE(read_whole_file(large, 4097));
}

}  // namespace
}  // namespace plat::files
