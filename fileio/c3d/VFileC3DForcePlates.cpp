// The force-plate side of the C3D reader: the FORCE_PLATFORM group says which analogue channels
// belong to which plate, where the plate lies and how its channels become a force and a moment.
// Types 2 (three forces, three moments), 3 (four three-component sensors, eight channels) and 4
// (six channels through a 6 x 6 calibration matrix) are computed; other types report zero force
// and moment.

#include <algorithm>
#include <cmath>

#include "fileio/c3d/VC3DParameterSection.h"
#include "fileio/c3d/VFileC3D.h"

namespace {

C3Vector Cross(const C3Vector& a, const C3Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double SquaredLength(const C3Vector& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

C3Vector Scaled(const C3Vector& v, double factor) {
  return {v.x * factor, v.y * factor, v.z * factor};
}

// Plate axes in laboratory coordinates from its corners: X runs from the side of corners 2 and 3
// to that of 1 and 4, Y from the side of 3 and 4 to that of 1 and 2. The longer of the two is
// kept and the other made perpendicular.
C3Matrix AxesFromCorners(const std::array<double, 12>& c) {
  auto corner = [&](int i) { return C3Vector(c[3 * i], c[3 * i + 1], c[3 * i + 2]); };
  const C3Vector c1 = corner(0), c2 = corner(1), c3 = corner(2), c4 = corner(3);
  C3Vector x(c1.x + c4.x - c2.x - c3.x, c1.y + c4.y - c2.y - c3.y, c1.z + c4.z - c2.z - c3.z);
  C3Vector y(c1.x + c2.x - c3.x - c4.x, c1.y + c2.y - c3.y - c4.y, c1.z + c2.z - c3.z - c4.z);
  C3Vector z(0.0, 0.0, 1.0);
  const double xx = SquaredLength(x);
  const double yy = SquaredLength(y);
  if (xx > 0.0 && yy > 0.0) {
    z = Cross(x, y);
    if (xx > yy) {
      y = Cross(z, x);
    } else {
      x = Cross(y, z);
    }
    x = Scaled(x, 1.0 / std::sqrt(SquaredLength(x)));
    y = Scaled(y, 1.0 / std::sqrt(SquaredLength(y)));
    z = Scaled(z, 1.0 / std::sqrt(SquaredLength(z)));
  }
  return C3Matrix(x, y, z, C3Vector());
}

}  // namespace

void VFileC3D::ReadForcePlates(const VC3DParameterSection& section) {
  const VC3DGroup* group = section.FindGroup("FORCE_PLATFORM");
  if (group == nullptr) return;
  // The zero ranges are handed on to the plates by the import; the reader does not use them.
  if (const VC3DParameter* zero = group->FindParameter("ZERO")) {
    zeroStart_ = static_cast<uint16_t>(zero->GetInt(0));
    zeroEnd_ = static_cast<uint16_t>(zero->GetInt(1));
  }
  forcePlateCount_ = static_cast<uint16_t>(std::max(0, [&] {
    const VC3DParameter* used = group->FindParameter("USED");
    return used != nullptr ? used->GetInt(0) : 0;
  }()));
  if (forcePlateCount_ == 0) return;

  const VC3DParameter* types = group->FindParameter("TYPE");
  const VC3DParameter* calibration = group->FindParameter("CAL_MATRIX");
  const VC3DParameter* corners = group->FindParameter("CORNERS");
  const VC3DParameter* origins = group->FindParameter("ORIGIN");
  const VC3DParameter* channel_numbers = group->FindParameter("CHANNEL");
  // A single plate's TYPE may be stored without dimensions: it then holds one element.
  const int32_t type_count = types == nullptr             ? 0
                             : types->dimensionCount == 0 ? types->elementCount
                                                          : types->GetDimension(0);
  auto plate_type = [&](int32_t f) { return f < type_count ? types->GetInt(f) : 0; };
  auto number = [](const VC3DParameter* p, int32_t i) {
    return p != nullptr ? p->GetNumber(i) : 0.0;
  };

  // One count of inputs per plate indexes CHANNEL for every plate: 8 as soon as one plate has
  // four three-component sensors.
  int32_t inputs = 6;
  for (int32_t f = 0; f < std::min<int32_t>(forcePlateCount_, type_count); ++f) {
    if (plate_type(f) == 3) inputs = 8;
  }

  // USED is only a count: the plates are those the file describes, by their channel, corner,
  // origin or type entries. The others are refused, so that a damaged count cannot make every
  // sample compute thousands of plates that are not there.
  auto entries = [](const VC3DParameter* p) { return p != nullptr ? p->elementCount : 0; };
  const int32_t described = std::max(
      {entries(channel_numbers) / inputs, entries(corners) / 12, entries(origins) / 3, type_count});
  if (forcePlateCount_ > described) {
    OnForcePlatesRefused(forcePlateCount_, described);
    forcePlateCount_ = static_cast<uint16_t>(described);
  }
  if (forcePlateCount_ == 0) return;

  forcePlates_.assign(forcePlateCount_, SForceplateData());
  int32_t type4_rank = 0;
  for (int32_t f = 0; f < forcePlateCount_; ++f) {
    SForceplateData& plate = forcePlates_[static_cast<size_t>(f)];
    plate.type = plate_type(f);
    if (plate.type == 4) {
      // CAL_MATRIX is indexed by the plate's rank among the type-4 plates.
      for (int32_t j = 0; j < 6; ++j) {
        for (int32_t k = 0; k < 6; ++k) {
          plate.calibration[static_cast<size_t>(6 * k + j)] =
              static_cast<float>(number(calibration, 36 * type4_rank + 6 * j + k));
        }
      }
      ++type4_rank;
    }
    for (int32_t j = 0; j < 12; ++j)
      plate.corners[static_cast<size_t>(j)] = number(corners, 12 * f + j);
    for (int32_t j = 0; j < 3; ++j)
      plate.origin[static_cast<size_t>(j)] = number(origins, 3 * f + j);
    // Plate origins are held with z at or below the surface; writers differ in the sign they store.
    if (plate.type == 2 || plate.type == 4) {
      if (plate.origin[2] > 0.0) {
        for (double& value : plate.origin) value = -value;
      }
    } else if (plate.type == 3) {
      plate.origin[0] = std::fabs(plate.origin[0]);
      plate.origin[1] = std::fabs(plate.origin[1]);
      plate.origin[2] = -std::fabs(plate.origin[2]);
    }

    plate.used = true;
    for (int32_t i = 0; i < inputs; ++i) {
      const int32_t c =
          channel_numbers != nullptr ? channel_numbers->GetInt(f * inputs + i) - 1 : -1;
      if (c < 0) continue;
      if (c >= analogChannelCount_) {
        plate.used = false;
        continue;
      }
      VAnalogueInfo& channel = channels_[static_cast<size_t>(c)];
      channel.kind = kChannelForcePlate;
      plate.channels[static_cast<size_t>(i)] = static_cast<uint16_t>(c);
      if (i == 0) plate.forceUnit = channel.unit;
      if (i == 3 && (plate.type == 2 || plate.type == 4)) plate.momentUnit = channel.unit;
    }
    if (plate.type == 3) plate.momentUnit = plate.forceUnit + pointUnits_;

    plate.id = OnForcePlate(f + 1, plate.corners, plate.origin, plate.forceUnit, plate.momentUnit,
                            pointUnits_);
    plate.axes = AxesFromCorners(plate.corners);
    C3Vector centre;
    for (int i = 0; i < 4; ++i) {
      centre.x += plate.corners[static_cast<size_t>(3 * i)];
      centre.y += plate.corners[static_cast<size_t>(3 * i + 1)];
      centre.z += plate.corners[static_cast<size_t>(3 * i + 2)];
    }
    plate.centre = Scaled(centre, 0.25);
  }
}

void VFileC3D::ComputeForcePlates(uint64_t sample, const float* values) {
  for (const SForceplateData& plate : forcePlates_) {
    if (!plate.used) continue;
    C3Vector rows[3];
    ComputeForcePlate(plate, values, rows);
    // The fourth row as the product of the axes with a zero row gives it.
    const C3Matrix& axes = plate.axes;
    C3Vector last;
    for (int c = 0; c < 3; ++c) {
      last[c] = 0.0 * axes[0][c] + 0.0 * axes[1][c] + 0.0 * axes[2][c] + axes[3][c];
    }
    OnForcePlateFrame(plate.id, sample, C3Matrix(rows[0], rows[1], rows[2], last));
  }
}

namespace {

// A plate's force, moment and point in its own axes from the values of its inputs.
void PlateParts(const VFileC3D::SForceplateData& plate, const double (&a)[8], C3Vector& force,
                C3Vector& moment, C3Vector& point) {
  switch (plate.type) {
    case 2:
      force = C3Vector(a[0], a[1], a[2]);
      moment = C3Vector(a[3], a[4], a[5]);
      point = C3Vector(plate.origin[0], plate.origin[1], plate.origin[2]);
      break;
    case 4: {
      double out[6];
      for (size_t row = 0; row < 6; ++row) {
        double sum = 0.0;
        for (size_t column = 0; column < 6; ++column) {
          sum += static_cast<double>(plate.calibration[6 * row + column]) * a[column];
        }
        out[row] = sum;
      }
      force = C3Vector(out[0], out[1], out[2]);
      moment = C3Vector(out[3], out[4], out[5]);
      point = C3Vector(plate.origin[0], plate.origin[1], plate.origin[2]);
      break;
    }
    case 3: {
      const double ox = plate.origin[0];
      const double oy = plate.origin[1];
      const double oz = plate.origin[2];
      force = C3Vector(a[0] + a[1], a[2] + a[3], a[4] + a[5] + a[6] + a[7]);
      moment = C3Vector(oy * (a[4] + a[5] - a[6] - a[7]) + oz * force.y,
                        ox * (a[5] + a[6] - a[4] - a[7]) - oz * force.x,
                        ox * (a[2] - a[3]) + oy * (a[1] - a[0]));
      point = C3Vector(0.0, 0.0, oz);
      break;
    }
    default:
      force = moment = point = C3Vector();
      break;
  }
}

// The first three rows of the plate's axes, taken out of the matrix once.
struct Axes {
  double m[3][3];
  explicit Axes(const C3Matrix& axes) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m[r][c] = axes[r][c];
    }
  }
  // A row turned into the laboratory's axes, as plate.axes * C3Matrix(row, ...) gives it.
  [[gnu::always_inline]] C3Vector Turn(const C3Vector& v) const {
    return C3Vector(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
                    v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                    v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
  }
};

}  // namespace

void VFileC3D::ComputeForcePlate(const SForceplateData& plate, const float* values,
                                 C3Vector (&rows)[3]) {
  double a[8];
  for (size_t i = 0; i < 8; ++i) a[i] = values[plate.channels[i]];
  C3Vector force, moment, point;
  PlateParts(plate, a, force, moment, point);
  const Axes axes(plate.axes);
  rows[0] = axes.Turn(force);
  rows[1] = axes.Turn(moment);
  // The reference point is given from the plate's centre.
  const C3Vector turned = axes.Turn(point);
  const C3Vector& centre = plate.centre;
  rows[2] = C3Vector(centre.x - turned.x, centre.y - turned.y, centre.z - turned.z);
}

namespace {

using Double4 = double __attribute__((vector_size(32)));
using Float4 = float __attribute__((vector_size(16)));

// Numbers turned into base units as VUnit::ToBase turns them (divided by the unit's scale, its
// offset added; a scale of 1 divides by nothing, as a number divided by 1 is the number), then
// made floats.
struct ToBaseFloats {
  Double4 scale;
  Double4 offset;
  bool divide;
  explicit ToBaseFloats(const VFileC3D::SUnitScale& unit)
      : scale{unit.scale, unit.scale, unit.scale, unit.scale},
        offset{unit.offset, unit.offset, unit.offset, unit.offset},
        divide(unit.scale != 1.0) {}
  [[gnu::always_inline]] Float4 operator()(const Double4& v) const {
    return __builtin_convertvector((divide ? v / scale : v) + offset, Float4);
  }
};

// Four samples' force and moment in the plate's own axes, turned into the laboratory's axes and
// base units, written six floats a sample for the first `valid` of the four.
struct FourWriter {
  Double4 m[3][3];
  ToBaseFloats force_unit;
  ToBaseFloats moment_unit;
  FourWriter(const double (&axes)[3][3], const VFileC3D::SUnitScale& force,
             const VFileC3D::SUnitScale& moment)
      : force_unit(force), moment_unit(moment) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m[r][c] = Double4{axes[r][c], axes[r][c], axes[r][c], axes[r][c]};
    }
  }
  // The row as plate.axes * C3Matrix(row, ...) turns it: x * m[0][c] + y * m[1][c] + z * m[2][c].
  [[gnu::always_inline]] void Turn(const Double4& x, const Double4& y, const Double4& z,
                                   Double4 (&out)[3]) const {
    for (int c = 0; c < 3; ++c) out[c] = x * m[0][c] + y * m[1][c] + z * m[2][c];
  }
  [[gnu::always_inline]] void Write(float* out, size_t valid, const Double4& fx, const Double4& fy,
                                    const Double4& fz, const Double4& mx, const Double4& my,
                                    const Double4& mz) const {
    Double4 force[3], moment[3];
    Turn(fx, fy, fz, force);
    Turn(mx, my, mz, moment);
    Float4 parts[6];
    for (int c = 0; c < 3; ++c) {
      parts[c] = force_unit(force[c]);
      parts[3 + c] = moment_unit(moment[c]);
    }
    for (size_t k = 0; k < valid; ++k) {
      for (int c = 0; c < 6; ++c) out[6 * k + static_cast<size_t>(c)] = parts[c][k];
    }
  }
};

}  // namespace

// One loop for each kind of plate, four samples at a time, in wider registers where the processor
// has them. Each lane computes as one sample alone would, every sum and product in the order of
// PlateParts and Axes::Turn: no product is fused with a sum (the widths taken have no fused
// multiply-add), so every width gives the same bits.
#if defined(__x86_64__)
[[gnu::target_clones("avx2", "default")]]
#endif
void VFileC3D::ComputeForcePlateRun(const SForceplateData& plate, const float* samples,
                                    size_t stride, size_t count, const SUnitScale& force_unit,
                                    const SUnitScale& moment_unit, float* out, C3Vector& point) {
  if (count == 0) return;
  const Axes axes(plate.axes);
  const FourWriter writer(axes.m, force_unit, moment_unit);
  const size_t c0 = plate.channels[0], c1 = plate.channels[1], c2 = plate.channels[2],
               c3 = plate.channels[3], c4 = plate.channels[4], c5 = plate.channels[5],
               c6 = plate.channels[6], c7 = plate.channels[7];
// A channel's four samples as doubles (a macro, as a function handing four doubles back would
// hand them back differently in each clone).
#define SAMPLES_OF(channel)                                                                     \
  __builtin_convertvector((Float4{v[0][channel], v[1][channel], v[2][channel], v[3][channel]}), \
                          Double4)
  for (size_t k = 0; k < count; k += 4) {
    // The last samples past `count` repeat the last one; their results are not written.
    const size_t valid = std::min<size_t>(4, count - k);
    const float* v[4];
    for (size_t i = 0; i < 4; ++i) v[i] = samples + (k + std::min(i, valid - 1)) * stride;
    float* const at = out + 6 * k;
    switch (plate.type) {
      case 2:
        writer.Write(at, valid, SAMPLES_OF(c0), SAMPLES_OF(c1), SAMPLES_OF(c2), SAMPLES_OF(c3),
                     SAMPLES_OF(c4), SAMPLES_OF(c5));
        break;
      case 3: {
        const double ox = plate.origin[0], oy = plate.origin[1], oz = plate.origin[2];
        const Double4 ox4{ox, ox, ox, ox}, oy4{oy, oy, oy, oy}, oz4{oz, oz, oz, oz};
        const Double4 a0 = SAMPLES_OF(c0), a1 = SAMPLES_OF(c1), a2 = SAMPLES_OF(c2),
                      a3 = SAMPLES_OF(c3), a4 = SAMPLES_OF(c4), a5 = SAMPLES_OF(c5),
                      a6 = SAMPLES_OF(c6), a7 = SAMPLES_OF(c7);
        const Double4 fx = a0 + a1, fy = a2 + a3, fz = a4 + a5 + a6 + a7;
        writer.Write(at, valid, fx, fy, fz, oy4 * (a4 + a5 - a6 - a7) + oz4 * fy,
                     ox4 * (a5 + a6 - a4 - a7) - oz4 * fx, ox4 * (a2 - a3) + oy4 * (a1 - a0));
        break;
      }
      case 4: {
        const Double4 a[6] = {SAMPLES_OF(c0), SAMPLES_OF(c1), SAMPLES_OF(c2),
                              SAMPLES_OF(c3), SAMPLES_OF(c4), SAMPLES_OF(c5)};
        Double4 rows[6];
        for (size_t row = 0; row < 6; ++row) {
          Double4 sum{0.0, 0.0, 0.0, 0.0};
          for (size_t column = 0; column < 6; ++column) {
            const double factor = static_cast<double>(plate.calibration[6 * row + column]);
            sum += Double4{factor, factor, factor, factor} * a[column];
          }
          rows[row] = sum;
        }
        writer.Write(at, valid, rows[0], rows[1], rows[2], rows[3], rows[4], rows[5]);
        break;
      }
      default: {
        // Other kinds report neither force nor moment; PlateParts says what they give.
        Double4 parts[6];
        for (size_t i = 0; i < 4; ++i) {
          double a[8];
          for (size_t c = 0; c < 8; ++c) a[c] = v[i][plate.channels[c]];
          C3Vector force, moment, own_point;
          PlateParts(plate, a, force, moment, own_point);
          const double values[6] = {force.x, force.y, force.z, moment.x, moment.y, moment.z};
          for (size_t c = 0; c < 6; ++c) parts[c][i] = values[c];
        }
        writer.Write(at, valid, parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
        break;
      }
    }
  }
#undef SAMPLES_OF
  double a[8];
  const float* last = samples + (count - 1) * stride;
  for (size_t i = 0; i < 8; ++i) a[i] = last[plate.channels[i]];
  C3Vector force, moment, own_point;
  PlateParts(plate, a, force, moment, own_point);
  const C3Vector turned = axes.Turn(own_point);
  const C3Vector& centre = plate.centre;
  point = C3Vector(centre.x - turned.x, centre.y - turned.y, centre.z - turned.z);
}
