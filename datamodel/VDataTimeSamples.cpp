#include "datamodel/VDataTimeSamples.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define KORVATH_SAMPLES_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVATH_SAMPLES_UNDER_ASAN 1
#endif
#endif
#if defined(KORVATH_SAMPLES_UNDER_ASAN)
#include <sanitizer/asan_interface.h>
#endif

#include "datamodel/VData.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VTypeRegistry.h"

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Under the address sanitizer, sample memory that no array holds is marked unreadable, so that a
// read of a freed array is caught as it is in memory of the allocator's own.
#if defined(KORVATH_SAMPLES_UNDER_ASAN)
void HideSampleMemory(void* at, size_t bytes) { ASAN_POISON_MEMORY_REGION(at, bytes); }
void ShowSampleMemory(void* at, size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(at, bytes); }
#else
void HideSampleMemory(void*, size_t) {}
void ShowSampleMemory(void*, size_t) {}
#endif

constexpr size_t kSampleAlign = alignof(std::max_align_t);
constexpr size_t RoundUpToSampleAlign(size_t n) {
  return (n + kSampleAlign - 1) & ~(kSampleAlign - 1);
}
// More arrays than a block can hold: each takes at least kSampleAlign bytes.
constexpr size_t kArraysPerBlock = VSampleBlocks::kBlockBytes / kSampleAlign;

// The head of a block of sample arrays. While a thread takes arrays from the block, `live`
// counts that use, and kArraysPerBlock arrays counted ahead, so that taking an array is no
// atomic step: the thread counts the arrays it took in `taken`, and when it leaves the block
// it gives back its use and the arrays counted ahead but never taken. From then on `live` is
// the number of arrays in the block still held. Only the thread taking arrays from the block
// moves `used` and `taken`; any thread may let an array go.
struct SampleBlock {
  std::atomic<size_t> live;
  size_t used;
  size_t taken;
};

constexpr size_t kSampleHeadBytes = RoundUpToSampleAlign(sizeof(SampleBlock));

// A block waiting in the pool, linked through its first bytes (which stay readable).
struct FreeSampleBlock {
  FreeSampleBlock* next;
};
static_assert(sizeof(FreeSampleBlock) <= kSampleHeadBytes);

// The blocks of every thread come from one pool. Blocks are mapped a slab at a time and kept
// when their last array goes, so that the next report read takes memory already mapped and
// touched instead of mapping and faulting in each block afresh; beyond a bound, a block let go
// is unmapped. The pool lives as long as the process: arrays may still go in its last moments.
class SampleBlockPool {
 public:
  static constexpr size_t kBlocksPerSlab = 16;
  static constexpr size_t kMostKept = VSampleBlocks::kMostKeptBytes / VSampleBlocks::kBlockBytes;

  static SampleBlockPool& Get() {
    static SampleBlockPool* const pool = new SampleBlockPool;
    return *pool;
  }

  SampleBlock* Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!free_ && !MapSlab()) throw std::bad_alloc();
    FreeSampleBlock* block = free_;
    free_ = block->next;
    --kept_;
    ++held_;
    return reinterpret_cast<SampleBlock*>(block);
  }

  void Give(SampleBlock* block) noexcept {
    block->~SampleBlock();
    void* memory = block;
    HideSampleMemory(static_cast<char*>(memory) + kSampleHeadBytes,
                     VSampleBlocks::kBlockBytes - kSampleHeadBytes);
    std::lock_guard<std::mutex> lock(mutex_);
    --held_;
    if (kept_ >= kMostKept) {
      Unmap(memory, VSampleBlocks::kBlockBytes);
      --mapped_;
      return;
    }
    Keep(memory);
  }

  void ReleaseKept() noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    while (free_) {
      FreeSampleBlock* block = free_;
      free_ = block->next;
      Unmap(block, VSampleBlocks::kBlockBytes);
      --mapped_;
    }
    kept_ = 0;
  }

  size_t Held() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
  }
  size_t Kept() {
    std::lock_guard<std::mutex> lock(mutex_);
    return kept_;
  }
  size_t Mapped() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mapped_;
  }

 private:
  SampleBlockPool() = default;

  void Keep(void* memory) noexcept {
    auto* block = static_cast<FreeSampleBlock*>(memory);
    block->next = free_;
    free_ = block;
    ++kept_;
  }

  // Maps a slab aligned on the block size (so that an array finds its block from its address)
  // and keeps its blocks, the lowest to be taken first.
  bool MapSlab() {
    constexpr size_t kSlab = kBlocksPerSlab * VSampleBlocks::kBlockBytes;
    constexpr size_t kSpan = kSlab + VSampleBlocks::kBlockBytes;
    void* mapped =
        ::mmap(nullptr, kSpan, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    char* const start = static_cast<char*>(mapped);
    const uintptr_t address = reinterpret_cast<uintptr_t>(start);
    const size_t skip = static_cast<size_t>(
        ((address + VSampleBlocks::kBlockBytes - 1) & ~(VSampleBlocks::kBlockBytes - 1)) - address);
    char* const slab = start + skip;
    if (skip > 0) Unmap(start, skip);
    if (kSpan - skip > kSlab) Unmap(slab + kSlab, kSpan - skip - kSlab);
    for (size_t k = kBlocksPerSlab; k-- > 0;) {
      char* const block = slab + k * VSampleBlocks::kBlockBytes;
      HideSampleMemory(block + kSampleHeadBytes, VSampleBlocks::kBlockBytes - kSampleHeadBytes);
      Keep(block);
    }
    mapped_ += kBlocksPerSlab;
    return true;
  }

  static void Unmap(void* at, size_t bytes) noexcept {
    ShowSampleMemory(at, bytes);
    ::munmap(at, bytes);
  }

  std::mutex mutex_;
  FreeSampleBlock* free_ = nullptr;
  size_t kept_ = 0;
  size_t held_ = 0;
  size_t mapped_ = 0;
};

// Arrays above the shared size come from large regions mapped from the system, aligned on and
// sized in the system's huge pages, and advised to be backed by them: a report of long series
// then touches its fresh sample memory a huge page at a time, not one small page after another
// (on some machines each first touch of a small page costs as much as copying it many times).
// An array takes the room that fits it best among the room let go in a region (neighbouring
// room joining up), else the room after the last array carved from it. A region whose last
// array has gone waits for the next read, at most kMostKeptRegionBytes of them together (as a
// heap keeps what the arrays of a large report freed, so that the next one is read into memory
// already at hand); beyond that it is returned to the system at once.
class LargeSampleRegions {
 public:
  static constexpr size_t kHugePageBytes = size_t{2} << 20;
  static constexpr size_t kRegionBytes = size_t{32} << 20;
  // Arrays take whole cache lines.
  static constexpr size_t kGrain = 64;

  static LargeSampleRegions& Get() {
    static LargeSampleRegions* const regions = new LargeSampleRegions;
    return *regions;
  }

  static size_t RoundUp(size_t bytes, size_t grain) { return (bytes + grain - 1) & ~(grain - 1); }

  void* Allocate(size_t bytes) {
    const size_t size = RoundUp(bytes, kGrain);
    std::lock_guard<std::mutex> lock(mutex_);
    size_t offset = 0;
    for (auto& [base, region] : regions_) {
      if (region.Take(size, offset)) return Taken(base, region, offset, size);
    }
    const auto [base, region] = MapRegion(std::max(kRegionBytes, RoundUp(size, kHugePageBytes)));
    region->Take(size, offset);
    return Taken(base, *region, offset, size);
  }

  void Free(void* memory, size_t bytes) noexcept {
    const size_t size = RoundUp(bytes, kGrain);
    HideSampleMemory(memory, size);
    const auto address = reinterpret_cast<uintptr_t>(memory);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = std::prev(regions_.upper_bound(address));
    Region& region = found->second;
    region.Give(address - found->first, size);
    if (--region.live != 0) return;
    if (kept_bytes_ + region.size > VSampleBlocks::kMostKeptRegionBytes) {
      Unmap(found);
      return;
    }
    region.kept = true;
    kept_bytes_ += region.size;
  }

  // Returns every region without arrays to the system.
  void ReleaseKept() noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = regions_.begin(); it != regions_.end();) {
      if (it->second.live == 0)
        Unmap(it++);
      else
        ++it;
    }
    kept_bytes_ = 0;
  }

  size_t MappedBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mapped_bytes_;
  }

 private:
  struct Region {
    size_t size = 0;
    // The arrays in the region; without any, whether it waits for the next read.
    size_t live = 0;
    bool kept = false;
    // The room after the last array carved.
    size_t top = 0;
    // Room let go below `top`: by offset, and by size for the best fit.
    std::map<size_t, size_t> holes;
    std::set<std::pair<size_t, size_t>> by_size;

    bool Take(size_t bytes, size_t& offset) {
      const auto fit = by_size.lower_bound({bytes, 0});
      if (fit != by_size.end()) {
        const auto [length, at] = *fit;
        by_size.erase(fit);
        holes.erase(at);
        if (length > bytes) AddHole(at + bytes, length - bytes);
        offset = at;
        return true;
      }
      if (size - top < bytes) return false;
      offset = top;
      top += bytes;
      return true;
    }

    void Give(size_t at, size_t bytes) {
      auto next = holes.lower_bound(at);
      if (next != holes.end() && next->first == at + bytes) {
        bytes += next->second;
        RemoveHole(next++);
      }
      if (next != holes.begin()) {
        const auto previous = std::prev(next);
        if (previous->first + previous->second == at) {
          at = previous->first;
          bytes += previous->second;
          RemoveHole(previous);
        }
      }
      if (at + bytes == top) {
        top = at;
      } else {
        AddHole(at, bytes);
      }
    }

    void AddHole(size_t at, size_t bytes) {
      holes.emplace(at, bytes);
      by_size.emplace(bytes, at);
    }
    void RemoveHole(std::map<size_t, size_t>::iterator hole) {
      by_size.erase({hole->second, hole->first});
      holes.erase(hole);
    }
  };

  using Regions = std::map<uintptr_t, Region>;

  LargeSampleRegions() = default;

  void* Taken(uintptr_t base, Region& region, size_t offset, size_t size) {
    ++region.live;
    if (region.kept) {
      region.kept = false;
      kept_bytes_ -= region.size;
    }
    char* const memory = reinterpret_cast<char*>(base) + offset;
    ShowSampleMemory(memory, size);
    return memory;
  }

  std::pair<uintptr_t, Region*> MapRegion(size_t bytes) {
    const size_t span = bytes + kHugePageBytes;
    void* mapped =
        ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    char* const start = static_cast<char*>(mapped);
    const uintptr_t address = reinterpret_cast<uintptr_t>(start);
    const size_t skip = RoundUp(address, kHugePageBytes) - address;
    char* const base = start + skip;
    if (skip > 0) ::munmap(start, skip);
    if (span - skip > bytes) ::munmap(base + bytes, span - skip - bytes);
#if defined(MADV_HUGEPAGE)
    ::madvise(base, bytes, MADV_HUGEPAGE);
#endif
    HideSampleMemory(base, bytes);
    mapped_bytes_ += bytes;
    const uintptr_t key = reinterpret_cast<uintptr_t>(base);
    Region& region = regions_[key];
    region.size = bytes;
    return {key, &region};
  }

  void Unmap(Regions::iterator region) noexcept {
    void* const base = reinterpret_cast<void*>(region->first);
    ShowSampleMemory(base, region->second.size);
    ::munmap(base, region->second.size);
    mapped_bytes_ -= region->second.size;
    regions_.erase(region);
  }

  std::mutex mutex_;
  // By the address of their start.
  Regions regions_;
  // The size of the regions without arrays, kept for the next read.
  size_t kept_bytes_ = 0;
  size_t mapped_bytes_ = 0;
};

void ReleaseSampleBlockUse(SampleBlock* block, size_t uses = 1) noexcept {
  if (block->live.fetch_sub(uses, std::memory_order_acq_rel) == uses)
    SampleBlockPool::Get().Give(block);
}

// A thread leaves the block it took arrays from: its use goes, with the arrays counted ahead
// that it did not take.
void LeaveSampleBlock(SampleBlock* block) noexcept {
  ReleaseSampleBlockUse(block, 1 + kArraysPerBlock - block->taken);
}

// The block this thread takes arrays from; its use goes when the thread ends.
thread_local SampleBlock* t_sample_block = nullptr;

struct ThreadSampleBlock {
  ~ThreadSampleBlock() {
    if (t_sample_block) LeaveSampleBlock(std::exchange(t_sample_block, nullptr));
  }
};

// Out of line, so that the taking of an array from the current block saves no registers.
[[gnu::noinline]] SampleBlock* BeginSampleBlock() {
  // Made at the thread's first block, so that its end lets the block go.
  thread_local ThreadSampleBlock thread_end;
  (void)thread_end;
  SampleBlock* const block =
      new (SampleBlockPool::Get().Take()) SampleBlock{{1 + kArraysPerBlock}, kSampleHeadBytes, 0};
  if (SampleBlock* const previous = std::exchange(t_sample_block, block))
    LeaveSampleBlock(previous);
  return block;
}

}  // namespace

// ---------------------------------------------------------------- blocks of sample arrays

void* VSampleBlocks::Allocate(size_t bytes) {
  if (bytes > kLargestShared) return LargeSampleRegions::Get().Allocate(bytes);
  const size_t size = RoundUpToSampleAlign(std::max<size_t>(bytes, 1));
  SampleBlock* block = t_sample_block;
  if (!block || block->used + size > kBlockBytes) [[unlikely]]
    block = BeginSampleBlock();
  char* const memory = reinterpret_cast<char*>(block) + block->used;
  block->used += size;
  ++block->taken;
  ShowSampleMemory(memory, size);
  return memory;
}

void VSampleBlocks::Free(void* memory, size_t bytes) noexcept {
  if (!memory) return;
  if (bytes > kLargestShared) return LargeSampleRegions::Get().Free(memory, bytes);
  HideSampleMemory(memory, RoundUpToSampleAlign(std::max<size_t>(bytes, 1)));
  const uintptr_t address = reinterpret_cast<uintptr_t>(memory);
  ReleaseSampleBlockUse(reinterpret_cast<SampleBlock*>(address & ~(kBlockBytes - 1)));
}

size_t VSampleBlocks::GetBlockCount() { return SampleBlockPool::Get().Held(); }

size_t VSampleBlocks::GetKeptBlockCount() { return SampleBlockPool::Get().Kept(); }

size_t VSampleBlocks::GetMappedBlockCount() { return SampleBlockPool::Get().Mapped(); }

void VSampleBlocks::ReleaseKeptBlocks() {
  SampleBlockPool::Get().ReleaseKept();
  LargeSampleRegions::Get().ReleaseKept();
}

size_t VSampleBlocks::GetLargeMappedBytes() { return LargeSampleRegions::Get().MappedBytes(); }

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
  waiting_ = {};
  values_.clear();
  values_.shrink_to_fit();
  deviations_.clear();
  deviations_.shrink_to_fit();
  SetCount(0);
  SetPopulation(0);
}

template <typename Kind>
const VType& VDataTimeSamples<Kind>::InterpolatedValueAtTime(double time, bool deviation) const {
  Settle();
  const VType& none = VTypeRegistry::Instance().GetNoValue();
  // Without deviations held (and no function to give them) there is none at any time, and no
  // walk through the series for one.
  if (deviation && deviations_.empty() && !GetFunction()) return none;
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
  Settle();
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
