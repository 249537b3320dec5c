// A model scaled to a trial where the trial gives little or bad to fit: a C3D trial of a pelvis
// and a left thigh whose hip turns as a ball joint, a model file loaded through File > Load
// Subject Model and scaled, and the model saved with Save Subject Model As. A joint point or a
// segment's place that no frame of the trial estimates keeps the file's number, in millimetres,
// instead of becoming 0 0 0; frames whose markers lie on one line say nothing of a hip found from
// the motion, which stays where the trial has it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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
#include "shell/testing/ReportAppFixture.h"
#include "subjectmodel/VDataSegment.h"

namespace {

namespace fs = std::filesystem;
namespace et = element_type;
namespace ids = resources::ids;
namespace prompt = plat::prompt;

constexpr int kFrames = 50;
constexpr double kPi = 3.14159265358979323846;

struct SPoint {
  double x, y, z;
};

SPoint Add(const SPoint& a, const SPoint& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SPoint Times(const SPoint& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
SPoint TurnedAboutX(const SPoint& p, double angle) {
  return {p.x, p.y * std::cos(angle) - p.z * std::sin(angle),
          p.y * std::sin(angle) + p.z * std::cos(angle)};
}
SPoint TurnedAboutY(const SPoint& p, double angle) {
  return {p.x * std::cos(angle) + p.z * std::sin(angle), p.y,
          -p.x * std::sin(angle) + p.z * std::cos(angle)};
}
SPoint TurnedAboutZ(const SPoint& p, double angle) {
  return {p.x * std::cos(angle) - p.y * std::sin(angle),
          p.x * std::sin(angle) + p.y * std::cos(angle), p.z};
}

// The hip (millimetres) in the pelvis's frame and in the thigh's (from its origin at the knee, up
// the thigh); the pelvis is 150 mm from its origin to its proximal marker, the thigh 400 mm.
const SPoint kHipInPelvis = {25.0, 85.0, -65.0};
const SPoint kHipInThigh = {8.0, -6.0, 410.0};

double Phase(int frame) { return 2.0 * kPi * frame / kFrames; }
// A pelvis point (in its frame) in the laboratory: the pelvis walks along x, tilting and turning.
SPoint InPelvis(int frame, const SPoint& p) {
  const double t = Phase(frame);
  const SPoint turned = TurnedAboutZ(
      TurnedAboutX(TurnedAboutY(p, 0.08 * std::sin(2 * t)), 0.06 * std::sin(t)), 0.1 * std::cos(t));
  return Add({20.0 * frame, 5.0 * std::sin(t), 900.0 + 10.0 * std::sin(2 * t)}, turned);
}
// A thigh point (in its frame) in the laboratory: the thigh swings, rolls out and turns about the
// hip.
SPoint InThigh(int frame, const SPoint& p) {
  const double t = Phase(frame);
  const SPoint from_hip = Add(p, Times(kHipInThigh, -1.0));
  const SPoint in_pelvis = TurnedAboutZ(
      TurnedAboutX(TurnedAboutY(from_hip, 0.45 * std::sin(t)), 0.14 * std::sin(2 * t + 0.3)),
      0.1 * std::cos(t));
  return InPelvis(frame, Add(kHipInPelvis, in_pelvis));
}

// The trial: subject Pat, whose marker set "Pat" lies beside it. Without the pelvis, its four
// markers are missing from every frame; the thigh's lateral marker lies on the line of its origin
// and anterior marker in the frames from `flat_from` to `flat_to`.
std::string HipTrial(bool with_pelvis, int flat_from = -1, int flat_to = -1) {
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddGroup("SUBJECTS");
  w.AddInts("POINT", "USED", {8});
  w.AddFloats("POINT", "RATE", {50.0f});
  w.AddStrings("POINT", "LABELS", {"PELO", "PELA", "PELL", "PELP", "LFEO", "LFEA", "LFEL", "LFEP"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddInts("ANALOG", "USED", {0});
  w.AddStrings("SUBJECTS", "NAMES", {"Pat"});
  w.AddStrings("SUBJECTS", "MARKER_SETS", {"Pat"});
  w.AddInts("SUBJECTS", "USES_PREFIXES", {0});
  for (int f = 0; f < kFrames; ++f) {
    const std::vector<SPoint> points = {
        InPelvis(f, {0, 0, 0}),
        InPelvis(f, {100, 0, 0}),
        InPelvis(f, {0, 100, 0}),
        InPelvis(f, {0, 0, 150}),
        InThigh(f, {0, 0, 0}),
        InThigh(f, {100, 0, 0}),
        f >= flat_from && f <= flat_to ? InThigh(f, {200, 0, 0}) : InThigh(f, {0, 100, 0}),
        InThigh(f, {0, 0, 400})};
    std::vector<c3dtest::PointSample> samples;
    for (size_t i = 0; i < points.size(); ++i) {
      const int16_t residual = i < 4 && !with_pelvis ? -1 : 0;
      samples.push_back({static_cast<float>(points[i].x), static_cast<float>(points[i].y),
                         static_cast<float>(points[i].z), residual});
    }
    w.AddFrame(samples);
  }
  return w.Write();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Replaced(std::string text, const std::string& part, const std::string& by) {
  const size_t at = text.find(part);
  if (at != std::string::npos) text.replace(at, part.size(), by);
  return text;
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

class ModelFittingOnATrialTest : public ReportAppFixture {
 protected:
  void StartWith(const std::string& trial_file) {
    fs::create_directories(home().path() + "/trials");
    fs::create_directories(home().path() + "/reports/Hip");
    VPreferences::Instance().report_root_directory = home().path() + "/reports/Hip";
    prompts().expect_dialog(VDlgDirectory::kTemplateId).answer(plat::dlg::kIdOk);
    app_->on_file_new();
    plat::ui::pump_pending();
    ASSERT_NE(ActiveReport(), nullptr);
    home().write_file("trials/Pat.mkr", plat::testkit::read_test_data("subjectmodel/Pat.mkr"));
    VTreeNode* trial = ImportTrialAt(home().write_file("trials/Walk.c3d", trial_file));
    ASSERT_NE(trial, nullptr);
    for (int32_t i = 0; i < trial->GetChildCount(); ++i) {
      if (trial->GetChild(i)->GetDisplayName() == "Pat") pat_ = trial->GetChild(i);
    }
    ASSERT_NE(pat_, nullptr);
    ASSERT_NE(pat_->FindNode("LFemur", true), nullptr) << "the marker set's bones";
  }

  VDataSegment* Segment(const std::string& name) {
    auto* folder = dynamic_cast<VTreeNodeSegment*>(pat_->FindNode(name, true));
    return folder ? dynamic_cast<VDataSegment*>(folder->GetSegmentData()) : nullptr;
  }

  // A segment finds its defining markers among the trajectories of its subject; where it does
  // not look inside the trial's Trajectories folder, they are put beside it.
  void GiveTheSegmentsTheirPoses() {
    VDataSegment* thigh = Segment("LFemur");
    ASSERT_NE(thigh, nullptr);
    if (thigh->GetValueAt(1).IsSet()) return;
    VTreeNode* trajectories = pat_->FindNodeOfType(et::kTrajectories);
    ASSERT_NE(trajectories, nullptr);
    while (trajectories->GetDataCount() > 0) {
      VRef<VData> marker(trajectories->GetData(0));
      trajectories->RemoveElement(marker.get());
      pat_->AddData(marker.get());
    }
    for (const char* bone : {"Pelvis", "LFemur"}) Segment(bone)->ResolveMarkers();
    ASSERT_TRUE(thigh->GetValueAt(1).IsSet()) << "the thigh has a pose in the trial";
  }

  bool ClickFolder(VTreeNode* folder,
                   std::source_location where = std::source_location::current()) {
    return shell::testing::ClickBarFolder(Input(), *app_->GetMainFrame()->GetTreeDialogbar(),
                                          folder, where);
  }

  // File > Load Subject Model on Pat, Yes to replacing the skeleton and to scaling.
  void LoadAndScale(const std::string& path) {
    ASSERT_TRUE(ClickFolder(pat_));
    const bool has_muscle_set = pat_->FindNodeOfType(et::kMuscleSet) != nullptr;
    prompts().expect_file_open().pick_file(path);
    prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
    if (has_muscle_set)
      prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
    prompts().expect_message_box(ids::kModelScaleQuestion).answer(prompt::kAnswerYes);
    ASSERT_TRUE(Choose(VFileManager::kCommandLoadSubjectModel));
    ASSERT_TRUE(prompts().verify());
  }

  std::string SaveModelAs(const std::string& name) {
    const std::string path = home().file(name);
    EXPECT_TRUE(ClickFolder(pat_));
    prompts().expect_file_save().pick_file(path);
    EXPECT_TRUE(Choose(VFileManager::kCommandSaveSubjectModelAs));
    EXPECT_TRUE(prompts().verify());
    return ReadFile(path);
  }

  double SizeOf(const std::string& name) {
    VDataSegment* segment = Segment(name);
    return segment ? segment->GetSizeRef().GetMean() : std::nan("");
  }

  VTreeNode* pat_ = nullptr;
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
