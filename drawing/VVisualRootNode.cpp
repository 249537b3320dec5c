/*
 * Runs the root of a visual tree: painting, mouse routing, clock following, commands, and the
 * saved record with its undo image. A change enters through Invalidate, which keeps the strongest
 * pending redraw state and notifies the view; Paint then measures and sets the bounds, and Draw
 * renders what is pending into the bitmap and copies it out. Clock news arrives in Update and goes
 * straight to the children, while SetProperty carries requests the other way, from the tree to the
 * clock. The press point, dragged graph and captured visual are shared by all roots, so OnMouse
 * looks at them before its own tree. Layout-changing commands write their undo image before the
 * tree is altered.
 */
#include "drawing/VVisualRootNode.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintRange.h"
#include "datamodel/VInteger.h"
#include "datamodel/VRange.h"
#include "derived/VDataFunctionWolteringFilter.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualRegistry.h"
#include "drawing/VisualCodes.h"
#include "foundation/VObjectByteCounter.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/RasterOp.h"
#include "platform/gfx/SystemColors.h"
#include "prefstore/VPreferences.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

// Codes of the clock and the active-frame tracker the root follows.
constexpr int kCodeDestroyed = 0;
constexpr int kCodeTimeChanged = 13;
constexpr int kCodeFullRange = 16;
constexpr int kCodeActiveRange = 17;
constexpr int kCodeActiveReport = 19;
constexpr int kCodeTreeChanged = 38;
constexpr int kCodeRealTimeFrames = 42;
constexpr int kCodeRealTimeFrame = 43;

// Properties.
constexpr int32_t kPropertyDisplayedRange = 3;
constexpr int32_t kPropertyValueRange = 4;
constexpr int32_t kPropertyRange = 9;
constexpr int32_t kPropertyTime = 16;
constexpr int32_t kPropertyRangeStart = 17;
constexpr int32_t kPropertyRangeEnd = 18;
constexpr int32_t kPropertyFullRange = 19;
constexpr int32_t kPropertyActiveGraph = 27;
constexpr int32_t kPropertyActiveTimeRange = 28;
constexpr int32_t kPropertyActiveValueRange = 29;
constexpr int32_t kPropertySyncEventBars = 39;
constexpr int32_t kPropertyLayoutChanging = 42;
constexpr int32_t kPropertyRealTimeFrames = 52;
constexpr int32_t kPropertyRestoreLayout = 89;
constexpr int32_t kPropertyRealTimeFrame = 103;

// Commands.
constexpr uint32_t kCommandReplayLoop = 32791;
constexpr uint32_t kCommandDeleteTab = 32861;
constexpr uint32_t kCommandLoop = 33175;
constexpr uint32_t kCommandFrames = 33176;
constexpr uint32_t kCommandRestoreLayout = 33263;
constexpr uint32_t kCommandRemoveTrace = 32845;
constexpr uint32_t kCommandFilterTwice = 33109;

// The raster operation that copies source pixels unchanged, whatever the target held.
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kButtons = 0x1 | 0x2;  // MK_LBUTTON | MK_RBUTTON

// These three outlive any single root and own nothing. A root being destroyed must clear the
// pointers that lead into its own tree, which the destructor does.
plat::Point g_press{VVisualRootNode::kNoPoint, VVisualRootNode::kNoPoint};
VVisualGraphCache* g_dragged = nullptr;
VVisual* g_captured = nullptr;

// Only both coordinates at kNoPoint mean no press: (-500, 30) still counts as one, since a single
// coordinate may reach that value.
bool HasPress() {
  return g_press.x != VVisualRootNode::kNoPoint || g_press.y != VVisualRootNode::kNoPoint;
}

// Widened to 64 bits before subtracting, then capped, so a long drag does not wrap to a small or
// negative number. Points 50000 apart on one axis give 2500000000, which is returned as 2147483647
// and still compares as far away.
int32_t SquaredDistance(plat::Point a, int32_t x, int32_t y) {
  const int64_t dx = static_cast<int64_t>(x) - a.x;
  const int64_t dy = static_cast<int64_t>(y) - a.y;
  const int64_t d = dx * dx + dy * dy;
  return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

VUnit* Seconds() { return VUnitManager::Instance().FindUnit("s"); }

}  // namespace

VVisualGraphCache* VVisualRootNode::GetDraggedGraph() { return g_dragged; }
void VVisualRootNode::SetDraggedGraph(VVisualGraphCache* graph) { g_dragged = graph; }
plat::Point VVisualRootNode::GetPressPoint() { return g_press; }
void VVisualRootNode::SetPressPoint(plat::Point point) { g_press = point; }
VVisual* VVisualRootNode::GetCapturedVisual() { return g_captured; }
void VVisualRootNode::SetCapturedVisual(VVisual* visual) { g_captured = visual; }
void VVisualRootNode::ClearMouseGesture() {
  g_press = {kNoPoint, kNoPoint};
  g_dragged = nullptr;
  g_captured = nullptr;
}

// Leaves observing_ at 0, so the destructor detaches nothing. The layout state makes the first
// paint draw everything.
VVisualRootNode::VVisualRootNode() { SetState(kStateLayout); }

// Sets observing_ to 1, which tells the destructor to detach from the tracker and the clock.
// Either may be missing: a null tracker is not observed, and FollowClock accepts null.
VVisualRootNode::VVisualRootNode(std::string name, int32_t kind)
    : VVisualCache(std::move(name)), kind_flag_(kind), observing_(1) {
  SetState(kStateLayout);
  VDrawingServices& services = VDrawingServices::Get();
  active_frame_ = services.GetActiveFrameResource();
  if (active_frame_) Observe(active_frame_);
  FollowClock(services.GetActiveClock());
}

// Observation ends first, so no later notice reaches a dead root. The shared gesture pointers are
// cleared only when they lead into this tree; a drag that belongs to another pane's tree goes on.
// This has to happen here, while the visuals can still be asked for their root.
VVisualRootNode::~VVisualRootNode() {
  if (observing_) {
    if (active_frame_) StopObserving(active_frame_);
    FollowClock(nullptr);
  }
  if (g_dragged && g_dragged->GetRoot() == this) g_dragged = nullptr;
  if (g_captured && g_captured->GetRoot() == this) g_captured = nullptr;
  DiscardUndoSnapshot();
}

const std::string& VVisualRootNode::GetClassCode() const {
  static const std::string code = "ROO";
  return code;
}

// Detaches from the old node before the members change, since clock_node_ is the only record of
// what is being observed. The node is kept beside the clock so that Update can recognise the
// sender of an end notice without calling the clock.
void VVisualRootNode::FollowClock(IVisualClock* clock) {
  if (clock_node_) StopObserving(clock_node_);
  clock_ = clock;
  clock_node_ = clock_ ? &clock_->GetClockNode() : nullptr;
  if (clock_node_) Observe(clock_node_);
}

// Goes to the direct children and bypasses the root's own SetProperty. That matters for time and
// range: the root's version would hand the value back to the clock it has just come from.
void VVisualRootNode::SetOnChildren(int32_t code, const VType& value) {
  for (int32_t i = 0; i < GetChildCount(); ++i) ChildAt(i)->SetProperty(code, value);
}

// ---------------------------------------------------------------- painting

bool VVisualRootNode::DrawsDirectly(const plat::gfx::DeviceContext& dc) {
  // There are no printers here: a context belongs to no window when it records a metafile.
  return dc.is_recording() && !VPreferences::Instance().export_bitmaps_to_word;
}

// The rectangle is stored even when drawing is locked; a locked paint then stops before measuring,
// so the pending state is left for a later paint. Otherwise measuring and bounds come before
// UpdateRect and the base class's painting. Clearing pane_mode_ returns HitTest to the ordinary
// search after a Layout.
plat::Rect VVisualRootNode::Paint(plat::gfx::DeviceContext& dc, const plat::Rect& rect) {
  SetRect(rect);
  if (IsDrawingLocked()) {
    dc.fill_solid_rect(rect, dc.bk_color());
    return rect;
  }
  dc.set_bk_mode(plat::gfx::BkMode::Transparent);
  Measure(dc);
  ApplyBounds(rect);
  ClearLayoutFlag();
  UpdateRect(rect, GetState());
  pane_mode_ = 0;
  return VVisualArea::Paint(dc, rect);
}

void VVisualRootNode::UpdateRect(const plat::Rect& rect, int32_t parent_state) {
  // A resized window lays the whole tree out again and rebuilds the bitmap.
  if (rect != GetLastDrawn()) parent_state = kStateLayout;
  VVisualCache::UpdateRect(rect, parent_state);
}

// Renders pending changes into the bitmap, then copies only the changed and exposed parts to the
// target. Returns an empty rectangle on the bitmap path, even when something was copied; the
// direct path returns the base class's result.
plat::Rect VVisualRootNode::Draw(plat::gfx::DeviceContext& dc) {
  if (DrawsDirectly(dc)) return VVisualCache::Draw(dc);
  const plat::Rect rect = GetRect();
  if (rect.is_empty()) return {};

  plat::gfx::DeviceContext memory;
  memory.set_bk_mode(plat::gfx::BkMode::Transparent);
  memory.set_bk_color(dc.bk_color());
  // The bitmap is also prepared when none exists, whatever the state. Its size runs from the
  // origin to the rectangle's right and bottom edges, so one set of coordinates serves both
  // contexts: a pane from (10, 20) to (110, 70) gets a bitmap of 110 by 70. A bitmap that someone
  // else still holds through GetBitmap is left untouched and replaced by a new one.
  if (GetState() == kStateLayout || !bitmap_) {
    // The bitmap covers the rectangle at its place on the target; one of the same size that no
    // one else holds is painted over rather than made again.
    if (!bitmap_ || bitmap_.use_count() > 1 || bitmap_->width() != rect.right ||
        bitmap_->height() != rect.bottom) {
      bitmap_ = plat::gfx::Bitmap::create({rect.right, rect.bottom});
    }
    memory.select_bitmap(bitmap_);
    memory.fill_solid_rect({0, 0, rect.right, rect.bottom}, dc.bk_color());
    if (kind_flag_) {
      const plat::Color light = plat::gfx::system_color(plat::gfx::sys_color::Light3d);
      memory.draw_3d_rect(rect, dc.bk_color(), light);
      memory.draw_3d_rect(
          plat::Rect::from_origin({rect.left + 1, rect.top + 1}, {rect.right - 2, rect.bottom - 2}),
          plat::gfx::system_color(plat::gfx::sys_color::DkShadow3d), light);
    }
    // A background that has just been filled holds no visuals, so the whole tree must be drawn,
    // even if the state was weaker and only the bitmap was lacking.
    SetState(kStateLayout);
  } else {
    memory.select_bitmap(bitmap_);
  }

  plat::Rect copy;
  // The area reported before drawing is joined with the area drawn, so places a visual has left
  // are copied as well as those it now covers. A clean tree skips this and copies just what was
  // exposed.
  if (GetState() != kStateClean) {
    copy = GetDirtyRect(memory, {});
    copy = copy.united(VVisualCache::Draw(memory));
  }
  // The exposed area is used once and reset, or each later paint would copy it again. Clipping to
  // the bitmap then keeps the copy from reading outside its pixels.
  copy = copy.united(exposed_);
  exposed_ = {};
  copy = copy.intersected({0, 0, bitmap_->width(), bitmap_->height()});
  if (!copy.is_empty()) {
    dc.bit_blt(copy.top_left(), copy.size(), memory, copy.top_left(), kSrcCopy);
  }
  memory.select_bitmap(nullptr);
  return {};
}

// With an extent, the base class lays out against the caller's context and no bitmap is made.
// Without one, the page is rendered into a new bitmap that replaces the root's, then copied to the
// target; an empty page draws nothing. Both ways end with pane_mode_ at 1, which sends HitTest to
// HitTestPane until the next unlocked Paint. Direct drawing returns early and leaves the mode
// alone.
void VVisualRootNode::Layout(plat::gfx::DeviceContext& dc, const plat::Rect& page,
                             plat::Rect* extent) {
  if (DrawsDirectly(dc)) {
    VVisualCache::Layout(dc, page, extent);
    return;
  }
  // The automatic label spaces live in shared settings, so values left by an earlier layout are
  // zeroed before this one starts.
  ThumbnailSettings& settings = GetThumbnailSettings();
  settings.auto_top_label_space = 0;
  settings.auto_side_label_space = 0;
  settings.auto_bottom_label_space = 0;
  if (extent) {
    VVisualCache::Layout(dc, page, extent);
  } else if (!page.is_empty()) {
    bitmap_ = plat::gfx::Bitmap::create({page.right, page.bottom});
    plat::gfx::DeviceContext memory(bitmap_);
    memory.set_bk_color(dc.bk_color());
    memory.fill_solid_rect(page, dc.bk_color());
    VVisualCache::Layout(memory, page, nullptr);
    dc.bit_blt(page.top_left(), page.size(), memory, page.top_left(), kSrcCopy);
  }
  pane_mode_ = 1;
}

// Pending states only grow stronger: layout beats a changed child, which beats a redraw. Cursor
// and real-time states are taken only from clean, so neither replaces the other or anything
// stronger. For example, a redraw request while a child change is pending alters nothing and sends
// no notice.
void VVisualRootNode::Invalidate(int32_t kind) {
  const int32_t state = GetState();
  int32_t next = state;
  switch (kind) {
    case kStateLayout:
      next = kStateLayout;
      break;
    case kStateChildChanged:
      if (state != kStateLayout) next = kStateChildChanged;
      break;
    case kStateRedraw:
      if (state != kStateLayout && state != kStateChildChanged) next = kStateRedraw;
      break;
    case kStateCursors:
      if (state == kStateClean) next = kStateCursors;
      break;
    case kStateRealTime:
      if (state == kStateClean) next = kStateRealTime;
      break;
    default:
      return;
  }
  // A layout request notifies the view each time, even when one is already pending; the other
  // kinds notify only when the state moves.
  if (kind != kStateLayout && next == state) return;
  SetState(next);
  VHint hint(this);
  Notify(kCodeRedraw, &hint);
}

// ---------------------------------------------------------------- hit tests and the mouse

VVisual* VVisualRootNode::HitTest(int32_t x, int32_t y) {
  if (pane_mode_) return HitTestPane(x, y);
  if (VVisual* hit = VVisualCache::HitTest(x, y)) return hit;
  return HitTestFocus(x, y);
}

// Three stages in fixed order: a capture held in this tree, then a graph being dragged from
// whichever pane, then ordinary clicks and drag starts. A capture held in another root's tree is
// passed over here.
uint32_t VVisualRootNode::OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) {
  // A visual of this tree that holds the capture gets the drag until the button comes up.
  if (g_captured && g_captured->GetRoot() == this) {
    VVisual* captured = g_captured;
    switch (action) {
      case kMouseMove:
        return captured->OnMouse(kMouseDragMove, flags, x, y);
      case kMouseLeftUp:
      case kMouseRightUp: {
        // The other button is still down, so the gesture goes on until the last one is released.
        if (flags & kButtons) return kMouseHandled;
        // Press and capture are cleared before the drop is delivered, so the visual's handler
        // already finds the gesture ended. The local pointer keeps the receiver.
        g_press = {kNoPoint, kNoPoint};
        g_captured = nullptr;
        return captured->OnMouse(kMouseDrop, flags, x, y) | kMouseReleaseCapture | kMouseHandled;
      }
      case kMouseLeftDown:
      case kMouseRightDown:
        return kMouseHandled;
      default:
        return 0;
    }
  }
  if (g_dragged) {
    switch (action) {
      case kMouseLeftDown:
      case kMouseRightDown:
        // A new button press during a drag cancels it: the graph gets no drop, and the caller is
        // told to release the capture.
        g_dragged = nullptr;
        g_press = {kNoPoint, kNoPoint};
        return kMouseReleaseCapture;
      case kMouseLeftUp:
      case kMouseRightUp: {
        if (flags & kButtons) return kMouseHandled;
        VVisualGraphCache* dragged = g_dragged;
        // On release the flags no longer contain the button that came up, so its bit is put back
        // and the graph can tell which button made the drop.
        const uint32_t button = action == kMouseLeftUp ? 0x1u : 0x2u;
        const uint32_t result = dragged->OnMouse(kMouseDrop, flags | button, x, y);
        g_press = {kNoPoint, kNoPoint};
        return result | kMouseHandled;
      }
      case kMouseMove:
        return g_dragged->OnMouse(kMouseDragMove, flags, x, y);
      default:
        return 0;
    }
  }

  switch (action) {
    case kMouseLeftDown:
    case kMouseRightDown: {
      // The visual under the pointer is asked first, and a nonzero answer ends the matter without
      // recording a press. Otherwise the first press is kept: a second button going down does not
      // move the point that click and drag are measured from.
      if (VVisual* hit = HitTest(x, y)) {
        if (const uint32_t result = hit->OnMouse(action, flags, x, y)) return result;
      }
      if (!HasPress()) g_press = {x, y};
      return kMouseHandled;
    }
    case kMouseLeftUp:
    case kMouseRightUp: {
      if (!HasPress()) return kMouseHandled;
      const plat::Point press = g_press;
      g_press = {kNoPoint, kNoPoint};
      // press_distance_ is compared with a squared distance, so its value 4 stands for two pixels.
      // Pressed at (100, 50) and released at (101, 51) gives 2, a click; released at (102, 50)
      // gives 4, no click. The click is delivered at the press point, not where the button came
      // up.
      if (SquaredDistance(press, x, y) >= press_distance_) return 0;
      VVisual* hit = HitTest(press.x, press.y);
      if (!hit) return 0;
      const int32_t click = action == kMouseLeftUp ? kMouseLeftClick : kMouseRightClick;
      return hit->OnMouse(click, flags, press.x, press.y);
    }
    case kMouseLeftDoubleClick:
    case kMouseRightDoubleClick: {
      VVisual* hit = HitTest(x, y);
      const uint32_t result = hit ? hit->OnMouse(action, flags, x, y) : 0;
      // The view is told only when the result is exactly 0x80; a result with further bits set does
      // not count.
      if (result == 0x80) Notify(kCodeDoubleClicked, nullptr);
      g_press = {kNoPoint, kNoPoint};
      return result;
    }
    case kMouseMove: {
      // Below the click distance a move is ignored, so a slightly shaky click does not become a
      // drag. The drag start goes to the visual under the press point but carries the current
      // position. The press stays recorded, so further moves send it again until a drag or capture
      // is set or the press is cleared.
      if (!HasPress() || !(flags & kButtons) || SquaredDistance(g_press, x, y) < press_distance_)
        return 0;
      VVisual* hit = HitTest(g_press.x, g_press.y);
      return hit ? hit->OnMouse(kMouseDragStart, flags, x, y) : 0;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- the clock

int VVisualRootNode::Update(int code, VHint* hint) {
  switch (code) {
    case kCodeDestroyed:
      // A node that goes takes itself out of every list; the root only forgets it.
      // The clock's face for drawing may already be gone when its node announces its end.
      if (hint && clock_node_ && hint->GetSender() == clock_node_) {
        clock_ = nullptr;
        clock_node_ = nullptr;
      } else if (hint && active_frame_ && hint->GetSender() == active_frame_) {
        active_frame_ = nullptr;
      }
      return 0;
    case kCodeTimeChanged: {
      // The children take the new time before the view is told to repaint at once; the other order
      // would show the cursors at the old time.
      if (clock_) SetOnChildren(kPropertyTime, VDouble(clock_->GetCurrentTime(), Seconds()));
      VHint now(this);
      Notify(kCodeUpdateNow, &now);
      return 0;
    }
    case kCodeFullRange:
      if (auto* range = dynamic_cast<VHintRange*>(hint))
        SetProperty(kPropertyRange, range->GetRange());
      return 0;
    // An unset range is passed down as two empty values, so the children drop limits they had. The
    // values go past the root's SetProperty, which would write them back to the clock.
    case kCodeActiveRange: {
      if (!clock_) return 0;
      const VRange range = clock_->GetActiveRange();
      if (range.IsSet()) {
        SetOnChildren(kPropertyRangeStart, VDouble(range.GetMinimum(), range.GetUnit()));
        SetOnChildren(kPropertyRangeEnd, VDouble(range.GetMaximum(), range.GetUnit()));
      } else {
        SetOnChildren(kPropertyRangeStart, VDouble());
        SetOnChildren(kPropertyRangeEnd, VDouble());
      }
      return 0;
    }
    case kCodeActiveReport:
      // The clock is looked up again, since another report may now be active or none at all;
      // FollowClock handles both.
      FollowClock(VDrawingServices::Get().GetActiveClock());
      if (clock_) clock_->ResetRange();
      return 0;
    case kCodeTreeChanged:
      Invalidate(kStateLayout);
      return 0;
    case kCodeRealTimeFrames:
      SetOnChildren(kPropertyRealTimeFrames, VDouble());
      return 0;
    case kCodeRealTimeFrame:
      SetOnChildren(kPropertyRealTimeFrame, VDouble());
      return 0;
    default:
      return 0;
  }
}

// Time and range limits are requests to the clock rather than values for the tree. When the clock
// accepts a time, nothing is passed down here: the children get it through kCodeTimeChanged. If it
// refuses, or there is no clock, the base class takes the value.
void VVisualRootNode::SetProperty(int32_t code, const VType& value) {
  switch (code) {
    case kPropertyTime:
      if (clock_ && clock_->SetTime(value)) return;
      VVisualCache::SetProperty(code, value);
      return;
    case kPropertyRangeStart:
    case kPropertyRangeEnd:
      if (!clock_) return;
      // An unset start or end switches off the whole active range, not just that one limit. A set
      // value enables the range before the limit is given.
      if (!value.IsSet()) {
        clock_->SetActiveRangeEnabled(false);
        return;
      }
      clock_->SetActiveRangeEnabled(true);
      if (code == kPropertyRangeStart) {
        clock_->SetRangeStart(value);
      } else {
        clock_->SetRangeEnd(value);
      }
      return;
    case kPropertyActiveGraph: {
      // The rulers take the ranges of the graph that became active: its time range and its
      // value range, with their units.
      VVisualCache::SetProperty(code, value);
      VRange time;
      if (GetProperty(kPropertyActiveTimeRange, time) && time.IsSet())
        SetProperty(kPropertyDisplayedRange, time);
      VRange values;
      if (GetProperty(kPropertyActiveValueRange, values) && values.IsSet())
        SetProperty(kPropertyValueRange, values);
      return;
    }
    case kPropertySyncEventBars:
      if (clock_) SynchroniseEventBars();
      return;
    case kPropertyLayoutChanging:
      // Written before the property is passed on, so the image still shows the layout as it stood
      // before the change.
      SaveUndoSnapshot();
      VVisualCache::SetProperty(code, value);
      return;
    default:
      VVisualCache::SetProperty(code, value);
      return;
  }
}

// Works as a toggle and needs a clock, which SetProperty has checked. With both bars holding
// contexts and neither partnered, the selected bar decides the argument order; upper wins if both
// are selected, and with none selected nothing happens. In the other cases, each context that has
// a partner is synchronised with null.
void VVisualRootNode::SynchroniseEventBars() {
  const std::string upper_name = "UpperEventBar";
  const std::string lower_name = "LowerEventBar";
  VVisual* upper = FindByName(&upper_name);
  VVisual* lower = FindByName(&lower_name);
  auto* upper_bar = dynamic_cast<IEventContextHolder*>(upper);
  auto* lower_bar = dynamic_cast<IEventContextHolder*>(lower);
  VEventContext* cu = upper_bar ? upper_bar->GetHeldEventContext() : nullptr;
  VEventContext* cl = lower_bar ? lower_bar->GetHeldEventContext() : nullptr;
  if (upper_bar && lower_bar) {
    if (cu && cl && !cu->GetPartner() && !cl->GetPartner()) {
      if (upper->GetSelected()) {
        clock_->SyncEventContexts(cl, cu);
      } else if (lower->GetSelected()) {
        clock_->SyncEventContexts(cu, cl);
      }
      return;
    }
    // The lower context's partner is read only after this call, so a second call is made only if
    // it still has one.
    if (cu && cu->GetPartner()) clock_->SyncEventContexts(cu, nullptr);
    if (cl && cl->GetPartner()) clock_->SyncEventContexts(cl, nullptr);
    return;
  }
  // Reached when at least one bar is missing. At most one context can exist then, and it is null
  // when neither bar is there.
  VEventContext* only = cu ? cu : cl;
  if (only && only->GetPartner()) clock_->SyncEventContexts(only, nullptr);
}

// For clock values, 1 means answered and 0 means there is no clock to ask. An unset active range
// still returns 1, with an empty value, so callers must test the value as well as the result.
int32_t VVisualRootNode::GetProperty(int32_t code, VType& value) {
  switch (code) {
    case kPropertyTime: {
      if (!clock_) return VVisualCache::GetProperty(code, value);
      // The unit already in the caller's value says what is wanted. A unit that is neither the
      // default nor a time unit means the time is not being asked for as such, so the base class
      // answers.
      VUnit* unit = value.GetUnit();
      if (unit && unit != VUnitManager::GetDefaultUnit() && !unit->IsTime())
        return VVisualCache::GetProperty(code, value);
      value.AssignDouble(VDouble(clock_->GetCurrentTime(), Seconds()));
      return 1;
    }
    case kPropertyRangeStart:
    case kPropertyRangeEnd: {
      if (!clock_) return 0;
      const VRange range = clock_->GetActiveRange();
      if (!range.IsSet()) {
        value.AssignDouble(VDouble());
        return 1;
      }
      const double limit = code == kPropertyRangeStart ? range.GetMinimum() : range.GetMaximum();
      value.AssignDouble(VDouble(limit, range.GetUnit()));
      return 1;
    }
    case kPropertyFullRange:
      if (!clock_) return 0;
      value.AssignRange(clock_->GetFullRange());
      return 1;
    default:
      return VVisualCache::GetProperty(code, value);
  }
}

// Cases that return have finished the command; those that break let the base class carry it out,
// or go there because no clock is followed.
int32_t VVisualRootNode::OnCommand(uint32_t id, int32_t extra) {
  switch (id) {
    case kCommandReplayLoop:
      if (!clock_) break;
      // Toggles on whether the range is set: a set range is switched off, an unset one is enabled.
      clock_->SetActiveRangeEnabled(!clock_->GetActiveRange().IsSet());
      return 1;
    case kCommandDeleteTab:
      // The base class does the removal after the break, so the image has to be written here
      // first.
      SaveUndoSnapshot();
      break;
    case kCommandRemoveTrace:
    case kCommandCut:
      // The selected curves leave their graphs (a graph left without one goes with them): one
      // undo step brings back all of them, as they were.
      if (IsCommandEnabled(id)) SaveUndoSnapshot();
      break;
    case VVisualGraphTrace::kCommandAddNumericLabel:
    case VVisualGraphTrace::kCommandAddKeyLabel:
    case VVisualGraphTrace::kCommandAddTextLabel: {
      // A label put on a curve is a step of its own, as the curve was: an Undo of an earlier
      // step then never reads back a layout without it. A text label whose text was not given
      // is no step.
      std::string before = WriteUndoImage();
      const int32_t handled = VVisualCache::OnCommand(id, extra);
      // The image taken beforehand becomes the undo step only if the record now differs. The
      // number therefore does not advance, and the view hears nothing, for a label command that
      // left the layout unchanged.
      if (WriteUndoImage() != before) KeepUndoSnapshot(std::move(before));
      return handled;
    }
    case kCommandFilterTwice:
      if (ToggleFilterTwice()) return 1;
      break;
    case kCommandLoop:
      if (!clock_) break;
      clock_->SetLoop(!clock_->GetLoop());
      return 1;
    case kCommandFrames: {
      if (!clock_) break;
      VRange range = clock_->GetFullRange();
      VRange displayed;
      if (GetProperty(kPropertyDisplayedRange, displayed)) {
        VUnit* shown = displayed.GetUnit();
        VUnit* frames = clock_->GetDisplayTimeUnit();
        // Switches the displayed range between seconds and the clock's display unit: shown in
        // seconds it goes to the display unit, and back again. Units are compared by pointer. If
        // the present unit is neither, the full range keeps its own.
        if (shown == Seconds()) {
          range.SetUnit(frames);
        } else if (shown == frames) {
          range.SetUnit(Seconds());
        }
      }
      SetProperty(kPropertyRange, range);
      // The cache sees the command too; the root has carried it out either way.
      VVisualCache::OnCommand(id, extra);
      return 1;
    }
    case kCommandRestoreLayout:
      SetProperty(kPropertyRestoreLayout, VInteger());
      return 1;
    default:
      break;
  }
  return VVisualCache::OnCommand(id, extra);
}

// Runs in two passes: toggle each distinct filter of the selected curves, then sample again every
// curve that uses one of them, selected or not. If selected curves A and B and unselected C share
// a filter, it toggles once and all three are sampled. Returning false lets OnCommand pass the
// command on to the base class.
bool VVisualRootNode::ToggleFilterTwice() {
  std::vector<VVisualGraphTrace*> traces;
  std::function<void(VVisual*)> walk = [&](VVisual* visual) {
    if (auto* trace = dynamic_cast<VVisualGraphTrace*>(visual)) traces.push_back(trace);
    for (int32_t i = 0; i < visual->GetChildCount(); ++i) walk(visual->ChildAt(i));
  };
  walk(this);
  // Curves shown from several rows at once share one filter: toggled once for each selected
  // curve, it would end as it was, and the curves that share it would keep their old samples.
  std::vector<VDataFunctionWolteringFilter*> filters;
  for (VVisualGraphTrace* trace : traces) {
    auto* filter = dynamic_cast<VDataFunctionWolteringFilter*>(trace->GetFunction());
    if (!trace->GetSelected() || !filter) continue;
    if (std::find(filters.begin(), filters.end(), filter) == filters.end())
      filters.push_back(filter);
  }
  if (filters.empty()) return false;
  for (VDataFunctionWolteringFilter* filter : filters)
    filter->SetApplyTwice(!filter->GetApplyTwice());
  for (VVisualGraphTrace* trace : traces) {
    auto* filter = dynamic_cast<VDataFunctionWolteringFilter*>(trace->GetFunction());
    if (std::find(filters.begin(), filters.end(), filter) == filters.end()) continue;
    trace->Sample();
    trace->Invalidate(kStateContent);
  }
  return true;
}

// ---------------------------------------------------------------- record and undo

void VVisualRootNode::Save(VObjectStreamer& stream) {
  stream.WriteByte(kRootRecordVersion);
  uint16_t counter = 1;
  AssignIndices(&counter);
  VVisualCache::Save(stream);
  stream.WriteBool(kind_flag_);
}

// Reads fields in the order Save wrote them. The tree is then numbered from 1 as in Save, before
// attachments are resolved and orphans purged. The registry's prototypes are released only after
// the whole tree has been read, because children are created through it. The closing layout
// request always notifies the view.
void VVisualRootNode::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kRootRecordVersion) stream.FailUnknownVersion(version);
  VVisualCache::Load(stream);
  stream.ReadBool(kind_flag_);
  uint16_t counter = 1;
  AssignIndices(&counter);
  ResolveAttachments();
  PurgeOrphans();
  VVisualRegistry::Release();
  // The cursors read back stand where the clock stood when the record was written (an undo
  // image may be older than the clock's last move): they take the clock's time now.
  if (clock_) SetOnChildren(kPropertyTime, VDouble(clock_->GetCurrentTime(), Seconds()));
  Invalidate(kStateLayout);
}

// Saves twice: the first pass only counts bytes, because the writer needs the total when it is
// built. The flush comes before the text is taken, or buffered bytes could be left out.
std::string VVisualRootNode::WriteUndoImage() {
  VObjectByteCounter counter(nullptr);
  Save(counter);
  std::ostringstream out;
  {
    VObjectStreamerIOStream writer(out, nullptr, nullptr, counter.GetCount(), "");
    Save(writer);
    writer.Flush();
  }
  return out.str();
}

void VVisualRootNode::ReadUndoImage(const std::string& image, IStreamDocument* document) {
  std::istringstream in(image);
  VObjectStreamerIOStream reader(in, document, nullptr, "", 0, 1);
  Load(reader);
}

// Replaces the image held, so there is one step at most. The number keeps rising after a discard
// and is not reused in this root; the callback runs last, when both image and number are already
// in place.
void VVisualRootNode::KeepUndoSnapshot(std::string image) {
  snapshot_ = std::make_unique<std::string>(std::move(image));
  ++snapshot_number_;
  if (on_undo_snapshot) on_undo_snapshot(snapshot_number_);
}

// The image is discarded only after it has been read, since the read works from the held string.
// If reading throws, the image stays.
bool VVisualRootNode::RestoreUndoSnapshot(IStreamDocument* document) {
  if (!snapshot_) return false;
  ReadUndoImage(*snapshot_, document);
  DiscardUndoSnapshot();
  return true;
}
