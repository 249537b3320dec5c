// The workspace's picked centre of mass in the running authoring program: a marker-based centre
// of mass made by "Set Mass" on picked markers of the C3D sample, shown in the pane and picked for
// its distance from the origin and its components, plotted in the report's graph pane from the
// workspace's pop-up menu; and the main frame's commands reaching the focused workspace pane.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "datamodel/VDouble.h"
#include "derived/VDataFunctionGetComponent.h"
#include "derived/VDataFunctionMagnitude.h"
#include "platform/ui/Focus.h"
#include "resources/strings/ShellStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/VVisualS3dMassCentre.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;
namespace ids = resources::ids;

class WorkspaceKindsMeasureTest : public WorkspacePickFixture {
 protected:
  // Ctrl-clicks over the picture until a visual of the kind joins the selection; a click that
  // picks another kind is undone. The visual picked, or null.
  // Ctrl-clicks the coloured points of the picture (not the black ground, the blue floor or the
  // grey markers) until a visual of the kind joins the selection; a click that picks another
  // kind is undone. The visual picked, or null.
  template <typename T>
  T* PickKind(VViewWorkspace& view, const std::string& name) {
    auto picture = Picture(view, name);
    std::vector<plat::Point> tried;
    for (int32_t y = 0; y < picture->height(); ++y) {
      for (int32_t x = 0; x < picture->width(); ++x) {
        const uint32_t colour = picture->pixel(x, y);
        const int r = static_cast<int>((colour >> 16) & 0xFF);
        const int g = static_cast<int>((colour >> 8) & 0xFF);
        const int b = static_cast<int>(colour & 0xFF);
        const int high = std::max({r, g, b});
        const int low = std::min({r, g, b});
        const bool floor = r < 0x40 && g < 0x40;
        if (high < 0x40 || high - low < 0x40 || floor) continue;
        const bool near = std::any_of(tried.begin(), tried.end(), [&](plat::Point p) {
          return std::abs(p.x - x) < 4 && std::abs(p.y - y) < 4;
        });
        if (near) continue;
        tried.push_back({x, y});
        const size_t before = view.GetSelection().size();
        Click(view, {x, y}, plat::ui::mk::kControl);
        const std::vector<VVisualS3d*>& now = view.GetSelection();
        if (now.size() > before) {
          if (auto* found = dynamic_cast<T*>(now.back())) return found;
          Click(view, {x, y}, plat::ui::mk::kControl);
        } else if (now.size() < before) {
          Click(view, {x, y}, plat::ui::mk::kControl);
        }
      }
    }
    return nullptr;
  }
};

TEST_F(WorkspaceKindsMeasureTest, APickedCentreOfMassGivesItsDistanceFromOriginAndComponents) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  // "Set Mass" on two picked markers makes the markers' centre of mass in their folder.
  const std::vector<VVisualS3dMarker*> m = PickMarkers(*view, 2);
  ASSERT_EQ(m.size(), 2u);
  Choose(*view, ids::kWorkspaceSetMass, [&] {
    prompts()
        .expect_dialog(152)
        .set_field(std::to_string(ids::kEnterTextEditControl), "2")
        .answer(plat::prompt::kDialogOk);
  });
  VData* centre = markers_->FindDataOfType(element_type::kMarkerCoM);
  ASSERT_NE(centre, nullptr);
  // A double click on the centre's row in the data bar shows it in the same pane.
  ASSERT_EQ(ShowObject(*report_, centre), view);
  std::vector<VVisualS3dSimpleCOM*> shown;
  CollectVisuals(view->GetRoot(), shown);
  ASSERT_EQ(shown.size(), 1u);

  Click(*view, {1, 1}, 0);
  Command(*view, VViewWorkspace::kCommandAlignZ);
  VVisualS3dSimpleCOM* picked = PickKind<VVisualS3dSimpleCOM>(*view, "workspace-pick-centre");
  ASSERT_EQ(picked, shown[0]);
  Choose(*view, ids::kWorkspaceDistanceFromOrigin);
  Choose(*view, ids::kWorkspaceShowComponents);
  const std::vector<VVisualGraphTrace*> traces = GraphTraces();
  ASSERT_EQ(traces.size(), 4u);
  for (VVisualGraphTrace* trace : traces) EXPECT_EQ(trace->GetData(), centre);
  EXPECT_NE(dynamic_cast<VDataFunctionMagnitude*>(traces[0]->GetFunction()), nullptr);
  for (size_t i = 1; i < 4; ++i)
    EXPECT_NE(dynamic_cast<VDataFunctionGetComponent*>(traces[i]->GetFunction()), nullptr);
}

TEST_F(WorkspaceKindsMeasureTest, TheMainFramesCommandsReachTheFocusedWorkspace) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  VMainFrame* main = app_->GetMainFrame();
  ASSERT_NE(main, nullptr);
  TakeKeyboard(*view);
  ASSERT_TRUE(view->IsPerspective());
  CommandFromMenuBar(*view, VViewWorkspace::kCommandPerspective);
  EXPECT_FALSE(view->IsPerspective());
  CommandFromMenuBar(*view, ids::kWorkspaceOverlayMode);
  EXPECT_TRUE(view->IsOverlayMode());
}

}  // namespace
