/*
 * Computes segment poses on demand from four marker series that it points to but does not own.
 * Names come in through SetSourceNames or Read; ResolveSourceSeries turns them into the four
 * pointers, and until it has run with the series placed under a subject the getters answer as an
 * empty series. Frame count, time unit and range are passed on from the origin alone, while
 * GetValueAt needs all four sources. Poses are built afresh at each call into one shared result,
 * so a returned reference holds only until the next call.
 */
#include "datamodel/VDataTimeMatrices.h"

#include <cmath>

#include "datamodel/VDataTimeVectors.h"
#include "datamodel/VElementType.h"
#include "datamodel/VExpressionServices.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVisual.h"
#include "foundation/C3VectorMath.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

using c3math::Cross;
using c3math::Subtract;

// Files of this build on carry the source names.
constexpr uint16_t kFirstBuildWithSourceNames = 150;

// The vector scaled to the given length (a zero vector stays zero).
C3Vector ScaledTo(const C3Vector& v, double length) {
  const double own = v.Length();
  // Parallel directions give a zero cross product, and dividing by its length would fill the
  // matrix with NaN.
  if (own == 0) return v;
  // For (0, 3, 4) and length 10, own is 5 and f is 2, giving (0, 6, 8).
  const double f = length / own;
  return C3Vector(v.x * f, v.y * f, v.z * f);
}

}  // namespace

VDataTimeMatrices::VDataTimeMatrices(int32_t value_capacity, int32_t deviation_capacity)
    : VDataTimeSeries(value_capacity, deviation_capacity) {}

VDataTimeMatrices::~VDataTimeMatrices() = default;

void VDataTimeMatrices::BuildContextMenu(plat::menu::Menu& menu) {
  namespace ids = resources::ids;
  // Covers the case where all four sources are found but the origin has no samples, which
  // HasValues alone would miss.
  const bool sources = origin_ && proximal_ && lateral_ && anterior_;
  if ((HasValues() || sources) && HasOpenReport()) {
    if (SetOrAppendCommand(menu, kCommandShowObject, ids::kDataShowObjects, ids::kDataShowObjects))
      menu.set_default(kCommandShowObject);
  }
  VDataTimeSeries::BuildContextMenu(menu);
}

VVisual* VDataTimeMatrices::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind != kViewWorkspace || parent == nullptr) return nullptr;
  VVisual* segment =
      VExpressionServices::Get().CreateWorkspaceVisual(EExpressionVisual::kSegment, this);
  if (segment == nullptr) return nullptr;
  parent->AddChild(segment);
  // The reference from creation is given up only after the parent has been handed the segment; the
  // caller gets a plain pointer and must not release it.
  segment->Release();
  return segment;
}

VRef<VDataBarElement> VDataTimeMatrices::CreateInstance() const {
  return MakeRef<VDataTimeMatrices>();
}

void VDataTimeMatrices::ResolveSourceSeries() {
  // Cleared before any early return, so a failed search leaves no pointer from an earlier one.
  origin_ = proximal_ = lateral_ = anterior_ = nullptr;
  VTreeNode* owner = GetParent();
  VTreeNode* subject = owner ? owner->FindAncestorOfType(element_type::kSubjectData) : nullptr;
  if (!subject) return;
  const size_t used = std::min<size_t>(source_names_.size(), 4);
  for (size_t i = 0; i < used; ++i) {
    auto* found = dynamic_cast<VDataTimeVectors*>(subject->FindData(source_names_[i], false, true));
    if (!found) continue;
    const std::string& name = found->GetDisplayName();
    const char last = name.empty() ? '\0' : name.back();
    // The letter decides the role, not the position in the list. The first match wins: with two
    // names ending in "O" among the four, the second is dropped, one role stays empty and
    // ResolveReferences returns false.
    if (last == 'O' && !origin_) {
      origin_ = found;
      GetMutableBounds().Assign(found->GetBounds());
    } else if (last == 'P' && !proximal_) {
      proximal_ = found;
    } else if (last == 'L' && !lateral_) {
      lateral_ = found;
    } else if (last == 'A' && !anterior_) {
      anterior_ = found;
    }
  }
}

bool VDataTimeMatrices::ResolveReferences() {
  ResolveSourceSeries();
  return source_names_.empty() || (origin_ && proximal_ && lateral_ && anterior_);
}

int32_t VDataTimeMatrices::GetValueCount() const { return origin_ ? origin_->GetValueCount() : 0; }

VUnit* VDataTimeMatrices::GetTimeUnit() const { return origin_ ? origin_->GetTimeUnit() : nullptr; }

const VRange& VDataTimeMatrices::GetRange() const {
  if (origin_) return origin_->GetRange();
  return VData::GetRange();
}

bool VDataTimeMatrices::HasValues() const { return origin_ && origin_->HasValues(); }

bool VDataTimeMatrices::HasDeviation() const { return origin_ && origin_->HasDeviation(); }

const VType& VDataTimeMatrices::GetValueAt(int32_t index) const {
  // Marks the reused result unset first, so each early return below reports a missing pose instead
  // of the previous frame's.
  result_.SetStatus(VType::kStatusUnset);
  if (!origin_ || !proximal_ || !lateral_ || !anterior_) return result_;
  const VType& o_value = origin_->GetValueAt(index);
  if (!o_value.IsSet()) return result_;
  // Each source returns its own reused value: copy the numbers out before the next call.
  const C3Vector o = o_value.AsVVector().GetVector();
  VUnit* unit = o_value.GetUnit();
  const VType& p_value = proximal_->GetValueAt(index);
  if (!p_value.IsSet()) return result_;
  const C3Vector p = p_value.AsVVector().GetVector();
  const VType& l_value = lateral_->GetValueAt(index);
  if (!l_value.IsSet()) return result_;
  const C3Vector l = l_value.AsVVector().GetVector();
  const VType& a_value = anterior_->GetValueAt(index);
  if (!a_value.IsSet()) return result_;
  const C3Vector a = a_value.AsVVector().GetVector();

  // The anterior marker must be seen, but the frame follows from the proximal and lateral
  // directions alone: the anterior row is remade square to them.
  (void)a;
  // With o = (0, 0, 0), p = (0, 0, 2) and l = (1, 0, 0), r2 is (0, 0, 2), r1 is (0, 2, 0) and r0
  // is (2, 0, 0). All rows take the length from origin to proximal, so the matrix carries scale as
  // well as rotation. If l lies on the line through o and p, r1 and r0 are zero.
  const C3Vector r2 = Subtract(p, o);
  const C3Vector r1 = ScaledTo(Cross(r2, Subtract(l, o)), r2.Length());
  const C3Vector r0 = ScaledTo(Cross(r1, r2), r2.Length());
  result_ = VMatrix(C3Matrix(r0, r1, r2, o), unit);
  return result_;
}

const VType& VDataTimeMatrices::InterpolatedValueAtTime(double, bool) const {
  // Poses are given only at whole frames; nothing is blended between them.
  return VTypeRegistry::Instance().GetNoValue();
}

void VDataTimeMatrices::Write(VObjectStreamer& stream) {
  stream.WriteByte(kRecordVersion);
  VDataTimeSeries::Write(stream);
  // Every name is written, also those past the fourth that resolving ignores, so a list survives
  // saving unchanged.
  stream.WriteInt(static_cast<int32_t>(source_names_.size()));
  for (const std::string& name : source_names_) stream.WriteString(name);
}

void VDataTimeMatrices::Read(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  // Compares with a literal, so raising kRecordVersion alone would make Write produce records that
  // fail here.
  if (version != 1) stream.FailUnknownVersion(version);
  VDataTimeSeries::Read(stream);
  source_names_.clear();
  if (stream.GetBuildNumber() >= kFirstBuildWithSourceNames) {
    int32_t count = 0;
    stream.ReadInt(count);
    for (int32_t i = 0; i < count; ++i) {
      std::string name;
      stream.ReadString(name);
      source_names_.push_back(std::move(name));
    }
  }
  // Without an owner yet, or with no names from an older file, this finds nothing;
  // ResolveReferences searches again later.
  ResolveSourceSeries();
}
