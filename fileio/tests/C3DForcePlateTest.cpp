// Force plates of the C3D reader: channels, geometry and the per-sample result.

#include <gtest/gtest.h>

#include <memory>

#include "fileio/c3d/VC3DMemoryInput.h"
#include "fileio/tests/C3DRecorder.h"
#include "fileio/tests/C3DTestWriter.h"

using c3dtest::C3DRecorder;
using c3dtest::C3DTestWriter;
using c3dtest::Call;

namespace {

// Unit square corners around the origin: identity axes, centre (0, 0, 0).
const std::vector<float> kSquare{1, 1, 0, -1, 1, 0, -1, -1, 0, 1, -1, 0};

// A file with `channels` analogue channels (scale 1, no offset, unit "N" except "Nmm" for the
// fourth) and one frame holding the given samples.
C3DTestWriter PlateFile(int16_t channels, const std::vector<float>& samples) {
  C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddGroup("FORCE_PLATFORM");
  // With no points in use, the frame's point list stays empty and the frame holds analogue samples
  // alone.
  w.AddInts("POINT", "USED", {0});
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddInts("ANALOG", "USED", {channels});
  std::vector<std::string> labels, units;
  for (int i = 0; i < channels; ++i) {
    labels.push_back("CH" + std::to_string(i + 1));
    // The fourth of every six channels is the moment: CH4 of 8 channels, CH4, CH10 and CH16 of 18.
    units.push_back(i % 6 == 3 ? "Nmm" : "N");
  }
  w.AddStrings("ANALOG", "LABELS", labels);
  w.AddStrings("ANALOG", "UNITS", units);
  w.AddFrame({}, samples);
  return w;
}

std::unique_ptr<C3DRecorder> Read(const C3DTestWriter& w) {
  auto r = std::make_unique<C3DRecorder>();
  VC3DMemoryInput input(w.Write());
  // EXPECT is used because ASSERT needs a function returning void; after a failure here the later
  // reads still run.
  EXPECT_TRUE(r->ReadHeader(input));
  EXPECT_EQ(r->ReadParameterSection(input), 0);
  r->ReadDataSection(input);
  return r;
}

TEST(C3DForcePlates, Type3PlateFromItsEightSensors) {
  C3DTestWriter w = PlateFile(8, {1, 1, 0, 0, 10, 10, 10, 10});
  w.AddInts("FORCE_PLATFORM", "USED", {1});
  w.AddInts("FORCE_PLATFORM", "TYPE", {3});
  w.AddInts("FORCE_PLATFORM", "CHANNEL", {1, 2, 3, 4, 5, 6, 7, 8}, {8, 1});
  w.AddFloats("FORCE_PLATFORM", "CORNERS", kSquare, {3, 4, 1});
  w.AddFloats("FORCE_PLATFORM", "ORIGIN", {-0.2f, 0.3f, 0.05f}, {3, 1});
  auto r = Read(w);
  const auto plates = r->Named("ForcePlate");
  ASSERT_EQ(plates.size(), 1u);
  // The texts are the force, moment and length units, taken from the first channel, the fourth
  // channel and POINT:UNITS.
  EXPECT_EQ(plates[0].texts, (std::vector<std::string>{"N", "Nmm", "mm"}));
  // The origin as announced: x and y positive, z negative.
  EXPECT_FLOAT_EQ(plates[0].numbers[13], 0.2f);
  // One integer and twelve doubles come before the origin in OnForcePlate's arguments, which puts
  // its z at index 15.
  EXPECT_FLOAT_EQ(plates[0].numbers[15], -0.05f);
  // The plate claims all eight channels, so none is left to be announced as a plain one.
  EXPECT_TRUE(r->Named("AnalogChannel").empty());

  const auto frames = r->Named("ForcePlateFrame");
  ASSERT_EQ(frames.size(), 1u);
  const std::vector<double>& n = frames[0].numbers;
  // The x sensors add up to 1 + 1 = 2 and the four z sensors to 4 * 10 = 40. Equal z loads cancel
  // in the moments, so the y moment is only 2 * 0.05 = 0.1, the x force times the origin's depth.
  const double expected[] = {2, 0, 40, 0, 0.1, 0, 0, 0, 0.05, 0, 0, 0};
  // The call's two integer arguments come first, so the result starts at index 2: three values
  // each of force, moment and position, then three zeros.
  for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(n[2 + k], expected[k], 1e-6) << k;
}

TEST(C3DForcePlates, AxesFromCornersRotateTheResult) {
  // The plate turned a quarter turn about z and moved to (10, 20, 0): its x axis is the
  // laboratory's y.
  C3DTestWriter w = PlateFile(6, {1, 2, 3, 4, 5, 6});
  w.AddInts("FORCE_PLATFORM", "USED", {1});
  w.AddInts("FORCE_PLATFORM", "TYPE", {2});
  w.AddInts("FORCE_PLATFORM", "CHANNEL", {1, 2, 3, 4, 5, 6}, {6, 1});
  // The x axis runs from the middle of corners 2 and 3, (10, 19), to that of corners 4 and 1, (10,
  // 21), which is the laboratory's +y. The y axis runs from the middle of corners 3 and 4 to that
  // of 1 and 2, which is -x.
  w.AddFloats("FORCE_PLATFORM", "CORNERS", {9, 21, 0, 9, 19, 0, 11, 19, 0, 11, 21, 0}, {3, 4, 1});
  w.AddFloats("FORCE_PLATFORM", "ORIGIN", {0, 0, 40}, {3, 1});
  auto r = Read(w);
  const auto& plate = r->GetForcePlates().at(0);
  // ORIGIN gives z as 40, and the reader keeps it negative.
  EXPECT_EQ(plate.origin[2], -40.0);
  EXPECT_NEAR(plate.axes[0].y, 1.0, 1e-12);
  EXPECT_NEAR(plate.axes[1].x, -1.0, 1e-12);
  EXPECT_NEAR(plate.axes[2].z, 1.0, 1e-12);
  const auto frames = r->Named("ForcePlateFrame");
  ASSERT_EQ(frames.size(), 1u);
  const std::vector<double>& n = frames[0].numbers;
  // Force (1, 2, 3) becomes 1 * y + 2 * (-x) + 3 * z = (-2, 1, 3), and moment (4, 5, 6) likewise
  // (-5, 4, 6). The position is the centre (10, 20, 0) less the origin's z of -40, so (10, 20,
  // 40).
  const double expected[] = {-2, 1, 3, -5, 4, 6, 10, 20, 40, 0, 0, 0};
  for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(n[2 + k], expected[k], 1e-9) << k;
}

TEST(C3DForcePlates, MixedTypesReadEightInputsPerPlate) {
  // Plate 1 is type 3, plate 2 type 2: CHANNEL is read with 8 inputs per plate for both.
  std::vector<float> samples(14, 0.0f);
  samples[8] = 7;  // channel 9: plate 2's first input
  C3DTestWriter w = PlateFile(14, samples);
  // The two trailing zeros pad the six-input plate to eight entries. Read with six inputs per
  // plate, the second plate would wrongly start at channel 7.
  w.AddInts("FORCE_PLATFORM", "USED", {2});
  w.AddInts("FORCE_PLATFORM", "TYPE", {3, 2});
  w.AddInts("FORCE_PLATFORM", "CHANNEL", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 0},
            {8, 2});
  std::vector<float> corners = kSquare;
  corners.insert(corners.end(), kSquare.begin(), kSquare.end());
  w.AddFloats("FORCE_PLATFORM", "CORNERS", corners, {3, 4, 2});
  auto r = Read(w);
  const auto& plates = r->GetForcePlates();
  ASSERT_EQ(plates.size(), 2u);
  // CHANNEL counts from 1 and the stored channels from 0, so channel 9 is kept as 8 and channel 14
  // as 13.
  EXPECT_EQ(plates[1].channels[0], 8);
  EXPECT_EQ(plates[1].channels[5], 13);
  EXPECT_TRUE(r->Named("AnalogChannel").empty());
  const auto frames = r->Named("ForcePlateFrame");
  ASSERT_EQ(frames.size(), 2u);
  // One analogue sample gives one call per plate, in plate order; index 2 is the x force.
  EXPECT_EQ(frames[1].numbers[2], 7.0);
}

TEST(C3DForcePlates, Type4TakesCalibrationByRankAmongType4Plates) {
  std::vector<float> samples(18, 0.0f);
  samples[6] = 1.0f;   // plate 2, input 0
  samples[12] = 1.0f;  // plate 3, input 0
  C3DTestWriter w = PlateFile(18, samples);
  w.AddInts("FORCE_PLATFORM", "USED", {3});
  w.AddInts("FORCE_PLATFORM", "TYPE", {2, 4, 4});
  std::vector<int16_t> channels;
  for (int16_t i = 1; i <= 18; ++i) channels.push_back(i);
  w.AddInts("FORCE_PLATFORM", "CHANNEL", channels, {6, 3});
  // Matrix n holds, in column 0 (input 0), the rows 10n+1 ... 10n+6.
  std::vector<float> calibration(72, 0.0f);
  for (int n = 0; n < 2; ++n) {
    // Each matrix takes 36 floats with the row running fastest, so its first six are column 0. The
    // other columns stay zero.
    for (int row = 0; row < 6; ++row) calibration[36 * n + row] = 10.0f * n + row + 1;
  }
  w.AddFloats("FORCE_PLATFORM", "CAL_MATRIX", calibration, {6, 6, 2});
  std::vector<float> corners;
  for (int plate = 0; plate < 3; ++plate)
    corners.insert(corners.end(), kSquare.begin(), kSquare.end());
  w.AddFloats("FORCE_PLATFORM", "CORNERS", corners, {3, 4, 3});
  auto r = Read(w);
  const auto frames = r->Named("ForcePlateFrame");
  ASSERT_EQ(frames.size(), 3u);
  // Plate 2 is the first of type 4 and takes matrix 0: input 0 is 1, so the result is column 0
  // itself, 1 to 6. Chosen by plate number it would show 11 here.
  EXPECT_EQ(frames[1].numbers[2], 1.0);
  EXPECT_EQ(frames[1].numbers[7], 6.0);
  // Plate 3 is the second of type 4 and takes matrix 1, whose column 0 runs from 11 to 16; index 4
  // is its third row.
  EXPECT_EQ(frames[2].numbers[2], 11.0);
  EXPECT_EQ(frames[2].numbers[4], 13.0);
}

TEST(C3DForcePlates, ChannelBeyondTheAnalogueChannelsLeavesThePlateUncomputed) {
  C3DTestWriter w = PlateFile(6, {1, 2, 3, 4, 5, 6});
  w.AddInts("FORCE_PLATFORM", "USED", {1});
  w.AddInts("FORCE_PLATFORM", "TYPE", {2});
  // The file has six analogue channels, so 9 points past the last one.
  w.AddInts("FORCE_PLATFORM", "CHANNEL", {0, 2, 3, 4, 5, 9}, {6, 1});
  w.AddInts("FORCE_PLATFORM", "ZERO", {1, 10});
  auto r = Read(w);
  // The plate is still announced, but marked unused, and no result is delivered for it.
  EXPECT_EQ(r->Named("ForcePlate").size(), 1u);
  EXPECT_FALSE(r->GetForcePlates()[0].used);
  EXPECT_TRUE(r->Named("ForcePlateFrame").empty());
  // Channel 1 (CHANNEL 0 leaves the input unassigned) and channel 6 stay plain channels.
  const auto channels = r->Named("AnalogChannel");
  // Channels 2 to 5 remain claimed by the plate even though it is not computed.
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0].texts[0], "CH1");
  EXPECT_EQ(channels[1].texts[0], "CH6");
  EXPECT_EQ(r->GetZeroStart(), 1);
  EXPECT_EQ(r->GetZeroEnd(), 10);
}

TEST(C3DForcePlates, OtherTypesReportTheCentreOnly) {
  C3DTestWriter w = PlateFile(6, {1, 2, 3, 4, 5, 6});
  w.AddInts("FORCE_PLATFORM", "USED", {1});
  w.AddInts("FORCE_PLATFORM", "TYPE", {1});
  w.AddInts("FORCE_PLATFORM", "CHANNEL", {1, 2, 3, 4, 5, 6}, {6, 1});
  w.AddFloats("FORCE_PLATFORM", "CORNERS", {4, 2, 0, 2, 2, 0, 2, 0, 0, 4, 0, 0}, {3, 4, 1});
  auto r = Read(w);
  const auto frames = r->Named("ForcePlateFrame");
  ASSERT_EQ(frames.size(), 1u);
  const std::vector<double>& n = frames[0].numbers;
  // The samples 1 to 6 leave no trace in force or moment. The position is the mean of the corners:
  // x (4 + 2 + 2 + 4) / 4 = 3, y (2 + 2 + 0 + 0) / 4 = 1.
  const double expected[] = {0, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0, 0};
  for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(n[2 + k], expected[k], 1e-12) << k;
}

}  // namespace
