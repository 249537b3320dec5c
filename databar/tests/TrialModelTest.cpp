// A subject model on an imported trial, as a researcher builds it: the walk (testdata/model) is
// imported with File > Import File, its marker set imported into the walker's Subject Data
// folder, her model file loaded with Load Subject Model; then the segments and muscles are
// shown and graphed, the report saved, the trial's file changed and the report opened again in
// both programs.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "derived/VDataFunctionMuscleLength.h"
#include "derived/VDataFunctionMuscleMomentArm.h"
#include "drawing/VVisualGraphTrace.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/FileioStrings.h"
#include "resources/strings/SubjectModelStrings.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dMuscle.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataSegment.h"
#include "viewer/VValdrinViewerApp.h"
#include "workspace/VViewWorkspace.h"

namespace databar::test {
namespace {

namespace fs = std::filesystem;
namespace et = element_type;
namespace ids = resources::ids;

constexpr uint32_t kLengthGraph = 33340;
// A muscle's moment-arm graphs count seven commands for each joint it spans, one for each degree
// of freedom: the rectus femoris spans the knee, then the hip, whose first degree of freedom (in
// its YXZ order, about the pelvis's left axis) is its flexion in the walk.
constexpr uint32_t kHipFlexionArmGraph = 60200 + 7;
// The walk's seven segments, in the marker set's order.
const std::vector<std::string> kSegments = {"Pelvis", "LFemur", "RFemur", "LTibia",
                                            "RTibia", "LFoot",  "RFoot"};

template <typename T>
void CollectOfKind(VVisual* visual, std::vector<T*>& out) {
  if (auto* found = dynamic_cast<T*>(visual)) out.push_back(found);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) CollectOfKind(visual->ChildAt(i), out);
}

// The folder below the top at the path of display names.
VTreeNode* FolderAt(VTreeNode* top, const std::vector<std::string>& names) {
  VTreeNode* at = top;
  for (const std::string& name : names) {
    VTreeNode* next = nullptr;
    for (int32_t i = 0; at && i < at->GetChildCount() && !next; ++i) {
      if (at->GetChild(i)->GetDisplayName() == name) next = at->GetChild(i);
    }
    at = next;
  }
  return at;
}

std::string TextOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> ChildNames(VTreeNode& folder) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < folder.GetChildCount(); ++i)
    names.push_back(folder.GetChild(i)->GetDisplayName());
  return names;
}

class TrialModelTest : public DataBarFixture {
 protected:
  void SetUp() override {
    DataBarFixture::SetUp();
    trials_ = home().path() + "/trials";
    fs::create_directories(trials_);
    for (const char* name : {"Walk.c3d", "Jane.mkr", "Jane.qsk"}) {
      fs::copy_file(plat::testkit::test_data_path(std::string("model/") + name),
                    trials_ + "/" + name);
    }
    report_folder_ = home().path() + "/reports/JaneWalk";
  }

  std::string Trial(const char* name) const { return trials_ + "/" + name; }

  // File > Import File with the file chosen in its dialog.
  void ImportFile(const std::string& path) {
    prompts().expect_file_open().pick_files({path});
    Command(VFileManager::kCommandImportFile);
  }
  VTreeNode* Jane(VValdrinViewerDoc& report) {
    return FolderAt(report.GetRoot(), {"Walk.c3d", "Jane"});
  }
  // The walk, and the walker's marker set imported into her Subject Data folder.
  VTreeNode* ImportWalkWithMarkerSet(VValdrinViewerDoc& report) {
    ImportFile(Trial("Walk.c3d"));
    VTreeNode* jane = Jane(report);
    if (!jane) return nullptr;
    EXPECT_TRUE(Bar()->SelectNode(jane));
    ImportFile(Trial("Jane.mkr"));
    return jane;
  }
  // Data > Load Subject Model on Jane, Yes to each "Replace ...?" the load asks, and the answer
  // to scaling.
  void LoadModel(VTreeNode* jane, int replace_questions, bool scale = false) {
    ASSERT_TRUE(Bar()->SelectNode(jane));
    prompts().expect_file_open().pick_file(Trial("Jane.qsk"));
    for (int i = 0; i < replace_questions; ++i) {
      prompts().expect_message_box(ids::kModelReplaceFolder).answer(plat::prompt::kAnswerYes);
    }
    prompts()
        .expect_message_box(ids::kModelScaleQuestion)
        .with_text("Scale Kinematic Model?")
        .answer(scale ? plat::prompt::kAnswerYes : plat::prompt::kAnswerNo);
    Command(VFileManager::kCommandLoadSubjectModel);
  }
  // The person right-clicks the object's row in the value list and chooses the command.
  void ChooseOnRow(VData* element, uint32_t command) {
    VTreeDialogbar* bar = Bar();
    ASSERT_TRUE(bar->SelectNode(element->GetParent()));
    const int32_t row = bar->FindRow(element->GetDisplayName());
    ASSERT_GE(row, 0) << element->GetDisplayName();
    bar->SelectRow(row);
    plat::ui::set_focus(bar->GetValueList()->handle());
    prompts().expect_popup_menu().with_item(command).choose(command);
    bar->ShowContextMenu(bar->GetValueList()->handle(), {5, 5});
    plat::ui::pump_pending();
  }
  // The person right-clicks the folder in the data bar's tree and chooses the command.
  void ChooseOnFolder(VTreeNode* folder, uint32_t command) {
    VTreeDialogbar* bar = Bar();
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(bar->SelectNode(folder));
    plat::ui::set_focus(bar->GetCurrentTree()->handle());
    prompts().expect_popup_menu().with_item(command).choose(command);
    bar->ShowContextMenu(bar->GetCurrentTree()->handle(), {5, 5});
    plat::ui::pump_pending();
  }
  static VViewWorkspace* DrawnWorkspace(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* workspace = dynamic_cast<VViewWorkspace*>(view)) {
        ShowUpwards(workspace->handle());
        plat::ui::invalidate_rect(workspace->handle(), nullptr, false);
        plat::ui::update_window(workspace->handle());
        return workspace;
      }
    }
    return nullptr;
  }
  std::vector<VVisualGraphTrace*> Traces(VValdrinViewerDoc& report) {
    std::vector<VVisualGraphTrace*> traces;
    if (VViewGraph* graph = GraphOf(report)) {
      plat::ui::invalidate_rect(graph->handle(), nullptr, false);
      plat::ui::update_window(graph->handle());
      CollectOfKind(graph->GetRootVisual(), traces);
    }
    return traces;
  }
  // The samples of a trace that hold a value, and whether they all lie inside its value axis.
  static size_t SampledFrames(const VVisualGraphTrace& trace) {
    size_t count = 0;
    for (double value : trace.GetSamples().GetValues()) count += std::isnan(value) ? 0 : 1;
    return count;
  }
  static bool InsideAxis(const VVisualGraphTrace& trace) {
    const VGraphSpan& axis = trace.GetSamples().GetValueAxis();
    const VGraphSpan& values = trace.GetSamples().GetValueRange();
    return axis.set && values.set && values.minimum >= axis.minimum - 1e-12 &&
           values.maximum <= axis.maximum + 1e-12;
  }
  static VDataMuscle* Muscle(VTreeNode* jane, const std::string& name) {
    VTreeNode* muscles = FolderAt(jane, {"Muscle Set", "Muscles"});
    return muscles ? dynamic_cast<VDataMuscle*>(muscles->FindData(name, false, false)) : nullptr;
  }
  static VDataSegment* Segment(VTreeNode* jane, const std::string& name) {
    VTreeNode* skeleton = jane ? jane->FindNodeOfType(et::kSkeleton) : nullptr;
    auto* folder =
        dynamic_cast<VTreeNodeSegment*>(skeleton ? skeleton->FindNode(name, true) : nullptr);
    return folder ? dynamic_cast<VDataSegment*>(folder->GetSegmentData()) : nullptr;
  }

  std::string trials_;
  std::string report_folder_;
};

// The marker set's "Bones" give the walker's seven segments side by side under her Skeleton,
// each following the four trajectories the trial's import put into her "Trajectories" folder:
// every segment has a pose at every frame (the pelvis at the trial's own place), Show Object
// places it in the workspace, the model file's load offers to scale the model to those poses,
// and a muscle's Length graph holds a length at every frame.
TEST_F(TrialModelTest, SegmentsOfAMarkerSetFollowTheTrialsTrajectories) {
  StartAuthoring();
  ASSERT_NE(OpenReportWithGraph(report_folder_), nullptr);
  VValdrinViewerDoc& report = *ActiveReport();
  VTreeNode* jane = ImportWalkWithMarkerSet(report);
  ASSERT_NE(jane, nullptr);
  ASSERT_TRUE(prompts().verify());
  VTreeNode* skeleton = jane->FindNodeOfType(et::kSkeleton);
  ASSERT_NE(skeleton, nullptr);
  EXPECT_EQ(ChildNames(*skeleton), kSegments);
  for (const std::string& name : kSegments) {
    SCOPED_TRACE(name);
    VDataSegment* segment = Segment(jane, name);
    ASSERT_NE(segment, nullptr);
    // The trial's frames are numbered from 1.
    for (int32_t frame : {1, 51, 101}) EXPECT_TRUE(segment->GetValueAt(frame).IsSet()) << frame;
    EXPECT_FALSE(segment->GetValueAt(102).IsSet()) << "past the trial";
  }
  // Halfway through the cycle the pelvis is 0.6 m along at 0.9 m height, its rows 0.12 m long.
  const C3Matrix pelvis = VMatrix(Segment(jane, "Pelvis")->GetValueAt(51)).GetMatrix();
  EXPECT_NEAR(pelvis.Translation()[0], 0.6, 1e-6);
  EXPECT_NEAR(pelvis.Translation()[2], 0.9, 1e-6);
  EXPECT_NEAR(pelvis[2].Length(), 0.12, 1e-6);

  ChooseOnFolder(FolderAt(skeleton, {"LFemur"}), VData::kCommandShowObject);
  VViewWorkspace* workspace = DrawnWorkspace(report);
  ASSERT_NE(workspace, nullptr);
  std::vector<VVisualS3dSegment*> shown;
  CollectOfKind(workspace->GetRoot(), shown);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0]->IsPlaced()) << "the femur is drawn where its markers are";

  LoadModel(jane, 1);
  ASSERT_TRUE(prompts().verify());
  VDataMuscle* rectus = Muscle(jane, "LRectusFemoris");
  ASSERT_NE(rectus, nullptr);
  ChooseOnRow(rectus, kLengthGraph);
  std::vector<VVisualGraphTrace*> traces = Traces(report);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_NE(dynamic_cast<VDataFunctionMuscleLength*>(traces[0]->GetFunction()), nullptr);
  EXPECT_EQ(SampledFrames(*traces[0]), 101u) << "a length at every frame";
  EXPECT_TRUE(InsideAxis(*traces[0]));
}

// A changed trial read again (Yes to "File has been modified! Reload?") keeps what the person
// built on it: the marker set imported into the walker's folder is imported again, before her
// model file is loaded again, so the display sets, the nested skeleton with its poses, the
// parameters, the wrap object and the muscles are all there, the open graph draws the muscle
// again, and the report, which its files no longer match, asks to be saved.
TEST_F(TrialModelTest, AReloadedTrialKeepsItsMarkerSetAndModel) {
  StartAuthoring();
  ASSERT_NE(OpenReportWithGraph(report_folder_), nullptr);
  VTreeNode* jane = ImportWalkWithMarkerSet(*ActiveReport());
  ASSERT_NE(jane, nullptr);
  LoadModel(jane, 1);
  ChooseOnRow(Muscle(jane, "LRectusFemoris"), kLengthGraph);
  ASSERT_EQ(Traces(*ActiveReport()).size(), 1u);
  ASSERT_TRUE(ActiveReport()->do_file_save());
  app_->close_all_documents();
  plat::ui::pump_pending();
  ASSERT_TRUE(prompts().verify());
  fs::last_write_time(Trial("Walk.c3d"), fs::file_time_type::clock::now() + std::chrono::hours(1));

  prompts()
      .expect_message_box(ids::kImportFileModified)
      .with_text("File has been modified! Reload?")
      .answer(plat::prompt::kAnswerYes);
  prompts()
      .expect_message_box(ids::kModelUpdateFolder)
      .with_text("Update Skeleton?")
      .answer(plat::prompt::kAnswerYes);
  prompts().expect_message_box(ids::kModelScaleQuestion).answer(plat::prompt::kAnswerNo);
  VValdrinViewerDoc* report = OpenReport(report_folder_);
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(prompts().verify());
  jane = Jane(*report);
  ASSERT_NE(jane, nullptr);

  VTreeNode* display_sets = FolderAt(jane, {"Display Sets"});
  ASSERT_NE(display_sets, nullptr);
  ASSERT_NE(display_sets->GetFileInterface(), nullptr);
  EXPECT_EQ(display_sets->GetDataCount(), 2) << "Jane and Bones";
  EXPECT_NE(FolderAt(jane, {"Skeleton", "Pelvis", "LFemur", "LTibia", "LFoot"}), nullptr);
  EXPECT_NE(FolderAt(jane, {"Skeleton", "Pelvis", "RFemur", "RTibia", "RFoot"}), nullptr);
  for (const std::string& name : kSegments)
    EXPECT_TRUE(Segment(jane, name)->GetValueAt(51).IsSet()) << name;
  VTreeNode* parameters = FolderAt(jane, {"Subject Parameters"});
  ASSERT_NE(parameters, nullptr);
  EXPECT_NE(parameters->FindData("LFemurLength", false, false), nullptr);
  VTreeNode* wraps = FolderAt(jane, {"Muscle Set", "Wrap Objects"});
  ASSERT_NE(wraps, nullptr);
  EXPECT_NE(wraps->FindData("LKneeCylinder", false, false), nullptr);
  for (const char* name : {"LRectusFemoris", "LGluteusMaximus", "LBicepsFemoris", "LGastrocnemius",
                           "LTibialisAnterior"})
    EXPECT_NE(Muscle(jane, name), nullptr) << name;
  std::vector<VVisualGraphTrace*> traces = Traces(*report);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0]->GetData(), Muscle(jane, "LRectusFemoris"));
  EXPECT_EQ(SampledFrames(*traces[0]), 101u);
  EXPECT_TRUE(report->is_modified()) << "the report differs from its files";
}

// The viewer reads no model files: the changed trial read again comes back with the marker set
// imported into it, and the viewer says what of the saved report is no longer there (the parts
// the model file gave), instead of loading the file or failing.
TEST_F(TrialModelTest, TheViewerReloadsAChangedTrialWithoutItsModelFile) {
  StartAuthoring();
  ASSERT_NE(OpenReportWithGraph(report_folder_), nullptr);
  VTreeNode* jane = ImportWalkWithMarkerSet(*ActiveReport());
  ASSERT_NE(jane, nullptr);
  LoadModel(jane, 1);
  ASSERT_TRUE(ActiveReport()->do_file_save());
  StopProgram();
  ASSERT_TRUE(prompts().verify());
  fs::last_write_time(Trial("Walk.c3d"), fs::file_time_type::clock::now() + std::chrono::hours(1));

  prompts().expect_message_box(ids::kImportFileModified).answer(plat::prompt::kAnswerYes);
  prompts().expect_message_box(ids::kReimportLostContent);
  StartViewer(report_folder_);
  ASSERT_TRUE(prompts().verify());
  const plat::prompt::MessageBoxRequest* box = prompts().transcript().back().message_box();
  ASSERT_NE(box, nullptr);
  const std::string& said = box->text;
  EXPECT_NE(said.find("The trial Walk.c3d was read again from its changed file."),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Jane/Muscle Set\n"), std::string::npos) << said;
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_NE(report, nullptr);
  jane = Jane(*report);
  ASSERT_NE(jane, nullptr);
  EXPECT_NE(FolderAt(jane, {"Display Sets"}), nullptr);
  EXPECT_NE(FolderAt(jane, {"Skeleton", "Pelvis"}), nullptr);
  EXPECT_TRUE(Segment(jane, "LFemur")->GetValueAt(51).IsSet());
  EXPECT_FALSE(report->is_modified());
}

// An open Length graph of a muscle follows the muscle when the model file is loaded again with
// the muscle's insertion moved (Yes to "Replace Skeleton?" and "Replace Muscle Set?"): it holds
// the new lengths, the same as a new graph of the muscle, and its value axis takes them in.
TEST_F(TrialModelTest, AnOpenMuscleGraphFollowsTheModelLoadedAgain) {
  StartAuthoring();
  ASSERT_NE(OpenReportWithGraph(report_folder_), nullptr);
  VValdrinViewerDoc& report = *ActiveReport();
  VTreeNode* jane = ImportWalkWithMarkerSet(report);
  ASSERT_NE(jane, nullptr);
  LoadModel(jane, 1);
  VDataMuscle* rectus = Muscle(jane, "LRectusFemoris");
  ASSERT_NE(rectus, nullptr);
  ChooseOnRow(rectus, kLengthGraph);
  std::vector<VVisualGraphTrace*> traces = Traces(report);
  ASSERT_EQ(traces.size(), 1u);
  const std::vector<double> before = traces[0]->GetSamples().GetValues();
  ASSERT_EQ(SampledFrames(*traces[0]), 101u);

  // The insertion moves from the top of the shank halfway down it.
  std::string model = TextOf(Trial("Jane.qsk"));
  const std::string old_insertion = "INSERTION-POSITION=\"0.04 0 0.38 \"";
  const size_t at = model.find(old_insertion);
  ASSERT_NE(at, std::string::npos);
  model.replace(at, old_insertion.size(), "INSERTION-POSITION=\"0.04 0 0.19 \"");
  home().write_file("trials/Jane.qsk", model);
  LoadModel(jane, 2);
  ASSERT_TRUE(prompts().verify());
  ASSERT_EQ(Muscle(jane, "LRectusFemoris"), rectus) << "the muscle is updated in place";

  traces = Traces(report);
  ASSERT_EQ(traces.size(), 1u);
  const VVisualGraphTrace& open = *traces[0];
  EXPECT_EQ(SampledFrames(open), 101u);
  EXPECT_GT(open.GetSamples().GetValues()[50], before[50]) << "the longer muscle";
  EXPECT_TRUE(InsideAxis(open)) << "the axis takes in the new lengths: "
                                << open.GetSamples().GetValueAxis().minimum << " "
                                << open.GetSamples().GetValueAxis().maximum << " values "
                                << open.GetSamples().GetValueRange().minimum << " "
                                << open.GetSamples().GetValueRange().maximum << " before "
                                << before[50];
  ChooseOnRow(rectus, kLengthGraph);
  traces = Traces(report);
  ASSERT_EQ(traces.size(), 2u);
  const std::vector<double>& fresh = traces[1]->GetSamples().GetValues();
  ASSERT_EQ(fresh.size(), open.GetSamples().GetValues().size());
  for (size_t i = 0; i < fresh.size(); ++i)
    EXPECT_DOUBLE_EQ(open.GetSamples().GetValues()[i], fresh[i]) << i;
}

// The hip-flexion moment arm of the rectus femoris on the model scaled to the walk has a value at
// every frame, the arm that the walk's geometry gives (from the muscle's origin on the pelvis to
// its insertion on the shank, about the hip's flexion axis). Loaded and scaled again with the
// origin moved forward, the open graph draws the new arm, as a new graph of it does.
TEST_F(TrialModelTest, TheHipMomentArmOfTheScaledModelSpansTheCycle) {
  StartAuthoring();
  ASSERT_NE(OpenReportWithGraph(report_folder_), nullptr);
  VValdrinViewerDoc& report = *ActiveReport();
  VTreeNode* jane = ImportWalkWithMarkerSet(report);
  ASSERT_NE(jane, nullptr);
  LoadModel(jane, 1, true);
  ASSERT_TRUE(prompts().verify());
  VDataMuscle* rectus = Muscle(jane, "LRectusFemoris");
  ASSERT_NE(rectus, nullptr);
  ChooseOnRow(rectus, kHipFlexionArmGraph);
  std::vector<VVisualGraphTrace*> traces = Traces(report);
  ASSERT_EQ(traces.size(), 1u);
  auto* arm = dynamic_cast<VDataFunctionMuscleMomentArm*>(traces[0]->GetFunction());
  ASSERT_NE(arm, nullptr);
  ASSERT_NE(arm->GetJoint(), nullptr);
  EXPECT_EQ(arm->GetJoint()->GetParent()->GetDisplayName(), "LFemur") << "the hip";
  const std::vector<double>& values = traces[0]->GetSamples().GetValues();
  ASSERT_EQ(values.size(), 101u);
  EXPECT_EQ(SampledFrames(*traces[0]), 101u);
  // Sample i is frame i + 1; metres.
  const struct {
    size_t sample;
    double arm;
  } expected[] = {{0, -0.06503}, {25, -0.04940}, {50, -0.02693}, {75, -0.04940}};
  for (const auto& e : expected) EXPECT_NEAR(values[e.sample], e.arm, 2e-4) << e.sample;
  EXPECT_TRUE(InsideAxis(*traces[0]));
  const std::vector<double> before = values;

  std::string model = TextOf(Trial("Jane.qsk"));
  const std::string old_origin = "ORIGIN-POSITION=\"0.05 0.09 -0.02 \"";
  const size_t at = model.find(old_origin);
  ASSERT_NE(at, std::string::npos);
  model.replace(at, old_origin.size(), "ORIGIN-POSITION=\"0.09 0.09 -0.02 \"");
  home().write_file("trials/Jane.qsk", model);
  LoadModel(jane, 2, true);
  ASSERT_TRUE(prompts().verify());
  ASSERT_EQ(Muscle(jane, "LRectusFemoris"), rectus);
  traces = Traces(report);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_LT(traces[0]->GetSamples().GetValues()[50], before[50] - 0.01) << "the longer arm";
  ChooseOnRow(rectus, kHipFlexionArmGraph);
  traces = Traces(report);
  ASSERT_EQ(traces.size(), 2u);
  const std::vector<double>& open = traces[0]->GetSamples().GetValues();
  const std::vector<double>& fresh = traces[1]->GetSamples().GetValues();
  ASSERT_EQ(open.size(), fresh.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    if (std::isnan(fresh[i])) {
      EXPECT_TRUE(std::isnan(open[i])) << i;
    } else {
      EXPECT_DOUBLE_EQ(open[i], fresh[i]) << i;
    }
  }
  EXPECT_TRUE(InsideAxis(*traces[0]));
}

}  // namespace
}  // namespace databar::test
