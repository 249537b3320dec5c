// The samples an import stores, to the last bit: each marker and plain analogue channel of the
// public sample files holds exactly what a series given the reader's values one by one as values
// of their unit holds (the reader's numbers in base units, stored as floats), and a save and a
// read of the trial give them back unchanged.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataTimeDoubles.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VOperationDataLoad.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "fileio/VInterfaceFileC3D.h"
#include "fileio/VInterfaceList.h"
#include "fileio/c3d/VC3DFileInput.h"
#include "fileio/tests/C3DRecorder.h"
#include "fileio/tests/ImportDoubles.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "units/VUnit.h"

namespace {

using c3dtest::C3DRecorder;
using c3dtest::Call;

class C3DImportSamplesTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    VDataClassRegistry::Instance();
    VInterfaceList::Instance();
  }
  void TearDown() override {
    VInterfaceList::DeleteInstance();
    VDataClassRegistry::Release();
    Fixture::TearDown();
  }

  static VTreeNode* FolderHolding(VTreeNode& folder, const std::string& name) {
    if (folder.FindData(name, false, true)) return &folder;
    for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
      if (VTreeNode* found = FolderHolding(*folder.GetChild(i), name)) return found;
    }
    return nullptr;
  }
  template <typename Series>
  static Series* Find(VTreeNode& trial, const std::string& name) {
    VTreeNode* folder = FolderHolding(trial, name);
    return folder ? dynamic_cast<Series*>(folder->FindData(name, false, true)) : nullptr;
  }

  // The trial folder written into a report stream and read back as a new folder.
  static VRef<VTreeNode> SavedAndRead(VTreeNode& trial) {
    std::ostringstream out;
    {
      VObjectStreamerIOStream stream(out, nullptr, nullptr, 0, "");
      trial.Write(stream);
      stream.Flush();
    }
    std::istringstream in(out.str());
    VObjectStreamerIOStream stream(in, nullptr, nullptr, "");
    VRef<VTreeNode> copy = MakeRef<VTreeNode>();
    copy->Read(stream);
    return copy;
  }
};

// Every sample of `got` equals the one of `expected`, bit for bit, set or missing alike.
void ExpectSameVectors(const VDataTimeVectors& expected, const VDataTimeVectors& got,
                       const std::string& what) {
  ASSERT_EQ(got.GetValueCount(), expected.GetValueCount()) << what;
  for (int32_t f = 0; f < expected.GetValueCount(); ++f) {
    const VType& e = expected.GetValueAt(f);
    const VType& g = got.GetValueAt(f);
    ASSERT_EQ(g.IsSet(), e.IsSet()) << what << " frame " << f;
    if (!e.IsSet()) continue;
    ASSERT_EQ(g.AsVVector().GetVector(), e.AsVVector().GetVector()) << what << " frame " << f;
  }
  EXPECT_EQ(got.GetBounds().Minimum(), expected.GetBounds().Minimum()) << what;
  EXPECT_EQ(got.GetBounds().Maximum(), expected.GetBounds().Maximum()) << what;
}

void ExpectSameDoubles(const VDataTimeDoubles& expected, const VDataTimeDoubles& got,
                       const std::string& what) {
  ASSERT_EQ(got.GetValueCount(), expected.GetValueCount()) << what;
  for (int32_t f = 0; f < expected.GetValueCount(); ++f) {
    const double e = expected.GetValueAt(f).AsDouble();
    const double g = got.GetValueAt(f).AsDouble();
    if (std::isnan(e)) {
      ASSERT_TRUE(std::isnan(g)) << what << " sample " << f;
      continue;
    }
    ASSERT_EQ(g, e) << what << " sample " << f;
  }
  EXPECT_EQ(got.GetValueRange().GetMinimum(), expected.GetValueRange().GetMinimum()) << what;
  EXPECT_EQ(got.GetValueRange().GetMaximum(), expected.GetValueRange().GetMaximum()) << what;
}

TEST_F(C3DImportSamplesTest, ImportedSamplesAreTheReadersValuesToTheLastBitAndSurviveASave) {
  // Intel integer and float, big-endian and DEC files with force plates, and a small trial with
  // analogue channels and no plate.
  home().write_file("walk01.c3d", importtest::SmallTrial().Write());
  for (const std::string name :
       {"Eb015pi.c3d", "Eb015pr.c3d", "Eb015si.c3d", "TYPE-3.c3d", "walk01.c3d"}) {
    SCOPED_TRACE(name);
    const std::string path = home().path() + "/" + name;
    if (name != "walk01.c3d")
      std::filesystem::copy_file(plat::testkit::test_data_path("c3d/" + name), path);
    VRef<VTreeNode> trial = MakeRef<VTreeNode>(name, 1);
    auto importer = std::make_unique<VInterfaceFileC3D>();
    importer->SetPath(path);
    VOperationDataLoad operation(trial.get(), std::move(importer));
    operation.Redo();
    ASSERT_EQ(operation.GetResult(), 1);

    C3DRecorder recorder;
    VC3DFileInput file(path);
    ASSERT_EQ(recorder.ReadAll(file), 0);

    // The series as values handed one by one would make them.
    std::map<int32_t, VRef<VDataTimeVectors>> markers;
    std::map<int32_t, std::string> names;
    for (const auto& point : recorder.GetPoints()) {
      if (point.kind != VFileC3D::kPointMarker) continue;
      markers[point.id] = MakeRef<VDataTimeVectors>();
      names[point.id] = VInterfaceFileC3D::MakeDataName(point.label);
    }
    ASSERT_FALSE(markers.empty());
    for (const Call& call : recorder.Named("MarkerFrame")) {
      const int32_t id = static_cast<int32_t>(call.numbers[0]);
      auto* series = Find<VDataTimeVectors>(*trial, names[id]);
      ASSERT_NE(series, nullptr) << names[id];
      VUnit* unit = series->GetBounds().GetUnit();
      markers[id]->SetValueAt(
          static_cast<int32_t>(call.numbers[1]),
          std::make_unique<VVector>(unit->ToBase(call.numbers[2]), unit->ToBase(call.numbers[3]),
                                    unit->ToBase(call.numbers[4]), unit),
          nullptr);
    }
    std::map<int32_t, VRef<VDataTimeDoubles>> channels;
    std::map<int32_t, std::string> channel_names;
    for (const auto& channel : recorder.GetAnalogChannels()) {
      channels[channel.id] = MakeRef<VDataTimeDoubles>();
      channel_names[channel.id] = VInterfaceFileC3D::MakeDataName(channel.label);
    }
    // Analogue samples are numbered from the trial's first frame: the samples of the frame
    // before it, which a file numbered from frame 1 counts too, are not stored.
    const uint64_t shift = recorder.GetFirstFrame() >= 1 ? recorder.GetAnalogSamplesPerFrame() : 0;
    for (const Call& call : recorder.Named("AnalogFrame")) {
      const int32_t id = static_cast<int32_t>(call.numbers[0]);
      const auto sample = static_cast<uint64_t>(call.numbers[1]);
      if (sample < shift) continue;
      auto* series = Find<VDataTimeDoubles>(*trial, channel_names[id]);
      ASSERT_NE(series, nullptr) << channel_names[id];
      VUnit* unit = series->GetValueRange().GetUnit();
      channels[id]->SetValueAt(static_cast<int32_t>(sample - shift),
                               std::make_unique<VDouble>(unit->ToBase(call.numbers[2]), unit),
                               nullptr);
    }

    VRef<VTreeNode> reopened = SavedAndRead(*trial);
    for (VTreeNode* folder : {trial.get(), reopened.get()}) {
      for (const auto& [id, expected] : markers) {
        auto* got = Find<VDataTimeVectors>(*folder, names[id]);
        ASSERT_NE(got, nullptr) << names[id];
        ExpectSameVectors(*expected, *got, names[id]);
      }
      for (const auto& [id, expected] : channels) {
        if (expected->GetValueCount() == 0) continue;  // a force plate's channel
        auto* got = Find<VDataTimeDoubles>(*folder, channel_names[id]);
        ASSERT_NE(got, nullptr) << channel_names[id];
        ExpectSameDoubles(*expected, *got, channel_names[id]);
      }
    }
  }
}

}  // namespace
