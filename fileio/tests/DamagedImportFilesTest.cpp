// Damaged copies of each kind of file Import File takes, read through the file manager's import
// as the program reads them: cut short, with bytes flipped, with counts and lengths made huge or
// negative, empty, and a file of another kind under the kind's extension. Each either gives a
// trial or fails with a message; none crashes, throws past the import or reserves what its file
// cannot fill.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VDataClassRegistry.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSubject.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVector.h"
#include "fileio/VFileManager.h"
#include "fileio/VInterfaceFileVDF.h"
#include "fileio/VInterfaceList.h"
#include "fileio/tests/ImportDoubles.h"
#include "platform/gfx/tests/LargestAllocation.h"
#include "platform/prompt/Provider.h"
#include "platform/testkit/DamagedCopies.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "prefstore/VPreferences.h"
#include "subjectmodel/SubjectModelClasses.h"
#include "units/VUnitManager.h"

namespace {

using plat::gfx::testing::LargestAllocation;
using plat::testkit::DamagedCopy;

// Far more than any of the small files below needs, far less than a length field can ask for.
constexpr size_t kSmallAllocation = size_t{64} << 20;

std::string WholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class DamagedImportFilesTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    VUnitManager::Instance();
    VTypeRegistry::Instance();
    VDataClassRegistry::Instance();
    RegisterSubjectModelDataClasses();
    VInterfaceList::Instance();
    services_.active = &report_;
  }
  void TearDown() override {
    VInterfaceList::DeleteInstance();
    VDataClassRegistry::Release();
    VTypeRegistry::Release();
    Fixture::TearDown();
  }

  // Imports the good file, then each copy, under the name; the failures are listed with the
  // copy's name.
  void Sweep(const std::string& name, const std::string& good,
             const std::vector<DamagedCopy>& copies) {
    plat::testkit::DecliningAnswers declining;
    plat::prompt::ScopedProvider scope(declining);
    VRef<VTreeNode> imported;
    EXPECT_TRUE(manager_.ImportReporting(home().write_file(name, good), {}, imported));
    EXPECT_EQ(declining.messages, 0) << name << ": the good file imports without a message";
    for (const DamagedCopy& copy : copies) {
      SCOPED_TRACE(name + ": " + copy.name);
      const std::string path = home().write_file(name, copy.bytes);
      std::optional<LargestAllocation> watch;
      if (LargestAllocation::available()) watch.emplace();
      VRef<VTreeNode> node;
      try {
        manager_.ImportReporting(path, {}, node);
      } catch (const std::exception& error) {
        ADD_FAILURE() << "thrown past the import: " << error.what();
      }
      if (watch) {
        EXPECT_LT(watch->bytes(), kSmallAllocation);
      }
    }
  }

  VDataSource report_;
  importtest::ReportServices services_;
  ScopedDataModelServices services_scope_{services_};
  importtest::RecordingImportServices import_services_;
  ScopedImportServices import_scope_{import_services_};
  VFileManager manager_;
};

TEST_F(DamagedImportFilesTest, ExternalDataFiles) {
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Trial01.c3d", 1);
  VRef<VTreeNode> angles = MakeRef<VTreeNode>(3);
  trial->AddChild(angles.get(), true);
  VRef<VDataSingleValue> cadence = MakeRef<VDataSingleValue>();
  cadence->SetName("Cadence");
  cadence->AppendValue(std::make_unique<VDouble>(1.5), nullptr);
  angles->AddData(cadence.get());
  VInterfaceFileVDF writer;
  writer.SetPath(home().file("good.vdx"));
  ASSERT_TRUE(writer.Write(*trial));
  const std::string good = WholeFile(writer.GetPath());
  plat::testkit::DamageOptions options;
  options.field_bytes = good.size();
  options.field_step = 1;
  std::vector<DamagedCopy> copies = plat::testkit::damaged_copies(good, options);
  copies.push_back({"a trial's file", importtest::SmallTrial().Write()});
  Sweep("damaged.vdx", good, copies);
}

TEST_F(DamagedImportFilesTest, C3DTrials) {
  const std::string good = importtest::SmallTrial().Write();
  plat::testkit::DamageOptions options;
  options.field_bytes = 1024;  // the header and the parameter section
  options.field_step = 8;
  std::vector<DamagedCopy> copies = plat::testkit::damaged_copies(good, options);
  copies.push_back({"an external data file", std::string("\x01\xef\xab\x75\x41\0\0", 7)});
  Sweep("damaged.c3d", good, copies);
}

TEST_F(DamagedImportFilesTest, GaitCycleFiles) {
  VPreferences::Instance().gcd_mapper_file = home().write_file(
      "GCDMap.txt",
      "&GROUPNODE 0;;Angles;;Kinematics;;;;\n"
      "&GROUPNODE 0;;Scalars;;Scalars;;Kinematics;;\n"
      "!Knee[L|R]Angle;double;Knee angle;deg;KneeAngle;VDataTimeDoubles;Kinematics;;\n"
      "$Cadence;double;Cadence;steps/min;Cadence;VDataTimeDoubles;Scalars;;\n"
      "$PelvisY;double;Pelvis;m;Pelvis(2);VDataTimeVectors;Kinematics;;\n"
      "!HipX;double;Hip;m;Hip(1);VDataTimeVectors;Kinematics;;\n"
      "!HipZ;double;Hip;m;Hip(3);VDataTimeVectors;Kinematics;;\n");
  const std::string good =
      "#!DST 1\n$Cadence\n 101.5\n$PelvisY\n 0.9\n!KneeLAngle 2\n 1.0 0.1\n 2.0 0.2 {* note *}\n"
      " 3.0 0.3\n!KneeRAngle 3\n 4 0.4 5 0.5\n!HipX 2\n 1 0.1 2 0.2\n!HipZ 3\n 3 0.3 4 0.4 5 0.5\n";
  std::vector<DamagedCopy> copies = plat::testkit::damaged_copies(good);
  for (DamagedCopy& copy : plat::testkit::damaged_numbers(good)) copies.push_back(std::move(copy));
  Sweep("damaged.gcd", good, copies);
}

TEST_F(DamagedImportFilesTest, GaitCycleMappingFiles) {
  // The program's own mapping, damaged, read for a good gait cycle file: the file imports with
  // what the mapping still names, or fails with a message.
  const std::string good_map =
      WholeFile(plat::testkit::test_data_path("../resources/data/GCDMap.txt"));
  ASSERT_FALSE(good_map.empty());
  const std::string trial = home().write_file(
      "walk.gcd",
      "#!DST 1\n$LeftCadence\n 101.5\n$RightStride_Length\n 1.31\n!LeftKneeFlexExt 2\n"
      " 1.0 0.1\n 2.0 0.2\n!RightHipPower 3\n 1 0.1 2 0.2 3 0.3\n");
  std::vector<DamagedCopy> copies = plat::testkit::damaged_copies(good_map);
  for (DamagedCopy& copy : plat::testkit::damaged_numbers(good_map, 12)) {
    copies.push_back(std::move(copy));
  }
  // Lines cut in their fields, patterns without their choices' end, components far out.
  copies.push_back({"a pattern without the end of its choices",
                    "![Left|RightKneeFlexExt;double;Knee;deg;KneeFlexExt;VDataTimeDoubles;;;\n"});
  copies.push_back({"a component far beyond a vector's",
                    "!LeftKneeFlexExt;double;Knee;deg;Knee(2147483647);VDataTimeVectors;;;\n"
                    "!RightHipPower;double;Hip;W/kg;Hip(-2147483648);VDataTimeVectors;;;\n"});
  copies.push_back({"a group of a type far beyond the known ones",
                    "&GROUPNODE 4294967295;;Angles;;Angles;;Angles;;\n"
                    "&GROUPNODE -7;;Powers;;Powers;;Powers;;\n" +
                        good_map});
  copies.push_back(
      {"an unknown class and type", "!LeftKneeFlexExt;quaternion;Knee;deg;Knee;VNoSuchData;;;\n"});
  copies.push_back({"a line of a megabyte", std::string(1 << 20, ';') + "\n" + good_map});
  copies.push_back(
      {"a picture", WholeFile(plat::testkit::test_data_path("pictures/two-colours.jpg"))});
  plat::testkit::DecliningAnswers declining;
  plat::prompt::ScopedProvider scope(declining);
  VPreferences::Instance().gcd_mapper_file = home().write_file("GCDMap.txt", good_map);
  VRef<VTreeNode> imported;
  EXPECT_TRUE(manager_.ImportReporting(trial, {}, imported));
  EXPECT_EQ(declining.messages, 0) << "the good mapping reads without a message";
  ASSERT_TRUE(imported);
  VTreeNode* angles = imported->FindNode("Angles", true);
  ASSERT_TRUE(angles);
  EXPECT_TRUE(angles->FindData("LKneeFlexExt", false, false));
  for (const DamagedCopy& copy : copies) {
    SCOPED_TRACE("GCDMap.txt: " + copy.name);
    home().write_file("GCDMap.txt", copy.bytes);
    std::optional<LargestAllocation> watch;
    if (LargestAllocation::available()) watch.emplace();
    VRef<VTreeNode> node;
    try {
      manager_.ImportReporting(trial, {}, node);
    } catch (const std::exception& error) {
      ADD_FAILURE() << "thrown past the import: " << error.what();
    }
    if (watch) {
      EXPECT_LT(watch->bytes(), kSmallAllocation);
    }
  }
}

TEST_F(DamagedImportFilesTest, MarkerSetFiles) {
  // The subject the marker set goes to, selected in the data bar, with its trajectories.
  VRef<VTreeNode> trial = MakeRef<VTreeNode>("Walk.c3d", element_type::kFile);
  report_.GetRoot()->AddChild(trial.get(), true);
  VRef<VTreeNodeSubject> subject = MakeRef<VTreeNodeSubject>();
  subject->SetName("Pat");
  trial->AddChild(subject.get(), true);
  VRef<VTreeNode> trajectories = MakeRef<VTreeNode>(element_type::kTrajectories);
  subject->AddChild(trajectories.get(), true);
  VUnit* mm = VUnitManager::Instance().FindUnit("mm");
  for (const char* label : {"LASI", "RASI", "LPSI", "RPSI", "LKNE"}) {
    VRef<VDataTimeVectors> data = MakeRef<VDataTimeVectors>();
    data->SetName(label);
    data->SetValueAt(0, std::make_unique<VVector>(1.0, 2.0, 3.0, mm), nullptr);
    data->SetValueAt(1, std::make_unique<VVector>(2.0, 3.0, 4.0, mm), nullptr);
    trajectories->AddData(data.get());
  }
  services_.selected = subject.get();
  const std::string good =
      "!MKR#2\r\n[Bones]\r\nLASI\r\nRASI\r\nLPSI\r\nRPSI\r\nLKNE\r\n"
      "Pelvis = LASI, RASI, LPSI, RPSI\r\nThigh = LASI, LKNE, RPSI\r\nLASI, LKNE\r\n"
      "Pelvis, Thigh\r\n";
  const std::string version1 = "!MKR#1\r\n3\r\nA first\r\nB, second\r\nC\r\n2\r\nA, B\r\nB, C\r\n";
  std::vector<DamagedCopy> copies = plat::testkit::damaged_copies(good);
  for (DamagedCopy& copy : plat::testkit::damaged_copies(version1))
    copies.push_back(std::move(copy));
  for (DamagedCopy& copy : plat::testkit::damaged_numbers(version1))
    copies.push_back(std::move(copy));
  Sweep("damaged.mkr", good, copies);
}

// A named pipe and a device are no files to import, whatever their names: no importer takes them
// (reading one could wait for a writer or read without end).
TEST_F(DamagedImportFilesTest, PipesAndDevicesFindNoImporter) {
  const std::string pipe = home().file("walk.gcd");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Held open here with a first line waiting in it, so that a reader is neither kept waiting
  // for a writer nor for that line.
  const int held = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::write(held, "#!DST 1\n", 8), 8);
  const std::string device = home().file("null.c3d");
  std::filesystem::create_symlink("/dev/null", device);
  EXPECT_EQ(VFileManager::FindInterface(pipe, false), nullptr);
  EXPECT_EQ(VFileManager::FindInterface(device, false), nullptr);
  ::close(held);
}

}  // namespace
