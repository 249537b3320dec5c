// The workspace's editing in the running authoring program: the value dialogs of the selection
// commands and their ranges, the subject moved by dragging, the drawing overlay with its angle
// marks and pop-up, and the geometry behind them (the angle between two drawn lines, the factors
// of a segment's resize).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VEventContext.h"
#include "modeldialogs/VDlgVirtualMarkerSettings.h"
#include "platform/ctl/MenuItemPainter.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/SystemColors.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/HeadlessProvider.h"
#include "platform/prompt/Provider.h"
#include "platform/prompt/Requests.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "resources/strings/ShellStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;
namespace ids = resources::ids;
using SLine = VViewWorkspace::SLine;

// ---------------------------------------------------------------- geometry

struct AngleCase {
  const char* name;
  SLine a;
  SLine b;
  bool marked;
  double degrees;
  int32_t x;
  int32_t y;
};

TEST(WorkspaceOverlayAngle, MarksOnlyLinesThatCrossWithinBoth) {
  const AngleCase cases[] = {
      {"two verticals", {10, 0, 10, 100}, {20, 0, 20, 100}, false, 0, 0, 0},
      {"vertical and horizontal", {50, 0, 50, 100}, {0, 50, 100, 50}, true, 90.0, 50, 50},
      {"horizontal and vertical", {0, 50, 100, 50}, {50, 0, 50, 100}, true, 90.0, 50, 50},
      {"parallel", {0, 0, 100, 100}, {0, 10, 100, 110}, false, 0, 0, 0},
      {"meeting only when extended", {0, 0, 10, 10}, {40, 0, 50, -10}, false, 0, 0, 0},
      {"crossing at an end", {0, 0, 10, 10}, {10, 10, 20, 0}, true, 90.0, 10, 10},
      {"diagonal and horizontal", {0, 100, 100, 0}, {0, 50, 100, 50}, true, 45.0, 50, 50},
  };
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mark = VViewWorkspace::MeasureAngle(c.a, c.b, 20);
    ASSERT_EQ(mark.has_value(), c.marked);
    if (!mark) continue;
    EXPECT_NEAR(mark->degrees, c.degrees, 1e-6);
    EXPECT_EQ(mark->x, c.x);
    EXPECT_EQ(mark->y, c.y);
    char label[32];
    std::snprintf(label, sizeof label, "%3.1f", mark->degrees);
    EXPECT_EQ(std::string(label), c.degrees == 90.0 ? "90.0" : "45.0");
  }
}

TEST(WorkspaceOverlayAngle, ALabelAboveTheCrossingIsRaised) {
  // The bisector of a rising line and a flat one points up the screen.
  const auto up = VViewWorkspace::MeasureAngle({0, 100, 100, 0}, {0, 50, 100, 50}, 20);
  ASSERT_TRUE(up);
  EXPECT_LT(up->label_y, up->y);
  EXPECT_TRUE(up->raise);
  const auto down = VViewWorkspace::MeasureAngle({0, 0, 100, 100}, {0, 50, 100, 50}, 20);
  ASSERT_TRUE(down);
  EXPECT_GE(down->label_y, down->y);
  EXPECT_FALSE(down->raise);
}

TEST(WorkspaceSegmentEdit, MovesTurnsAndResizesComeBeforeThePose) {
  auto* segment = new VVisualS3dSegment(nullptr, 0, "Thigh");
  segment->MoveBy(C3Vector(10.0, 0.0, -20.0));
  EXPECT_NEAR(segment->GetAdjust().Translation().x, 0.01, 1e-12);
  EXPECT_NEAR(segment->GetAdjust().Translation().z, -0.02, 1e-12);
  segment->ResizeBy(C3Vector(1000.0, 0.0, 0.0));  // row 0 has length 1: x doubles
  EXPECT_NEAR(segment->GetAdjust()[0].x, 2.0, 1e-12);
  EXPECT_NEAR(segment->GetAdjust().Translation().x, 0.02, 1e-12);
  segment->RotateBy(C3Vector(0.0, 0.0, 90.0));
  EXPECT_NEAR(segment->GetAdjust()[0].Length(), 2.0, 1e-9);
  EXPECT_NEAR(segment->GetAdjust()[0].x, 0.0, 1e-9);
  segment->Release();
}

TEST(WorkspaceSegmentResize, FactorsFollowTheRowLengthAndKeepARowOfNoLength) {
  C3Matrix adjust;
  adjust.SetIdentity();
  adjust[0] = C3Vector(0.5, 0.0, 0.0);
  adjust[1] = C3Vector(0.0, 0.0, 0.0);
  const C3Vector factors = VVisualS3dSegment::ResizeFactors(adjust, C3Vector(10.0, 10.0, -500.0));
  EXPECT_DOUBLE_EQ(factors.x, 1.02);
  EXPECT_DOUBLE_EQ(factors.y, 1.0);  // no division by a row of no length
  EXPECT_DOUBLE_EQ(factors.z, 0.5);
  EXPECT_TRUE(std::isfinite(factors.y));
}

// ---------------------------------------------------------------- through the program

class WorkspaceEditingTest : public WorkspacePickFixture {
 protected:
  // A drag with the left button through the desktop's input.
  void Drag(VViewWorkspace& view, plat::Point from, plat::Point to) {
    Input().drag(view.handle(), from, to);
  }
  // A right click through the desktop's input; what it opens is answered by the prompts.
  void RightClick(VViewWorkspace& view, plat::Point at) {
    Input().click(view.handle(), at, plat::ui::MouseButton::Right);
  }
  // Answers the value dialog (enter-text, 152) with the text, or cancels it.
  void AnswerValue(const std::optional<std::string>& text) {
    auto& e = prompts().expect_dialog(152);
    if (!text) {
      e.answer(plat::prompt::kDialogCancel);
      return;
    }
    e.set_field(std::to_string(ids::kEnterTextEditControl), *text).answer(plat::prompt::kDialogOk);
  }
};

TEST_F(WorkspaceEditingTest, ValueDialogsTakeOnlyValuesInTheirRange) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  const std::vector<VVisualS3dMarker*> m = PickMarkers(*view, 2);
  ASSERT_EQ(m.size(), 2u);

  struct DiameterCase {
    std::optional<std::string> typed;
    double diameter;  // afterwards, metres
  };
  const double start = m[0]->GetDiameter();
  const DiameterCase cases[] = {
      {"4", start}, {"2001", start}, {std::nullopt, start}, {"x", start},
      {"5", 0.005}, {"2000", 2.0},   {"30", 0.03},
  };
  for (const DiameterCase& c : cases) {
    SCOPED_TRACE(c.typed.value_or("(cancelled)"));
    AnswerValue(c.typed);
    Command(*view, ids::kWorkspaceSetMarkerDiameter);
    // Every selected marker takes it.
    EXPECT_DOUBLE_EQ(m[0]->GetDiameter(), c.diameter);
    EXPECT_DOUBLE_EQ(m[1]->GetDiameter(), c.diameter);
  }

  // "Set Mass" gives each selected trajectory its share of the folder's centre of mass.
  AnswerValue(std::string("0.5"));
  Command(*view, ids::kWorkspaceSetMass);
  for (VVisualS3dMarker* marker : m) {
    auto* series = dynamic_cast<VDataTimeVectors*>(marker->GetData());
    ASSERT_NE(series, nullptr);
    EXPECT_DOUBLE_EQ(series->GetMass().GetValue(), 0.5);
  }

  // "Set Percent" is offered while a percent marker is picked: the two markers make one
  // ("Create Virtual Point"), which joins them. With several markers picked the percent dialog
  // names them all and renames nothing.
  std::vector<VVisualS3dMarker*> before;
  CollectVisuals(view->GetRoot(), before);
  EXPECT_EQ(PaneMenu(*view).find(ids::kWorkspaceSetPercent), nullptr) << "no percent marker";
  prompts().expect_dialog(VDlgVirtualMarkerSettings::kTemplateId).answer(plat::dlg::kIdOk);
  Command(*view, ids::kWorkspaceCreateVirtualPoint);
  std::vector<VVisualS3dMarker*> after;
  CollectVisuals(view->GetRoot(), after);
  ASSERT_EQ(after.size(), before.size() + 1);
  VVisualS3dMarker* percent = nullptr;
  for (VVisualS3dMarker* marker : after) {
    if (std::find(before.begin(), before.end(), marker) == before.end()) percent = marker;
  }
  ASSERT_NE(percent, nullptr);
  const std::optional<plat::Point> spot = SpotOf(*view, *percent);
  ASSERT_TRUE(spot.has_value()) << "the percent marker is drawn";
  if (view->GetSelection().size() != 2u) {
    Click(*view, where_[m[0]], 0);
    Click(*view, where_[m[1]], plat::ui::mk::kControl);
  }
  Click(*view, *spot, plat::ui::mk::kControl);
  ASSERT_EQ(view->GetSelection().size(), 3u);
  ASSERT_EQ(view->GetSelection().back(), percent);
  const std::string first_name = m[0]->GetName();
  const std::string percent_name = percent->GetName();
  prompts()
      .expect_dialog(VDlgVirtualMarkerSettings::kTemplateId)
      .set_field(std::to_string(VDlgVirtualMarkerSettings::kNameControl), "Renamed")
      .answer(plat::prompt::kDialogOk);
  Command(*view, ids::kWorkspaceSetPercent);
  ASSERT_FALSE(prompts().transcript().empty());
  const auto& opened = prompts().transcript().back().dialog_fields;
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.front(),
            (std::pair<std::string, std::string>{
                std::to_string(VDlgVirtualMarkerSettings::kNameControl), "<MARKERS>"}));
  EXPECT_EQ(m[0]->GetName(), first_name);
  EXPECT_EQ(percent->GetName(), percent_name);
  Click(*view, *spot, plat::ui::mk::kControl);
  ASSERT_EQ(view->GetSelection().size(), 2u);

  // A colour chooser closed on the same colour leaves the selection alone.
  prompts().expect_color().pick_color(m[0]->GetColour());
  Command(*view, ids::kWorkspaceColour);
  EXPECT_EQ(m[0]->GetSelected(), 1);
  EXPECT_EQ(view->GetSelection().size(), 2u);
  // Another colour recolours the selected markers and ends the selection.
  prompts().expect_color().pick_color(0x123456);
  Command(*view, ids::kWorkspaceColour);
  EXPECT_EQ(m[0]->GetColour(), 0x123456u);
  EXPECT_EQ(m[1]->GetColour(), 0x123456u);
  EXPECT_EQ(m[0]->GetSelected(), 0);
}

TEST_F(WorkspaceEditingTest, MoveSubjectModeDragsTheSubjectAndAPlainClickEndsIt) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  const std::vector<VVisualS3dMarker*> m = PickMarkers(*view, 1);
  ASSERT_EQ(m.size(), 1u);
  auto* subject = dynamic_cast<VVisualS3dSubject*>(m[0]->GetSubject());
  ASSERT_NE(subject, nullptr);

  // The mode is offered on the view's menu once a visual with a subject is selected.
  Command(*view, ids::kWorkspaceMoveSubject);
  ASSERT_TRUE(view->IsMoveSubjectMode());
  const C3Vector before = subject->GetPosition();
  const CS3dCameraState camera = view->GetCamera(0)->GetState();
  Drag(*view, {100, 100}, {140, 100});
  const C3Vector after = subject->GetPosition();
  EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 0.01);
  EXPECT_DOUBLE_EQ(after.z, before.z);
  // The camera stays where it was: the drag moved the subject instead.
  EXPECT_DOUBLE_EQ(view->GetCamera(0)->GetState().yaw, camera.yaw);

  // "Rotate Subject" takes over from "Move Subject" and turns it.
  Command(*view, ids::kWorkspaceRotateSubject);
  EXPECT_FALSE(view->IsMoveSubjectMode());
  EXPECT_TRUE(view->IsRotateSubjectMode());
  const double angle = subject->GetAngle();
  Drag(*view, {100, 100}, {130, 100});
  EXPECT_NE(subject->GetAngle(), angle);

  // A plain click ends both modes.
  Click(*view, {1, 1}, 0);
  EXPECT_FALSE(view->IsMoveSubjectMode());
  EXPECT_FALSE(view->IsRotateSubjectMode());
}

TEST_F(WorkspaceEditingTest, OverlayDrawsLinesWithTheirAnglesAndItsPopupSetsThePen) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  auto click = [&](int32_t x, int32_t y) { Click(*view, {x, y}, 0); };
  Command(*view, ids::kWorkspaceOverlayMode);
  ASSERT_TRUE(view->IsOverlayMode());
  // The pointer over the view is the overlay's pen.
  Input().move(view->handle(), {50, 50});
  EXPECT_EQ(plat::ui::cursor_id(plat::ui::current_cursor()), VViewWorkspace::kCursorOverlay);
  ASSERT_NE(view->GetOverlayBitmap(), nullptr);

  // Two clicks make a straight line; the rubber band follows the mouse in between.
  click(20, 60);
  ASSERT_NE(view->GetPendingLine(), nullptr);
  Input().move(view->handle(), {80, 60});
  EXPECT_EQ(view->GetPendingLine()->x1, 80);
  click(120, 60);
  ASSERT_EQ(view->GetOverlayLines().size(), 1u);
  EXPECT_EQ(view->GetPendingLine(), nullptr);
  // A second line across it gets an arc: pixels around the crossing in the overlay.
  click(70, 20);
  click(70, 100);
  ASSERT_EQ(view->GetOverlayLines().size(), 2u);
  const auto& overlay = *view->GetOverlayBitmap();
  int arc = 0;
  for (int32_t y = 35; y < 85; ++y) {
    for (int32_t x = 45; x < 95; ++x) {
      if (x >= 66 && x <= 74) continue;  // the vertical line itself
      if (y >= 56 && y <= 64) continue;  // the horizontal one
      arc += overlay.pixel(x, y) != 0;
    }
  }
  EXPECT_GT(arc, 20);
  // The overlay shows over the picture.
  auto picture = Picture(*view, "workspace-overlay");
  EXPECT_NE(picture->pixel(100, 60) & 0xFFFFFF, 0u);

  // A right click while a line is pending cancels it and opens nothing.
  click(10, 10);
  ASSERT_NE(view->GetPendingLine(), nullptr);
  RightClick(*view, {30, 30});
  EXPECT_EQ(view->GetPendingLine(), nullptr);
  EXPECT_EQ(view->GetOverlayLines().size(), 2u);

  // Without one the pop-up opens: its colour and width items (in its Pen Colour and Pen Width
  // pop-ups) set the pen.
  const plat::menu::MenuSnapshot pen = PaneMenu(*view);
  EXPECT_TRUE(pen.can_choose(ids::kWorkspaceOverlayCalcAngles)) << pen.to_string();
  EXPECT_EQ(pen.find(ids::kWorkspaceMoveSubject), nullptr) << "the overlay's own menu";
  ChooseAt(*view, {30, 30}, VViewWorkspace::kFirstPenColourCommand + 2);
  EXPECT_EQ(view->GetPenColourIndex(), 2u);
  ChooseAt(*view, {30, 30}, VViewWorkspace::kFirstPenWidthCommand + 3);
  EXPECT_EQ(view->GetPenWidth(), 4u);
  ChooseAt(*view, {30, 30}, ids::kWorkspaceOverlayCycleColours);
  EXPECT_TRUE(view->IsCyclingColours());
  // With cycling colours the seventh new line takes the first line's colour again.
  std::vector<uint32_t> colours;
  for (int i = 0; i < 7; ++i) {
    click(10, 120 + i * 4);
    colours.push_back(view->GetPendingLine()->colour);
    click(200, 120 + i * 4);
  }
  EXPECT_EQ(colours[6], colours[0]);
  EXPECT_NE(colours[1], colours[0]);

  // A pop-up closed without a choice swallows the next click: no line starts.
  prompts().expect_popup_menu().choose(0);
  RightClick(*view, {30, 30});
  click(40, 40);
  EXPECT_EQ(view->GetPendingLine(), nullptr);

  // "Clear" keeps the mode with a blank overlay; "Exit" ends it.
  ChooseAt(*view, {30, 30}, ids::kWorkspaceOverlayClear);
  EXPECT_TRUE(view->IsOverlayMode());
  EXPECT_TRUE(view->GetOverlayLines().empty());
  ChooseAt(*view, {30, 30}, ids::kWorkspaceOverlayExit);
  EXPECT_FALSE(view->IsOverlayMode());
  EXPECT_EQ(view->GetOverlayBitmap(), nullptr);
}

}  // namespace

namespace {

// The display's part of a pop-up menu: each owner-drawn item is drawn by whoever paints it,
// into a picture of its row; the menu is then dismissed.
class OwnerDrawnRowsShown : public plat::prompt::HeadlessProvider {
 public:
  uint32_t track_popup_menu(const plat::prompt::PopupMenuRequest& request) override {
    for (const plat::menu::MenuSnapshotItem& popup : request.menu.items) {
      for (const plat::menu::MenuSnapshotItem& item : popup.children) {
        if (!item.is_owner_drawn()) continue;
        const plat::ctl::MenuItemPainter* painter = plat::ctl::menu_item_painter(item.id);
        auto row = plat::gfx::Bitmap::create_filled({60, 20}, 0x123456);
        plat::gfx::DeviceContext dc(row);
        if (painter != nullptr) {
          plat::ctl::DrawItemRequest draw;
          draw.control_type = plat::ctl::odt::kMenu;
          draw.item_id = item.id;
          draw.dc = &dc;
          draw.item_rect = {0, 0, 60, 20};
          draw.item_data = static_cast<uintptr_t>(item.item_data);
          painter->draw_menu_item(draw);
        }
        rows.push_back({item.id, row->pixel(30, 10) & 0xFFFFFF});
      }
    }
    return 0;
  }
  std::vector<std::pair<uint32_t, uint32_t>> rows;  // command, colour in the row's middle
};

TEST_F(WorkspaceEditingTest, TheOverlayMenuShowsItsPenColoursAndWidths) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  Command(*view, ids::kWorkspaceOverlayMode);
  ASSERT_TRUE(view->IsOverlayMode());
  OwnerDrawnRowsShown display;
  {
    plat::prompt::ScopedProvider shown(display);
    RightClick(*view, {30, 30});
  }
  ASSERT_EQ(display.rows.size(), 10u) << "four widths and six colours";
  for (const auto& [command, middle] : display.rows)
    EXPECT_NE(middle, 0x123456u) << command << " left empty";
  // A colour row shows its colour; a width row a black line.
  const auto colour_row = std::find_if(display.rows.begin(), display.rows.end(), [](auto& r) {
    return r.first == VViewWorkspace::kFirstPenColourCommand + 2;
  });
  ASSERT_NE(colour_row, display.rows.end());
  EXPECT_NE(colour_row->second, plat::gfx::system_color(plat::gfx::sys_color::Menu) & 0xFFFFFF);
  const auto width_row = std::find_if(display.rows.begin(), display.rows.end(), [](auto& r) {
    return r.first == VViewWorkspace::kFirstPenWidthCommand + 3;
  });
  ASSERT_NE(width_row, display.rows.end());
  EXPECT_EQ(width_row->second, 0x000000u);
}

TEST_F(WorkspaceEditingTest, SynchroniseIsGreyedWithoutAnEventContext) {
  VViewWorkspace* view = ShowTrial();
  ASSERT_NE(view, nullptr);
  const std::vector<VVisualS3dMarker*> m = PickMarkers(*view, 2);
  ASSERT_EQ(m.size(), 2u);
  const std::vector<VVisualS3d*> before(view->GetSelection());
  // The sample trial has no gait events, so its subject has no context: the subject's
  // "Synchronisation" pop-up greys its Context item and Synchronise, which a person cannot
  // choose; opening the menu asks nothing (the strict prompts fail on any question) and the
  // selection stays as it was.
  ASSERT_EQ(m[0]->GetEventContext(), nullptr);
  const plat::menu::MenuSnapshot menu = PaneMenu(*view);
  ASSERT_NE(menu.find(ids::kWorkspaceContextMenu), nullptr) << menu.to_string();
  ASSERT_NE(menu.find(ids::kWorkspaceSynchronise), nullptr) << menu.to_string();
  ASSERT_NE(menu.find(ids::kWorkspaceUnsynchronise), nullptr) << menu.to_string();
  EXPECT_FALSE(menu.can_choose(ids::kWorkspaceContextMenu));
  EXPECT_FALSE(menu.can_choose(ids::kWorkspaceSynchronise));
  EXPECT_FALSE(menu.can_choose(ids::kWorkspaceUnsynchronise));
  EXPECT_EQ(view->GetSelection(), before);
  // The measuring items of two markers can be chosen; "Create Plane" needs a third.
  EXPECT_TRUE(menu.can_choose(ids::kWorkspaceDistanceBetween));
  EXPECT_FALSE(menu.can_choose(ids::kWorkspaceAngleBetween));
  EXPECT_FALSE(menu.can_choose(ids::kWorkspaceCreatePlane));
}

}  // namespace
