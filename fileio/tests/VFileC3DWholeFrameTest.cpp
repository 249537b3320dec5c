// Whole-frame callbacks of the C3D reader: a receiver that takes whole frames gets the values the
// per-sample callbacks would have given, and one that does not sees no change.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fileio/c3d/VC3DMemoryInput.h"
#include "fileio/tests/C3DRecorder.h"
#include "fileio/tests/C3DTestWriter.h"

using c3dtest::C3DRecorder;
using c3dtest::C3DTestWriter;
using c3dtest::Call;
using c3dtest::PointSample;

namespace {

// Takes whole frames and turns them back into the per-sample calls a marker and a plain
// channel would have made, by the reader's own rules for the fourth value.
class WholeFrameRecorder : public C3DRecorder {
 public:
  bool computePlates = false;
  std::vector<Call> points;  // one per valid marker sample, as OnMarkerFrame would record it
  std::vector<Call> analog;  // one per plain channel sample, as OnAnalogFrame would record it
  std::vector<size_t> counts;

  void OnPointsOfFrame(uint32_t frame, const float* values, size_t count) override {
    counts.push_back(count);
    for (size_t p = 0; p < count; ++p) {
      const float* v = values + 4 * p;
      const int16_t word = SampleWord(v[3]);
      if (word < 0) continue;
      const VTrajectoryInfo& point = GetPoints()[p];
      points.push_back({"MarkerFrame",
                        {},
                        {double(point.id), double(frame), v[0], v[1], v[2],
                         double(CameraMask(word)), Residual(word)}});
    }
  }
  void OnAnalogOfFrame(uint64_t firstSample, const float* samples, size_t sampleCount,
                       size_t channelCount) override {
    for (size_t s = 0; s < sampleCount; ++s) {
      const float* values = samples + s * channelCount;
      if (computePlates) ComputeForcePlates(firstSample + s, values);
      for (size_t c = 0; c < channelCount; ++c) {
        const VAnalogueInfo& channel = GetAnalogChannels()[c];
        if (channel.kind != kChannelAnalog) continue;
        analog.push_back(
            {"AnalogFrame", {}, {double(channel.id), double(firstSample + s), values[c]}});
      }
    }
  }
};

template <typename Receiver>
std::unique_ptr<Receiver> Read(const std::string& bytes) {
  auto r = std::make_unique<Receiver>();
  VC3DMemoryInput input(bytes);
  EXPECT_TRUE(r->ReadHeader(input));
  EXPECT_EQ(r->ReadParameterSection(input), 0);
  EXPECT_TRUE(r->ReadDataSection(input));
  return r;
}

void ExpectSameCalls(const std::vector<Call>& a, const std::vector<Call>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].name, b[i].name) << i;
    EXPECT_EQ(a[i].numbers, b[i].numbers) << i;
  }
}

// Markers with valid, invalid and camera-coded samples, a type-2 plate on channels 1 to 6 and a
// plain channel 7, over four frames.
// The point "LASI" and the named analogue channels.
void DeclareOnePointAnd(C3DTestWriter& w, const std::vector<std::string>& analog) {
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddInts("POINT", "USED", {1});
  w.AddStrings("POINT", "LABELS", {"LASI"});
  w.AddInts("ANALOG", "USED", {static_cast<int16_t>(analog.size())});
  w.AddStrings("ANALOG", "LABELS", analog);
}

C3DTestWriter Trial(int32_t processor, bool float_data, bool analog_as_words) {
  C3DTestWriter w;
  w.processor = processor;
  w.floatData = float_data;
  w.analogAsWords = analog_as_words;
  w.scale = 0.25f;
  w.firstFrame = 3;
  w.analogSamplesPerFrame = 3;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddGroup("FORCE_PLATFORM");
  w.AddInts("POINT", "USED", {3});
  w.AddStrings("POINT", "LABELS", {"LASI", "RASI", "SACR"});
  w.AddInts("ANALOG", "USED", {7});
  w.AddStrings("ANALOG", "LABELS", {"FX", "FY", "FZ", "MX", "MY", "MZ", "EMG"});
  w.AddFloats("ANALOG", "SCALE", {1, 1, 2, 1, 1, 1, 0.5f});
  w.AddFloats("ANALOG", "GEN_SCALE", {1.0f});
  w.AddInts("ANALOG", "OFFSET", {0, 0, 0, 0, 0, 0, 8});
  w.AddInts("FORCE_PLATFORM", "USED", {1});
  w.AddInts("FORCE_PLATFORM", "TYPE", {2});
  w.AddInts("FORCE_PLATFORM", "CHANNEL", {1, 2, 3, 4, 5, 6}, {6, 1});
  w.AddFloats("FORCE_PLATFORM", "CORNERS", {1, 1, 0, -1, 1, 0, -1, -1, 0, 1, -1, 0}, {3, 4, 1});
  for (int f = 0; f < 4; ++f) {
    const float b = 10.0f * static_cast<float>(f);
    std::vector<float> analog;
    for (int s = 0; s < 3; ++s) {
      for (int c = 0; c < 7; ++c) analog.push_back(static_cast<float>(f * 20 + s * 7 + c - 30));
    }
    w.AddFrame({{b + 1.25f, -2.5f, 3.0f, 0x1F05},
                {b, 4.0f, -8.5f, f == 2 ? int16_t(-1) : int16_t(0x0203)},
                {-b, 0.5f, 7.75f, 0}},
               analog);
  }
  return w;
}

TEST(VFileC3DWholeFrames, CarryTheValuesOfThePerSampleCallbacks) {
  struct Case {
    int32_t processor;
    bool floatData;
    bool analogAsWords;
  };
  const Case cases[] = {{1, false, false}, {2, false, false}, {3, false, false}, {1, true, false},
                        {2, true, false},  {3, true, false},  {1, true, true},   {3, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "processor " << c.processor << " float " << c.floatData
                                    << " analogue words " << c.analogAsWords);
    const std::string bytes = Trial(c.processor, c.floatData, c.analogAsWords).Write();
    const auto per_sample = Read<C3DRecorder>(bytes);
    const auto whole = Read<WholeFrameRecorder>(bytes);

    const auto markers = per_sample->Named("MarkerFrame");
    ASSERT_EQ(markers.size(), 11u);  // twelve samples, one invalid
    ExpectSameCalls(whole->points, markers);
    ExpectSameCalls(whole->analog, per_sample->Named("AnalogFrame"));
    EXPECT_EQ(whole->counts, (std::vector<size_t>{3, 3, 3, 3}));
    // The overrides took the samples over, and the plates with them.
    EXPECT_TRUE(whole->Named("MarkerFrame").empty());
    EXPECT_TRUE(whole->Named("AnalogFrame").empty());
    EXPECT_TRUE(whole->Named("ForcePlateFrame").empty());
    EXPECT_EQ(per_sample->Named("ForcePlateFrame").size(), 12u);
    EXPECT_EQ(whole->progressCalls, per_sample->progressCalls);
  }
}

TEST(VFileC3DWholeFrames, FloatSamplesWithoutScaleOrOffsetArriveAsStored) {
  // No channel has a scale or an offset: the samples are handed on as the file stores them,
  // converted from its processor type, bit for bit and in channel order.
  const std::vector<float> stored = {1.0f / 3.0f, -2.5e5f, 7.25f, 0.0f,   -0.0f,  3.0e-20f,
                                     123456.78f,  -1.0f,   0.1f,  9.5e9f, -4.75f, 65535.0f};
  for (int32_t processor : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "processor " << processor);
    C3DTestWriter w;
    w.processor = processor;
    w.floatData = true;
    w.analogSamplesPerFrame = 2;
    DeclareOnePointAnd(w, {"EMG1", "EMG2", "EMG3"});
    for (int f = 0; f < 2; ++f) {
      w.AddFrame({{float(f), 1.0f, 2.0f, 0}},
                 std::vector<float>(stored.begin() + 6 * f, stored.begin() + 6 * f + 6));
    }
    const std::string bytes = w.Write();
    const auto whole = Read<WholeFrameRecorder>(bytes);
    const auto per_sample = Read<C3DRecorder>(bytes);
    ASSERT_EQ(whole->analog.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
      const float got = static_cast<float>(whole->analog[i].numbers[2]);
      EXPECT_EQ(std::memcmp(&got, &stored[i], 4), 0) << i << ": " << got << " for " << stored[i];
      EXPECT_EQ(whole->analog[i].numbers[0], double(whole->GetAnalogChannels()[i % 3].id)) << i;
    }
    ExpectSameCalls(whole->analog, per_sample->Named("AnalogFrame"));
  }
}

TEST(VFileC3DWholeFrames, AnOverrideComputesThePlatesWhenItAsks) {
  const std::string bytes = Trial(1, true, false).Write();
  const auto per_sample = Read<C3DRecorder>(bytes);
  auto whole = std::make_unique<WholeFrameRecorder>();
  whole->computePlates = true;
  VC3DMemoryInput input(bytes);
  ASSERT_TRUE(whole->ReadHeader(input));
  ASSERT_EQ(whole->ReadParameterSection(input), 0);
  ASSERT_TRUE(whole->ReadDataSection(input));
  const auto plates = per_sample->Named("ForcePlateFrame");
  ASSERT_EQ(plates.size(), 12u);
  EXPECT_EQ(plates[0].numbers[1], 9.0);  // 3 samples per frame x frame 3
  ExpectSameCalls(whole->Named("ForcePlateFrame"), plates);
}

TEST(VFileC3DWholeFrames, CountStopsAtThePointTable) {
  // Five points stored per frame, three in the table.
  C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddInts("POINT", "USED", {3});
  w.AddStrings("POINT", "LABELS", {"A", "B", "C"});
  for (int f = 0; f < 2; ++f) {
    w.AddFrame({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 0}, {13, 14, 15, 0}});
  }
  const auto whole = Read<WholeFrameRecorder>(w.Write());
  EXPECT_EQ(whole->counts, (std::vector<size_t>{3, 3}));
  ASSERT_EQ(whole->points.size(), 6u);
  EXPECT_EQ(whole->points[5].numbers[2], 7.0);
}

TEST(VFileC3DWholeFrames, FloatFramesOffTheFourByteGridReadAsWritten) {
  // A float file whose analogue samples are words, one per frame: frames of 18 bytes, so every
  // second frame starts between two floats.
  C3DTestWriter w;
  w.floatData = true;
  w.analogAsWords = true;
  w.analogSamplesPerFrame = 1;
  DeclareOnePointAnd(w, {"EMG"});
  for (int f = 0; f < 4; ++f) {
    const float b = static_cast<float>(f);
    w.AddFrame({{b + 0.5f, -b, 2.0f * b, 0}}, {static_cast<float>(f - 2)});
  }
  for (bool whole_frames : {false, true}) {
    SCOPED_TRACE(whole_frames ? "whole frames" : "per sample");
    std::vector<Call> markers, analog;
    if (whole_frames) {
      const auto r = Read<WholeFrameRecorder>(w.Write());
      markers = r->points;
      analog = r->analog;
    } else {
      const auto r = Read<C3DRecorder>(w.Write());
      markers = r->Named("MarkerFrame");
      analog = r->Named("AnalogFrame");
    }
    ASSERT_EQ(markers.size(), 4u);
    ASSERT_EQ(analog.size(), 4u);
    for (int f = 0; f < 4; ++f) {
      const double b = f;
      const std::vector<double>& n = markers[static_cast<size_t>(f)].numbers;
      EXPECT_EQ(std::vector<double>(n.begin() + 1, n.begin() + 5),
                (std::vector<double>{b + 1, b + 0.5, -b, 2 * b}));
      EXPECT_EQ(analog[static_cast<size_t>(f)].numbers[2], b - 2);
    }
  }
}

// A file that ends while its frames are being read (it shrank after its length was taken): reads
// stop short there, though the length says more.
class ShrinkingInput final : public VC3DInput {
 public:
  ShrinkingInput(std::string bytes, uint64_t end) : bytes_(std::move(bytes)), end_(end) {}
  bool IsOpen() const override { return true; }
  uint64_t GetLength() const override { return bytes_.size(); }
  uint64_t GetPosition() const override { return position_; }
  bool Seek(uint64_t position) override {
    position_ = position;
    return true;
  }
  size_t Read(void* buffer, size_t count) override {
    const uint64_t left = position_ < end_ ? end_ - position_ : 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, left));
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }

 private:
  std::string bytes_;
  uint64_t end_;
  uint64_t position_ = 0;
};

// A trial long enough that its frames come in many blocks, read one block ahead: every sample
// arrives once, in order, with its own values, and a file that ends early stops the read after
// the last whole frame it held, reported as a failure.
TEST(VFileC3DWholeFrames, ManyBlocksArriveInOrderAndAShortFileStopsAtItsEnd) {
  constexpr int kPoints = 200;
  constexpr int kFrames = 600;  // 3,200 bytes a frame: some seven blocks of frames
  C3DTestWriter w;
  w.floatData = true;
  w.analogSamplesPerFrame = 0;
  w.AddGroup("POINT");
  w.AddInts("POINT", "USED", {kPoints});
  std::vector<std::string> labels;
  for (int p = 0; p < kPoints; ++p) labels.push_back("M" + std::to_string(1000 + p));
  w.AddStrings("POINT", "LABELS", labels);
  std::vector<PointSample> frame(kPoints);
  for (int f = 0; f < kFrames; ++f) {
    for (int p = 0; p < kPoints; ++p) frame[p] = {float(p), float(f), 900.0f, 0x0302};
    w.AddFrame(frame);
  }
  const std::string bytes = w.Write();

  auto expect_in_order = [&](const std::vector<Call>& markers, size_t frames) {
    ASSERT_EQ(markers.size(), frames * kPoints);
    for (size_t i = 0; i < markers.size(); ++i) {
      const std::vector<double>& n = markers[i].numbers;
      ASSERT_EQ(n[2], double(i % kPoints)) << i;
      ASSERT_EQ(n[3], double(i / kPoints)) << i;
    }
  };
  expect_in_order(Read<WholeFrameRecorder>(bytes)->points, kFrames);
  expect_in_order(Read<C3DRecorder>(bytes)->Named("MarkerFrame"), kFrames);

  const uint64_t frame_bytes = 16 * kPoints;
  const uint64_t end = w.DataStart() + 450 * frame_bytes + frame_bytes / 2;
  ShrinkingInput shrinking(bytes, end);
  WholeFrameRecorder r;
  ASSERT_TRUE(r.ReadHeader(shrinking));
  ASSERT_EQ(r.ReadParameterSection(shrinking), 0);
  EXPECT_FALSE(r.ReadDataSection(shrinking));
  expect_in_order(r.points, 450);
}

}  // namespace
