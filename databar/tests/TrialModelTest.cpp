// A subject model on an imported trial, as a researcher builds it: the walk (testdata/model) is
// imported with File > Import File, its marker set imported into the walker's Subject Data
// folder, her model file loaded with Load Subject Model; then the segments and muscles are
// shown and graphed, the report saved, the trial's file changed and the report opened again in
// both programs.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "datamodel/VMusclePointArray.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "derived/VDataFunctionMuscleForce.h"
#include "derived/VDataFunctionMuscleLength.h"
#include "derived/VDataFunctionMuscleMoment.h"
#include "derived/VDataFunctionMuscleMomentArm.h"
#include "derived/VDataFunctionMuscleVelocity.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualGraphTraceRuler.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "drawing/VVisualSelectionBar.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/fw/Application.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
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
#include "subjectmodel/VDataParameter.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataWrapObject.h"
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
constexpr uint32_t kKneeArmGraph = 60200;
// Velocity > Absolute, Maximum Force > Absolute, and the moments about the knee and the hip's
// flexion (Maximum Moment, counted as the moment arms are).
constexpr uint32_t kVelocityGraph = 33346;
constexpr uint32_t kForceGraph = 33345;
constexpr uint32_t kKneeMomentGraph = 59400;
constexpr uint32_t kHipFlexionMomentGraph = 59400 + 7;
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

// The line of the file that holds the text, from 1.
size_t LineOf(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  return at == std::string::npos
             ? 0
             : 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + at, '\n'));
}

// The text with its first `part` replaced.
std::string Replaced(std::string text, const std::string& part, const std::string& by) {
  const size_t at = text.find(part);
  if (at != std::string::npos) text.replace(at, part.size(), by);
  return text;
}

// The texts of a saved model's attribute on the element whose NAME is given.
std::string AttributeOf(const std::string& model, const std::string& name,
                        const std::string& attribute) {
  const size_t element = model.find("NAME=\"" + name + "\"");
  if (element == std::string::npos) return "?";
  const size_t start = model.rfind('<', element);
  const size_t end = model.find('>', element);
  const size_t at = model.find(" " + attribute + "=\"", start);
  if (at == std::string::npos || at > end) return "-";
  const size_t value = at + attribute.size() + 3;
  return model.substr(value, model.find('"', value) - value);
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

  // Data > Import File with the file chosen in its dialog.
  void ImportFile(const std::string& path) {
    prompts().expect_file_open().pick_files({path});
    Choose(VFileManager::kCommandImportFile);
  }
  VTreeNode* Jane(VValdrinViewerDoc& report) {
    return FolderAt(report.GetRoot(), {"Walk.c3d", "Jane"});
  }
  // The walk, and the walker's marker set imported into her Subject Data folder.
  VTreeNode* ImportWalkWithMarkerSet(VValdrinViewerDoc& report) {
    ImportFile(Trial("Walk.c3d"));
    VTreeNode* jane = Jane(report);
    if (!jane) return nullptr;
    EXPECT_TRUE(ClickFolder(jane));
    ImportFile(Trial("Jane.mkr"));
    return jane;
  }
  // The authoring program with a report and a graph pane, the walk and her marker set imported
  // and her model loaded once (scaled when asked): Jane, or null.
  VTreeNode* JaneWithModel(bool scale) {
    StartAuthoring();
    if (OpenReportWithGraph(report_folder_) == nullptr) return nullptr;
    VTreeNode* jane = ImportWalkWithMarkerSet(*ActiveReport());
    if (jane == nullptr) return nullptr;
    LoadModel(jane, 1, scale);
    return jane;
  }
  // Data > Load Subject Model on Jane, Yes to each "Replace ...?" the load asks, and the answer
  // to scaling.
  void LoadModel(VTreeNode* jane, int replace_questions, bool scale = false) {
    ASSERT_TRUE(ClickFolder(jane));
    prompts().expect_file_open().pick_file(Trial("Jane.qsk"));
    for (int i = 0; i < replace_questions; ++i) {
      prompts().expect_message_box(ids::kModelReplaceFolder).answer(plat::prompt::kAnswerYes);
    }
    prompts()
        .expect_message_box(ids::kModelScaleQuestion)
        .with_text("Scale Kinematic Model?")
        .answer(scale ? plat::prompt::kAnswerYes : plat::prompt::kAnswerNo);
    Choose(VFileManager::kCommandLoadSubjectModel);
  }
  // Jane's model file with `part` written as `by`, loaded again over her model (Yes to both
  // replace questions); the tab bar of the report's graph pane, null without one.
  VVisualSelectionBar* LoadChangedModel(VTreeNode* jane, VValdrinViewerDoc& report,
                                        const std::string& part, const std::string& by) {
    home().write_file("trials/Jane.qsk", Replaced(TextOf(Trial("Jane.qsk")), part, by));
    LoadModel(jane, 2);
    EXPECT_TRUE(prompts().verify());
    VViewGraph* view = GraphOf(report);
    if (view == nullptr) return nullptr;
    std::vector<VVisualSelectionBar*> bars;
    CollectOfKind(view->GetRoot(), bars);
    return bars.size() == 1 ? bars[0] : nullptr;
  }
  // The person right-clicks the object's row in the value list and chooses the command.
  void ChooseOnRow(VData* element, uint32_t command) {
    SelectRows({element});
    BarCommand(command);
  }
  // The person right-clicks the folder in the data bar's tree and chooses the command.
  void ChooseOnFolder(VTreeNode* folder, uint32_t command) {
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(ClickFolder(folder));
    BarCommand(command);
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
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_FALSE(ActiveReport()->is_modified());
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
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_FALSE(ActiveReport()->is_modified());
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
  VTreeNode* jane = JaneWithModel(false);
  ASSERT_NE(jane, nullptr);
  VValdrinViewerDoc& report = *ActiveReport();
  VDataMuscle* rectus = Muscle(jane, "LRectusFemoris");
  ASSERT_NE(rectus, nullptr);
  ChooseOnRow(rectus, kLengthGraph);
  std::vector<VVisualGraphTrace*> traces = Traces(report);
  ASSERT_EQ(traces.size(), 1u);
  const std::vector<double> before = traces[0]->GetSamples().GetValues();
  ASSERT_EQ(SampledFrames(*traces[0]), 101u);

  // The insertion moves from below the knee halfway down the shank.
  std::string model = TextOf(Trial("Jane.qsk"));
  const std::string old_insertion = "INSERTION-POSITION=\"0.04 0 0.33 \"";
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

// Graphs of a muscle on tabs of one pane, the last one in front: loaded again with the muscle's
// insertion moved, every graph takes in its new curve, the hidden ones too: clicked, each tab
// shows its curve inside its value axis.
TEST_F(TrialModelTest, GraphsOnHiddenTabsTakeInTheirChangedCurves) {
  VTreeNode* jane = JaneWithModel(false);
  ASSERT_NE(jane, nullptr);
  VValdrinViewerDoc& report = *ActiveReport();
  VDataMuscle* rectus = Muscle(jane, "LRectusFemoris");
  ASSERT_NE(rectus, nullptr);
  for (uint32_t graph : {kLengthGraph, kVelocityGraph, kForceGraph}) ChooseOnRow(rectus, graph);
  ASSERT_EQ(Traces(report).size(), 3u);

  VVisualSelectionBar* bar = LoadChangedModel(jane, report, "INSERTION-POSITION=\"0.04 0 0.33 \"",
                                              "INSERTION-POSITION=\"0.04 0 0.19 \"");
  ASSERT_NE(bar, nullptr);
  VViewGraph* view = GraphOf(report);
  for (size_t tab = 0; tab < 3; ++tab) {
    SCOPED_TRACE(tab);
    Traces(report);  // drawn, which lays out the tabs
    ASSERT_EQ(bar->GetTabRects().size(), 3u);
    const plat::Rect& rect = bar->GetTabRects()[tab];
    Input().click(view->handle(), {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    size_t shown = 0;
    for (const VVisualGraphTrace* trace : Traces(report)) {
      if (!trace->IsVisible()) continue;
      ++shown;
      const VGraphSpan& axis = trace->GetSamples().GetValueAxis();
      const VGraphSpan& values = trace->GetSamples().GetValueRange();
      EXPECT_TRUE(InsideAxis(*trace)) << "axis " << axis.minimum << " .. " << axis.maximum
                                      << ", values " << values.minimum << " .. " << values.maximum;
    }
    EXPECT_EQ(shown, 1u);
  }
}

// A force graph behind a length graph of the same muscle, the model loaded again with the muscle
// made stronger: clicked, the force tab draws the new forces, the same as a new force graph of the
// muscle, and its value ruler is drawn with the labels of the axis the curve is drawn on.
TEST_F(TrialModelTest, AForceGraphBehindAnotherTabIsLabelledForAStrongerMuscle) {
  VTreeNode* jane = JaneWithModel(false);
  ASSERT_NE(jane, nullptr);
  VValdrinViewerDoc& report = *ActiveReport();
  VDataMuscle* rectus = Muscle(jane, "LRectusFemoris");
  ASSERT_NE(rectus, nullptr);
  for (uint32_t graph : {kForceGraph, kLengthGraph}) ChooseOnRow(rectus, graph);
  ASSERT_EQ(Traces(report).size(), 2u);

  VVisualSelectionBar* bar = LoadChangedModel(
      jane, report, "NAME=\"LRectusFemoris\" MUSCLE-MODEL=\"Generic\" MAX-FORCE=\"1169\"",
      "NAME=\"LRectusFemoris\" MUSCLE-MODEL=\"Generic\" MAX-FORCE=\"4000\"");
  ASSERT_NE(bar, nullptr);
  VViewGraph* view = GraphOf(report);
  // The pane's value ruler: the vertical one that is not a graph trace's.
  std::vector<VVisualRuler*> rulers;
  CollectOfKind(view->GetRoot(), rulers);
  VVisualRuler* value_ruler = nullptr;
  for (VVisualRuler* ruler : rulers) {
    if (!ruler->IsHorizontal() && !dynamic_cast<VVisualGraphTraceRuler*>(ruler))
      value_ruler = ruler;
  }
  ASSERT_NE(value_ruler, nullptr);

  Traces(report);  // drawn, which lays out the tabs
  ASSERT_EQ(bar->GetTabRects().size(), 2u);
  const plat::Rect& rect = bar->GetTabRects()[0];
  Input().click(view->handle(), {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  plat::ui::update_window(view->handle());
  std::vector<VVisualGraphTrace*> traces;
  CollectOfKind(view->GetRootVisual(), traces);
  ASSERT_EQ(traces.size(), 2u);
  const VVisualGraphTrace& force = *traces[0];
  ASSERT_TRUE(force.IsVisible());
  const VGraphSpan& axis = force.GetSamples().GetValueAxis();
  const VGraphSpan& values = force.GetSamples().GetValueRange();
  EXPECT_TRUE(InsideAxis(force)) << axis.minimum << " .. " << axis.maximum << ", values "
                                 << values.minimum << " .. " << values.maximum;
  // The labels drawn run over the axis the curve is drawn on, not over the old one.
  const std::vector<double>& labels = value_ruler->GetTicks().major_values;
  ASSERT_GE(labels.size(), 2u);
  const auto [lowest, highest] = std::minmax_element(labels.begin(), labels.end());
  EXPECT_GE(*highest - *lowest, 0.5 * (axis.maximum - axis.minimum))
      << "labels " << *lowest << " .. " << *highest << " on an axis " << axis.minimum << " .. "
      << axis.maximum;

  ChooseOnRow(Muscle(jane, "LRectusFemoris"), kForceGraph);
  traces = Traces(report);
  ASSERT_EQ(traces.size(), 3u);
  const std::vector<double>& fresh = traces[2]->GetSamples().GetValues();
  const std::vector<double>& shown = traces[0]->GetSamples().GetValues();
  ASSERT_EQ(fresh.size(), shown.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    if (!std::isnan(fresh[i])) {
      EXPECT_DOUBLE_EQ(shown[i], fresh[i]) << i;
    }
  }
}

// One model on one trial gives one curve: the rectus femoris's length over the walk is the
// same whether the model is loaded and scaled for the first time or again over itself, and at
// no frame shorter than the straight line from its origin to its insertion.
TEST_F(TrialModelTest, OneModelOnOneTrialGivesOneCurve) {
  VTreeNode* jane = JaneWithModel(true);
  ASSERT_NE(jane, nullptr);
  ASSERT_TRUE(prompts().verify());
  VDataMuscle* rectus = Muscle(jane, "LRectusFemoris");
  ASSERT_NE(rectus, nullptr);
  const auto lengths = [&] {
    std::vector<double> out;
    VDataFunctionMuscleLength length;
    for (int32_t frame = 1; frame <= 101; ++frame) {
      const VType* value = length.Evaluate(*rectus, frame, false);
      out.push_back(value && value->IsSet() ? value->AsVDouble().GetValue() : -1.0);
      const VMusclePointArray path = rectus->GetValueAt(frame).AsVMusclePointArray();
      const std::vector<VMusclePointType>& points = path.GetPoints();
      if (points.size() < 2) continue;
      const C3Vector a = points.front().GetVector();
      const C3Vector b = points.back().GetVector();
      const double straight = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                        (b.z - a.z) * (b.z - a.z));
      EXPECT_GE(out.back(), straight - 1e-9) << "frame " << frame;
    }
    return out;
  };
  const std::vector<double> first = lengths();
  LoadModel(jane, 2, true);
  ASSERT_TRUE(prompts().verify());
  const std::vector<double> again = lengths();
  ASSERT_EQ(first.size(), again.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_DOUBLE_EQ(first[i], again[i]) << i;
}

// The hip-flexion moment arm of the rectus femoris on the model scaled to the walk has a value at
// every frame; where the muscle runs straight, the arm that the walk's geometry gives (from the
// muscle's origin on the pelvis to its insertion on the shank, about the hip's flexion axis).
// Loaded and scaled again with the origin moved forward, the open graph draws the new arm, as a new
// graph of it does.
TEST_F(TrialModelTest, TheHipMomentArmOfTheScaledModelSpansTheCycle) {
  VTreeNode* jane = JaneWithModel(true);
  ASSERT_NE(jane, nullptr);
  VValdrinViewerDoc& report = *ActiveReport();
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
  } expected[] = {{0, -0.06477}, {25, -0.04833}, {50, -0.02531}, {90, -0.06233}};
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

// The walker's rectus femoris runs over a cylinder at the knee (on the thigh, along the knee's
// axis) while the knee bends in swing, and straight past it in stance. Scaled to the walk, its
// length, velocity, force, and its moment arms and moments about the knee and the hip's flexion,
// each graphed from its row, have a value at every frame, through each switch between the two.
// While it wraps, its knee arm is the cylinder's radius (the path leaves the cylinder along a
// tangent, and the knee lies on the cylinder's axis), and the length changes smoothly.
TEST_F(TrialModelTest, TheRectusFemorisOverTheKneeHasValuesAtEveryFrame) {
  VTreeNode* jane = JaneWithModel(true);
  ASSERT_NE(jane, nullptr);
  VValdrinViewerDoc& report = *ActiveReport();
  ASSERT_TRUE(prompts().verify());
  VDataMuscle* rectus = Muscle(jane, "LRectusFemoris");
  ASSERT_NE(rectus, nullptr);
  for (uint32_t graph : {kLengthGraph, kVelocityGraph, kForceGraph, kKneeArmGraph,
                         kHipFlexionArmGraph, kKneeMomentGraph, kHipFlexionMomentGraph}) {
    ChooseOnRow(rectus, graph);
    ASSERT_TRUE(prompts().verify()) << graph;
  }
  const std::vector<VVisualGraphTrace*> traces = Traces(report);
  ASSERT_EQ(traces.size(), 7u);
  const VVisualGraphTrace* length = nullptr;
  const VVisualGraphTrace* force = nullptr;
  const VVisualGraphTrace* knee_arm = nullptr;
  size_t velocities = 0;
  size_t moments = 0;
  for (const VVisualGraphTrace* trace : traces) {
    VDataFunctionBase* function = trace->GetFunction();
    std::string code;
    if (auto* known = dynamic_cast<VDataFunction*>(function)) known->GetTypeCode(code);
    SCOPED_TRACE(code);
    EXPECT_EQ(trace->GetSamples().GetValues().size(), 101u);
    EXPECT_EQ(SampledFrames(*trace), 101u) << "a value at every frame";
    EXPECT_TRUE(InsideAxis(*trace));
    if (dynamic_cast<VDataFunctionMuscleLength*>(function)) length = trace;
    if (dynamic_cast<VDataFunctionMuscleForce*>(function)) force = trace;
    velocities += dynamic_cast<VDataFunctionMuscleVelocity*>(function) ? 1 : 0;
    moments += dynamic_cast<VDataFunctionMuscleMoment*>(function) ? 1 : 0;
    auto* arm = dynamic_cast<VDataFunctionMuscleMomentArm*>(function);
    if (arm && arm->GetJoint() && arm->GetJoint()->GetParent()->GetDisplayName() == "LTibia")
      knee_arm = trace;
  }
  ASSERT_NE(length, nullptr);
  ASSERT_NE(force, nullptr);
  ASSERT_NE(knee_arm, nullptr);
  EXPECT_EQ(velocities, 1u);
  EXPECT_EQ(moments, 2u);

  // The frames at which the path holds the cylinder's contact points, named after the thigh.
  std::vector<bool> wrapped;
  for (int32_t frame = 1; frame <= 101; ++frame) {
    const VMusclePointArray path = rectus->GetValueAt(frame).AsVMusclePointArray();
    bool on_thigh = false;
    for (const VMusclePointType& point : path.GetPoints()) on_thigh |= point.GetName() == "LFemur";
    wrapped.push_back(on_thigh);
  }
  size_t in_stance = 0;
  size_t in_swing = 0;
  for (size_t i = 0; i < wrapped.size(); ++i) (i < 55 ? in_stance : in_swing) += wrapped[i];
  EXPECT_EQ(in_stance, 0u) << "straight past the knee in stance";
  EXPECT_GT(in_swing, 10u) << "over the cylinder while the knee bends in swing";

  const std::vector<double>& lengths = length->GetSamples().GetValues();
  const std::vector<double>& arms = knee_arm->GetSamples().GetValues();
  const std::vector<double>& forces = force->GetSamples().GetValues();
  for (size_t i = 0; i < wrapped.size(); ++i) {
    SCOPED_TRACE(i);
    if (wrapped[i]) {
      EXPECT_NEAR(arms[i], -0.022, 1e-5);
    } else {
      EXPECT_LT(arms[i], -0.022) << "a straight path passes outside the cylinder";
    }
    // Half a metre of muscle, moving by less than 5 mm a frame; a muscle pulls.
    EXPECT_GT(lengths[i], 0.5);
    EXPECT_LT(lengths[i], 0.6);
    if (i > 0) {
      EXPECT_LT(std::fabs(lengths[i] - lengths[i - 1]), 0.005);
    }
    EXPECT_GT(forces[i], 0.0);
  }
}

// A model file the program refuses, loaded onto the walker whose scaled model has graphs open:
// the parse log names what is wrong and the line of the file that holds it, and the report is
// as it was: the same muscles with their wrap objects, every graph with its curve. Each file is
// her own file with one fault: a segment inside itself, a muscle on a segment she lacks, a
// cylinder without its radius, and a radius no double holds.
TEST_F(TrialModelTest, ARefusedModelFileLeavesTheReportAsItWas) {
  VTreeNode* jane = JaneWithModel(true);
  ASSERT_NE(jane, nullptr);
  ASSERT_TRUE(prompts().verify());
  VValdrinViewerDoc& report = *ActiveReport();
  std::vector<VDataMuscle*> muscles;
  for (const char* name : {"LRectusFemoris", "LGluteusMaximus", "LBicepsFemoris"}) {
    muscles.push_back(Muscle(jane, name));
    ASSERT_NE(muscles.back(), nullptr) << name;
    ChooseOnRow(muscles.back(), kLengthGraph);
    ChooseOnRow(muscles.back(), kForceGraph);
  }
  const std::vector<VDataWrapObject*> wraps = muscles[0]->GetWrapObjects();
  ASSERT_EQ(wraps.size(), 1u);
  std::vector<VVisualGraphTrace*> traces = Traces(report);
  ASSERT_EQ(traces.size(), 6u);
  std::vector<std::vector<double>> curves;
  for (const VVisualGraphTrace* trace : traces) curves.push_back(trace->GetSamples().GetValues());

  const std::string model = TextOf(Trial("Jane.qsk"));
  const std::string gluteus = "INSERTION-SEGMENT=\"LFemur\" INSERTION-POSITION=\"-0.02 0 0.32 \"";
  const struct {
    std::string text;     // the faulty file
    std::string faulty;   // the text of the element at fault
    std::string message;  // what the log says of it
    int questions;        // the "Replace ...?" asked before it is read
  } refused[] = {
      {Replaced(model, "<JointHinge AXIS=\"0 1 0 \"/>\n          </Segment>",
                "<JointHinge AXIS=\"0 1 0 \"/>\n<Segment NAME=\"LFoot\" SIZE=\"20\"><JointHinge "
                "AXIS=\"0 1 0 \"/></Segment>\n          </Segment>"),
       "<Segment NAME=\"LFoot\" SIZE=\"20\"",
       "Element Segment attribute NAME has non unique IDREF value 'LFoot'", 2},
      {Replaced(model, gluteus, "INSERTION-SEGMENT=\"LHumerus\" INSERTION-POSITION=\"0 0 0 \""),
       "NAME=\"LGluteusMaximus\"",
       "Element Muscle attribute INSERTION-SEGMENT refers to unidentified IDREF 'LHumerus'", 2},
      {Replaced(model, " RADIUS=\"0.022\"", ""), "<WrapObjectCylinder",
       "Element WrapObjectCylinder must contain attribute RADIUS", 2},
      {Replaced(model, "RADIUS=\"0.022\"", "RADIUS=\"1e308\""), "<WrapObjectCylinder",
       "Element WrapObjectCylinder attribute RADIUS holds a number out of range '1e308'", 0},
  };
  for (const auto& file : refused) {
    SCOPED_TRACE(file.message);
    ASSERT_NE(file.text, model);
    home().write_file("trials/Refused.qsk", file.text);
    ASSERT_TRUE(ClickFolder(jane));
    prompts().expect_file_open().pick_file(Trial("Refused.qsk"));
    for (int i = 0; i < file.questions; ++i)
      prompts().expect_message_box(ids::kModelReplaceFolder).answer(plat::prompt::kAnswerYes);
    prompts().expect_dialog(ids::kDialogParseLog).answer(1);
    Choose(VFileManager::kCommandLoadSubjectModel);
    ASSERT_TRUE(prompts().verify());
    std::string said;
    for (const auto& [field, value] : prompts().transcript().back().dialog_fields) said += value;
    EXPECT_NE(said.find(file.message), std::string::npos) << said;
    const std::string line =
        "Error at line " + std::to_string(LineOf(file.text, file.faulty)) + ", column";
    EXPECT_NE(said.find(line), std::string::npos) << line << " in " << said;

    for (size_t i = 0; i < muscles.size(); ++i)
      EXPECT_EQ(Muscle(jane, muscles[i]->GetDisplayName()), muscles[i]) << i;
    EXPECT_EQ(muscles[0]->GetWrapObjects(), wraps) << "the rectus keeps its cylinder";
    traces = Traces(report);
    ASSERT_EQ(traces.size(), curves.size());
    for (size_t i = 0; i < traces.size(); ++i) {
      EXPECT_EQ(SampledFrames(*traces[i]), 101u) << i;
      const std::vector<double>& values = traces[i]->GetSamples().GetValues();
      ASSERT_EQ(values.size(), curves[i].size());
      for (size_t k = 0; k < values.size(); ++k) EXPECT_DOUBLE_EQ(values[k], curves[i][k]) << k;
    }
  }
}

// Saved with Save Subject Model As, the walker's model scaled to the walk, loaded and scaled to
// the walk again, and saved, is the same file: the knee's place in the thigh (the shank's
// POSITION, which the file gives as a number) keeps the file's value, and the knee's point in
// the shank (its joint's POSITION) is where that place lies in the shank, the same each time.
// The data bar's Scale Kinematic Model on the scaled model says that it is held in its scaled
// form and changes nothing; on a model loaded without scaling it scales it once.
TEST_F(TrialModelTest, AModelScaledAgainToItsTrialComesBackAsItWas) {
  VTreeNode* jane = JaneWithModel(true);
  ASSERT_NE(jane, nullptr);
  ASSERT_TRUE(prompts().verify());
  const auto save_as = [&](const std::string& name) {
    const std::string path = Trial(name.c_str());
    EXPECT_TRUE(ClickFolder(jane));
    prompts().expect_file_save().pick_file(path);
    Choose(VFileManager::kCommandSaveSubjectModelAs);
    EXPECT_TRUE(prompts().verify());
    return TextOf(path);
  };
  const auto load = [&](const std::string& name, bool scale) {
    ASSERT_TRUE(ClickFolder(jane));
    prompts().expect_file_open().pick_file(Trial(name.c_str()));
    for (int i = 0; i < 2; ++i)
      prompts().expect_message_box(ids::kModelReplaceFolder).answer(plat::prompt::kAnswerYes);
    prompts()
        .expect_message_box(ids::kModelScaleQuestion)
        .answer(scale ? plat::prompt::kAnswerYes : plat::prompt::kAnswerNo);
    Choose(VFileManager::kCommandLoadSubjectModel);
    ASSERT_TRUE(prompts().verify());
  };
  const auto scale_on_bar = [&](bool refused) {
    if (refused) prompts().expect_dialog(ids::kDialogParseLog).answer(1);
    ChooseOnFolder(jane->FindNodeOfType(et::kSkeleton), VTreeNode::kCommandScaleKinematicModel);
    ASSERT_TRUE(prompts().verify());
    if (!refused) return;
    std::string said;
    for (const auto& [field, value] : prompts().transcript().back().dialog_fields) said += value;
    EXPECT_NE(said.find("The kinematic model is held in its scaled form and is not scaled again."),
              std::string::npos)
        << said;
  };

  const std::string original = TextOf(Trial("Jane.qsk"));
  const std::string first = save_as("first.qsk");
  scale_on_bar(true);
  EXPECT_EQ(save_as("unchanged.qsk"), first) << "a refused scaling changes nothing";
  load("first.qsk", true);
  const std::string second = save_as("second.qsk");
  load("second.qsk", true);
  const std::string third = save_as("third.qsk");
  for (const std::string segment : {"LTibia", "RTibia", "LFemur", "RFemur", "LFoot"}) {
    SCOPED_TRACE(segment);
    EXPECT_EQ(AttributeOf(first, segment, "POSITION"), AttributeOf(second, segment, "POSITION"));
    EXPECT_EQ(AttributeOf(second, segment, "POSITION"), AttributeOf(third, segment, "POSITION"));
  }
  const auto skeleton = [](const std::string& model) {
    return model.substr(0, model.find("</Skeleton>"));
  };
  EXPECT_EQ(skeleton(second), skeleton(third));
  EXPECT_EQ(AttributeOf(first, "LTibia", "POSITION"), "0 0 0");
  EXPECT_EQ(AttributeOf(original, "LFemur", "POSITION"), AttributeOf(third, "LFemur", "POSITION"));

  // Loaded without scaling: the data bar's command scales it, once, to the same skeleton.
  load("third.qsk", false);
  scale_on_bar(false);
  EXPECT_EQ(skeleton(save_as("fourth.qsk")), skeleton(third));
  scale_on_bar(true);
}

// One parameter drives the sizes of both thighs, the right one named first in the file. Scaled
// to the walk, the parameter takes the size of the thigh bound last (the left), as the file
// orders them, on every load, whatever the order of the two segments in memory.
TEST_F(TrialModelTest, AParameterOfTwoSegmentsTakesTheLastBoundSize) {
  std::string model = TextOf(Trial("Jane.qsk"));
  const size_t left = model.find("      <Segment NAME=\"LFemur\"");
  const size_t right = model.find("      <Segment NAME=\"RFemur\"");
  const size_t end = model.find("    </Segment>\n  </Skeleton>");
  ASSERT_LT(left, right);
  ASSERT_LT(right, end);
  model = model.substr(0, left) + model.substr(right, end - right) +
          model.substr(left, right - left) + model.substr(end);
  for (const std::string side : {"L", "R"}) {
    const std::string size = "SIZE=\"" + side + "FemurLength\"";
    const size_t at = model.find(size);
    ASSERT_NE(at, std::string::npos) << size;
    model.replace(at, size.size(), "SIZE=\"FemurLength\"");
  }
  const std::string parameters = "<Parameters>";
  model.insert(model.find(parameters) + parameters.size(),
               "\n    <Parameter NAME=\"FemurLength\" VALUE=\"420\"/>");
  home().write_file("trials/Jane.qsk", model);

  StartAuthoring();
  ASSERT_NE(OpenReportWithGraph(report_folder_), nullptr);
  VTreeNode* jane = ImportWalkWithMarkerSet(*ActiveReport());
  ASSERT_NE(jane, nullptr);
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    LoadModel(jane, load == 0 ? 1 : 2, true);
    ASSERT_TRUE(prompts().verify());
    VTreeNode* parameters = FolderAt(jane, {"Subject Parameters"});
    ASSERT_NE(parameters, nullptr);
    auto* length = dynamic_cast<VDataParameter*>(parameters->FindData("FemurLength", false, false));
    ASSERT_NE(length, nullptr);
    const double left_size = Segment(jane, "LFemur")->GetSizeRef().GetMean();
    const double right_size = Segment(jane, "RFemur")->GetSizeRef().GetMean();
    ASSERT_NE(left_size, right_size) << "the two thighs' fits differ in their last bits";
    EXPECT_EQ(length->GetValue(), left_size);
  }
}

}  // namespace
}  // namespace databar::test
