#pragma once
// Helpers for tests of the file utilities: a file's whole content, and the current folder kept
// for the test's end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/files/FileSystem.h"

namespace filetest {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns to the folder current at its making when it ends; given a folder, works inside it
// meanwhile.
class CurrentFolder {
 public:
  CurrentFolder() : previous_(plat::files::current_folder()) {}
  explicit CurrentFolder(const std::string& folder) : CurrentFolder() {
    EXPECT_EQ(::chdir(folder.c_str()), 0);
  }
  ~CurrentFolder() { EXPECT_EQ(::chdir(previous_.c_str()), 0); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::string previous_;
};

}  // namespace filetest
