#pragma once
// What the C3D benchmarks share: a synthetic trial of 200 markers and 16 analogue channels sampled
// 10 times a frame, over 60,000 frames of float data (about 230 MB), written once to a temporary
// file; receivers of the reader that only count what they are handed (one callback per sample,
// or one per frame); and the timing of a raw read of a file and of the reader alone.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "fileio/c3d/VC3DFileInput.h"
#include "fileio/c3d/VFileC3D.h"

namespace bench::c3d {

constexpr int kMarkers = 200;
constexpr int kChannels = 16;
constexpr int kSamplesPerFrame = 10;
constexpr int kFrames = 60000;

inline void Put16(std::string& out, size_t at, uint16_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8);
}

inline void PutFloat(std::string& out, size_t at, float value) { std::memcpy(&out[at], &value, 4); }

inline std::string Record(int8_t id, const std::string& name, const std::string& body) {
  std::string r;
  r += static_cast<char>(name.size());
  r += static_cast<char>(id);
  r += name;
  const uint16_t offset = static_cast<uint16_t>(body.size() + 2);
  r += static_cast<char>(offset & 0xFF);
  r += static_cast<char>(offset >> 8);
  return r + body;
}

// An Intel float C3D file: header, a POINT group (USED, RATE, LABELS), an ANALOG group (USED,
// RATE, LABELS: every channel's scale 1 and offset 0) and the frames.
class SyntheticTrial {
 public:
  SyntheticTrial() {
    char name[] = "/tmp/bench_c3d_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    path_ = name;

    std::string section;
    section += Record(-1, "POINT", std::string(1, '\0'));
    std::string used{'\x02', '\x00'};
    used += static_cast<char>(kMarkers & 0xFF);
    used += static_cast<char>(kMarkers >> 8);
    section += Record(1, "USED", used + '\0');
    std::string rate{'\x04', '\x00', 0, 0, 0, 0};
    PutFloat(rate, 2, 100.0f);
    section += Record(1, "RATE", rate + '\0');
    std::string labels{'\xFF', '\x02', '\x04', static_cast<char>(kMarkers)};
    for (int i = 0; i < kMarkers; ++i) {
      std::string label = std::to_string(1000 + i);  // four digits: "M" and three of them
      label[0] = 'M';
      labels += label;
    }
    section += Record(1, "LABELS", labels + '\0');
    section += Record(-2, "ANALOG", std::string(1, '\0'));
    std::string channels{'\x02', '\x00', static_cast<char>(kChannels), 0};
    section += Record(2, "USED", channels + '\0');
    std::string analog_rate{'\x04', '\x00', 0, 0, 0, 0};
    PutFloat(analog_rate, 2, 100.0f * kSamplesPerFrame);
    section += Record(2, "RATE", analog_rate + '\0');
    std::string analog_labels{'\xFF', '\x02', '\x04', static_cast<char>(kChannels)};
    for (int i = 0; i < kChannels; ++i) analog_labels += "A" + std::to_string(100 + i);
    section += Record(2, "LABELS", analog_labels + '\0');
    section += '\0';
    const size_t blocks = (section.size() + 4 + 511) / 512;
    std::string parameters{'\x01', '\x50', static_cast<char>(blocks), 'T'};
    parameters += section;
    parameters.resize(blocks * 512, '\0');

    std::string header(512, '\0');
    header[0] = 2;
    header[1] = 0x50;
    Put16(header, 2, kMarkers);
    Put16(header, 6, 1);
    Put16(header, 8, kFrames);
    PutFloat(header, 12, -0.1f);
    Put16(header, 16, static_cast<uint16_t>(2 + blocks));
    Put16(header, 4, kChannels * kSamplesPerFrame);
    Put16(header, 18, kSamplesPerFrame);
    PutFloat(header, 20, 100.0f);
    Put16(header, 298, 12345);

    const size_t point_bytes = static_cast<size_t>(kMarkers) * 16;
    std::string frame(point_bytes + static_cast<size_t>(kChannels) * kSamplesPerFrame * 4, '\0');
    std::string all = header + parameters;
    if (::write(fd, all.data(), all.size()) != static_cast<ssize_t>(all.size())) std::abort();
    for (int f = 0; f < kFrames; ++f) {
      for (int m = 0; m < kMarkers; ++m) {
        const size_t at = static_cast<size_t>(m) * 16;
        PutFloat(frame, at, static_cast<float>(m) + 0.001f * static_cast<float>(f));
        PutFloat(frame, at + 4, static_cast<float>(f));
        PutFloat(frame, at + 8, 900.0f);
        PutFloat(frame, at + 12, static_cast<float>(0x0302));
      }
      for (int k = 0; k < kChannels * kSamplesPerFrame; ++k) {
        PutFloat(frame, point_bytes + 4 * static_cast<size_t>(k),
                 0.001f * static_cast<float>(k + f));
      }
      if (::write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
        std::abort();
    }
    size_ = all.size() + frame.size() * kFrames;
    ::close(fd);
  }
  ~SyntheticTrial() { ::unlink(path_.c_str()); }

  const std::string& path() const { return path_; }
  size_t size() const { return size_; }

 private:
  std::string path_;
  size_t size_ = 0;
};

inline const SyntheticTrial& Trial() {
  static SyntheticTrial trial;
  return trial;
}

// Keeps the last sample and counts the samples, as cheaply as a receiver can, so that the
// figures are the reader's own. Takes one callback per point sample.
class SummingReceiver : public VFileC3D {
 public:
  double sum = 0.0;
  uint64_t count = 0;   // valid point samples
  uint64_t analog = 0;  // analogue samples

  void OnSubject(const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string&, const std::string&) override {}
  int32_t OnEventContext(const std::string&, const std::string&, int32_t) override { return 0; }
  int32_t OnEvent(const std::string&, const std::string&, int32_t, bool, const std::string&,
                  const std::string&) override {
    return 0;
  }
  int32_t OnAnalysisValue(const std::string&, const std::string&, const std::string&,
                          const std::string&) override {
    return 0;
  }
  int32_t OnMarker(const VTrajectoryInfo&, const std::string&, const std::string&) override {
    return next_id_++;
  }
  int32_t OnScalar(const std::string&, const std::string&) override { return 0; }
  int32_t OnAngle(const std::string&, const std::string&) override { return 0; }
  int32_t OnPower(const std::string&, const std::string&, const std::string&) override { return 0; }
  int32_t OnReaction(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&) override {
    return 0;
  }
  int32_t OnForce(const std::string&, const std::string&, const std::string&) override { return 0; }
  int32_t OnMoment(const std::string&, const std::string&, const std::string&) override {
    return 0;
  }
  int32_t OnForcePlate(int32_t, const std::array<double, 12>&, const std::array<double, 3>&,
                       const std::string&, const std::string&, const std::string&) override {
    return 0;
  }
  int32_t OnAnalogChannel(const VAnalogueInfo&, const std::string&, const std::string&) override {
    return next_id_++;
  }
  void OnEventContextDetail(int32_t, uint32_t) override {}
  void OnEventTime(int32_t, double) override {}
  void OnAnalysisData(int32_t, float, const std::string&) override {}
  void OnMarkerFrame(int32_t, uint32_t, double x, double y, double z, int32_t, float r) override {
    sum = x + y + z + r;
    ++count;
  }
  void OnScalarFrame(int32_t, uint32_t, double) override {}
  void OnAngleFrame(int32_t, uint32_t, double, double, double) override {}
  void OnPowerMagnitudeFrame(int32_t, uint32_t, double) override {}
  void OnReactionFrame(int32_t, uint32_t, const std::array<double, 9>&) override {}
  void OnForceFrame(int32_t, uint32_t, double, double, double) override {}
  void OnMomentFrame(int32_t, uint32_t, double, double, double) override {}
  void OnAnalogFrame(int32_t, uint64_t, double value) override {
    sum = value;
    ++analog;
  }
  void OnForcePlateFrame(int32_t, uint64_t, const C3Matrix&) override {}

 private:
  int32_t next_id_ = 0;
};

// Takes each frame's points in one call: counts the valid samples (a fourth value in [0, 32768)
// is valid by itself, any other is decided by its word) and keeps the frame's last point; takes
// its analogue samples in one call too, counting them and keeping the last.
class FrameSummingReceiver : public SummingReceiver {
 public:
  void OnPointsOfFrame(uint32_t, const float* points, size_t count) override {
    uint64_t plain = 0;
    for (size_t p = 0; p < count; ++p) {
      const float fourth = points[4 * p + 3];
      plain += fourth >= 0.0f && fourth < 32768.0f;
    }
    uint64_t valid = plain;
    if (plain < count) {
      for (size_t p = 0; p < count; ++p) {
        const float fourth = points[4 * p + 3];
        if (!(fourth >= 0.0f && fourth < 32768.0f) && SampleWord(fourth) >= 0) ++valid;
      }
    }
    if (count > 0) {
      const float* v = points + 4 * (count - 1);
      sum = static_cast<double>(v[0]) + v[1] + v[2] + Residual(SampleWord(v[3]));
    }
    this->count += valid;
  }
  void OnAnalogOfFrame(uint64_t, const float* samples, size_t sampleCount,
                       size_t channelCount) override {
    const size_t n = sampleCount * channelCount;
    if (n > 0) sum += samples[n - 1];
    analog += n;
  }
};

// Wall-clock seconds and the seconds of processor time the thread spent (its own and the
// kernel's work for it, the copies out of the page cache included). On a machine shared with
// other work the second is the steadier measure of the two.
struct Timing {
  double wall = 0.0;
  double cpu = 0.0;
};

inline double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

class Stopwatch {
 public:
  Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(ThreadCpuSeconds()) {}
  Timing Elapsed() const {
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count(),
            ThreadCpuSeconds() - cpu_};
  }

 private:
  std::chrono::steady_clock::time_point wall_;
  double cpu_;
};

// Streams the whole file through one reused 1 MB buffer; returns the time taken.
inline Timing RawRead(const std::string& path) {
  static std::vector<char> buffer(1 << 20);
  const Stopwatch watch;
  const int fd = ::open(path.c_str(), O_RDONLY);
  uint64_t checksum = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    checksum += static_cast<unsigned char>(buffer[static_cast<size_t>(n) - 1]);
  }
  ::close(fd);
  benchmark::DoNotOptimize(checksum);
  return watch.Elapsed();
}

// The reader alone over the file; with `synthetic` it checks that every sample of the synthetic
// trial arrived.
template <typename Receiver>
Timing ReaderRead(const std::string& path, bool synthetic = true) {
  const Stopwatch watch;
  VC3DFileInput file(path);
  Receiver receiver;
  if (!receiver.ReadHeader(file) || receiver.ReadParameterSection(file) != 0 ||
      !receiver.ReadDataSection(file)) {
    std::abort();
  }
  if (synthetic &&
      (receiver.count != static_cast<uint64_t>(kMarkers) * kFrames ||
       receiver.analog != static_cast<uint64_t>(kChannels) * kSamplesPerFrame * kFrames)) {
    std::abort();
  }
  benchmark::DoNotOptimize(receiver.sum);
  return watch.Elapsed();
}

}  // namespace bench::c3d
