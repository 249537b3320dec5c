// The object stream's throughput: 10 million mixed fixed-size values and 1 million short
// strings written to and read back from memory, beside a memcpy of the same bytes timed in the
// same iteration. "ratio" is stream time over memcpy time; "speed_vs_memcpy" its inverse, the
// stream's speed as a share of memcpy's. Each direction has its floor beside it (the same values
// moved with no check at all): aim, reading within 1.1 times its floor's time (the read times
// its floor in the same iterations, "vs_floor") and at 0.5 of memcpy or more, writing within 1.2
// times its floor's and at 0.65 of memcpy or more. The read takes each record as one run
// (Read), as persistent classes read their records; BM_ObjectStreamReadValueByValue reads the
// same records through the typed reads one value at a time. The samples pair moves channels of
// floats as runs, the way the data classes' sample arrays can. The reads are also timed beside a
// plain reader that takes each value in turn and each text with std::string::assign ("vs_plain");
// BM_ObjectStreamReadChecked sets the read beside that reader checking its room before each
// value and doing nothing else. The reads are timed, too, beside the floor keeping its position
// in memory between records, as the stream must ("vs_floor_in_memory"), which parts what the
// stream's checks cost from what keeping its position costs.

#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>
#include <ctime>
#include <istream>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <vector>

#include "foundation/VObjectStreamerIOStream.h"

namespace {

constexpr int kValues = 10'000'000;
constexpr int kStrings = 1'000'000;
// A string after every ten values.
constexpr int kValuesPerString = kValues / kStrings;
static_assert(kValuesPerString == 10);

// Byte streams over a fixed block of memory, so that the benchmark times the stream and not the
// growth of a string: a sink to write into and a source to read from.
class MemorySink : public std::streambuf {
 public:
  MemorySink(char* data, size_t size) { setp(data, data + size); }
  size_t written() const { return static_cast<size_t>(pptr() - pbase()); }
};

class MemorySource : public std::streambuf {
 public:
  MemorySource(char* data, size_t size) { setg(data, data, data + size); }
};

// Eight names, so that picking one is a mask and not a division inside the timed loop.
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = {"LKneeAngles", "RHipMoment",    "LASI", "RTOE",
                                                 "Cadence",     "Walking Speed", "T10",  "CLAV"};
  return names;
}

// A bit of `r` well mixed, which no branch predictor follows.
int MixedBit(uint64_t r) {
  uint64_t x = r * 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return static_cast<int>((x ^ (x >> 31)) & 1);
}

// Records as persistent classes write them: ten fixed-size values of mixed types and a name.
// The flags follow a short period, or with `mixed_flags` vary from record to record as the flags
// of a report's objects do, so that a reader's branch on a flag's value cannot be foreseen.
void WriteAll(VObjectStreamer& s, bool mixed_flags = false) {
  const auto& names = Names();
  for (int r = 0; r < kStrings; ++r) {
    const int i = r * kValuesPerString;
    s.WriteByte(static_cast<uint8_t>(i));
    s.WriteUShort(static_cast<uint16_t>(i));
    s.WriteInt(i);
    s.WriteFloat(static_cast<float>(i));
    s.WriteDouble(i * 0.5);
    s.WriteInt64(i);
    s.WriteBool(mixed_flags ? MixedBit(static_cast<uint64_t>(r)) : i & 8);
    s.WriteUInt(static_cast<uint32_t>(i));
    s.WriteDouble(i * 0.25);
    s.WriteLong(-i);
    s.WriteString(names[static_cast<size_t>(r) & 7]);
  }
}

// The values of one record, as the reads take them.
struct Record {
  uint8_t b;
  uint16_t us;
  int32_t i;
  float f;
  double d;
  int64_t i64;
  int32_t flag;
  uint32_t u;
  double d2;
  int32_t l;
};

// Every value of a record feeds the sum by its bits, so that none is optimised away and the
// harness adds no conversions of its own to the timed loop.
inline uint64_t Fold(const Record& v, size_t text_size) {
  return v.b + v.us + static_cast<uint64_t>(v.i) + std::bit_cast<uint32_t>(v.f) +
         std::bit_cast<uint64_t>(v.d) + static_cast<uint64_t>(v.i64) +
         static_cast<uint64_t>(v.flag) + v.u + std::bit_cast<uint64_t>(v.d2) +
         static_cast<uint64_t>(v.l) + text_size;
}

// Each record in one run (Read), as persistent classes read their records.
uint64_t ReadAll(VObjectStreamer& s) {
  uint64_t sum = 0;
  std::string text;
  for (int r = 0; r < kStrings; ++r) {
    Record v{};
    s.Read(v.b, v.us, v.i, v.f, v.d, v.i64, VObjectStreamer::Flag{v.flag}, v.u, v.d2, v.l, text);
    sum += Fold(v, text.size());
  }
  return sum;
}

// The same records through the typed reads, one value at a time.
uint64_t ReadAllValueByValue(VObjectStreamer& s) {
  uint64_t sum = 0;
  std::string text;
  for (int r = 0; r < kStrings; ++r) {
    Record v{};
    s.ReadByte(v.b).ReadUShort(v.us).ReadInt(v.i).ReadFloat(v.f).ReadDouble(v.d).ReadInt64(v.i64);
    s.ReadBool(v.flag);
    s.ReadUInt(v.u).ReadDouble(v.d2).ReadLong(v.l).ReadString(text);
    sum += Fold(v, text.size());
  }
  return sum;
}

// A plain reader of these records, taking each value in turn from the buffer and the text with
// std::string::assign, with (`kChecked`) or without a check of its room before each value, as
// any reader taking values one at a time from a buffer must: one comparison and a call, never
// taken here, out of line (a refill, which may move the position).
[[gnu::noinline]] void OutOfRoom(const char*& at) { asm volatile("" : "+r"(at)); }

template <bool kChecked>
uint64_t ReadPlain(const char* data, const char* stop) {
  const char* at = data + 6;  // past the head
  const auto take = [&at, stop](auto& value) {
    if constexpr (kChecked) {
      if (at >= stop) [[unlikely]]
        OutOfRoom(at);
    }
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
  };
  uint64_t sum = 0;
  std::string text;
  for (int r = 0; r < kStrings; ++r) {
    Record v;
    char flag;
    uint16_t length;
    take(v.b), take(v.us), take(v.i), take(v.f), take(v.d), take(v.i64), take(flag);
    take(v.u), take(v.d2), take(v.l), take(length);
    v.flag = flag == 'T';
    text.assign(at, length);
    at += length;
    sum += Fold(v, text.size());
  }
  return sum;
}

// The floor of any reader of these records: the same values taken from the same bytes into the
// same variables and string, with no check of room, format or text, in the cheapest order and
// way known. The text comes first (its count lies after the record's fixed-size values), so that
// no value is held across its fill, and it is taken as the stream takes a short text: a fixed
// count of bytes, which the string copies by whole words with no call, cut to the text. What
// the stream does beyond it it must do for any file: check that a record lies in its buffer
// (else a cut or damaged file is read past its end), that a text's count is short and its bytes
// ASCII (else they are Windows-1252 to convert, not the UTF-8 the string holds), that a flag is
// 'T' or 'F' (else the format error), and keep its position in the stream between records,
// which each object's own read starts and ends. The floor's loop is bound by the count of its
// instructions, so that each instruction those checks add costs one or two per cent of it.
//
// With `kPositionInMemory` the floor keeps its position between records where the stream must:
// in memory, stored at a record's end and taken again at the next one's start, as each object's
// own read finds it in the stream it is handed (the empty asms hide from the compiler where the
// position lies and that the one stored is still in a register). The two floors' times apart
// are what that costs any reader of records one object at a time; the stream's time over the
// second is what its checks cost. Each is a function of its own, so that it starts on a cache
// line of its own.
template <bool kPositionInMemory>
[[gnu::noinline]] uint64_t ReadFloor(const char* data) {
  constexpr size_t kFixedBytes = 1 + 2 + 4 + 4 + 8 + 8 + 1 + 4 + 8 + 4;
  const char* at = data + 6;  // past the head
  const auto take = [&at](auto& value) {
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
  };
  uint64_t sum = 0;
  std::string text;
  // The place of the position, reached as the stream's members are: through a pointer, not as
  // a slot of this function's frame.
  const char* kept = at;
  const char** place = &kept;
  if constexpr (kPositionInMemory) asm("" : "+r"(place));
  for (int r = 0; r < kStrings; ++r) {
    if constexpr (kPositionInMemory) {
      asm("" : "+m"(*place));
      at = *place;
    }
    const char* const record = at;
    uint16_t length;
    std::memcpy(&length, record + kFixedBytes, sizeof length);
    const char* const chars = record + kFixedBytes + sizeof length;
    if (length < 16) {
      text.assign(chars, 15);
      text.resize(length);
    } else {
      text.assign(chars, length);
    }
    Record v;
    char flag;
    take(v.b), take(v.us), take(v.i), take(v.f), take(v.d), take(v.i64), take(flag);
    take(v.u), take(v.d2), take(v.l);
    v.flag = flag == 'T';
    at = chars + length;
    if constexpr (kPositionInMemory) *place = at;
    sum += Fold(v, text.size());
  }
  return sum;
}

size_t FileSize() {
  static const size_t size = [] {
    std::vector<char> block(size_t{200} << 20);
    MemorySink buf(block.data(), block.size());
    std::ostream out(&buf);
    {
      VObjectStreamerIOStream s(out, nullptr, nullptr, 0, "");
      WriteAll(s);
      s.Flush();
    }
    return buf.written();
  }();
  return size;
}

// The calling thread's processor time, so that time spent waiting for a processor on a shared
// machine counts against neither the stream nor the memcpy.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double TimedMemcpy(std::vector<char>& to, const std::vector<char>& from, size_t bytes) {
  const double start = ThreadSeconds();
  std::memcpy(to.data(), from.data(), bytes);
  benchmark::ClobberMemory();
  return ThreadSeconds() - start;
}

void Report(benchmark::State& state, size_t bytes, double stream_seconds, double memcpy_seconds) {
  const double mb = static_cast<double>(bytes) / 1e6 * static_cast<double>(state.iterations());
  state.counters["stream_MBps"] = mb / stream_seconds;
  state.counters["memcpy_MBps"] = mb / memcpy_seconds;
  state.counters["ratio"] = stream_seconds / memcpy_seconds;
  state.counters["speed_vs_memcpy"] = memcpy_seconds / stream_seconds;
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

// Times `write` putting its `bytes` through the stream into memory, beside a memcpy of as many.
template <class Write>
void TimeWrites(benchmark::State& state, size_t bytes, Write write) {
  std::vector<char> block(bytes + 4096, 1);
  std::vector<char> copy(bytes + 4096);
  double stream_seconds = 0;
  double memcpy_seconds = 0;
  for (auto _ : state) {
    memcpy_seconds += TimedMemcpy(copy, block, bytes);
    MemorySink buf(block.data(), block.size());
    std::ostream out(&buf);
    const double start = ThreadSeconds();
    {
      VObjectStreamerIOStream s(out, nullptr, nullptr, 0, "");
      write(s);
      s.Flush();
    }
    const double seconds = ThreadSeconds() - start;
    stream_seconds += seconds;
    state.SetIterationTime(seconds);
    if (buf.written() != bytes) state.SkipWithError("unexpected size");
  }
  Report(state, bytes, stream_seconds, memcpy_seconds);
}

void BM_ObjectStreamWrite(benchmark::State& state) {
  TimeWrites(state, FileSize(), [](VObjectStreamer& s) { WriteAll(s); });
}

// The records as the stream writes them, in a block of memory with room to spare.
std::vector<char> WrittenRecords(size_t bytes, bool mixed_flags = false) {
  std::vector<char> block(bytes + 4096);
  MemorySink buf(block.data(), block.size());
  std::ostream out(&buf);
  VObjectStreamerIOStream s(out, nullptr, nullptr, 0, "");
  WriteAll(s, mixed_flags);
  s.Flush();
  return block;
}

// The stream's read by `read_all`, with the floors' and the plain reader's reads of the same
// bytes timed in the same iterations: "vs_floor" is stream time over floor time (aim: 1.1 or
// less), "vs_floor_in_memory" over the time of the floor that keeps its position in memory
// between records, "vs_plain" over the plain reader's.
void TimeReads(benchmark::State& state, uint64_t (*read_all)(VObjectStreamer&),
               bool mixed_flags = false) {
  const size_t bytes = FileSize();
  const std::vector<char> block = WrittenRecords(bytes, mixed_flags);
  std::vector<char> copy(bytes + 4096);
  double stream_seconds = 0;
  double memcpy_seconds = 0;
  double floor_seconds = 0;
  double in_memory_seconds = 0;
  double plain_seconds = 0;
  for (auto _ : state) {
    memcpy_seconds += TimedMemcpy(copy, block, bytes);
    const double floor_start = ThreadSeconds();
    const uint64_t floor_sum = ReadFloor<false>(block.data());
    const double in_memory_start = ThreadSeconds();
    const uint64_t in_memory_sum = ReadFloor<true>(block.data());
    const double plain_start = ThreadSeconds();
    const uint64_t plain_sum = ReadPlain<false>(block.data(), nullptr);
    plain_seconds += ThreadSeconds() - plain_start;
    in_memory_seconds += plain_start - in_memory_start;
    floor_seconds += in_memory_start - floor_start;
    MemorySource buf(const_cast<char*>(block.data()), bytes);
    std::istream in(&buf);
    const double start = ThreadSeconds();
    uint64_t sum = 0;
    {
      VObjectStreamerIOStream s(in, nullptr, nullptr, "");
      sum = read_all(s);
    }
    const double seconds = ThreadSeconds() - start;
    benchmark::DoNotOptimize(sum);
    stream_seconds += seconds;
    state.SetIterationTime(seconds);
    if (sum != floor_sum || in_memory_sum != floor_sum || plain_sum != floor_sum) {
      state.SkipWithError("a floor or the plain reader read other values than the stream");
    }
  }
  Report(state, bytes, stream_seconds, memcpy_seconds);
  state.counters["vs_floor"] = stream_seconds / floor_seconds;
  state.counters["vs_floor_in_memory"] = stream_seconds / in_memory_seconds;
  state.counters["vs_plain"] = stream_seconds / plain_seconds;
}

// Records as persistent classes read them: each record's fixed-size fields in one run.
void BM_ObjectStreamRead(benchmark::State& state) { TimeReads(state, ReadAll); }

// The same with flags that vary from record to record.
void BM_ObjectStreamReadMixedFlags(benchmark::State& state) { TimeReads(state, ReadAll, true); }

// The same records value by value, for the records that are read so.
void BM_ObjectStreamReadValueByValue(benchmark::State& state) {
  TimeReads(state, ReadAllValueByValue);
}

uint64_t ReadChecked(const char* data, const char* stop) { return ReadPlain<true>(data, stop); }

// The plain reader without and with its checks, and the stream, on the same bytes in the same
// iterations: "checked_vs_plain" is what a check per value costs by itself, "stream_vs_checked"
// what the stream costs beside it.
void BM_ObjectStreamReadChecked(benchmark::State& state) {
  const size_t bytes = FileSize();
  const std::vector<char> block = WrittenRecords(bytes);
  double plain_seconds = 0;
  double checked_seconds = 0;
  double stream_seconds = 0;
  for (auto _ : state) {
    double start = ThreadSeconds();
    const uint64_t plain_sum = ReadPlain<false>(block.data(), nullptr);
    plain_seconds += ThreadSeconds() - start;
    start = ThreadSeconds();
    const uint64_t checked_sum = ReadChecked(block.data(), block.data() + bytes);
    const double seconds = ThreadSeconds() - start;
    checked_seconds += seconds;
    MemorySource buf(const_cast<char*>(block.data()), bytes);
    std::istream in(&buf);
    start = ThreadSeconds();
    uint64_t sum = 0;
    {
      VObjectStreamerIOStream s(in, nullptr, nullptr, "");
      sum = ReadAll(s);
    }
    stream_seconds += ThreadSeconds() - start;
    state.SetIterationTime(seconds);
    if (checked_sum != plain_sum || sum != plain_sum) {
      state.SkipWithError("the readers read other values than the plain reader");
    }
  }
  state.counters["checked_vs_plain"] = checked_seconds / plain_seconds;
  state.counters["stream_vs_plain"] = stream_seconds / plain_seconds;
  state.counters["stream_vs_checked"] = stream_seconds / checked_seconds;
}

// The floor (ReadFloor) beside the same memcpy. The stream cannot come nearer memcpy than this
// ratio.
void BM_ObjectStreamReadFloor(benchmark::State& state) {
  const size_t bytes = FileSize();
  const std::vector<char> block = WrittenRecords(bytes);
  std::vector<char> copy(bytes + 4096);
  double floor_seconds = 0;
  double memcpy_seconds = 0;
  for (auto _ : state) {
    memcpy_seconds += TimedMemcpy(copy, block, bytes);
    const double start = ThreadSeconds();
    const uint64_t sum = ReadFloor<false>(block.data());
    const double seconds = ThreadSeconds() - start;
    benchmark::DoNotOptimize(sum);
    floor_seconds += seconds;
    state.SetIterationTime(seconds);
  }
  Report(state, bytes, floor_seconds, memcpy_seconds);
}

// The floor of any value-by-value writer of these records: the same values put into the same
// bytes, each where the one before ended, with no check of room or text, beside the same
// memcpy. The stream cannot come nearer memcpy than this ratio.
void BM_ObjectStreamWriteFloor(benchmark::State& state) {
  const size_t bytes = FileSize();
  const std::vector<char> expected = WrittenRecords(bytes);
  std::vector<char> block(bytes + 4096, 1);
  std::vector<char> copy(bytes + 4096);
  const auto& names = Names();
  double floor_seconds = 0;
  double memcpy_seconds = 0;
  for (auto _ : state) {
    memcpy_seconds += TimedMemcpy(copy, block, bytes);
    std::memcpy(block.data(), expected.data(), 6);  // the head
    const double start = ThreadSeconds();
    char* at = block.data() + 6;
    const auto put = [&at](auto value) {
      std::memcpy(at, &value, sizeof value);
      at += sizeof value;
    };
    for (int r = 0; r < kStrings; ++r) {
      const int i = r * kValuesPerString;
      put(static_cast<uint8_t>(i)), put(static_cast<uint16_t>(i)), put(i);
      put(static_cast<float>(i)), put(i * 0.5), put(static_cast<int64_t>(i));
      put((i & 8) ? 'T' : 'F'), put(static_cast<uint32_t>(i)), put(i * 0.25), put(-i);
      const std::string& name = names[static_cast<size_t>(r) & 7];
      put(static_cast<uint16_t>(name.size()));
      std::memcpy(at, name.data(), name.size());
      at += name.size();
    }
    benchmark::ClobberMemory();
    const double seconds = ThreadSeconds() - start;
    floor_seconds += seconds;
    state.SetIterationTime(seconds);
    if (static_cast<size_t>(at - block.data()) != bytes ||
        std::memcmp(block.data(), expected.data(), bytes) != 0) {
      state.SkipWithError("the floor wrote other bytes than the stream");
    }
  }
  Report(state, bytes, floor_seconds, memcpy_seconds);
}

// Samples as the data classes hold them: 10 million floats in channels of 1000, each channel
// moved as one run (WriteValues, ReadValues), beside the same memcpy.
constexpr int kSamples = 10'000'000;
constexpr int kChannelSamples = 1000;

const std::vector<float>& Samples() {
  static const std::vector<float> samples = [] {
    std::vector<float> out(kSamples);
    for (int i = 0; i < kSamples; ++i) out[static_cast<size_t>(i)] = static_cast<float>(i) * 0.5f;
    return out;
  }();
  return samples;
}

void WriteSamples(VObjectStreamer& s) {
  const std::vector<float>& samples = Samples();
  for (size_t at = 0; at < samples.size(); at += kChannelSamples) {
    s.WriteValues(std::span<const float>(samples.data() + at, kChannelSamples));
  }
}

constexpr size_t kSampleBytes = 6 + size_t{kSamples} * sizeof(float);

void BM_ObjectStreamWriteSamples(benchmark::State& state) {
  TimeWrites(state, kSampleBytes, [](VObjectStreamer& s) { WriteSamples(s); });
}

void BM_ObjectStreamReadSamples(benchmark::State& state) {
  std::vector<char> block(kSampleBytes + 4096);
  {
    MemorySink buf(block.data(), block.size());
    std::ostream out(&buf);
    VObjectStreamerIOStream s(out, nullptr, nullptr, 0, "");
    WriteSamples(s);
    s.Flush();
  }
  std::vector<char> copy(kSampleBytes + 4096);
  std::vector<float> samples(kSamples);
  double stream_seconds = 0;
  double memcpy_seconds = 0;
  for (auto _ : state) {
    memcpy_seconds += TimedMemcpy(copy, block, kSampleBytes);
    MemorySource buf(block.data(), kSampleBytes);
    std::istream in(&buf);
    const double start = ThreadSeconds();
    {
      VObjectStreamerIOStream s(in, nullptr, nullptr, "");
      for (size_t at = 0; at < samples.size(); at += kChannelSamples) {
        s.ReadValues(std::span<float>(samples.data() + at, kChannelSamples));
      }
    }
    const double seconds = ThreadSeconds() - start;
    benchmark::DoNotOptimize(samples.data());
    stream_seconds += seconds;
    state.SetIterationTime(seconds);
    if (samples.back() != Samples().back()) state.SkipWithError("unexpected samples");
  }
  Report(state, kSampleBytes, stream_seconds, memcpy_seconds);
}

}  // namespace

BENCHMARK(BM_ObjectStreamWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ObjectStreamWriteFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ObjectStreamRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ObjectStreamReadMixedFlags)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_ObjectStreamReadValueByValue)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_ObjectStreamReadFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ObjectStreamReadChecked)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ObjectStreamWriteSamples)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_ObjectStreamReadSamples)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
