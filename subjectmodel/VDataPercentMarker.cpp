/*
 * Computes virtual markers from other series: a point at a percentage between A and B and, in the
 * dual class, that point shifted by a share of the step from C to D. GetValueAt works out each
 * sample on request; only the bounds and the time range are kept. SetSources, and after it
 * SetSecondSources, swaps the observed sources, narrows the range and recomputes the bounds.
 * Update drops a source that is destroyed and passes on a source's change as the marker's own. In
 * the record, sources are key paths.
 */
#include "subjectmodel/VDataPercentMarker.h"

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VHint.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "foundation/ResourcePath.h"
#include "foundation/VMessageText.h"
#include "foundation/VObjectStreamer.h"
#include "resources/strings/FoundationStrings.h"
#include "subjectmodel/ModelDataLinks.h"
#include "subjectmodel/VDataDualPercentMarker.h"
#include "subjectmodel/VModelRecords.h"

namespace {

using model_data::kCodeDataChanged;

std::optional<std::string> KeyPath(VData* source, VObjectStreamer& stream) {
  if (!source) return std::nullopt;
  return source->GetPath(true, stream.GetPathStyle());
}

}  // namespace

VData* VDataPercentMarker::BindSource(VObjectStreamer& stream, VData* current,
                                      const std::optional<std::string>& path) {
  if (!path) return nullptr;
  // A source already held under that path stays.
  if (current && current->GetPath(true, stream.GetPathStyle()) == *path) return current;
  // An object found under the path that is not a VData counts as not found and gets the same
  // message.
  auto* found = dynamic_cast<VData*>(VDataModelServices::Get().FindApplicationData(*path));
  if (!found) {
    stream.AddMessage(
        LoadMessageText(resources::ids::kExceptionNodeNotInTree, {ExpandResourcePath(*path)}));
  }
  return found;
}

VDataPercentMarker::VDataPercentMarker() = default;

// Virtual calls in a destructor stay in this class, so SetSources ends here with the base
// RecomputeBounds even for a dual marker.
VDataPercentMarker::~VDataPercentMarker() { SetSources(nullptr, nullptr); }

VRef<VDataBarElement> VDataPercentMarker::CreateInstance() const {
  return MakeRef<VDataPercentMarker>();
}

void VDataPercentMarker::SetSources(VData* a, VData* b) {
  // Observation of the old pair ends first, while held_a_ and held_b_ still keep those objects
  // alive.
  for (VData* old : {a_, b_})
    if (old) StopObserving(old);
  a_ = a;
  b_ = b;
  held_a_ = VRef<VData>(a_);
  held_b_ = VRef<VData>(b_);
  for (VData* source : {a_, b_})
    if (source) Observe(source);
  if (a_ && b_) {
    // A fresh start keeps an earlier pair's overlap from narrowing the new one. With a source
    // missing, the range is left as it was.
    GetTimeRange() = VRange();
    IntersectTimeRange(a_);
    IntersectTimeRange(b_);
  }
  RecomputeBounds();
}

void VDataPercentMarker::IntersectTimeRange(VData* source) {
  if (auto* series = dynamic_cast<VDataTimeSeries*>(source))
    GetTimeRange().Intersect(series->GetRange());
}

void VDataPercentMarker::RecomputeBounds() {
  VBoundingBox& bounds = GetMutableBounds();
  bounds = VBoundingBox();
  if (!a_ || !b_) return;
  // A point between two others lies inside any box that holds both, so the union is enough. At
  // -100 or 1200 the point leaves that span and each sample has to be computed.
  if (percentage_ >= 0 && percentage_ <= 1000) {
    bounds = a_->GetBounds().Union(b_->GetBounds());
    return;
  }
  const int32_t count = GetValueCount();
  for (int32_t f = 0; f < count; ++f) {
    const VType& value = GetValueAt(f);
    if (value.IsSet()) bounds.Extend(value.AsVVector());
  }
}

bool VDataPercentMarker::HasValue() const { return HasValues() && GetRange().IsSet(); }

VUnit* VDataPercentMarker::GetUnit() const {
  return a_ ? a_->GetUnit() : VDataTimeVectors::GetUnit();
}

void VDataPercentMarker::SetPercentage(int16_t tenths) {
  percentage_ = tenths;
  // The bounds are renewed before the notice goes out, so an observer that reads them in response
  // gets the new ones.
  RecomputeBounds();
  VHint hint(this);
  Notify(kCodeDataChanged, &hint);
}

int32_t VDataPercentMarker::GetValueCount() const { return a_ ? a_->GetValueCount() : 0; }

bool VDataPercentMarker::HasValues() const {
  return a_ && b_ && a_->HasValues() && b_->HasValues();
}

const VType& VDataPercentMarker::GetValueAt(int32_t index) const {
  // The reference returned is to result_, which the next call on this marker overwrites; a value
  // that is to last must be copied.
  result_ = VVector();
  if (!a_ || !b_) return result_;
  const VType& a = a_->GetValueAt(index);
  const VType& b = b_->GetValueAt(index);
  if (!a.IsSet() || !b.IsSet()) return result_;
  const VVector va = a.AsVVector();
  const VVector vb = b.AsVVector();
  // Tenths of a percent become a fraction: 300 gives 0.3, so x = 100 in A and 200 in B yield 130;
  // 1200 gives 1.2 and yields 220, beyond B.
  const double f = percentage_ * 0.001;
  result_ = VVector(va.x + (vb.x - va.x) * f, va.y + (vb.y - va.y) * f, va.z + (vb.z - va.z) * f,
                    a.GetUnit());
  return result_;
}

bool VDataPercentMarker::ForgetSource(VObservationNode* node) {
  // The stored path is left alone, so a marker read from a file can still write the reference
  // after its source has gone.
  if (node == a_) {
    a_ = nullptr;
    held_a_ = VRef<VData>();
    return true;
  }
  if (node == b_) {
    b_ = nullptr;
    held_b_ = VRef<VData>();
    return true;
  }
  return false;
}

VDataPercentMarker* VDataPercentMarker::Create(VTreeNode& folder, VData* a, VData* b,
                                               const std::string& name, int16_t percentage) {
  VRef<VDataPercentMarker> marker = MakeRef<VDataPercentMarker>();
  // Set directly and before the sources: SetSources needs it to choose how the bounds are
  // computed, and SetPercentage would send a change notice too.
  marker->percentage_ = percentage;
  marker->SetSources(a, b);
  marker->AddToFolder(folder, name);
  return marker.get();
}

void VDataPercentMarker::AddToFolder(VTreeNode& folder, const std::string& name) {
  SetName(name);
  RecomputeBounds();
  folder.AddElement(this);
  if (VDataSource* report = VDataModelServices::Get().GetActiveDataSource())
    report->UpdateDataBar(&folder, true);
}

int VDataPercentMarker::Update(int code, VHint* hint) {
  VObservationNode* sender = hint ? hint->GetSender() : nullptr;
  if (code == kCodeDestroyed && sender) {
    // ForgetSource is virtual, so this branch also serves C and D of the dual marker.
    if (ForgetSource(sender)) StopObserving(sender);
    return 0;
  }
  // The sender test keeps the marker from answering its own notice, which would otherwise set off
  // another one.
  if (code == kCodeDataChanged && sender && sender != this) {
    // A marker it lies between moved (recentred in the workspace): so did its bounds.
    RecomputeBounds();
    VHint own(this);
    return Notify(kCodeDataChanged, &own);
  }
  return 0;
}

void VDataPercentMarker::WriteSource(VObjectStreamer& stream, VData* source,
                                     const std::optional<std::string>& path) {
  stream.WriteByte(1);
  // A present source is written under its current path; the path read earlier serves only when the
  // source is missing, so saving again keeps the reference.
  model_records::WriteReference(stream, source ? KeyPath(source, stream) : path);
}

std::optional<std::string> VDataPercentMarker::ReadSource(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, 1);
  return model_records::ReadReference(stream);
}

void VDataPercentMarker::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  VDataTimeVectors::Write(stream);
  WriteSource(stream, a_, path_a_);
  WriteSource(stream, b_, path_b_);
  stream.WriteShort(percentage_);
}

void VDataPercentMarker::Read(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, kOwnRecordVersion);
  VDataTimeVectors::Read(stream);
  path_a_ = ReadSource(stream);
  path_b_ = ReadSource(stream);
  stream.ReadShort(percentage_);
  // The sources are found by their paths; one that cannot be found is named in the read's
  // warnings and the marker stays without it.
  SetSources(BindSource(stream, a_, path_a_), BindSource(stream, b_, path_b_));
}

// ---------------------------------------------------------------- dual percent marker

VDataDualPercentMarker::VDataDualPercentMarker() = default;

// C and D are released here because the base destructor, which runs next, clears only A and B.
VDataDualPercentMarker::~VDataDualPercentMarker() { SetSecondSources(nullptr, nullptr); }

VRef<VDataBarElement> VDataDualPercentMarker::CreateInstance() const {
  return MakeRef<VDataDualPercentMarker>();
}

VDataDualPercentMarker* VDataDualPercentMarker::Create(VTreeNode& folder, VData* a, VData* b,
                                                       VData* c, VData* d, const std::string& name,
                                                       int16_t percentage,
                                                       int16_t second_percentage) {
  VRef<VDataDualPercentMarker> marker = MakeRef<VDataDualPercentMarker>();
  // No source is set yet, so there are no values to bound. Both percentages are in place before
  // SetSecondSources computes the final bounds.
  marker->SetPercentage(percentage);
  marker->second_percentage_ = second_percentage;
  marker->SetSources(a, b);
  marker->SetSecondSources(c, d);
  marker->AddToFolder(folder, name);
  return marker.get();
}

void VDataDualPercentMarker::SetSecondSources(VData* c, VData* d) {
  for (VData* old : {c_, d_})
    if (old) StopObserving(old);
  c_ = c;
  d_ = d;
  held_c_ = VRef<VData>(c_);
  held_d_ = VRef<VData>(d_);
  for (VData* source : {c_, d_})
    if (source) Observe(source);
  if (c_ && d_) {
    // This narrows the range that SetSources left and does not start afresh, so SetSources has to
    // run first; run later, it would reset the range to the overlap of A and B alone.
    IntersectTimeRange(c_);
    IntersectTimeRange(d_);
  }
  RecomputeBounds();
}

void VDataDualPercentMarker::RecomputeBounds() {
  // The shift by C to D moves the marker off the line between A and B: its own values bound it.
  VBoundingBox& bounds = GetMutableBounds();
  bounds = VBoundingBox();
  const int32_t count = GetValueCount();
  for (int32_t f = 0; f < count; ++f) {
    const VType& value = GetValueAt(f);
    if (value.IsSet()) bounds.Extend(value.AsVVector());
  }
}

void VDataDualPercentMarker::SetSecondPercentage(int16_t tenths) {
  second_percentage_ = tenths;
  RecomputeBounds();
  VHint hint(this);
  Notify(kCodeDataChanged, &hint);
}

bool VDataDualPercentMarker::HasValues() const {
  return VDataPercentMarker::HasValues() && c_ && d_ && c_->HasValues() && d_->HasValues();
}

const VType& VDataDualPercentMarker::GetValueAt(int32_t index) const {
  const VType& first = VDataPercentMarker::GetValueAt(index);
  // The base class has a private result_ of its own, to which first refers, so clearing this one
  // does not disturb it.
  result_ = VVector();
  if (!first.IsSet()) return result_;
  const VVector r = first.AsVVector();
  // Without C or D the plain point between A and B stands; when both are there but a sample is
  // missing, there is no value.
  if (!c_ || !d_) {
    result_ = r;
    return result_;
  }
  const VType& c = c_->GetValueAt(index);
  const VType& d = d_->GetValueAt(index);
  if (!c.IsSet() || !d.IsSet()) return result_;
  const VVector vc = c.AsVVector();
  const VVector vd = d.AsVVector();
  // The step from C to D is scaled and added: at 500, C.x = 10 and D.x = 30 add 10, so 130 becomes
  // 140.
  const double f = second_percentage_ * 0.001;
  result_ = VVector(r.x + (vd.x - vc.x) * f, r.y + (vd.y - vc.y) * f, r.z + (vd.z - vc.z) * f,
                    c.GetUnit());
  return result_;
}

bool VDataDualPercentMarker::ForgetSource(VObservationNode* node) {
  if (node == c_) {
    c_ = nullptr;
    held_c_ = VRef<VData>();
    return true;
  }
  if (node == d_) {
    d_ = nullptr;
    held_d_ = VRef<VData>();
    return true;
  }
  return VDataPercentMarker::ForgetSource(node);
}

void VDataDualPercentMarker::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  VDataPercentMarker::Write(stream);
  WriteSource(stream, c_, path_c_);
  WriteSource(stream, d_, path_d_);
  stream.WriteShort(second_percentage_);
}

void VDataDualPercentMarker::Read(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, kOwnRecordVersion);
  // Reads the whole base record, its version byte included, and binds A and B, so their range is
  // ready for SetSecondSources to narrow.
  VDataPercentMarker::Read(stream);
  path_c_ = ReadSource(stream);
  path_d_ = ReadSource(stream);
  stream.ReadShort(second_percentage_);
  SetSecondSources(BindSource(stream, c_, path_c_), BindSource(stream, d_, path_d_));
}
