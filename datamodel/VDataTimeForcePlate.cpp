#include "datamodel/VDataTimeForcePlate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <type_traits>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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

// Lengthens `frames` to `size` where shorter, the frames added all zero bytes: without value.
template <typename Frames>
void GrowWithoutValue(Frames& frames, size_t size) {
  const size_t had = frames.size();
  if (had >= size) return;
  frames.resize(size);
  std::memset(static_cast<void*>(frames.data() + had), 0, (size - had) * sizeof(frames[0]));
}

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
  GrowStorage(0, static_cast<size_t>(std::max(frame_count, 0)), false);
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

void VDataTimeForcePlate::GrowStorage(size_t from, size_t to, bool deviations) {
  // Frames outside the storage answer as without value, so the storage follows the frames set,
  // not the count or the first frame a record states.
  if (frames_.empty()) {
    held_from_ = from;
  } else if (from < held_from_) {
    const size_t added = held_from_ - from;
    frames_.insert(frames_.begin(), added, Frame{});
    if (!deviations_.empty()) deviations_.insert(deviations_.begin(), added, Frame{});
    held_from_ = from;
  }
  if (to <= held_from_) return;
  GrowWithoutValue(frames_, to - held_from_);
  if (deviations) GrowWithoutValue(deviations_, to - held_from_);
}

int32_t VDataTimeForcePlate::FirstHeld() const {
  return static_cast<int32_t>(std::min<size_t>(held_from_, std::numeric_limits<int32_t>::max()));
}

const VDataTimeForcePlate::Frame* VDataTimeForcePlate::HeldAt(const Frames& frames,
                                                              int64_t frame) const {
  if (frame < static_cast<int64_t>(held_from_)) return nullptr;
  const size_t at = static_cast<size_t>(frame) - held_from_;
  return at < frames.size() ? &frames[at] : nullptr;
}

void VDataTimeForcePlate::AppendValue(std::unique_ptr<VType> value,
                                      std::unique_ptr<VType> deviation) {
  SetValueAt(GetValueCount(), std::move(value), std::move(deviation));
}

void VDataTimeForcePlate::SetValueAt(int32_t index, std::unique_ptr<VType> value,
                                     std::unique_ptr<VType> deviation) {
  if (index < 0) throw std::invalid_argument("negative frame index");
  FramesChangedOtherwise();
  const size_t at = static_cast<size_t>(index);
  const auto* triple = dynamic_cast<const VVectorTriple*>(value.get());
  GrowStorage(at, at + 1, triple && deviation);
  const size_t held = at - held_from_;
  if (triple && triple->IsSet()) {
    frames_[held] = {ToFloats(triple->GetAt(0).GetVector()), ToFloats(triple->GetAt(1).GetVector()),
                     true};
    point_ = triple->GetAt(2);
    force_unit_ = triple->GetAt(0).GetUnit();
    moment_unit_ = triple->GetAt(1).GetUnit();
  } else {
    frames_[held] = Frame{};
  }
  if (triple && deviation) {
    SetHasDeviations(true);
    const auto* spread = dynamic_cast<const VVectorTriple*>(deviation.get());
    if (spread && spread->IsSet()) {
      deviations_[held] = {ToFloats(spread->GetAt(0).GetVector()),
                           ToFloats(spread->GetAt(1).GetVector()), true};
      deviation_point_ = spread->GetAt(2);
    } else {
      deviations_[held] = Frame{};
    }
  }
  if (index >= GetValueCount()) SetCount(index + 1);
}

void VDataTimeForcePlate::ReserveFrames(size_t count) {
  frames_.reserve(count);
  deviations_.reserve(count);
}

void VDataTimeForcePlate::StoreFrame(int32_t index, const C3Vector& force, VUnit* force_unit,
                                     const C3Vector& moment, VUnit* moment_unit,
                                     const C3Vector& point, VUnit* point_unit) {
  if (index < 0) throw std::invalid_argument("negative frame index");
  FramesChangedOtherwise();
  const size_t at = static_cast<size_t>(index);
  GrowStorage(at, at + 1, false);
  frames_[at - held_from_] = {ToFloats(force), ToFloats(moment), true};
  point_ = VVector(point, point_unit);
  force_unit_ = force_unit;
  moment_unit_ = moment_unit;
  if (index >= GetValueCount()) SetCount(index + 1);
}

void VDataTimeForcePlate::StoreFrames(int32_t first, const float* parts, VUnit* force_unit,
                                      VUnit* moment_unit, size_t count, const C3Vector& point,
                                      VUnit* point_unit) {
  if (count == 0) return;
  if (first < 0) throw std::invalid_argument("negative frame index");
  const size_t start = static_cast<size_t>(first);
  if (frames_.empty() || start == static_cast<size_t>(HeldEnd())) {
    // Frames added at the end are written here at once: they are not made without value first.
    if (frames_.empty()) held_from_ = start;
    frames_.resize(start + count - held_from_);
  } else {
    FramesChangedOtherwise();
    GrowStorage(start, start + count, false);
  }
  Frame* const held = frames_.data() + (start - held_from_);
  const StoringOffset& storing = storing_offset_;
  if (storing.state == StoringZero::kTakenOff && storing.any) {
    // Each frame stored, then its offset taken off, in one step.
    const V3Vector& fm = storing.force_mean;
    const V3Vector& mm = storing.moment_mean;
    for (size_t i = 0; i < count; ++i) {
      const float* f = parts + 6 * i;
      held[i] = {
          {f[0] - fm.x, f[1] - fm.y, f[2] - fm.z}, {f[3] - mm.x, f[4] - mm.y, f[5] - mm.z}, true};
    }
  } else {
    for (size_t i = 0; i < count; ++i) {
      const float* f = parts + 6 * i;
      held[i] = {{f[0], f[1], f[2]}, {f[3], f[4], f[5]}, true};
    }
  }
  point_ = VVector(point, point_unit);
  force_unit_ = force_unit;
  moment_unit_ = moment_unit;
  const int32_t stored = static_cast<int32_t>(start + count);
  if (stored > GetValueCount()) SetCount(stored);
  if (storing_offset_.state == StoringZero::kWaiting) TakeOffsetOffStored();
}

void VDataTimeForcePlate::CountForcePoints(double minimum_force, int32_t& inside,
                                           int32_t& outside) const {
  inside = outside = 0;
  // The frames held below the value count, as GetValueAt answers them.
  const int64_t end = std::min<int64_t>(HeldEnd(), GetValueCount());
  const double origin_x = point_.x;
  const double origin_y = point_.y;
  for (int64_t i = static_cast<int64_t>(held_from_); i < end; ++i) {
    const Frame& frame = frames_[static_cast<size_t>(i) - held_from_];
    if (!frame.set) continue;
    const double force_z = frame.force.z;
    if (force_z <= minimum_force) continue;
    const double x = origin_x + static_cast<double>(frame.moment.y) / force_z;
    const double y = origin_y + static_cast<double>(frame.moment.x) / force_z;
    if (ContainsPoint(x, y)) {
      ++inside;
    } else {
      ++outside;
    }
  }
}

void VDataTimeForcePlate::ScaleMoments(double factor, VUnit* moment_unit) {
  FramesChangedOtherwise();
  const int64_t end = std::min<int64_t>(HeldEnd(), GetValueCount());
  bool any = false;
  for (int64_t i = static_cast<int64_t>(held_from_); i < end; ++i) {
    Frame& frame = frames_[static_cast<size_t>(i) - held_from_];
    if (!frame.set) continue;
    frame.moment = ToFloats(C3Vector(static_cast<double>(frame.moment.x) * factor,
                                     static_cast<double>(frame.moment.y) * factor,
                                     static_cast<double>(frame.moment.z) * factor));
    any = true;
  }
  if (any) moment_unit_ = moment_unit;
}

const VType& VDataTimeForcePlate::GetValueAt(int32_t index) const {
  const Frame* frame = HeldAt(frames_, index);
  if (!frame || !frame->set) return VTypeRegistry::Instance().GetNoValue();
  value_result_ = VVectorTriple(VVector(ToVector(frame->force), force_unit_),
                                VVector(ToVector(frame->moment), moment_unit_), point_);
  return value_result_;
}

const VType& VDataTimeForcePlate::GetDeviationAt(int32_t index) const {
  if (GetIgnoreStdev()) return VTypeRegistry::Instance().GetZeroValue();
  if (index < 0 || index >= HeldEnd())
    throw std::invalid_argument("deviation index past the frames held");
  // Deviations are held up to the last frame given one.
  const Frame* frame = HeldAt(deviations_, index);
  if (!frame || !frame->set) return VTypeRegistry::Instance().GetNoValue();
  deviation_result_ =
      VVectorTriple(VVector(ToVector(frame->force), force_unit_),
                    VVector(ToVector(frame->moment), moment_unit_), deviation_point_);
  return deviation_result_;
}

void VDataTimeForcePlate::ClearValues() {
  VDataTimeVectorTriple::ClearValues();
  frames_.clear();
  deviations_.clear();
  held_from_ = 0;
  contacts_.clear();
  storing_offset_ = StoringOffset{};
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
  const int64_t end = std::min<int64_t>(to, HeldEnd());
  for (int64_t frame = std::max<int64_t>(from, static_cast<int64_t>(held_from_)); frame < end;
       ++frame)
    frames_[static_cast<size_t>(frame) - held_from_] = Frame{};
}

bool VDataTimeForcePlate::ContactDetectionAvailable() const {
  return !VDataModelServices::Get().IsViewer();
}

// --- offset and contacts

void VDataTimeForcePlate::SetZeroWindow(uint32_t a, uint32_t b) {
  const bool taken_off = storing_offset_.state == StoringZero::kTakenOff;
  if (taken_off && (storing_offset_.start != std::min(a, b) || storing_offset_.end != b))
    throw std::logic_error("another zero window asked than the one taken off while storing");
  storing_offset_ = StoringOffset{};
  zero_end_ = b;
  zero_start_ = std::min(a, b);
  zeroed_ = taken_off;
  RemoveOffset();
  DetectContacts();
}

void VDataTimeForcePlate::RemoveOffsetWhileStoring(uint32_t a, uint32_t b) {
  FramesChangedOtherwise();
  storing_offset_ = StoringOffset{};
  storing_offset_.state = StoringZero::kWaiting;
  storing_offset_.start = std::min(a, b);
  storing_offset_.end = b;
  TakeOffsetOffStored();
}

void VDataTimeForcePlate::FramesChangedOtherwise() {
  if (storing_offset_.state == StoringZero::kTakenOff)
    throw std::logic_error("frames changed after their offset was taken off while storing");
  storing_offset_.state = StoringZero::kOff;
}

void VDataTimeForcePlate::TakeOffsetOffStored() {
  StoringOffset& storing = storing_offset_;
  // Once the whole window is held, the means are those RemoveOffset takes after the last store:
  // no later run changes a frame held, and the window ends before the frames' end.
  const int64_t count = std::min<int64_t>(GetValueCount(), HeldEnd());
  const int64_t first = FirstFrameWithValue(count);
  if (first >= count || first + storing.end >= count) return;
  const int64_t window_first = first + storing.start;
  const int64_t window_last = first + storing.end;
  if (window_last <= window_first) {
    // RemoveOffset takes nothing off such a window; SetZeroWindow finds that out itself.
    storing.state = StoringZero::kOff;
    return;
  }
  storing.any = WindowMeans(window_first, window_last, storing.force_mean, storing.moment_mean);
  storing.state = StoringZero::kTakenOff;
  if (storing.any) SubtractMeans(0, frames_.size(), storing.force_mean, storing.moment_mean);
}

int64_t VDataTimeForcePlate::FirstFrameWithValue(int64_t count) const {
  int64_t i = std::max<int64_t>(
      {FrameOfTime(GetRange().GetMinimum()), 0, static_cast<int64_t>(held_from_)});
  while (i < count && !frames_[static_cast<size_t>(i) - held_from_].set) ++i;
  return std::min(i, count);
}

bool VDataTimeForcePlate::WindowMeans(int64_t window_first, int64_t window_last,
                                      V3Vector& force_mean, V3Vector& moment_mean) const {
  float force_sum[3] = {0.0f, 0.0f, 0.0f};
  float moment_sum[3] = {0.0f, 0.0f, 0.0f};
  int32_t k = 0;
  for (int64_t frame = window_first; frame <= window_last; ++frame) {
    const Frame& at = frames_[static_cast<size_t>(frame) - held_from_];
    if (!at.set) continue;
    force_sum[0] += at.force.x;
    force_sum[1] += at.force.y;
    force_sum[2] += at.force.z;
    moment_sum[0] += at.moment.x;
    moment_sum[1] += at.moment.y;
    moment_sum[2] += at.moment.z;
    ++k;
  }
  if (k == 0) return false;
  const float inverse = 1.0f / static_cast<float>(k);
  force_mean = {force_sum[0] * inverse, force_sum[1] * inverse, force_sum[2] * inverse};
  moment_mean = {moment_sum[0] * inverse, moment_sum[1] * inverse, moment_sum[2] * inverse};
  return true;
}

void VDataTimeForcePlate::SubtractMeans(size_t from, size_t to, const V3Vector& force_mean,
                                        const V3Vector& moment_mean) {
  Frame* const frames = frames_.data();
  for (size_t i = from; i < to; ++i) {
    Frame& frame = frames[i];
    if (!frame.set) continue;
    frame.force.x -= force_mean.x;
    frame.force.y -= force_mean.y;
    frame.force.z -= force_mean.z;
    frame.moment.x -= moment_mean.x;
    frame.moment.y -= moment_mean.y;
    frame.moment.z -= moment_mean.z;
  }
}

void VDataTimeForcePlate::RemoveOffset() {
  if (zeroed_) return;
  const int64_t count = std::min<int64_t>(GetValueCount(), HeldEnd());
  const int64_t i = FirstFrameWithValue(count);
  if (i >= count) return;
  // The window counts from the first frame with a value, so that frames recorded before the
  // plate was sampled do not shift it.
  const int64_t window_first = i + zero_start_;
  if (window_first >= count) return;
  const int64_t window_last = std::min<int64_t>(i + zero_end_, count - 1);
  if (window_last <= window_first) return;
  V3Vector force_mean{}, moment_mean{};
  if (WindowMeans(window_first, window_last, force_mean, moment_mean))
    SubtractMeans(0, frames_.size(), force_mean, moment_mean);
  zeroed_ = true;
}

void VDataTimeForcePlate::DetectContacts() {
  contacts_.clear();
  if (!ContactDetectionAvailable()) return;
  const VPreferences& preferences = VPreferences::Instance();
  const double threshold = static_cast<double>(preferences.force_plate_threshold);
  const int32_t first = std::max(FrameOfTime(GetRange().GetMinimum()), 0);
  const int32_t end =
      static_cast<int32_t>(std::min<int64_t>(FrameOfTime(GetRange().GetMaximum()), HeldEnd()));
  const bool clearing = preferences.save_active_fp != 0 && !HasDeviation();
  VUnit* seconds = VUnitManager::Instance().FindUnit("s");

  const auto close = [&](int32_t opened, int32_t frame) {
    const double t0 = TimeOfFrame(opened);
    const double t1 = TimeOfFrame(frame);
    if (t1 - t0 > kMinimumContact) contacts_.emplace_back(t0, t1, seconds);
  };
  // Whether a frame's force reaches the threshold, as the square root of its squared magnitude
  // (in doubles) compared with the threshold decides. Far enough from the threshold's square the
  // square decides alone: first the square summed in floats, within a relative 2e-7 of the exact
  // one (an overflow only where the exact one is larger still, an underflow far below any bound
  // here), against bounds a relative 1e-5 away; then the square in doubles against bounds 1e-9
  // away. Near the threshold (or for a threshold of no size, or not a number, or a force that
  // is not a number) the root is taken.
  const bool by_square = threshold > 0.0 && std::isfinite(threshold);
  const double square = threshold * threshold;
  const double surely_above = square * (1.0 + 1e-9);
  const double surely_below = square * (1.0 - 1e-9);
  const bool by_float_square = by_square && square >= 1e-20 && square <= 1e30;
  const float float_above = static_cast<float>(square * (1.0 + 1e-5));
  const float float_below = static_cast<float>(square * (1.0 - 1e-5));
  const auto loaded = [&](const Frame& frame) {
    if (!frame.set) return false;
    const V3Vector& f = frame.force;
    if (by_float_square) {
      const float squared = f.x * f.x + f.y * f.y + f.z * f.z;
      if (squared > float_above) return true;
      if (squared < float_below) return false;
    }
    const double squared = static_cast<double>(f.x) * f.x + static_cast<double>(f.y) * f.y +
                           static_cast<double>(f.z) * f.z;
    if (by_square) {
      if (squared > surely_above) return true;
      if (squared < surely_below) return false;
    }
    return std::sqrt(squared) >= threshold;
  };
  // Runs of frames without load and with load, one after the other; the frames before those held
  // are without value. The frames are judged 64 at a time into a word of bits (bit k: frame
  // `chunk` + k carries load), four at a time side by side where the float square decides them,
  // the others one by one as above. Clearing touches only frames before the run being opened,
  // all of them judged already.
  const Frame* const frames = frames_.data();
  const int32_t held_from = FirstHeld();
  const auto loaded_bits = [&](int32_t chunk, int32_t count) {
    const Frame* const at = frames + (chunk - held_from);
    uint64_t bits = 0;
    int32_t k = 0;
#if defined(__SSE2__)
    if (by_float_square) {
      const __m128 above = _mm_set1_ps(float_above);
      const __m128 below = _mm_set1_ps(float_below);
      for (; k + 4 <= count; k += 4) {
        // The forces of four frames, their components gathered side by side (the fourth lane
        // of each load is the moment's first component, left out).
        __m128 x = _mm_loadu_ps(&at[k].force.x);
        __m128 y = _mm_loadu_ps(&at[k + 1].force.x);
        __m128 z = _mm_loadu_ps(&at[k + 2].force.x);
        __m128 w = _mm_loadu_ps(&at[k + 3].force.x);
        _MM_TRANSPOSE4_PS(x, y, z, w);
        const __m128 squared =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
        const unsigned set =
            static_cast<unsigned>(at[k].set) | static_cast<unsigned>(at[k + 1].set) << 1 |
            static_cast<unsigned>(at[k + 2].set) << 2 | static_cast<unsigned>(at[k + 3].set) << 3;
        const unsigned over = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(squared, above)));
        const unsigned under = static_cast<unsigned>(_mm_movemask_ps(_mm_cmplt_ps(squared, below)));
        unsigned group = over & set;
        // Near the threshold, or not a number: judged alone.
        for (unsigned open = set & ~(over | under); open != 0; open &= open - 1) {
          const int lane = __builtin_ctz(open);
          if (loaded(at[k + lane])) group |= 1u << lane;
        }
        bits |= static_cast<uint64_t>(group) << k;
      }
    }
#endif
    for (; k < count; ++k)
      if (loaded(at[k])) bits |= uint64_t{1} << k;
    return bits;
  };
  int32_t frame = std::max(first, held_from);
  int32_t previous_end = first;
  // The frame a loaded run began at, while one is open.
  int32_t opened = -1;
  while (frame < end) {
    const int32_t count = std::min<int32_t>(64, end - frame);
    const uint64_t bits = loaded_bits(frame, count);
    const uint64_t within = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    int32_t k = 0;
    while (k < count) {
      // The next change between frames without and with load within the word.
      const uint64_t rest = (opened < 0 ? bits : ~bits & within) >> k;
      if (rest == 0) break;
      k += __builtin_ctzll(rest);
      if (opened < 0) {
        opened = frame + k;
        if (clearing) ClearFrames(previous_end, opened);
      } else {
        close(opened, frame + k);
        previous_end = frame + k;
        opened = -1;
      }
    }
    frame += count;
  }
  if (opened >= 0) {
    close(opened, end);
    previous_end = end;
  }
  if (clearing) ClearFrames(previous_end, end);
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
  // The frames before those held are without value: none of them is written.
  first = std::max(first, FirstHeld());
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
  const bool any =
      std::any_of(frames_.begin(), frames_.end(), [](const Frame& frame) { return frame.set; });
  if (!any) return;
  C3Vector sum;
  for (const VVector& corner : corners_) sum = Add(sum, corner.GetVector());
  point_ = VVector(Scaled(sum, 0.25), corners_[0].GetUnit());
}

// --- menu

void VDataTimeForcePlate::BuildContextMenu(plat::menu::Menu& menu) {
  if (!HasOpenReport()) return;
  // The frames before those held are without value.
  for (int32_t frame = FirstHeld(); frame < GetValueCount(); ++frame) {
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
// moment, and the point where the frame carries it.
char* PutBlock(char* at, bool set, const V3Vector& force, const V3Vector& moment,
               const VVector* point) {
  if (!set) {
    *at++ = 'F';
    return at;
  }
  *at++ = 'T';
  at = PutFloats(at, force);
  at = PutFloats(at, moment);
  if (point) {
    at = PutFloats(at, ToFloats(point->GetVector()));
  }
  return at;
}

size_t BlockBytes(bool set, bool with_point) {
  return set ? 1 + 6 * sizeof(float) + (with_point ? 3 * sizeof(float) : 0) : 1;
}

// The next three floats of a frame's block into `v`.
void TakeFloats(const char*& at, V3Vector& v) {
  static_assert(sizeof(V3Vector) == 3 * sizeof(float));
  std::memcpy(static_cast<void*>(&v), at, sizeof v);
  at += sizeof v;
  v = {Narrowed(v.x), Narrowed(v.y), Narrowed(v.z)};
}

}  // namespace

void VDataTimeForcePlate::WriteFrames(VObjectStreamer& stream, int32_t first, int32_t last,
                                      bool deviations) {
  // A frame not held has no value (GetValueAt, GetDeviationAt).
  const auto frame = [this](const Frames& frames, size_t at) -> const Frame& {
    static const Frame kNone{};
    const Frame* held = HeldAt(frames, static_cast<int64_t>(at));
    return held ? *held : kNone;
  };
  const size_t begin = static_cast<size_t>(first);
  const size_t end = static_cast<size_t>(last);
  if (stream.IsByteCounter()) {
    size_t bytes = 0;
    for (size_t at = begin; at < end; ++at) {
      bytes += BlockBytes(frame(frames_, at).set, at == begin);
      if (deviations) bytes += BlockBytes(frame(deviations_, at).set, at == begin);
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
      const Frame& value = frame(frames_, at);
      out = PutBlock(out, value.set, value.force, value.moment, with_point ? &point_ : nullptr);
      if (deviations) {
        const Frame& spread = frame(deviations_, at);
        out = PutBlock(out, spread.set, spread.force, spread.moment,
                       with_point ? &deviation_point_ : nullptr);
      }
    }
    stream.WriteValues(
        std::span<const char>(block.data(), static_cast<size_t>(out - block.data())));
  }
}

void VDataTimeForcePlate::ReadFrames(VObjectStreamer& stream, uint8_t version, int32_t first,
                                     int32_t last, bool deviations, VUnit* const (&units)[3]) {
  const size_t begin = static_cast<size_t>(first);
  const size_t end = static_cast<size_t>(last);
  if (begin >= end) return;
  // The record's frames replace the plate's from `first` on. Those before it are without value:
  // a plate holding none keeps no room for them, so that a first frame the record merely states
  // costs nothing.
  if (frames_.empty() || begin <= held_from_) {
    frames_.clear();
    deviations_.clear();
    held_from_ = begin;
  } else {
    frames_.resize(std::min(frames_.size(), begin - held_from_));
    deviations_.resize(std::min(deviations_.size(), begin - held_from_));
  }
  const size_t base = held_from_;
  // Each frame's block takes at least its flag's byte: where the stream holds that many bytes,
  // the arrays take room for every frame of the record at once. Otherwise they grow with the
  // frames read, so that a count the record does not hold fails at the end of the data instead of
  // sizing a large allocation.
  if (stream.HoldsBytes(end - begin)) {
    frames_.reserve(end - base);
    if (deviations) deviations_.reserve(end - base);
  }
  GrowWithoutValue(frames_, begin - base);
  if (deviations) GrowWithoutValue(deviations_, begin - base);

  // As SetValueAt takes each frame's triple: the point is carried from the frame that held it to
  // those that do not, and the plate keeps the one of the last frame set.
  struct Side {
    C3Vector point;
    bool any = false;
  };
  Side value;
  Side spread;
  // A block from the stream's buffer into `frame`: the bytes taken, none at a flag that is
  // neither 'T' nor 'F'.
  const auto take = [](const char* bytes, Frame& frame, Side& side, auto with_point) -> size_t {
    if (*bytes == 'F') {
      std::memset(static_cast<void*>(&frame), 0, sizeof frame);
      return 1;
    }
    if (*bytes != 'T') return 0;
    const char* at = bytes + 1;
    TakeFloats(at, frame.force);
    TakeFloats(at, frame.moment);
    frame.set = true;
    if constexpr (decltype(with_point)::value) {
      V3Vector point;
      TakeFloats(at, point);
      side.point = ToVector(point);
    }
    side.any = true;
    return static_cast<size_t>(at - bytes);
  };
  // Up to `count` frames from the stream's buffer into those held from `at` on, each frame's value
  // block and then its deviation block; stops before a frame with a flag that is neither 'T' nor
  // 'F'. The frames taken.
  const auto take_run = [&](const char*& bytes, size_t count, size_t at, auto with_point,
                            auto with_deviations) {
    Frame* const values = frames_.data() + at;
    Frame* const spreads = with_deviations ? deviations_.data() + at : nullptr;
    size_t taken = 0;
    for (; taken < count; ++taken) {
      const size_t value_bytes = take(bytes, values[taken], value, with_point);
      if (value_bytes == 0) break;
      if constexpr (decltype(with_deviations)::value) {
        const size_t spread_bytes = take(bytes + value_bytes, spreads[taken], spread, with_point);
        if (spread_bytes == 0) break;
        bytes += spread_bytes;
      }
      bytes += value_bytes;
    }
    return taken;
  };
  // A block read value by value: the typed reads fail where the data does.
  const auto read = [&stream](Side& side, bool point) {
    bool set = false;
    stream.ReadBool(set);
    if (!set) return Frame{};
    const V3Vector force = ToFloats(VDataTimeVectorTriple::ReadVector(stream));
    const V3Vector moment = ToFloats(VDataTimeVectorTriple::ReadVector(stream));
    if (point) side.point = VDataTimeVectorTriple::ReadVector(stream);
    side.any = true;
    return Frame{force, moment, true};
  };

  // Records before version 3 carry the point in every frame, later ones in the first only.
  const bool every_point = version < 3;
  const size_t frame_bytes = kMostBlockBytes * (deviations ? 2 : 1);
  constexpr size_t kFramesAtOnce = 256;
  size_t at = begin;
  while (at < end) {
    const bool point = every_point || at == begin;
    // Near the end of the stream's buffer, as many frames as its bytes surely hold; the first
    // frame alone where only it carries the point.
    const size_t run = std::min({end - at, point && !every_point ? 1 : kFramesAtOnce,
                                 stream.GetBufferedBytes() / frame_bytes});
    if (const char* bytes = run > 0 ? stream.PeekBuffered(run * frame_bytes) : nullptr) {
      // The run's frames are made unwritten, and each is written once from its blocks.
      frames_.resize(at - base + run);
      if (deviations) deviations_.resize(at - base + run);
      const char* next = bytes;
      constexpr std::true_type kWith;
      constexpr std::false_type kWithout;
      const size_t held = at - base;
      const size_t taken = point ? (deviations ? take_run(next, run, held, kWith, kWith)
                                               : take_run(next, run, held, kWith, kWithout))
                                 : (deviations ? take_run(next, run, held, kWithout, kWith)
                                               : take_run(next, run, held, kWithout, kWithout));
      stream.ConsumeBuffered(static_cast<size_t>(next - bytes));
      at += taken;
      if (taken == run) continue;
      // A flag that is neither 'T' nor 'F': the frames not taken go, and the typed read of the
      // frame fails.
      frames_.resize(at - base);
      if (deviations) deviations_.resize(at - base);
    }
    frames_.push_back(read(value, point));
    if (deviations) deviations_.push_back(read(spread, point));
    ++at;
  }
  if (value.any) {
    point_ = VVector(value.point, units[2]);
    force_unit_ = units[0];
    moment_unit_ = units[1];
  }
  if (deviations) {
    SetHasDeviations(true);
    if (spread.any) deviation_point_ = VVector(spread.point, units[2]);
  }
  if (last > GetValueCount()) SetCount(last);
}

void VDataTimeForcePlate::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kPlateRecordVersion) stream.FailUnknownVersion(version);
  frames_.clear();
  deviations_.clear();
  held_from_ = 0;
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
