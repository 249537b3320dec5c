#include "datamodel/VSampleRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sample_records {
namespace {

constexpr float kMissingCoordinate = std::numeric_limits<float>::quiet_NaN();
constexpr Sample kMissing = {kMissingCoordinate, kMissingCoordinate, kMissingCoordinate};
// The samples looked at together for a stretch all present or all missing.
constexpr size_t kStretch = 16;
constexpr uint64_t kMissingFlags = 0x4646464646464646ull;  // "FFFFFFFF"

// Whether the next kStretch records are all of present samples. Were they, their flags would lie
// at a fixed stride: each is looked at there, none waiting for the one before.
inline bool StretchPresent(const char* at) {
  unsigned differ = 0;
  for (size_t k = 0; k < kStretch; ++k)
    differ |= static_cast<unsigned char>(at[k * kMostBytes]) ^ static_cast<unsigned char>('T');
  return differ == 0;
}

// Whether the next kStretch records are all of missing samples (one flag byte each).
inline bool StretchMissing(const char* at) {
  uint64_t differ = 0;
  for (size_t k = 0; k < kStretch; k += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, at + k, sizeof word);
    differ |= word ^ kMissingFlags;
  }
  return differ == 0;
}

// The components of a stretch of present samples into `out`, at a fixed stride. Each but the last
// is moved as 16 bytes: the 4 past its components land on the next sample, written after it.
inline void CopyStretch(const char* at, Sample* out) {
  char* const to = reinterpret_cast<char*>(out);
  for (size_t k = 0; k + 1 < kStretch; ++k)
    std::memcpy(to + k * kSampleBytes, at + k * kMostBytes + 1, 16);
  std::memcpy(to + (kStretch - 1) * kSampleBytes, at + (kStretch - 1) * kMostBytes + 1,
              kSampleBytes);
}

// Records of present and missing samples mixed, one after the other, from `k` to `end`; false at
// a flag that is neither, `next` on it. Without `kWrite` the records are only passed over.
template <bool kWrite>
inline bool TakeMixed(const char*& next, Sample* out, size_t& k, size_t end) {
  for (; k < end; ++k) {
    const char flag = *next;
    if (flag == 'T') {
      if constexpr (kWrite) std::memcpy(out[k].data(), next + 1, kSampleBytes);
      next += kMostBytes;
    } else if (flag == 'F') {
      if constexpr (kWrite) out[k] = kMissing;
      ++next;
    } else {
      return false;
    }
  }
  return true;
}

// The records of `count` samples, stretches all present or all missing recognised and moved
// whole: `take_present` writes a stretch of present samples where the next kStretch records are
// all of present samples, and says whether they were. Without `kWrite` nothing is written (`out`
// may be null) and `take_present` only looks at the flags.
template <bool kWrite, typename TakePresent>
[[gnu::always_inline]] inline size_t TakeRecords(const char*& at, Sample* out, size_t count,
                                                 TakePresent take_present) {
  const char* next = at;
  size_t k = 0;
  while (k < count) {
    size_t mixed_end = count;
    if (count - k >= kStretch) {
      if (take_present(next, kWrite ? out + k : nullptr)) {
        next += kStretch * kMostBytes;
        k += kStretch;
        continue;
      }
      if (StretchMissing(next)) {
        if constexpr (kWrite) std::fill_n(out + k, kStretch, kMissing);
        next += kStretch;
        k += kStretch;
        continue;
      }
      mixed_end = k + kStretch;
    }
    if (!TakeMixed<kWrite>(next, out, k, mixed_end)) break;
  }
  at = next;
  return k;
}

// The one-by-one path.
size_t TakePortable(const char*& at, Sample* out, size_t count) {
  return TakeRecords<true>(at, out, count, [](const char* records, Sample* samples) {
    if (!StretchPresent(records)) return false;
    CopyStretch(records, samples);
    return true;
  });
}

size_t MeasurePortable(const char*& at, size_t count) {
  return TakeRecords<false>(at, nullptr, count,
                            [](const char* records, Sample*) { return StretchPresent(records); });
}

#if defined(__x86_64__)

// A stretch of present samples' records is 208 bytes, taken as four registers of 64 (the last
// holding 16). Byte `b` of the stretch's samples, as they lie in memory, comes from byte
// `b / 12 * 13 + 1 + b % 12` of the records; each 64 bytes of samples come from two registers
// side by side (those from byte `from` on).
struct Gather {
  alignas(64) unsigned char index[64];
};
constexpr Gather GatherFrom(size_t out_first, size_t from) {
  Gather gather{};
  for (size_t b = 0; b < 64; ++b) {
    const size_t out = out_first + b;
    gather.index[b] =
        static_cast<unsigned char>(out / kSampleBytes * kMostBytes + 1 + out % kSampleBytes - from);
  }
  return gather;
}
constexpr Gather kGather[3] = {GatherFrom(0, 0), GatherFrom(64, 64), GatherFrom(128, 128)};
static_assert(kStretch * kSampleBytes == 3 * 64);

// The places of the flags in each register of the stretch.
constexpr uint64_t FlagsIn(size_t from) {
  uint64_t bits = 0;
  for (size_t k = 0; k < kStretch; ++k) {
    const size_t place = k * kMostBytes;
    if (place >= from && place < from + 64) bits |= uint64_t{1} << (place - from);
  }
  return bits;
}

bool HasByteGather() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has;
}

// The four registers of a stretch of records, and whether its flags are all 'T'.
struct StretchRegisters {
  __m512i r0, r1, r2, r3;
};
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline bool LoadPresentStretch(const char* at,
                                                                              StretchRegisters& r) {
  r.r0 = _mm512_loadu_si512(at);
  r.r1 = _mm512_loadu_si512(at + 64);
  r.r2 = _mm512_loadu_si512(at + 128);
  r.r3 = _mm512_zextsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 192)));
  const __m512i present = _mm512_set1_epi8('T');
  const __mmask64 other = _mm512_mask_cmpneq_epi8_mask(FlagsIn(0), r.r0, present) |
                          _mm512_mask_cmpneq_epi8_mask(FlagsIn(64), r.r1, present) |
                          _mm512_mask_cmpneq_epi8_mask(FlagsIn(128), r.r2, present) |
                          _mm512_mask_cmpneq_epi8_mask(FlagsIn(192), r.r3, present);
  return other == 0;
}

// Where the next kStretch records are all of present samples, their components into `out`; false,
// writing nothing, otherwise.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline bool TakePresentStretch(const char* at,
                                                                              Sample* out) {
  StretchRegisters r;
  if (!LoadPresentStretch(at, r)) return false;
  const __m512i r0 = r.r0, r1 = r.r1, r2 = r.r2, r3 = r.r3;
  char* const to = reinterpret_cast<char*>(out);
  const __m512i s0 = _mm512_permutex2var_epi8(r0, _mm512_load_si512(kGather[0].index), r1);
  const __m512i s1 = _mm512_permutex2var_epi8(r1, _mm512_load_si512(kGather[1].index), r2);
  const __m512i s2 = _mm512_permutex2var_epi8(r2, _mm512_load_si512(kGather[2].index), r3);
  _mm512_storeu_si512(to, s0);
  _mm512_storeu_si512(to + 64, s1);
  _mm512_storeu_si512(to + 128, s2);
  return true;
}

[[gnu::target("avx512f,avx512bw,avx512vbmi")]] size_t TakeWidest(const char*& at, Sample* out,
                                                                 size_t count) {
  return TakeRecords<true>(at, out, count, TakePresentStretch);
}

[[gnu::target("avx512f,avx512bw,avx512vbmi")]] size_t MeasureWidest(const char*& at, size_t count) {
  return TakeRecords<false>(at, nullptr, count, [](const char* records, Sample*) {
    StretchRegisters r;
    return LoadPresentStretch(records, r);
  });
}

#endif

}  // namespace

void Put(char*& at, const Sample* samples, size_t first, size_t end, size_t held,
         bool zero_present) {
  constexpr Sample kZero = {0.0f, 0.0f, 0.0f};
  for (size_t i = first; i < end; ++i) {
    if (i >= held || std::isnan(samples[i][0])) {
      *at++ = 'F';
      continue;
    }
    *at++ = 'T';
    std::memcpy(at, zero_present ? kZero.data() : samples[i].data(), kSampleBytes);
    at += kSampleBytes;
  }
}

size_t Take(const char*& at, Sample* out, size_t count, bool widest) {
#if defined(__x86_64__)
  if (widest && HasByteGather()) return TakeWidest(at, out, count);
#else
  (void)widest;
#endif
  return TakePortable(at, out, count);
}

size_t Measure(const char*& at, size_t count, bool widest) {
#if defined(__x86_64__)
  if (widest && HasByteGather()) return MeasureWidest(at, count);
#else
  (void)widest;
#endif
  return MeasurePortable(at, count);
}

}  // namespace sample_records
