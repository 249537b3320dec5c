/*
 * Computes the angle between two lines at one frame: the first runs through the trace's own node
 * and slot 0, the second through slots 1 and 2. Slots 3 and 4 may add a normal that fixes the
 * plane and sign of the angle, and plane_ can project the four line points onto a coordinate plane
 * first. The slots are shared by evaluation, labels, records and cloning, and notifications are
 * passed on to them.
 */
#include "derived/VDataFunctionCalcAngle.h"

#include <cmath>

#include "datamodel/VData.h"
#include "datamodel/VString.h"
#include "datamodel/VVector.h"
#include "derived/FunctionUnits.h"
#include "foundation/C3VectorMath.h"
#include "foundation/VObjectStreamer.h"
#include "units/VUnitManager.h"

namespace {

using c3math::Cross;
using c3math::Dot;
using c3math::Subtract;

using function_units::Degrees;

}  // namespace

VDataFunctionCalcAngle::VDataFunctionCalcAngle(VData* slot0, VData* slot1, VData* slot2,
                                               VData* slot3, VData* slot4, int32_t plane)
    : slots_{{VDataFunctionReference(*this), VDataFunctionReference(*this),
              VDataFunctionReference(*this), VDataFunctionReference(*this),
              VDataFunctionReference(*this)}},
      plane_(plane) {
  ResultRange() = VRange(-1.57079632675, 1.57079632675, Degrees());
  VData* nodes[kSlotCount] = {slot0, slot1, slot2, slot3, slot4};
  for (int32_t slot = 0; slot < kSlotCount; ++slot) SetInput(slot, nodes[slot]);
}

VDataFunctionCalcAngle::~VDataFunctionCalcAngle() {
  // The slots were built with a reference to this object, so they let go of their nodes while it
  // still exists.
  for (VDataFunctionReference& slot : slots_) slot.Unbind();
}

void VDataFunctionCalcAngle::SetInput(int32_t slot, VData* node) {
  if (slot < 0 || slot >= kSlotCount) return;
  slots_[static_cast<size_t>(slot)].Bind(node);
}

VData* VDataFunctionCalcAngle::GetInput(int32_t slot) const {
  return slot >= 0 && slot < kSlotCount ? slots_[static_cast<size_t>(slot)].Get() : nullptr;
}

const VType* VDataFunctionCalcAngle::Evaluate(VData& data, int32_t frame, bool) {
  result_ = VDouble();
  if (!slots_[0].IsBound() || !slots_[1].IsBound() || !slots_[2].IsBound()) return &result_;
  VVector points[4] = {data.GetValueAt(frame).AsVVector(),
                       slots_[0].Get()->GetValueAt(frame).AsVVector(),
                       slots_[1].Get()->GetValueAt(frame).AsVVector(),
                       slots_[2].Get()->GetValueAt(frame).AsVVector()};
  // Just the four line points are projected, not the two that give the normal. One unset point
  // ends the call with the cleared result.
  for (VVector& point : points) {
    if (plane_ == kPlaneXY) point.z = 0.0;
    if (plane_ == kPlaneXZ) point.y = 0.0;
    if (plane_ == kPlaneYZ) point.x = 0.0;
    if (!point.IsSet()) return &result_;
  }
  const C3Vector u = Subtract(points[1], points[0]);
  const C3Vector w = Subtract(points[2], points[3]);
  // One normal slot alone is ignored. A given normal can make the angle negative; the cross
  // product of u and w keeps it between 0 and pi.
  const bool given_normal = slots_[3].IsBound() && slots_[4].IsBound();
  C3Vector n;
  if (given_normal) {
    const VVector a = slots_[3].Get()->GetValueAt(frame).AsVVector();
    const VVector b = slots_[4].Get()->GetValueAt(frame).AsVVector();
    if (!a.IsSet() || !b.IsSet()) return &result_;
    n = Subtract(a, b);
  } else {
    n = Cross(u, w);
  }
  // p is perpendicular to u and n, and q points against the part of u across n, hence pi minus the
  // angle between u and w. For u = (1,0,0), w = (1,1,0): n = (0,0,1), p = (0,1,0), q = (-1,0,0),
  // and atan2(1, -1) is 135 degrees.
  C3Vector p = Cross(n, u);
  C3Vector q = Cross(n, p);
  if (p.Length() > 0.0 && q.Length() > 0.0) {
    // q is longer than p by the length of n, so both need unit length before their products with w
    // are compared.
    p.Normalise();
    q.Normalise();
    result_ = VDouble(std::atan2(Dot(p, w), Dot(q, w)), Degrees());
    return &result_;
  }
  // Lines along one direction span no plane: the angle is pi minus the angle between them,
  // 0 or pi. Coincident markers, or a given normal along u, leave the angle undefined.
  if (given_normal || u.Length() == 0.0 || w.Length() == 0.0) return &result_;
  // For u = (1,0,0) and w = (2,0,0) this is atan2(0, -2), which is pi; opposite directions give 0.
  result_ = VDouble(std::atan2(0.0, -Dot(u, w)), Degrees());
  return &result_;
}

std::string& VDataFunctionCalcAngle::GetTypeCode(std::string& text) const {
  text = "AN";
  return text;
}

std::string VDataFunctionCalcAngle::MakeShortLabel(const VString* label) const {
  if (!slots_[0].IsBound() || !slots_[1].IsBound() || !slots_[2].IsBound()) return LabelText(label);
  return LabelText(label) + "-" + slots_[0].Get()->GetDisplayName() + "/" +
         slots_[1].Get()->GetDisplayName() + "-" + slots_[2].Get()->GetDisplayName();
}

std::string VDataFunctionCalcAngle::MakeLabel(const VString* label) const {
  static const char* const kPlanes[] = {" (xy)", " (xz)", " (yz)"};
  std::string text = MakeShortLabel(label);
  // plane_ indexes the table directly, so the plane constants must keep its order; kSpace adds no
  // suffix.
  if (plane_ >= kPlaneXY && plane_ <= kPlaneYZ) text += kPlanes[plane_];
  return text;
}

void VDataFunctionCalcAngle::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kRecordVersion);
  for (const VDataFunctionReference& slot : slots_) slot.Write(stream);
  // A projected angle keeps its plane: read back without it, it would show the 3-D angle under
  // its plane's label.
  stream.WriteInt(plane_);
}

void VDataFunctionCalcAngle::Load(VObjectStreamer& stream) {
  const uint8_t version = ReadVersion(stream, kRecordVersionWithoutPlane, kRecordVersion);
  for (VDataFunctionReference& slot : slots_) slot.Read(stream);
  plane_ = kSpace;
  // Older records end after the five slots, so reading on would consume bytes of whatever follows.
  if (version < kRecordVersion) return;
  int32_t plane = kSpace;
  stream.ReadInt(plane);
  // A plane this program does not know is taken as no projection.
  plane_ = plane >= kPlaneXY && plane <= kSpace ? plane : kSpace;
}

VUnit* VDataFunctionCalcAngle::GetUnit() const { return Degrees(); }

std::unique_ptr<VDataFunction> VDataFunctionCalcAngle::CloneFor(VTreeNode* tree) const {
  if (!tree) return nullptr;
  auto clone = std::make_unique<VDataFunctionCalcAngle>();
  clone->plane_ = plane_;
  for (size_t slot = 0; slot < slots_.size(); ++slot)
    clone->slots_[slot].BindSameNameUnder(slots_[slot], tree);
  return clone;
}

bool VDataFunctionCalcAngle::TakeAwaitedReferences() {
  bool took = false;
  // TakeAwaited stands first so that || cannot skip it once an earlier slot was bound.
  for (VDataFunctionReference& slot : slots_) took = slot.TakeAwaited() || took;
  return took;
}

int VDataFunctionCalcAngle::Update(int code, VHint* hint) {
  for (VDataFunctionReference& slot : slots_) slot.OnNotify(code, hint);
  return VObservationNode::Update(code, hint);
}
