// A model scaled to a trial where the trial gives little or bad to fit: a C3D trial of a pelvis
// and a left thigh whose hip turns as a ball joint, a model file loaded through File > Load
// Subject Model and scaled, and the model saved with Save Subject Model As. A joint point or a
// segment's place that no frame of the trial estimates keeps the file's number, in millimetres,
// instead of becoming 0 0 0; frames whose markers lie on one line say nothing of a hip found from
// the motion, which stays where the trial has it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <source_location>
#include <sstream>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/C3DTestWriter.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "resources/strings/SubjectModelStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/LegTrial.h"
#include "shell/testing/ReportAppFixture.h"
#include "subjectmodel/VDataSegment.h"

namespace {

namespace fs = std::filesystem;
namespace et = element_type;
namespace ids = resources::ids;
namespace prompt = plat::prompt;

using shell::testing::InMovingThigh;
using shell::testing::kHipFrames;
using shell::testing::kHipInPelvis;
using shell::testing::kHipInThigh;
using shell::testing::ReadFile;
using shell::testing::Replaced;
using shell::testing::SPoint;

// The trial: subject Pat, its hip moving as a ball joint. Without the pelvis, its four markers
// are missing from every frame; the thigh's lateral marker lies on the line of its origin and
// anterior marker in the frames from `flat_from` to `flat_to`.
std::string HipTrial(bool with_pelvis, int flat_from = -1, int flat_to = -1) {
  return shell::testing::PatTrial(shell::testing::kLegMarkers, kHipFrames, [&](int f) {
    std::vector<SPoint> points = shell::testing::MovingLegMarkers(f);
    if (f >= flat_from && f <= flat_to) points[6] = InMovingThigh(f, {200, 0, 0});
    std::vector<c3dtest::PointSample> samples = shell::testing::Samples(points);
    for (size_t i = 0; i < 4 && !with_pelvis; ++i) samples[i].residual = -1;
    return samples;
  });
}

// The attribute's text of the first element of the tag after the element named NAME="name" (the
// element itself when the tag is empty) in a written model file.
std::string Attribute(const std::string& file, const std::string& name, const std::string& tag,
                      const std::string& attribute) {
  size_t at = file.find("NAME=\"" + name + "\"");
  if (at == std::string::npos) return {};
  size_t start = file.rfind('<', at);
  if (!tag.empty()) start = file.find("<" + tag, at);
  if (start == std::string::npos) return {};
  const std::string element = file.substr(start, file.find('>', start) - start);
  const std::regex pattern("\\s" + attribute + "=\"([^\"]*)\"");
  std::smatch match;
  return std::regex_search(element, match, pattern) ? match[1].str() : std::string();
}

std::vector<double> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> numbers;
  for (double value = 0; in >> value;) numbers.push_back(value);
  return numbers;
}

class ModelFittingOnATrialTest : public shell::testing::PatTrialFixture {
 protected:
  void StartWith(const std::string& trial_file) { ImportPatTrial("Hip", trial_file); }

  void GiveTheSegmentsTheirPoses() {
    VDataSegment* thigh = Segment("LFemur");
    ASSERT_NE(thigh, nullptr);
    if (thigh->GetValueAt(1).IsSet()) return;
    ASSERT_NO_FATAL_FAILURE(PutTheMarkersBesideTheSegments());
    ASSERT_TRUE(thigh->GetValueAt(1).IsSet()) << "the thigh has a pose in the trial";
  }

  // File > Load Subject Model on Pat, Yes to replacing the skeleton and to scaling.
  void LoadAndScale(const std::string& path) { LoadModel(path, true); }

  double SizeOf(const std::string& name) {
    VDataSegment* segment = Segment(name);
    return segment ? segment->GetSizeRef().GetMean() : std::nan("");
  }
};

// The thigh's joint point given as numbers while its place in the pelvis is left to parameters:
// the parameters take the hip the joint point and the poses give, and the joint point keeps the
// file's numbers.
TEST_F(ModelFittingOnATrialTest, AJointPointGivenAsNumbersKeepsThemWhenThePlaceIsFitted) {
  ASSERT_NO_FATAL_FAILURE(StartWith(HipTrial(true)));
  ASSERT_NO_FATAL_FAILURE(GiveTheSegmentsTheirPoses());
  const std::string model =
      Replaced(ReadFile(plat::testkit::test_data_path("subjectmodel/free-hip.qsk")),
               "POSITION=\"LFemurHeadX LFemurHeadY LFemurHeadZ\"", "POSITION=\"8 -6 410\"");
  ASSERT_NE(model.find("POSITION=\"8 -6 410\""), std::string::npos);
  LoadAndScale(home().write_file("trials/head-given.qsk", model));
  EXPECT_NEAR(SizeOf("LFemur"), 0.4, 1e-5);

  const std::string saved = SaveModelAs("saved.qsk");
  EXPECT_EQ(Attribute(saved, "LFemur", "", "POSITION"), "LHipX LHipY LHipZ") << saved;
  const std::vector<double> hip = {Numbers(Attribute(saved, "LHipX", "", "VALUE")).at(0),
                                   Numbers(Attribute(saved, "LHipY", "", "VALUE")).at(0),
                                   Numbers(Attribute(saved, "LHipZ", "", "VALUE")).at(0)};
  EXPECT_NEAR(hip[0], kHipInPelvis.x, 0.01);
  EXPECT_NEAR(hip[1], kHipInPelvis.y, 0.01);
  EXPECT_NEAR(hip[2], kHipInPelvis.z, 0.01);
  const std::vector<double> head = Numbers(Attribute(saved, "LFemur", "JointBall", "POSITION"));
  ASSERT_EQ(head.size(), 3u) << saved;
  EXPECT_NEAR(head[0], kHipInThigh.x, 1e-6);
  EXPECT_NEAR(head[1], kHipInThigh.y, 1e-6);
  EXPECT_NEAR(head[2], kHipInThigh.z, 1e-6);
}

// A trial whose pelvis markers are missing from every frame: the thigh is scaled to its 400 mm,
// and its place in the pelvis and its joint point, which no frame can estimate without the
// pelvis, keep the file's numbers.
TEST_F(ModelFittingOnATrialTest, APlaceNoFrameEstimatesKeepsTheFilesNumbers) {
  ASSERT_NO_FATAL_FAILURE(StartWith(HipTrial(false)));
  ASSERT_NO_FATAL_FAILURE(GiveTheSegmentsTheirPoses());
  const std::string model =
      Replaced(ReadFile(plat::testkit::test_data_path("subjectmodel/leg-model.qsk")),
               "<JointBall POSITION=\"0 0 0\"/>", "<JointBall POSITION=\"0 0 20\"/>");
  ASSERT_NE(model.find("POSITION=\"0 0 20\""), std::string::npos);
  LoadAndScale(home().write_file("trials/leg.qsk", model));
  EXPECT_NEAR(SizeOf("LFemur"), 0.4, 1e-5);

  const std::string saved = SaveModelAs("saved.qsk");
  struct SExpected {
    const char* tag;
    std::vector<double> numbers;
  };
  for (const SExpected& expected :
       {SExpected{"", {0, 80, -50}}, SExpected{"JointBall", {0, 0, 20}}}) {
    SCOPED_TRACE(expected.tag);
    const std::vector<double> written =
        Numbers(Attribute(saved, "LFemur", expected.tag, "POSITION"));
    ASSERT_EQ(written.size(), 3u) << saved;
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(written[k], expected.numbers[k], 1e-6) << k;
  }
  EXPECT_NEAR(Numbers(Attribute(saved, "LFemur", "", "SIZE")).at(0), 400.0, 0.01);
  EXPECT_NEAR(Numbers(Attribute(saved, "Pelvis", "", "SIZE")).at(0), 150.0, 1e-6);
}

// A hip left to the motion, on a trial whose thigh markers lie on one line in ten of its frames:
// those frames pose no thigh and say nothing of the hip, which is found where the trial has it.
TEST_F(ModelFittingOnATrialTest, FramesWithMarkersOnOneLineSayNothingOfTheHip) {
  ASSERT_NO_FATAL_FAILURE(StartWith(HipTrial(true, 20, 29)));
  ASSERT_NO_FATAL_FAILURE(GiveTheSegmentsTheirPoses());
  ASSERT_TRUE(ClickFolder(pat_));
  prompts().expect_file_open().pick_file(
      plat::testkit::test_data_path("subjectmodel/free-hip.qsk"));
  prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
  prompts().expect_message_box(ids::kModelScaleQuestion).answer(prompt::kAnswerYes);
  prompts().expect_message_box(ids::kScaleOptimisingJoint).answer(prompt::kAnswerOk);
  ASSERT_TRUE(Choose(VFileManager::kCommandLoadSubjectModel));
  ASSERT_TRUE(prompts().verify());

  const std::string saved = SaveModelAs("saved.qsk");
  struct SExpected {
    const char* parameter;
    double millimetres;
  };
  for (const SExpected& expected :
       {SExpected{"LHipX", kHipInPelvis.x}, SExpected{"LHipY", kHipInPelvis.y},
        SExpected{"LHipZ", kHipInPelvis.z}, SExpected{"LFemurHeadX", kHipInThigh.x},
        SExpected{"LFemurHeadY", kHipInThigh.y}, SExpected{"LFemurHeadZ", kHipInThigh.z}}) {
    const std::vector<double> value = Numbers(Attribute(saved, expected.parameter, "", "VALUE"));
    ASSERT_EQ(value.size(), 1u) << expected.parameter << "\n" << saved;
    EXPECT_NEAR(value[0], expected.millimetres, 0.01) << expected.parameter;
  }
}

}  // namespace
