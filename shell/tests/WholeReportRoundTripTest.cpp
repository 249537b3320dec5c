// A report with a pane of every kind keeps each of them whole: the authoring program builds a
// report with a graph pane, a 3-D workspace, a movie and a picture, each with settings changed
// from their defaults through the panes' own commands, saves it and is ended. The report is then
// opened by the authoring program and by the viewer: the same layout of panes comes back, the
// graph's and the workspace's records (title and content, as a save writes them) are the same
// as before the save, and the movie and the picture, which the save copied into the report
// folder, are shown from there with their settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "foundation/IStreamDocument.h"
#include "foundation/IStreamView.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "graphview/VViewGraph.h"
#include "platform/fw/View.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/MovieClip.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/MoviePane.h"
#include "shell/tests/BothProgramsFixture.h"
#include "views/VHtmlView.h"
#include "views/VPanedWnd.h"
#include "views/VSplitPaneView.h"
#include "views/VViewVideo.h"
#include "views/VVisualTarget.h"
#include "views/VVisualiseData.h"
#include "workspace/VViewWorkspace.h"

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui;

// The report as a record of one view sees it while the report is saved, without copying the
// files the record names.
class RecordDocument : public IStreamDocument {
 public:
  explicit RecordDocument(IStreamDocument* report) : report_(report) {}
  void UpdateAllViewsAndTimeBar() override {}
  std::vector<IStreamView*> GetViews() override { return {}; }
  IStreamView* CreateView(const std::string&) override { return nullptr; }
  void DestroyView(IStreamView*) override {}
  VDataBarElement* FindReferencedElement(const std::string& reference) override {
    return report_->FindReferencedElement(reference);
  }
  VDataBarElement* FindTrialHolding(VDataBarElement* element) override {
    return report_->FindTrialHolding(element);
  }

 private:
  IStreamDocument* report_;
};

// Each pane's record, "class: bytes", in the order of the report's panes and tabs; only the
// panes whose records name no file. A view's lock is not kept with the report.
std::vector<std::string> PaneRecords(VValdrinViewerDoc& report) {
  std::vector<std::string> records;
  VPanedWndFrame* frame = report.GetFrame();
  if (frame == nullptr || frame->GetPaneWindow() == nullptr) return records;
  std::vector<VSplitPaneBase*> panes;
  if (frame->GetPaneWindow()->GetRoot() != nullptr)
    frame->GetPaneWindow()->GetRoot()->CollectPanes(panes);
  for (VSplitPaneBase* pane : panes) {
    for (const STabItem& tab : static_cast<VSplitPaneView*>(pane)->GetTabs()) {
      auto* stored = dynamic_cast<IStreamView*>(tab.view);
      if (stored == nullptr || dynamic_cast<VViewVideo*>(tab.view) != nullptr ||
          dynamic_cast<VHtmlView*>(tab.view) != nullptr)
        continue;
      RecordDocument document(&report);
      std::ostringstream out;
      {
        VObjectStreamerIOStream writer(out, &document, nullptr, 0, std::string());
        writer.WriteString(stored->GetWindowTitle());
        if (IViewStreaming* own = stored->GetStreaming()) own->Write(writer);
        writer.Flush();
      }
      records.push_back(stored->GetRuntimeClassName() + ": " + out.str());
    }
  }
  return records;
}

// Where two records first differ, as a test's message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  const auto [at, unused] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  const size_t offset = static_cast<size_t>(at - a.begin());
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
         ", first difference at byte " + std::to_string(offset);
}

void ExpectSameRecords(const std::vector<std::string>& before,
                       const std::vector<std::string>& after, const std::string& program) {
  ASSERT_EQ(after.size(), before.size()) << program << ": another number of panes";

  for (size_t i = 0; i < before.size(); ++i) {
    const std::string name = before[i].substr(0, before[i].find(':'));
    EXPECT_TRUE(after[i] == before[i])
        << program << ": pane " << i << " (" << name
        << ") comes back otherwise: " << FirstDifference(before[i], after[i]);
  }
}

class WholeReportRoundTripTest : public shell::test::BothProgramsFixture {
 protected:
  template <typename T>
  static T* FindView(VValdrinViewerDoc& report) {
    for (plat::fw::View* view : report.views()) {
      if (auto* found = dynamic_cast<T*>(view)) {
        ShowUpwards(found->handle());
        return found;
      }
    }
    return nullptr;
  }
  template <typename T>
  static T* FindData(VTreeNode* folder) {
    for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
      if (auto* found = dynamic_cast<T*>(folder->GetData(i))) return found;
    }
    for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
      if (T* found = FindData<T>(folder->GetChild(i))) return found;
    }
    return nullptr;
  }
  // The movie and the picture come from their copies in the report folder, with their settings.
  void ExpectMovieAndPicture(VValdrinViewerDoc& report, const std::string& folder,
                             const std::string& program) {
    VViewVideo* video = FindView<VViewVideo>(report);
    ASSERT_NE(video, nullptr) << program;
    EXPECT_TRUE(shell::testing::SettleMoviePane(*video)) << program;
    EXPECT_TRUE(video->IsMovieOpen()) << program;
    EXPECT_TRUE(video->IsFillView()) << program;
    EXPECT_EQ(video->GetBackgroundColour(), 0x00336699u) << program;
    VDataMovie* movie = FindData<VDataMovie>(report.GetRoot());
    ASSERT_NE(movie, nullptr) << program;
    EXPECT_EQ(fs::path(movie->GetFilePath()), fs::path(folder) / "Side.avi") << program;
    VHtmlView* html = FindView<VHtmlView>(report);
    ASSERT_NE(html, nullptr) << program;
    EXPECT_NE(html->GetPage(), nullptr) << program;
    EXPECT_EQ(html->GetBackgroundColour(), 0x00102030u) << program;
  }
};

TEST_F(WholeReportRoundTripTest, EveryKindOfPaneComesBackInBothPrograms) {
  const std::string folder = home().path() + "/reports/Walk";
  const std::string media = home().path() + "/media";
  fs::create_directories(media);
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VPanedWndFrame* frame = report->GetFrame();

  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();

  // A graph of a marker, its background and axes coloured.
  VDataTimeSeries* marker =
      FindData<VDataTimeSeries>(trial->FindNodeOfType(element_type::kTrajectories));
  ASSERT_NE(marker, nullptr);
  ASSERT_TRUE(frame->VisualiseData(marker, VVisualTarget::kKindGraph));
  VViewGraph* graph = FindView<VViewGraph>(*report);
  ASSERT_NE(graph, nullptr);
  prompts().expect_color().pick_color(0x00E0F0FF);
  PaneCommand(*graph, VViewGraph::kCommandBackgroundColour);
  PaneCommand(*graph, VVisualTarget::kCommandLockView);

  // The 3-D workspace of the trial's markers, in perspective, without its floor.
  VTreeNode* markers = trial->FindNodeOfType(element_type::kTrajectories);
  ASSERT_TRUE(frame->VisualiseData(markers, VVisualTarget::kKindWorkspace));
  VViewWorkspace* workspace = FindView<VViewWorkspace>(*report);
  ASSERT_NE(workspace, nullptr);
  PaneCommand(*workspace, VViewWorkspace::kCommandAlignX);
  PaneCommand(*workspace, VViewWorkspace::kCommandToggleFloor);
  // Space hides the workspace's title (no menu names it); the pane has the keyboard.
  Input().key(plat::ui::vk::kSpace);

  // A movie kept outside the report, filling its pane on a coloured background.
  plat::testkit::ClipSpec clip;
  clip.width = 80;
  clip.height = 64;
  clip.codec = "mjpeg";
  ASSERT_TRUE(plat::testkit::write_movie_clip(media + "/Side.avi", clip));
  VTreeNode* movie_node = ImportTrialAt(media + "/Side.avi");
  ASSERT_NE(movie_node, nullptr);
  VDataMovie* movie = FindData<VDataMovie>(movie_node);
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(frame->VisualiseData(movie, VVisualTarget::kKindMovie));
  VViewVideo* video = FindView<VViewVideo>(*report);
  ASSERT_NE(video, nullptr);
  PaneCommand(*video, VViewVideo::kCommandFillView);
  prompts().expect_color().pick_color(0x00336699);
  PaneCommand(*video, VViewVideo::kCommandBackgroundColour);

  // A picture from outside the report, centred.
  fs::copy_file(plat::testkit::test_data_path("pictures/two-colours.jpg"), media + "/Knee.jpg");
  VTreeNode* picture_node = ImportTrialAt(media + "/Knee.jpg");
  ASSERT_NE(picture_node, nullptr);
  VDataHTML* page = FindData<VDataHTML>(picture_node);
  ASSERT_NE(page, nullptr);
  auto visualiser = VVisualiseData::ForCommand(VData::kCommandInsertMultimedia);
  ASSERT_TRUE(visualiser);
  visualiser->Visualise(VData::kCommandInsertMultimedia, {page});
  ui::pump_pending();
  VHtmlView* html = FindView<VHtmlView>(*report);
  ASSERT_NE(html, nullptr);
  PaneCommand(*html, VHtmlView::kCommandCentre);
  prompts().expect_color().pick_color(0x00102030);
  PaneCommand(*html, VHtmlView::kCommandBackgroundColour);

  ui::pump_pending();
  const std::string layout = frame->GetPaneWindow()->GetLayoutDescription();
  const std::vector<std::string> before = PaneRecords(*report);
  ASSERT_EQ(before.size(), 2u);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  StartAuthoring();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ui::pump_pending();
  EXPECT_EQ(report->GetFrame()->GetPaneWindow()->GetLayoutDescription(), layout);
  ExpectSameRecords(before, PaneRecords(*report), "korvath");
  ExpectMovieAndPicture(*report, folder, "korvath");
  StopProgram();
  RemoveOpenReportFolder(folder);

  StartViewer(folder);
  ASSERT_NE(ActiveReport(), nullptr);
  EXPECT_EQ(ActiveReport()->GetFrame()->GetPaneWindow()->GetLayoutDescription(), layout);
  ExpectSameRecords(before, PaneRecords(*ActiveReport()), "valdrinviewer");
  ExpectMovieAndPicture(*ActiveReport(), folder, "valdrinviewer");
}

}  // namespace
