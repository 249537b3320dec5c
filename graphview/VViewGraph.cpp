#include "graphview/VViewGraph.h"

#include <string>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDataSingleValue.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDataTimeVectorTriple.h"
#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VInteger.h"
#include "datamodel/VOperationStack.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunction.h"
#include "derived/VDataFunctionGetComponent.h"
#include "drawing/VVisualAxis.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualCursor.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualGraphTraceRuler.h"
#include "drawing/VVisualGrid.h"
#include "drawing/VVisualLabel.h"
#include "drawing/VVisualPolarTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "drawing/VVisualSelectionBar.h"
#include "drawing/VVisualSingleValueCursor.h"
#include "foundation/IStreamDocument.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "graphview/GraphViewShared.h"
#include "platform/fw/Application.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/CommandTarget.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Message.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/GraphStrings.h"
#include "resources/strings/GraphViewStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"
#include "views/IReportDocument.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VReportPane.h"
#include "views/VReportServices.h"
#include "views/VValdrinTimeManager.h"

FW_DEFINE_CREATABLE(VViewGraph, plat::fw::View);

const plat::fw::RuntimeClass& GraphViewClass() { return VViewGraph::kClass; }

namespace {

using graphview::Adopt;

constexpr int32_t kPropertyTimeAllocation = 9;
constexpr int32_t kPropertyCurrentGraph = 27;
constexpr const char* kGridCacheName = "GridCache";
constexpr const char* kAxesCacheName = "AxesCache";

VValdrinTimeManager* ClockOf(plat::fw::Document* document) {
  auto* report = dynamic_cast<IReportDocument*>(document);
  return report ? report->GetTimeManager() : nullptr;
}

void CollectGraphCaches(VVisual* visual, std::vector<VVisualGraphCache*>& graphs) {
  if (auto* graph = dynamic_cast<VVisualGraphCache*>(visual)) graphs.push_back(graph);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i)
    CollectGraphCaches(visual->ChildAt(i), graphs);
}

// The ranges of the pane's value rulers, in tree order.
void CollectValueRulerRanges(VVisual* visual, std::vector<VRange>& ranges) {
  if (auto* ruler = dynamic_cast<VVisualRuler*>(visual); ruler && !ruler->IsHorizontal())
    ranges.push_back(ruler->GetRange());
  for (int32_t i = 0; i < visual->GetChildCount(); ++i)
    CollectValueRulerRanges(visual->ChildAt(i), ranges);
}

// The ranges fixed for the pane's time and value axes (through "Axis Properties..."), the last
// ruler of each in tree order; unset where none is fixed.
void FindFixedRanges(VVisual* visual, VRange& time, VRange& value) {
  if (auto* ruler = dynamic_cast<VVisualRuler*>(visual)) {
    if (!ruler->IsHorizontal()) {
      value = ruler->GetFixedRange();
    } else if (dynamic_cast<VVisualGraphTraceRuler*>(ruler) != nullptr) {
      time = ruler->GetFixedRange();
    }
  }
  for (int32_t i = 0; i < visual->GetChildCount(); ++i)
    FindFixedRanges(visual->ChildAt(i), time, value);
}

}  // namespace

VViewGraph::VViewGraph() : VVisualTarget(kKindGraph), VHyperlinkSource(kDisplayNameId) {
  const VPreferences& prefs = VPreferences::Instance();
  background_ = prefs.presentation_mode ? prefs.graph_background_colour_presentation
                                        : prefs.graph_background_colour;
  BuildTree();
  alive_ = std::make_shared<VViewGraph*>(this);
  root_->on_undo_snapshot = [this](uint64_t number) { OnLayoutSnapshot(number); };
}

VViewGraph::~VViewGraph() {
  *alive_ = nullptr;
  root_->on_undo_snapshot = nullptr;
  if (VValdrinTimeManager* clock = ClockOf(document())) {
    clock->RemoveTimeAllocations(static_cast<VVisualTarget*>(this));
  }
  StopObserving(root_);
  root_->SetTarget(nullptr);
  root_->Release();
}

void VViewGraph::BuildTree() {
  const VPreferences& prefs = VPreferences::Instance();
  const bool presentation = prefs.presentation_mode != 0;
  const uint32_t axis_colour = presentation ? prefs.axis_colour_presentation : prefs.axis_colour;
  const uint32_t label_colour = presentation ? prefs.label_colour_presentation : prefs.label_colour;
  const uint32_t coarse_colour =
      presentation ? prefs.coarse_grid_colour_presentation : prefs.coarse_grid_colour;
  const uint32_t fine_colour =
      presentation ? prefs.fine_grid_colour_presentation : prefs.fine_grid_colour;
  using Area = VVisualArea;
  root_ = new VVisualRootNode("", 0);
  root_->SetTarget(this);
  Observe(root_);

  auto* axes = Adopt(root_, new VVisualCache(kAxesCacheName));
  axes->SetInsets(5, 0, 0, 0);
  // The axes of a time graph and of a polar plot share one place; the traces shown decide which
  // of the two is drawn.
  auto* time_ruler = Adopt(axes, new VVisualGraphTraceRuler(0, 1, 0, 1));
  auto* polar_ruler = Adopt(axes, new VVisualPolarTraceRuler(0, 1, 0, 1));
  auto* value_ruler = Adopt(axes, new VVisualRuler(1, 0, 1, 1));
  for (VVisualRuler* ruler : {static_cast<VVisualRuler*>(time_ruler),
                              static_cast<VVisualRuler*>(polar_ruler), value_ruler}) {
    ruler->SetColour(axis_colour);
  }
  time_ruler->SetInsets(0, 0, 20, 5);
  polar_ruler->SetInsets(0, 0, 20, 5);
  const std::string quantity = plat::res::load_string(resources::ids::kAxisQuantityAndUnit);
  auto* x_label = Adopt(axes, new VVisualLabel(quantity, 0, VVisualLabel::kKindXLabel));
  auto* y_label = Adopt(axes, new VVisualLabel(quantity, 1, VVisualLabel::kKindYLabel));
  auto* title = Adopt(axes, new VVisualLabel("??", 0, VVisualLabel::kKindTitle));
  for (VVisualLabel* label : {x_label, y_label, title}) {
    label->SetAlignment(4);
    label->SetColour(label_colour);
  }
  selection_bar_ = Adopt(root_, new VVisualSelectionBar);
  auto* x_axis = Adopt(axes, new VVisualAxis(0));
  auto* y_axis = Adopt(axes, new VVisualAxis(1));
  x_axis->SetColour(axis_colour);
  y_axis->SetColour(axis_colour);
  auto* grid = Adopt(axes, new VVisualCache(kGridCacheName));
  for (VVisualRuler* ruler : {value_ruler, static_cast<VVisualRuler*>(time_ruler)}) {
    auto* lines = Adopt(grid, new VVisualGrid(ruler, VVisualGrid::kModeNone));
    lines->SetColour(coarse_colour);
    lines->SetFineColour(fine_colour);
  }

  selection_bar_->AttachToBorder(Area::kSideTop);
  axes->AttachToSibling(Area::kSideTop, selection_bar_, Area::kSideBottom);
  title->AttachToSibling(Area::kSideTop, selection_bar_, Area::kSideBottom);
  x_label->AttachToBorder(Area::kSideBottom);
  for (VVisualRuler* ruler :
       {static_cast<VVisualRuler*>(time_ruler), static_cast<VVisualRuler*>(polar_ruler)}) {
    ruler->AttachToSibling(Area::kSideBottom, x_label, Area::kSideTop);
    ruler->AttachToSibling(Area::kSideLeft, value_ruler, Area::kSideRight);
  }
  y_label->AttachToBorder(Area::kSideLeft);
  value_ruler->AttachToSibling(Area::kSideLeft, y_label, Area::kSideRight);
  value_ruler->AttachToSibling(Area::kSideTop, title, Area::kSideBottom);
  value_ruler->AttachToSibling(Area::kSideBottom, polar_ruler, Area::kSideTop);
  x_axis->AttachToSibling(Area::kSideBottom, polar_ruler, Area::kSideTop);
  x_axis->AttachToSibling(Area::kSideLeft, y_axis, Area::kSideRight);
  y_axis->AttachToSibling(Area::kSideLeft, value_ruler, Area::kSideRight);
  y_axis->AttachToSibling(Area::kSideBottom, polar_ruler, Area::kSideTop);
  y_axis->AttachToSibling(Area::kSideTop, selection_bar_, Area::kSideBottom);
  grid->AttachToSibling(Area::kSideLeft, y_axis, Area::kSideRight);
  grid->AttachToSibling(Area::kSideBottom, x_axis, Area::kSideTop);
  grid->AttachToSibling(Area::kSideTop, value_ruler, Area::kSideTop);
  grid->AttachToSibling(Area::kSideRight, polar_ruler, Area::kSideRight);

  // The zoom band, the current time and the zero line over the plotting area.
  VVisualCursor* cursors[] = {new VVisualFocusRect, new VVisualTimeCursor,
                              new VVisualLineCursor(kZeroLineCode, VVisualCursor::kHorizontal, 1)};
  cursors[1]->SetColour(kTimeCursorColour);
  cursors[2]->SetColour(axis_colour);
  cursors[2]->SetProperty(kZeroLineCode, VDouble(0.0, nullptr));
  for (VVisualCursor* cursor : cursors) {
    root_->AddCursor(cursor);
    cursor->Release();
    cursor->AttachToSibling(Area::kSideTop, value_ruler, Area::kSideTop);
    cursor->AttachToSibling(Area::kSideBottom, value_ruler, Area::kSideBottom);
    cursor->AttachToSibling(Area::kSideLeft, polar_ruler, Area::kSideLeft);
    cursor->AttachToSibling(Area::kSideRight, polar_ruler, Area::kSideRight);
  }
}

std::string VViewGraph::GetWindowTitle() const { return report_pane::WindowTitle(*this); }

void VViewGraph::SetWindowTitle(const std::string& title) {
  report_pane::SetWindowTitle(*this, title);
}

void VViewGraph::SaveViewContent(VObjectStreamer& stream) {
  // A link's description names the pane and how many traces it holds.
  VInteger traces(0, nullptr);
  root_->GetProperty(VVisualGraphTrace::kPropertyTraceCount, traces);
  stream.AppendDescription(plat::res::load_string(resources::ids::kGraphPaneLine) + "\r\n");
  stream.AppendDescription(
      "* " +
      LoadMessageText(resources::ids::kGraphPaneTraceCount, {std::to_string(traces.AsInt())}) +
      "\r\n");
  stream.WriteByte(kContentRecordVersion);
  stream.WriteLong(export_width_);
  stream.WriteLong(export_height_);
  stream.WriteBool(thumbnails_);
  stream.WriteULong(background_);
  root_->Save(stream);
  // The appearance of the event contexts the graphs show: an entry per context path, present
  // when the report still holds that context.
  std::vector<std::string> paths;
  root_->CollectProperties(kPropertyContextPaths, paths);
  stream.WriteLong(static_cast<int32_t>(paths.size()));
  IStreamDocument* document = stream.GetDocument();
  for (const std::string& path : paths) {
    auto* context =
        document ? dynamic_cast<VEventContext*>(document->FindReferencedElement(path)) : nullptr;
    stream.WriteBool(context != nullptr);
    if (!context) continue;
    stream.WriteBool(scheme_colours_);
    stream.WriteString(path);
    stream.WriteULong(context->GetColour());
    stream.WriteULong(context->GetDisplayMode());
    stream.WriteString(context->GetSchemeName());
  }
  stream.WriteByte(static_cast<uint8_t>(static_cast<int8_t>(cycle_choice_)));
}

void VViewGraph::LoadViewContent(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kContentRecordVersion) stream.FailUnknownVersion(version);
  // While the tree is read its rulers keep their ranges and nothing is painted.
  root_->LockDrawing(1);
  struct Unlock {
    VVisualRootNode* root;
    ~Unlock() { root->LockDrawing(0); }
  } unlock{root_};
  export_width_ = export_height_ = 0;
  if (version >= 6) stream.ReadLong(export_width_).ReadLong(export_height_);
  if (version >= 3) {
    int32_t thumbnails = 0;
    stream.ReadBool(thumbnails);
    thumbnails_ = thumbnails != 0;
  }
  if (version >= 2) stream.ReadULong(background_);
  ++content_number_;
  root_->Load(stream);
  if (root_->GetName() == "GraphRoot") root_->SetName("");
  scheme_colours_ = 0;
  if (version >= 4) {
    int32_t count = 0;
    stream.ReadLong(count);
    for (int32_t i = 0; i < count; ++i) {
      int32_t present = 0;
      stream.ReadBool(present);
      if (!present) continue;
      int32_t scheme_colours = 0;
      if (version >= 8) stream.ReadBool(scheme_colours);
      std::string path;
      uint32_t colour = 0;
      uint32_t mode = 0;
      std::string cycle_definition;
      stream.ReadString(path).ReadULong(colour).ReadULong(mode);
      if (version >= 7) stream.ReadString(cycle_definition);
      scheme_colours_ = scheme_colours;
      IStreamDocument* document = stream.GetDocument();
      auto* context =
          document ? dynamic_cast<VEventContext*>(document->FindReferencedElement(path)) : nullptr;
      if (!context) continue;
      if (scheme_colours) {
        context->SelectNormScheme(cycle_definition);
      } else {
        context->SetColour(colour, false);
        context->SetDisplayMode(mode, false);
      }
    }
  }
  cycle_choice_ = 2;
  if (version >= 5) {
    uint8_t choice = 0;
    stream.ReadByte(choice);
    cycle_choice_ = static_cast<int8_t>(choice);
  }
  FindSelectionBar();
  UpdateTimeAllocation();
}

void VViewGraph::FindSelectionBar() {
  selection_bar_ = nullptr;
  for (int32_t i = 0; i < root_->GetChildCount(); ++i) {
    if (auto* bar = dynamic_cast<VVisualSelectionBar*>(root_->ChildAt(i))) selection_bar_ = bar;
  }
  if (!selection_bar_) selection_bar_ = Adopt(root_, new VVisualSelectionBar);
}

VVisualCache* VViewGraph::GetGridCache() const {
  const std::string name = kGridCacheName;
  return dynamic_cast<VVisualCache*>(root_->FindByName(&name));
}

VVisual* VViewGraph::GetRootVisual() { return root_; }

void VViewGraph::Refresh() {
  if (plat::ui::is_window(handle())) plat::ui::invalidate_rect(handle(), nullptr, false);
}

int VViewGraph::Update(int code, VHint* hint) {
  switch (code) {
    case kCodeTimeAllocation:
      UpdateTimeAllocation();
      break;
    case kCodeThumbnailsOff:
    case kCodeThumbnailsOn:
      thumbnails_ = code == kCodeThumbnailsOn;
      root_->Invalidate(VVisualArea::kStateLayout);
      Refresh();
      break;
    default:
      break;
  }
  return VVisualTarget::Update(code, hint);
}

bool VViewGraph::CanAcceptDrop(VDataBarElement*, int32_t kind) {
  return !IsLocked() && kind == kDropGraph;
}

bool VViewGraph::DropSingleValueCursor(VDataSingleValue* value) {
  const VUnit* unit = value->GetValueAt(0).GetUnit();
  const VUnit* seconds = VUnitManager::Instance().FindUnit("s");
  const bool timed = unit && ((seconds && unit->IsQuantity(seconds->GetQuantityName())) ||
                              unit->GetSymbol() == "%");
  if (!timed) return false;
  const std::string cursor_name = "CursorCache";
  auto* cursors = dynamic_cast<VVisualCache*>(root_->FindByName(&cursor_name));
  if (!cursors) {
    VVisualCache* grid = GetGridCache();
    if (!grid) return true;
    cursors = new VVisualCursorCache(cursor_name);
    grid->AddChild(cursors);
    cursors->Release();
  }
  auto* cursor = new VVisualSingleValueCursor(value);
  cursors->AddChild(cursor);
  VRange range;
  root_->GetProperty(3, range);
  cursor->SetProperty(3, range);
  cursor->Release();
  return true;
}

void VViewGraph::DropData(VDataBarElement* element) {
  // A folder's drop takes its own undo step as it re-points the graphs.
  if (auto* folder = dynamic_cast<VTreeNode*>(element)) {
    AddFolderToGraphs(folder);
    drawn_since_drop_ = false;
    return;
  }
  // What else a drop adds to the layout is a step of the report's edits: Undo takes back the
  // graph or trace it made, and an older step never takes it away with the layout it restores.
  // The drops of one command (the components of "Components > All") join one step: a drop
  // into the graph the last one made, with the pane not drawn and no other step since.
  const bool joins = !drawn_since_drop_ && drop_snapshot_ != 0 &&
                     drop_snapshot_ == root_->GetUndoSnapshotNumber() &&
                     drop_step_index_ == StepIndex();
  std::string before = root_->WriteUndoImage();
  auto* value = dynamic_cast<VDataSingleValue*>(element);
  if (value == nullptr || !DropSingleValueCursor(value)) {
    if (auto* series = dynamic_cast<VDataTimeSeries*>(element)) {
      if (!DropComponents(series)) AddGraph(series, !drawn_since_drop_, true);
    } else if (auto* data = dynamic_cast<VData*>(element)) {
      AddGraph(data, !drawn_since_drop_, false);
    }
    drawn_since_drop_ = false;
  }
  if (joins || root_->WriteUndoImage() == before) return;
  root_->KeepUndoSnapshot(std::move(before));
  drop_snapshot_ = root_->GetUndoSnapshotNumber();
  drop_step_index_ = StepIndex();
}

size_t VViewGraph::StepIndex() {
  auto* report = dynamic_cast<IReportDocument*>(document());
  VOperationStack* stack = report != nullptr ? report->GetOperationStack() : nullptr;
  return stack != nullptr ? stack->GetIndex() : 0;
}

bool VViewGraph::DropComponents(VDataTimeSeries* series) {
  // A trajectory (or a plate's triple) handed over without a function of its own has no single
  // value to draw: its three components go into one graph, as "Components > All" shows them.
  const bool vectors = dynamic_cast<VDataTimeVectors*>(series) != nullptr ||
                       dynamic_cast<VDataTimeVectorTriple*>(series) != nullptr;
  if (!vectors || series->GetFunction() != nullptr) return false;
  bool reuse = !drawn_since_drop_;
  for (uint32_t component = 1; component <= 3; ++component) {
    series->SetFunction(std::make_unique<VDataFunctionGetComponent>(component).release());
    AddGraph(series, reuse, true);
    // A function no trace took goes back with the series.
    if (VDataFunctionBase* left = series->TakeFunction()) VDataFunctionBase::Release(left);
    reuse = true;
  }
  return true;
}

void VViewGraph::AddFolderToGraphs(VTreeNode* folder) {
  std::vector<std::string> names;
  root_->CollectProperties(kPropertyGraphNames, names);
  bool saved = false;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    auto* graph = dynamic_cast<VVisualGraphCache*>(root_->FindByName(&name));
    if (!graph) continue;
    // One undo step takes back what the folder added to every graph.
    if (!saved) root_->SaveUndoSnapshot();
    saved = true;
    graph->AddTrialData(folder);
  }
  if (!saved) return;
  root_->Invalidate(VVisualArea::kStateLayout);
  Refresh();
}

int32_t VViewGraph::AddGraph(VData* data, bool reuse, bool normalise) {
  VVisualCache* grid = GetGridCache();
  if (!data || !grid) return 0;
  VString current;
  root_->GetProperty(kPropertyCurrentGraph, current);
  const VUnit* unit = data->GetUnit();
  const VUnit* current_unit = current.GetUnit();

  VVisualGraphCache* graph = nullptr;
  if (reuse && unit && current_unit && current_unit->IsQuantity(unit->GetQuantityName())) {
    const std::string& name = current.GetText();
    graph = dynamic_cast<VVisualGraphCache*>(root_->FindByName(&name));
  }
  if (!graph) graph = Adopt(grid, new VVisualGraphCache);

  VVisual* made = nullptr;
  if (auto* series = dynamic_cast<VDataTimeSeries*>(data)) {
    made = series->AddGraphTrace(graph);
  } else {
    made = data->CreateVisual(kKindGraph, graph);
  }
  if (made == nullptr && graph->GetChildCount() == 0) {
    // Nothing to show: no empty tab is left behind.
    grid->RemoveChild(graph);
    return 0;
  }
  graph->SetProperty(kPropertyCycleChoice, VInteger(cycle_choice_, nullptr));

  // The axes cover every trace of the graph, not only the one just made: the union of the
  // traces' time ranges and of their display ranges (each a variable's preferred range where
  // the variable-range list gives one, else the range of its samples).
  VRange time;
  if (normalise &&
      (graph->AllTracesHaveContexts() || VPreferences::Instance().automatically_normalize != 0)) {
    time = VRange(0.0, 100.0, VUnitManager::Instance().GetPercentUnit());
  } else {
    graph->GetProperty(VVisualRuler::kPropertyFullX, time);
  }
  VRange value;
  graph->GetProperty(VVisualRuler::kPropertyFullY, value);
  UpdateTimeAllocation();
  if (time.IsSet()) root_->SetProperty(kPropertyTimeAxis, time);
  if (value.IsSet()) root_->SetProperty(kPropertyValueAxis, value);
  root_->Invalidate(VVisualArea::kStateLayout);
  Refresh();
  return 1;
}

void VViewGraph::UpdateTimeAllocation() {
  VValdrinTimeManager* clock = ClockOf(document());
  if (!clock) return;
  const auto* owner = static_cast<VVisualTarget*>(this);
  clock->RemoveTimeAllocations(owner);
  VRange shown;
  root_->GetProperty(kPropertyTimeAllocation, shown);
  if (shown.IsSet() && shown.GetMaximum() - shown.GetMinimum() > 0.0) {
    clock->AddTimeAllocation(shown, owner);
  }
}

bool VViewGraph::on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  // A command carried out is an edit: the report is marked when it changed what the pane
  // stores.
  if (code != plat::fw::kCodeCommand) return RouteCommand(id, code, state);
  return RunEdit([&] { return RouteCommand(id, code, state); });
}

bool VViewGraph::RouteCommand(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  if (OnDeviationCommand(id, code, state)) return true;
  if (OnPageCommand(id, code, state)) return true;
  if (id == kCommandHideSelectionBar) {
    if (code == plat::fw::kCodeUpdate && state) {
      state->enable(!thumbnails_);
      state->set_check(selection_bar_->IsHidden() ? 1 : 0);
      return true;
    }
    if (code == plat::fw::kCodeCommand) {
      selection_bar_->SetHidden(!selection_bar_->IsHidden());
      selection_bar_->Invalidate(VVisualArea::kStateLayout);
      Refresh();
      return true;
    }
  }
  if (OnSelectionCommand(id, code, state)) return true;
  if (OnTraceListCommand(id, code, state)) return true;
  if (OnEditCommand(id, code, state)) return true;
  if (OnGraphCommand(id, code, state)) return true;
  if (code == plat::fw::kCodeUpdate && state) {
    if (root_->IsCommandEnabled(id)) {
      state->enable(true);
      return true;
    }
  } else if (code == plat::fw::kCodeCommand && root_->OnCommand(id, 0)) {
    // A context shown as its current cycle or side by side changes the graphs' time ranges:
    // the time axis is normalised over, and back, so that it takes them.
    if (id == kCommandContextCurrent || id == kCommandContextSideBySide) {
      root_->OnCommand(VVisualRuler::kCommandNormalizeGraph, 0);
      if (plat::ui::is_window(handle())) plat::ui::update_window(handle());
      root_->OnCommand(VVisualRuler::kCommandNormalizeGraph, 0);
    }
    return true;
  }
  if (OnPictureCommand(id, code, state)) return true;
  if (code == plat::fw::kCodeCommand && (OnHyperlinkCommand(id) || OnLockViewCommand(id)))
    return true;
  return View::on_cmd_msg(id, code, state);
}

void VViewGraph::on_initial_update() {
  if (IsInitialised()) return;
  SetInitialised(true);
  View::on_initial_update();
}

void VViewGraph::on_draw(plat::gfx::DeviceContext& dc) {
  if (VObjectStreamerIOStream::IsReading()) return;
  const plat::Rect client = client_rect();
  dc.set_bk_color(background_);
  if (thumbnails_) {
    root_->Layout(dc, client, nullptr);
  } else {
    std::vector<VRange> before;
    CollectValueRulerRanges(root_, before);
    root_->Paint(dc, client);
    // A graph shown again takes in the values that changed while it was behind another tab as its
    // curves are drawn, after the value ruler was drawn with the old axis: the pane is drawn once
    // more, so that the labels are those of the axis the curves are drawn on.
    std::vector<VRange> after;
    CollectValueRulerRanges(root_, after);
    if (!(before == after)) root_->Invalidate(VVisualArea::kStateLayout);
  }
  drawn_since_drop_ = true;
  if (first_draw_) {
    first_draw_ = false;
    root_->Invalidate(VVisualArea::kStateLayout);
  }
}

plat::ui::LResult VViewGraph::window_proc(uint32_t message, plat::ui::WParam wparam,
                                          plat::ui::LParam lparam) {
  namespace msg = plat::ui::msg;
  int32_t action = -1;
  switch (message) {
    case msg::kCreate: {
      const plat::ui::LResult result = View::window_proc(message, wparam, lparam);
      plat::ui::set_window_text(handle(), GetDisplayName());
      return result;
    }
    case msg::kEraseBkgnd:
      return 1;
    case msg::kSize: {
      // The whole tree is laid out again for the new size and the whole pane repainted: the
      // window system repaints only what the change exposed.
      const plat::ui::LResult result = View::window_proc(message, wparam, lparam);
      root_->Invalidate(VVisualArea::kStateLayout);
      plat::ui::invalidate_rect(handle(), nullptr, false);
      return result;
    }
    case msg::kSetFocus: {
      // The main menu bar shows the "Graph View" pop-up while a graph pane has the focus.
      const plat::ui::LResult result = View::window_proc(message, wparam, lparam);
      VReportServices::Get().SetViewMenu(kViewMenuIndex);
      return result;
    }
    case msg::kPaint: {
      plat::ui::PaintStruct ps = plat::ui::begin_paint(handle());
      root_->SetExposedRect(ps.paint);
      if (ps.dc) on_draw(*ps.dc);
      plat::ui::end_paint(handle(), ps);
      return 0;
    }
    case msg::kLButtonDown:
      action = VVisual::kMouseLeftDown;
      break;
    case msg::kRButtonDown:
      action = VVisual::kMouseRightDown;
      break;
    case msg::kLButtonUp:
      action = VVisual::kMouseLeftUp;
      break;
    case msg::kRButtonUp:
      action = VVisual::kMouseRightUp;
      break;
    case msg::kLButtonDblClk:
      action = VVisual::kMouseLeftDoubleClick;
      break;
    case msg::kRButtonDblClk:
      action = VVisual::kMouseRightDoubleClick;
      break;
    case msg::kMouseMove:
      action = VVisual::kMouseMove;
      break;
    default:
      return View::window_proc(message, wparam, lparam);
  }
  HandleMouse(action, static_cast<uint32_t>(wparam), plat::ui::x_of(lparam),
              plat::ui::y_of(lparam));
  if (message == msg::kLButtonUp) {
    constexpr uint32_t kShiftHeld = 0x4;
    if (static_cast<uint32_t>(wparam) & kShiftHeld) {
      ShowPropertyTip();
    } else {
      HidePropertyTip();
    }
  }
  return View::window_proc(message, wparam, lparam);
}

void VViewGraph::FitGraphsToTraces() {
  if (root_ == nullptr) return;
  // The graph in front comes to the front again once every graph took its ranges.
  VString shown;
  const bool any_shown = root_->GetProperty(kPropertyCurrentGraph, shown) != 0;
  std::vector<VVisualGraphCache*> graphs;
  CollectGraphCaches(root_, graphs);
  // An axis the person fixed through "Axis Properties..." (in a template, say) keeps reaching
  // over what was fixed, as its Full Range does: the curves taken in widen it, never replace it.
  VRange fixed_time;
  VRange fixed_value;
  FindFixedRanges(root_, fixed_time, fixed_value);
  for (VVisualGraphCache* graph : graphs) graph->ShowAllTraces(fixed_time, fixed_value);
  if (any_shown) root_->SetProperty(kPropertyCurrentGraph, VString(shown.GetText()));
  root_->Invalidate(VVisualArea::kStateLayout);
  Refresh();
}
