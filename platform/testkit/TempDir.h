#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// object dies.

#include <string>
#include <string_view>

namespace plat::testkit {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "korvath-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string file(std::string_view relative) const;
  // Writes a file below the folder, creating its folders; returns its path.
  std::string write_file(std::string_view relative, std::string_view content) const;

 private:
  std::string path_;
};

// A file's bytes as the disk holds them; empty when it cannot be read.
std::string file_bytes(const std::string& path);

}  // namespace plat::testkit
