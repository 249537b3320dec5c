// What the workspace of the running authoring program tells about its objects and where their
// colours go: Shift+click and "Information" show a picked marker's or stick's text in the
// property tip, a second picked object turns it into the note that several are picked, a
// marker's colour reaches the model markers that follow it and a stick's the character's stick
// map, and "Show Trajectory" is checked once the trajectory is shown.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "datamodel/VRef.h"
#include "datamodel/VTreeNodeSubject.h"
#include "datamodel/VVector.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/GraphStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VKinematicCharacter.h"
#include "views/VDlgProperties.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;
namespace ids = resources::ids;

class WorkspaceInformationTest : public WorkspacePickFixture {
 protected:
  const std::string& TipText(VViewWorkspace& view) { return view.GetPropertyTip().GetText(); }

  // The marker's position at its shown frame as the tip writes it, in millimetres.
  static std::string PositionText(const VVector& metres) {
    char text[96];
    std::snprintf(text, sizeof text, "[%2.3f,%2.3f,%2.3f]", metres.x * 1000.0, metres.y * 1000.0,
                  metres.z * 1000.0);
    return text;
  }
};

TEST_F(WorkspaceInformationTest, ShiftClickAndInformationShowThePickedObjectsText) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  const std::vector<VVisualS3dMarker*> m = PickMarkers(*view, 2);
  ASSERT_EQ(m.size(), 2u);

  // Shift+click picks the first marker alone and shows its text beside the mouse.
  Click(*view, where_[m[0]], plat::ui::mk::kShift);
  ASSERT_EQ(view->GetSelection(), (std::vector<VVisualS3d*>{m[0]}));
  const std::string tip = TipText(*view);
  const std::string head = "Marker name: " + m[0]->GetName() + "\r\n";
  EXPECT_EQ(tip.substr(0, head.size()), head) << tip;
  EXPECT_NE(tip.find(m[0]->GetData()->GetDescription()), std::string::npos) << tip;
  const VVector position = m[0]->GetData()->GetValueAt(m[0]->GetFrame()).AsVVector();
  ASSERT_TRUE(position.IsSet());
  EXPECT_NE(tip.find("Value = " + PositionText(position)), std::string::npos) << tip;
  EXPECT_EQ(tip.substr(tip.size() - 3), " mm") << tip;

  // "Information" of the object menu shows the same text.
  view->GetPropertyTip().SetText("");
  Choose(*view, ids::kWorkspaceInformation);
  EXPECT_EQ(TipText(*view), tip);

  // With a second marker picked, the tip says that several are. The tip opens with its corner
  // at the pointer and covers the pane beside it: a Ctrl+click on empty space puts it away and
  // keeps the selection, and the second marker is then Ctrl+Shift+clicked.
  Click(*view, {1, 1}, plat::ui::mk::kControl);
  ASSERT_EQ(view->GetSelection(), (std::vector<VVisualS3d*>{m[0]}));
  Click(*view, where_[m[1]], plat::ui::mk::kControl | plat::ui::mk::kShift);
  ASSERT_EQ(view->GetSelection().size(), 2u);
  EXPECT_EQ(TipText(*view), plat::res::load_string(ids::kMultiplePicking));

  // A stick between them names its two ends and its length vector at the shown frame.
  Choose(*view, ids::kWorkspaceCreateStick);
  std::vector<VVisualS3dStick*> sticks;
  CollectVisuals(view->GetRoot(), sticks);
  ASSERT_EQ(sticks.size(), 1u);
  ClickVisual(*view, *sticks[0], false);
  Choose(*view, ids::kWorkspaceInformation);
  const VVector a = m[0]->GetData()->GetValueAt(sticks[0]->GetFrame()).AsVVector();
  const VVector b = m[1]->GetData()->GetValueAt(sticks[0]->GetFrame()).AsVVector();
  ASSERT_TRUE(a.IsSet() && b.IsSet());
  EXPECT_EQ(TipText(*view),
            "Start Marker:: " + m[0]->GetName() + "\r\nEnd Marker:: " + m[1]->GetName() +
                "\r\nLength = " + PositionText(VVector(b.x - a.x, b.y - a.y, b.z - a.z)) + " mm");
}

TEST_F(WorkspaceInformationTest, ColoursReachTheModelMarkersAndTheStickMap) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  const std::vector<VVisualS3dMarker*> m = PickMarkers(*view, 2);
  ASSERT_EQ(m.size(), 2u);
  const std::string first = m[0]->GetName();
  const std::string second = m[1]->GetName();

  // The trial's subject has a model whose stick map names the pair the other way round, and a
  // model marker that follows the first marker.
  VRef<VTreeNodeSubject> subject = MakeRef<VTreeNodeSubject>();
  subject->SetName("Pat");
  trial_->AddChild(subject.get(), true);
  VRef<VTreeNode> skeleton = MakeRef<VTreeNode>(element_type::kSkeleton);
  subject->AddChild(skeleton.get(), true);
  VRef<VDataCharacter> character = MakeRef<VDataCharacter>();
  character->SetSticks({VMarkerStick(second, first, VVector(10.0, 20.0, 30.0))});
  skeleton->AddData(character.get());
  VRef<VDataMarker> model = MakeRef<VDataMarker>();
  model->SetSource(m[0]->GetData());

  // A stick made on the pair takes the map's colour.
  VVisualS3dStick* made = new VVisualS3dStick(m[0]->GetData(), m[1]->GetData(), 0);
  EXPECT_EQ(made->GetColour(), 0x1E140Au);
  made->Release();
  // "Create Stick" gives the stick the second marker's colour, and the map takes it too.
  Choose(*view, ids::kWorkspaceCreateStick);
  std::vector<VVisualS3dStick*> sticks;
  CollectVisuals(view->GetRoot(), sticks);
  ASSERT_EQ(sticks.size(), 1u);
  const uint32_t second_colour = m[1]->GetColour();
  EXPECT_EQ(sticks[0]->GetColour(), second_colour);
  ASSERT_EQ(character->GetSticks().size(), 1u);
  EXPECT_EQ(character->GetSticks()[0].colour.GetVector(),
            C3Vector(static_cast<double>(second_colour & 0xFF),
                     static_cast<double>((second_colour >> 8) & 0xFF),
                     static_cast<double>(second_colour >> 16)));

  // "Color..." on the stick writes the map's entry.
  ClickVisual(*view, *sticks[0], false);
  Choose(*view, ids::kWorkspaceColour,
         [&] { prompts().expect_color().pick_color(plat::Color{0x00336699}); });
  EXPECT_EQ(sticks[0]->GetColour(), 0x00336699u);
  ASSERT_EQ(character->GetSticks().size(), 1u);
  EXPECT_EQ(character->GetSticks()[0].colour.GetVector(), C3Vector(0x99, 0x66, 0x33));

  // "Color..." on the marker colours the model marker that follows it.
  Click(*view, where_[m[0]], 0);
  ASSERT_EQ(view->GetSelection(), (std::vector<VVisualS3d*>{m[0]}));
  Choose(*view, ids::kWorkspaceColour,
         [&] { prompts().expect_color().pick_color(plat::Color{0x00112233}); });
  VVector colour;
  model->GetColour(colour);
  EXPECT_EQ(colour.GetVector(), C3Vector(0x33, 0x22, 0x11));
  // A marker made again on the same data takes the model marker's colour.
  VVisualS3dMarker* again = new VVisualS3dMarker(m[0]->GetData(), 0);
  EXPECT_EQ(again->GetColour(), 0x00112233u);
  again->Release();
  model->SetSource(nullptr);
}

TEST_F(WorkspaceInformationTest, ShowTrajectoryIsCheckedWhileTheTrajectoryShows) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  const std::vector<VVisualS3dMarker*> m = PickMarkers(*view, 1);
  ASSERT_EQ(m.size(), 1u);
  Choose(*view, VVisualS3d::kCommandShowTrajectory);
  std::vector<VVisualS3dTrajectory*> trajectories;
  CollectVisuals(m[0], trajectories);
  ASSERT_EQ(trajectories.size(), 1u);
  EXPECT_TRUE(m[0]->GetSelected());

  Choose(*view, VVisualS3d::kCommandShowTrajectory);
  const plat::menu::MenuSnapshot& shown = prompts().transcript().back().popup_menu()->menu;
  const plat::menu::MenuSnapshotItem* item = shown.find(VVisualS3d::kCommandShowTrajectory);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->is_checked());
  // Chosen again, the trajectory goes and the mark with it.
  trajectories.clear();
  CollectVisuals(m[0], trajectories);
  EXPECT_TRUE(trajectories.empty());
  Choose(*view, VVisualS3d::kCommandInformation);
  const plat::menu::MenuSnapshotItem* after =
      prompts().transcript().back().popup_menu()->menu.find(VVisualS3d::kCommandShowTrajectory);
  ASSERT_NE(after, nullptr);
  EXPECT_FALSE(after->is_checked());
}

}  // namespace
