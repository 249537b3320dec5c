// A graph pane keeps what it draws across a save: the authoring program builds a graph pane that
// holds each kind of thing a graph can hold (a trace normalised to the gait cycle of a context
// with foot contacts, a trace over plain time, a polar trace, numeric, key and text labels on
// them, a value cursor besides the time cursor and the zero line), saves the report and is
// ended; the report is then opened again by the authoring program and by the viewer. Each time
// the pane draws the same picture (axis labels and ranges, curves and labels at the same
// pixels), and every graph has the same axis ranges as before the save.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VDataEventInstant.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunctionGetComponent.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualCursor.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualPolarTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "drawing/VVisualSingleValueCursor.h"
#include "drawing/VVisualTraceLabel.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/ctl/ListView.h"
#include "platform/fw/View.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/BothProgramsFixture.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "viewer/VValdrinViewerApp.h"
#include "views/VPanedWnd.h"
#include "views/VValdrinTimeManager.h"
#include "views/VVisualTarget.h"

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui;

constexpr uint32_t kEnterTextDialog = 152;
constexpr const char* kEnterTextEdit = "1026";
// The size the pane's picture is compared at, the same in both programs.
constexpr plat::Rect kPicture{0, 0, 900, 700};

using shell::test::CollectVisuals;

std::string Describe(const VRange& range) {
  if (!range.IsSet()) return "unset";
  std::ostringstream text;
  text << range.GetMinimum() << " .. " << range.GetMaximum() << " "
       << (range.GetUnit() ? range.GetUnit()->GetSymbol() : std::string("?"));
  return text.str();
}

// What a graph pane shows, in the terms a person reads it: the axes' ranges, each graph's
// ranges and the kinds of thing it holds, and the pane's picture at a fixed size.
struct PaneState {
  std::vector<std::string> rulers;
  std::vector<std::string> graphs;
  std::vector<std::string> things;
  std::vector<std::shared_ptr<plat::gfx::Bitmap>> pictures;
  std::vector<std::string> window_rulers;
  std::shared_ptr<plat::gfx::Bitmap> window;
};

PaneState StateOf(VViewGraph& view) {
  PaneState state;
  VVisual* root = view.GetRootVisual();
  std::vector<VVisualRuler*> rulers;
  CollectVisuals(root, rulers);
  // As the screen shows the pane first.
  ui::invalidate_rect(view.handle(), nullptr, false);
  ui::update_window(view.handle());
  state.window = ui::compose_window(view.handle());
  for (VVisualRuler* ruler : rulers) {
    if (ruler->IsShown()) state.window_rulers.push_back(Describe(ruler->GetRange()));
  }
  std::vector<VVisualGraphCache*> graphs;
  CollectVisuals(root, graphs);
  for (VVisualGraphCache* graph : graphs) {
    state.graphs.push_back(graph->GetName() + ": " + Describe(graph->GetTimeRange()) + " / " +
                           Describe(graph->GetValueRange()));
  }
  std::vector<VVisualGraphTrace*> traces;
  CollectVisuals(root, traces);
  for (VVisualGraphTrace* trace : traces) {
    state.things.push_back("trace " + trace->GetName() + " window " + Describe(trace->GetWindow()) +
                           " values " + Describe(trace->GetValueAxis()));
  }
  std::vector<VVisualPolarTrace*> polars;
  CollectVisuals(root, polars);
  for (VVisualPolarTrace* polar : polars) state.things.push_back("polar " + polar->GetName());
  std::vector<VVisualTraceLabel*> labels;
  CollectVisuals(root, labels);
  for (VVisualTraceLabel* label : labels) {
    state.things.push_back(std::string(label->GetClassCode()) + " label " +
                           (label->IsTextLabel() ? label->GetText() : std::string("numeric")));
  }
  std::vector<VVisualSingleValueCursor*> cursors;
  CollectVisuals(root, cursors);
  for (size_t i = 0; i < cursors.size(); ++i) state.things.push_back("value cursor");

  // The pictures: each graph made the active one in turn and drawn at the fixed size, which
  // lays the tree out for it; the rulers read after each drawing.
  for (VVisualGraphCache* graph : graphs) {
    root->SetProperty(VVisualGraphTrace::kPropertyCurrentGraph, VString(graph->GetName()));
    auto picture = plat::gfx::Bitmap::create(kPicture.size());
    {
      plat::gfx::DeviceContext dc(picture);
      dc.fill_solid_rect(kPicture, view.GetBackgroundColour());
      view.GetRoot()->Invalidate(VVisualArea::kStateLayout);
      view.DrawTo(dc, kPicture, nullptr);
    }
    state.pictures.push_back(picture);
    for (VVisualRuler* ruler : rulers) {
      if (ruler->IsShown())
        state.rulers.push_back(graph->GetName() + ": " + Describe(ruler->GetRange()));
    }
  }
  view.GetRoot()->Invalidate(VVisualArea::kStateLayout);
  view.Refresh();
  return state;
}

// The share of pixels that differ between two pictures of one size.
double DifferingShare(const plat::gfx::Bitmap& a, const plat::gfx::Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 1.0;
  int64_t differing = 0;
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  }
  return static_cast<double>(differing) / (static_cast<double>(a.width()) * a.height());
}

// Where two pictures of one size differ, as a person would be told it.
std::string DifferingBox(const plat::gfx::Bitmap& a, const plat::gfx::Bitmap& b) {
  plat::Rect box;
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) box = box.united({x, y, x + 1, y + 1});
    }
  }
  return std::to_string(box.left) + "," + std::to_string(box.top) + " .. " +
         std::to_string(box.right) + "," + std::to_string(box.bottom);
}

// How many pixels of the picture have the colour.
int64_t PixelsOf(const plat::gfx::Bitmap& picture, uint32_t colour) {
  int64_t count = 0;
  for (int32_t y = 0; y < picture.height(); ++y) {
    for (int32_t x = 0; x < picture.width(); ++x)
      count += (picture.pixel(x, y) & 0xFFFFFF) == colour;
  }
  return count;
}

class GraphRoundTripTest : public shell::test::BothProgramsFixture {
 protected:
  static std::vector<VViewGraph*> GraphsOf(VValdrinViewerDoc* report) {
    std::vector<VViewGraph*> graphs;
    if (report == nullptr) return graphs;
    for (plat::fw::View* view : report->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) graphs.push_back(graph);
    }
    return graphs;
  }
  VTreeNode* ImportSample() { return ImportTrialAt(); }
};

void ExpectSameState(const PaneState& before, const PaneState& after, const std::string& program) {
  EXPECT_EQ(after.rulers, before.rulers) << program << ": the axes read other ranges";
  EXPECT_EQ(after.window_rulers, before.window_rulers) << program << ": the axes read other ranges";
  if (const char* keep = std::getenv("KORVATH_PICTURES"); keep) {
    plat::gfx::write_png(*before.window, std::string(keep) + "/window-before.png");
    plat::gfx::write_png(*after.window, std::string(keep) + "/window-" + program + ".png");
  }
  EXPECT_EQ(after.graphs, before.graphs) << program << ": the graphs have other ranges";
  EXPECT_EQ(after.things, before.things) << program << ": the graphs hold other things";
  ASSERT_EQ(after.pictures.size(), before.pictures.size());
  for (size_t i = 0; i < before.pictures.size(); ++i) {
    const double differing = DifferingShare(*before.pictures[i], *after.pictures[i]);
    EXPECT_EQ(differing, 0.0) << program << ": graph " << i << " draws another picture, within "
                              << DifferingBox(*before.pictures[i], *after.pictures[i]);
    if (const char* keep = std::getenv("KORVATH_PICTURES"); keep) {
      const std::string n = std::to_string(i);
      plat::gfx::write_png(*before.pictures[i],
                           std::string(keep) + "/roundtrip-before-" + program + n + ".png");
      plat::gfx::write_png(*after.pictures[i],
                           std::string(keep) + "/roundtrip-" + program + n + ".png");
    }
  }
}

// What each graph pane of the report shows, in the report's order of panes.
std::vector<PaneState> StatesOf(const std::vector<VViewGraph*>& views) {
  std::vector<PaneState> states;
  for (VViewGraph* view : views) states.push_back(StateOf(*view));
  // The panes in the order of their graphs' titles: a report keeps its panes, not their order
  // among the report's views.
  std::sort(states.begin(), states.end(),
            [](const PaneState& a, const PaneState& b) { return a.graphs < b.graphs; });
  return states;
}

void ExpectSameStates(const std::vector<PaneState>& before, const std::vector<PaneState>& after,
                      const std::string& program) {
  ASSERT_EQ(after.size(), before.size()) << program << ": another number of graph panes";
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE("graph pane " + std::to_string(i));
    ExpectSameState(before[i], after[i], program + std::to_string(i));
  }
}

TEST_F(GraphRoundTripTest, GraphPanesDrawTheSameAfterReopeningInBothPrograms) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = ImportSample();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  VDataTimeSeries* right = FindSeries(trial, "RFT1");
  VDataTimeSeries* left = FindSeries(trial, "LFT1");
  ASSERT_NE(right, nullptr);
  ASSERT_NE(left, nullptr);
  const VRange span = right->GetRange();
  const double start = span.GetMinimum();
  const double length = span.GetMaximum() - span.GetMinimum();
  ASSERT_GT(length, 0.5);

  // A context of the trial, as the data bar's Add Context makes it.
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), trial));
  prompts()
      .expect_dialog(kEnterTextDialog)
      .with_caption("Enter Context Name")
      .set_field(kEnterTextEdit, "Walk")
      .answer(plat::prompt::kDialogOk);
  BarCommand(VTreeDialogbar::kCmdAddContext);
  VTreeNode* events = trial->FindNodeOfType(element_type::kEvents);
  ASSERT_NE(events, nullptr);
  VEventContext* context = nullptr;
  for (int32_t i = 0; i < events->GetChildCount(); ++i) {
    auto* found = dynamic_cast<VEventContext*>(events->GetChild(i));
    if (found && found->GetName(false) == "Walk") context = found;
  }
  ASSERT_NE(context, nullptr);

  // Pane 1: the right marker's first component, normalised to the gait cycle; foot contacts
  // are then marked (three: two cycles).
  VViewGraph* normalised = NewGraphPane(report);
  ASSERT_NE(normalised, nullptr);
  SelectRow(right);
  BarCommand(32883);
  ui::set_focus(normalised->handle());
  PaneCommand(*normalised, VVisualRuler::kCommandNormalizeGraph);
  for (int n = 1; n <= 3; ++n) {
    prompts()
        .expect_dialog(kEnterTextDialog)
        .with_caption("Enter Event Name")
        .set_field(kEnterTextEdit, "FC" + std::to_string(n))
        .answer(plat::prompt::kDialogOk);
    ASSERT_TRUE(VDrawingServices::Get().AddEvent(*context, start + length * 0.25 * n,
                                                 VDataEventInstant::kFootContact));
  }
  // Each pane is locked once made, so that the next one is a pane of its own.
  PaneCommand(*normalised, VVisualTarget::kCommandLockView);
  ASSERT_TRUE(normalised->IsLocked());
  // Pane 2: the left marker's second component over plain time.
  VViewGraph* plain = NewGraphPane(report);
  ASSERT_NE(plain, nullptr);
  ui::set_focus(plain->handle());
  SelectRow(left);
  BarCommand(32884);
  // Its data has the context too, so the graph comes normalised: back to plain time.
  PaneCommand(*plain, VVisualRuler::kCommandNormalizeGraph);
  PaneCommand(*plain, VVisualTarget::kCommandLockView);
  // Pane 3: the two markers' first components against each other.
  VViewGraph* polar = NewGraphPane(report);
  ASSERT_NE(polar, nullptr);
  right->SetFunction(std::make_unique<VDataFunctionGetComponent>(1).release());
  left->SetFunction(std::make_unique<VDataFunctionGetComponent>(1).release());
  ASSERT_EQ(polar->AddPolarGraph(right, left), 1);
  const std::vector<VViewGraph*> views = GraphsOf(report);
  ASSERT_EQ(views.size(), 3u);

  std::vector<VVisualGraphTrace*> normalised_traces;
  CollectVisuals(normalised->GetRootVisual(), normalised_traces);
  ASSERT_EQ(normalised_traces.size(), 1u);
  std::vector<VVisualGraphTrace*> plain_traces;
  CollectVisuals(plain->GetRootVisual(), plain_traces);
  ASSERT_EQ(plain_traces.size(), 1u);
  std::vector<VVisualPolarTrace*> polars;
  CollectVisuals(polar->GetRootVisual(), polars);
  ASSERT_EQ(polars.size(), 1u);
  // Labels: numeric and text on the normalised trace, a key label on the other, a numeric one
  // on the polar trace; each made by its trace's command while the trace is selected.
  const auto on_selected = [&](VViewGraph& view, VVisual* trace, uint32_t command) {
    view.GetRootVisual()->DeselectAll();
    trace->SetSelected(1);
    PaneCommand(view, command);
    view.GetRootVisual()->DeselectAll();
  };
  on_selected(*normalised, normalised_traces[0], VVisualGraphTrace::kCommandAddNumericLabel);
  prompts()
      .expect_dialog(kEnterTextDialog)
      .set_field(kEnterTextEdit, "Heel strike")
      .answer(plat::prompt::kDialogOk);
  on_selected(*normalised, normalised_traces[0], VVisualGraphTrace::kCommandAddTextLabel);
  on_selected(*plain, plain_traces[0], VVisualGraphTrace::kCommandAddKeyLabel);
  on_selected(*polar, polars[0], VVisualGraphTrace::kCommandAddNumericLabel);
  // A cursor at a time value of the report, in the plain-time pane.
  VRef<VDataSingleValue> instant = MakeRef<VDataSingleValue>();
  instant->SetName("Mid stance");
  instant->SetValueAt(
      0, std::make_unique<VDouble>(start + length * 0.4, VUnitManager::Instance().FindUnit("s")),
      nullptr);
  trial->AddData(instant.get());
  plain->DropData(instant.get());
  ui::pump_pending();

  // The report's clock stands inside the first cycle, where the time cursor then shows.
  ASSERT_TRUE(report->GetTimeManager()->SetTime(
      VDouble(start + length * 0.3, VUnitManager::Instance().FindUnit("s"))));
  ui::pump_pending();
  for (const auto& [view, colour] : {std::pair{normalised, normalised_traces[0]->GetPenColour()},
                                     std::pair{plain, plain_traces[0]->GetPenColour()}}) {
    const PaneState state = StateOf(*view);
    ASSERT_EQ(state.pictures.size(), 1u);
    EXPECT_GT(PixelsOf(*state.pictures[0], colour & 0xFFFFFF), 50)
        << state.graphs[0] << " draws no curve before the save";
    EXPECT_EQ(state.things.size(), 3u) << state.graphs[0];
  }
  const PaneState plotted = StateOf(*polar);
  EXPECT_EQ(plotted.things.size(), 2u);
  EXPECT_GT(PixelsOf(*plotted.pictures[0], VVisualTraceLabel::kNumberBoxColour), 20)
      << "the polar plot shows no label";
  const PaneState over_time = StateOf(*plain);
  ASSERT_FALSE(over_time.rulers.empty());
  EXPECT_EQ(over_time.rulers[0].find('%'), std::string::npos) << over_time.rulers[0];
  // The normalised pane shows its numeric and its text label.
  const PaneState labelled = StateOf(*normalised);
  EXPECT_GT(PixelsOf(*labelled.pictures[0], VVisualTraceLabel::kNumberBoxColour), 20);
  EXPECT_GT(PixelsOf(*labelled.pictures[0], VVisualTraceLabel::kTextBoxColour), 20);
  const std::vector<PaneState> before = StatesOf(views);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();

  StartAuthoring();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ui::pump_pending();
  ExpectSameStates(before, StatesOf(GraphsOf(report)), "korvath");
  StopProgram();
  RemoveOpenReportFolder(folder);

  StartViewer(folder);
  ExpectSameStates(before, StatesOf(GraphsOf(ActiveReport())), "valdrinviewer");
}

}  // namespace
