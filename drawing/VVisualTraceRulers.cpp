/*
 * Rulers that follow the range shared by a whole visual tree. The root says whether a ruler is
 * shown, a new horizontal range is applied only in a unit the ruler accepts, and the normalise
 * command broadcasts the next range to the tree. One class takes time units and the other takes
 * the rest; both refuse a missing unit.
 */
#include <vector>

#include "datamodel/VInteger.h"
#include "drawing/VVisualGraphTraceRuler.h"
#include "drawing/VisualHelpers.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace {

using drawing::SameQuantity;

}  // namespace

const std::string& VVisualGraphTraceRuler::GetClassCode() const {
  static const std::string code = "GRL";
  return code;
}

bool VVisualGraphTraceRuler::IsShown() {
  VVisual* root = GetRoot();
  // A ruler that is its own root has no tree to ask, so it counts as hidden.
  if (root == this) return false;
  VInteger shown(0, nullptr);
  return root->GetProperty(ShownCode(), shown) && shown.AsInt() == 1;
}

bool VVisualGraphTraceRuler::AcceptsRangeUnit(const VUnit* unit) const {
  return unit && unit->IsTime();
}

void VVisualGraphTraceRuler::SetProperty(int32_t code, const VType& value) {
  if (IsHorizontal()) {
    if (code == kPropertyRefit) return;
    if (code == kPropertyXRange) {
      if (IsDrawingLocked() || !AcceptsRangeUnit(value.GetUnit())) return;
      ApplyRange(value.AsVRange());
      return;
    }
  }
  VVisualRuler::SetProperty(code, value);
}

int32_t VVisualGraphTraceRuler::OnCommand(uint32_t id, int32_t extra) {
  if (id == kCommandNormalizeGraph && IsHorizontal()) {
    if (!IsShown()) return 0;
    NormalizeGraph();
    return 1;
  }
  return VVisualRuler::OnCommand(id, extra);
}

void VVisualGraphTraceRuler::NormalizeGraph() {
  VVisual* root = GetRoot();
  VUnit* percent = VUnitManager::Instance().GetPercentUnit();
  std::vector<VRange> ranges;
  if (auto* area = dynamic_cast<VVisualArea*>(root)) area->CollectRanges(kPropertyXRange, ranges);
  // Percent goes first, so the steps run from percent through the collected ranges and back. With
  // percent and seconds in the list, a ruler in percent matches entry 0 and sends the full range
  // in seconds with flag 0; one in seconds matches the last entry and sends 0 to 100 percent with
  // flag 1.
  ranges.insert(ranges.begin(), VRange(0.0, 0.0, percent));
  int32_t normalised = 0;
  for (size_t i = 0; i < ranges.size(); ++i) {
    if (!SameQuantity(ranges[i].GetUnit(), GetRange().GetUnit())) continue;
    if (i + 1 == ranges.size()) {
      Broadcast(kPropertyXRange, VRange(0.0, 100.0, percent));
      normalised = 1;
      break;
    }
    ++i;
    VRange full(0.0, 0.0, ranges[i].GetUnit());
    root->GetProperty(kPropertyFullX, full);
    Broadcast(kPropertyXRange, full);
  }
  Broadcast(kPropertyNormalisedX, VInteger(normalised, nullptr));
  VInteger pending(0, nullptr);
  if (root->GetProperty(kPropertyPendingCycles, pending))
    Broadcast(kPropertyPendingCycles, pending);
}

plat::Rect VVisualGraphTraceRuler::Draw(plat::gfx::DeviceContext& dc) {
  if (!IsShown()) {
    // Forgetting the unit makes the ruler announce it again when it is next shown.
    announced_unit_ = nullptr;
    return VVisualRuler::Draw(dc);
  }
  // The shown axis tells the tree its unit once each time it comes into view or changes unit;
  // announcing at every draw would make every draw ask for another.
  if (GetState() != kStateClean && GetRange().IsSet() && announced_unit_ != GetRange().GetUnit()) {
    // Stored before announcing, so that a draw started by the announcement does not announce
    // again.
    announced_unit_ = GetRange().GetUnit();
    AnnounceUnit();
  }
  return VVisualRuler::Draw(dc);
}

const std::string& VVisualPolarTraceRuler::GetClassCode() const {
  static const std::string code = "PRL";
  return code;
}

bool VVisualPolarTraceRuler::AcceptsRangeUnit(const VUnit* unit) const {
  return unit && !unit->IsTime();
}

int32_t VVisualPolarTraceRuler::OnCommand(uint32_t id, int32_t extra) {
  if (id == kCommandNormalizeGraph) return 0;
  return VVisualRuler::OnCommand(id, extra);
}

void VVisualPolarTraceRuler::ResolveAttachments() {
  ResolveStoredUnit();
  VVisualArea::ResolveAttachments();
}
