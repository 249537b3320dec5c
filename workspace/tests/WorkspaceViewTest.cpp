// The workspace pane inside the running authoring program: a report opened through the
// application, a C3D trial imported with Data > Import File, the trial's markers shown from the
// data bar in a workspace pane made by the report frame, the clock played, the camera and the
// switches worked through the view's commands, mouse and context menu, and the pane's camera and
// visuals kept across a save and reopen and a hyperlink round trip.

#include "platform/fw/Application.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;

class WorkspaceViewTest : public WorkspaceReportFixture {};

TEST_F(WorkspaceViewTest, ATrialsMarkersStandOnTheFloorFollowTheClockAndSurviveReopening) {
  const std::string folder = ReportsFolder() + "/Walk";
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VPanedWndFrame* frame = report->GetFrame();
  ASSERT_NE(frame, nullptr);

  VTreeNode* trial = ImportTrial();
  ASSERT_NE(trial, nullptr);
  VTreeNode* markers = FindFolderOfType(trial, element_type::kTrajectories);
  ASSERT_NE(markers, nullptr);

  // "Show Objects" on the markers' rows in the data bar: the report frame makes the workspace
  // pane for the 3-D kind and shows the markers in it.
  VViewWorkspace* view = ShowObjects(*report, markers);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetScene(), nullptr);
  ASSERT_GT(view->GetWidth(), 50u);
  auto first = Picture(*view, "workspace-markers");

  // One subject visual, named by the trial's path, holds a marker visual per marker.
  ASSERT_EQ(view->GetRoot()->GetChildCount(), 1);
  auto* subject = dynamic_cast<VVisualS3dSubject*>(view->GetRoot()->ChildAt(0));
  ASSERT_NE(subject, nullptr);
  EXPECT_EQ(subject->GetName(), trial->GetPath(false, 0));
  std::vector<VVisualS3dMarker*> shown;
  CollectVisuals(view->GetRoot(), shown);
  ASSERT_GT(shown.size(), 5u);
  int placed = 0;
  for (VVisualS3dMarker* marker : shown) placed += marker->IsPlaced();
  EXPECT_GT(placed, 5);

  // The floor covers every marker in x and y, in whole tiles.
  VBoundingBox bounds;
  view->GetRoot()->GetProperty(VVisualS3d::kPropertyBounds, bounds);
  ASSERT_TRUE(bounds.IsSet());
  VTiledFloor* floor = view->GetFloor();
  ASSERT_NE(floor, nullptr);
  const C3Vector centre = floor->GetTransform().Translation();
  const double half_x = floor->GetCountX() * floor->GetTileSizeX() / 2;
  const double half_y = floor->GetCountY() * floor->GetTileSizeY() / 2;
  EXPECT_LE(centre.x - half_x, bounds.Minimum().x);
  EXPECT_GE(centre.x + half_x, bounds.Maximum().x);
  EXPECT_LE(centre.y - half_y, bounds.Minimum().y);
  EXPECT_GE(centre.y + half_y, bounds.Maximum().y);

  // Something besides the background was drawn.
  const uint32_t background = first->pixel(0, 0);
  int drawn = 0;
  for (int32_t y = 0; y < first->height(); ++y) {
    for (int32_t x = 0; x < first->width(); ++x) drawn += first->pixel(x, y) != background;
  }
  EXPECT_GT(drawn, 100);

  // The clock's range is the trial's; playing moves the markers.
  VValdrinTimeManager* clock = report->GetTimeManager();
  ASSERT_FALSE(clock->GetTimeAllocations().empty());
  VVisualS3dMarker* moving = nullptr;
  C3Vector before;
  for (VVisualS3dMarker* marker : shown) {
    if (marker->GetDrawnPosition(before)) {
      moving = marker;
      break;
    }
  }
  ASSERT_NE(moving, nullptr);
  const int32_t first_frame = moving->GetFrame();
  clock->PlayForward();
  time_->advance(500);
  plat::ui::pump_pending();
  clock->Stop();
  C3Vector after;
  ASSERT_TRUE(moving->GetDrawnPosition(after));
  EXPECT_GT(moving->GetFrame(), first_frame);
  EXPECT_NE(after, before);
  auto played = Picture(*view, "workspace-played");
  int changed = 0;
  for (int32_t y = 0; y < played->height(); ++y) {
    for (int32_t x = 0; x < played->width(); ++x)
      changed += played->pixel(x, y) != first->pixel(x, y);
  }
  EXPECT_GT(changed, 0);

  // A click on a marker selects it; its "Object" menu attaches the camera, which then follows
  // the marker as the clock plays, and removes it, which lets the camera go.
  VVisualS3dMarker* clicked = nullptr;
  const uint32_t floor_pixel = played->pixel(0, 0);
  for (int32_t y = 0; y < played->height() && !clicked; y += 2) {
    for (int32_t x = 0; x < played->width() && !clicked; x += 2) {
      const uint32_t colour = played->pixel(x, y);
      // The markers are lit grey balls; the floor is a line of one hue.
      const bool grey =
          (colour & 0xFF) > 0x40 && ((colour >> 8) & 0xFF) > 0x40 && ((colour >> 16) & 0xFF) > 0x40;
      if (colour == background || colour == floor_pixel || !grey) continue;
      Click(*view, {x, y}, 0);
      if (!view->GetSelection().empty())
        clicked = dynamic_cast<VVisualS3dMarker*>(view->GetSelection().front());
    }
  }
  ASSERT_NE(clicked, nullptr);
  EXPECT_EQ(clicked->GetSelected(), 1);
  const plat::menu::MenuSnapshot object = PaneMenu(*view);
  EXPECT_TRUE(object.can_choose(VVisualS3d::kCommandRemove)) << object.to_string();
  Command(*view, VViewWorkspace::kCommandAttachCamera);
  EXPECT_EQ(view->GetRoot()->GetCameraVisual(), clicked);
  C3Vector carried;
  ASSERT_TRUE(clicked->GetDrawnPosition(carried));
  EXPECT_NEAR(view->GetCamera(0)->GetState().target[0], carried.x, 1e-9);
  clock->PlayForward();
  time_->advance(300);
  plat::ui::pump_pending();
  clock->Stop();
  ASSERT_TRUE(clicked->GetDrawnPosition(carried));
  EXPECT_NEAR(view->GetCamera(0)->GetState().target[0], carried.x, 1e-9);
  ClickVisual(*view, *clicked, false);
  Command(*view, VVisualS3d::kCommandRemove);
  EXPECT_TRUE(clicked->IsRemoved());
  EXPECT_EQ(view->GetRoot()->GetCameraVisual(), nullptr);

  // The mouse orbits (left drag), dollies (right drag) and pans (both buttons).
  CS3dCamera* camera = view->GetCamera(0);
  ASSERT_NE(camera, nullptr);
  const CS3dCameraState start = camera->GetState();
  Input().drag(view->handle(), {40, 40}, {70, 50});
  EXPECT_NE(camera->GetState().yaw, start.yaw);
  const double distance = camera->GetState().distance;
  Input().drag(view->handle(), {40, 40}, {40, 80}, 4, plat::ui::MouseButton::Right);
  EXPECT_NE(camera->GetState().distance, distance);
  const CS3dCameraState before_pan = camera->GetState();
  Input().press(view->handle(), {40, 40});
  Input().press(view->handle(), {40, 40}, plat::ui::MouseButton::Right);
  Input().move(view->handle(), {60, 50});
  Input().move(view->handle(), {80, 60});
  Input().release(view->handle(), {80, 60}, plat::ui::MouseButton::Right);
  Input().release(view->handle(), {80, 60});
  EXPECT_FALSE(before_pan.target[0] == camera->GetState().target[0] &&
               before_pan.target[1] == camera->GetState().target[1] &&
               before_pan.target[2] == camera->GetState().target[2]);

  // Align, turn and the projection through the pane's menu (its Camera pop-up).
  Command(*view, VViewWorkspace::kCommandAlignX);
  EXPECT_DOUBLE_EQ(camera->GetState().yaw, VViewWorkspace::kHalfPi);
  EXPECT_DOUBLE_EQ(camera->GetState().pitch, 0.0);
  Command(*view, VViewWorkspace::kCommandTurn);
  EXPECT_DOUBLE_EQ(camera->GetState().yaw, VViewWorkspace::kHalfPi + VViewWorkspace::kPi);
  Command(*view, VViewWorkspace::kCommandAlignZ);
  EXPECT_DOUBLE_EQ(camera->GetState().pitch, -VViewWorkspace::kHalfPi);
  Command(*view, VViewWorkspace::kCommandAlignY);
  Command(*view, VViewWorkspace::kCommandPerspective);
  EXPECT_FALSE(view->IsPerspective());
  EXPECT_FALSE(camera->IsPerspective());

  // The floor switch is on the view's context menu.
  ChooseAt(*view, {30, 30}, VViewWorkspace::kCommandToggleFloor);
  EXPECT_FALSE(view->IsFloorShown());
  EXPECT_EQ(floor->GetScene(), nullptr);

  // The title shows the root's name, shown and hidden by the pane's Space key; the picture goes
  // to the clipboard from the menu bar.
  view->GetRoot()->SetName("Walking trial");
  TakeKeyboard(*view);
  Input().key(plat::ui::vk::kSpace);
  EXPECT_TRUE(view->IsTitleShown());
  CommandFromMenuBar(*view, VViewWorkspace::kCommandCopy);
  ASSERT_TRUE(plat::ui::open_clipboard(view->handle()));
  EXPECT_TRUE(plat::ui::is_clipboard_format_available(plat::ui::cf::kBitmap));
  plat::ui::close_clipboard();

  // A link to the pane keeps the camera: following it brings the viewpoint back.
  const CS3dCameraState linked = camera->GetState();
  const std::string trial_path = trial->GetPath(false, 0);
  auto link = std::make_unique<VHyperlinkSinglePane>(report, view, false, "", false);
  link->SetAnchorText("Walking");
  const uint32_t link_id = report->GetHyperlinkRegister()->AddToText(std::move(link), true);
  Command(*view, VViewWorkspace::kCommandAlignX);
  report->GetHyperlinkRegister()->FollowById(link_id);
  plat::ui::pump_pending();
  view = FindWorkspace(*report);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCamera(0), nullptr);
  EXPECT_TRUE(SameState(view->GetCamera(0)->GetState(), linked));
  camera = view->GetCamera(0);

  // Saved and opened again: the camera, the switches and the visuals come back.
  const CS3dCameraState saved = camera->GetState();
  const size_t marker_count = shown.size();
  // No text marks the link: the save offers to drop it, and No keeps it.
  prompts().expect_message_box(resources::ids::kRemoveUnmappedLink).answer(plat::prompt::kAnswerNo);
  // File > Save, then File > Close.
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_EQ(report->GetModified(), 0);
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  view = FindWorkspace(*report);
  ASSERT_NE(view, nullptr);
  Picture(*view, "workspace-reopened");
  ASSERT_NE(view->GetCamera(0), nullptr);
  EXPECT_TRUE(SameState(view->GetCamera(0)->GetState(), saved));
  EXPECT_FALSE(view->IsPerspective());
  EXPECT_FALSE(view->IsFloorShown());
  EXPECT_TRUE(view->IsTitleShown());
  ASSERT_EQ(view->GetRoot()->GetChildCount(), 1);
  EXPECT_EQ(view->GetRoot()->ChildAt(0)->GetName(), trial_path);
  std::vector<VVisualS3dMarker*> reopened;
  CollectVisuals(view->GetRoot(), reopened);
  EXPECT_EQ(reopened.size(), marker_count);
  placed = 0;
  for (VVisualS3dMarker* marker : reopened) placed += marker->IsPlaced();
  EXPECT_GT(placed, 5);
}

// White pixels in the strip along the bottom of the pane's client area, around its middle, as the
// desktop shows them: where the pane's title stands.
int32_t TitleStripWhite(VViewWorkspace& view) {
  const std::shared_ptr<plat::gfx::Bitmap> shown = plat::ui::window_surface(view.handle());
  if (!shown) return 0;
  int32_t white = 0;
  const int32_t middle = shown->width() / 2;
  for (int32_t y = std::max(0, shown->height() - 24); y < shown->height(); ++y) {
    for (int32_t x = std::max(0, middle - 80); x < std::min(shown->width(), middle + 80); ++x)
      white += (shown->pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
  }
  return white;
}

TEST_F(WorkspaceViewTest, TheTitleSetOnThePaneShowsAgainWhenTheReportOpens) {
  const std::string folder = ReportsFolder() + "/Titled";
  VValdrinViewerDoc* report = NewReport("Titled");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportTrial();
  ASSERT_NE(trial, nullptr);
  VViewWorkspace* view = ShowObjects(*report, FindFolderOfType(trial, element_type::kTrajectories));
  ASSERT_NE(view, nullptr);
  Picture(*view, "titled-plain");
  EXPECT_EQ(TitleStripWhite(*view), 0);

  // Set View Title... from the pane's menu, the title typed in its dialog: it shows at the bottom.
  prompts()
      .expect_dialog(VVisualTarget::kEnterTextDialog)
      .set_field("1026", "Side view")
      .answer(plat::prompt::kDialogOk);
  ChooseAt(*view, EmptySpot(), VVisualTarget::kCommandSetViewTitle);
  EXPECT_TRUE(view->IsTitleShown());
  plat::ui::pump_pending();
  EXPECT_GT(TitleStripWhite(*view), 10);
  // The pane's menu offers the switch of the title by its own name, checked while it shows; the
  // graphs' normalisation, which shares its key, is not offered on a 3-D pane.
  {
    const plat::menu::MenuSnapshot menu = PaneMenu(*view);
    const plat::menu::MenuSnapshotItem* item = menu.find(VViewWorkspace::kCommandToggleTitle);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text, "Show Title");
    EXPECT_TRUE(item->is_checked());
    EXPECT_EQ(menu.find_text("&Normalize Graph\tSPACE"), nullptr) << menu.to_string();
  }

  // Saved, closed and opened again: the pane shows its title from its first picture on.
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  view = FindWorkspace(*report);
  ASSERT_NE(view, nullptr);
  plat::ui::pump_pending();
  EXPECT_TRUE(view->IsTitleShown());
  EXPECT_EQ(view->GetRoot()->GetName(), "Side view");
  EXPECT_GT(TitleStripWhite(*view), 10);
}

}  // namespace
