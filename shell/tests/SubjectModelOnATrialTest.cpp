// A subject model on an imported trial in the authoring program: a C3D trial of a pelvis and a
// left thigh (their defining markers) with its MKR marker set beside it, a model file loaded
// through File > Load Subject Model, scaled to the trial and saved with Save Subject Model As.
// What scaling does not fit comes back unchanged cycle after cycle, the fitted hip is where the
// trial's markers put it, muscle and wrap-object points keep the file's metres, and a file that
// names a segment inside itself is refused with the parse log instead of hanging the program.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <source_location>
#include <sstream>
#include <string>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "derived/VDataFunctionMuscleLength.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/C3DTestWriter.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "resources/strings/SubjectModelStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/LegTrial.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataSegment.h"

namespace {

namespace fs = std::filesystem;
namespace et = element_type;
namespace ids = resources::ids;
namespace prompt = plat::prompt;

constexpr int kFrames = 20;
constexpr double kPi = 3.14159265358979323846;

using shell::testing::Add;
using shell::testing::kHipFrames;
using shell::testing::kHipInPelvis;
using shell::testing::kHipInThigh;
using shell::testing::MovingHip;
using shell::testing::ReadFile;
using shell::testing::SPoint;
using shell::testing::Times;
using shell::testing::TurnedAboutY;

// Where the trial puts things (millimetres): the pelvis walks along x with its axes the
// laboratory's, 150 mm from its origin to its proximal marker; the thigh hangs from the hip,
// 0 80 -50 mm in the pelvis, 400 mm long, and swings about y.
SPoint PelvisOrigin(int frame) { return {10.0 * frame, 0.0, 900.0}; }
SPoint Hip(int frame) { return Add(PelvisOrigin(frame), {0.0, 80.0, -50.0}); }
double Swing(int frame) { return 0.5 * std::sin(2.0 * kPi * frame / kFrames); }
// A point given in the thigh's frame (its axes: backwards, left, down the thigh).
SPoint InThigh(int frame, const SPoint& p) {
  const SPoint local = {-p.x, p.y, -p.z};
  return Add(Hip(frame), TurnedAboutY(local, Swing(frame)));
}

// The trial: subject Pat, whose marker set "Pat" lies beside it.
std::string LegTrial() {
  return shell::testing::PatTrial(shell::testing::kLegMarkers, kFrames, [](int f) {
    const SPoint o = PelvisOrigin(f);
    return shell::testing::Samples(
        {o, Add(o, {100, 0, 0}), Add(o, {0, 100, 0}), Add(o, {0, 0, 150}), InThigh(f, {0, 0, 0}),
         InThigh(f, {100, 0, 0}), InThigh(f, {0, 100, 0}), InThigh(f, {0, 0, 400})});
  });
}

// A hip that moves as a ball joint, whose trial carries the centre as a marker of its own, LHJC.
std::string HipTrial() {
  std::vector<std::string> labels = shell::testing::kLegMarkers;
  labels.push_back("LHJC");
  return shell::testing::PatTrial(labels, kHipFrames, [](int f) {
    std::vector<SPoint> points = shell::testing::MovingLegMarkers(f);
    points.push_back(MovingHip(f));
    return shell::testing::Samples(points);
  });
}

// The numbers of an attribute of the element named NAME="name" in a written model file.
std::vector<double> Numbers(const std::string& file, const std::string& name,
                            const std::string& attribute) {
  const size_t at = file.find("NAME=\"" + name + "\"");
  if (at == std::string::npos) return {};
  const size_t start = file.rfind('<', at);
  const size_t end = file.find('>', at);
  const std::string element = file.substr(start, end - start);
  const std::regex pattern("\\s" + attribute + "=\"([^\"]*)\"");
  std::smatch match;
  if (!std::regex_search(element, match, pattern)) return {};
  std::istringstream in(match[1].str());
  std::vector<double> numbers;
  for (double value = 0; in >> value;) numbers.push_back(value);
  return numbers;
}

class SubjectModelOnATrialTest : public shell::testing::PatTrialFixture {
 protected:
  void SetUp() override {
    PatTrialFixture::SetUp();
    ImportPatTrial("Leg", Trial());
  }

  // The C3D trial the test imports.
  virtual std::string Trial() const { return LegTrial(); }

  static VTreeNode* Folder(VTreeNode& root, const std::vector<std::string>& names) {
    VTreeNode* at = &root;
    for (const std::string& name : names) {
      VTreeNode* next = nullptr;
      for (int32_t i = 0; at && i < at->GetChildCount(); ++i) {
        if (at->GetChild(i)->GetDisplayName() == name) next = at->GetChild(i);
      }
      at = next;
    }
    return at;
  }

  void GiveTheSegmentsTheirPoses() {
    VDataSegment* pelvis = Segment("Pelvis");
    ASSERT_NE(pelvis, nullptr);
    if (pelvis->GetValueAt(1).IsSet()) return;
    ASSERT_NO_FATAL_FAILURE(PutTheMarkersBesideTheSegments());
    std::string names;
    for (const char* bone : {"Pelvis", "LFemur"}) {
      for (const std::string& name : Segment(bone)->GetMarkerNames()) names += name + " ";
    }
    std::string posed;
    for (int frame = -1; frame <= kFrames; ++frame) {
      if (pelvis->GetValueAt(frame).IsSet()) posed += std::to_string(frame) + " ";
    }
    const VData* first = pat_->GetDataCount() > 0 ? pat_->GetData(0) : nullptr;
    ASSERT_TRUE(pelvis->GetValueAt(1).IsSet())
        << "the pelvis has a pose in the trial; posed frames: " << posed << "; first marker set: "
        << (first ? std::to_string(first->GetValueAt(0).IsSet()) + " " + first->GetClassName()
                  : std::string())
        << "; its markers: " << names << "; the first of Pat's data: "
        << (pat_->GetDataCount() > 0 ? pat_->GetData(0)->GetDisplayName() : std::string());
  }
};

TEST_F(SubjectModelOnATrialTest, LoadScaleAndSaveKeepWhatScalingDoesNotFit) {
  GiveTheSegmentsTheirPoses();
  const std::string model = plat::testkit::test_data_path("subjectmodel/leg-model.qsk");
  const std::string original = ReadFile(model);

  LoadModel(model, true);
  const std::string first = SaveModelAs("first.qsk");
  LoadModel(home().file("first.qsk"), true);
  const std::string second = SaveModelAs("second.qsk");

  struct SValue {
    const char* segment;
    const char* attribute;
  };
  const SValue unfitted[] = {
      {"Pelvis", "MASS-CENTRE"}, {"Pelvis", "INERTIA"}, {"Pelvis", "BOUNDS"}, {"Pelvis", "MASS"},
      {"LFemur", "MASS-CENTRE"}, {"LFemur", "INERTIA"}, {"LFemur", "BOUNDS"}, {"LFemur", "MASS"}};
  for (const SValue& v : unfitted) {
    SCOPED_TRACE(std::string(v.segment) + " " + v.attribute);
    const std::vector<double> in_file = Numbers(original, v.segment, v.attribute);
    ASSERT_FALSE(in_file.empty());
    for (const std::string* saved : {&first, &second}) {
      const std::vector<double> written = Numbers(*saved, v.segment, v.attribute);
      ASSERT_EQ(written.size(), in_file.size()) << *saved;
      for (size_t i = 0; i < in_file.size(); ++i)
        EXPECT_NEAR(written[i], in_file[i], 1e-6 * (1.0 + std::fabs(in_file[i])));
    }
  }

  // The fit: the sizes and the hip are the trial's, the same after each cycle.
  for (const std::string* saved : {&first, &second}) {
    const std::vector<double> pelvis = Numbers(*saved, "Pelvis", "SIZE");
    const std::vector<double> thigh = Numbers(*saved, "LFemur", "SIZE");
    ASSERT_EQ(pelvis.size(), 1u);
    ASSERT_EQ(thigh.size(), 1u);
    EXPECT_NEAR(pelvis[0], 150.0, 0.01);
    EXPECT_NEAR(thigh[0], 400.0, 0.01);
    const std::vector<double> hip = Numbers(*saved, "LFemur", "POSITION");
    ASSERT_EQ(hip.size(), 3u) << *saved;
    EXPECT_NEAR(hip[0], 0.0, 0.01);
    EXPECT_NEAR(hip[1], 80.0, 0.01);
    EXPECT_NEAR(hip[2], -50.0, 0.01);
  }
}

// A hip the model gives as numbers in both segments is where the thigh's place in the pelvis
// puts it: that place keeps the file's value, and the joint point becomes where that place lies
// in the thigh, the mean over the frames. The trial's hip lies at the thigh's origin every frame,
// so the joint point given 20 mm down the thigh comes back at the origin, and a second scaling
// changes nothing.
TEST_F(SubjectModelOnATrialTest, AHipGivenAsNumbersIsCarriedAcrossByThePoses) {
  GiveTheSegmentsTheirPoses();
  std::string model = ReadFile(plat::testkit::test_data_path("subjectmodel/leg-model.qsk"));
  const std::string joint = "<JointBall POSITION=\"0 0 0\"/>";
  const size_t at = model.find(joint);
  ASSERT_NE(at, std::string::npos);
  model.replace(at, joint.size(), "<JointBall POSITION=\"0 0 20\"/>");
  LoadModel(home().write_file("trials/low-joint.qsk", model), true);

  const std::string carried = SaveModelAs("carried.qsk");
  const std::vector<double> place = Numbers(carried, "LFemur", "POSITION");
  ASSERT_EQ(place.size(), 3u);
  EXPECT_NEAR(place[0], 0.0, 1e-9);
  EXPECT_NEAR(place[1], 80.0, 1e-9);
  EXPECT_NEAR(place[2], -50.0, 1e-9);
  auto* folder = dynamic_cast<VTreeNodeSegment*>(pat_->FindNode("LFemur", true));
  ASSERT_NE(folder, nullptr);
  auto* hip = dynamic_cast<VDataJoint*>(folder->GetJointData());
  ASSERT_NE(hip, nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(hip->GetPositionRef().GetMean()[k], 0.0, 1e-6) << k;

  LoadModel(home().file("carried.qsk"), true);
  EXPECT_EQ(Numbers(SaveModelAs("again.qsk"), "LFemur", "POSITION"), place);
}

// Muscle and wrap-object points are metres in their segment's frame: the rectus femoris runs
// from the pelvis to above the knee as the trial places the two, and a saved model gives the
// file's numbers back.
TEST_F(SubjectModelOnATrialTest, MusclePointsAreMetresInTheirSegmentsFrame) {
  GiveTheSegmentsTheirPoses();
  const std::string model = plat::testkit::test_data_path("subjectmodel/leg-model.qsk");
  LoadModel(model, false);
  VTreeNode* muscles = Folder(*pat_, {"Muscle Set", "Muscles"});
  ASSERT_NE(muscles, nullptr);
  auto* rectus = dynamic_cast<VDataMuscle*>(muscles->FindData("LRectusFemoris", false, false));
  ASSERT_NE(rectus, nullptr);
  VDataFunctionMuscleLength length;
  // The trial's frames count from 1: frame n holds the n-th sample written.
  for (int frame : {1, 6, 14}) {
    SCOPED_TRACE(frame);
    const SPoint origin = Add(PelvisOrigin(frame - 1), {50, 80, -50});
    const SPoint insertion = InThigh(frame - 1, {30, 0, 380});
    const SPoint d = Add(insertion, Times(origin, -1.0));
    const double expected = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 1000.0;
    const VType* value = length.Evaluate(*rectus, frame, false);
    ASSERT_NE(value, nullptr);
    ASSERT_TRUE(value->IsSet());
    EXPECT_NEAR(value->AsVDouble().GetValue(), expected, 1e-6);
  }

  const std::string saved = SaveModelAs("saved.qsk");
  const std::string original = ReadFile(model);
  for (const auto& [name, attribute] :
       std::vector<std::pair<std::string, std::string>>{{"LRectusFemoris", "ORIGIN-POSITION"},
                                                        {"LRectusFemoris", "INSERTION-POSITION"},
                                                        {"LKneeCondyles", "POSITION"},
                                                        {"LKneeCondyles", "RADIUS"},
                                                        {"LKneeCondyles", "LENGTH"}}) {
    SCOPED_TRACE(name + " " + attribute);
    const std::vector<double> in_file = Numbers(original, name, attribute);
    const std::vector<double> written = Numbers(saved, name, attribute);
    ASSERT_FALSE(in_file.empty());
    ASSERT_EQ(written.size(), in_file.size()) << saved;
    for (size_t i = 0; i < in_file.size(); ++i) EXPECT_NEAR(written[i], in_file[i], 1e-9);
  }
}

// A file that names a segment inside itself, or in a loop through another, is refused with the
// parse log's line; the program goes on and Pat's skeleton stays as the marker set made it.
TEST_F(SubjectModelOnATrialTest, ASegmentNamedInsideItselfIsRefused) {
  // A failed load puts the subject's model folders back as new nodes: each look starts at Pat.
  const auto nesting = [&] {
    VTreeNode* skeleton = pat_->FindNodeOfType(et::kSkeleton);
    if (!skeleton) return std::string("no skeleton");
    std::vector<VTreeNode*> segments;
    skeleton->CollectNodesOfType(et::kSegment, segments);
    std::string text;
    for (VTreeNode* segment : segments)
      text += segment->GetParent()->GetDisplayName() + ">" + segment->GetDisplayName() + " ";
    return text;
  };
  const std::string before = nesting();
  for (const char* file :
       {"subjectmodel/pelvis-in-itself.qsk", "subjectmodel/femur-pelvis-loop.qsk"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(ClickFolder(pat_));
    prompts().expect_file_open().pick_file(plat::testkit::test_data_path(file));
    prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
    prompts().expect_dialog(ids::kDialogParseLog).answer(1);
    ASSERT_TRUE(Choose(VFileManager::kCommandLoadSubjectModel));
    ASSERT_TRUE(prompts().verify());
    const auto& shown = prompts().transcript().back().dialog_fields;
    bool told = false;
    for (const auto& [field, value] : shown)
      told |= value.find("Element Segment attribute NAME has non unique IDREF value 'Pelvis'") !=
              std::string::npos;
    EXPECT_TRUE(told) << "the parse log names the segment";
    EXPECT_EQ(nesting(), before);
    EXPECT_NE(Segment("LFemur"), nullptr);
    EXPECT_EQ(Segment("Pelvis")->GetParent()->FindAncestorOfType(et::kSubjectData), pat_);
  }
}

// A model whose hip both segments leave to parameters: scaling says it is optimising the joint
// and finds the hip from the motion, where the trial's own hip-centre marker is, the same on
// every load, and the parameters take the fitted hip in millimetres.
class FreeHipOnATrialTest : public SubjectModelOnATrialTest {
 protected:
  std::string Trial() const override { return HipTrial(); }

  // Load Subject Model with Yes to scaling, which stops at the joint it optimises.
  void LoadAndScale(const std::string& path) {
    ASSERT_TRUE(ClickFolder(pat_));
    prompts().expect_file_open().pick_file(path);
    prompts().expect_message_box(ids::kModelReplaceFolder).answer(prompt::kAnswerYes);
    prompts().expect_message_box(ids::kModelScaleQuestion).answer(prompt::kAnswerYes);
    prompts()
        .expect_message_box(ids::kScaleOptimisingJoint)
        .with_text("Optimising Indeterminate Joint")
        .answer(prompt::kAnswerOk);
    ASSERT_TRUE(Choose(VFileManager::kCommandLoadSubjectModel));
    ASSERT_TRUE(prompts().verify());
  }

  // The fitted hip in the laboratory at a frame (metres), through the pelvis's pose and the
  // thigh's position in it, and through the thigh's pose and its joint's position.
  void FittedHip(int frame, C3Vector& from_pelvis, C3Vector& from_thigh) {
    VDataSegment* pelvis = Segment("Pelvis");
    VDataSegment* thigh = Segment("LFemur");
    ASSERT_NE(pelvis, nullptr);
    ASSERT_NE(thigh, nullptr);
    auto* folder = dynamic_cast<VTreeNodeSegment*>(pat_->FindNode("LFemur", true));
    auto* joint = dynamic_cast<VDataJoint*>(folder->GetJointData());
    ASSERT_NE(joint, nullptr);
    ASSERT_TRUE(pelvis->GetValueAt(frame).IsSet());
    ASSERT_TRUE(thigh->GetValueAt(frame).IsSet());
    VVectorGaussian position;
    thigh->GetPosition(position);
    from_pelvis = position.GetMean();
    pelvis->GetValueAt(frame).AsVMatrix().Transform(from_pelvis);
    joint->GetPosition(position);
    from_thigh = position.GetMean();
    thigh->GetValueAt(frame).AsVMatrix().Transform(from_thigh);
  }

  // The free-hip model with its hip given as numbers, where the trial has it.
  std::string PlacedHipModel() {
    std::string model = ReadFile(plat::testkit::test_data_path("subjectmodel/free-hip.qsk"));
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"POSITION=\"LHipX LHipY LHipZ\"", "POSITION=\"25 85 -65\""},
             {"POSITION=\"LFemurHeadX LFemurHeadY LFemurHeadZ\"", "POSITION=\"8 -6 410\""}}) {
      const size_t at = model.find(from);
      if (at == std::string::npos) return {};
      model.replace(at, from.size(), to);
    }
    return home().write_file("trials/placed-hip.qsk", model);
  }

  // Every number the scaling leaves in Pat's model, by name: each segment's size, position,
  // bounds, mass centre and inertia, its joint's position, and each parameter's value and
  // variance, as their bits.
  std::vector<std::pair<std::string, uint64_t>> FittedNumbers() {
    std::vector<std::pair<std::string, uint64_t>> numbers;
    const auto add = [&](const std::string& name, double value) {
      numbers.emplace_back(name, std::bit_cast<uint64_t>(value));
    };
    const auto add_vector = [&](const std::string& name, const C3Vector& v) {
      for (int k = 0; k < 3; ++k) add(name + "[" + std::to_string(k) + "]", v[k]);
    };
    const auto add_gaussian = [&](const std::string& name, const VGaussianC3Vector& g) {
      add_vector(name + " mean", g.GetMean());
      for (int r = 0; r < 3; ++r)
        add_vector(name + " covariance " + std::to_string(r), g.GetCovariance()[r]);
    };
    VTreeNode* skeleton = pat_->FindNodeOfType(et::kSkeleton);
    std::vector<VTreeNode*> folders;
    if (skeleton) skeleton->CollectNodesOfType(et::kSegment, folders);
    for (VTreeNode* node : folders) {
      auto* folder = dynamic_cast<VTreeNodeSegment*>(node);
      auto* segment = dynamic_cast<VDataSegment*>(folder->GetSegmentData());
      auto* joint = dynamic_cast<VDataJoint*>(folder->GetJointData());
      const std::string name = folder->GetDisplayName();
      if (!segment || !joint) {
        numbers.emplace_back(name + " without segment or joint", 0);
        continue;
      }
      add(name + " size", segment->GetSizeRef().GetMean());
      add(name + " size variance", segment->GetSizeRef().GetVariance());
      add_gaussian(name + " position", segment->GetPositionRef());
      add_gaussian(name + " joint position", joint->GetPositionRef());
      VVector minimum;
      VVector maximum;
      segment->GetBounds(minimum, maximum);
      add_vector(name + " bounds minimum", minimum.GetVector());
      add_vector(name + " bounds maximum", maximum.GetVector());
      VVector other;
      segment->GetMassCentre(other);
      add_vector(name + " mass centre", other.GetVector());
      segment->GetInertia(other);
      add_vector(name + " inertia", other.GetVector());
    }
    VTreeNode* parameters = pat_->FindNodeOfType(et::kSubjectParameters);
    for (int32_t i = 0; parameters && i < parameters->GetDataCount(); ++i) {
      auto* parameter = dynamic_cast<VDataParameter*>(parameters->GetData(i));
      if (!parameter) continue;
      add(parameter->GetDisplayName(), parameter->GetValue());
      const VDouble* variance = parameter->GetVariance();
      add(parameter->GetDisplayName() + " variance", variance ? variance->GetValue() : -1.0);
    }
    return numbers;
  }

  double Parameter(const std::string& name) {
    auto* parameter = dynamic_cast<VDataParameter*>(pat_->FindData(name, false, true));
    EXPECT_NE(parameter, nullptr) << name;
    return parameter ? parameter->GetValue() : std::nan("");
  }
};

TEST_F(FreeHipOnATrialTest, ScalingFindsTheHipWhereTheTrialsMarkerIs) {
  GiveTheSegmentsTheirPoses();
  VData* marker = pat_->FindData("LHJC", false, true);
  ASSERT_NE(marker, nullptr);
  const std::string model = plat::testkit::test_data_path("subjectmodel/free-hip.qsk");
  std::vector<double> first;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("load " + std::to_string(run + 1));
    LoadAndScale(model);
    // The trial's frames count from 1.
    for (int frame : {1, 9, 24, 37, 50}) {
      SCOPED_TRACE(frame);
      C3Vector from_pelvis;
      C3Vector from_thigh;
      FittedHip(frame, from_pelvis, from_thigh);
      const C3Vector known = marker->GetValueAt(frame).AsVVector().GetVector();
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(from_pelvis[k], known[k], 0.002) << "axis " << k;
        EXPECT_NEAR(from_thigh[k], known[k], 0.002) << "axis " << k;
      }
    }
    const std::vector<double> fitted = {Parameter("LHipX"),       Parameter("LHipY"),
                                        Parameter("LHipZ"),       Parameter("LFemurHeadX"),
                                        Parameter("LFemurHeadY"), Parameter("LFemurHeadZ")};
    const std::vector<double> known = {kHipInPelvis.x, kHipInPelvis.y, kHipInPelvis.z,
                                       kHipInThigh.x,  kHipInThigh.y,  kHipInThigh.z};
    // Parameters hold metres.
    for (size_t i = 0; i < known.size(); ++i) EXPECT_NEAR(fitted[i], known[i] / 1000, 0.002) << i;
    if (run == 0) {
      first = fitted;
    } else {
      for (size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(fitted[i], first[i], 1e-6) << i;
    }
  }
}

// The same trial with a model that gives the hip as numbers, where the trial has it: each
// scaling keeps the hip there, seen from the pelvis and from the thigh alike; the skeleton's
// "Scale Kinematic Model" on the model the report holds, scaled already, says so and leaves it.
TEST_F(FreeHipOnATrialTest, AHipTheModelPlacesWhereTheTrialHasItStaysThere) {
  GiveTheSegmentsTheirPoses();
  VData* marker = pat_->FindData("LHJC", false, true);
  ASSERT_NE(marker, nullptr);
  const std::string path = PlacedHipModel();
  ASSERT_FALSE(path.empty());
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("scaling " + std::to_string(run + 1));
    if (run < 2) {
      LoadModel(path, true);
    } else {
      VTreeDialogbar* bar = Frame().GetTreeDialogbar();
      prompts().expect_dialog(ids::kDialogParseLog).answer(1);
      ASSERT_TRUE(ClickFolder(pat_->FindNodeOfType(et::kSkeleton)));
      ASSERT_TRUE(shell::testing::ChooseFromShortcutMenu(
          Input(), prompts(), bar->GetCurrentTree()->handle(), bar->GetValueList()->handle(),
          VTreeNode::kCommandScaleKinematicModel));
      plat::ui::pump_pending();
      ASSERT_TRUE(prompts().verify());
      std::string said;
      for (const auto& [field, value] : prompts().transcript().back().dialog_fields) said += value;
      EXPECT_NE(
          said.find("The kinematic model is held in its scaled form and is not scaled again."),
          std::string::npos)
          << said;
    }
    for (int frame : {1, 9, 24, 37, 50}) {
      SCOPED_TRACE(frame);
      C3Vector from_pelvis;
      C3Vector from_thigh;
      FittedHip(frame, from_pelvis, from_thigh);
      const C3Vector known = marker->GetValueAt(frame).AsVVector().GetVector();
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(from_pelvis[k], known[k], 0.002) << "axis " << k;
        EXPECT_NEAR(from_thigh[k], known[k], 0.002) << "axis " << k;
      }
    }
  }
}

// Loading and scaling the same model on the same trial twice gives the same model to the last
// bit, whether the hip is left to the motion or given as numbers: nothing of the first scaling
// (no sample, no record, no order of the segments) reaches the second.
TEST_F(FreeHipOnATrialTest, TwoLoadsAndScalesGiveTheSameNumbersToTheLastBit) {
  GiveTheSegmentsTheirPoses();
  const std::string placed = PlacedHipModel();
  ASSERT_FALSE(placed.empty());
  const std::string free_hip = plat::testkit::test_data_path("subjectmodel/free-hip.qsk");
  for (const std::string& model : {free_hip, placed}) {
    SCOPED_TRACE(model);
    std::vector<std::vector<std::pair<std::string, uint64_t>>> runs;
    for (int run = 0; run < 2; ++run) {
      if (model == free_hip) {
        LoadAndScale(model);
      } else {
        LoadModel(model, true);
      }
      runs.push_back(FittedNumbers());
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_GT(runs[0].size(), 40u) << "both segments and the parameters";
    for (size_t i = 0; i < runs[0].size(); ++i) {
      EXPECT_EQ(runs[0][i].first, runs[1][i].first);
      EXPECT_EQ(runs[0][i].second, runs[1][i].second)
          << runs[0][i].first << ": " << std::bit_cast<double>(runs[0][i].second) << " then "
          << std::bit_cast<double>(runs[1][i].second);
    }
    // The fit is a fit: the thigh is the trial's 400 mm (the size held in metres).
    for (const auto& [name, bits] : runs[1]) {
      if (name == "LFemur size") {
        EXPECT_NEAR(std::bit_cast<double>(bits), 0.4, 1e-4);
      }
    }
  }
}

}  // namespace
