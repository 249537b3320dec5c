// Damaged copies of a real C3D file: truncated at every kind of place and with bits flipped in the
// header, the parameter section and the frames. Whatever the damage, the reader must neither crash
// nor read outside its buffers (the test build runs under the address and undefined-behaviour
// sanitizers), and every frame it reports must lie in the range it announced.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fileio/c3d/VC3DMemoryInput.h"
#include "fileio/c3d/VFileC3D.h"
#include "platform/testkit/TestData.h"

namespace {

// Counts what it is given and checks the frame numbers; stores nothing.
class CountingReceiver : public VFileC3D {
 public:
  uint64_t definitions = 0;
  uint64_t samples = 0;
  uint64_t framesOutOfRange = 0;

  void OnSubject(const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string&, const std::string&) override {
    ++definitions;
  }
  int32_t OnEventContext(const std::string&, const std::string&, int32_t) override {
    return Define();
  }
  int32_t OnEvent(const std::string&, const std::string&, int32_t, bool, const std::string&,
                  const std::string&) override {
    return Define();
  }
  int32_t OnAnalysisValue(const std::string&, const std::string&, const std::string&,
                          const std::string&) override {
    return Define();
  }
  int32_t OnMarker(const VTrajectoryInfo&, const std::string&, const std::string&) override {
    return Define();
  }
  int32_t OnScalar(const std::string&, const std::string&) override { return Define(); }
  int32_t OnAngle(const std::string&, const std::string&) override { return Define(); }
  int32_t OnPower(const std::string&, const std::string&, const std::string&) override {
    return Define();
  }
  int32_t OnReaction(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&) override {
    return Define();
  }
  int32_t OnForce(const std::string&, const std::string&, const std::string&) override {
    return Define();
  }
  int32_t OnMoment(const std::string&, const std::string&, const std::string&) override {
    return Define();
  }
  int32_t OnForcePlate(int32_t, const std::array<double, 12>&, const std::array<double, 3>&,
                       const std::string&, const std::string&, const std::string&) override {
    return Define();
  }
  int32_t OnAnalogChannel(const VAnalogueInfo&, const std::string&, const std::string&) override {
    return Define();
  }
  void OnEventContextDetail(int32_t, uint32_t) override { ++definitions; }
  void OnEventTime(int32_t, double) override { ++definitions; }
  void OnAnalysisData(int32_t, float, const std::string&) override { ++definitions; }
  void OnMarkerFrame(int32_t, uint32_t frame, double, double, double, int32_t, float) override {
    Frame(frame);
  }
  void OnScalarFrame(int32_t, uint32_t frame, double) override { Frame(frame); }
  void OnAngleFrame(int32_t, uint32_t frame, double, double, double) override { Frame(frame); }
  void OnPowerMagnitudeFrame(int32_t, uint32_t frame, double) override { Frame(frame); }
  void OnReactionFrame(int32_t, uint32_t frame, const std::array<double, 9>&) override {
    Frame(frame);
  }
  void OnForceFrame(int32_t, uint32_t frame, double, double, double) override { Frame(frame); }
  void OnMomentFrame(int32_t, uint32_t frame, double, double, double) override { Frame(frame); }
  void OnAnalogFrame(int32_t, uint64_t, double) override { ++samples; }
  void OnForcePlateFrame(int32_t, uint64_t, const C3Matrix&) override { ++samples; }

 private:
  int32_t Define() { return static_cast<int32_t>(++definitions); }
  void Frame(uint32_t frame) {
    ++samples;
    if (frame < GetFirstFrame() || frame > GetLastFrame()) ++framesOutOfRange;
  }
};

void ReadDamaged(const std::string& bytes, const std::string& what) {
  CountingReceiver receiver;
  VC3DMemoryInput input(bytes);
  if (receiver.ReadHeader(input)) {
    receiver.ReadParameterSection(input);
    receiver.ReadDataSection(input);
  }
  EXPECT_EQ(receiver.framesOutOfRange, 0u) << what;
}

TEST(C3DDamagedFiles, TruncatedAndBitFlippedCopiesNeverCrash) {
  const std::string original = plat::testkit::read_test_data("c3d/Eb015pi.c3d");
  ASSERT_GT(original.size(), 6000u);
  // The header, the parameter section (blocks 2 to 10) and 30 frames: damage there matters most,
  // and the copy reads quickly.
  const size_t head = 10 * 512 + 30 * 336;
  const std::string front = original.substr(0, head);
  std::mt19937 random(20261212);
  auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };

  // Truncated anywhere in the first blocks, and a few anywhere in the file.
  for (int i = 0; i < 600; ++i) {
    const size_t length = i < 500 ? below(head) : below(original.size());
    ReadDamaged(original.substr(0, length), "truncated at " + std::to_string(length));
  }
  // Bits flipped and bytes replaced in the header and parameter section.
  const uint8_t extremes[] = {0x00, 0xFF, 0x7F, 0x80, 0x01};
  for (int i = 0; i < 2400; ++i) {
    std::string bytes = front;
    const int changes = 1 + static_cast<int>(below(6));
    std::string what = "changed at";
    for (int k = 0; k < changes; ++k) {
      const size_t at = i % 4 == 0 ? below(512) : below(10 * 512);
      if (k % 2 == 0) {
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << below(8)));
      } else {
        bytes[at] = static_cast<char>(extremes[below(sizeof extremes)]);
      }
      what += " " + std::to_string(at);
    }
    if (i % 8 == 0) bytes.resize(below(bytes.size()));
    ReadDamaged(bytes, what);
  }
}

}  // namespace
