#pragma once
// Small walks as a capture system writes them, for the graph and time bar tests: four seconds at
// 50 frames a second of one heel marker (LHEE) going along x, and the left side's context with
// the events given. Also the lowest and highest of a trace's samples.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fileio/tests/C3DTestWriter.h"

namespace graphview_test {

struct WalkEvent {
  const char* label;
  int16_t kind;  // foot contact 1, foot off 2; 0 for events written without a kind
  float seconds;
};

// The C3D file's bytes; the heel stands at the height (mm) `height` gives for each time (s).
inline std::string LeftSideWalk(const std::vector<WalkEvent>& events,
                                const std::function<float(float)>& height) {
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.frameRate = 50.0f;
  w.AddGroup("POINT");
  w.AddGroup("EVENT_CONTEXT");
  w.AddGroup("EVENT");
  w.AddInts("POINT", "USED", {1});
  w.AddFloats("POINT", "RATE", {50.0f});
  w.AddStrings("POINT", "LABELS", {"LHEE"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddInts("EVENT_CONTEXT", "USED", {1});
  w.AddStrings("EVENT_CONTEXT", "LABELS", {"Left"});
  w.AddStrings("EVENT_CONTEXT", "DESCRIPTIONS", {"left side"});
  w.AddInts("EVENT_CONTEXT", "ICON_IDS", {0});
  w.AddInts("EVENT_CONTEXT", "COLOURS", {255, 0, 0}, {3, 1});
  std::vector<std::string> labels;
  std::vector<int16_t> kinds;
  std::vector<float> times;  // minutes and seconds of each
  bool with_kinds = false;
  for (const WalkEvent& e : events) {
    labels.push_back(e.label);
    kinds.push_back(e.kind);
    with_kinds = with_kinds || e.kind != 0;
    times.push_back(0.0f);
    times.push_back(e.seconds);
  }
  const auto n = static_cast<int16_t>(events.size());
  w.AddInts("EVENT", "USED", {n});
  w.AddStrings("EVENT", "LABELS", labels);
  w.AddStrings("EVENT", "CONTEXTS", std::vector<std::string>(events.size(), "Left"));
  if (with_kinds) w.AddInts("EVENT", "ICON_IDS", kinds);
  w.AddFloats("EVENT", "TIMES", times, {2, static_cast<uint8_t>(n)});
  for (int f = 0; f <= 200; ++f) {
    const float t = static_cast<float>(f) / 50.0f;
    w.AddFrame({{10.0f * static_cast<float>(f), 100.0f, height(t), 0}});
  }
  return w.Write();
}

// The lowest and highest of the values that are set.
inline std::pair<double, double> Extremes(const std::vector<double>& values) {
  double lowest = INFINITY;
  double highest = -INFINITY;
  for (double v : values) {
    if (std::isnan(v)) continue;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  return {lowest, highest};
}

}  // namespace graphview_test
