#include "datamodel/VDataTimeForcePlate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <stdexcept>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDocumentDataServices.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VZeroValue.h"
#include "foundation/C3VectorMath.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "prefstore/VPreferences.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

using c3math::Add;
using c3math::Cross;
using c3math::Dot;
using c3math::Scaled;
using c3math::Subtract;

using V3Vector = VDataTimeForcePlate::V3Vector;

V3Vector ToFloats(const C3Vector& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

C3Vector ToVector(const V3Vector& v) {
  return C3Vector(static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
}

// A force with no part along the plate's normal puts no pressure on it.
constexpr double kNoNormalForce = 2.220446049250313e-16;
// Plate sides shorter than this (squared, in m²) give no normal.
constexpr double kDegenerateSide = 1e-8;

}  // namespace

VDataTimeForcePlate::VDataTimeForcePlate()
    : force_unit_(VUnitManager::GetDefaultUnit()), moment_unit_(VUnitManager::GetDefaultUnit()) {}

VDataTimeForcePlate::VDataTimeForcePlate(int32_t frame_count, const VVector& corner0,
                                         const VVector& corner1, const VVector& corner2,
                                         const VVector& corner3)
    : corners_{corner0, corner1, corner2, corner3},
      force_unit_(VUnitManager::GetDefaultUnit()),
      moment_unit_(VUnitManager::GetDefaultUnit()) {
  ComputeBounds();
  GrowStorage(static_cast<size_t>(std::max(frame_count, 0)), false);
}

VDataTimeForcePlate::~VDataTimeForcePlate() = default;

void VDataTimeForcePlate::SetCorners(const VVector& corner0, const VVector& corner1,
                                     const VVector& corner2, const VVector& corner3) {
  corners_ = {corner0, corner1, corner2, corner3};
  ComputeBounds();
  centre_ = VVector();
  normal_ = VVector();
  centre_of_pressure_ = VVector();
}

VVisual* VDataTimeForcePlate::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind != kViewWorkspace || !parent)
    return VDataTimeVectorTriple::CreateVisual(view_kind, parent);
  return VDocumentDataServices::Get().CreateForcePlateVisual(*this, parent);
}

VRef<VDataBarElement> VDataTimeForcePlate::CreateInstance() const {
  return MakeRef<VDataTimeForcePlate>();
}

// --- corners

const VVector& VDataTimeForcePlate::GetCorner(int32_t i) const {
  return corners_[i >= 0 && i <= 3 ? static_cast<size_t>(i) : 0];
}

void VDataTimeForcePlate::ComputeBounds() {
  bounds_[0] = bounds_[1] = corners_[0].x;
  bounds_[2] = bounds_[3] = corners_[0].y;
  for (const VVector& corner : corners_) {
    bounds_[0] = std::min(bounds_[0], corner.x);
    bounds_[1] = std::max(bounds_[1], corner.x);
    bounds_[2] = std::min(bounds_[2], corner.y);
    bounds_[3] = std::max(bounds_[3], corner.y);
  }
}

bool VDataTimeForcePlate::ContainsPoint(double x, double y) const {
  return bounds_[0] <= x && x <= bounds_[1] && bounds_[2] <= y && y <= bounds_[3];
}

// --- storage

void VDataTimeForcePlate::GrowStorage(size_t size, bool deviations) {
  // Frames past the storage answer as without value, so the storage follows the frames set,
  // not the count a record states.
  if (forces_.size() < size) {
    forces_.resize(size);
    moments_.resize(size);
  }
  if (deviations && force_deviations_.size() < size) {
    force_deviations_.resize(size);
    moment_deviations_.resize(size);
  }
}

void VDataTimeForcePlate::AppendValue(std::unique_ptr<VType> value,
                                      std::unique_ptr<VType> deviation) {
  SetValueAt(GetValueCount(), std::move(value), std::move(deviation));
}

void VDataTimeForcePlate::SetValueAt(int32_t index, std::unique_ptr<VType> value,
                                     std::unique_ptr<VType> deviation) {
  if (index < 0) throw std::invalid_argument("negative frame index");
  const size_t at = static_cast<size_t>(index);
  const auto* triple = dynamic_cast<const VVectorTriple*>(value.get());
  GrowStorage(at + 1, triple && deviation);
  if (triple && triple->IsSet()) {
    forces_[at] = ToFloats(triple->GetAt(0).GetVector());
    moments_[at] = ToFloats(triple->GetAt(1).GetVector());
    point_ = triple->GetAt(2);
    force_unit_ = triple->GetAt(0).GetUnit();
    moment_unit_ = triple->GetAt(1).GetUnit();
  } else {
    forces_[at].reset();
    moments_[at].reset();
  }
  if (triple && deviation) {
    SetHasDeviations(true);
    const auto* spread = dynamic_cast<const VVectorTriple*>(deviation.get());
    if (spread && spread->IsSet()) {
      force_deviations_[at] = ToFloats(spread->GetAt(0).GetVector());
      moment_deviations_[at] = ToFloats(spread->GetAt(1).GetVector());
      deviation_point_ = spread->GetAt(2);
    } else {
      force_deviations_[at].reset();
      moment_deviations_[at].reset();
    }
  }
  if (index >= GetValueCount()) SetCount(index + 1);
}

void VDataTimeForcePlate::ReserveFrames(size_t count) {
  forces_.reserve(count);
  moments_.reserve(count);
  force_deviations_.reserve(count);
  moment_deviations_.reserve(count);
}

void VDataTimeForcePlate::StoreFrame(int32_t index, const C3Vector& force, VUnit* force_unit,
                                     const C3Vector& moment, VUnit* moment_unit,
                                     const C3Vector& point, VUnit* point_unit) {
  if (index < 0) throw std::invalid_argument("negative frame index");
  const size_t at = static_cast<size_t>(index);
  GrowStorage(at + 1, false);
  forces_[at] = ToFloats(force);
  moments_[at] = ToFloats(moment);
  point_ = VVector(point, point_unit);
  force_unit_ = force_unit;
  moment_unit_ = moment_unit;
  if (index >= GetValueCount()) SetCount(index + 1);
}

void VDataTimeForcePlate::StoreFrames(int32_t first, const double* forces, VUnit* force_unit,
                                      const double* moments, VUnit* moment_unit, size_t count,
                                      const C3Vector& point, VUnit* point_unit) {
  if (count == 0) return;
  if (first < 0) throw std::invalid_argument("negative frame index");
  const size_t start = static_cast<size_t>(first);
  GrowStorage(start + count, false);
  for (size_t i = 0; i < count; ++i) {
    const double* f = forces + 3 * i;
    const double* m = moments + 3 * i;
    forces_[start + i] = ToFloats(C3Vector(f[0], f[1], f[2]));
    moments_[start + i] = ToFloats(C3Vector(m[0], m[1], m[2]));
  }
  point_ = VVector(point, point_unit);
  force_unit_ = force_unit;
  moment_unit_ = moment_unit;
  const int32_t stored = static_cast<int32_t>(start + count);
  if (stored > GetValueCount()) SetCount(stored);
}

const VType& VDataTimeForcePlate::GetValueAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= forces_.size() ||
      !forces_[static_cast<size_t>(index)])
    return VTypeRegistry::Instance().GetNoValue();
  const size_t at = static_cast<size_t>(index);
  const C3Vector moment = moments_[at] ? ToVector(*moments_[at]) : C3Vector();
  value_result_ = VVectorTriple(VVector(ToVector(*forces_[at]), force_unit_),
                                VVector(moment, moment_unit_), point_);
  return value_result_;
}

const VType& VDataTimeForcePlate::GetDeviationAt(int32_t index) const {
  if (GetIgnoreStdev()) return VTypeRegistry::Instance().GetZeroValue();
  if (index < 0 || static_cast<size_t>(index) >= forces_.size())
    throw std::invalid_argument("deviation index past the frames held");
  const size_t at = static_cast<size_t>(index);
  // Deviations are held up to the last frame given one.
  if (at >= force_deviations_.size() || !force_deviations_[at])
    return VTypeRegistry::Instance().GetNoValue();
  const C3Vector moment = moment_deviations_[at] ? ToVector(*moment_deviations_[at]) : C3Vector();
  deviation_result_ = VVectorTriple(VVector(ToVector(*force_deviations_[at]), force_unit_),
                                    VVector(moment, moment_unit_), deviation_point_);
  return deviation_result_;
}

void VDataTimeForcePlate::ClearValues() {
  VDataTimeVectorTriple::ClearValues();
  forces_.clear();
  moments_.clear();
  force_deviations_.clear();
  moment_deviations_.clear();
  contacts_.clear();
}

// --- frames and times

int32_t VDataTimeForcePlate::FrameOfTime(double time) const {
  const VUnit* unit = GetTimeUnit();
  // A time made from a frame maps back onto that frame, whatever the rounding on the way.
  const double position = std::trunc(unit ? unit->FromBaseRounded(time) : time);
  if (!(position > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(position < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(position);
}

double VDataTimeForcePlate::TimeOfFrame(int32_t frame) const {
  const VUnit* unit = GetTimeUnit();
  return unit ? unit->ToBase(static_cast<double>(frame)) : static_cast<double>(frame);
}

void VDataTimeForcePlate::ClearFrames(int32_t from, int32_t to) {
  const int32_t end = std::min(to, static_cast<int32_t>(forces_.size()));
  for (int32_t frame = std::max(from, 0); frame < end; ++frame) {
    forces_[static_cast<size_t>(frame)].reset();
    moments_[static_cast<size_t>(frame)].reset();
  }
}

bool VDataTimeForcePlate::ContactDetectionAvailable() const {
  return !VDataModelServices::Get().IsViewer();
}

// --- offset and contacts

void VDataTimeForcePlate::SetZeroWindow(uint32_t a, uint32_t b) {
  zero_end_ = b;
  zero_start_ = std::min(a, b);
  zeroed_ = false;
  RemoveOffset();
  DetectContacts();
}

void VDataTimeForcePlate::RemoveOffset() {
  if (zeroed_) return;
  const int64_t count = std::min<int64_t>(GetValueCount(), static_cast<int64_t>(forces_.size()));
  int64_t i = std::max<int64_t>(FrameOfTime(GetRange().GetMinimum()), 0);
  while (i < count && !forces_[static_cast<size_t>(i)]) ++i;
  if (i >= count) return;
  // The window counts from the first frame with a value, so that frames recorded before the
  // plate was sampled do not shift it.
  const int64_t window_first = i + zero_start_;
  if (window_first >= count) return;
  const int64_t window_last = std::min<int64_t>(i + zero_end_, count - 1);
  if (window_last <= window_first) return;
  float force_sum[3] = {0.0f, 0.0f, 0.0f};
  float moment_sum[3] = {0.0f, 0.0f, 0.0f};
  int32_t k = 0;
  for (int64_t frame = window_first; frame <= window_last; ++frame) {
    const size_t at = static_cast<size_t>(frame);
    if (!forces_[at]) continue;
    const V3Vector& f = *forces_[at];
    force_sum[0] += f.x;
    force_sum[1] += f.y;
    force_sum[2] += f.z;
    if (moments_[at]) {
      const V3Vector& m = *moments_[at];
      moment_sum[0] += m.x;
      moment_sum[1] += m.y;
      moment_sum[2] += m.z;
    }
    ++k;
  }
  if (k > 0) {
    const float inverse = 1.0f / static_cast<float>(k);
    const V3Vector force_mean{force_sum[0] * inverse, force_sum[1] * inverse,
                              force_sum[2] * inverse};
    const V3Vector moment_mean{moment_sum[0] * inverse, moment_sum[1] * inverse,
                               moment_sum[2] * inverse};
    for (size_t at = 0; at < forces_.size(); ++at) {
      if (!forces_[at]) continue;
      V3Vector& f = *forces_[at];
      f.x -= force_mean.x;
      f.y -= force_mean.y;
      f.z -= force_mean.z;
      if (!moments_[at]) continue;
      V3Vector& m = *moments_[at];
      m.x -= moment_mean.x;
      m.y -= moment_mean.y;
      m.z -= moment_mean.z;
    }
  }
  zeroed_ = true;
}

void VDataTimeForcePlate::DetectContacts() {
  contacts_.clear();
  if (!ContactDetectionAvailable()) return;
  const VPreferences& preferences = VPreferences::Instance();
  const double threshold = static_cast<double>(preferences.force_plate_threshold);
  const int32_t first = std::max(FrameOfTime(GetRange().GetMinimum()), 0);
  const int32_t end =
      std::min(FrameOfTime(GetRange().GetMaximum()), static_cast<int32_t>(forces_.size()));
  const bool clearing = preferences.save_active_fp != 0 && !HasDeviation();
  VUnit* seconds = VUnitManager::Instance().FindUnit("s");

  const auto close = [&](int32_t opened, int32_t frame) {
    const double t0 = TimeOfFrame(opened);
    const double t1 = TimeOfFrame(frame);
    if (t1 - t0 > kMinimumContact) contacts_.emplace_back(t0, t1, seconds);
  };
  // Whether a force's squared magnitude reaches the threshold, as its square root compared with
  // the threshold decides: far enough from the threshold's square the square decides alone, and
  // near it (or for a threshold of no size, or not a number) the root is taken.
  const bool by_square = threshold > 0.0 && std::isfinite(threshold);
  const double square = threshold * threshold;
  const double surely_above = square * (1.0 + 1e-9);
  const double surely_below = square * (1.0 - 1e-9);
  const auto reaches = [&](double squared) {
    if (by_square) {
      if (squared > surely_above) return true;
      if (squared < surely_below) return false;
    }
    return std::sqrt(squared) >= threshold;
  };
  int32_t opened = -1;
  int32_t previous_end = first;
  for (int32_t frame = first; frame < end; ++frame) {
    const Entry& force = forces_[static_cast<size_t>(frame)];
    const bool loaded = force && reaches(static_cast<double>(force->x) * force->x +
                                         static_cast<double>(force->y) * force->y +
                                         static_cast<double>(force->z) * force->z);
    if (loaded) {
      if (opened >= 0) continue;
      opened = frame;
      if (clearing) ClearFrames(previous_end, frame);
    } else if (opened >= 0) {
      close(opened, frame);
      opened = -1;
      previous_end = frame;
    }
  }
  if (opened >= 0) {
    close(opened, end);
  } else if (clearing) {
    ClearFrames(previous_end, end);
  }
}

bool VDataTimeForcePlate::HasContactIn(const VRange& range) const {
  if (!range.IsSet()) return false;
  const double wanted = kContactCover * (range.GetMaximum() - range.GetMinimum());
  for (const VRange& contact : contacts_) {
    const double from = std::max(contact.GetMinimum(), range.GetMinimum());
    const double to = std::min(contact.GetMaximum(), range.GetMaximum());
    if (to > from && to - from > wanted) return true;
  }
  return false;
}

void VDataTimeForcePlate::GetWriteRange(int32_t& first, int32_t& last) const {
  if (!ContactDetectionAvailable() || contacts_.empty()) return;
  if (VPreferences::Instance().save_active_fp == 0) return;
  last = std::min(FrameOfTime(contacts_.back().GetMaximum()), GetValueCount());
  first = std::min(FrameOfTime(contacts_.front().GetMinimum()), last);
}

bool VDataTimeForcePlate::IsAssignedToContext(int32_t plate_number, const std::string& node_file,
                                              const std::string& context_name) {
  IDataManagementControl* control = IDataManagementControl::Get();
  if (node_file.empty() || !control) return true;
  char field[16];
  std::snprintf(field, sizeof field, "FP%d", plate_number);
  const std::optional<std::string> answer =
      control->GetDiscreteDataFromPath(node_file, "TRIAL_INFO", field);
  if (!answer) return true;
  if (*answer == "TSK_FPA") return true;
  if (*answer == "TSK_FPL") return context_name.starts_with('L');
  if (*answer == "TSK_FPR") return context_name.starts_with('R');
  return false;
}

// --- geometry

const VVector& VDataTimeForcePlate::ComputeCentreOfPressure(const VVectorTriple& value) {
  if (!centre_.IsSet() || !normal_.IsSet()) {
    const bool corners_set = std::all_of(corners_.begin(), corners_.end(),
                                         [](const VVector& corner) { return corner.IsSet(); });
    if (corners_set) {
      const C3Vector& c0 = corners_[0];
      const C3Vector& c1 = corners_[1];
      const C3Vector& c2 = corners_[2];
      const C3Vector& c3 = corners_[3];
      centre_ = VVector(Scaled(Add(Add(c0, c1), Add(c2, c3)), 0.25), corners_[0].GetUnit());
      const C3Vector a = Subtract(Add(Subtract(c0, c1), c3), c2);
      const C3Vector b = Subtract(Subtract(Add(c1, c0), c3), c2);
      const C3Vector n = Cross(a, b);
      // Parallel sides give no surface either: normalising their cross product is not defined.
      if (Dot(a, a) > kDegenerateSide && Dot(b, b) > kDegenerateSide && Dot(n, n) > 0.0) {
        C3Vector unit_normal = n;
        unit_normal.Normalise();
        normal_ = VVector(unit_normal);
      }
    }
  }
  if (!centre_.IsSet()) {
    centre_of_pressure_ = VVector();
    return centre_of_pressure_;
  }
  const C3Vector& force = value.GetAt(0).GetVector();
  const C3Vector& moment = value.GetAt(1).GetVector();
  const C3Vector& origin = value.GetAt(2).GetVector();
  centre_of_pressure_ = centre_;
  if (force == C3Vector() || !normal_.IsSet()) return centre_of_pressure_;
  const C3Vector& n = normal_.GetVector();
  const double normal_force = Dot(n, force);
  // No pressure on the surface: the moment alone places no point, and adding it undivided
  // would put the point anywhere (metres from newton metres).
  if (!(std::fabs(normal_force) > kNoNormalForce)) return centre_of_pressure_;
  const C3Vector d = Subtract(centre_.GetVector(), origin);
  const C3Vector moment_about_centre = Subtract(moment, Cross(d, force));
  const C3Vector offset = Scaled(Cross(n, moment_about_centre), 1.0 / normal_force);
  centre_of_pressure_.SetVector(Add(centre_.GetVector(), offset));
  return centre_of_pressure_;
}

void VDataTimeForcePlate::SetPointToCentre() {
  const bool any = std::any_of(forces_.begin(), forces_.end(),
                               [](const Entry& force) { return force.has_value(); });
  if (!any) return;
  C3Vector sum;
  for (const VVector& corner : corners_) sum = Add(sum, corner.GetVector());
  point_ = VVector(Scaled(sum, 0.25), corners_[0].GetUnit());
}

// --- menu

void VDataTimeForcePlate::BuildContextMenu(plat::menu::Menu& menu) {
  if (!HasOpenReport()) return;
  for (int32_t frame = 0; frame < GetValueCount(); ++frame) {
    const VType& value = GetValueAt(frame);
    if (!value.IsSet()) continue;
    AppendShowObjectItem(menu, false);
    const VPreferences::ValueUnits units{value.GetTypeName(), value.GetUnit(0), value.GetUnit(0),
                                         value.GetUnit(1)};
    VPreferences::Instance().AppendComponentsMenu(menu, units, std::string());
    return;
  }
}

// --- record

void VDataTimeForcePlate::Write(VObjectStreamer& stream) {
  stream.WriteByte(kPlateRecordVersion);
  VDataTimeVectorTriple::Write(stream);
  stream.WriteBool(zeroed_ ? 1 : 0);
  for (const size_t corner : {2u, 1u, 3u, 0u}) corners_[corner].Write(stream);
  stream.WriteUInt(zero_start_);
  stream.WriteUInt(zero_end_);
}

namespace {

// The bytes of one frame's block at most: its flag, force, moment and point.
constexpr size_t kMostBlockBytes = 1 + 9 * sizeof(float);

// A float of the record as the value's double gives it.
float Narrowed(float value) { return static_cast<float>(static_cast<double>(value)); }

char* PutFloats(char* at, const V3Vector& v) {
  const float floats[3] = {Narrowed(v.x), Narrowed(v.y), Narrowed(v.z)};
  std::memcpy(at, floats, sizeof floats);
  return at + sizeof floats;
}

// One frame's value or deviation block as the triple series writes it: a set flag, force and
// moment (zero when the frame has none), and the point where the frame carries it.
char* PutBlock(char* at, const std::optional<V3Vector>& force,
               const std::optional<V3Vector>& moment, const VVector* point) {
  if (!force) {
    *at++ = 'F';
    return at;
  }
  *at++ = 'T';
  at = PutFloats(at, *force);
  at = PutFloats(at, moment ? *moment : V3Vector{});
  if (point) {
    at = PutFloats(at, ToFloats(point->GetVector()));
  }
  return at;
}

size_t BlockBytes(bool set, bool with_point) {
  return set ? 1 + 6 * sizeof(float) + (with_point ? 3 * sizeof(float) : 0) : 1;
}

V3Vector TakeFloats(const char*& at) {
  float floats[3];
  std::memcpy(floats, at, sizeof floats);
  at += sizeof floats;
  return {Narrowed(floats[0]), Narrowed(floats[1]), Narrowed(floats[2])};
}

}  // namespace

void VDataTimeForcePlate::WriteFrames(VObjectStreamer& stream, int32_t first, int32_t last,
                                      bool deviations) {
  // A frame past the arrays, or without a force, has no value (GetValueAt, GetDeviationAt).
  const auto entry = [](const std::vector<Entry>& entries, size_t at) -> const Entry& {
    static const Entry kNone;
    return at < entries.size() ? entries[at] : kNone;
  };
  const size_t begin = static_cast<size_t>(first);
  const size_t end = static_cast<size_t>(last);
  if (stream.IsByteCounter()) {
    size_t bytes = 0;
    for (size_t at = begin; at < end; ++at) {
      bytes += BlockBytes(entry(forces_, at).has_value(), at == begin);
      if (deviations) bytes += BlockBytes(entry(force_deviations_, at).has_value(), at == begin);
    }
    stream.WriteBytes(nullptr, bytes);
    return;
  }
  constexpr size_t kFramesAtOnce = 512;
  std::array<char, kFramesAtOnce * 2 * kMostBlockBytes> block;
  size_t at = begin;
  while (at < end) {
    char* out = block.data();
    for (const size_t stop = std::min(end, at + kFramesAtOnce); at < stop; ++at) {
      const bool with_point = at == begin;
      out = PutBlock(out, entry(forces_, at), entry(moments_, at), with_point ? &point_ : nullptr);
      if (deviations) {
        out = PutBlock(out, entry(force_deviations_, at), entry(moment_deviations_, at),
                       with_point ? &deviation_point_ : nullptr);
      }
    }
    stream.WriteValues(
        std::span<const char>(block.data(), static_cast<size_t>(out - block.data())));
  }
}

void VDataTimeForcePlate::ReadFrames(VObjectStreamer& stream, uint8_t version, int32_t first,
                                     int32_t last, bool deviations, VUnit* const (&units)[3]) {
  // As SetValueAt takes each frame's triple: the point is carried from the frame that held it
  // to those that do not, and the plate keeps the one of the last frame set.
  struct Side {
    std::vector<Entry>& forces;
    std::vector<Entry>& moments;
    C3Vector point;
    bool any = false;
  };
  Side value{forces_, moments_, C3Vector(), false};
  Side spread{force_deviations_, moment_deviations_, C3Vector(), false};
  const size_t begin = static_cast<size_t>(first);
  const size_t end = static_cast<size_t>(last);
  const auto with_point = [&](size_t at) { return version < 3 || at == begin; };
  // Each frame's block takes at least its flag's byte: where the stream holds that many bytes,
  // the arrays take room for every frame of the record at once. Otherwise they grow with the
  // frames read, so that a count the record does not hold fails at the end of the data instead of
  // sizing a large allocation. Either way the frames are made (without value) a run at a time,
  // just before they are read, while the memory they are made in is at hand.
  if (end > forces_.size() && stream.HoldsBytes(end - begin)) {
    forces_.reserve(end);
    moments_.reserve(end);
    if (deviations) {
      force_deviations_.reserve(end);
      moment_deviations_.reserve(end);
    }
  }
  // A block from the stream's buffer; false, taking nothing, at a flag that is neither 'T' nor
  // 'F'.
  const auto take = [](const char*& bytes, Side& side, size_t at, bool point) {
    const char flag = *bytes;
    if (flag == 'F') {
      ++bytes;
      side.forces[at].reset();
      side.moments[at].reset();
      return true;
    }
    if (flag != 'T') return false;
    ++bytes;
    side.forces[at] = TakeFloats(bytes);
    side.moments[at] = TakeFloats(bytes);
    if (point) {
      const V3Vector p = TakeFloats(bytes);
      side.point =
          C3Vector(static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
    }
    side.any = true;
    return true;
  };
  // A block read value by value: the typed reads fail where the data does.
  const auto read = [&stream](Side& side, size_t at, bool point) {
    bool set = false;
    stream.ReadBool(set);
    if (!set) {
      side.forces[at].reset();
      side.moments[at].reset();
      return;
    }
    side.forces[at] = ToFloats(VDataTimeVectorTriple::ReadVector(stream));
    side.moments[at] = ToFloats(VDataTimeVectorTriple::ReadVector(stream));
    if (point) side.point = VDataTimeVectorTriple::ReadVector(stream);
    side.any = true;
  };
  const size_t frame_bytes = kMostBlockBytes * (deviations ? 2 : 1);
  constexpr size_t kFramesAtOnce = 256;
  size_t at = begin;
  while (at < end) {
    // Near the end of the stream's buffer, as many frames as its bytes surely hold.
    const size_t run = std::min({end - at, kFramesAtOnce, stream.GetBufferedBytes() / frame_bytes});
    GrowStorage(at + std::max<size_t>(run, 1), deviations);
    if (const char* bytes = run > 0 ? stream.PeekBuffered(run * frame_bytes) : nullptr) {
      const char* next = bytes;
      size_t taken = 0;
      for (; taken < run; ++taken, ++at) {
        const char* before = next;
        if (!take(next, value, at, with_point(at)) ||
            (deviations && !take(next, spread, at, with_point(at)))) {
          next = before;
          break;
        }
      }
      stream.ConsumeBuffered(static_cast<size_t>(next - bytes));
      if (taken == run) continue;
    }
    read(value, at, with_point(at));
    if (deviations) read(spread, at, with_point(at));
    ++at;
  }
  if (value.any) {
    point_ = VVector(value.point, units[2]);
    force_unit_ = units[0];
    moment_unit_ = units[1];
  }
  if (deviations && begin < end) {
    SetHasDeviations(true);
    if (spread.any) deviation_point_ = VVector(spread.point, units[2]);
  }
  if (last > GetValueCount()) SetCount(last);
}

void VDataTimeForcePlate::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kPlateRecordVersion) stream.FailUnknownVersion(version);
  forces_.clear();
  moments_.clear();
  force_deviations_.clear();
  moment_deviations_.clear();
  // Frames the record did not carry are frames without value.
  VDataTimeVectorTriple::Read(stream);
  bool zeroed = false;
  stream.ReadBool(zeroed);
  zeroed_ = zeroed;
  for (const size_t corner : {2u, 1u, 3u, 0u}) corners_[corner].Read(stream);
  stream.ReadUInt(zero_start_);
  stream.ReadUInt(zero_end_);
  centre_ = VVector();
  normal_ = VVector();
  ComputeBounds();
  DetectContacts();
}
