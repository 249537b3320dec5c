// The reader against the public sample files of testdata/c3d.

#include <gtest/gtest.h>

#include <array>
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
  for (const char* name :
       {"Eb015pr.c3d", "Eb015vi.c3d", "Eb015vr.c3d", "Eb015si.c3d", "Eb015sr.c3d"}) {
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

double Magnitude(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// One sample of one plate in the plate's own axes: force x y z, moment x y z.
struct PlateSample {
  uint64_t sample = 0;
  size_t plate = 0;
  double values[6] = {};
};

// The force-plate results of a read, turned back from laboratory into plate axes.
std::vector<PlateSample> PlateSamples(const C3DRecorder& r) {
  std::vector<PlateSample> samples;
  const auto& plates = r.GetForcePlates();
  for (const Call& call : r.Named("ForcePlateFrame")) {
    PlateSample s;
    s.sample = static_cast<uint64_t>(call.numbers[1]);
    while (s.plate < plates.size() && plates[s.plate].id != call.numbers[0]) ++s.plate;
    EXPECT_LT(s.plate, plates.size());
    if (s.plate == plates.size()) break;
    const C3Matrix& axes = plates[s.plate].axes;
    for (int row = 0; row < 2; ++row) {
      const double* lab = &call.numbers[2 + 3 * static_cast<size_t>(row)];
      for (int axis = 0; axis < 3; ++axis) {
        const C3Vector& a = axes[axis];
        s.values[3 * row + axis] = lab[0] * a.x + lab[1] * a.y + lab[2] * a.z;
      }
    }
    samples.push_back(s);
  }
  return samples;
}

// TYPE-2a and TYPE-4a hold the same trial: every analogue word of the two files is equal, and so
// are the plates' channels, corners, origins and CAL_MATRIX (the type-2 file carries it too).
// Only the calibration of the plate channels differs. The type-2 file scales each channel by the
// diagonal of that matrix times the type-4 file's scale (plate 1: 0.0610 per count, plate 2:
// 0.1221) and a further 1.0005 to 1.0016; the type-4 plate also applies the matrix's off-diagonal
// cross-talk, which the type-2 file leaves out. Plate 1's Fx takes 0.062 / 3.077 = 2.0 % of Fy
// that way: at sample 1741 (|F| = 24.7 N, Fy = -20.7 N) the files give Fx = 9.9 N and 9.3 N,
// 2.3 % of |F|, and plate 2's Mz differs by 2.2 % of |M| at sample 2150. Over the 961 plate
// samples with |F| > 20 N the force differs by 0.44 % (plate 1) and 0.38 % (plate 2) of |F| on
// average. Taking FORCE_PLATFORM:ZERO's baseline off both first changes those means by less than
// 0.01 % and leaves the worst component above 2 % (2.2 % and 2.8 %); a transposed matrix would
// differ by 94 % of |F| on average. So the type-4 result is checked exactly against the matrix
// applied to the type-2 file's samples; the two files agree to 1 % once the cross-talk is taken
// out, and as they stand to 2.3 % per component.
class Type2AndType4Plates : public ::testing::Test {
 protected:
  static constexpr double kLoaded = 20.0;  // N

  void SetUp() override {
    type2_ = ReadSample("TYPE-2a.c3d");
    type4_ = ReadSample("TYPE-4a.c3d");
    ASSERT_EQ(type2_.parameters, 0);
    ASSERT_EQ(type4_.parameters, 0);
    ASSERT_EQ(type2_.recorder->GetForcePlates().size(), 2u);
    ASSERT_EQ(type4_.recorder->GetForcePlates().size(), 2u);
    for (const auto& plate : type2_.recorder->GetForcePlates()) ASSERT_EQ(plate.type, 2);
    for (const auto& plate : type4_.recorder->GetForcePlates()) ASSERT_EQ(plate.type, 4);
    a_ = PlateSamples(*type2_.recorder);
    b_ = PlateSamples(*type4_.recorder);
    ASSERT_EQ(a_.size(), b_.size());
    ASSERT_EQ(a_.size(), 2u * 360u * 16u);
  }

  // The type-4 plate's inputs at one sample, from the type-2 file's result for it: each channel
  // rescaled from the type-2 file's scale to the type-4 file's.
  std::array<double, 6> Type4Inputs(const PlateSample& s) const {
    const auto& plate = type4_.recorder->GetForcePlates()[s.plate];
    std::array<double, 6> inputs{};
    for (size_t j = 0; j < 6; ++j) {
      const size_t c = plate.channels[j];
      inputs[j] = s.values[j] * type4_.recorder->GetAnalogChannels()[c].scale /
                  type2_.recorder->GetAnalogChannels()[c].scale;
    }
    return inputs;
  }

  ReadResult type2_, type4_;
  std::vector<PlateSample> a_, b_;
};

TEST_F(Type2AndType4Plates, Type4IsTheCalibrationMatrixAppliedToTheSameSamples) {
  // Plate 1's matrix, row after row: Fx takes 0.062 of the Fy input, Fy -0.058 of the Fx input,
  // Mx -10 of the Fy input.
  const auto& calibration1 = type4_.recorder->GetForcePlates()[0].calibration;
  EXPECT_FLOAT_EQ(calibration1[0], 3.054f);
  EXPECT_FLOAT_EQ(calibration1[1], 0.062f);
  EXPECT_FLOAT_EQ(calibration1[6], -0.058f);
  EXPECT_FLOAT_EQ(calibration1[19], -10.0f);
  EXPECT_FLOAT_EQ(type4_.recorder->GetForcePlates()[1].calibration[35], 305.0f);

  size_t loaded = 0;
  for (size_t i = 0; i < a_.size(); ++i) {
    const PlateSample& s2 = a_[i];
    const PlateSample& s4 = b_[i];
    ASSERT_EQ(s2.sample, s4.sample);
    ASSERT_EQ(s2.plate, s4.plate);
    const double force = Magnitude(s2.values);
    const double moment = Magnitude(s2.values + 3);
    if (force <= kLoaded) continue;
    ++loaded;
    const auto& calibration = type4_.recorder->GetForcePlates()[s4.plate].calibration;
    const std::array<double, 6> inputs = Type4Inputs(s2);
    for (size_t k = 0; k < 6; ++k) {
      double expected = 0.0;
      double cross_talk = 0.0;
      for (size_t j = 0; j < 6; ++j) {
        const double term = static_cast<double>(calibration[6 * k + j]) * inputs[j];
        expected += term;
        if (j != k) cross_talk += term;
      }
      const double size = k < 3 ? force : moment;
      ASSERT_NEAR(s4.values[k], expected, 1e-4 * size)
          << "plate " << s4.plate + 1 << " sample " << s4.sample << " component " << k;
      // Without the cross-talk both files give the same forces and moments.
      ASSERT_NEAR(s4.values[k] - cross_talk, s2.values[k], 0.01 * size)
          << "plate " << s4.plate + 1 << " sample " << s4.sample << " component " << k;
    }
  }
  EXPECT_GT(loaded, 900u);
}

TEST_F(Type2AndType4Plates, AgreeWithinTheMatrixCrossTalk) {
  size_t loaded[2] = {0, 0};
  double force_error_sum[2] = {0.0, 0.0};
  for (size_t i = 0; i < a_.size(); ++i) {
    const PlateSample& s2 = a_[i];
    const PlateSample& s4 = b_[i];
    const double force = Magnitude(s2.values);
    const double moment = Magnitude(s2.values + 3);
    if (force <= kLoaded) continue;
    ++loaded[s2.plate];
    for (size_t k = 0; k < 6; ++k) {
      ASSERT_NEAR(s4.values[k], s2.values[k], 0.023 * (k < 3 ? force : moment))
          << "plate " << s2.plate + 1 << " sample " << s2.sample << " component " << k;
    }
    const double difference[3] = {s4.values[0] - s2.values[0], s4.values[1] - s2.values[1],
                                  s4.values[2] - s2.values[2]};
    force_error_sum[s2.plate] += Magnitude(difference) / force;
  }
  for (size_t p = 0; p < 2; ++p) {
    ASSERT_GT(loaded[p], 400u);
    EXPECT_LT(force_error_sum[p] / static_cast<double>(loaded[p]), 0.005) << "plate " << p + 1;
  }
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
