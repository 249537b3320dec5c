#pragma once
// The records of a marker series' samples in a report: each sample's presence flag, 'T' or 'F',
// and when present its x, y and z as 32-bit floats in base units. A series' records follow each
// other without padding, so a present sample takes 13 bytes and a missing one 1.

#include <array>
#include <cstddef>

namespace sample_records {

using Sample = std::array<float, 3>;

// The bytes of a sample's components, and of a present sample's record (the most a record
// takes).
constexpr size_t kSampleBytes = sizeof(Sample);
constexpr size_t kMostBytes = 1 + kSampleBytes;

// Writes at `at` the records of the samples from `first` to before `end`, and moves `at` past
// them: those from `held` on, and those whose x is not a number, missing; the others present
// with their components, or with zeros where `zero_present`. `at` has room for
// (`end` - `first`) * kMostBytes bytes.
void Put(char*& at, const Sample* samples, size_t first, size_t end, size_t held,
         bool zero_present);

// Takes the records of `count` samples from `at` into `out`, `at` holding at least
// `count` * kMostBytes bytes, and moves `at` past them; a missing sample is written as NaN in each
// component. Stops at a flag that is neither 'T' nor 'F', `at` on it. The result is the number of
// samples written. With `widest` the processor's widest registers take stretches of present
// samples where it has them; the samples written are the same to the last bit either way.
size_t Take(const char*& at, Sample* out, size_t count, bool widest = true);

// What Take would take of the same records, without writing a sample: moves `at` past the
// records of `count` samples, or onto the first flag that is neither 'T' nor 'F', and gives the
// number of records passed. `at` holds at least `count` * kMostBytes bytes.
size_t Measure(const char*& at, size_t count, bool widest = true);

}  // namespace sample_records
