/*
 * Stores one number per frame as a 32-bit float, with optional deviations, and keeps a running
 * value range in doubles beside them. Samples arrive singly, as a run, or through a buffer that
 * OpenSamples hands out and CloseSamples settles; each path ends by updating the same sample
 * array, value range and frame count. The first finite value fixes the unit of the whole series,
 * so the unit has to be set before the range takes that value in. The getters put that unit on
 * results they reuse from call to call. Write packs the arrays as channels with a compressed
 * leading run, and Read also accepts the plain doubles of version 1.
 */
#include "datamodel/VDataTimeDoubles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>

#include "datamodel/VElementType.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VZeroValue.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

constexpr float kMissingSample = std::numeric_limits<float>::quiet_NaN();
// Files of this build or older hold channel samples as doubles.
constexpr uint16_t kLastDoubleChannelBuild = 96;

// NaN never equals itself, so a plain comparison would end a leading run of missing samples after
// its first one, and series that start with a long gap would not be shortened.
bool SameSample(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b;
}

}  // namespace

VDataTimeDoubles::VDataTimeDoubles(int32_t value_capacity, int32_t deviation_capacity)
    : VDataTimeSamples(value_capacity, deviation_capacity) {
  // Gives the getters a unit to report before a finite value has been stored; the first such value
  // replaces it.
  value_range_.SetUnit(VUnitManager::GetDefaultUnit());
}

VDataTimeDoubles::~VDataTimeDoubles() = default;

VRef<VDataBarElement> VDataTimeDoubles::CreateInstance() const {
  return MakeRef<VDataTimeDoubles>();
}

// The range only grows here: storing 10 and then 3 at the same frame leaves it at 3 to 10. Callers
// pass finite numbers only, and set the unit beforehand, because the first call makes IsSet true.
// On equal numbers the bound already held is kept.
void VDataTimeDoubles::Widen(double value) {
  if (!value_range_.IsSet()) {
    value_range_.Set(value, value);
    return;
  }
  value_range_.Set(std::min(value_range_.GetMinimum(), value),
                   std::max(value_range_.GetMaximum(), value));
}

// The count is the index one past the last frame, so SetValueAt lengthens the series by one.
void VDataTimeDoubles::AppendValue(std::unique_ptr<VType> value, std::unique_ptr<VType> deviation) {
  SetValueAt(GetValueCount(), std::move(value), std::move(deviation));
}

void VDataTimeDoubles::SetValueAt(int32_t index, std::unique_ptr<VType> value,
                                  std::unique_ptr<VType> deviation) {
  const size_t at = Index(index);
  // A null value is treated like a missing one: NaN fails the finite test below, so the branch
  // that dereferences the pointer is reached only with a real value.
  const double a = value ? value->AsDouble() : std::numeric_limits<double>::quiet_NaN();
  // Storing past the end leaves a gap, and the frames in it read as missing until they are set.
  if (values_.size() <= at) values_.resize(at + 1, kMissingSample);
  if (std::isfinite(a)) {
    // Must come before Widen, which marks the range as set. Later values do not change the unit,
    // so their numbers have to be in the same base units.
    if (!value_range_.IsSet()) value_range_.SetUnit(value->GetUnit());
    Widen(a);
    // The sample is narrowed to float while the range keeps the double, so a bound can differ
    // slightly from the sample it came from.
    values_[at] = static_cast<float>(a);
    if (deviation) {
      const double e = deviation->AsDouble();
      if (deviations_.size() <= at) deviations_.resize(at + 1, 0.0f);
      deviations_[at] = static_cast<float>(e);
      if (std::isfinite(e)) {
        // The range covers the error band as well: a value of 10 with deviation 2 gives 8 to 12.
        // Taking both ends makes the sign of the deviation irrelevant.
        Widen(a - e);
        Widen(a + e);
      }
    }
  } else {
    values_[at] = kMissingSample;
    if (deviation) {
      if (deviations_.size() <= at) deviations_.resize(at + 1, 0.0f);
      // A deviation without a finite value is not kept, but its slot is still made, so the series
      // counts as having deviations.
      deviations_[at] = kMissingSample;
    }
  }
  // Any deviation given makes the series hold deviations, at whatever index it first came.
  if (!deviations_.empty()) SetHasDeviations(true);
  // Overwriting an earlier frame leaves the count alone; only an index at or past the end moves
  // it.
  if (index >= GetValueCount()) SetCount(index + 1);
}

void VDataTimeDoubles::StoreSample(int32_t index, double value, VUnit* unit) {
  const size_t at = Index(index);
  if (values_.size() <= at) values_.resize(at + 1, kMissingSample);
  if (std::isfinite(value)) {
    if (!value_range_.IsSet()) value_range_.SetUnit(unit);
    Widen(value);
    values_[at] = static_cast<float>(value);
  } else {
    values_[at] = kMissingSample;
  }
  if (!deviations_.empty()) SetHasDeviations(true);
  if (index >= GetValueCount()) SetCount(index + 1);
}

// Works in three stages sharing the index i: up to the first finite value if no range exists, then
// steps of four, then the remainder. The result must match StoreSample called frame by frame, down
// to the sign of a zero bound.
void VDataTimeDoubles::StoreSamples(int32_t first, const double* values, size_t count,
                                    VUnit* unit) {
  if (count == 0) return;
  const size_t start = Index(first);
  if (values_.size() < start + count) {
    // Samples between those held and the new ones are missing; the new ones are written below.
    if (values_.size() < start) values_.resize(start, kMissingSample);
    // The new slots need no fill value, since the three loops together write each of the count
    // positions from start on.
    values_.resize(start + count);
  }
  float* const out = values_.data() + start;
  bool any = false;
  double low = 0.0;
  double high = 0.0;
  if (value_range_.IsSet()) {
    low = value_range_.GetMinimum();
    high = value_range_.GetMaximum();
    any = true;
  }
  size_t i = 0;
  // Up to the first finite value when the range holds none yet: it takes the unit and starts
  // the range.
  for (; !any && i < count; ++i) {
    const double a = values[i];
    if (!std::isfinite(a)) {
      out[i] = kMissingSample;
      continue;
    }
    value_range_.SetUnit(unit);
    low = high = a;
    any = true;
    out[i] = static_cast<float>(a);
  }
  // The rest in four lanes, each with its own extremes: the lanes' extremes are the run's. Only
  // the sign of a zero can differ: a walk sample by sample keeps the first zero it meets.
  const size_t lanes_from = i;
  const double first_low = low;
  const double first_high = high;
  // Lanes 0 and 1, and 2 and 3, two to a register; a step of four finite values goes through
  // the registers at once, any other lane by lane.
  using Double2 = double __attribute__((vector_size(16)));
  // Starting all lanes from the same bounds means a lane that meets no finite value adds nothing
  // new. If no finite value was found at all, i already equals count and the placeholder zeros are
  // never used.
  Double2 low01{low, low}, low23{low, low}, high01{high, high}, high23{high, high};
  // With 10 values and a range already set, this handles 0 to 3 and 4 to 7, leaving 8 and 9 to the
  // last loop.
  for (; i + 4 <= count; i += 4) {
    const Double2 a01{values[i], values[i + 1]};
    const Double2 a23{values[i + 2], values[i + 3]};
    // Zero for a finite value only (infinity less infinity, and anything with a NaN, are NaN).
    const Double2 z01 = a01 - a01;
    const Double2 z23 = a23 - a23;
    // Depends on IEEE arithmetic: compiler options that assume there are no NaNs could fold the
    // differences to zero and let missing values into the bounds.
    if (z01[0] == 0.0 && z01[1] == 0.0 && z23[0] == 0.0 && z23[1] == 0.0) {
      low01 = a01 < low01 ? a01 : low01;
      low23 = a23 < low23 ? a23 : low23;
      high01 = high01 < a01 ? a01 : high01;
      high23 = high23 < a23 ? a23 : high23;
      for (size_t lane = 0; lane < 4; ++lane) out[i + lane] = static_cast<float>(values[i + lane]);
      continue;
    }
    for (size_t lane = 0; lane < 4; ++lane) {
      const double a = values[i + lane];
      if (!std::isfinite(a)) {
        out[i + lane] = kMissingSample;
        continue;
      }
      Double2& lane_lows = lane < 2 ? low01 : low23;
      Double2& lane_highs = lane < 2 ? high01 : high23;
      lane_lows[lane % 2] = std::min(lane_lows[lane % 2], a);
      lane_highs[lane % 2] = std::max(lane_highs[lane % 2], a);
      out[i + lane] = static_cast<float>(a);
    }
  }
  double lows[4] = {low01[0], low01[1], low23[0], low23[1]};
  double highs[4] = {high01[0], high01[1], high23[0], high23[1]};
  for (; i < count; ++i) {
    const double a = values[i];
    if (!std::isfinite(a)) {
      out[i] = kMissingSample;
      continue;
    }
    // The remainder can all go to lane 0, because the lanes are merged right after and the
    // extremes do not depend on which lane saw a value.
    lows[0] = std::min(lows[0], a);
    highs[0] = std::max(highs[0], a);
    out[i] = static_cast<float>(a);
  }
  low = std::min(std::min(lows[0], lows[1]), std::min(lows[2], lows[3]));
  high = std::max(std::max(highs[0], highs[1]), std::max(highs[2], highs[3]));
  // Finds the zero a sequential walk would have kept. Take a range of 1 to 5 and the values 3,
  // -0.0, 3, 3, 0.0, 3, 3, 3: lane 0 ends at 0.0 and lane 1 at -0.0, and the merge picks 0.0, yet
  // the walk meets -0.0 first. A starting bound that is already zero wins over any later one.
  const auto first_zero = [&](double first) {
    if (first == 0.0) return first;
    for (size_t k = lanes_from; k < count; ++k) {
      if (values[k] == 0.0) return values[k];
    }
    return first;
  };
  if (low == 0.0) low = first_zero(first_low);
  if (high == 0.0) high = first_zero(first_high);
  // With only missing values the range stays unset, so a later store can still fix the unit.
  if (any) value_range_.Set(low, high);
  if (!deviations_.empty()) SetHasDeviations(true);
  const int32_t stored = static_cast<int32_t>(start + count);
  if (stored > GetValueCount()) SetCount(stored);
}

// The pointer holds only until the array is resized again, so no other store may come between this
// call and CloseSamples. Count and range are untouched until then, and a count below the samples
// held cuts them off.
float* VDataTimeDoubles::OpenSamples(size_t count) {
  values_.resize(count);
  return values_.data();
}

void VDataTimeDoubles::CloseSamples(size_t count, bool any_finite, double low, double high,
                                    VUnit* unit) {
  // Frames counted before the import are not cut: with 100 frames counted, 500 opened and 300
  // closed, 300 remain; closing at 50 keeps 100.
  const size_t held = std::max(count, static_cast<size_t>(GetValueCount()));
  if (values_.size() > held) values_.resize(held);
  if (count == 0) return;
  if (any_finite) {
    // The earlier of equal numbers is kept one after the other, and so it is from the run's own.
    if (value_range_.IsSet()) {
      low = std::min(value_range_.GetMinimum(), low);
      high = std::max(value_range_.GetMaximum(), high);
    } else {
      value_range_.SetUnit(unit);
    }
    value_range_.Set(low, high);
  }
  if (!deviations_.empty()) SetHasDeviations(true);
  if (static_cast<int32_t>(count) > GetValueCount()) SetCount(static_cast<int32_t>(count));
}

// The returned reference is to a shared member, so the next call overwrites it; copy the number
// before asking for another frame. The check is against the samples held, not the frame count.
const VType& VDataTimeDoubles::GetValueAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= values_.size())
    return VTypeRegistry::Instance().GetNoValue();
  value_result_.SetUnit(value_range_.GetUnit());
  value_result_.SetValue(values_[static_cast<size_t>(index)]);
  return value_result_;
}

const VType& VDataTimeDoubles::GetDeviationAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= deviations_.size())
    return VTypeRegistry::Instance().GetNoValue();
  // Tested after the bounds, so a frame without a stored deviation still answers with no value
  // rather than zero.
  if (GetIgnoreStdev()) return VTypeRegistry::Instance().GetZeroValue();
  deviation_result_.SetUnit(value_range_.GetUnit());
  deviation_result_.SetValue(deviations_[static_cast<size_t>(index)]);
  return deviation_result_;
}

bool VDataTimeDoubles::GetMinMax(VType& minimum, VType& maximum) const {
  if (!value_range_.IsSet()) return false;
  minimum.AssignDouble(VDouble(value_range_.GetMinimum(), value_range_.GetUnit()));
  maximum.AssignDouble(VDouble(value_range_.GetMaximum(), value_range_.GetUnit()));
  return minimum.IsSet() && maximum.IsSet();
}

// Brings the arrays to exactly the frame count and releases spare capacity; frames counted but
// never stored become missing.
void VDataTimeDoubles::ResizeStorage() {
  values_.resize(static_cast<size_t>(GetValueCount()), kMissingSample);
  values_.shrink_to_fit();
  if (VDataMultipleValue::HasDeviation()) {
    deviations_.resize(static_cast<size_t>(GetValueCount()), kMissingSample);
    deviations_.shrink_to_fit();
  }
}

VScalarSamples::Numbers VDataTimeDoubles::StoredDeviationAt(int32_t frame) const {
  const VType& deviation = GetDeviationAt(frame);
  return {deviation.IsSet() ? deviation.AsDouble() : 0.0};
}

void VDataTimeDoubles::WriteChannel(VObjectStreamer& stream,
                                    const VScalarSamples::Storage& samples) {
  WriteChannelOf(stream, samples, samples.size());
}

// For 5, 5, 7, 8 this writes 5, the run length 2, then 7 and 8. For 5, 5, 5, 5 it writes 5, 3 and
// a final 5. A single sample is therefore written twice, around a run length of 0.
void VDataTimeDoubles::WriteChannelOf(VObjectStreamer& stream,
                                      const VScalarSamples::Storage& samples, size_t count) {
  if (count == 0) return;
  // Samples past those held are missing.
  const size_t held = std::min(samples.size(), count);
  auto at = [&samples, held](size_t i) { return i < held ? samples[i] : kMissingSample; };
  const float first = at(0);
  size_t run = 1;
  while (run < count && SameSample(at(run), first)) ++run;
  stream.WriteFloat(first);
  if (run == count) {
    // All samples equal: the run stops one short so that the last sample is written.
    stream.WriteInt(static_cast<int32_t>(count - 1));
    stream.WriteFloat(at(count - 1));
    return;
  }
  stream.WriteInt(static_cast<int32_t>(run));
  if (stream.IsByteCounter()) {
    // When only sizes are counted, the tail is reported in one call. It must equal what the two
    // writes below produce: one float for each frame after the run.
    stream.WriteBytes(nullptr, (count - run) * sizeof(float));
    return;
  }
  if (run < held) stream.WriteValues(std::span<const float>(samples.data() + run, held - run));
  for (size_t i = std::max(run, held); i < count; ++i) stream.WriteFloat(kMissingSample);
}

void VDataTimeDoubles::ReadChannel(VObjectStreamer& stream, VScalarSamples::Storage& samples,
                                   int32_t count) {
  samples.clear();
  // Matches the writer, which puts nothing in the stream for an empty channel, not even a run
  // length.
  if (count <= 0) return;
  const bool doubles = stream.GetBuildNumber() <= kLastDoubleChannelBuild;
  auto read_sample = [&stream, doubles]() {
    if (doubles) {
      double value = 0;
      stream.ReadDouble(value);
      return static_cast<float>(value);
    }
    float value = 0;
    stream.ReadFloat(value);
    return value;
  };
  const float first = read_sample();
  int32_t run = 0;
  stream.ReadInt(run);
  // A run past the samples is a damaged file: the read is abandoned.
  if (run < 0 || run > count - 1) stream.Fail(resources::ids::kStreamUnknownFormat);
  // The samples after the run are read first, the storage growing with them, so that a count
  // the file does not hold fails at the end of the data before the run is laid out.
  const size_t written = static_cast<size_t>(count - run);
  if (doubles) {
    samples.reserve(std::min(written, kReserveLimit));
    for (size_t i = 0; i < written; ++i) samples.push_back(read_sample());
  } else {
    // Where the stream holds the samples' bytes, the storage takes them at once, and they move
    // as blocks.
    samples.reserve(stream.HoldsBytes(written * sizeof(float)) ? written
                                                               : std::min(written, kReserveLimit));
    stream.ReadValues(samples, written);
  }
  try {
    // The run goes in front of the tail already read: 5 with run 2 before 7, 8 gives 5, 5, 7, 8.
    // Running out of memory here is reported as a stream failure like other read errors.
    samples.insert(samples.begin(), static_cast<size_t>(run), first);
  } catch (const std::bad_alloc&) {
    stream.Fail(resources::ids::kOutOfMemory);
  }
}

void VDataTimeDoubles::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  SetStored(false);
  VDataTimeSeries::Write(stream);
  value_range_.Write(stream);
  const size_t count = static_cast<size_t>(std::max(GetValueCount(), 0));
  WriteChannelOf(stream, values_, count);
  // Read uses this same qualified test to decide whether a second channel follows; if the two
  // differed, everything after it in the stream would be read out of place.
  if (VDataMultipleValue::HasDeviation()) WriteChannelOf(stream, deviations_, count);
}

void VDataTimeDoubles::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1 && version != 2) stream.FailUnknownVersion(version);
  VDataTimeSeries::Read(stream);
  value_range_.Read(stream);
  // The count and the deviation flag come from the series record, so they can be asked for only
  // after the base class has read it.
  const int32_t count = GetValueCount();
  const bool has_deviations = VDataMultipleValue::HasDeviation();
  // Version 1 holds each sample as a double with no run length, whatever the build number; the
  // reserve is capped so that a damaged count does not cause a huge allocation up front.
  if (version == 1) {
    auto read_doubles = [&stream, count](VScalarSamples::Storage& samples) {
      samples.clear();
      samples.reserve(std::min(static_cast<size_t>(std::max(count, 0)), kReserveLimit));
      for (int32_t i = 0; i < count; ++i) {
        double value = 0;
        stream.ReadDouble(value);
        samples.push_back(static_cast<float>(value));
      }
    };
    read_doubles(values_);
    if (has_deviations)
      read_doubles(deviations_);
    else
      deviations_.clear();
    return;
  }
  ReadChannel(stream, values_, count);
  if (has_deviations)
    ReadChannel(stream, deviations_, count);
  else
    deviations_.clear();
}

VVisual* VDataTimeDoubles::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind == kViewGraph) return AddGraphTrace(parent);
  return nullptr;
}

void VDataTimeDoubles::BuildContextMenu(plat::menu::Menu& menu) {
  using namespace plat::menu;
  namespace ids = resources::ids;
  if (SetOrAppendCommand(menu, kCommandGraphVariable, ids::kDataGraphAllVariables,
                         ids::kDataGraphVariable)) {
    menu.set_default(kCommandGraphVariable);
  }
  const VTreeNode* owner = GetParent();
  // Comes after the plain graph command so that its default replaces the one set above. The owner
  // may be null for a series outside a tree.
  if (VPreferences::Instance().assume_enveloped_emg == 0 && owner != nullptr &&
      owner->GetElementType() == element_type::kAnalogueData && !HasDeviation()) {
    if (SetOrAppendCommand(menu, kCommandEnvelopedGraph, ids::kDataEnvelopedGraph,
                           ids::kDataEnvelopedGraph)) {
      menu.set_default(kCommandEnvelopedGraph);
    }
  }
  if (!HasOpenReport()) menu.enable(kCommandGraphVariable, kByCommand | kGrayed);
  VDataTimeSamples::BuildContextMenu(menu);
}

void VDataTimeDoubles::ExportToExcel(VExcelExport& target) { WriteToExcel(target, -1); }
