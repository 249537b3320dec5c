// With windows skipping what their children cover (not painted, kept nor composed), the pictures
// must be the same pixels as when every window paints, keeps and composes its whole client area:
// each program's frame, with a report holding a trial, its data bar and graph panes, is drawn after
// the frame passed through several sizes, and drawn again afresh with the parents painting
// under their children.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/ListView.h"
#include "platform/fw/View.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Styles.h"
#include "platform/ui/UiState.h"
#include "platform/ui/Window.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/BothProgramsFixture.h"

namespace {

namespace ui = plat::ui;

// Every window of the frame, the frame first.
std::vector<plat::Handle> WindowsOf(plat::Handle frame) {
  std::vector<plat::Handle> all{frame};
  for (size_t i = 0; i < all.size(); ++i) {
    for (plat::Handle child : ui::children_of(all[i])) all.push_back(child);
  }
  return all;
}

// The frame drawn afresh: every window's pixels given up, everything invalidated and painted.
std::shared_ptr<plat::gfx::Bitmap> DrawnAfresh(plat::Handle frame) {
  for (plat::Handle h : WindowsOf(frame)) {
    if (ui::detail::WindowData* w = ui::detail::find(h)) w->surface.reset();
  }
  ui::redraw_window(
      frame, nullptr,
      ui::rdw::kInvalidate | ui::rdw::kErase | ui::rdw::kAllChildren | ui::rdw::kUpdateNow);
  ui::pump_pending();
  return ui::compose_window(frame);
}

// The box of the pixels that differ, for the failure's message.
std::string DifferingBox(const plat::gfx::Bitmap& a, const plat::gfx::Bitmap& b) {
  if (a.size() != b.size()) return "pictures of other sizes";
  plat::Rect box{a.width(), a.height(), 0, 0};
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
             std::max(box.bottom, y + 1)};
    }
  }
  return "(" + std::to_string(box.left) + "," + std::to_string(box.top) + ")-(" +
         std::to_string(box.right) + "," + std::to_string(box.bottom) + ")";
}

class CoveredPartsTest : public shell::test::BothProgramsFixture {
 protected:
  void TearDown() override {
    ui::detail::set_skip_covered_parts(true);
    StopProgram();
    BothProgramsFixture::TearDown();
  }

  // The main frame drawn afresh, then taken through the sizes a frame passes while it settles
  // and a person resizes it, each step painted.
  static std::shared_ptr<plat::gfx::Bitmap> Settled(plat::Handle frame) {
    const plat::Rect sizes[] = {{0, 0, 1016, 740}, {0, 0, 1033, 740}, {0, 0, 1040, 746},
                                {0, 0, 1180, 820}, {0, 0, 900, 700},  {0, 0, 1100, 790}};
    ui::move_window(frame, sizes[0]);
    ui::pump_pending();
    DrawnAfresh(frame);
    for (const plat::Rect& r : sizes) {
      ui::move_window(frame, r);
      ui::pump_pending();
    }
    return ui::compose_window(frame);
  }

  // The frame settled and drawn afresh, skipping what children cover and painting everything.
  void ExpectSamePicturesThroughSizes(const std::string& scene) {
    SCOPED_TRACE(scene);
    const plat::Handle frame = app_->GetMainFrame()->handle();
    ui::detail::set_skip_covered_parts(true);
    const std::shared_ptr<plat::gfx::Bitmap> settled = Settled(frame);
    const std::shared_ptr<plat::gfx::Bitmap> fresh = DrawnAfresh(frame);
    ui::detail::set_skip_covered_parts(false);
    const std::shared_ptr<plat::gfx::Bitmap> settled_whole = Settled(frame);
    const std::shared_ptr<plat::gfx::Bitmap> fresh_whole = DrawnAfresh(frame);
    ui::detail::set_skip_covered_parts(true);
    ASSERT_TRUE(settled && fresh && settled_whole && fresh_whole);
    if (const char* keep = std::getenv("KORVATH_PICTURES"); keep) {
      plat::gfx::write_png(*settled, std::string(keep) + "/" + scene + "-settled.png");
      plat::gfx::write_png(*settled_whole, std::string(keep) + "/" + scene + "-whole.png");
      plat::gfx::write_png(*fresh, std::string(keep) + "/" + scene + "-fresh.png");
    }
    // Drawn afresh, the two ways give the same pixels.
    EXPECT_TRUE(fresh->same_pixels(*fresh_whole)) << DifferingBox(*fresh, *fresh_whole);
    // Settled, they differ at most where a parent painted under a child that has moved since:
    // painting everything keeps that leftover, skipping shows what the frame drawn afresh shows.
    ASSERT_EQ(settled->size(), settled_whole->size());
    ASSERT_EQ(settled->size(), fresh->size());
    int64_t other = 0;
    for (int32_t y = 0; y < settled->height(); ++y) {
      for (int32_t x = 0; x < settled->width(); ++x) {
        const plat::Color pixel = settled->pixel(x, y);
        other += pixel != settled_whole->pixel(x, y) && pixel != fresh->pixel(x, y);
      }
    }
    EXPECT_EQ(other, 0) << DifferingBox(*settled, *settled_whole);
  }

  // The marker's components graphed in a new pane, as its row's Components > All gives them.
  void GraphComponents(VValdrinViewerDoc* report, VTreeNode* trial, const std::string& marker) {
    VViewGraph* pane = NewGraphPane(report);
    ASSERT_NE(pane, nullptr);
    VDataTimeSeries* series = FindSeries(trial, marker);
    ASSERT_NE(series, nullptr);
    SelectRow(series);
    constexpr uint32_t kComponentsAll = 32883;
    BarCommand(kComponentsAll);
  }
};

TEST_F(CoveredPartsTest, EachProgramsFrameWithAReportAndGraphsDrawsTheSamePixels) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  ExpectSamePicturesThroughSizes("empty-authoring");

  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VEventContext* context = ImportSampleWithContext("Right");
  ASSERT_NE(context, nullptr);
  VTreeNode* trial = context->GetParent()->GetParent();
  ASSERT_NE(trial, nullptr);
  ExpectSamePicturesThroughSizes("authoring-trial");

  GraphComponents(report, trial, "RFT1");
  GraphComponents(report, trial, "LFT1");
  ExpectSamePicturesThroughSizes("authoring-graphs");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);

  StartViewer(folder);
  ASSERT_NE(ActiveReport(), nullptr);
  ExpectSamePicturesThroughSizes("viewer-graphs");
}

}  // namespace
