#pragma once
// A gait cycle's temporal parameters worked out in the test by the formulas of gait analysis,
// from the cycle's start and end (the side's foot strike and the next), the foot events within it
// and the toe markers' positions, read from a C3D file's own bytes.

#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "datamodel/VTemporalParameters.h"
#include "fileio/tests/C3DSampleFile.h"

namespace shell::test {

using ToePosition = std::array<double, 3>;

// The marker's position (m) at the frame nearest the time, as the file holds it; none where the
// file has no such marker or frame, or the marker was not seen.
inline std::optional<ToePosition> FileMarkerAt(const c3dsample::C3DSampleFile& file,
                                               const std::string& marker, double time) {
  const int point = file.IndexOf("POINT:LABELS", marker);
  if (point < 0) return std::nullopt;
  const double rate = file.PointRate();
  const double first = static_cast<double>(file.FirstFrame() - 1) / rate;
  const long k = std::lround((time - first) * rate);
  if (k < 0 || static_cast<size_t>(k) >= file.Frames()) return std::nullopt;
  // The fourth word of a point is negative where the marker was not seen.
  if (file.Point(static_cast<size_t>(k), static_cast<size_t>(point), 3) < 0) return std::nullopt;
  const double to_metres = file.Text("POINT:UNITS") == "mm" ? 0.001 : 1.0;
  ToePosition p{};
  for (size_t c = 0; c < 3; ++c)
    p[c] = file.Point(static_cast<size_t>(k), static_cast<size_t>(point), c) * to_metres;
  return p;
}

// What a cycle from s to e holds, where it holds it: the side's own foot off, the other foot's off
// and strike (s), the own toe at the cycle's start and end and the other toe at its strike (m).
struct CycleInput {
  double s = 0;
  double e = 0;
  std::optional<double> off;
  std::optional<double> other_off;
  std::optional<double> other_on;
  std::optional<ToePosition> own_toe_at_start;
  std::optional<ToePosition> own_toe_at_end;
  std::optional<ToePosition> other_toe_at_strike;
};

// The cycle's parameters in the program's stored units (strides a second, seconds, percent of the
// cycle, metres, m/s), keyed by VTemporalParameters' index; those the cycle lacks the events or
// toes for are absent.
inline std::map<int, double> WorkedCycleParameters(const CycleInput& in) {
  using P = VTemporalParameters;
  const double s = in.s;
  const double e = in.e;
  const double T = e - s;
  const auto percent = [&](double t) { return (t - s) / T * 100; };
  const std::optional<double>& off = in.off;
  const std::optional<double>& other_off = in.other_off;
  const std::optional<double>& other_on = in.other_on;
  std::map<int, double> p;
  p[P::kCadence] = 1 / T;
  p[P::kStrideTime] = T;
  if (off) p[P::kFootOff] = percent(*off);
  if (other_off) p[P::kOppositeFootOff] = percent(*other_off);
  if (other_on) {
    p[P::kOppositeFootContact] = percent(*other_on);
    p[P::kStepTime] = e - *other_on;
  }
  if (other_off && other_on) p[P::kSingleSupport] = *other_on - *other_off;
  if (other_off && other_on && off) {
    p[P::kDoubleSupport] = (*other_off - s) + (*off - *other_on);
    p[P::kLimpIndex] = (p[P::kSingleSupport] + p[P::kDoubleSupport]) / (T - p[P::kSingleSupport]);
  }
  const std::optional<ToePosition>& a = in.own_toe_at_start;
  const std::optional<ToePosition>& b = in.own_toe_at_end;
  if (a && b) {
    const ToePosition d{(*b)[0] - (*a)[0], (*b)[1] - (*a)[1], (*b)[2] - (*a)[2]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    p[P::kStrideLength] = std::sqrt(dd);
    p[P::kWalkingSpeed] = std::sqrt(dd) / T;
    const std::optional<ToePosition> q = other_on ? in.other_toe_at_strike : std::nullopt;
    if (q && dd > 0) {
      // The own toe at the end seen from the other toe at its strike, split along the stride and
      // across it.
      const ToePosition w{(*b)[0] - (*q)[0], (*b)[1] - (*q)[1], (*b)[2] - (*q)[2]};
      const double along = (d[0] * w[0] + d[1] * w[1] + d[2] * w[2]) / dd;
      double length = 0;
      double width = 0;
      for (size_t c = 0; c < 3; ++c) {
        length += (d[c] * along) * (d[c] * along);
        width += (w[c] - d[c] * along) * (w[c] - d[c] * along);
      }
      p[P::kStepLength] = std::sqrt(length);
      p[P::kStepWidth] = std::sqrt(width);
    }
  }
  return p;
}

}  // namespace shell::test
