// The 3-D visuals' commands where a person meets them: in the running authoring program, a C3D
// trial with force plates imported through its file manager and shown in a workspace pane, the
// menu a right click on the pane opens holds the selected visual's items and the pane's Hide
// Objects kinds, and the command chosen there reaches the visuals.

#include <gtest/gtest.h>

#include <cstdint>
#include <source_location>
#include <vector>

#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/testkit/MenuChoice.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/strings/WorkspaceKindStrings.h"
#include "scene3d/S3dSingleton.h"
#include "scene3d/VVisualS3d.h"
#include "scene3d/VVisualS3dForceplate.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dTrace.h"
#include "shell/VReportFrame.h"
#include "shell/testing/ReportAppFixture.h"
#include "workspace/VViewWorkspace.h"

namespace {

namespace ids = resources::ids;

template <typename T>
void VisualsOf(VVisual* visual, std::vector<T*>& out) {
  if (auto* found = dynamic_cast<T*>(visual)) out.push_back(found);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) VisualsOf(visual->ChildAt(i), out);
}

class PaneMenuTest : public ReportAppFixture {
 protected:
  // The sample trial's folder of that type shown in a workspace pane of a new report.
  VViewWorkspace* Show(uint32_t folder_type) {
    VValdrinViewerDoc* report = NewReport("Pane");
    if (report == nullptr || report->GetFrame() == nullptr) return nullptr;
    VTreeNode* trial = ImportTrial();
    VTreeNode* folder = trial ? Find(trial, folder_type) : nullptr;
    if (folder == nullptr ||
        !report->GetFrame()->VisualiseData(folder, VVisualTarget::kKindWorkspace))
      return nullptr;
    for (plat::fw::View* view : report->views()) {
      if (auto* pane = dynamic_cast<VViewWorkspace*>(view)) {
        ShowUpwards(pane->handle());
        plat::ui::pump_pending();
        return pane;
      }
    }
    return nullptr;
  }
  static VTreeNode* Find(VTreeNode* folder, uint32_t type) {
    if (folder->GetElementType() == type) return folder;
    for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
      if (VTreeNode* found = Find(folder->GetChild(i), type)) return found;
    }
    return nullptr;
  }
  // A corner of the pane, where no visual lies.
  static plat::Point Corner() { return {4, 4}; }
  // The command chosen in the menu a right click on the pane opens.
  void Choose(VViewWorkspace& pane, uint32_t command,
              std::source_location where = std::source_location::current()) {
    plat::testkit::ChooseAt(Input(), prompts(), pane.handle(), Corner(), command, where);
    plat::ui::pump_pending();
  }
  plat::menu::MenuSnapshot MenuOf(VViewWorkspace& pane) {
    return plat::testkit::MenuAt(Input(), prompts(), pane.handle(), Corner());
  }
};

TEST_F(PaneMenuTest, ThePlatesFansAndArrowsAreShownAndHiddenFromThePanesMenu) {
  VViewWorkspace* pane = Show(element_type::kForcePlates);
  ASSERT_NE(pane, nullptr);
  std::vector<VVisualS3dForceplate*> plates;
  std::vector<VVisualS3dButterfly*> fans;
  std::vector<VVisualS3dForceVector*> arrows;
  VisualsOf(pane->GetRoot(), plates);
  VisualsOf(pane->GetRoot(), fans);
  VisualsOf(pane->GetRoot(), arrows);
  ASSERT_EQ(plates.size(), 2u);
  ASSERT_EQ(fans.size(), 2u);
  ASSERT_EQ(arrows.size(), 2u);

  // No plate selected: the menu offers the plates' kind to hide, and no plate's toggles.
  plat::menu::MenuSnapshot menu = MenuOf(*pane);
  EXPECT_EQ(menu.find(ids::kForcePlateCommandButterfly), nullptr) << menu.to_string();
  EXPECT_NE(menu.find_text("Hide Objects"), nullptr) << menu.to_string();

  // The first plate selected: its menu toggles its fan and arrow, not the other plate's.
  plates[0]->SetSelected(1);
  menu = MenuOf(*pane);
  ASSERT_NE(menu.find(ids::kForcePlateCommandButterfly), nullptr) << menu.to_string();
  EXPECT_TRUE(menu.find(ids::kForcePlateCommandButterfly)->is_checked()) << "its fan shows";
  Choose(*pane, ids::kForcePlateCommandButterfly);
  EXPECT_FALSE(fans[0]->IsShown());
  EXPECT_TRUE(fans[1]->IsShown());
  Choose(*pane, ids::kForcePlateCommandShowButterflies);
  EXPECT_TRUE(fans[0]->IsShown());
  Choose(*pane, ids::kForcePlateCommandHideForceVectors);
  EXPECT_FALSE(arrows[0]->IsVisible());
  EXPECT_TRUE(arrows[1]->IsVisible());
  Choose(*pane, ids::kForcePlateCommandShowForceVectors);
  EXPECT_TRUE(arrows[0]->IsVisible());
  plates[0]->SetSelected(0);

  // Hide Objects > Force Vectors hides every plate's arrow, and again shows them.
  const uint32_t kind = arrows[0]->GetKindNameId();
  ASSERT_NE(kind, 0u);
  Choose(*pane, kind);
  EXPECT_FALSE(arrows[0]->IsVisible());
  EXPECT_FALSE(arrows[1]->IsVisible());
  EXPECT_TRUE(fans[0]->IsShown()) << "the fans are a kind of their own";
  menu = MenuOf(*pane);
  ASSERT_NE(menu.find(kind), nullptr) << menu.to_string();
  EXPECT_TRUE(menu.find(kind)->is_checked()) << "a hidden kind is checked";
  Choose(*pane, kind);
  EXPECT_TRUE(arrows[0]->IsVisible());
  EXPECT_TRUE(arrows[1]->IsVisible());
}

TEST_F(PaneMenuTest, ASelectedSticksObjectMenuTracesItCarriesTheCameraAndRemovesIt) {
  VViewWorkspace* pane = Show(element_type::kTrajectories);
  ASSERT_NE(pane, nullptr);
  std::vector<VVisualS3dMarker*> markers;
  VisualsOf(pane->GetRoot(), markers);
  ASSERT_GE(markers.size(), 2u);
  // A marker's Object menu offers no trace: a stick between two markers is traced.
  markers[0]->SetSelected(1);
  plat::menu::MenuSnapshot menu = MenuOf(*pane);
  ASSERT_NE(menu.find(VVisualS3d::kCommandTrace), nullptr) << menu.to_string();
  EXPECT_FALSE(menu.can_choose(VVisualS3d::kCommandTrace));
  markers[0]->SetSelected(0);
  auto* subject = dynamic_cast<VVisualS3d*>(markers[0]->GetParentVisual());
  ASSERT_NE(subject, nullptr);
  auto* stick = new VVisualS3dStick(markers[0]->GetData(), markers[1]->GetData(), 0);
  subject->AddChild(stick);
  stick->Release();
  pane->GetRoot()->AttachToScene(pane->GetScene());

  stick->SetSelected(1);
  Choose(*pane, VVisualS3d::kCommandTrace);
  std::vector<VVisualS3dTrace*> traces;
  VisualsOf(stick, traces);
  ASSERT_EQ(traces.size(), 1u) << "Trace adds the stick's trace";
  Choose(*pane, VVisualS3d::kCommandTrace);
  traces.clear();
  VisualsOf(stick, traces);
  EXPECT_TRUE(traces.empty()) << "Trace again takes it away";

  // Attach Camera makes the stick carry the camera; Remove takes it out of the picture, and the
  // camera with it.
  Choose(*pane, VVisualS3d::kCommandAttachCamera);
  EXPECT_EQ(pane->GetRoot()->GetCameraVisual(), stick);
  Choose(*pane, VVisualS3d::kCommandRemove);
  EXPECT_TRUE(stick->IsRemoved());
  EXPECT_EQ(pane->GetRoot()->GetCameraVisual(), nullptr);
}

// The scene holder is counted: the program holds it from its start to its end, and a workspace
// pane that makes its scene holds it too, until the pane goes.
TEST_F(PaneMenuTest, APaneGivesBackItsReferenceToTheSceneHolder) {
  const int32_t before = S3dSingleton::GetReferenceCount();
  ASSERT_GT(before, 0) << "the program holds the scene holder";
  ASSERT_NE(Show(element_type::kForcePlates), nullptr);
  app_->close_all_documents();
  plat::ui::pump_pending();
  EXPECT_EQ(S3dSingleton::GetReferenceCount(), before);
}

}  // namespace
