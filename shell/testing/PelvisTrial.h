#pragma once
// A trial of four pelvis markers over three frames whose one subject, Pat, names the marker set
// "Pat" (found beside the trial as Pat.mkr), and the marker set's text: the pelvis as a display
// set of two sticks.

#include <string>

#include "fileio/tests/C3DTestWriter.h"

namespace shell::testing {

// The trial's C3D file; with `names_marker_set` false its subject names no marker set.
inline std::string PelvisTrial(bool names_marker_set = true) {
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddGroup("SUBJECTS");
  w.AddInts("POINT", "USED", {4});
  w.AddFloats("POINT", "RATE", {50.0f});
  w.AddStrings("POINT", "LABELS", {"LASI", "RASI", "LPSI", "RPSI"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddInts("ANALOG", "USED", {0});
  w.AddStrings("SUBJECTS", "NAMES", {"Pat"});
  if (names_marker_set) w.AddStrings("SUBJECTS", "MARKER_SETS", {"Pat"});
  w.AddInts("SUBJECTS", "USES_PREFIXES", {0});
  for (int f = 0; f < 3; ++f) {
    const float x = 10.0f * static_cast<float>(f);
    w.AddFrame({{x, 0, 900, 0}, {x, 250, 900, 0}, {x - 150, 50, 920, 0}, {x - 150, 200, 920, 0}});
  }
  return w.Write();
}

// Pat's marker set: the four markers, the display set "Pelvis markers" and its two sticks.
inline constexpr const char* kPelvisMarkerSet =
    "!MKR#2\r\n"
    "[Pelvis markers]\r\n"
    "LASI left front\r\nRASI right front\r\nLPSI left back\r\nRPSI right back\r\n"
    "Pelvis = LASI, RASI, LPSI, RPSI\r\n"
    "LASI, RASI\r\n"
    "LPSI, RPSI\r\n";

}  // namespace shell::testing
