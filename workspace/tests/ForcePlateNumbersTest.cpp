// The numbers of the C3D sample's force plates in the running authoring program, checked against
// the file itself: a small reader in the test takes the analogue words, scales, offsets, plate
// corners, origins and channels from the file and works out the force, the moment and the centre
// of pressure by hand; the analogue channel imported with Data > Import File, the plate's samples
// and the force vector of the plate shown from the data bar (where it stands and how long it is)
// must agree with them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDouble.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorTriple.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "scene3d/VVisualS3dForceplate.h"
#include "units/VUnit.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;

// The parts of an Intel C3D file with 16-bit data that the checks need, read without the
// program's reader.
class SampleFile {
 public:
  explicit SampleFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes_.size() < 1024) return;
    size_t at = (static_cast<uint8_t>(bytes_[0]) - 1u) * 512u + 4u;
    std::map<int, std::string> groups;
    struct Raw {
      int group;
      int type;
      size_t count;
      size_t data;
    };
    std::vector<std::pair<std::string, Raw>> raws;
    while (at + 4 < bytes_.size()) {
      const int name_length = static_cast<int8_t>(bytes_[at]);
      const int group = static_cast<int8_t>(bytes_[at + 1]);
      if (name_length == 0) break;
      const std::string name(&bytes_[at + 2], static_cast<size_t>(std::abs(name_length)));
      const size_t offset_at = at + 2 + name.size();
      const int16_t offset = Int16(offset_at);
      if (group < 0) {
        groups[-group] = name;
      } else {
        const int type = static_cast<int8_t>(bytes_[offset_at + 2]);
        const size_t dimensions = static_cast<uint8_t>(bytes_[offset_at + 3]);
        size_t count = 1;
        for (size_t d = 0; d < dimensions; ++d)
          count *= static_cast<uint8_t>(bytes_[offset_at + 4 + d]);
        raws.push_back({name, {group, type, count, offset_at + 4 + dimensions}});
      }
      if (offset == 0) break;
      at = offset_at + static_cast<size_t>(offset);
    }
    for (const auto& [name, raw] : raws) {
      std::vector<double>& values = numbers_[groups[raw.group] + ":" + name];
      for (size_t i = 0; i < raw.count; ++i) {
        if (raw.type == 2) values.push_back(Int16(raw.data + 2 * i));
        if (raw.type == 4) {
          float f = 0;
          std::memcpy(&f, &bytes_[raw.data + 4 * i], 4);
          values.push_back(f);
        }
      }
    }
  }

  double Number(const std::string& name, size_t i) const {
    auto found = numbers_.find(name);
    return found != numbers_.end() && i < found->second.size() ? found->second[i] : 0.0;
  }
  size_t Frames() const { return Word(8) - Word(6) + 1u; }
  size_t SamplesPerFrame() const { return Word(18); }
  size_t Channels() const { return Word(4) / Word(18); }

  // Channel c's value at sample s of stored frame k: (word - OFFSET) x SCALE x GEN_SCALE.
  double Analogue(size_t k, size_t s, size_t c) const {
    const size_t data = (Word(16) - 1u) * 512u;
    const size_t frame_bytes = Word(2) * 8u + Word(4) * 2u;
    const size_t at = data + k * frame_bytes + Word(2) * 8u + 2u * (s * Channels() + c);
    return (Int16(at) - Number("ANALOG:OFFSET", c)) * Number("ANALOG:SCALE", c) *
           Number("ANALOG:GEN_SCALE", 0);
  }

 private:
  std::vector<char> bytes_;
  std::map<std::string, std::vector<double>> numbers_;

  uint16_t Word(size_t at) const {
    uint16_t word = 0;
    std::memcpy(&word, &bytes_[at], 2);
    return word;
  }
  int16_t Int16(size_t at) const {
    int16_t word = 0;
    std::memcpy(&word, &bytes_[at], 2);
    return word;
  }
};

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double f) { return {a.x * f, a.y * f, a.z * f}; }
double DotOf(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec CrossOf(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec UnitOf(Vec a) { return a * (1.0 / std::sqrt(DotOf(a, a))); }

// One type-2 plate of the sample: its corners and origin from the file, and its axes worked out
// by hand from the corners.
struct HandPlate {
  Vec x, y, z;         // plate axes in laboratory axes
  Vec centre, origin;  // centre of the surface and the plate's origin, mm
  int channels[6] = {};

  HandPlate(const SampleFile& file, int plate) {
    Vec corner[4];
    for (int i = 0; i < 4; ++i) {
      corner[i] = {file.Number("FORCE_PLATFORM:CORNERS", 12 * plate + 3 * i),
                   file.Number("FORCE_PLATFORM:CORNERS", 12 * plate + 3 * i + 1),
                   file.Number("FORCE_PLATFORM:CORNERS", 12 * plate + 3 * i + 2)};
    }
    // x from the side of corners 2 and 3 to that of 1 and 4, y from 3 and 4 to 1 and 2.
    const Vec x0 = corner[0] + corner[3] - corner[1] - corner[2];
    const Vec y0 = corner[0] + corner[1] - corner[2] - corner[3];
    z = UnitOf(CrossOf(x0, y0));
    x = UnitOf(DotOf(x0, x0) > DotOf(y0, y0) ? x0 : CrossOf(y0, z));
    y = CrossOf(z, x);
    // The file's origin runs from the plate's origin to the centre of its surface, in plate
    // axes, below the surface.
    Vec to_centre{file.Number("FORCE_PLATFORM:ORIGIN", 3 * plate),
                  file.Number("FORCE_PLATFORM:ORIGIN", 3 * plate + 1),
                  file.Number("FORCE_PLATFORM:ORIGIN", 3 * plate + 2)};
    if (to_centre.z > 0) to_centre = to_centre * -1.0;
    centre = (corner[0] + corner[1] + corner[2] + corner[3]) * 0.25;
    origin = centre - Lab(to_centre);
    for (int i = 0; i < 6; ++i) {
      channels[i] = static_cast<int>(file.Number("FORCE_PLATFORM:CHANNEL", 6 * plate + i)) - 1;
    }
  }
  Vec Lab(Vec v) const { return x * v.x + y * v.y + z * v.z; }

  // Force in newtons and moment in newton metres about the plate's origin, in laboratory axes,
  // at sample s of stored frame k.
  void Sample(const SampleFile& file, size_t k, size_t s, Vec& force, Vec& moment) const {
    auto a = [&](int input) { return file.Analogue(k, s, static_cast<size_t>(channels[input])); };
    force = Lab({a(0), a(1), a(2)});
    moment = Lab({a(3), a(4), a(5)}) * 0.001;  // N mm to N m
  }

  // The point P of the surface (n . (P - centre) = 0) where the force alone gives the moment
  // about the plate's origin, up to a twist about the normal: r = P - origin solves
  // n x M = r (n . F) - F (n . r) with n . r = n . (centre - origin). Metres.
  Vec Pressure(Vec force, Vec moment) const {
    const Vec to_centre = (centre - origin) * 0.001;
    const Vec r = (CrossOf(z, moment) + force * DotOf(z, to_centre)) * (1.0 / DotOf(z, force));
    return origin * 0.001 + r;
  }
};

using ForcePlateNumbersTest = WorkspaceReportFixture;

TEST_F(ForcePlateNumbersTest, PlateForceAndItsVectorAreTheFilesNumbersAtAMidStanceSample) {
  const std::string path = plat::testkit::test_data_path("c3d/Eb015pi.c3d");
  const SampleFile file(path);
  ASSERT_EQ(file.SamplesPerFrame(), 4u);
  ASSERT_EQ(file.Number("FORCE_PLATFORM:TYPE", 0), 2);
  ASSERT_EQ(file.Number("FORCE_PLATFORM:TYPE", 1), 2);

  VValdrinViewerDoc* report = NewReport("PlateNumbers");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrial("c3d/Eb015pi.c3d");
  ASSERT_NE(trial, nullptr);
  VTreeNode* plates = FindFolderOfType(trial, element_type::kForcePlates);
  ASSERT_NE(plates, nullptr);
  ASSERT_EQ(plates->GetDataCount(), 2);
  // A plain channel (CH7 of 16, four samples a frame at 50 frames a second): 200 samples a
  // second, a frame's first sample at its frame's time.
  VTreeNode* analogue = FindFolderOfType(trial, element_type::kAnalogueData);
  ASSERT_NE(analogue, nullptr);
  VDataTimeSeries* ch7 = nullptr;
  for (int32_t i = 0; i < analogue->GetDataCount(); ++i) {
    if (analogue->GetData(i)->GetDisplayName() == "CH7")
      ch7 = dynamic_cast<VDataTimeSeries*>(analogue->GetData(i));
  }
  ASSERT_NE(ch7, nullptr);
  for (size_t k : {0u, 119u, 448u}) {
    for (size_t s : {0u, 2u, 3u}) {
      const auto* sample = dynamic_cast<const VDouble*>(&ch7->ValueAtTime(k / 50.0 + s / 200.0));
      ASSERT_NE(sample, nullptr) << k << " " << s;
      EXPECT_NEAR(sample->GetValue(), file.Analogue(k, s, 6), 1e-9) << k << " " << s;
    }
  }

  // Both plates shown from the data bar ("Show Objects" on their rows).
  VViewWorkspace* view = ShowObjects(*report, plates);
  ASSERT_NE(view, nullptr);
  std::vector<VVisualS3dForceVector*> arrows;
  CollectVisuals(view->GetRoot(), arrows);
  ASSERT_EQ(arrows.size(), 2u);
  VValdrinTimeManager* clock = report->GetTimeManager();
  clock->Stop();
  VUnit* seconds = clock->GetStartTime().GetUnit();

  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE("plate " + std::to_string(p + 1));
    auto* plate = dynamic_cast<VDataTimeForcePlate*>(plates->GetData(p));
    ASSERT_NE(plate, nullptr);
    VVisualS3dForceVector* arrow = nullptr;
    for (VVisualS3dForceVector* a : arrows) {
      if (a->GetData() == plate) arrow = a;
    }
    ASSERT_NE(arrow, nullptr);
    const HandPlate hand(file, p);
    // Mid-stance: the frame whose first sample has the largest vertical force.
    size_t best = 0;
    double best_force = 0;
    for (size_t k = 0; k < file.Frames(); ++k) {
      Vec force, moment;
      hand.Sample(file, k, 0, force, moment);
      if (std::fabs(force.z) > best_force) {
        best_force = std::fabs(force.z);
        best = k;
      }
    }
    ASSERT_GT(best_force, 200.0) << "someone stands on the plate";
    // The samples of the zero window (FORCE_PLATFORM:ZERO, frames 1 to 10) are the plate's
    // offset, taken off every sample.
    Vec zero_force, zero_moment;
    int zero_count = 0;
    for (size_t k = 0; k < 10; ++k) {
      for (size_t s = 0; s < 4; ++s) {
        Vec force, moment;
        hand.Sample(file, k, s, force, moment);
        zero_force = zero_force + force;
        zero_moment = zero_moment + moment;
        ++zero_count;
      }
    }
    Vec force, moment;
    hand.Sample(file, best, 0, force, moment);
    force = force - zero_force * (1.0 / zero_count);
    moment = moment - zero_moment * (1.0 / zero_count);
    const Vec pressure = hand.Pressure(force, moment);
    const double time = static_cast<double>(best) / 50.0;

    const auto* triple = dynamic_cast<const VVectorTriple*>(&plate->ValueAtTime(time));
    ASSERT_NE(triple, nullptr);
    ASSERT_TRUE(triple->IsSet());
    const C3Vector& f = triple->GetAt(0).GetVector();
    const C3Vector& m = triple->GetAt(1).GetVector();
    EXPECT_NEAR(f.x, force.x, 0.5);
    EXPECT_NEAR(f.y, force.y, 0.5);
    EXPECT_NEAR(f.z, force.z, 0.5);
    EXPECT_NEAR(m.x, moment.x, 0.05);
    EXPECT_NEAR(m.y, moment.y, 0.05);
    EXPECT_NEAR(m.z, moment.z, 0.05);

    // The workspace's arrow stands on the centre of pressure, 1 mm for each newton.
    clock->GoToStart();
    ASSERT_TRUE(clock->SetTime(VDouble(time, seconds)));
    ASSERT_TRUE(arrow->IsPlaced());
    auto* ends = dynamic_cast<VAppearenceTwoEnded*>(arrow->GetAppearance());
    ASSERT_NE(ends, nullptr);
    const C3Vector& start = ends->GetStart();
    const C3Vector& end = ends->GetEnd();
    EXPECT_NEAR(start.x, pressure.x, 1e-3);
    EXPECT_NEAR(start.y, pressure.y, 1e-3);
    EXPECT_NEAR(start.z, pressure.z, 1e-3);
    EXPECT_NEAR(end.x - start.x, force.x * 0.001, 1e-3);
    EXPECT_NEAR(end.y - start.y, force.y * 0.001, 1e-3);
    EXPECT_NEAR(end.z - start.z, force.z * 0.001, 1e-3);
  }
}

}  // namespace
