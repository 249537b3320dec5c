/*
 * Shows graphs of dropped data in a window, as a tree of visuals held through one root. The
 * constructor builds the tree, so the root exists before a window message arrives. A drop goes
 * through AddGraph, which puts a visual into a graph below the grid, sets the axes on the root and
 * brings the document's clock up to date. Window messages draw the tree or pass the mouse to it,
 * and commands are offered to the root before the base view. Drawing also sets the flag that
 * decides whether the next drop may join the current graph.
 */
#include "drawing/view/VViewGraph.h"

#include "datamodel/VData.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VUnit.h"
#include "datamodel/VUnitManager.h"
#include "drawing/VVisualCache.h"
#include "drawing/VVisualCursor.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualSelectionBar.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/fw/CommandState.h"
#include "platform/fw/CommandTarget.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Message.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefs/store/VPreferences.h"
#include "shell/VValdrinTimeManager.h"
#include "shell/VValdrinViewerDoc.h"

FW_DEFINE_CREATABLE(VViewGraph, plat::fw::View);

const plat::fw::RuntimeClass& GraphViewClass() { return VViewGraph::kClass; }

namespace {

constexpr int32_t kPropertyTimeAxis = 3;
constexpr int32_t kPropertyValueAxis = 4;
constexpr int32_t kPropertyTimeAllocation = 9;
constexpr int32_t kPropertyCurrentGraph = 27;
constexpr int32_t kPropertyCycleChoice = 54;
constexpr const char* kGridCacheName = "GridCache";
constexpr const char* kAxesCacheName = "AxesCache";

// The 16-bit cast keeps the sign, since a captured mouse can stand left of or above the window:
// 0xFFF60014 gives 20 here and -10 from HighWord.
int32_t LowWord(plat::ui::LParam value) {
  return static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFF);
}
int32_t HighWord(plat::ui::LParam value) {
  return static_cast<int16_t>((static_cast<uint32_t>(value) >> 16) & 0xFFFF);
}

// Adds a visual to a container and gives the creator's reference back.
template <typename T>
T* Adopt(VVisual* container, T* visual) {
  // The container must take its own reference before the creator's is given up, or Release would
  // delete the visual. The returned pointer is good only while something still holds the visual.
  container->AddChild(visual);
  visual->Release();
  return visual;
}

// Anchors every side of the area to the same side of the target.
void AttachAround(VVisualArea& area, VVisualArea* target) {
  area.AttachToSibling(VVisualArea::kSideTop, target, VVisualArea::kSideTop);
  area.AttachToSibling(VVisualArea::kSideBottom, target, VVisualArea::kSideBottom);
  area.AttachToSibling(VVisualArea::kSideLeft, target, VVisualArea::kSideLeft);
  area.AttachToSibling(VVisualArea::kSideRight, target, VVisualArea::kSideRight);
}

VValdrinTimeManager* ClockOf(plat::fw::Document* document) {
  auto* report = dynamic_cast<VValdrinViewerDoc*>(document);
  return report ? report->GetTimeManager() : nullptr;
}

}  // namespace

VViewGraph::VViewGraph() : VVisualTarget(kKindGraph), VHyperlinkSource(kDisplayNameId) {
  const VPreferences& prefs = VPreferences::Instance();
  background_ = prefs.presentation_mode ? prefs.graph_background_colour_presentation
                                        : prefs.graph_background_colour;
  BuildTree();
}

VViewGraph::~VViewGraph() {
  // Allocations are filed under the address of the VVisualTarget base, which can differ from the
  // view's own, so this has to be the same cast as in UpdateTimeAllocation.
  if (VValdrinTimeManager* clock = ClockOf(document())) {
    clock->RemoveTimeAllocations(static_cast<VVisualTarget*>(this));
  }
  // The root may outlive the view if others hold references, so both links back to the view are
  // cut before the release.
  StopObserving(root_);
  root_->SetTarget(nullptr);
  root_->Release();
}

void VViewGraph::BuildTree() {
  const VPreferences& prefs = VPreferences::Instance();
  const uint32_t axis_colour =
      prefs.presentation_mode ? prefs.axis_colour_presentation : prefs.axis_colour;
  root_ = new VVisualRootNode("", 0);
  root_->SetTarget(this);
  Observe(root_);

  auto* axes = Adopt(root_, new VVisualCache(kAxesCacheName));
  axes->SetInsets(5, 0, 0, 0);
  selection_bar_ = Adopt(root_, new VVisualSelectionBar);
  selection_bar_->AttachToBorder(VVisualArea::kSideTop);
  axes->AttachToSibling(VVisualArea::kSideTop, selection_bar_, VVisualArea::kSideBottom);
  auto* grid = Adopt(axes, new VVisualCache(kGridCacheName));

  // The zoom band, the current time and the zero line over the plotting area.
  VVisualCursor* cursors[] = {new VVisualFocusRect, new VVisualTimeCursor,
                              new VVisualLineCursor(kZeroLineCode, VVisualCursor::kHorizontal, 1)};
  // The indices follow the array: 1 is the time cursor and 2 the zero line, so a change of its
  // order has to be repeated here.
  cursors[1]->SetColour(kTimeCursorColour);
  cursors[2]->SetColour(axis_colour);
  cursors[2]->SetProperty(kZeroLineCode, VDouble(0.0, nullptr));
  for (VVisualCursor* cursor : cursors) {
    root_->AddCursor(cursor);
    cursor->Release();
    AttachAround(*cursor, grid);
  }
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
      thumbnails_ = false;
      Refresh();
      break;
    case kCodeThumbnailsOn:
      thumbnails_ = true;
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

void VViewGraph::DropData(VDataBarElement* element) {
  // A series is also a VData, so it is tried first; the second branch would plot it without
  // normalising. The flag groups drops: of three elements dropped with no drawing between them,
  // the second and third may join the current graph, while a drop after a drawing starts a new
  // one.
  if (auto* series = dynamic_cast<VDataTimeSeries*>(element)) {
    AddGraph(series, !drawn_since_drop_, true);
  } else if (auto* data = dynamic_cast<VData*>(element)) {
    AddGraph(data, !drawn_since_drop_, false);
  }
  drawn_since_drop_ = false;
}

int32_t VViewGraph::AddGraph(VData* data, bool reuse, bool normalise) {
  VVisualCache* grid = GetGridCache();
  if (!data || !grid) return 0;
  VString current;
  root_->GetProperty(kPropertyCurrentGraph, current);
  const VUnit* unit = data->GetUnit();
  const VUnit* current_unit = current.GetUnit();

  VVisualGraphCache* graph = nullptr;
  // A graph is shared only by data of one quantity, whatever unit each is in. A missing unit on
  // either side, or a current graph that is not found by name, leads to a new graph.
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
  auto* trace = dynamic_cast<VVisualGraphTrace*>(made);
  graph->SetProperty(kPropertyCycleChoice, VInteger(cycle_choice_, nullptr));

  VRange time = trace ? trace->GetTimeRange() : VRange();
  // Contexts are asked for after the new visual was made for the graph. When normalising applies,
  // the axis runs from 0 to 100 percent in place of the trace's own times.
  if (normalise &&
      (graph->AllTracesHaveContexts() || VPreferences::Instance().automatically_normalize != 0)) {
    time = VRange(0.0, 100.0, VUnitManager::Instance().GetPercentUnit());
  }
  const VRange value = trace ? trace->GetDisplayRange() : VRange();
  UpdateTimeAllocation();
  // A range that is not set is skipped, so a visual that is no graph trace leaves both axes as
  // they were.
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
  // The old entry goes first, so repeated calls do not pile up ranges for this view. A range such
  // as 2 to 2 has no length and is not added.
  clock->RemoveTimeAllocations(owner);
  VRange shown;
  root_->GetProperty(kPropertyTimeAllocation, shown);
  if (shown.IsSet() && shown.GetMaximum() - shown.GetMinimum() > 0.0) {
    clock->AddTimeAllocation(shown, owner);
  }
}

bool VViewGraph::on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  if (code == plat::fw::kCodeUpdate && state) {
    // A command the root does not enable is not switched off here; it falls through to the base
    // view.
    if (root_->IsCommandEnabled(id)) {
      state->enable(true);
      return true;
    }
  } else if (code == plat::fw::kCodeCommand && root_->OnCommand(id, 0)) {
    return true;
  }
  return View::on_cmd_msg(id, code, state);
}

void VViewGraph::on_initial_update() {
  if (IsInitialised()) return;
  SetInitialised(true);
  View::on_initial_update();
}

void VViewGraph::on_draw(plat::gfx::DeviceContext& dc) {
  // While a stream is being read the tree may be incomplete. Leaving here also keeps
  // drawn_since_drop_ and first_draw_ as they are.
  if (VObjectStreamerIOStream::IsReading()) return;
  const plat::Rect client = client_rect();
  dc.set_bk_color(background_);
  if (thumbnails_) {
    root_->Layout(dc, client, nullptr);
  } else {
    root_->Paint(dc, client);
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
      // Reports the background as erased, which avoids a flash of empty window before the tree is
      // painted.
      return 1;
    case msg::kPaint: {
      plat::ui::PaintStruct ps = plat::ui::begin_paint(handle());
      // The root is told the exposed part before on_draw runs. end_paint is reached even without a
      // device context, as each begin_paint needs its partner.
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
  // Only mouse messages get this far, since the other cases return, so action no longer holds -1.
  HandleMouse(action, static_cast<uint32_t>(wparam), LowWord(lparam), HighWord(lparam));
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
