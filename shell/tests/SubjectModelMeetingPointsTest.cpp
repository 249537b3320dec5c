// A subject model where it meets the rest of a person's work: the walk of testdata/model with
// its marker set and model file, loaded and scaled through the menus, the report saved and
// opened again in both programs; one model file kept by two open reports, each saving its model
// to it; a report's template whose placeholder trial carried a model; edits of the model that
// the report must save; files that are no model, picked for a model the report holds.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VElementType.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorGaussian.h"
#include "fileio/VDlgDataDestination.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/C3DSampleFile.h"
#include "fileio/tests/C3DTestWriter.h"
#include "modeldialogs/VDlgEditMuscle.h"
#include "modeldialogs/VDlgEditWrapObject.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/TestData.h"
#include "prefs/templates/VDlgPlaceholder.h"
#include "resources/ModelBuildingResources.h"
#include "resources/strings/SubjectModelStrings.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/LegTrial.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/PlaceholderDialog.h"
#include "shell/tests/BothProgramsFixture.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataWrapObject.h"
#include "views/VDlgNonModal.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace et = element_type;
namespace ids = resources::ids;

using SNumbers = std::vector<std::pair<std::string, uint64_t>>;

using testing::FolderAt;
using testing::ReadFile;
using testing::Replaced;

// A trial of a pelvis and a left thigh standing still (their defining markers, in millimetres),
// subject Pat, whose marker set "Pat" lies beside the trial.
std::string StillLegTrial() {
  return testing::PatTrial(testing::kLegMarkers, 10, [](int) {
    return std::vector<c3dtest::PointSample>{{0, 0, 900, 0},   {100, 0, 900, 0}, {0, 100, 900, 0},
                                             {0, 0, 1050, 0},  {0, 80, 450, 0},  {-100, 80, 450, 0},
                                             {0, 180, 450, 0}, {0, 80, 850, 0}};
  });
}

class SubjectModelMeetingPointsTest : public BothProgramsFixture {
 protected:
  void SetUp() override {
    BothProgramsFixture::SetUp();
    trials_ = home().path() + "/trials";
    fs::create_directories(trials_);
    for (const char* name : {"Walk.c3d", "Jane.mkr"}) {
      fs::copy_file(plat::testkit::test_data_path(std::string("model/") + name),
                    trials_ + "/" + name);
    }
    // Her model file with two markers of the thigh, which scaling places from their trajectories.
    const std::string model = ReadFile(plat::testkit::test_data_path("model/Jane.qsk"));
    home().write_file("trials/Jane.qsk",
                      Replaced(model, "  <MuscleSet>",
                               "  <MarkerSet NAME=\"Jane\">\n    <Markers>\n"
                               "      <Marker NAME=\"LFEA\" SEGMENT=\"LFemur\" POSITION=\"0 0 0\" "
                               "COVARIANCE=\"1 0 0 0 1 0 0 0 1 \"/>\n"
                               "      <Marker NAME=\"LFEL\" SEGMENT=\"LFemur\" POSITION=\"0 0 0\" "
                               "COVARIANCE=\"1 0 0 0 1 0 0 0 1 \"/>\n"
                               "    </Markers>\n  </MarkerSet>\n  <MuscleSet>"));
  }

  std::string Trial(const char* name) const { return trials_ + "/" + name; }

  static VTreeNode* Jane(VValdrinViewerDoc& report) {
    return FolderAt(report.GetRoot(), {"Walk.c3d", "Jane"});
  }
  bool ClickFolder(VTreeNode* folder) { return testing::ClickBarFolder(Input(), *Bar(), folder); }
  void ImportFile(const std::string& path) {
    prompts().expect_file_open().pick_files({path});
    ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  }
  // The walk imported into the active report, the marker set into the walker's folder.
  VTreeNode* ImportWalkWithMarkerSet() {
    VValdrinViewerDoc* report = ActiveReport();
    if (report == nullptr) return nullptr;
    ImportFile(Trial("Walk.c3d"));
    VTreeNode* jane = Jane(*report);
    if (jane == nullptr || !ClickFolder(jane)) return nullptr;
    ImportFile(Trial("Jane.mkr"));
    return jane;
  }
  // Load Subject Model on Jane: Yes to each "Replace ...?" and the answer to scaling.
  void LoadModel(VTreeNode* jane, const std::string& path, int replace_questions, bool scale) {
    ASSERT_TRUE(ClickFolder(jane));
    prompts().expect_file_open().pick_file(path);
    for (int i = 0; i < replace_questions; ++i)
      prompts().expect_message_box(ids::kModelReplaceFolder).answer(plat::prompt::kAnswerYes);
    prompts()
        .expect_message_box(ids::kModelScaleQuestion)
        .answer(scale ? plat::prompt::kAnswerYes : plat::prompt::kAnswerNo);
    ASSERT_TRUE(Command(VFileManager::kCommandLoadSubjectModel));
    ASSERT_TRUE(prompts().verify());
  }
  // A report of the walk with the walker's model loaded (scaled): Jane, or null.
  VTreeNode* ReportWithModel(const std::string& folder) {
    if (OpenReport(folder) == nullptr) return nullptr;
    VTreeNode* jane = ImportWalkWithMarkerSet();
    if (jane == nullptr) return nullptr;
    LoadModel(jane, Trial("Jane.qsk"), 1, true);
    return jane;
  }

  // File > Save of the active report, after a click on its pane (the report's commands reach it
  // through its active pane).
  void SaveReport() {
    VValdrinViewerDoc* report = ActiveReport();
    ASSERT_NE(report, nullptr);
    EXPECT_NE(report->GetModified(), 0);
    VViewGraph* pane = nullptr;
    for (plat::fw::View* view : report->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) pane = graph;
    }
    if (pane == nullptr) pane = NewGraphPane(report);
    ASSERT_NE(pane, nullptr);
    Input().click(pane->handle(), {3, 3});
    plat::ui::pump_pending();
    ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
    EXPECT_EQ(report->GetModified(), 0);
  }

  static VTreeNodeSegment* SegmentFolder(VTreeNode* jane, const std::string& name) {
    VTreeNode* skeleton = jane ? jane->FindNodeOfType(et::kSkeleton) : nullptr;
    return dynamic_cast<VTreeNodeSegment*>(skeleton ? skeleton->FindNode(name, true) : nullptr);
  }
  static VDataSegment* Segment(VTreeNode* jane, const std::string& name) {
    VTreeNodeSegment* folder = SegmentFolder(jane, name);
    return folder ? dynamic_cast<VDataSegment*>(folder->GetSegmentData()) : nullptr;
  }

  // Every number of Jane's model, by name, as its bits: each segment's size, position,
  // orientation, bounds, mass, mass centre and inertia and its pose at three frames, its joint's
  // position, each model marker's position and its place at three frames, the parameters, the
  // muscles' points and numbers and the wrap objects' matrices.
  static SNumbers ModelNumbers(VTreeNode* jane) {
    SNumbers numbers;
    const auto add = [&](const std::string& name, double value) {
      numbers.emplace_back(name, std::bit_cast<uint64_t>(value));
    };
    const auto add_vector = [&](const std::string& name, const C3Vector& v) {
      for (int k = 0; k < 3; ++k) add(name + "[" + std::to_string(k) + "]", v[k]);
    };
    const auto add_gaussian = [&](const std::string& name, const VVectorGaussian& g) {
      add_vector(name + " mean", g.GetMean());
      for (int r = 0; r < 3; ++r)
        add_vector(name + " covariance " + std::to_string(r), g.GetCovariance()[r]);
    };
    const auto add_matrix = [&](const std::string& name, const C3Matrix& m) {
      for (int r = 0; r < 4; ++r) add_vector(name + " row " + std::to_string(r), m[r]);
    };
    VTreeNode* skeleton = jane->FindNodeOfType(et::kSkeleton);
    std::vector<VTreeNode*> folders;
    if (skeleton) skeleton->CollectNodesOfType(et::kSegment, folders);
    for (VTreeNode* node : folders) {
      auto* folder = dynamic_cast<VTreeNodeSegment*>(node);
      auto* segment = folder ? dynamic_cast<VDataSegment*>(folder->GetSegmentData()) : nullptr;
      auto* joint = folder ? dynamic_cast<VDataJoint*>(folder->GetJointData()) : nullptr;
      const std::string name = node->GetDisplayName();
      if (!segment || !joint) {
        numbers.emplace_back(name + " without segment or joint", 0);
        continue;
      }
      add(name + " size", segment->GetSizeRef().GetMean());
      add(name + " size variance", segment->GetSizeRef().GetVariance());
      add_gaussian(name + " position", segment->GetPositionRef());
      add_gaussian(name + " orientation", segment->GetOrientationRef());
      add_gaussian(name + " joint position", joint->GetPositionRef());
      add_vector(name + " bounds minimum", segment->GetBoundsMinimum().GetVector());
      add_vector(name + " bounds maximum", segment->GetBoundsMaximum().GetVector());
      VDouble mass;
      segment->GetMass(mass);
      add(name + " mass", mass.GetValue());
      VVector other;
      segment->GetMassCentre(other);
      add_vector(name + " mass centre", other.GetVector());
      segment->GetInertia(other);
      add_vector(name + " inertia", other.GetVector());
      for (int32_t frame : {1, 51, 101})
        add_matrix(name + " pose " + std::to_string(frame),
                   VMatrix(segment->GetValueAt(frame)).GetMatrix());
      for (int32_t i = 0; i < node->GetDataCount(); ++i) {
        auto* marker = dynamic_cast<VDataMarker*>(node->GetData(i));
        if (!marker) continue;
        const std::string label = name + " marker " + marker->GetDisplayName();
        add_gaussian(label, marker->GetPositionRef());
        for (int32_t frame : {1, 51, 101})
          add_vector(label + " at " + std::to_string(frame),
                     VVectorGaussian(marker->GetValueAt(frame)).GetMean());
      }
    }
    VTreeNode* parameters = jane->FindNodeOfType(et::kSubjectParameters);
    for (int32_t i = 0; parameters && i < parameters->GetDataCount(); ++i) {
      auto* parameter = dynamic_cast<VDataParameter*>(parameters->GetData(i));
      if (!parameter) continue;
      add(parameter->GetDisplayName(), parameter->GetValue());
      const VDouble* variance = parameter->GetVariance();
      add(parameter->GetDisplayName() + " variance", variance ? variance->GetValue() : -1.0);
    }
    VTreeNode* muscles = FolderAt(jane, {"Muscle Set", "Muscles"});
    for (int32_t i = 0; muscles && i < muscles->GetDataCount(); ++i) {
      auto* muscle = dynamic_cast<VDataMuscle*>(muscles->GetData(i));
      if (!muscle) continue;
      const VDataMuscle::SDefinition& d = muscle->GetDefinition();
      const std::string name = muscle->GetDisplayName();
      add_vector(name + " origin", d.origin_point.GetVector());
      add_vector(name + " insertion", d.insertion_point.GetVector());
      const VMuscleParameters p = muscle->GetParameters();
      for (double value : {p.maximum_force, p.optimal_fibre_length, p.tendon_slack_length,
                           p.pennation_angle, p.maximum_velocity})
        add(name + " parameter", value);
    }
    VTreeNode* wraps = FolderAt(jane, {"Muscle Set", "Wrap Objects"});
    for (int32_t i = 0; wraps && i < wraps->GetDataCount(); ++i) {
      auto* wrap = dynamic_cast<VDataWrapObject*>(wraps->GetData(i));
      if (wrap) add_matrix(wrap->GetDisplayName(), wrap->GetLocalMatrix().GetMatrix());
    }
    return numbers;
  }

  static void ExpectSameBits(const SNumbers& expected, const SNumbers& actual,
                             const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(expected[i].first, actual[i].first);
      EXPECT_EQ(expected[i].second, actual[i].second)
          << expected[i].first << ": " << std::bit_cast<double>(expected[i].second) << " then "
          << std::bit_cast<double>(actual[i].second);
    }
  }

  std::string trials_;
};

// The thigh's pose at a frame, and the places of its two model markers after scaling, are what
// the trial's own coordinates give: the pose's rows from the four defining markers (the first
// two made as long as the third, the origin the translation), each marker where its trajectory
// is. Saved to a model file and with the report, the model comes back to the last bit in the
// authoring program and in the viewer, poses and marker places too.
TEST_F(SubjectModelMeetingPointsTest, AScaledModelIsTheTrialsAndComesBackWholeInBothPrograms) {
  StartAuthoring();
  const std::string folder = home().path() + "/reports/JaneWalk";
  VTreeNode* jane = ReportWithModel(folder);
  ASSERT_NE(jane, nullptr);
  VDataSegment* thigh = Segment(jane, "LFemur");
  ASSERT_NE(thigh, nullptr);

  const c3dsample::C3DSampleFile c3d(Trial("Walk.c3d"));
  ASSERT_EQ(c3d.Frames(), 101u);
  // A point of the trial in metres, as the file holds it. Trajectories hold their samples as
  // floats in metres: the file's numbers, in metres, to a float's precision.
  using SPoint = std::array<double, 3>;
  const auto point = [&](const std::string& label, int32_t frame) {
    const int p = c3d.IndexOf("POINT:LABELS", label);
    EXPECT_GE(p, 0) << label;
    const size_t k = static_cast<size_t>(frame - 1);  // the trial's frames count from 1
    SPoint out{};
    for (size_t c = 0; c < 3; ++c) out[c] = c3d.Point(k, static_cast<size_t>(p), c) / 1000;
    return out;
  };
  const auto minus = [](const SPoint& a, const SPoint& b) {
    return SPoint{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  };
  const auto length = [](const SPoint& a) {
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  };
  const auto times = [](const SPoint& a, double k) { return SPoint{a[0] * k, a[1] * k, a[2] * k}; };
  VTreeNodeSegment* thigh_folder = SegmentFolder(jane, "LFemur");
  for (int32_t frame : {1, 37, 72, 101}) {
    SCOPED_TRACE(frame);
    const SPoint o = point("LFEO", frame);
    const SPoint p = minus(point("LFEP", frame), o);
    const SPoint a = minus(point("LFEA", frame), o);
    const SPoint l = minus(point("LFEL", frame), o);
    const double s = length(p);
    const SPoint rows[] = {times(a, s / length(a)), times(l, s / length(l)), p, o};
    const C3Matrix pose = VMatrix(thigh->GetValueAt(frame)).GetMatrix();
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(pose[r][k], rows[r][k], 5e-7) << r << " " << k;
    }
    for (const char* name : {"LFEA", "LFEL"}) {
      auto* marker = dynamic_cast<VDataMarker*>(thigh_folder->FindData(name, false, false));
      ASSERT_NE(marker, nullptr) << name;
      const C3Vector at = VVectorGaussian(marker->GetValueAt(frame)).GetMean();
      const SPoint known = point(name, frame);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k], known[k], 1e-5) << name << " " << k;
    }
  }

  const SNumbers scaled = ModelNumbers(jane);
  ASSERT_GT(scaled.size(), 400u);
  // Saving the model to a file writes it in its absolute form and leaves the model as it was.
  ASSERT_TRUE(ClickFolder(jane));
  prompts().expect_file_save().pick_file(Trial("Scaled.qsk"));
  ASSERT_TRUE(Command(VFileManager::kCommandSaveSubjectModelAs));
  ASSERT_TRUE(prompts().verify());
  ASSERT_TRUE(fs::exists(Trial("Scaled.qsk")));
  ExpectSameBits(scaled, ModelNumbers(jane), "the model saved to a file");
  SaveReport();
  StopProgram();
  ASSERT_TRUE(prompts().verify());

  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_NE(Jane(*report), nullptr);
  ExpectSameBits(scaled, ModelNumbers(Jane(*report)), "the authoring program");
  StopProgram();

  StartViewer(folder);
  report = ActiveReport();
  ASSERT_NE(report, nullptr);
  ASSERT_NE(Jane(*report), nullptr);
  ExpectSameBits(scaled, ModelNumbers(Jane(*report)), "the viewer");
}

// Two reports keep the same model file. In the second the person renames a muscle and saves the
// model; then Save Subject Model in the first, whose model still has the old name, does not
// write over the file without a word: it says that the file was changed since it was loaded
// and asks; No leaves the file as the second report saved it.
TEST_F(SubjectModelMeetingPointsTest, ASaveOverAModelFileAnotherReportSavedAsks) {
  StartAuthoring();
  VTreeNode* first = ReportWithModel(home().path() + "/reports/First");
  ASSERT_NE(first, nullptr);
  VValdrinViewerDoc* first_report = ActiveReport();
  VTreeNode* second = ReportWithModel(home().path() + "/reports/Second");
  ASSERT_NE(second, nullptr);
  VValdrinViewerDoc* second_report = ActiveReport();
  ASSERT_NE(second_report, first_report);

  VTreeNode* muscles = FolderAt(second, {"Muscle Set", "Muscles"});
  ASSERT_NE(muscles, nullptr);
  auto* rectus = dynamic_cast<VDataMuscle*>(muscles->FindData("LRectusFemoris", false, false));
  ASSERT_NE(rectus, nullptr);
  SelectRow(rectus);
  BarCommand(ids::kCommandEditMuscle);
  ASSERT_EQ(VDlgNonModal::OpenCount(), 1u);
  {
    plat::dlg::DialogDriver dialog(*VDlgNonModal::GetOpen(0));
    ASSERT_TRUE(dialog.set_text(VDlgEditMuscle::kNameControl, "LRectusFemorisLong"));
    ASSERT_TRUE(dialog.click(1));
  }
  ASSERT_EQ(rectus->GetDisplayName(), "LRectusFemorisLong");
  ASSERT_TRUE(ClickFolder(second));
  ASSERT_TRUE(Command(VFileManager::kCommandSaveSubjectModel));
  ASSERT_TRUE(prompts().verify());
  const std::string saved = ReadFile(Trial("Jane.qsk"));
  ASSERT_NE(saved.find("NAME=\"LRectusFemorisLong\""), std::string::npos);

  BringToFront(*first_report);
  ASSERT_TRUE(ClickFolder(first));
  prompts().expect_message_box(ids::kModelFileChangedSinceLoad).answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(Command(VFileManager::kCommandSaveSubjectModel));
  ASSERT_TRUE(prompts().verify());
  EXPECT_EQ(ReadFile(Trial("Jane.qsk")), saved) << "the second report's muscle is kept";

  // Yes writes the first report's model; the second report, asked in turn, keeps it with No.
  prompts().expect_message_box(ids::kModelFileChangedSinceLoad).answer(plat::prompt::kAnswerYes);
  ASSERT_TRUE(Command(VFileManager::kCommandSaveSubjectModel));
  ASSERT_TRUE(prompts().verify());
  const std::string replaced = ReadFile(Trial("Jane.qsk"));
  EXPECT_EQ(replaced.find("LRectusFemorisLong"), std::string::npos);
  EXPECT_NE(replaced.find("NAME=\"LRectusFemoris\""), std::string::npos);
  // Its own file, saved again, is written without a question.
  ASSERT_TRUE(Command(VFileManager::kCommandSaveSubjectModel));
  ASSERT_TRUE(prompts().verify());

  BringToFront(*second_report);
  ASSERT_TRUE(ClickFolder(second));
  prompts().expect_message_box(ids::kModelFileChangedSinceLoad).answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(Command(VFileManager::kCommandSaveSubjectModel));
  ASSERT_TRUE(prompts().verify());
  EXPECT_EQ(ReadFile(Trial("Jane.qsk")), replaced);
}

// A report whose trial carries a subject model, saved as a template with that trial as its
// placeholder: a trial imported into the placeholder of a report made from the template takes
// the model file the template's trial kept, as the file is then, and the new report keeps that
// file for it; a file that cannot be read then is named, and the trial goes in all the same.
TEST_F(SubjectModelMeetingPointsTest, ATrialPutInATemplatesPlaceholderTakesItsModelFile) {
  StartAuthoring();
  const std::string templates = home().path() + "/templates";
  fs::create_directories(templates);
  VPreferences::Instance().template_directory = templates;
  VPreferences::Instance().report_root_directory = home().path() + "/reports";
  home().write_file("trials/Pat.mkr", plat::testkit::read_test_data("subjectmodel/Pat.mkr"));
  const std::string walk = home().write_file("trials/Walk.c3d", StillLegTrial());
  const std::string run = home().write_file("trials/Run.c3d", StillLegTrial());
  home().write_file("trials/Leg.qsk", plat::testkit::read_test_data("subjectmodel/leg-model.qsk"));

  testing::AnswerNewReport(prompts(), "Leg");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileNew));
  ASSERT_NE(ActiveReport(), nullptr);
  ShowUpwards(ActiveReport()->GetFrame()->handle());
  VTreeNode* trial = ImportTrialAt(walk);
  ASSERT_NE(trial, nullptr);
  VTreeNode* pat = FolderAt(trial, {"Pat"});
  ASSERT_NE(pat, nullptr);
  LoadModel(pat, Trial("Leg.qsk"), 1, false);
  ASSERT_NE(FolderAt(pat, {"Muscle Set", "Muscles"}), nullptr);

  const std::string path = templates + "/Leg.tpl";
  const std::string shown = trial->GetDisplayName() + " (" + trial->GetDescriptionText() + ")";
  prompts().expect_file_save().pick_file(path);
  prompts()
      .expect_dialog(VDlgPlaceholder::kTemplateId)
      .drive(
          [shown](plat::dlg::DialogDriver& dialog) { testing::ClickPlaceholderBox(dialog, shown); })
      .answer(plat::dlg::kIdOk);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdSaveAsTemplate));
  ASSERT_TRUE(prompts().verify());

  // The model file changed since: the trial takes the file as it is now.
  home().write_file("trials/Leg.qsk",
                    Replaced(ReadFile(Trial("Leg.qsk")), "MAX-FORCE=\"780\"", "MAX-FORCE=\"800\""));
  prompts().expect_file_open().pick_file(path);
  testing::AnswerNewReport(prompts(), "Run");
  ASSERT_TRUE(Command(VValdrinAuthorApp::kCmdNewFromTemplate));
  VValdrinViewerDoc* made = ActiveReport();
  ASSERT_NE(made, nullptr);
  std::vector<VTreeNode*> trials;
  made->GetRoot()->CollectNodesOfType(et::kFile, trials);
  ASSERT_EQ(trials.size(), 1u);
  ASSERT_TRUE(trials[0]->IsPlaceholder(false));
  const std::string placeholder = trials[0]->GetDisplayName();
  prompts().expect_file_open().pick_files({run});
  prompts()
      .expect_dialog(VDlgDataDestination::kTemplateId)
      .drive([placeholder](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.select_text(VDlgDataDestination::kListBox, placeholder));
      })
      .answer(plat::prompt::kDialogOk);
  ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  ASSERT_TRUE(prompts().verify());
  trials.clear();
  made->GetRoot()->CollectNodesOfType(et::kFile, trials);
  ASSERT_EQ(trials.size(), 1u);
  VTreeNode* filled = trials[0];
  VTreeNode* run_pat = FolderAt(filled, {"Pat"});
  ASSERT_NE(run_pat, nullptr);
  VTreeNode* muscles = FolderAt(run_pat, {"Muscle Set", "Muscles"});
  ASSERT_NE(muscles, nullptr) << "the template's model file is loaded into the trial";
  auto* rectus = dynamic_cast<VDataMuscle*>(muscles->FindData("LRectusFemoris", false, false));
  ASSERT_NE(rectus, nullptr);
  EXPECT_EQ(rectus->GetParameters().maximum_force, 800.0);
  std::string kept;
  EXPECT_TRUE(made->GetSubjectModelFile(filled, 0, kept));
  EXPECT_EQ(kept, Trial("Leg.qsk"));

  // The model file cut short, another report from the template: the trial goes into the
  // placeholder with the marker set's skeleton, the log names the file it could not load, and
  // the report still keeps that file for the trial (for a load once it is mended). (The
  // template's placeholder keeps its folders, the subject's model among them.)
  const std::string model = ReadFile(Trial("Leg.qsk"));
  home().write_file("trials/Leg.qsk", model.substr(0, model.size() / 2));
  prompts().expect_file_open().pick_file(path);
  testing::AnswerNewReport(prompts(), "Run 2");
  ASSERT_TRUE(Command(VValdrinAuthorApp::kCmdNewFromTemplate));
  made = ActiveReport();
  ASSERT_NE(made, nullptr);
  prompts().expect_file_open().pick_files({run});
  prompts()
      .expect_dialog(VDlgDataDestination::kTemplateId)
      .drive([placeholder](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.select_text(VDlgDataDestination::kListBox, placeholder));
      })
      .answer(plat::prompt::kDialogOk);
  prompts().expect_dialog(ids::kDialogParseLog).answer(1);
  ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  ASSERT_TRUE(prompts().verify());
  std::string said;
  for (const auto& [field, value] : prompts().transcript().back().dialog_fields) said += value;
  EXPECT_EQ(said.find("The subject model file '" + Trial("Leg.qsk") + "' was not loaded:"), 0u)
      << said;
  trials.clear();
  made->GetRoot()->CollectNodesOfType(et::kFile, trials);
  ASSERT_EQ(trials.size(), 1u);
  EXPECT_FALSE(trials[0]->IsPlaceholder(false));
  run_pat = FolderAt(trials[0], {"Pat"});
  ASSERT_NE(run_pat, nullptr);
  EXPECT_NE(run_pat->FindNode("LFemur", true), nullptr) << "the marker set's skeleton";
  kept.clear();
  EXPECT_TRUE(made->GetSubjectModelFile(trials[0], 0, kept));
  EXPECT_EQ(kept, Trial("Leg.qsk"));
}

// Each edit of a report's model through the program is a change of the report: the data bar's
// Scale Kinematic Model, a muscle renamed in its editor, a wrap object moved in its editor (each
// kept with OK). The report is marked changed after each, so that File > Exit asks to save it,
// and the edits come back when it is opened again; an editor cancelled changes nothing.
TEST_F(SubjectModelMeetingPointsTest, EditsOfTheModelAreTheReportsToSave) {
  StartAuthoring();
  const std::string folder = home().path() + "/reports/JaneWalk";
  ASSERT_NE(OpenReport(folder), nullptr);
  VTreeNode* jane = ImportWalkWithMarkerSet();
  ASSERT_NE(jane, nullptr);
  LoadModel(jane, Trial("Jane.qsk"), 1, false);
  VValdrinViewerDoc* report = ActiveReport();
  SaveReport();
  VTreeNode* muscles = FolderAt(jane, {"Muscle Set", "Muscles"});
  ASSERT_NE(muscles, nullptr);
  auto* rectus = dynamic_cast<VDataMuscle*>(muscles->FindData("LRectusFemoris", false, false));
  ASSERT_NE(rectus, nullptr);
  VTreeNode* wraps = FolderAt(jane, {"Muscle Set", "Wrap Objects"});
  ASSERT_NE(wraps, nullptr);
  auto* wrap = dynamic_cast<VDataWrapObject*>(wraps->FindData("LKneeCylinder", false, false));
  ASSERT_NE(wrap, nullptr);
  const double knee_x = wrap->GetLocalMatrix().GetMatrix().Translation()[0];

  // The editor of a row, given its fields and closed with the button.
  const auto edit = [&](VData* row, uint32_t command,
                        const std::function<void(plat::dlg::DialogDriver&)>& type, int button) {
    SelectRow(row);
    BarCommand(command);
    ASSERT_EQ(VDlgNonModal::OpenCount(), 1u);
    plat::dlg::DialogDriver dialog(*VDlgNonModal::GetOpen(0));
    type(dialog);
    ASSERT_TRUE(dialog.click(button));
    ASSERT_EQ(VDlgNonModal::OpenCount(), 0u);
  };
  const struct {
    const char* what;
    std::function<void()> change;
  } edits[] = {
      {"the model scaled",
       [&] {
         ASSERT_TRUE(ClickFolder(jane->FindNodeOfType(et::kSkeleton)));
         BarCommand(VTreeNode::kCommandScaleKinematicModel);
       }},
      {"a muscle renamed",
       [&] {
         edit(
             rectus, ids::kCommandEditMuscle,
             [](plat::dlg::DialogDriver& dialog) {
               EXPECT_TRUE(dialog.set_text(VDlgEditMuscle::kNameControl, "LRectusFemorisLong"));
             },
             1);
       }},
      {"a wrap object moved",
       [&] {
         edit(
             wrap, ids::kCommandEditWrapObject,
             [](plat::dlg::DialogDriver& dialog) {
               EXPECT_TRUE(dialog.set_text(VDlgEditWrapObject::kOriginControls[0], "0.01"));
             },
             1);
       }},
  };
  for (size_t i = 0; i < std::size(edits); ++i) {
    SCOPED_TRACE(edits[i].what);
    edit(
        rectus, ids::kCommandEditMuscle, [](plat::dlg::DialogDriver&) {}, 2);
    EXPECT_EQ(report->GetModified(), 0) << "a cancelled editor";
    edits[i].change();
    ASSERT_TRUE(prompts().verify());
    EXPECT_NE(report->GetModified(), 0);
    if (i + 1 < std::size(edits)) SaveReport();
  }
  ASSERT_NE(wrap->GetLocalMatrix().GetMatrix().Translation()[0], knee_x);
  const SNumbers edited = ModelNumbers(jane);
  ExitSavingEach({"JaneWalk"});
  ASSERT_TRUE(prompts().verify());

  StartAuthoring();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  jane = Jane(*report);
  ASSERT_NE(jane, nullptr);
  EXPECT_NE(FolderAt(jane, {"Muscle Set", "Muscles"})->FindData("LRectusFemorisLong", false, false),
            nullptr);
  ExpectSameBits(edited, ModelNumbers(jane), "opened again");
}

// Files Load Subject Model cannot take, picked for a walker whose scaled model has not been
// saved: an empty file, a file cut short, a trial under a model file's name, a model file kept
// under another name, and the trial itself. Each is refused with a log that names the file and
// says what is wrong with it; the model and the report's unsaved mark stay as they were.
TEST_F(SubjectModelMeetingPointsTest, AFileThatIsNoModelIsRefusedByNameAndTheReportStays) {
  StartAuthoring();
  VTreeNode* jane = ReportWithModel(home().path() + "/reports/JaneWalk");
  ASSERT_NE(jane, nullptr);
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report->GetModified(), 0);
  const SNumbers before = ModelNumbers(jane);
  const std::string model = ReadFile(Trial("Jane.qsk"));
  const struct {
    const char* name;
    std::string text;     // written under the name, unless empty (the file is there already)
    const char* message;  // what the log says of it
  } files[] = {
      {"Empty.qsk", " ", "invalid document structure"},
      {"Short.qsk", model.substr(0, model.size() / 2), "input ended before all started tags"},
      {"Walk.qsk", ReadFile(Trial("Walk.c3d")), "Fatal Error at line 1, column 1"},
      {"Jane.xml", model, "is not a subject model file"},
      {"Walk.c3d", "", "is not a subject model file"},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    if (!file.text.empty()) home().write_file(std::string("trials/") + file.name, file.text);
    ASSERT_TRUE(ClickFolder(jane));
    prompts().expect_file_open().pick_file(Trial(file.name));
    prompts().expect_dialog(ids::kDialogParseLog).answer(1);
    ASSERT_TRUE(Command(VFileManager::kCommandLoadSubjectModel));
    ASSERT_TRUE(prompts().verify());
    std::string said;
    for (const auto& [field, value] : prompts().transcript().back().dialog_fields) said += value;
    EXPECT_EQ(said.find("The subject model file '" + Trial(file.name) + "' was not loaded:"), 0u)
        << said;
    EXPECT_NE(said.find(file.message), std::string::npos) << said;
    EXPECT_EQ(said.find("Unspecified"), std::string::npos) << said;
    EXPECT_NE(report->GetModified(), 0);
    ExpectSameBits(before, ModelNumbers(jane), file.name);
  }
}

}  // namespace
}  // namespace shell::test
