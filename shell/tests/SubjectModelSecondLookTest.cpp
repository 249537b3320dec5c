// A subject model whose names hold blanks, saved with File > Save Subject Model and loaded again
// with File > Load Subject Model: segments of a marker set named with a space, a model file in
// version "2.0" (lists separated by commas) with joint labels of two words and a marker placed
// by a parameter named with a space. What the model was comes back, its numbers to the last bit.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "fileio/VFileManager.h"
#include "platform/dlg/DialogDriver.h"
#include "resources/strings/SubjectModelStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/testing/LegTrial.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataSegment.h"

namespace {

namespace fs = std::filesystem;
namespace et = element_type;
namespace ids = resources::ids;

using shell::testing::ReadFile;

// Pat's marker set, its bones named as a person may name them: "Left Femur".
constexpr const char* kMarkerSet =
    "!MKR#2\n[Bones]\nPELO\nPELA\nPELL\nPELP\nLFEO\nLFEA\nLFEL\nLFEP\n"
    "Pelvis = PELO, PELA, PELL, PELP\nLeft Femur = LFEO, LFEA, LFEL, LFEP\n";

// The femur has no SIZE: its length is left to a parameter made for it, "Left FemurSize" (1 m
// until a scaling fits it). The knee marker lies 104 mm to the right of the femur's axis (minus
// "Knee Width") and 400 mm down it.
constexpr const char* kModel =
    "<KinematicModel VERSION=\"2.0\">\n"
    "  <Parameters><Parameter NAME=\"Knee Width\" VALUE=\"104\"/></Parameters>\n"
    "  <Skeleton NAME=\"Leg\">\n"
    "    <Segment NAME=\"Pelvis\" SIZE=\"150\" BOUNDS=\"-100,-120,-20,100,120,160\">\n"
    "      <JointFree/>\n"
    "      <Segment NAME=\"Left Femur\" POSITION=\"0,80,-50\">\n"
    "        <JointBall LABELS=\"Hip Flexion,Hip Abduction,Hip Rotation\" EULER-ORDER=\"YXZ\"/>\n"
    "      </Segment>\n"
    "    </Segment>\n"
    "  </Skeleton>\n"
    "  <MarkerSet NAME=\"Pat\"><Markers>\n"
    "    <Marker NAME=\"LKNE\" SEGMENT=\"Left Femur\" POSITION=\"0,-,Knee Width,400\""
    " COVARIANCE=\"1,0,0,0,1,0,0,0,1\"/>\n"
    "  </Markers></MarkerSet>\n"
    "</KinematicModel>\n";

std::string StillTrial() {
  return shell::testing::PatTrial(shell::testing::kLegMarkers, 10, [](int) {
    return std::vector<c3dtest::PointSample>{{0, 0, 900, 0},   {100, 0, 900, 0}, {0, 100, 900, 0},
                                             {0, 0, 1050, 0},  {0, 80, 450, 0},  {-100, 80, 450, 0},
                                             {0, 180, 450, 0}, {0, 80, 850, 0}};
  });
}

class SubjectModelSecondLookTest : public shell::testing::PatTrialFixture {
 protected:
  // File > New, and the still trial imported with the marker set above beside it.
  void ImportTrial() {
    fs::create_directories(home().path() + "/trials");
    fs::create_directories(home().path() + "/reports/Leg");
    VPreferences::Instance().report_root_directory = home().path() + "/reports/Leg";
    prompts().expect_dialog(VDlgDirectory::kTemplateId).answer(plat::dlg::kIdOk);
    app_->on_file_new();
    plat::ui::pump_pending();
    ASSERT_NE(ActiveReport(), nullptr);
    home().write_file("trials/Pat.mkr", kMarkerSet);
    trial_ = ImportTrialAt(home().write_file("trials/Walk.c3d", StillTrial()));
    ASSERT_NE(trial_, nullptr);
    pat_ = shell::testing::FolderAt(trial_, {"Pat"});
    ASSERT_NE(pat_, nullptr);
    ASSERT_NE(pat_->FindNode("Left Femur", true), nullptr) << "the marker set's bones";
  }

  VDataJoint* Joint(const std::string& name) {
    auto* folder = dynamic_cast<VTreeNodeSegment*>(pat_->FindNode(name, true));
    return folder ? dynamic_cast<VDataJoint*>(folder->GetJointData()) : nullptr;
  }
  VDataMarker* Marker(const std::string& name) {
    VTreeNode* skeleton = pat_->FindNodeOfType(et::kSkeleton);
    return skeleton ? dynamic_cast<VDataMarker*>(skeleton->FindData(name, false, true)) : nullptr;
  }
  VDataParameter* Parameter(const std::string& name) {
    VTreeNode* folder = pat_->FindNodeOfType(et::kSubjectParameters);
    return folder ? dynamic_cast<VDataParameter*>(folder->FindData(name, false, false)) : nullptr;
  }

  // The numbers of Pat's model by name, as their bits: the segments' sizes and positions, their
  // joints' positions, the knee marker's position and the parameters' values.
  std::vector<std::pair<std::string, uint64_t>> ModelNumbers() {
    std::vector<std::pair<std::string, uint64_t>> numbers;
    auto add = [&](const std::string& name, double value) {
      numbers.emplace_back(name, std::bit_cast<uint64_t>(value));
    };
    for (const char* bone : {"Pelvis", "Left Femur"}) {
      VDataSegment* segment = Segment(bone);
      if (!segment) continue;
      add(std::string(bone) + " size", segment->GetSizeRef().GetMean());
      for (int k = 0; k < 3; ++k) {
        add(std::string(bone) + " position", segment->GetPositionRef().GetMean()[k]);
        add(std::string(bone) + " joint", Joint(bone)->GetPositionRef().GetMean()[k]);
      }
    }
    if (VDataMarker* knee = Marker("LKNE")) {
      for (int k = 0; k < 3; ++k) add("LKNE", knee->GetPositionRef().GetMean()[k]);
    }
    for (const char* name : {"Knee Width", "Left FemurSize"}) {
      if (VDataParameter* parameter = Parameter(name)) add(name, parameter->GetValue());
    }
    return numbers;
  }
};

TEST_F(SubjectModelSecondLookTest, NamesWithBlanksComeBackAfterSaveSubjectModel) {
  ASSERT_NO_FATAL_FAILURE(ImportTrial());
  const std::string path = home().write_file("trials/Pat.qsk", kModel);
  ASSERT_NO_FATAL_FAILURE(LoadModel(path, false));

  // What the file says, in the model's metres: the femur 1 m long (the made parameter's value),
  // the knee marker at 0, -104, 400 mm in it, bound to minus "Knee Width".
  VDataParameter* size = Parameter("Left FemurSize");
  ASSERT_NE(size, nullptr) << "made for the femur without SIZE";
  EXPECT_EQ(size->GetValue(), 1.0);
  ASSERT_NE(Parameter("Knee Width"), nullptr);
  EXPECT_EQ(Parameter("Knee Width")->GetValue(), 104 * 0.001);
  VDataMarker* knee = Marker("LKNE");
  ASSERT_NE(knee, nullptr);
  EXPECT_EQ(knee->GetPositionRef().GetMean()[1], -(104 * 0.001));
  EXPECT_EQ(knee->GetPositionRef().GetMean()[2], 400 * 0.001);
  const std::vector<std::string> labels = {"Hip Flexion", "Hip Abduction", "Hip Rotation"};
  ASSERT_NE(Joint("Left Femur"), nullptr);
  EXPECT_EQ(Joint("Left Femur")->GetLabels(), labels);
  const auto loaded = ModelNumbers();

  // Save Subject Model writes the file the model came from; loaded again, it gives the model.
  ASSERT_TRUE(ClickFolder(pat_));
  ASSERT_TRUE(Choose(VFileManager::kCommandSaveSubjectModel));
  ASSERT_TRUE(prompts().verify());
  const std::string saved = ReadFile(path);
  EXPECT_NE(saved, kModel);
  EXPECT_NE(saved.find("SIZE=\"Left FemurSize\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("LABELS=\"Hip Flexion,Hip Abduction,Hip Rotation\""), std::string::npos)
      << saved;

  ASSERT_NO_FATAL_FAILURE(LoadModel(path, false));
  EXPECT_EQ(Joint("Left Femur")->GetLabels(), labels);
  EXPECT_EQ(ModelNumbers(), loaded);
  double factor = 0.0;
  EXPECT_EQ(VDataParameter::FindMarkerPositionBinding(Marker("LKNE"), 1, factor),
            Parameter("Knee Width"));
  EXPECT_EQ(factor, -1.0);
  EXPECT_EQ(VDataParameter::FindSegmentSizeBinding(Segment("Left Femur"), factor),
            Parameter("Left FemurSize"));
  ASSERT_TRUE(ClickFolder(pat_));
  ASSERT_TRUE(Choose(VFileManager::kCommandSaveSubjectModel));
  ASSERT_TRUE(prompts().verify());
  EXPECT_EQ(ReadFile(path), saved) << "saved again, the same file";
}

}  // namespace
