// The ruler as the user's handle on an axis range: its context menu, its commands and the mouse
// (selecting a zoom interval, or panning and stretching the range in pan mode).

#include <algorithm>
#include <cmath>
#include <memory>

#include "datamodel/VDouble.h"
#include "drawing/IRangeEditor.h"
#include "drawing/VVisualRootNode.h"
#include "drawing/VVisualRuler.h"
#include "drawing/VisualCodes.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/GraphStrings.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

constexpr uint32_t kTimeQuantityName = 51601;

VRange NormalisedRange() { return VRange(0.0, 100.0, VUnitManager::Instance().GetPercentUnit()); }

// Limits are compared exactly because a normalised range is set from these same constants. A range
// of 0..100 in another unit does not count.
bool IsNormalised(const VRange& range) {
  const VRange normalised = NormalisedRange();
  return range.IsSet() && range.GetMinimum() == normalised.GetMinimum() &&
         range.GetMaximum() == normalised.GetMaximum() && range.GetUnit() == normalised.GetUnit();
}

// The previous mouse point of a pan, one for every tree: one gesture at a time.
plat::Point g_previous{VVisualRootNode::kNoPoint, VVisualRootNode::kNoPoint};

}  // namespace

void VVisualRuler::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  namespace mf = plat::menu;
  // Tests the area last drawn, which includes overhanging labels, and not the bare rectangle that
  // HitTest uses.
  if (!IsShown() || !GetLastDrawn().contains(plat::Point{x, y})) return;
  std::unique_ptr<mf::Menu> resource = mf::Menu::load(resources::ids::kGraphContextMenu);
  const mf::Menu* popup = resource ? resource->sub_menu(pan_mode_ ? resources::ids::kRuler2Popup
                                                                  : resources::ids::kRulerPopup)
                                   : nullptr;
  if (!popup) return;
  for (int i = 0; i < popup->count(); ++i) {
    const mf::MenuItem* item = popup->item_at(i);
    if (!item || item->is_popup()) continue;
    if (item->is_separator()) {
      menu.append(mf::kSeparator);
    } else {
      menu.append(mf::kString, item->id, item->text);
    }
  }
  VVisual* root = GetRoot();
  const auto grey = [&](uint32_t id) { menu.enable(id, mf::kByCommand | mf::kGrayed); };
  const auto tick = [&](uint32_t id) { menu.check(id, mf::kByCommand | mf::kChecked); };

  VRange shown;
  // The root is asked because RunCommand decides by the same answer which way the command
  // switches. Without an answer the command would do nothing, so it is greyed.
  if (root->GetProperty(RangeCode(), shown)) {
    if (IsNormalised(shown)) tick(kCommandNormalized);
  } else {
    grey(kCommandNormalized);
  }
  // The same test guards the command in RunCommand; the negated form also rejects a NaN width.
  if (!selection_.IsSet() || !(selection_.GetMaximum() - selection_.GetMinimum() >= kEpsilon)) {
    grey(kCommandZoomIn);
  }
  const VUnit* unit = range_.GetUnit();
  if (!unit || unit->GetQuantityName() != plat::res::load_string(kTimeQuantityName)) {
    grey(kCommandSetReplayLoop);
    grey(kCommandStickToReplayLoop);
  } else {
    VDouble start;
    root->GetProperty(kPropertyLoopStart, start);
    if (!start.IsSet()) {
      // Without a loop start there is nothing to follow. Once the axis is tied, setting the loop
      // from it is greyed instead.
      grey(kCommandStickToReplayLoop);
    } else if (stick_to_replay_loop_) {
      grey(kCommandSetReplayLoop);
      tick(kCommandStickToReplayLoop);
    }
  }
  // Marks this ruler as the one whose menu was opened; OnCommand ignores commands without the
  // mark.
  SetSelected(1);
}

int32_t VVisualRuler::OnCommand(uint32_t id, int32_t) {
  if (!GetSelected() || !IsShown()) return 0;
  // The mark is used up before the command runs, so one opened menu leads to one command at most.
  SetSelected(0);
  return RunCommand(id);
}

void VVisualRuler::FullRange() {
  VUnit* percent = VUnitManager::Instance().GetPercentUnit();
  // This starting value stands if the root has no answer: 0..100 on a percent axis, otherwise an
  // empty range in the axis unit.
  VRange full =
      range_.GetUnit() == percent ? NormalisedRange() : VRange(0.0, 0.0, range_.GetUnit());
  GetRoot()->GetProperty(FullRangeCode(), full);
  // Without data of any width a horizontal axis falls back to the replay loop.
  if (IsHorizontal() && !(full.GetMaximum() - full.GetMinimum() != 0.0)) {
    VRange loop;
    if (GetRoot()->GetProperty(kPropertyLoop, loop) && loop.IsSet()) full = loop;
  }
  // The fixed range can widen the result but not narrow it: 0..10 united with -5..8 gives -5..10.
  if (fixed_range_.IsSet()) full.Unite(fixed_range_);
  Broadcast(RangeCode(), full);
}

int32_t VVisualRuler::RunCommand(uint32_t id) {
  VVisual* root = GetRoot();
  switch (id) {
    case kCommandZoomIn: {
      if (!selection_.IsSet() || !(selection_.GetMaximum() - selection_.GetMinimum() >= kEpsilon)) {
        return 1;
      }
      // The copy is needed because the selection is emptied before the broadcast; otherwise the
      // old band would be drawn over the zoomed axis.
      const VRange zoom = selection_;
      selection_ = VRange(0.0, 0.0, range_.GetUnit());
      Broadcast(RangeCode(), zoom);
      return 1;
    }
    case kCommandZoomOut: {
      if (!range_.IsSet()) return 1;
      const double w = range_.GetMaximum() - range_.GetMinimum();
      VRange wider = range_;
      // Half the width is added at both ends, doubling the range: 10..20 becomes 5..25. If that
      // overflows, the range stays but the selection is still emptied.
      wider.Set(range_.GetMinimum() - w / 2, range_.GetMaximum() + w / 2);
      selection_ = VRange(0.0, 0.0, range_.GetUnit());
      if (std::isfinite(wider.GetMinimum()) && std::isfinite(wider.GetMaximum()))
        Broadcast(RangeCode(), wider);
      return 1;
    }
    case kCommandFullRange:
      if (!range_.IsSet()) return 0;
      FullRange();
      return 1;
    case kCommandSetReplayLoop:
      if (!range_.IsSet()) return 1;
      root->SetProperty(kPropertyLoopStart, VDouble(range_.GetMinimum(), range_.GetUnit()));
      root->SetProperty(kPropertyLoopEnd, VDouble(range_.GetMaximum(), range_.GetUnit()));
      return 1;
    case kCommandStickToReplayLoop: {
      if (stick_to_replay_loop_) {
        // Untying leaves the axis at its present range.
        stick_to_replay_loop_ = 0;
        return 1;
      }
      VDouble start;
      VDouble end;
      root->GetProperty(kPropertyLoopStart, start);
      root->GetProperty(kPropertyLoopEnd, end);
      if (start.IsSet() && end.IsSet()) {
        // The tie is made only when both loop limits exist. From then on SetProperty moves the
        // range as the limits change.
        stick_to_replay_loop_ = 1;
        Broadcast(kPropertyXRange, VRange(start.GetValue(), end.GetValue(), start.GetUnit()));
      }
      return 1;
    }
    case kCommandAxisProperties: {
      IRangeEditor* editor = IRangeEditor::Get();
      if (!editor) return 1;
      VRange edited = range_.IsSet() ? range_ : fixed_range_;
      // A refused edit leaves both ranges untouched. An accepted one becomes the shown range and
      // the fixed range, which FullRange later includes.
      if (!editor->EditRange(edited)) return 1;
      fixed_range_ = edited;
      range_ = fixed_range_;
      Broadcast(RangeCode(), range_);
      return 1;
    }
    case kCommandNormalized: {
      VRange shown;
      if (!root->GetProperty(RangeCode(), shown)) return 0;
      // The command is a toggle: an axis not yet at 0..100 percent goes there, and one already
      // there returns to the full range of its data.
      if (!IsNormalised(shown)) {
        Broadcast(RangeCode(), NormalisedRange());
        return 1;
      }
      std::vector<VRange> ranges;
      if (auto* area = dynamic_cast<VVisualArea*>(root)) area->CollectRanges(RangeCode(), ranges);
      // The first range in a unit of the data, not the normalised one.
      for (const VRange& range : ranges) {
        if (range.GetUnit() == VUnitManager::Instance().GetPercentUnit()) continue;
        VRange full(0.0, 0.0, range.GetUnit());
        root->GetProperty(FullRangeCode(), full);
        Broadcast(RangeCode(), full);
        break;
      }
      return 1;
    }
    default:
      return 0;
  }
}

uint32_t VVisualRuler::OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) {
  if (!IsShown()) return 0;
  // Any mouse action handled here withdraws the mark of an opened menu, so a late command finds no
  // selected ruler.
  SetSelected(0);
  const plat::Point point{x, y};
  switch (action) {
    case kMouseLeftDoubleClick:
      if (range_.IsSet()) FullRange();
      return 0;
    case kMouseLeftClick:
      selection_ = VRange(0.0, 0.0, range_.GetUnit());
      // A light redraw is enough, since clearing the selection changes no ticks or labels.
      Invalidate(kStateLight);
      return 0;
    case kMouseDragStart:
      VVisualRootNode::SetCapturedVisual(this);
      g_previous = point;
      if (!pan_mode_) {
        // The interval starts where the button went down.
        const plat::Point press = VVisualRootNode::GetPressPoint();
        // The pointer may have moved before the drag was reported, so the anchor comes from the
        // press point, with the current point as fallback.
        drag_anchor_ = ValueAt(press.x == VVisualRootNode::kNoPoint ? point : press);
        selection_ = VRange(drag_anchor_, drag_anchor_, range_.GetUnit());
      }
      return kMouseCapture;
    case kMouseDragMove: {
      if (!range_.IsSet()) return kMouseUpdateNow;
      if (!pan_mode_) {
        selection_ = VRange(drag_anchor_, ValueAt(point), range_.GetUnit());
        Invalidate(kStateLight);
        return kMouseUpdateNow;
      }
      const plat::Point previous = g_previous.x == VVisualRootNode::kNoPoint ? point : g_previous;
      // On a 400-pixel axis showing 0..20, moving 40 pixels to the right gives 2. The pan then
      // shows -2..18, which keeps the same value under the pointer.
      const double along = ValueAt(point) - ValueAt(previous);
      const bool left = (flags & kLeftButton) != 0;
      const bool right = (flags & kRightButton) != 0;
      double minimum = range_.GetMinimum();
      double maximum = range_.GetMaximum();
      if (left && !right) {
        minimum -= along;
        maximum -= along;
      } else if (right && !left) {
        // The larger of the moves along and across the axis stretches the range.
        const double across = ValueAt({point.y, point.x}) - ValueAt({previous.y, previous.x});
        // Swapping the coordinates measures movement across the axis on the axis's own scale. The
        // change applies at both ends, so g = 2 turns 0..20 into -2..22 and g = -2 into 2..18.
        const double g = std::fabs(across) > std::fabs(along) ? across : along;
        minimum -= g;
        maximum += g;
        // Narrowing never turns the range over: it stops at its middle.
        if (maximum < minimum) minimum = maximum = (range_.GetMinimum() + range_.GetMaximum()) / 2;
      }
      // Stored on every move, even with both buttons down when the range stays put, so the next
      // step measures just its own distance and does not jump.
      g_previous = point;
      if (std::isfinite(minimum) && std::isfinite(maximum)) {
        VRange moved = range_;
        moved.Set(minimum, maximum);
        Broadcast(RangeCode(), moved);
      }
      Invalidate(kStateContent);
      return kMouseUpdateNow;
    }
    case kMouseDrop:
      VVisualRootNode::SetCapturedVisual(nullptr);
      // Clearing the point keeps the next pan from measuring its first step from where this one
      // ended.
      g_previous = {VVisualRootNode::kNoPoint, VVisualRootNode::kNoPoint};
      return kMouseReleaseCapture;
    default:
      return 0;
  }
}
