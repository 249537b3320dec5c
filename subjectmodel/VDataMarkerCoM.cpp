/*
 * Works out a mass-weighted mean position from the trajectories this object observes; the
 * observation list doubles as the list of sources, so Observe and StopObserving are what add and
 * drop one. Positions are calculated afresh at each request, while bounds and time range are kept
 * until a change clears extent_valid_ and the next query recalculates them. Update turns the
 * sources' notifications into changes of that list and announces a data change to this object's
 * own observers. After Read the sources are merely paths, so ResolveReferences must run before
 * they contribute to a value.
 */
#include "subjectmodel/VDataMarkerCoM.h"

#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataSource.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamer.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/ModelDataLinks.h"
#include "subjectmodel/VModelRecords.h"
#include "subjectmodel/VSubjectModelServices.h"

namespace {

using model_data::kCodeDataChanged;

constexpr int kCodeChanged = 1;
constexpr int kCodeReplaced = 44;

}  // namespace

VDataMarkerCoM::VDataMarkerCoM() {
  SetElementType(element_type::kMarkerCoM);
  SetName(plat::res::load_string(resources::ids::kDataMarkerCoMName));
}

VDataMarkerCoM::~VDataMarkerCoM() {
  // Collected first: unsetting a mass changes the lists being walked.
  std::vector<VDataTimeVectors*> sources;
  VObservationNode::Position pos = 0;
  for (VObservationNode* node = GetFirstSubject(pos); node; node = GetNextSubject(pos))
    if (auto* series = dynamic_cast<VDataTimeVectors*>(node)) sources.push_back(series);
  // StopObserving removes the entry the walk stands on, so each turn starts again at the first
  // subject until none is left.
  while (GetSubjectCount() > 0) {
    pos = 0;
    StopObserving(GetFirstSubject(pos));
  }
  // Nothing is observed any more at this point, so unsetting the masses cannot come back to this
  // object as changes of its sources.
  for (VDataTimeVectors* series : sources) series->SetMarkerMass(VDouble());
}

VRef<VDataBarElement> VDataMarkerCoM::CreateInstance() const { return MakeRef<VDataMarkerCoM>(); }

int32_t VDataMarkerCoM::GetValueCount() const {
  // Each data source overwrites the count: sources of 100 and then 80 frames give 80. The initial
  // -1 keeps the frame loop in Recompute from running when there is no source.
  int32_t count = -1;
  VObservationNode::Position pos = 0;
  for (VObservationNode* node = GetFirstSubject(pos); node; node = GetNextSubject(pos))
    if (auto* data = dynamic_cast<VData*>(node)) count = data->GetValueCount();
  return count;
}

// Goes through the cached bounds, so the first call after a change walks all the frames in
// Recompute.
bool VDataMarkerCoM::HasValues() const { return GetBounds().IsSet(); }

bool VDataMarkerCoM::HasValue() const { return HasValues() && GetRange().IsSet(); }

const VType& VDataMarkerCoM::GetValueAt(int32_t index) const {
  // The reference returned is to the shared result_, which the next call overwrites; a caller that
  // compares two frames has to copy the first.
  result_ = VVector();
  C3Vector sum(0, 0, 0);
  double total = 0.0;
  bool any = false;
  VObservationNode::Position pos = 0;
  for (VObservationNode* node = GetFirstSubject(pos); node; node = GetNextSubject(pos)) {
    auto* series = dynamic_cast<VDataTimeVectors*>(node);
    if (!series) continue;
    const VType& sample = series->GetValueAt(index);
    const VDouble& mass = series->GetMass();
    // One source without a sample or mass empties the whole frame; leaving just that source out
    // would make the centre jump toward the others.
    if (!sample.IsSet() || !mass.IsSet()) return result_;
    const VVector v = sample.AsVVector();
    const double w = mass.GetValue();
    // Masses 2 and 6 at x = 10 and x = 30 give a sum of 200 and a total of 8, so x = 25.
    sum = C3Vector(sum.x + v.x * w, sum.y + v.y * w, sum.z + v.z * w);
    total += w;
    any = true;
  }
  if (!any || total == 0.0) return result_;
  result_ = VVector(C3Vector(sum.x / total, sum.y / total, sum.z / total), GetUnit());
  return result_;
}

void VDataMarkerCoM::Recompute() const {
  extent_ = VBoundingBox();
  extent_range_ = VRange();
  VObservationNode::Position pos = 0;
  VObservationNode* first = GetFirstSubject(pos);
  VUnit* unit = nullptr;
  if (auto* series = dynamic_cast<VDataTimeSeries*>(first)) unit = series->GetUnit();
  const int32_t count = GetValueCount();
  for (int32_t f = 0; f < count; ++f) {
    const VType& value = GetValueAt(f);
    if (value.IsSet()) extent_.Extend(VVector(value.AsVVector().GetVector(), unit));
  }
  pos = 0;
  for (VObservationNode* node = GetFirstSubject(pos); node; node = GetNextSubject(pos))
    if (auto* series = dynamic_cast<VDataTimeSeries*>(node))
      extent_range_.Intersect(series->GetRange());
  // Set last. Until then GetBounds and GetRange would start Recompute again, so the steps above
  // must not call them.
  extent_valid_ = true;
}

const VBoundingBox& VDataMarkerCoM::GetBounds() const {
  if (!extent_valid_) Recompute();
  return extent_;
}

const VRange& VDataMarkerCoM::GetRange() const {
  if (!extent_valid_) Recompute();
  return extent_range_;
}

VUnit* VDataMarkerCoM::GetUnit() const {
  VObservationNode::Position pos = 0;
  for (VObservationNode* node = GetFirstSubject(pos); node; node = GetNextSubject(pos))
    if (auto* series = dynamic_cast<VDataTimeVectors*>(node)) return series->GetUnit();
  return VDataTimeVectors::GetUnit();
}

void VDataMarkerCoM::Invalidate() {
  // Cleared before the notification, so that an observer asking for the bounds while it is being
  // told gets new ones.
  extent_valid_ = false;
  VHint hint(this);
  Notify(kCodeDataChanged, &hint);
}

int VDataMarkerCoM::Update(int code, VHint* hint) {
  VObservationNode* sender = hint ? hint->GetSender() : nullptr;
  if (code == kCodeReplaced && sender && sender != this) {
    // A trajectory replaced (its trial imported again, a walk applied to a template's
    // placeholder): the replacement, which took its mass, feeds the centre in its place.
    const auto* pointer = dynamic_cast<const VHintPointer*>(hint);
    auto* replacement =
        pointer && pointer->GetPointer()
            ? dynamic_cast<VDataTimeVectors*>(static_cast<VData*>(pointer->GetPointer()))
            : nullptr;
    if (replacement && replacement != sender) {
      StopObserving(sender);
      // The old trajectory is dropped in either case, but its replacement becomes a source only
      // with a mass; GetValueAt would find no value at all with a massless one.
      if (replacement->GetMass().IsSet()) Observe(replacement);
      Invalidate();
    }
  } else if (code == kCodeDestroyed && sender && sender != this) {
    StopObserving(sender);
    Invalidate();
  } else if ((code == kCodeChanged || code == kCodeDataChanged) && sender && sender != this) {
    auto* series = dynamic_cast<VDataTimeVectors*>(sender);
    // Dropped before Invalidate, so that observers who ask for values in response no longer get
    // the massless source counted in.
    if (series && !series->GetMass().IsSet()) StopObserving(sender);
    Invalidate();
  }
  return VObservationNode::Update(code, hint);
}

bool VDataMarkerCoM::ResolveReferences() {
  // The tree that holds the object first, then the open report's.
  VDataSource* own = GetDataSource();
  VDataSource* active = VDataModelServices::Get().GetActiveDataSource();
  for (const std::string& path : pending_paths_) {
    VDataBarElement* found = own ? own->FindData(path) : nullptr;
    if (!found && active) found = active->FindData(path);
    if (auto* data = dynamic_cast<VData*>(found)) Observe(data);
  }
  // Emptied whatever was found: each path read gets one attempt.
  pending_paths_.clear();
  extent_valid_ = false;
  return true;
}

void VDataMarkerCoM::Write(VObjectStreamer& stream) {
  stream.WriteByte(kOwnRecordVersion);
  VDataTimeVectors::Write(stream);
  VObservationNode::Position pos = 0;
  for (VObservationNode* node = GetFirstSubject(pos); node; node = GetNextSubject(pos)) {
    // Two data sources are written as T T path, T T path, F.
    stream.WriteBool(1);
    auto* data = dynamic_cast<VData*>(node);
    stream.WriteBool(data ? 1 : 0);
    if (data) stream.WriteString(data->GetPath(true, stream.GetPathStyle()));
  }
  stream.WriteBool(0);
}

void VDataMarkerCoM::Read(VObjectStreamer& stream) {
  model_records::ReadVersion(stream, kOwnRecordVersion);
  VDataTimeVectors::Read(stream);
  pending_paths_.clear();
  for (;;) {
    bool more = false;
    stream.ReadBool(more);
    if (!more) break;
    bool is_data = false;
    stream.ReadBool(is_data);
    if (!is_data) continue;
    std::string path;
    stream.ReadString(path);
    // The set sorts the paths and merges equal ones, so a trajectory named twice in the record is
    // bound once.
    pending_paths_.insert(std::move(path));
  }
  extent_valid_ = false;
}

VVisual* VDataMarkerCoM::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind != kViewWorkspace || !parent)
    return VDataTimeVectors::CreateVisual(view_kind, parent);
  return VSubjectModelServices::Get().CreateCentreOfMassVisual(*this, parent);
}
