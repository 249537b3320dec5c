// The graph view's pictures and texts (the clipboard, the Word export) and its commands on the
// selected traces: "Phase Plot" and "Select All".

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VInteger.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "derived/VDataFunction.h"
#include "drawing/VVisualArea.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualPolarTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "drawing/VVisualSelectionBar.h"
#include "graphview/GraphViewShared.h"
#include "graphview/VViewGraph.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/CommandTarget.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Metafile.h"
#include "platform/gfx/Screen.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Clipboard.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/GraphEventStrings.h"
#include "units/VUnitManager.h"
#include "views/IReportDocument.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VReportPane.h"
#include "views/VReportServices.h"

namespace {

constexpr int32_t kPropertyGraphTimeRange = 5;
constexpr int32_t kPropertyGraphValueRange = 6;
constexpr int32_t kPropertySelectedCount = 80;
// Kinds of the export pictures: a graph pane and a page of thumbnails.
constexpr int32_t kExportGraphPane = 1;
constexpr int32_t kExportThumbnails = 2;
// Hundredths of a millimetre in an inch: the unit of a recorded picture's frame.
constexpr double kHmmPerInch = 2540.0;

bool ExportsBitmaps() { return VPreferences::Instance().export_bitmaps_to_word != 0; }

// The series pending for the second call of a polar plot, process-wide.
struct PendingSeries {
  VDataTimeSeries* series = nullptr;
  std::unique_ptr<VDataFunction> function;
  bool pending = false;
};
PendingSeries& Pending() {
  static PendingSeries pending;
  return pending;
}

// Hands the property down the pane's tree as the root does, but of the graphs of the page only
// to the one given: the axes and cursors take it, the other graphs keep what they show.
void SetOnGraphAndAxes(VVisual* visual, const VVisualGraphCache* graph, int32_t code,
                       const VType& value) {
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) {
    VVisual* child = visual->ChildAt(i);
    if (dynamic_cast<VVisualGraphCache*>(child)) {
      if (child == graph) child->SetProperty(code, value);
    } else if (auto* cache = dynamic_cast<VVisualCache*>(child);
               cache && cache->GetChildCount() > 0) {
      SetOnGraphAndAxes(cache, graph, code, value);
    } else {
      child->SetProperty(code, value);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- pictures

void VViewGraph::DrawTo(plat::gfx::DeviceContext& dc, const plat::Rect& rect, plat::Rect* drawn) {
  dc.set_bk_color(background_);
  if (thumbnails_) {
    root_->Layout(dc, rect, drawn);
  } else {
    const plat::Rect result = root_->Paint(dc, rect);
    if (drawn) *drawn = result;
  }
}

VViewGraph::SPicture VViewGraph::RenderImage(const plat::Rect& requested, bool measure) {
  SPicture picture;
  plat::Rect rect = requested;
  if (measure) {
    // The tree is drawn once only to learn the rectangle it needs.
    auto scratch = plat::gfx::Bitmap::create({std::max(1, rect.right), std::max(1, rect.bottom)});
    plat::gfx::DeviceContext dc(scratch);
    plat::Rect needed;
    root_->Invalidate(VVisualArea::kStateLayout);
    DrawTo(dc, rect, &needed);
    if (!needed.is_empty()) rect = needed;
  }
  if (rect.width() <= 0 || rect.height() <= 0) return picture;
  root_->Invalidate(VVisualArea::kStateLayout);
  if (ExportsBitmaps()) {
    picture.bitmap = plat::gfx::Bitmap::create({rect.width(), rect.height()});
    plat::gfx::DeviceContext dc(picture.bitmap);
    dc.fill_solid_rect({0, 0, rect.width(), rect.height()}, background_);
    DrawTo(dc, {0, 0, rect.width(), rect.height()}, nullptr);
  } else {
    // The frame in hundredths of a millimetre at the reference device's pixels per inch, so
    // that the picture shows at the size asked for: the device's size in whole millimetres is
    // rounded, and a frame taken from it could come out a pixel wider or taller.
    plat::gfx::DeviceContext reference;
    const double x_dpi = std::max(1, reference.device_caps(plat::gfx::device_cap::LogPixelsX));
    const double y_dpi = std::max(1, reference.device_caps(plat::gfx::device_cap::LogPixelsY));
    const auto hmm = [](int32_t pixels, double dpi) {
      return static_cast<int32_t>(std::lround(pixels * kHmmPerInch / dpi));
    };
    const plat::Rect frame{hmm(rect.left, x_dpi), hmm(rect.top, y_dpi), hmm(rect.right, x_dpi),
                           hmm(rect.bottom, y_dpi)};
    std::unique_ptr<plat::gfx::DeviceContext> dc = plat::gfx::DeviceContext::for_metafile(frame);
    if (dc) {
      dc->fill_solid_rect(rect, background_);
      DrawTo(*dc, rect, nullptr);
      picture.metafile = std::const_pointer_cast<plat::gfx::Metafile>(dc->close_metafile());
    }
  }
  // The window's own picture is laid out again at its next paint.
  root_->Invalidate(VVisualArea::kStateLayout);
  Refresh();
  return picture;
}

void VViewGraph::CopyForExport(VHyperlink* link) {
  // A pane read from a link for the export belongs to no document: the active report asks.
  auto* report = dynamic_cast<IReportDocument*>(document());
  if (!report) report = VReportServices::Get().GetActiveReport();
  if (!report) return;
  selection_bar_->SetHidden(true);
  selection_bar_->Invalidate(VVisualArea::kStateLayout);
  VExportSize size = link ? link->GetGraphExportSize() : VExportSize{};
  const IReportDocument::SExportSettings& settings = report->GetExportSettings();
  // The link keeps no request to measure the page first: the size is taken as it is.
  const bool measure = false;
  if (size.width == 0 || size.height == 0) {
    int32_t width = thumbnails_ ? settings.thumbnail_width : settings.graph_width;
    int32_t height = thumbnails_ ? settings.thumbnail_height : settings.graph_height;
    if (export_width_ != 0 && export_height_ != 0) {
      width = export_width_;
      height = export_height_;
    }
    if (width <= 0 || height <= 0) {
      // Neither the link nor the report gives a size: the pane's own.
      const plat::Rect client = has_window() ? client_rect() : plat::Rect{};
      width = client.width() > 0 ? client.width() : kDefaultExportWidth;
      height = client.height() > 0 ? client.height() : kDefaultExportHeight;
    }
    size = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    if (link) link->SetGraphExportSize(size);
  }
  SPicture picture = RenderImage(
      {0, 0, static_cast<int32_t>(size.width), static_cast<int32_t>(size.height)}, measure);
  if (!picture.bitmap && !picture.metafile) return;
  IReportDocument::SExportPicture record;
  record.kind = thumbnails_ ? kExportThumbnails : kExportGraphPane;
  record.format =
      picture.bitmap ? IReportDocument::kClipboardBitmap : IReportDocument::kClipboardMetafile;
  record.bitmap = std::move(picture.bitmap);
  record.metafile = std::move(picture.metafile);
  report->GetExportPictures().push_back(std::move(record));
}

// ---------------------------------------------------------------- the clipboard

void VViewGraph::CopyToClipboard() {
  const plat::Rect window = has_window() ? client_rect() : plat::Rect{};
  int32_t scale = VPreferences::Instance().clipboard_scale_factor;
  if (scale <= 0) scale = 100;
  const auto width = static_cast<int32_t>(window.width() * (scale / 100.0));
  const auto height = static_cast<int32_t>(window.height() * (scale / 100.0));
  SPicture picture = RenderImage({0, 0, width, height}, false);
  if (plat::ui::open_clipboard(has_window() ? handle() : plat::kNullHandle)) {
    plat::ui::empty_clipboard();
    if (picture.bitmap) {
      plat::ui::set_clipboard_data(plat::ui::cf::kBitmap, picture.bitmap);
    } else if (picture.metafile) {
      plat::ui::set_clipboard_data(plat::ui::cf::kEnhMetafile, picture.metafile);
    }
    plat::ui::close_clipboard();
  }
  CopyTextToClipboard(false);
}

void VViewGraph::CopyTextToClipboard(bool empty_first) {
  VString text;
  root_->GetProperty(VVisualGraphTrace::kPropertyExportText, text);
  if (text.GetText().empty()) return;
  if (!plat::ui::open_clipboard(has_window() ? handle() : plat::kNullHandle)) return;
  if (empty_first) plat::ui::empty_clipboard();
  plat::ui::set_clipboard_text(text.GetText());
  plat::ui::close_clipboard();
}

// ---------------------------------------------------------------- links

VHyperlink* VViewGraph::CreateHyperlink() {
  auto* report = dynamic_cast<IReportDocument*>(document());
  if (!report) return nullptr;
  // An armed script button takes the pane instead of a new link.
  if (VReportServices::Get().AssignToArmedScript(this)) return nullptr;
  return report_pane::CreateSinglePaneLink(*this, *this, root_ ? root_->GetName() : "");
}

// ---------------------------------------------------------------- selected traces

int32_t VViewGraph::AddPolarPlot(VDataTimeSeries* series, std::unique_ptr<VDataFunction> function,
                                 bool normalise) {
  PendingSeries& pending = Pending();
  if (!pending.pending) {
    pending.series = series;
    pending.function = std::move(function);
    pending.pending = true;
    return 1;
  }
  VVisualCache* grid = GetGridCache();
  if (!pending.series || !series || !grid) {
    pending = PendingSeries{};
    return 0;
  }
  const VRange& first = pending.series->GetRange();
  const VRange& second = series->GetRange();
  if (first.IsSet() && second.IsSet() &&
      (second.GetMinimum() > first.GetMaximum() || second.GetMaximum() < first.GetMinimum())) {
    plat::prompt::message_box(plat::res::load_string(resources::ids::kPolarPlotNoOverlap),
                              plat::prompt::kOk, plat::prompt::kIconNone,
                              plat::res::load_string(resources::ids::kPolarPlotErrorCaption));
    return 0;
  }
  auto* graph = new VVisualGraphCache;
  graph->SetGraphKind(1);
  grid->AddChild(graph);
  graph->Release();
  auto* trace =
      new VVisualPolarTrace(pending.series, pending.function.release(), series, function.release());
  trace->SetColour(0);
  graph->AddChild(trace);
  trace->Release();
  pending = PendingSeries{};
  graph->SetProperty(kPropertyPolarGraph, VInteger(1, nullptr));
  graph->SetProperty(kPropertyCycleChoice, VInteger(cycle_choice_, nullptr));
  // The plot is a graph of its own: what it asks for goes to it and to the axes that show it,
  // never to the other graphs of the page, which keep their time and value ranges.
  // Series with cycles are shown over the cycle of the current time.
  if (normalise &&
      (trace->HasEventContext() || VPreferences::Instance().automatically_normalize != 0))
    graph->SetProperty(kPropertyTimeAxis,
                       VRange(0.0, 100.0, VUnitManager::Instance().GetPercentUnit()));
  // The axes take the trace's value ranges: x across, y up.
  VRange across(trace->GetXValueRange());
  if (!across.IsSet()) graph->GetProperty(kPropertyGraphTimeRange, across);
  VRange up(trace->GetYValueRange());
  if (!up.IsSet()) graph->GetProperty(kPropertyGraphValueRange, up);
  if (across.IsSet()) SetOnGraphAndAxes(root_, graph, kPropertyTimeAxis, across);
  if (up.IsSet()) SetOnGraphAndAxes(root_, graph, kPropertyValueAxis, up);
  UpdateTimeAllocation();
  root_->Invalidate(VVisualArea::kStateLayout);
  Refresh();
  return 1;
}

int32_t VViewGraph::AddPolarGraph(VDataTimeSeries* x, VDataTimeSeries* y) {
  if (!x || !y || !GetGridCache()) return 0;
  // Each series hands over the function the data bar gave it, as for a graph trace.
  const auto function_of = [](VDataTimeSeries* series) {
    VDataFunctionBase* taken = series->TakeFunction();
    auto* function = dynamic_cast<VDataFunction*>(taken);
    if (!function) VDataFunctionBase::Release(taken);
    return std::unique_ptr<VDataFunction>(function);
  };
  std::unique_ptr<VDataFunction> x_function = function_of(x);
  std::unique_ptr<VDataFunction> y_function = x == y ? nullptr : function_of(y);
  Pending() = PendingSeries{};
  AddPolarPlot(x, std::move(x_function), false);
  const int32_t made = AddPolarPlot(y, std::move(y_function), false);
  Pending() = PendingSeries{};
  return made;
}

void VViewGraph::PhasePlot() {
  auto* report = dynamic_cast<IReportDocument*>(document());
  std::vector<VVisualGraphTrace::SSelectedSeries> selected;
  VVisualGraphTrace::CollectSelectedSeries(root_, selected);
  Pending() = PendingSeries{};
  // The plot is a step of the report's edits, as a graph made from the data bar is.
  const auto graphs_shown = [this] {
    int32_t count = 0;
    VVisualCache* grid = GetGridCache();
    for (int32_t i = 0; grid != nullptr && i < grid->GetChildCount(); ++i)
      count += dynamic_cast<VVisualGraphCache*>(grid->ChildAt(i)) != nullptr;
    return count;
  };
  const int32_t graphs = graphs_shown();
  std::string before = root_->WriteUndoImage();
  for (VVisualGraphTrace::SSelectedSeries& entry : selected) {
    auto* series = report ? dynamic_cast<VDataTimeSeries*>(report->FindData(entry.path)) : nullptr;
    if (series) AddPolarPlot(series, std::move(entry.function), true);
  }
  Pending() = PendingSeries{};
  if (graphs_shown() > graphs) root_->KeepUndoSnapshot(std::move(before));
  root_->DeselectAll();
  root_->Invalidate(VVisualArea::kStateContent);
  Refresh();
}

int32_t VViewGraph::SelectedTraceCount() {
  VInteger count(0, nullptr);
  root_->GetProperty(kPropertySelectedCount, count);
  return count.AsInt();
}

void VViewGraph::SelectAll() {
  root_->SetProperty(VVisualGraphTrace::kPropertySelectAll, VInteger(1, nullptr));
  root_->Invalidate(VVisualArea::kStateLayout);
  Refresh();
}

// ---------------------------------------------------------------- command routing

bool VViewGraph::OnSelectionCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  if (id != kCommandPhasePlot && id != kCommandSelectAll && id != kCommandInformation) return false;
  if (code == plat::fw::kCodeUpdate) {
    if (!state) return false;
    state->enable(id != kCommandPhasePlot || SelectedTraceCount() == 2);
    return true;
  }
  if (code != plat::fw::kCodeCommand) return false;
  if (id == kCommandPhasePlot) {
    PhasePlot();
  } else if (id == kCommandSelectAll) {
    SelectAll();
  } else {
    ShowPropertyTip();
  }
  return true;
}

bool VViewGraph::OnPictureCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  if (id != kCommandCopy && id != kCommandAsciiToClipboard) return false;
  if (code == plat::fw::kCodeUpdate) {
    if (!state) return false;
    state->enable(id == kCommandCopy || thumbnails_);
    return true;
  }
  if (code != plat::fw::kCodeCommand) return false;
  if (id == kCommandCopy) {
    CopyToClipboard();
  } else if (thumbnails_) {
    CopyTextToClipboard(true);
  }
  return true;
}
