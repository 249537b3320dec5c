// The event marks of the time bar's lane stand out from the cycles drawn behind them: a foot off
// inside a cycle filled in the context's colour (nominated for kinetics) is drawn in a colour
// that can be seen on that fill, and one on the bare lane in the context's own colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualBitmapCursor.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewTimebar.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "shell/VMainFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/ReportAppFixture.h"
#include "units/VUnitManager.h"
#include "views/VValdrinTimeManager.h"

namespace event_bar_marks_test {
namespace {

namespace ui = plat::ui;

class EventBarMarksTest : public ReportAppFixture {};

// Pixels of the rectangle (within the picture) that differ from the colour.
int Differing(const plat::gfx::Bitmap& picture, const plat::Rect& area, uint32_t colour) {
  int n = 0;
  for (int32_t y = std::max(area.top, 0); y < std::min(area.bottom, picture.height()); ++y) {
    for (int32_t x = std::max(area.left, 0); x < std::min(area.right, picture.width()); ++x)
      n += (picture.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF);
  }
  return n;
}

TEST_F(EventBarMarksTest, AFootOffInsideAFilledCycleStandsOutFromTheFill) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  // The sample's first plate is stepped on from 2.715 to 4.98 s: that cycle is nominated for
  // kinetics and filled; the second stance has no plate and its cycle is framed only.
  VRef<VTreeNode> events = MakeRef<VTreeNode>(element_type::kEvents);
  trial->AddChild(events.get(), true);
  VRef<VEventContext> right = MakeRef<VEventContext>("Right");
  events->AddChild(right.get(), true);
  int32_t n = 0;
  for (const auto& [kind, time] :
       std::vector<std::pair<uint32_t, double>>{{VDataEventInstant::kFootContact, 2.7},
                                                {VDataEventInstant::kFootOff, 4.9},
                                                {VDataEventInstant::kFootContact, 5.4},
                                                {VDataEventInstant::kFootOff, 7.3},
                                                {VDataEventInstant::kFootContact, 7.6},
                                                {VDataEventInstant::kFootOff, 8.0},
                                                {VDataEventInstant::kFootContact, 8.4}}) {
    VRef<VDataEventInstant> event =
        MakeRef<VDataEventInstant>("Event " + std::to_string(++n), kind, time);
    right->AddData(event.get());
  }
  ASSERT_TRUE(right->IsCycleIncluded(0, VEventContext::kExcludedMask));
  ASSERT_FALSE(right->IsCycleIncluded(2, VEventContext::kExcludedMask));
  VTimeDialogBar* time_bar = app_->GetMainFrame()->GetTimeDialogBar();
  time_bar->ShowEventContext(*right);
  report->GetTimeManager()->AddTimeAllocation(
      VRange(2.0, 9.0, VUnitManager::Instance().FindUnit("s")), this);
  ui::pump_pending();
  VViewTimebar* view = time_bar->GetTimebarView();
  ShowUpwards(view->handle());
  ui::invalidate_rect(view->handle(), nullptr, false);
  ui::update_window(view->handle());
  const auto picture = ui::compose_window(view->handle());
  if (const char* keep = std::getenv("KORVATH_PICTURES"))
    plat::gfx::write_png(*picture, std::string(keep) + "/event-marks.png");

  VVisualBar* lane = time_bar->GetEventBar(true);
  ASSERT_EQ(lane->GetChildCount(), 7);
  const auto mark = [&](int32_t i) {
    auto* marker = dynamic_cast<VVisualBitmapCursor*>(lane->ChildAt(i));
    EXPECT_NE(marker, nullptr);
    return marker ? marker->GetDrawnRect().intersected(lane->GetRect()) : plat::Rect{};
  };
  const plat::Rect filled = mark(1);  // the foot off at 4.9 s, inside the filled cycle
  ASSERT_FALSE(filled.is_empty());
  EXPECT_GT(Differing(*picture, filled, right->GetCycleColour(0)), 20)
      << "the foot off is drawn in the fill's colour";
  // On the framed cycle's bare lane the mark keeps the context's colour.
  const plat::Rect framed = mark(5);  // the foot off at 8.0 s
  ASSERT_FALSE(framed.is_empty());
  EXPECT_GT(Differing(*picture, framed, lane->GetColour()), 20);
  int in_own_colour = 0;
  for (int32_t y = framed.top; y < framed.bottom; ++y) {
    for (int32_t x = framed.left; x < framed.right; ++x)
      in_own_colour += (picture->pixel(x, y) & 0xFFFFFF) == (right->GetColour() & 0xFFFFFF);
  }
  EXPECT_GT(in_own_colour, 20);
}

}  // namespace
}  // namespace event_bar_marks_test
