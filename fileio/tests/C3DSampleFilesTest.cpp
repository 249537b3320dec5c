// The reader against the public sample files of testdata/c3d.

#include <gtest/gtest.h>

#include <cmath>

#include "fileio/c3d/VC3DFileInput.h"
#include "fileio/c3d/VC3DParameterSection.h"
#include "fileio/tests/C3DRecorder.h"
#include "platform/testkit/TestData.h"

using c3dtest::C3DRecorder;
using c3dtest::Call;
using plat::testkit::test_data_path;

namespace {

struct ReadResult {
  bool header = false;
  int32_t parameters = -1;
  bool allFrames = false;
  std::unique_ptr<C3DRecorder> recorder = std::make_unique<C3DRecorder>();
};

ReadResult ReadSample(const std::string& name) {
  ReadResult result;
  VC3DFileInput file(test_data_path("c3d/" + name));
  EXPECT_TRUE(file.IsOpen()) << name;
  result.header = result.recorder->ReadHeader(file);
  if (!result.header) return result;
  result.parameters = result.recorder->ReadParameterSection(file);
  result.allFrames = result.recorder->ReadDataSection(file);
  return result;
}

// Compares two callback streams: same calls in the same order, same texts, numbers within a
// tolerance. Reports the first difference only.
void ExpectSameStream(const std::vector<Call>& a, const std::vector<Call>& b, double tolerance,
                      const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].name, b[i].name) << what << " call " << i;
    ASSERT_EQ(a[i].texts, b[i].texts) << what << " call " << i << " " << a[i].name;
    ASSERT_EQ(a[i].numbers.size(), b[i].numbers.size()) << what << " call " << i;
    for (size_t k = 0; k < a[i].numbers.size(); ++k) {
      ASSERT_NEAR(a[i].numbers[k], b[i].numbers[k], tolerance)
          << what << " call " << i << " " << a[i].name << " number " << k;
    }
  }
}

TEST(C3DSampleFiles, Eb015pi_KnownValues) {
  ReadResult read = ReadSample("Eb015pi.c3d");
  ASSERT_TRUE(read.header);
  ASSERT_EQ(read.parameters, VC3DParameterSection::kOk);
  EXPECT_TRUE(read.allFrames);
  const C3DRecorder& r = *read.recorder;
  EXPECT_EQ(r.GetProcessor(), 1);
  EXPECT_NEAR(r.GetScale(), 0.08333, 1e-5);
  ASSERT_EQ(r.GetPoints().size(), 26u);
  EXPECT_EQ(r.GetPoints()[0].label, "RFT1");
  EXPECT_EQ(r.GetAnalogChannels().size(), 16u);
  EXPECT_EQ(r.GetAnalogChannels()[15].label, "CH16");
  EXPECT_FLOAT_EQ(r.GetPointRate(), 50.0f);
  EXPECT_FLOAT_EQ(r.GetAnalogRate(), 200.0f);
  EXPECT_EQ(r.GetForcePlates().size(), 2u);

  // Frames are numbered from 1 in this file: the ninth frame is frame 8 counted from 0.
  EXPECT_EQ(r.GetFirstFrame(), 1u);
  EXPECT_EQ(r.GetLastFrame(), 450u);
  const int32_t rft1 = r.GetPoints()[0].id;
  bool found = false;
  for (const Call& call : r.Named("MarkerFrame")) {
    if (call.numbers[0] == rft1 && call.numbers[1] == 9) {
      EXPECT_NEAR(call.numbers[2], 250.4166, 1e-3);
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST(C3DSampleFiles, Eb015_AllProcessorsAndStoragesGiveTheSameStream) {
  const ReadResult reference = ReadSample("Eb015pi.c3d");
  ASSERT_EQ(reference.parameters, 0);
  for (const char* name : {"Eb015pr.c3d", "Eb015vi.c3d", "Eb015vr.c3d", "Eb015si.c3d",
                           "Eb015sr.c3d"}) {
    const ReadResult other = ReadSample(name);
    ASSERT_TRUE(other.header) << name;
    ASSERT_EQ(other.parameters, 0) << name;
    EXPECT_TRUE(other.allFrames) << name;
    EXPECT_EQ(other.recorder->GetPointRate(), reference.recorder->GetPointRate()) << name;
    EXPECT_EQ(other.recorder->GetAnalogRate(), reference.recorder->GetAnalogRate()) << name;
    EXPECT_EQ(other.recorder->GetFrameRate(), reference.recorder->GetFrameRate()) << name;
    EXPECT_NEAR(std::fabs(other.recorder->GetScale()), 0.08333, 1e-5) << name;
    ExpectSameStream(reference.recorder->calls, other.recorder->calls, 1e-3, name);
  }
}

TEST(C3DSampleFiles, TestApiToDpi_GiveTheValuesOfEb015pi) {
  const ReadResult reference = ReadSample("Eb015pi.c3d");
  for (const char* name : {"TESTAPI.c3d", "TESTBPI.c3d", "TESTCPI.c3d", "TESTDPI.c3d"}) {
    const ReadResult other = ReadSample(name);
    ASSERT_TRUE(other.header) << name;
    ASSERT_EQ(other.parameters, 0) << name;
    ExpectSameStream(reference.recorder->calls, other.recorder->calls, 1e-3, name);
  }
}

}  // namespace

namespace {

double Magnitude(const std::vector<double>& n, size_t at) {
  return std::sqrt(n[at] * n[at] + n[at + 1] * n[at + 1] + n[at + 2] * n[at + 2]);
}

TEST(C3DSampleFiles, Type2AndType4PlatesGiveTheSameForcesAndMoments) {
  const ReadResult type2 = ReadSample("TYPE-2a.c3d");
  const ReadResult type4 = ReadSample("TYPE-4a.c3d");
  ASSERT_EQ(type2.parameters, 0);
  ASSERT_EQ(type4.parameters, 0);
  ASSERT_FALSE(type2.recorder->GetForcePlates().empty());
  EXPECT_EQ(type2.recorder->GetForcePlates()[0].type, 2);
  EXPECT_EQ(type4.recorder->GetForcePlates()[0].type, 4);
  const auto a = type2.recorder->Named("ForcePlateFrame");
  const auto b = type4.recorder->Named("ForcePlateFrame");
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  // The two files hold separately calibrated recordings of one trial: they agree to about 1 % of
  // the load, up to 2.5 % for a single component at light loads. A wrong calibration layout or
  // rank differs by far more.
  size_t loaded = 0;
  double force_error_sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].numbers[1], b[i].numbers[1]);  // the same sample
    const double force = Magnitude(a[i].numbers, 2);
    if (force <= 20.0) continue;
    ++loaded;
    for (size_t start : {size_t{2}, size_t{5}}) {
      const double size = Magnitude(a[i].numbers, start);
      for (size_t k = start; k < start + 3; ++k) {
        ASSERT_NEAR(a[i].numbers[k], b[i].numbers[k], 0.025 * size) << "sample " << a[i].numbers[1];
      }
    }
    double difference = 0.0;
    for (size_t k = 2; k < 5; ++k) difference += std::pow(a[i].numbers[k] - b[i].numbers[k], 2);
    force_error_sum += std::sqrt(difference) / force;
  }
  EXPECT_LT(force_error_sum / static_cast<double>(loaded), 0.01);
  EXPECT_GT(loaded, 100u);
}

TEST(C3DSampleFiles, Type3FileHasFourPlates) {
  const ReadResult read = ReadSample("TYPE-3.c3d");
  ASSERT_EQ(read.parameters, 0);
  const auto& plates = read.recorder->GetForcePlates();
  ASSERT_EQ(plates.size(), 4u);
  std::vector<int32_t> types;
  for (const auto& plate : plates) types.push_back(plate.type);
  EXPECT_EQ(types, (std::vector<int32_t>{3, 3, 2, 2}));
  EXPECT_FALSE(read.recorder->Named("ForcePlateFrame").empty());
}

TEST(C3DSampleFiles, DamagedParameterSection_ReadUpToTheRecordThatRunsIntoTheData) {
  // The section's last record (EVENT:LABELS) runs past the start of the data section; the walk
  // ends there and everything before it is read.
  const ReadResult read = ReadSample("bad_parameter_section.c3d");
  ASSERT_TRUE(read.header);
  ASSERT_EQ(read.parameters, VC3DParameterSection::kOk);
  const C3DRecorder& r = *read.recorder;
  ASSERT_EQ(r.GetPoints().size(), 45u);
  EXPECT_EQ(r.GetPoints()[0].label, "P1");
  EXPECT_EQ(r.GetForcePlates().size(), 2u);
  EXPECT_TRUE(r.Named("Event").empty());
  EXPECT_FALSE(r.Named("MarkerFrame").empty());
}

TEST(C3DSampleFiles, AllSamplesInvalidGiveNoMarkerFrames) {
  const ReadResult read = ReadSample("basketball.c3d");
  ASSERT_TRUE(read.header);
  ASSERT_EQ(read.parameters, 0);
  EXPECT_FALSE(read.recorder->Named("Marker").empty());
  EXPECT_TRUE(read.recorder->Named("MarkerFrame").empty());
}

}  // namespace
