#pragma once
// The gait events of a C3D file as its event parameters give them (EVENT:CONTEXTS, LABELS and
// TIMES, in minutes and seconds), read in the test from the file's own bytes, and what they give
// of themselves: the cadence of each side's first cycle.

#include <algorithm>
#include <string>
#include <vector>

#include "fileio/tests/C3DSampleFile.h"

namespace shell::test {

// The times (s) of the context's events of the label (any label when empty), earliest first.
inline std::vector<double> FileEventTimes(const c3dsample::C3DSampleFile& file,
                                          const std::string& context,
                                          const std::string& label = {}) {
  std::vector<double> times;
  for (size_t i = 0; i < static_cast<size_t>(file.Number("EVENT:USED")); ++i) {
    if (file.Text("EVENT:CONTEXTS", i) != context) continue;
    if (!label.empty() && file.Text("EVENT:LABELS", i) != label) continue;
    times.push_back(60 * file.Number("EVENT:TIMES", 2 * i) + file.Number("EVENT:TIMES", 2 * i + 1));
  }
  std::sort(times.begin(), times.end());
  return times;
}

// The cadence (steps a minute) of the side's first cycle, from its first foot strike to the
// next: two steps in the cycle's time; 0 without two foot strikes.
inline double FirstCycleCadence(const c3dsample::C3DSampleFile& file, const std::string& side) {
  const std::vector<double> strikes = FileEventTimes(file, side, "Foot Strike");
  return strikes.size() >= 2 ? 120 / (strikes[1] - strikes[0]) : 0.0;
}

}  // namespace shell::test
