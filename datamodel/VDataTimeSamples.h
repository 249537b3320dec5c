#pragma once
// The storage that the scalar and the vector time series share: one sample per frame in base
// units, a missing sample marked by a NaN in its first component, with optional deviations kept
// the same way; and the operations that work alike on every kind of sample: clearing,
// interpolating at a time and combining a sample of another series into an average.
//
// `Kind` describes a sample: its stored form, its value type and how numbers pass between them
// (VScalarSamples, VVectorSamples below). The two instantiations live in VDataTimeSamples.cpp.
//
// User-interface thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VVector.h"

// Storage for the small sample arrays of many series: a report reads thousands of series of a
// few hundred bytes each, which are carved one after another from shared blocks of 64 KiB
// instead of costing an allocation each. A block is done with when the last array in it has gone
// (the block a thread takes arrays from stays until it begins the next one, or ends). Blocks are
// mapped from the system a slab of several at a time, and a block done with waits in a pool for
// the next report read, so that reading reports again and again neither maps nor first touches
// its sample memory afresh; the pool keeps at most kMostKeptBytes, a block let go beyond that is
// returned to the system at once.
//
// Larger arrays are carved from large regions that the system is asked to back with its huge
// pages, so that the first touch of a long series' fresh memory costs a fault per huge page,
// not one per small page; an array takes the best fitting room let go in a region, else the room
// after the last one carved. A region goes back to the system when its last array goes, beyond
// kMostKeptRegionBytes of such regions kept for the next read.
//
// Any thread may allocate and free arrays (each thread takes arrays from a block of its own).
class VSampleBlocks {
 public:
  static constexpr size_t kBlockBytes = size_t{64} * 1024;
  // Arrays above this size are allocated alone.
  static constexpr size_t kLargestShared = 2048;
  // The most memory of blocks done with that the pool keeps for the next read.
  static constexpr size_t kMostKeptBytes = size_t{64} << 20;
  // The most memory of regions of larger arrays without arrays kept for the next read.
  static constexpr size_t kMostKeptRegionBytes = size_t{256} << 20;

  static void* Allocate(size_t bytes);
  // `bytes` is the size the array was allocated with.
  static void Free(void* memory, size_t bytes) noexcept;
  // Blocks holding arrays, or being taken from, now.
  static size_t GetBlockCount();
  // Blocks done with that wait in the pool.
  static size_t GetKeptBlockCount();
  // Blocks mapped from the system: those in use and those kept.
  static size_t GetMappedBlockCount();
  // Returns every kept block, and every kept region of larger arrays, to the system.
  static void ReleaseKeptBlocks();
  // The bytes of the regions of larger arrays mapped from the system: those holding arrays and
  // those kept.
  static size_t GetLargeMappedBytes();
};

// The allocator of a sample array kept in VSampleBlocks.
template <typename T>
struct VSampleAllocator {
  using value_type = T;
  VSampleAllocator() = default;
  template <typename U>
  VSampleAllocator(const VSampleAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(VSampleBlocks::Allocate(n * sizeof(T))); }
  void deallocate(T* memory, size_t n) noexcept { VSampleBlocks::Free(memory, n * sizeof(T)); }
  // A sample made without a value (an array grown by resize alone) is left unwritten: the
  // record's reader writes each one at once. Every other making takes its value.
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const VSampleAllocator<U>&) const noexcept {
    return true;
  }
};

// A value that a const query hands out by reference (the interpolated value of a series, its
// value at a frame), made by the first query: most series of a report never answer one, and a
// value made with each series would cost every series its making and its room. A copy starts
// without one.
template <typename Value>
class VLazyResult {
 public:
  VLazyResult() = default;
  VLazyResult(const VLazyResult&) noexcept {}
  VLazyResult& operator=(const VLazyResult&) noexcept { return *this; }
  Value& Get() const {
    if (!value_) [[unlikely]]
      value_ = std::make_unique<Value>();
    return *value_;
  }

 private:
  mutable std::unique_ptr<Value> value_;
};

// One 32-bit float per frame; the value is a VDouble.
struct VScalarSamples {
  using Sample = float;
  using Storage = std::vector<Sample, VSampleAllocator<Sample>>;
  using Value = VDouble;
  using Numbers = std::array<double, 1>;

  static Sample Missing();
  static bool IsMissing(const Sample& sample);
  static Numbers NumbersOf(const VType& value);
  static Numbers NumbersOfSample(const Sample& sample);
  static Value MakeValue(const Numbers& numbers, VUnit* unit);
  static std::unique_ptr<VType> Copy(const VType& value);
  // A number that marks the point missing when stored (NaN in the unit).
  static std::unique_ptr<VType> Unset(VUnit* unit);
};

// Three 32-bit floats per frame; the value is a VVector.
struct VVectorSamples {
  using Sample = std::array<float, 3>;
  using Storage = std::vector<Sample, VSampleAllocator<Sample>>;
  using Value = VVector;
  using Numbers = std::array<double, 3>;

  static Sample Missing();
  static bool IsMissing(const Sample& sample);
  static Numbers NumbersOf(const VType& value);
  static Numbers NumbersOfSample(const Sample& sample);
  static Value MakeValue(const Numbers& numbers, VUnit* unit);
  static std::unique_ptr<VType> Copy(const VType& value);
  // An unset vector, which stores as a missing point.
  static std::unique_ptr<VType> Unset(VUnit* unit);
};

template <typename Kind>
class VDataTimeSamples : public VDataTimeSeries {
 public:
  using Sample = typename Kind::Sample;
  using Numbers = typename Kind::Numbers;

  bool HasValues() const override { return waiting_.block || !values_.empty(); }
  // Sets room aside for the samples a reader is about to store, so that the array is not grown
  // again and again as they come; the count must be one the source was checked to hold.
  void ReserveSamples(size_t count) {
    Settle();
    values_.reserve(count);
  }
  bool HasDeviation() const override {
    return waiting_.block ? waiting_.deviations != nullptr : !deviations_.empty();
  }
  // Both arrays freed, count and population 0.
  void ClearValues() override;
  // The value (or deviation) at a time inside the time range, interpolated linearly between
  // the nearest set samples at or around the time's frame position; a time on a frame takes
  // that frame's sample. The no-value outside the range or where a neighbour is missing.
  const VType& InterpolatedValueAtTime(double time, bool deviation) const override;
  // Not yet an average (no ignore-stdev flag, population 0): the value and deviation (or zero)
  // are copied into the point. An average combines the point, component by component, with
  // the incoming sample; a point that cannot be combined (no incoming value, or no sample
  // stored at the point) becomes missing, so that it never keeps a mean of other curves.
  void AccumulateAt(int32_t frame, const VType& value, int32_t weight, const VType* deviation,
                    bool add) override;

 protected:
  // The most samples set aside for a record before any of them is read.
  static constexpr size_t kReserveLimit = 4096;

  VDataTimeSamples(int32_t value_capacity, int32_t deviation_capacity);
  ~VDataTimeSamples() override;

  // The index of a frame; a negative frame is an invalid-argument error.
  static size_t Index(int32_t frame);
  // The deviation stored at a set point, as this kind combines it into an average.
  virtual Numbers StoredDeviationAt(int32_t frame) const = 0;

  // The records of samples read from a report and not yet taken into values_ and deviations_:
  // the block of the file they lie in, held while they wait (none when nothing waits), where the
  // values' records start and where the deviations' do (null without deviations), and how many
  // samples each holds. A reader leaves them there when a series is read
  // (VDataTimeVectors::Read), and the series takes them at its first use; a copy of the series
  // takes them from the same block.
  struct WaitingRecords {
    std::shared_ptr<const char> block;
    const char* values = nullptr;
    const char* deviations = nullptr;
    size_t count = 0;
  };
  // Takes waiting records into the samples: every use of values_ or deviations_ comes after it.
  void Settle() const {
    if (waiting_.block) [[unlikely]]
      TakeWaiting();
  }
  // Takes the records of waiting_ into the samples (which are empty until then) and lets them
  // go; the samples stay empty and the records wait where taking them fails.
  virtual void TakeWaiting() const {}

  typename Kind::Storage values_;
  typename Kind::Storage deviations_;
  mutable WaitingRecords waiting_;

 private:
  // The reused result of InterpolatedValueAtTime.
  VLazyResult<typename Kind::Value> interpolated_result_;
};

extern template class VDataTimeSamples<VScalarSamples>;
extern template class VDataTimeSamples<VVectorSamples>;
