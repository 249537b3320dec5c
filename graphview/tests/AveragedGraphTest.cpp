// A graph of an averaged trial's series, made while the series held its deviations and shown as
// its band only, keeps drawing once the deviations are ignored: "Ignore Stdev" then
// "Recalculate" on the averaged node leave the series its mean and no band, and the graph draws
// the mean, as a new graph of the series does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VRange.h"
#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeAveraged.h"
#include "derived/VDataFunctionGetComponent.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgAverageWithinTrial.h"
#include "prefstore/VPreferences.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/ReportAppFixture.h"

namespace averaged_graph_test {
namespace {

namespace ui = plat::ui;

int CountOf(const plat::gfx::Bitmap& picture, const plat::Rect& area, uint32_t colour) {
  int n = 0;
  for (int32_t y = std::max(area.top, 0); y < std::min(area.bottom, picture.height()); ++y) {
    for (int32_t x = std::max(area.left, 0); x < std::min(area.right, picture.width()); ++x)
      n += (picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  return n;
}

class AveragedGraphTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    VPreferences& preferences = VPreferences::Instance();
    preferences.automatically_normalize = 0;
    preferences.show_stdev_traces = 0;
    preferences.averaged_kinds[element_type::kTrajectories] = 1;
  }

  VViewGraph* NewGraphPane(VValdrinViewerDoc* report) {
    VPanedWndFrame* frame = report->GetFrame();
    plat::fw::View* made = frame->CreateView(GraphViewClass());
    if (made == nullptr || !frame->AddView(made)) return nullptr;
    auto* graph = dynamic_cast<VViewGraph*>(made);
    if (graph != nullptr) ShowUpwards(graph->handle());
    ui::pump_pending();
    return graph;
  }

  // Two gait cycles of different shape in each of the trial's contexts.
  static void AddTwoCycles(VTreeNode* trial, const VRange& span) {
    VEventContext::CreateDefaultContexts(trial, span.GetMaximum(), false);
    VTreeNode* events = trial->FindNodeOfType(element_type::kEvents);
    ASSERT_NE(events, nullptr);
    for (int32_t i = 0; i < events->GetChildCount(); ++i) {
      auto* context = dynamic_cast<VEventContext*>(events->GetChild(i));
      if (!context) continue;
      for (const auto& [kind, share] : {std::pair{VDataEventInstant::kFootContact, 0.05},
                                        std::pair{VDataEventInstant::kFootOff, 0.3},
                                        std::pair{VDataEventInstant::kFootContact, 0.45},
                                        std::pair{VDataEventInstant::kFootOff, 0.7},
                                        std::pair{VDataEventInstant::kFootContact, 0.95}}) {
        const double time = span.GetMinimum() + share * (span.GetMaximum() - span.GetMinimum());
        VRef<VDataEventInstant> event = MakeRef<VDataEventInstant>("Event", kind, time);
        context->AddElement(event.get());
      }
      context->BuildCycles(true, false, false);
    }
  }

  // The person chooses the command in the folder's pop-up menu of the data bar: a click on the
  // folder's item in the bar's tree (closed folders above it opened first), then a right click
  // on it.
  void ChooseFromMenu(VTreeNode* folder, uint32_t command,
                      std::source_location where = std::source_location::current()) {
    VTreeDialogbar* bar = app_->GetMainFrame()->GetTreeDialogbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *bar, folder, where));
    ASSERT_TRUE(
        shell::testing::ChooseFromShortcutMenu(Input(), prompts(), bar->GetCurrentTree()->handle(),
                                               bar->GetValueList()->handle(), command, where));
    ui::pump_pending();
  }

  std::shared_ptr<plat::gfx::Bitmap> Picture(VViewGraph& view, const std::string& name) {
    view.GetRoot()->Invalidate(VVisualArea::kStateLayout);
    ui::update_window(view.handle());
    auto picture = ui::compose_window(view.handle());
    if (const char* keep = std::getenv("KORVATH_PICTURES"))
      plat::gfx::write_png(*picture, std::string(keep) + "/" + name + ".png");
    return picture;
  }
};

TEST_F(AveragedGraphTest, AGraphOfAnAverageDrawsItsMeanOnceItsDeviationsAreIgnored) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = app_->GetFileManager()->ImportFile(
      plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
  ASSERT_NE(trial, nullptr);
  VDataTimeSeries* marker = shell::testing::FindSeries(trial, "RFT1");
  ASSERT_NE(marker, nullptr);
  AddTwoCycles(trial, marker->GetRange());
  app_->GetMainFrame()->GetTreeDialogbar()->UpdateSource(report, nullptr, true);

  // Average Within Trial over both cycles of each side.
  prompts()
      .expect_dialog(VDlgAverageWithinTrial::kTemplateId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.set_check(VDlgAverageWithinTrial::kAcrossContextsControl, false));
        EXPECT_TRUE(dialog.set_check(VDlgAverageWithinTrial::kNominatedControl, true));
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
      });
  ChooseFromMenu(trial, VTreeNode::kCommandAverageWithinTrial);
  auto* averaged = dynamic_cast<VTreeNodeAveraged*>(trial->FindNode("Averaged", true));
  ASSERT_NE(averaged, nullptr);
  VDataTimeSeries* mean = shell::testing::FindSeries(averaged, "RFT1");
  ASSERT_NE(mean, nullptr);
  ASSERT_TRUE(mean->HasDeviation());

  // Its graph shows the band only.
  VViewGraph* view = NewGraphPane(report);
  ASSERT_NE(view, nullptr);
  mean->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
  view->DropData(mean);
  ui::pump_pending();
  VVisualGraphTrace* trace = nullptr;
  for (int32_t i = 0; i < view->GetRoot()->GetChildCount() && !trace; ++i) {
    std::vector<VVisual*> pending{view->GetRoot()->ChildAt(i)};
    while (!pending.empty() && !trace) {
      VVisual* visual = pending.back();
      pending.pop_back();
      trace = dynamic_cast<VVisualGraphTrace*>(visual);
      for (int32_t j = 0; j < visual->GetChildCount(); ++j) pending.push_back(visual->ChildAt(j));
    }
  }
  ASSERT_NE(trace, nullptr);
  ASSERT_TRUE(trace->GetShadeBand());
  const auto band = [&] {
    return CountOf(*Picture(*view, "averaged-band"), trace->GetRect(), trace->GetShadeColour());
  };
  EXPECT_GT(band(), 200);

  ChooseFromMenu(averaged, VTreeNodeAveraged::kCommandIgnoreStdev);
  ChooseFromMenu(averaged, VTreeNodeAveraged::kCommandRecalculate);
  ASSERT_EQ(shell::testing::FindSeries(averaged, "RFT1"), mean);
  const auto picture = Picture(*view, "averaged-ignored");
  EXPECT_GT(CountOf(*picture, trace->GetRect(), trace->GetPenColour()), 100) << "the mean is drawn";
}

}  // namespace
}  // namespace averaged_graph_test
