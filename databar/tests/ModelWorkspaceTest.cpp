// A subject model built in the running program and shown in the report's workspace pane: a
// virtual marker, a calculated segment and a muscle made with their editors from the data bar's
// menus, shown with "Show Object", edited again from the workspace's own commands, the segments'
// centre of mass built and plotted into the graph pane, and the pane found again with them after
// the report was saved and opened again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VDataExpressionValue.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "derived/VDataFunctionMassCentre.h"
#include "derived/VDataFunctionMuscleLength.h"
#include "drawing/VVisualGraphTrace.h"
#include "graphview/VViewGraph.h"
#include "modeldialogs/VDlgAddVirtMarker.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/menu/Menu.h"
#include "platform/rm3d/Surface.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "resources/ModelBuildingResources.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dMassCentre.h"
#include "scene3d/VVisualS3dMuscle.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/MenuChoice.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataSegment.h"
#include "views/VDlgNonModal.h"
#include "views/VVisualiseData.h"
#include "workspace/VViewWorkspace.h"

namespace databar::test {
namespace {

namespace et = element_type;
namespace ids = resources::ids;

constexpr uint32_t kMuscleLengthAbsolute = 33340;

template <typename T>
void Collect(VVisual* visual, std::vector<T*>& out) {
  if (auto* found = dynamic_cast<T*>(visual)) out.push_back(found);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) Collect(visual->ChildAt(i), out);
}

template <typename T>
T* VisualOf(VVisual* root, const VData* data) {
  std::vector<T*> all;
  Collect(root, all);
  for (T* visual : all) {
    if (visual->GetData() == data) return visual;
  }
  return nullptr;
}

class ModelWorkspaceTest : public DataBarFixture {
 protected:
  // The person opens the folder's menu in the data bar and chooses the command.
  void ChooseOnFolder(VTreeNode* folder, uint32_t command) {
    ASSERT_TRUE(ClickFolder(folder));
    BarCommand(command);
  }
  // The person selects the element's row in the value list and chooses the command from its
  // menu.
  void ChooseOnElement(VData* element, uint32_t command) {
    SelectElement(element);
    BarCommand(command);
  }
  void SelectElement(VData* element) { SelectRows({element}); }
  static VDlgNonModal* OpenEditor() {
    return VDlgNonModal::OpenCount() == 1 ? VDlgNonModal::GetOpen(0) : nullptr;
  }
  static VTreeNode* AddFolder(VTreeNode* parent, const std::string& name, uint32_t type) {
    VRef<VTreeNode> folder = MakeRef<VTreeNode>(name, type);
    parent->AddChild(folder.get(), true);
    return folder.get();
  }
  static VTreeNode* AddSegment(VTreeNode* parent, const std::string& name) {
    VRef<VTreeNodeSegment> folder =
        MakeRef<VTreeNodeSegment>(MakeRef<VDataSegment>(), MakeRef<VDataJoint>());
    folder->SetName(name);
    parent->AddChild(folder.get(), true);
    return folder.get();
  }
  static VViewWorkspace* WorkspaceOf(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* workspace = dynamic_cast<VViewWorkspace*>(view)) {
        ShowUpwards(workspace->handle());
        plat::ui::invalidate_rect(workspace->handle(), nullptr, false);
        plat::ui::update_window(workspace->handle());
        if (const char* keep = std::getenv("KORVATH_PICTURES")) {
          plat::gfx::write_png(*workspace->GetOffscreenSurface()->bitmap(),
                               std::string(keep) + "/model-workspace.png");
        }
        return workspace;
      }
    }
    return nullptr;
  }
  static std::vector<VVisualGraphTrace*> GraphTraces(VValdrinViewerDoc& report) {
    std::vector<VVisualGraphTrace*> traces;
    for (plat::fw::View* view : report.views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) Collect(graph->GetRootVisual(), traces);
    }
    return traces;
  }
  // The person right-clicks the workspace's corner, and chooses the command in the menu that
  // opens, which must offer it.
  void ChooseOnView(VViewWorkspace& view, uint32_t command) {
    shell::testing::ChooseAt(Input(), prompts(), view.handle(), {2, 2}, command);
    plat::ui::pump_pending();
  }
  static void SelectOnly(VViewWorkspace& view, VVisualS3d* visual) {
    view.GetRoot()->DeselectAll();
    visual->SetSelected(1);
  }
};

TEST_F(ModelWorkspaceTest, AModelBuiltWithTheEditorsShowsInTheWorkspaceAndComesBackWithTheReport) {
  StartAuthoring();
  const std::string folder = home().path() + "/reports/ModelPane";
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  // The trial's markers in a subject's folder, with a skeleton of two segments, a muscle set
  // and the calculated data.
  VTreeNode* subject = AddFolder(trial, "Jane", et::kSubjectData);
  VRef<VTreeNode> markers = trial->RemoveChild(trial->FindNodeOfType(et::kTrajectories));
  ASSERT_TRUE(markers);
  subject->AddChild(markers.get(), true);
  VTreeNode* skeleton = AddFolder(subject, "Skeleton", et::kSkeleton);
  VTreeNode* pelvis = AddSegment(skeleton, "Pelvis");
  AddSegment(pelvis, "Femur");
  VTreeNode* muscle_set = AddFolder(subject, "Muscle Set", et::kMuscleSet);
  VTreeNode* calculated = AddFolder(subject, "Calculated", et::kCalculated);
  Bar()->UpdateSource(report, nullptr, true);
  VTreeNode* trajectories = subject->FindNodeOfType(et::kTrajectories);
  ASSERT_NE(trajectories, nullptr);
  ASSERT_GE(trajectories->GetDataCount(), 3);
  const std::string m1 = trajectories->GetData(0)->GetDisplayName();
  const std::string m2 = trajectories->GetData(1)->GetDisplayName();
  const std::string m3 = trajectories->GetData(2)->GetDisplayName();

  // A virtual marker halfway between two markers, and a segment on three.
  ChooseOnFolder(calculated, ids::kCommandAddVirtualMarker);
  ASSERT_NE(OpenEditor(), nullptr);
  {
    plat::dlg::DialogDriver dialog(*OpenEditor());
    ASSERT_TRUE(dialog.set_text(1077, "Mid"));
    ASSERT_TRUE(dialog.set_text(1325, "(" + m1 + " + " + m2 + ") / 2"));
    ASSERT_TRUE(dialog.click(1));
  }
  auto* mid = dynamic_cast<VDataExpressionValue*>(subject->FindData("Mid", false, true));
  ASSERT_NE(mid, nullptr);
  ChooseOnFolder(calculated, ids::kCommandAddSegment);
  ASSERT_NE(OpenEditor(), nullptr);
  {
    plat::dlg::DialogDriver dialog(*OpenEditor());
    ASSERT_TRUE(dialog.set_text(1077, "Pelvis Frame"));
    ASSERT_TRUE(dialog.set_text(1326, m1));
    ASSERT_TRUE(dialog.set_text(1327, m2 + " - " + m1));
    ASSERT_TRUE(dialog.set_text(1328, m3 + " - " + m1));
    ASSERT_TRUE(dialog.click(1));
  }
  auto* frame = dynamic_cast<VDataExpressionValue*>(subject->FindData("Pelvis Frame", false, true));
  ASSERT_NE(frame, nullptr);
  // A muscle from the pelvis to the femur.
  ChooseOnFolder(muscle_set, ids::kCommandAddMuscle);
  ASSERT_NE(OpenEditor(), nullptr);
  {
    plat::dlg::DialogDriver dialog(*OpenEditor());
    ASSERT_TRUE(dialog.set_text(1077, "Rectus"));
    ASSERT_TRUE(dialog.select_text(1347, "Pelvis"));
    ASSERT_TRUE(dialog.select_text(1348, "Femur"));
    ASSERT_TRUE(dialog.click(1));
  }
  auto* muscle = dynamic_cast<VDataMuscle*>(subject->FindData("Rectus", false, true));
  ASSERT_NE(muscle, nullptr);

  // The muscle's menu offers its graphs: a length among them, and per joint it spans the
  // moment-arm items, seven numbers a joint with "All" last.
  SelectElement(muscle);
  const plat::menu::MenuSnapshot menu = BarMenu();
  EXPECT_NE(menu.find(VVisualiseDataGraph::kMomentArmFirst + 6), nullptr) << menu.to_string();
  ChooseOnElement(muscle, kMuscleLengthAbsolute);
  std::vector<VVisualGraphTrace*> traces = GraphTraces(*report);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0]->GetData(), muscle);
  EXPECT_NE(dynamic_cast<VDataFunctionMuscleLength*>(traces[0]->GetFunction()), nullptr);

  // "Show Object" puts each into the report's workspace pane.
  ChooseOnElement(mid, VData::kCommandShowObject);
  ChooseOnElement(frame, VData::kCommandShowObject);
  ChooseOnElement(muscle, VData::kCommandShowObject);
  VViewWorkspace* view = WorkspaceOf(*report);
  ASSERT_NE(view, nullptr);
  VVisualS3dMarker* mid_visual = VisualOf<VVisualS3dMarker>(view->GetRoot(), mid);
  ASSERT_NE(mid_visual, nullptr);
  EXPECT_NE(mid_visual->GetAppearance(), nullptr);
  EXPECT_TRUE(mid_visual->IsPlaced());
  VVisualS3dSegment* frame_visual = VisualOf<VVisualS3dSegment>(view->GetRoot(), frame);
  ASSERT_NE(frame_visual, nullptr);
  EXPECT_NE(dynamic_cast<VVisualS3dDisplaySet*>(frame_visual->GetParentVisual()), nullptr);
  EXPECT_NE(frame_visual->GetAppearance(), nullptr);
  VVisualS3dMuscle* muscle_visual = VisualOf<VVisualS3dMuscle>(view->GetRoot(), muscle);
  ASSERT_NE(muscle_visual, nullptr);

  // "Edit Virtual Point" on the virtual marker's row opens its editor on its expression (the
  // workspace's menu of the selected marker does not offer it), and a selected muscle offers
  // "Edit Muscle" on the workspace's pop-up, which opens the muscle's.
  SelectOnly(*view, mid_visual);
  EXPECT_EQ(shell::testing::ShowMenuAt(Input(), prompts(), view->handle(), {2, 2})
                .find(ids::kWorkspaceEditExpression),
            nullptr);
  ChooseOnElement(mid, ids::kWorkspaceEditExpression);
  ASSERT_NE(OpenEditor(), nullptr);
  {
    plat::dlg::DialogDriver dialog(*OpenEditor());
    EXPECT_EQ(dialog.text(VDlgAddVirtMarker::kExpressionControl), "(" + m1 + " + " + m2 + ") / 2");
    dialog.press_key(plat::ui::vk::kEscape);
  }
  EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);
  SelectOnly(*view, muscle_visual);
  ChooseOnView(*view, ids::kWorkspaceEditMuscle);
  ASSERT_NE(OpenEditor(), nullptr);
  {
    plat::dlg::DialogDriver dialog(*OpenEditor());
    EXPECT_EQ(dialog.text(1077), "Rectus");
    dialog.press_key(plat::ui::vk::kEscape);
  }
  EXPECT_EQ(VDlgNonModal::OpenCount(), 0u);

  // The segment's "Show Center of Mass" over its display set makes a centre of mass beside it,
  // whose "Plot Center of Mass" items put its x into a graph pane.
  SelectOnly(*view, frame_visual);
  ChooseOnView(*view, ids::kWorkspaceShowMassCentreOfSet);
  auto* centre = VisualOf<VVisualS3dMassCentre>(view->GetRoot(), frame);
  ASSERT_NE(centre, nullptr);
  EXPECT_NE(centre->GetAppearance(), nullptr);
  SelectOnly(*view, centre);
  ChooseOnView(*view, ids::kWorkspacePlotMassCentreX);
  traces = GraphTraces(*report);
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[1]->GetData(), frame);
  EXPECT_NE(dynamic_cast<VDataFunctionMassCentre*>(traces[1]->GetFunction()), nullptr);

  // Saved and opened again, the workspace pane shows the marker, the segment and the muscle.
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_FALSE(report->is_modified());
  app_->close_all_documents();
  plat::ui::pump_pending();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  view = WorkspaceOf(*report);
  ASSERT_NE(view, nullptr);
  VTreeNode* root = report->GetRoot();
  auto* read_mid = dynamic_cast<VDataExpressionValue*>(root->FindData("Mid", false, true));
  ASSERT_NE(read_mid, nullptr);
  VVisualS3dMarker* read_visual = VisualOf<VVisualS3dMarker>(view->GetRoot(), read_mid);
  ASSERT_NE(read_visual, nullptr);
  EXPECT_TRUE(read_visual->IsPlaced());
  EXPECT_NE(
      VisualOf<VVisualS3dSegment>(view->GetRoot(), root->FindData("Pelvis Frame", false, true)),
      nullptr);
  EXPECT_NE(VisualOf<VVisualS3dMuscle>(view->GetRoot(), root->FindData("Rectus", false, true)),
            nullptr);
}

}  // namespace
}  // namespace databar::test
