#include "datamodel/VDataTimeSamples.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "datamodel/VData.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VTypeRegistry.h"

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The head of a block of sample arrays: the arrays in it still held (and one more while arrays
// are taken from it) and the bytes handed out so far, the head's own included.
struct SampleBlock {
  size_t live;
  size_t used;
};

constexpr size_t kSampleAlign = alignof(std::max_align_t);
constexpr size_t RoundUpToSampleAlign(size_t n) {
  return (n + kSampleAlign - 1) & ~(kSampleAlign - 1);
}
constexpr std::align_val_t kSampleBlockAlign{VSampleBlocks::kBlockBytes};

// The block arrays are being taken from.
SampleBlock* g_current_sample_block = nullptr;
size_t g_sample_block_count = 0;

void ReleaseSampleBlockUse(SampleBlock* block) noexcept {
  if (--block->live > 0) return;
  block->~SampleBlock();
  ::operator delete(block, kSampleBlockAlign);
  --g_sample_block_count;
}

}  // namespace

// ---------------------------------------------------------------- blocks of sample arrays

void* VSampleBlocks::Allocate(size_t bytes) {
  if (bytes > kLargestShared) return ::operator new(bytes);
  const size_t size = RoundUpToSampleAlign(std::max<size_t>(bytes, 1));
  SampleBlock* block = g_current_sample_block;
  if (!block || block->used + size > kBlockBytes) {
    // Blocks are aligned on their size, so that an array finds its block from its address.
    void* memory = ::operator new(kBlockBytes, kSampleBlockAlign);
    ++g_sample_block_count;
    g_current_sample_block = new (memory) SampleBlock{1, RoundUpToSampleAlign(sizeof(SampleBlock))};
    if (block) ReleaseSampleBlockUse(block);
    block = g_current_sample_block;
  }
  void* memory = reinterpret_cast<char*>(block) + block->used;
  block->used += size;
  ++block->live;
  return memory;
}

void VSampleBlocks::Free(void* memory, size_t bytes) noexcept {
  if (!memory) return;
  if (bytes > kLargestShared) return ::operator delete(memory);
  const uintptr_t address = reinterpret_cast<uintptr_t>(memory);
  ReleaseSampleBlockUse(reinterpret_cast<SampleBlock*>(address & ~(kBlockBytes - 1)));
}

size_t VSampleBlocks::GetBlockCount() { return g_sample_block_count; }

// ---------------------------------------------------------------- kinds of sample

VScalarSamples::Sample VScalarSamples::Missing() { return kNaN; }

bool VScalarSamples::IsMissing(const Sample& sample) { return std::isnan(sample); }

VScalarSamples::Numbers VScalarSamples::NumbersOf(const VType& value) { return {value.AsDouble()}; }

VScalarSamples::Numbers VScalarSamples::NumbersOfSample(const Sample& sample) { return {sample}; }

VDouble VScalarSamples::MakeValue(const Numbers& numbers, VUnit* unit) {
  return VDouble(numbers[0], unit);
}

std::unique_ptr<VType> VScalarSamples::Copy(const VType& value) {
  return std::make_unique<VDouble>(value.AsVDouble());
}

std::unique_ptr<VType> VScalarSamples::Unset(VUnit* unit) {
  return std::make_unique<VDouble>(std::numeric_limits<double>::quiet_NaN(), unit);
}

VVectorSamples::Sample VVectorSamples::Missing() { return {kNaN, kNaN, kNaN}; }

bool VVectorSamples::IsMissing(const Sample& sample) { return std::isnan(sample[0]); }

VVectorSamples::Numbers VVectorSamples::NumbersOf(const VType& value) {
  const C3Vector v = value.AsVVector().GetVector();
  return {v.x, v.y, v.z};
}

VVectorSamples::Numbers VVectorSamples::NumbersOfSample(const Sample& sample) {
  return {sample[0], sample[1], sample[2]};
}

VVector VVectorSamples::MakeValue(const Numbers& numbers, VUnit* unit) {
  return VVector(C3Vector(numbers[0], numbers[1], numbers[2]), unit);
}

std::unique_ptr<VType> VVectorSamples::Copy(const VType& value) {
  return std::make_unique<VVector>(value.AsVVector());
}

std::unique_ptr<VType> VVectorSamples::Unset(VUnit*) { return std::make_unique<VVector>(); }

// ---------------------------------------------------------------- the shared storage

template <typename Kind>
VDataTimeSamples<Kind>::VDataTimeSamples(int32_t value_capacity, int32_t deviation_capacity)
    : VDataTimeSeries(0, 0),
      values_(static_cast<size_t>(std::max(value_capacity, 0)), Kind::Missing()),
      deviations_(static_cast<size_t>(std::max(deviation_capacity, 0)), Kind::Missing()) {}

template <typename Kind>
VDataTimeSamples<Kind>::~VDataTimeSamples() = default;

template <typename Kind>
size_t VDataTimeSamples<Kind>::Index(int32_t frame) {
  if (frame < 0) throw std::invalid_argument("negative frame index");
  return static_cast<size_t>(frame);
}

template <typename Kind>
void VDataTimeSamples<Kind>::ClearValues() {
  values_.clear();
  values_.shrink_to_fit();
  deviations_.clear();
  deviations_.shrink_to_fit();
  SetCount(0);
  SetPopulation(0);
}

template <typename Kind>
const VType& VDataTimeSamples<Kind>::InterpolatedValueAtTime(double time, bool deviation) const {
  const VType& none = VTypeRegistry::Instance().GetNoValue();
  const VRange& range = GetRange();
  if (!(time >= range.GetMinimum() && time <= range.GetMaximum())) return none;
  const double c = FramePosition(time);
  int32_t lower = static_cast<int32_t>(std::floor(c));
  int32_t upper = static_cast<int32_t>(std::ceil(c));
  const int32_t count = GetValueCount();

  // Each fetch reuses the same result object, so the numbers are copied out at once.
  Numbers lower_value{};
  VUnit* unit = nullptr;
  for (; lower >= 0; --lower) {
    const VType& sample = GetSample(lower, deviation);
    if (sample.IsSet()) {
      lower_value = Kind::NumbersOf(sample);
      unit = sample.GetUnit();
      break;
    }
  }
  Numbers upper_value{};
  for (; upper < count; ++upper) {
    const VType& sample = GetSample(upper, deviation);
    if (sample.IsSet()) {
      upper_value = Kind::NumbersOf(sample);
      break;
    }
  }
  const bool lower_found = lower >= 0;
  const bool upper_found = upper < count;
  if (lower < upper) {
    if (!lower_found || !upper_found) return none;
    const double w = (c - lower) / (upper - lower);
    Numbers result{};
    for (size_t k = 0; k < result.size(); ++k)
      result[k] = lower_value[k] * (1 - w) + upper_value[k] * w;
    typename Kind::Value& made = interpolated_result_.Get();
    made = Kind::MakeValue(result, unit);
    return made;
  }
  if (!lower_found) return none;
  typename Kind::Value& made = interpolated_result_.Get();
  made = Kind::MakeValue(lower_value, unit);
  return made;
}

template <typename Kind>
void VDataTimeSamples<Kind>::AccumulateAt(int32_t frame, const VType& value, int32_t weight,
                                          const VType* deviation, bool add) {
  // A series that holds no curve yet takes the first one as it comes, also when it is marked
  // to ignore deviations: there is nothing stored to combine it with (a rebuilt average starts
  // from an empty series and would otherwise lose every point).
  const bool average = GetPopulationValue() != 0;
  VUnit* unit = value.GetUnit();
  if (!average) {
    std::unique_ptr<VType> spread =
        deviation ? Kind::Copy(*deviation)
                  : std::make_unique<typename Kind::Value>(Kind::MakeValue(Numbers{}, unit));
    SetValueAt(frame, Kind::Copy(value), std::move(spread));
    return;
  }
  const size_t at = Index(frame);
  const bool stored_set = at < values_.size() && !Kind::IsMissing(values_[at]);
  if (!value.IsSet() || !stored_set) {
    SetValueAt(frame, Kind::Unset(unit), Kind::Unset(unit));
    return;
  }
  const Numbers stored = Kind::NumbersOfSample(values_[at]);
  const Numbers stored_spread = StoredDeviationAt(frame);
  const Numbers incoming = Kind::NumbersOf(value);
  const bool has_deviation = deviation && deviation->IsSet();
  const Numbers incoming_spread = has_deviation ? Kind::NumbersOf(*deviation) : Numbers{};
  Numbers mean{};
  Numbers spread{};
  for (size_t k = 0; k < mean.size(); ++k) {
    CombineMeanAndDeviation(mean[k], spread[k], stored[k], stored_spread[k], GetPopulationValue(),
                            incoming[k], incoming_spread[k], has_deviation ? weight : 1, add);
  }
  SetValueAt(frame, std::make_unique<typename Kind::Value>(Kind::MakeValue(mean, unit)),
             std::make_unique<typename Kind::Value>(Kind::MakeValue(spread, unit)));
}

template class VDataTimeSamples<VScalarSamples>;
template class VDataTimeSamples<VVectorSamples>;
