#pragma once
// A report written to a file of its own under /tmp for the time of a benchmark, removed after.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "datamodel/VDataSource.h"
#include "foundation/VObjectStreamerIOStream.h"

namespace bench {

class SavedReport {
 public:
  // The file's name starts with `stem`, e.g. "bench_report_load".
  SavedReport(VDataSource& source, const std::string& stem) {
    std::string name = "/tmp/" + stem + "_XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) std::abort();
    ::close(fd);
    path_ = name;
    std::ofstream out(path_, std::ios::binary);
    VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
    source.Write(stream);
    stream.Flush();
  }
  ~SavedReport() { std::remove(path_.c_str()); }
  SavedReport(const SavedReport&) = delete;
  SavedReport& operator=(const SavedReport&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace bench
