#pragma once
// An Office Open XML package: the named parts of a zip file, in the order the file holds them.
// A workbook opened from a file keeps every part it does not change exactly as it was read and
// writes the package back part by part in the same order.
//
// Saving never replaces a file silently: the package is written to a temporary file beside the
// target and renamed into place, only over an existing file when the caller says so. A failure
// throws AutomationError naming the file and the cause, and leaves no temporary file behind.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::office {

class Package {
 public:
  struct Part {
    std::string name;  // as stored in the zip, without a leading '/'
    std::string data;  // uncompressed bytes
  };

  // Reads every part of the zip file at `path`. A file that cannot be opened or is not a zip
  // package throws AutomationError with the path and the cause.
  static Package read(const std::string& path);

  // Writes the package whole or not at all. Never: a file that is there is a failure. Existing:
  // it is replaced, unless it is read-only or open in the office suite (a lock file
  // ".~lock.<name>#" beside it), which is a failure that names the cause.
  enum class Replace { Never, Existing };
  void write(const std::string& path, Replace replace = Replace::Never) const;

  const std::vector<Part>& parts() const { return parts_; }
  // The part named `name` (a leading '/' is ignored), or null.
  const std::string* find(std::string_view name) const;
  // Replaces the part's bytes, or adds the part at the end.
  void put(std::string_view name, std::string data);
  // Removes the part; false when there was none.
  bool remove(std::string_view name);

 private:
  std::vector<Part> parts_;
};

// Why a save may not replace the file at `path`, which the person keeps as theirs: it is open
// in the office suite (which keeps a lock file ".~lock.<name>#" beside it), or read-only. None
// when it is no file there, or may be replaced.
enum class KeptFile { None, OpenElsewhere, ReadOnly };
KeptFile kept_by_person(const std::string& path);
// The office suite's lock file of the file at `path`.
std::string lock_file_of(const std::string& path);

}  // namespace plat::office
