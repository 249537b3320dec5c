#include "datamodel/VDataTimeDoubles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "datamodel/VNoValue.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VUnit.h"
#include "datamodel/VUnitManager.h"
#include "datamodel/VZeroValue.h"
#include "foundation/VObjectStreamer.h"
#include "resources/strings/FoundationStrings.h"

namespace {

constexpr float kMissing = std::numeric_limits<float>::quiet_NaN();
// The most samples set aside for a channel before any of them is read.
constexpr size_t kReserveLimit = 4096;

// Files of this build or older hold channel samples as doubles.
constexpr uint16_t kLastDoubleChannelBuild = 96;

bool SameSample(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b;
}

size_t Index(int32_t index) {
  if (index < 0) throw std::invalid_argument("negative frame index");
  return static_cast<size_t>(index);
}

}  // namespace

VDataTimeDoubles::VDataTimeDoubles(int32_t value_capacity, int32_t deviation_capacity)
    : VDataTimeSeries(0, 0),
      values_(static_cast<size_t>(std::max(value_capacity, 0)), kMissing),
      deviations_(static_cast<size_t>(std::max(deviation_capacity, 0)), kMissing) {
  value_range_.SetUnit(VUnitManager::GetDefaultUnit());
}

VDataTimeDoubles::~VDataTimeDoubles() = default;

VRef<VDataBarElement> VDataTimeDoubles::CreateInstance() const {
  return MakeRef<VDataTimeDoubles>();
}

void VDataTimeDoubles::Widen(double value) {
  if (!value_range_.IsSet()) {
    value_range_.Set(value, value);
    return;
  }
  value_range_.Set(std::min(value_range_.GetMinimum(), value),
                   std::max(value_range_.GetMaximum(), value));
}

void VDataTimeDoubles::AppendValue(std::unique_ptr<VType> value, std::unique_ptr<VType> deviation) {
  SetValueAt(GetValueCount(), std::move(value), std::move(deviation));
}

void VDataTimeDoubles::SetValueAt(int32_t index, std::unique_ptr<VType> value,
                                  std::unique_ptr<VType> deviation) {
  const size_t at = Index(index);
  const double a = value ? value->AsDouble() : std::numeric_limits<double>::quiet_NaN();
  if (values_.size() <= at) values_.resize(at + 1, kMissing);
  if (std::isfinite(a)) {
    if (!value_range_.IsSet()) value_range_.SetUnit(value->GetUnit());
    Widen(a);
    values_[at] = static_cast<float>(a);
    if (deviation) {
      const double e = deviation->AsDouble();
      if (deviations_.size() <= at) deviations_.resize(at + 1, 0.0f);
      deviations_[at] = static_cast<float>(e);
      if (std::isfinite(e)) {
        Widen(a - e);
        Widen(a + e);
      }
    }
  } else {
    values_[at] = kMissing;
    if (deviation) {
      if (deviations_.size() <= at) deviations_.resize(at + 1, 0.0f);
      deviations_[at] = kMissing;
    }
  }
  // Any deviation given makes the series hold deviations, at whatever index it first came.
  if (!deviations_.empty()) SetHasDeviations(true);
  if (index >= GetValueCount()) SetCount(index + 1);
}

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

void VDataTimeDoubles::ResizeStorage() {
  values_.resize(static_cast<size_t>(GetValueCount()), kMissing);
  values_.shrink_to_fit();
  if (VDataMultipleValue::HasDeviation()) {
    deviations_.resize(static_cast<size_t>(GetValueCount()), kMissing);
    deviations_.shrink_to_fit();
  }
}

void VDataTimeDoubles::ClearValues() {
  values_.clear();
  values_.shrink_to_fit();
  deviations_.clear();
  deviations_.shrink_to_fit();
  SetCount(0);
  SetPopulation(0);
}

const VType& VDataTimeDoubles::InterpolatedValueAtTime(double time, bool deviation) const {
  const VType& none = VTypeRegistry::Instance().GetNoValue();
  const VRange& range = GetRange();
  if (!(time >= range.GetMinimum() && time <= range.GetMaximum())) return none;
  const double c = FramePosition(time);
  int32_t lower = static_cast<int32_t>(std::floor(c));
  int32_t upper = static_cast<int32_t>(std::ceil(c));
  const int32_t count = GetValueCount();

  // The samples are read one at a time: each fetch reuses the same result object.
  double lower_value = 0;
  VUnit* unit = nullptr;
  for (; lower >= 0; --lower) {
    const VType& sample = GetSample(lower, deviation);
    if (sample.IsSet()) {
      lower_value = sample.AsDouble();
      unit = sample.GetUnit();
      break;
    }
  }
  double upper_value = 0;
  for (; upper < count; ++upper) {
    const VType& sample = GetSample(upper, deviation);
    if (sample.IsSet()) {
      upper_value = sample.AsDouble();
      break;
    }
  }
  const bool lower_found = lower >= 0;
  const bool upper_found = upper < count;
  if (lower < upper) {
    if (!lower_found || !upper_found) return none;
    const double w = (c - lower) / (upper - lower);
    interpolated_result_.SetUnit(unit);
    interpolated_result_.SetValue(lower_value * (1 - w) + upper_value * w);
    return interpolated_result_;
  }
  if (!lower_found) return none;
  interpolated_result_.SetUnit(unit);
  interpolated_result_.SetValue(lower_value);
  return interpolated_result_;
}

void VDataTimeDoubles::AccumulateAt(int32_t frame, const VType& value, int32_t weight,
                                    const VType* deviation, bool add) {
  const bool average = GetIgnoreStdev() || GetPopulationValue() != 0;
  VUnit* unit = value.GetUnit();
  if (!average) {
    auto copy = std::make_unique<VDouble>(value.AsVDouble());
    auto spread = deviation ? std::make_unique<VDouble>(deviation->AsVDouble())
                            : std::make_unique<VDouble>(0.0, unit);
    SetValueAt(frame, std::move(copy), std::move(spread));
    return;
  }
  const VType& stored = GetValueAt(frame);
  if (value.IsSet() && stored.IsSet() && !std::isnan(stored.AsDouble())) {
    const double stored_value = stored.AsDouble();
    const VType& stored_deviation = GetDeviationAt(frame);
    const double stored_spread = stored_deviation.IsSet() ? stored_deviation.AsDouble() : 0.0;
    double mean = 0;
    double spread = 0;
    const bool has_deviation = deviation && deviation->IsSet();
    CombineMeanAndDeviation(mean, spread, stored_value, stored_spread, GetPopulationValue(),
                            value.AsDouble(), has_deviation ? deviation->AsDouble() : 0.0,
                            has_deviation ? weight : 1, add);
    SetValueAt(frame, std::make_unique<VDouble>(mean, unit),
               std::make_unique<VDouble>(spread, unit));
    return;
  }
  // A point that cannot be combined becomes missing.
  SetValueAt(frame, std::make_unique<VDouble>(std::numeric_limits<double>::quiet_NaN(), unit),
             std::make_unique<VDouble>(std::numeric_limits<double>::quiet_NaN(), unit));
}

void VDataTimeDoubles::WriteChannel(VObjectStreamer& stream, const std::vector<float>& samples) {
  const size_t count = samples.size();
  if (count == 0) return;
  const float first = samples[0];
  size_t run = 1;
  while (run < count && SameSample(samples[run], first)) ++run;
  stream.WriteFloat(first);
  if (run == count) {
    // All samples equal: the run stops one short so that the last sample is written.
    stream.WriteInt(static_cast<int32_t>(count - 1));
    stream.WriteFloat(samples[count - 1]);
    return;
  }
  stream.WriteInt(static_cast<int32_t>(run));
  for (size_t i = run; i < count; ++i) stream.WriteFloat(samples[i]);
}

void VDataTimeDoubles::ReadChannel(VObjectStreamer& stream, std::vector<float>& samples,
                                   int32_t count) {
  samples.clear();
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
  samples.reserve(std::min(written, kReserveLimit));
  for (size_t i = 0; i < written; ++i) samples.push_back(read_sample());
  try {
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
  std::vector<float> values = values_;
  values.resize(static_cast<size_t>(GetValueCount()), kMissing);
  WriteChannel(stream, values);
  if (VDataMultipleValue::HasDeviation()) {
    std::vector<float> deviations = deviations_;
    deviations.resize(static_cast<size_t>(GetValueCount()), kMissing);
    WriteChannel(stream, deviations);
  }
}

void VDataTimeDoubles::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != 1 && version != 2) stream.FailUnknownVersion(version);
  VDataTimeSeries::Read(stream);
  value_range_.Read(stream);
  const int32_t count = GetValueCount();
  const bool has_deviations = VDataMultipleValue::HasDeviation();
  if (version == 1) {
    auto read_doubles = [&stream, count](std::vector<float>& samples) {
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

void VDataTimeDoubles::ExportToExcel(VExcelExport& target) { WriteToExcel(target, -1); }
