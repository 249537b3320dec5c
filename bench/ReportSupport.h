#pragma once
// What the report benchmarks share: a marker series as they make them, and a report written to a
// file of its own under /tmp for the time of a benchmark, removed after.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "datamodel/VDataSource.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VRef.h"
#include "datamodel/VVector.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "units/VUnitManager.h"

namespace bench {

// The marker series of the `index`th object: `frames` samples at 100 Hz, in mm.
inline VRef<VDataTimeVectors> MakeMarker(const std::string& name, int index, int frames) {
  VUnit* mm = VUnitManager::Instance().FindUnit("mm");
  VUnit* s = VUnitManager::Instance().FindUnit("s");
  VRef<VDataTimeVectors> marker = MakeRef<VDataTimeVectors>();
  marker->SetName(name);
  const VDouble period(frames / 100.0, s);
  const VDouble count(frames);
  marker->SetProperty("TimePeriod", "", &period);
  marker->SetProperty("FrameRange", "", &count);
  for (int f = 0; f < frames; ++f) {
    marker->AppendValue(std::make_unique<VVector>(0.1 * index, 0.2 * f, 900.0, mm), nullptr);
  }
  return marker;
}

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
