// A saved report changed through the commands of its panes is asked about before it closes:
// File > Exit asks "Save changes to ...?" for every report that holds changes, the active one
// first, and Cancel keeps them all open. A command that changes nothing the report stores (a
// copy to the clipboard, a click that selects a trace) leaves the report unmodified, and Exit
// asks nothing. Reports made or opened beside a changed one leave it open with its changes, and
// Exit asks about it too.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <source_location>
#include <string>
#include <vector>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VRange.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunctionGetComponent.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualPolarTrace.h"
#include "drawing/VVisualSelectionBar.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "graphview/tests/GraphPaneChoice.h"
#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/FindSeries.h"
#include "shell/testing/ReportAppFixture.h"
#include "units/VUnitManager.h"
#include "views/VPanedWnd.h"
#include "views/VSplitPaneBase.h"
#include "views/VVisualTarget.h"

namespace {

constexpr uint32_t kEditTraceAppearanceDialog = 151;
constexpr const char* kEditTraceColourField = "1024";
constexpr const char* kEditEnterTextField = "1026";

void CollectEditedTraces(VVisual* visual, std::vector<VVisualGraphTrace*>& out) {
  if (auto* trace = dynamic_cast<VVisualGraphTrace*>(visual)) out.push_back(trace);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i)
    CollectEditedTraces(visual->ChildAt(i), out);
}

template <typename T>
int32_t CountEditedVisuals(VVisual* visual) {
  int32_t count = dynamic_cast<T*>(visual) != nullptr ? 1 : 0;
  for (int32_t i = 0; i < visual->GetChildCount(); ++i)
    count += CountEditedVisuals<T>(visual->ChildAt(i));
  return count;
}

class ReportModifiedTest : public ReportAppFixture {
 public:
  // The report "Walk" with a trial, a text pane and a graph pane showing two of the trial's
  // series in one graph, saved: nothing in it is unsaved.
  void OpenSavedReportWithGraph() {
    report_ = NewReport("Walk");
    ASSERT_NE(report_, nullptr);
    trial_ = app_->GetFileManager()->ImportFile(plat::testkit::test_data_path("c3d/Eb015pi.c3d"),
                                                {}, false);
    ASSERT_NE(trial_, nullptr);
    first_ = Series("RFT1");
    second_ = Series("LFT1");
    third_ = Series("RFT2");
    ASSERT_TRUE(first_ && second_ && third_);
    VPanedWndFrame* frame = report_->GetFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->VisualiseData(first_, VVisualTarget::kKindGraph));
    ASSERT_TRUE(frame->VisualiseData(second_, VVisualTarget::kKindGraph));
    graph_ = nullptr;
    for (plat::fw::View* view : report_->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) graph_ = graph;
    }
    ASSERT_NE(graph_, nullptr);
    ShowUpwards(graph_->handle());
    plat::ui::update_window(graph_->handle());
    // A click into the graph pane makes it the frame's active view: the main frame's commands
    // reach the pane and its report.
    input_.click(graph_->handle(), graph_pane::Corner());
    plat::ui::pump_pending();
    ASSERT_EQ(report_->GetFrame()->active_view(), graph_);
    Save();
  }

  VDataTimeSeries* Series(const std::string& name) {
    VDataTimeSeries* series = shell::testing::FindSeries(trial_, name);
    // The data bar hands a marker over with the component it shows.
    if (series) series->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
    return series;
  }

  void Save() {
    ASSERT_TRUE(MenuBarCommand(plat::fw::cmd::kFileSave));
    ASSERT_EQ(report_->GetModified(), 0);
  }

  VMainFrame& Main() { return *app_->GetMainFrame(); }
  // The command chosen from the main frame's menu bar with the person's mouse, and what it
  // brings handled; false when no menu of the bar holds it.
  bool MenuBarCommand(uint32_t id, std::source_location where = std::source_location::current()) {
    const bool chosen =
        shell::testing::ChooseFromMenuBar(input_, prompts(), Main().handle(), id, where);
    plat::ui::pump_pending();
    return chosen;
  }
  plat::testkit::ScriptedProvider& Prompts() { return prompts(); }
  std::string Reports() const { return ReportsFolder(); }
  VValdrinAuthorApp& App() { return *app_; }
  // The command chosen from the pane's "Graph View" pop-up of the menu bar.
  void PaneMenuCommand(uint32_t id, std::source_location where = std::source_location::current()) {
    graph_pane::ChooseFromPaneMenu(input_, prompts(), Main().handle(), *graph_, id, where);
  }
  // The command chosen in the menu a right click on the first trace's curve opens.
  void CurveCommand(uint32_t id, std::source_location where = std::source_location::current()) {
    ASSERT_FALSE(Traces().empty());
    const std::optional<plat::Point> at =
        graph_pane::OnCurve(*graph_, *Traces().front(), first_->GetRange(), 0.4);
    ASSERT_TRUE(at.has_value()) << "the curve is not drawn";
    graph_pane::ChooseAt(input_, prompts(), *graph_, *at, id, where);
  }
  // The command chosen in the menu a right click on the selection bar's first tab opens.
  void TabCommand(uint32_t id, std::source_location where = std::source_location::current()) {
    plat::ui::update_window(graph_->handle());
    const std::vector<plat::Rect>& tabs = graph_->GetSelectionBar()->GetTabRects();
    ASSERT_FALSE(tabs.empty() || tabs.front().is_empty()) << "no tab is drawn";
    graph_pane::ChooseAt(input_, prompts(), *graph_, tabs.front().center(), id, where);
  }
  std::vector<VVisualGraphTrace*> Traces() {
    std::vector<VVisualGraphTrace*> traces;
    CollectEditedTraces(graph_->GetRoot(), traces);
    return traces;
  }

  // File > Exit with the question answered Cancel: it asked about the report, which is then
  // still open and still modified.
  void ExpectExitAsksAndCancelKeeps(VValdrinViewerDoc* report) {
    prompts()
        .expect_message_box(plat::fw::kIdAskToSave)
        .with_text(report->GetReportFolder())
        .answer(plat::prompt::kAnswerCancel);
    MenuBarCommand(plat::fw::cmd::kAppExit);
    // Without the question the program has ended and the report is gone.
    ASSERT_TRUE(prompts().verify());
    ASSERT_TRUE(Main().has_window());
    EXPECT_NE(report->GetModified(), 0);
    EXPECT_NE(report->GetFrame(), nullptr);
  }

  VValdrinViewerDoc* report_ = nullptr;
  VTreeNode* trial_ = nullptr;
  VDataTimeSeries* first_ = nullptr;
  VDataTimeSeries* second_ = nullptr;
  VDataTimeSeries* third_ = nullptr;
  VViewGraph* graph_ = nullptr;
  // A person's mouse, entered as the desktop's input enters.
  plat::testkit::DesktopInput input_{
      clock(), [this](plat::ui::Message& m) { return app_->pre_translate_message(m); }};
};

// One edit of the graph pane, made as the person makes it, and what shows it was made.
struct PaneEdit {
  const char* name;
  std::function<void(ReportModifiedTest&)> prepare;  // before the report is saved again
  std::function<void(ReportModifiedTest&)> edit;
};

void PrintTo(const PaneEdit& edit, std::ostream* out) { *out << edit.name; }

class PaneEditTest : public ReportModifiedTest, public ::testing::WithParamInterface<PaneEdit> {};

void SelectAll(ReportModifiedTest& test);

TEST_P(PaneEditTest, ExitAsksToSaveAndCancelKeepsTheReport) {
  OpenSavedReportWithGraph();
  if (GetParam().prepare) {
    GetParam().prepare(*this);
    Save();
  }
  GetParam().edit(*this);
  ExpectExitAsksAndCancelKeeps(report_);
}

const PaneEdit kPaneEdits[] = {
    {"GraphTabAdded", nullptr,
     [](ReportModifiedTest& test) {
       // The data bar's Draw Graph after the pane was drawn: a graph of its own, a new tab.
       const int32_t graphs = CountEditedVisuals<VVisualGraphCache>(test.graph_->GetRoot());
       ASSERT_TRUE(test.report_->GetFrame()->VisualiseData(test.third_, VVisualTarget::kKindGraph));
       EXPECT_EQ(CountEditedVisuals<VVisualGraphCache>(test.graph_->GetRoot()), graphs + 1);
     }},
    {"OverlaidTrace",
     [](ReportModifiedTest& test) {
       // The next drop comes before the pane is drawn again: it joins the current graph.
       ASSERT_TRUE(test.report_->GetFrame()->VisualiseData(test.third_, VVisualTarget::kKindGraph));
     },
     [](ReportModifiedTest& test) {
       const size_t traces = test.Traces().size();
       ASSERT_TRUE(test.report_->GetFrame()->VisualiseData(test.first_, VVisualTarget::kKindGraph));
       // A trajectory shows as its three components.
       EXPECT_EQ(test.Traces().size(), traces + 3);
     }},
    {"GraphTabDeleted", nullptr,
     [](ReportModifiedTest& test) {
       test.TabCommand(VVisualSelectionBar::kCommandDeleteTab);
       EXPECT_TRUE(test.Traces().empty());
     }},
    {"PaneRenamed", nullptr,
     [](ReportModifiedTest& test) {
       test.Prompts()
           .expect_dialog(VVisualTarget::kEnterTextDialog)
           .set_field(kEditEnterTextField, "Feet")
           .answer(plat::prompt::kDialogOk);
       test.PaneMenuCommand(VVisualTarget::kCommandSetViewTitle);
       EXPECT_EQ(test.graph_->GetRoot()->GetName(), "Feet");
     }},
    {"PhasePlot", SelectAll,
     [](ReportModifiedTest& test) {
       test.CurveCommand(VViewGraph::kCommandPhasePlot);
       EXPECT_EQ(CountEditedVisuals<VVisualPolarTrace>(test.graph_->GetRoot()), 1);
     }},
    {"TraceWidth", SelectAll,
     [](ReportModifiedTest& test) {
       test.PaneMenuCommand(VVisualGraphTrace::kCommandIncreaseWidth);
       EXPECT_EQ(test.Traces().front()->GetWidth(), 2);
     }},
    {"TraceColour", SelectAll,
     [](ReportModifiedTest& test) {
       const uint32_t before = test.Traces().front()->GetPenColour();
       test.Prompts()
           .expect_dialog(kEditTraceAppearanceDialog)
           .set_field(kEditTraceColourField, "green")
           .answer(plat::prompt::kDialogOk);
       test.CurveCommand(VVisualGraphCache::kCommandTraceAppearance);
       EXPECT_NE(test.Traces().front()->GetPenColour(), before);
     }},
    {"PaneRemoved", nullptr,
     [](ReportModifiedTest& test) {
       // Remove... (Ctrl-E), then the graph pane picked in the report's frame.
       VPanedWnd* panes = test.report_->GetFrame()->GetPaneWindow();
       ASSERT_NE(panes, nullptr);
       const size_t count = panes->GetPanes().size();
       VSplitPaneBase* pane =
           test.report_->GetFrame()->FindPaneByViewClass(test.graph_->runtime_class());
       ASSERT_NE(pane, nullptr);
       const plat::Rect rect = pane->GetRect();
       const plat::Point centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
       ASSERT_TRUE(test.MenuBarCommand(VPanedWnd::kCommandRemovePane));
       test.input_.click(panes->handle(), centre);
       EXPECT_EQ(panes->GetPanes().size(), count - 1);
     }},
};

void SelectAll(ReportModifiedTest& test) {
  test.PaneMenuCommand(VViewGraph::kCommandSelectAll);
  ASSERT_EQ(test.Traces().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(GraphPane, PaneEditTest, ::testing::ValuesIn(kPaneEdits),
                         [](const ::testing::TestParamInfo<PaneEdit>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ReportModifiedTest, CommandsThatChangeNothingStoredLeaveTheReportUnmodified) {
  OpenSavedReportWithGraph();
  // Copy to Clipboard only reads the pane; a click on a trace only selects it.
  PaneMenuCommand(VViewGraph::kCommandCopy);
  VVisualGraphTrace* trace = Traces().front();
  plat::Point on_curve;
  VDouble value;
  const VRange span = first_->GetRange();
  ASSERT_TRUE(trace->ValueAndPoint(
      VDouble(span.GetMinimum() + 0.4 * (span.GetMaximum() - span.GetMinimum()),
              VUnitManager::Instance().FindUnit("s")),
      value, on_curve));
  input_.click(graph_->handle(), on_curve);
  EXPECT_EQ(trace->GetSelected(), 1);
  EXPECT_EQ(report_->GetModified(), 0);
  // Exit closes the program without a question.
  MenuBarCommand(plat::fw::cmd::kAppExit);
  EXPECT_FALSE(Main().has_window());
}

// A report made or opened while another holds changes opens beside it: the changed report
// stays open with its changes, and Exit asks about both, the active one first.
struct SecondReport {
  const char* name;
  std::function<VValdrinViewerDoc*(ReportModifiedTest&)> open;
};

void PrintTo(const SecondReport& second, std::ostream* out) { *out << second.name; }

class SecondReportTest : public ReportModifiedTest,
                         public ::testing::WithParamInterface<SecondReport> {};

TEST_P(SecondReportTest, TheChangedReportStaysOpenAndExitAsksAboutIt) {
  OpenSavedReportWithGraph();
  PaneMenuCommand(VViewGraph::kCommandSelectAll);
  CurveCommand(VViewGraph::kCommandPhasePlot);
  ASSERT_NE(report_->GetModified(), 0);
  VValdrinViewerDoc* second = GetParam().open(*this);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, report_);
  EXPECT_EQ(GetActiveFrameResource().GetActiveDocument(), second);
  EXPECT_EQ(CountEditedVisuals<VVisualPolarTrace>(graph_->GetRoot()), 1);
  // The new report is active and asked first; its No goes on to the changed report, whose
  // Cancel keeps both open.
  if (second->GetModified() != 0) {
    prompts()
        .expect_message_box(plat::fw::kIdAskToSave)
        .with_text(second->GetReportFolder())
        .answer(plat::prompt::kAnswerNo);
  }
  ExpectExitAsksAndCancelKeeps(report_);
  if (HasFatalFailure()) return;
  EXPECT_NE(second->GetFrame(), nullptr);
}

const SecondReport kSecondReports[] = {
    {"NewBlank",
     [](ReportModifiedTest& test) -> VValdrinViewerDoc* {
       test.Prompts()
           .expect_dialog(VDlgDirectory::kTemplateId)
           .with_caption("New Report")
           .answer(plat::prompt::kDialogOk);
       VPreferences::Instance().report_root_directory = test.Reports() + "/Run";
       std::filesystem::create_directories(test.Reports() + "/Run");
       test.MenuBarCommand(plat::fw::cmd::kFileNew);
       return GetActiveFrameResource().GetActiveDocument();
     }},
    {"Open",
     [](ReportModifiedTest& test) -> VValdrinViewerDoc* {
       const std::string folder = test.Reports() + "/Run";
       {
         VValdrinViewerDoc empty;
         EXPECT_TRUE(empty.OnSaveDocument(folder));
       }
       RemoveOpenReportFolder(folder);
       test.App().open_document_file(folder);
       plat::ui::pump_pending();
       return GetActiveFrameResource().GetActiveDocument();
     }},
};

INSTANTIATE_TEST_SUITE_P(BesideAChangedReport, SecondReportTest,
                         ::testing::ValuesIn(kSecondReports),
                         [](const ::testing::TestParamInfo<SecondReport>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
