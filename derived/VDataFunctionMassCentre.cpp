/*
 * Builds a mass-weighted mean position over the input's segment and the listed ones. For each
 * segment, PoseAt yields a transform, the local mass centre is carried through it, and Evaluate
 * folds the point into a running mean held in centre_. The list holds observing references that
 * can be without a node for a while, so code that walks it has to expect null. Results live in
 * centre_ and coordinate_ and are overwritten by the next evaluation.
 */
#include "derived/VDataFunctionMassCentre.h"

#include "datamodel/VData.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VString.h"
#include "derived/VSampleAccess.h"
#include "foundation/C3Matrix.h"
#include "foundation/VObjectStreamer.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/VKinematicSegment.h"
#include "units/VUnitManager.h"

namespace {

VUnit* Metres() { return VUnitManager::Instance().FindUnit("m"); }

bool IsKinematicSegment(const VData& data) {
  return dynamic_cast<const VKinematicSegment*>(&data) != nullptr;
}

}  // namespace

VDataFunctionMassCentre::VDataFunctionMassCentre(const std::vector<VData*>& segments,
                                                 uint32_t output)
    : output_(output), centre_(0.0, 0.0, 0.0, Metres()), coordinate_(0.0, Metres()) {
  for (VData* segment : segments) AddSegment(segment);
}

// The references were built on *this, so they are released here, before any member or base of the
// object is destroyed.
VDataFunctionMassCentre::~VDataFunctionMassCentre() { segments_.clear(); }

void VDataFunctionMassCentre::AddSegment(VData* segment) {
  // The reference is kept only if Bind accepts the segment; otherwise it is discarded and the list
  // stays as it was.
  auto reference = std::make_unique<VDataFunctionReference>(*this, &IsKinematicSegment);
  if (reference->Bind(segment)) segments_.push_back(std::move(reference));
}

VData* VDataFunctionMassCentre::GetSegment(size_t index) const {
  return index < segments_.size() ? segments_[index]->Get() : nullptr;
}

// A nonzero sub-kind gives the pose as a position in the value and a rotation vector in the
// deviation; otherwise the value itself is a matrix. A missing rotation counts as none, while a
// missing position or matrix means no pose.
bool VDataFunctionMassCentre::PoseAt(const VData& segment, int32_t frame, C3Matrix& pose) {
  if (segment.GetSubKind() != 0) {
    const VVector position(segment.GetValueAt(frame));
    const VVector rotation(SampleAt(segment, frame, true));
    if (!position.IsSet()) return false;
    pose.SetIdentity();
    const double angle = rotation.IsSet() ? rotation.Length() : 0.0;
    // The vector's length is the angle and its direction the axis. Near zero length there is no
    // usable direction, so the identity stands.
    if (angle > 1e-6) pose.Rotate(angle, rotation.GetVector());
    pose.Translation() = position.GetVector();
    return true;
  }
  const VMatrix matrix(segment.GetValueAt(frame));
  if (!matrix.IsSet()) return false;
  pose = matrix.GetMatrix();
  return true;
}

const VType* VDataFunctionMassCentre::Evaluate(VData& data, int32_t frame, bool) {
  coordinate_ = VDouble();
  coordinate_.SetUnit(Metres());
  centre_ = VVector(0.0, 0.0, 0.0, Metres());
  // The zeros above are only a starting point; the status marks the centre as having no value
  // until the input's own segment supplies one.
  centre_.SetStatus(VType::kStatusUnset);
  VDouble total(0.0);

  std::vector<VData*> segments = {&data};
  // Get may return null for a reference still waiting for its node; the loop below skips such
  // entries.
  for (const auto& reference : segments_) segments.push_back(reference->Get());
  for (size_t i = 0; i < segments.size(); ++i) {
    const VData* segment = segments[i];
    const auto* kinematic = segment ? dynamic_cast<const VKinematicSegment*>(segment) : nullptr;
    C3Matrix pose;
    if (!kinematic || !PoseAt(*segment, frame, pose)) continue;
    VDouble mass;
    VVector local;
    kinematic->GetMass(mass);
    kinematic->GetMassCentre(local);
    C3Vector c = local.GetVector();
    pose.Transform(c);
    // Index 0 is the input's own segment. It replaces centre_ as a whole, status included, and
    // starts the total; the later segments only shift the coordinates.
    if (i == 0) {
      centre_ = VVector(c, Metres());
      total = mass;
      continue;
    }
    const double m = mass.GetValue();
    // The test below is written as "not greater than zero" so that a not-a-number sum is skipped
    // along with a zero one.
    const double sum = total.GetValue() + m;
    // Segments without mass move nothing.
    if (!(sum > 0.0)) continue;
    const double weight = total.GetValue();
    // Running mean, with the mass so far as the weight of the old centre. Mass 10 at x = 0.2
    // followed by mass 5 at x = 0.5 gives (2 + 2.5) / 15 = 0.3, and the total becomes 15 for the
    // next segment.
    centre_.x = (centre_.x * weight + c.x * m) / sum;
    centre_.y = (centre_.y * weight + c.y * m) / sum;
    centre_.z = (centre_.z * weight + c.z * m) / sum;
    total += mass;
  }
  // The result's type depends on the data: a coordinate output without a centre falls through to
  // the unset vector, so callers cannot count on a VDouble.
  if (output_ <= kZ && centre_.IsSet()) {
    coordinate_ = VDouble(centre_[static_cast<int>(output_)], Metres());
    return &coordinate_;
  }
  return &centre_;
}

std::string& VDataFunctionMassCentre::GetTypeCode(std::string& text) const {
  text = "CM";
  return text;
}

std::string VDataFunctionMassCentre::MakeShortLabel(const VString* label) const {
  std::string text = LabelText(label);
  // "Thigh (left)" is cut to "Thigh " with its space kept, while "(left)" stays whole, since
  // cutting at position 0 would leave an empty label.
  const size_t bracket = text.find('(');
  if (bracket != std::string::npos && bracket != 0) text.erase(bracket);
  return text;
}

std::string VDataFunctionMassCentre::MakeLabel(const VString*) const {
  const char* axis = output_ == kX ? " (X)" : output_ == kY ? " (Y)" : " (Z)";
  return plat::res::load_string(resources::ids::kQuantityCentreOfMassTrajectory) + axis;
}

void VDataFunctionMassCentre::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kRecordVersion);
  stream.WriteUInt(static_cast<uint32_t>(segments_.size()));
  for (const auto& reference : segments_) reference->Write(stream);
  stream.WriteUInt(output_);
}

void VDataFunctionMassCentre::Load(VObjectStreamer& stream) {
  ReadVersion(stream, kRecordVersion, kRecordVersion);
  // Loading replaces the list, so segments added earlier do not mix with those of the record.
  segments_.clear();
  uint32_t count = 0;
  stream.ReadUInt(count);
  for (uint32_t i = 0; i < count; ++i) {
    auto reference = std::make_unique<VDataFunctionReference>(*this, &IsKinematicSegment);
    reference->Read(stream);
    // A path that no longer names a segment drops out of the list; one that names nothing yet
    // (a live segment the stream has not made) stays, and counts once it is there.
    if (reference->IsBound() || reference->IsAwaited()) segments_.push_back(std::move(reference));
  }
  stream.ReadUInt(output_);
}

VUnit* VDataFunctionMassCentre::GetUnit() const { return Metres(); }

std::unique_ptr<VDataFunction> VDataFunctionMassCentre::CloneFor(VTreeNode* tree) const {
  if (!tree) return nullptr;
  auto clone = std::make_unique<VDataFunctionMassCentre>(std::vector<VData*>{}, output_);
  for (const auto& reference : segments_) {
    // The copy is built on *clone, not on this function, so that the clone does the observing.
    auto copy = std::make_unique<VDataFunctionReference>(*clone, &IsKinematicSegment);
    copy->BindSameNameUnder(*reference, tree);
    if (copy->IsBound()) clone->segments_.push_back(std::move(copy));
  }
  return clone;
}

bool VDataFunctionMassCentre::TakeAwaitedReferences() {
  bool took = false;
  // TakeAwaited stands left of the || so that it runs for every reference; the other way round,
  // the first success would stop the rest from being asked.
  for (const auto& reference : segments_) took = reference->TakeAwaited() || took;
  return took;
}

int VDataFunctionMassCentre::Update(int code, VHint* hint) {
  // A segment that goes leaves the list. One replaced by a segment (its trial read again) is
  // followed to it: left in place, it would leave the list as the old segment went, and the
  // centre would weigh the input's segment alone and a save lose the segment for good.
  for (auto it = segments_.begin(); it != segments_.end();) {
    // OnNotify must run first, as it may release or rebind the reference. Both conditions are
    // needed: a waiting reference is unbound too, but stays listed when the notification does not
    // concern it.
    if ((*it)->OnNotify(code, hint) && !(*it)->IsBound()) {
      it = segments_.erase(it);
    } else {
      ++it;
    }
  }
  return VObservationNode::Update(code, hint);
}
