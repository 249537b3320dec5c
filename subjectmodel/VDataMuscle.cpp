/*
 * Turns a muscle's definition into a path of laboratory points at a frame, and an EMG channel into
 * a colour. Each reference is held twice, as a live link and as a key path in definition_: the
 * setters fill both, Update renews the path of a replaced object, and ResolveReferences binds
 * links from the paths. GetValueAt carries the two attachment points through their segments' poses
 * and asks for contact points in between, from the wrap object itself when there is one, from
 * solver_ when there are more. Time range and bounds are taken from the two segments and kept
 * while extent_known_ is set.
 */
#include "subjectmodel/VDataMuscle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VRange.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "datamodel/VTypeRegistry.h"
#include "foundation/VObjectStreamer.h"
#include "platform/res/ResourceModule.h"
#include "subjectmodel/ModelDataLinks.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataMuscleModel.h"
#include "subjectmodel/VDataWrapObject.h"
#include "subjectmodel/VKinematicSegment.h"
#include "subjectmodel/VModelPlacement.h"
#include "subjectmodel/VModelRecords.h"
#include "subjectmodel/VMusclePathSolver.h"
#include "subjectmodel/VSubjectModelServices.h"
#include "subjectmodel/VWrapObject.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace et = element_type;

namespace {

using model_data::FindReference;
using model_data::IsInTreeOf;
using model_data::IsSegmentData;
using model_data::kDataOrigin;
using model_data::kSmallestTurn;
using model_data::kSubjectName;
using model_data::Metres;
using model_data::W;

// Both tests are false for null, so a failed lookup can be passed to them directly, as
// ResolveReferences does.
bool IsModelData(VData* data) { return dynamic_cast<VDataMuscleModel*>(data) != nullptr; }
bool IsWrapData(VData* data) { return dynamic_cast<VDataWrapObject*>(data) != nullptr; }

// Style 0 whatever style a stream uses, so that the paths in definition_ can be compared with one
// another; Write makes its own paths in the stream's style.
std::optional<std::string> PathOf(VData* data) {
  if (!data) return std::nullopt;
  return data->GetPath(true, 0);
}

// The folder that holds a segment data object in the skeleton.
VTreeNodeSegment* SegmentFolder(VData* segment) {
  return segment ? dynamic_cast<VTreeNodeSegment*>(segment->GetParent()) : nullptr;
}

// The joint of a segment folder stands for its connection to the parent folder, which is why the
// searches below add the joint of the lower folder at each step.
VDataJoint* JointOf(VTreeNode* node) {
  auto* folder = dynamic_cast<VTreeNodeSegment*>(node);
  return folder ? dynamic_cast<VDataJoint*>(folder->GetJointData()) : nullptr;
}

void AddJoint(std::vector<VDataJoint*>& joints, VTreeNode* node) {
  VDataJoint* joint = JointOf(node);
  // UpdateSpannedJoints runs several searches into one list, and a joint crossed by more than one
  // of them must be counted once.
  if (joint && std::find(joints.begin(), joints.end(), joint) == joints.end())
    joints.push_back(joint);
}

// Whether b lies below a; each folder passed on the way down adds its joint.
bool FindDownward(VTreeNode* a, VTreeNode* b, std::vector<VDataJoint*>& joints) {
  for (int32_t i = 0; i < a->GetChildCount(); ++i) {
    VTreeNode* child = a->GetChild(i);
    // Joints are added while the recursion returns, the deepest first: from pelvis down to shank
    // it is the shank's joint, then the thigh's. A branch without b adds nothing.
    if (child == b || FindDownward(child, b, joints)) {
      AddJoint(joints, child);
      return true;
    }
  }
  return false;
}

// Whether b is reached from a through a's parent segments and their other branches; the joints
// crossed are added.
bool FindUpward(VTreeNode* a, VTreeNode* b, std::vector<VDataJoint*>& joints) {
  VTreeNode* parent = a->GetParent();
  if (!parent) return false;
  bool found = parent == b;
  // Climbs on only while the next folder up is a segment node, so the search stays within the
  // skeleton. The branches beside a are tried after the way up has failed.
  if (!found && parent->GetParent() && parent->GetParent()->IsSegmentNode())
    found = FindUpward(parent, b, joints);
  for (int32_t i = 0; !found && i < parent->GetChildCount(); ++i) {
    VTreeNode* child = parent->GetChild(i);
    // The branch of a is left out because FindJointsBetween has already searched it downward.
    if (child == a) continue;
    if (child == b || FindDownward(child, b, joints)) {
      AddJoint(joints, child);
      found = true;
    }
  }
  // The way leaves a through its own joint. From the left thigh to the right thigh under one
  // pelvis, the right joint is added above and the left one here.
  if (found) AddJoint(joints, a);
  return found;
}

void FindJointsBetween(VTreeNode* a, VTreeNode* b, std::vector<VDataJoint*>& joints) {
  if (!a || !b || a == b) return;
  // Downward comes first; FindUpward relies on that, as it never looks below its starting folder.
  if (!FindDownward(a, b, joints)) FindUpward(a, b, joints);
}

}  // namespace

VDataMuscle::VDataMuscle(bool real_time)
    : muscle_model_(*this, IsModelData),
      origin_(*this, IsSegmentData),
      insertion_(*this, IsSegmentData),
      emg_(*this, nullptr),
      real_time_(real_time) {
  SetElementType(et::kMuscles);
  // The range has its unit from the start but stays unset until UpdateExtent finds a segment to
  // take it from.
  GetTimeRange().SetUnit(VUnitManager::Instance().FindUnit("s"));
  GetTimeRange().SetStatus(VType::kStatusUnset);
}

VDataMuscle::~VDataMuscle() {
  // The solver was built on the surfaces of the linked wrap objects, so it goes before the links.
  solver_.reset();
  wraps_.clear();
}

VRef<VDataBarElement> VDataMuscle::CreateInstance() const { return MakeRef<VDataMuscle>(false); }

// ---------------------------------------------------------------- definition

VMuscleParameters VDataMuscle::GetParameters() const {
  const SDefinition& d = definition_;
  // The values are positional and must follow the order VMuscleParameters expects, which differs
  // from the order in which Write stores them.
  return {d.maximum_force, d.optimal_fibre_length, d.tendon_slack_length, d.pennation_angle,
          d.maximum_velocity};
}

void VDataMuscle::SetParameters(const VMuscleParameters& p) {
  SDefinition& d = definition_;
  d.maximum_force = p.maximum_force;
  d.optimal_fibre_length = p.optimal_fibre_length;
  d.tendon_slack_length = p.tendon_slack_length;
  d.pennation_angle = p.pennation_angle;
  d.maximum_velocity = p.maximum_velocity;
}

VDataMuscleModel* VDataMuscle::GetMuscleModel() const {
  return dynamic_cast<VDataMuscleModel*>(muscle_model_.Get());
}

void VDataMuscle::SetMuscleModel(VDataMuscleModel* model) {
  muscle_model_.Set(model);
  // Null clears the path too; otherwise ResolveReferences would bind the removed model again.
  definition_.muscle_model = PathOf(model);
}

void VDataMuscle::SetOriginSegment(VData* segment) {
  origin_.Set(segment);
  definition_.origin_segment = PathOf(segment);
  // Range and bounds come from the two segments, so a different segment makes the kept ones void.
  extent_known_ = false;
}

void VDataMuscle::SetInsertionSegment(VData* segment) {
  insertion_.Set(segment);
  definition_.insertion_segment = PathOf(segment);
  extent_known_ = false;
}

void VDataMuscle::SetEmgChannel(VData* channel) {
  emg_.Set(channel);
  if (channel) definition_.emg_channel = PathOf(channel);
  ForgetActivation();
}

// ---------------------------------------------------------------- activation colour

namespace {

// Shared by all muscles. While it is null, the channel's own samples serve as the activation.
VDataMuscle::EnvelopeMaker g_muscle_envelope_maker = nullptr;

}  // namespace

void VDataMuscle::InstallEnvelopeMaker(EnvelopeMaker maker) { g_muscle_envelope_maker = maker; }

void VDataMuscle::ForgetActivation() {
  // What was derived from the former channel is discarded; the unset range makes
  // GetActivationColour compute it again at the next normalised request.
  envelope_ = g_muscle_envelope_maker ? g_muscle_envelope_maker() : nullptr;
  activation_range_ = VRange();
}

const VType* VDataMuscle::ActivationAt(VData& channel, int32_t frame) {
  if (!envelope_ && g_muscle_envelope_maker) envelope_ = g_muscle_envelope_maker();
  if (envelope_) return envelope_->Evaluate(channel, frame, false);
  // Only the raw sample is checked against the channel's length here; with an envelope the frame
  // goes to Evaluate as it is.
  if (frame < 0 || frame >= channel.GetValueCount()) return nullptr;
  return &channel.GetValueAt(frame);
}

void VDataMuscle::ComputeActivationRange() {
  activation_range_ = VRange();
  VData* channel = emg_.Get();
  if (!GetParent() || !channel) return;
  // A fresh envelope is fed the channel from frame 0 upward, independent of the frames that were
  // asked for before.
  envelope_ = g_muscle_envelope_maker ? g_muscle_envelope_maker() : nullptr;
  bool found = false;
  double low = 0.0;
  double high = 0.0;
  for (int32_t i = 0; i < channel->GetValueCount(); ++i) {
    const VType* value = ActivationAt(*channel, i);
    if (!value || !value->IsSet()) continue;
    const double v = value->AsDouble();
    // One infinite sample would make the span infinite and spoil the scaling of all the others.
    if (!std::isfinite(v)) continue;
    // The first usable value starts both limits, so the initial zeros never enter the range:
    // samples 5, unset, 2 give 2 to 5.
    low = found ? std::min(low, v) : v;
    high = found ? std::max(high, v) : v;
    found = true;
  }
  if (found) activation_range_ = VRange(low, high, channel->GetUnit());
}

uint32_t VDataMuscle::GetActivationColour(int32_t frame) {
  const SDefinition& d = definition_;
  VData* channel = emg_.Get();
  const VUnit* own = GetTimeUnit();
  const VUnit* sampled = channel ? channel->GetTimeUnit() : nullptr;
  // Without a common time base no sample can be picked. A live muscle ends here too, since its
  // GetTimeUnit is null.
  if (!GetParent() || !channel || !own || !sampled || own->GetScale() == 0.0) return d.low_colour;
  // The scale counts frames per unit of time. At scales of 100 for the muscle and 1000 for the
  // channel, both with offset 0, frame 50 is at 0.5 and falls on sample 500.
  const double t = frame / own->GetScale() + own->GetOffset();
  const double position = (t - sampled->GetOffset()) * sampled->GetScale();
  // Converting a double that does not fit into int32_t is undefined, hence the test before the
  // cast below. The cast cuts the fraction off, so 12.9 picks sample 12.
  if (!std::isfinite(position) || std::fabs(position) >= 2147483647.0) return d.low_colour;
  const VType* value = ActivationAt(*channel, static_cast<int32_t>(position));
  if (!value || !value->IsSet()) return d.low_colour;
  // Copied out before the range is computed: ComputeActivationRange replaces envelope_, and the
  // value may belong to the envelope it replaces.
  double v = value->AsDouble();
  if (d.normalise) {
    if (!activation_range_.IsSet()) ComputeActivationRange();
    if (!activation_range_.IsSet()) return d.low_colour;
    const double span = activation_range_.GetMaximum() - activation_range_.GetMinimum();
    // A channel whose envelope never changes is inactive throughout.
    v = span > 0.0 ? (v - activation_range_.GetMinimum()) / span * 100.0 : 0.0;
  }
  // NaN fails both comparisons with the limits and would otherwise get as far as the integer
  // conversion of the blend.
  if (std::isnan(v) || v <= d.colour_minimum) return d.low_colour;
  if (v >= d.colour_maximum) return d.high_colour;
  if (!d.blend) return v <= d.threshold ? d.low_colour : d.high_colour;
  // The divisor cannot be zero: v lies strictly between the two limits here.
  const double f = (v - d.colour_minimum) / (d.colour_maximum - d.colour_minimum);
  uint32_t colour = 0;
  // Blends the three low bytes one by one and leaves the top byte zero. A byte going from 0 to 200
  // is 50 at f = 0.25.
  for (int shift = 0; shift < 24; shift += 8) {
    const double low = (d.low_colour >> shift) & 0xFF;
    const double high = (d.high_colour >> shift) & 0xFF;
    colour |= (static_cast<uint32_t>(low * (1.0 - f) + high * f) & 0xFF) << shift;
  }
  return colour;
}

// ---------------------------------------------------------------- wrap objects

std::vector<VDataWrapObject*> VDataMuscle::GetWrapObjects() const {
  std::vector<VDataWrapObject*> list;
  // One entry for each link, in the same order; an entry can be null, so callers test it.
  for (const auto& link : wraps_) list.push_back(dynamic_cast<VDataWrapObject*>(link->Get()));
  return list;
}

bool VDataMuscle::AddWrapObject(VDataWrapObject* wrap, VDataWrapObject* before) {
  if (!wrap) return false;
  for (const auto& link : wraps_) {
    if (link->Get() == wrap) return false;
  }
  auto link = std::make_unique<VModelLink>(*this, IsWrapData);
  link->Set(wrap);
  // Without `before`, or when it is not in the list, the search ends at the end and the new link
  // is appended. Adding B before C to A, C gives A, B, C.
  auto at = std::find_if(wraps_.begin(), wraps_.end(),
                         [&](const auto& held) { return before && held->Get() == before; });
  wraps_.insert(at, std::move(link));
  SyncWrapPaths();
  RebuildWrapLists();
  return true;
}

VDataWrapObject* VDataMuscle::RemoveWrapObject(VDataWrapObject* wrap) {
  if (!wrap) return nullptr;
  auto at = std::find_if(wraps_.begin(), wraps_.end(),
                         [&](const auto& held) { return held->Get() == wrap; });
  if (at == wraps_.end()) return nullptr;
  // erase returns the position after the removed link, so the caller gets the wrap object that
  // followed, or null when the last one was removed.
  at = wraps_.erase(at);
  VDataWrapObject* next =
      at == wraps_.end() ? nullptr : dynamic_cast<VDataWrapObject*>((*at)->Get());
  SyncWrapPaths();
  RebuildWrapLists();
  return next;
}

void VDataMuscle::SetWrapObjects(const std::vector<VDataWrapObject*>& list) {
  wraps_.clear();
  for (VDataWrapObject* wrap : list) {
    if (!wrap) continue;
    auto link = std::make_unique<VModelLink>(*this, IsWrapData);
    link->Set(wrap);
    wraps_.push_back(std::move(link));
  }
  SyncWrapPaths();
  RebuildWrapLists();
}

void VDataMuscle::SyncWrapPaths() {
  // Replaces the whole list by the paths of the links; a path that is still unbound is lost here.
  definition_.wrap_objects.clear();
  for (const auto& link : wraps_) definition_.wrap_objects.push_back(PathOf(link->Get()));
}

bool VDataMuscle::WrapListsCurrent() const {
  std::vector<VWrapObject*> surfaces;
  for (const auto& link : wraps_) {
    auto* wrap = dynamic_cast<VDataWrapObject*>(link->Get());
    if (wrap && wrap->GetWrapObject()) surfaces.push_back(wrap->GetWrapObject());
  }
  // Surfaces are compared by address and in order, so an exchanged surface or a changed sequence
  // is noticed even if no notification came. A solver must exist exactly when there are two or
  // more links.
  return surfaces == solver_surfaces_ && (wraps_.size() >= 2) == (solver_ != nullptr);
}

void VDataMuscle::RebuildWrapLists() const {
  // Const because GetValueAt calls it when the lists have gone stale; what it rebuilds is derived
  // from wraps_ alone.
  solver_.reset();
  solver_surfaces_.clear();
  wrap_names_.clear();
  for (const auto& link : wraps_) {
    auto* wrap = dynamic_cast<VDataWrapObject*>(link->Get());
    if (!wrap || !wrap->GetWrapObject()) continue;
    solver_surfaces_.push_back(wrap->GetWrapObject());
    // Contact points from the solver carry the surface's id, and GetValueAt uses it to find the
    // segment name in this map.
    wrap_names_[wrap->GetWrapObject()->GetId()] = wrap->GetWrapSegmentName();
  }
  if (wraps_.size() >= 2) solver_ = std::make_unique<VMusclePathSolver>(solver_surfaces_);
}

// ---------------------------------------------------------------- spanned joints

int32_t VDataMuscle::UpdateSpannedJoints() {
  spanned_joints_.clear();
  VTreeNodeSegment* origin = SegmentFolder(origin_.Get());
  VTreeNodeSegment* insertion = SegmentFolder(insertion_.Get());
  // The list is already empty at this point, so a muscle with an attachment outside the segment
  // folders spans no joints.
  if (!origin || !insertion) return 0;
  FindJointsBetween(origin, insertion, spanned_joints_);
  for (VDataWrapObject* wrap : GetWrapObjects()) {
    VTreeNodeSegment* carrier = wrap ? SegmentFolder(wrap->GetSegment()) : nullptr;
    if (!carrier) continue;
    // A wrap object's segment may lie off the direct way, so the joints toward it are collected
    // from both ends. Pelvis to shank with a wrap object on the thigh adds nothing new and the
    // count stays 2.
    FindJointsBetween(origin, carrier, spanned_joints_);
    FindJointsBetween(insertion, carrier, spanned_joints_);
  }
  return static_cast<int32_t>(spanned_joints_.size());
}

VDataJoint* VDataMuscle::GetJoint(int32_t index) const {
  // The index refers to the list left by the last UpdateSpannedJoints, which has to run first.
  if (index < 0 || index >= static_cast<int32_t>(spanned_joints_.size())) return nullptr;
  return spanned_joints_[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- the path

bool VDataMuscle::SegmentPose(VData* segment, int32_t frame, C3Matrix& pose) const {
  if (!real_time_) {
    // The value of a recorded segment is its pose matrix, so nothing has to be assembled.
    const VType& value = segment->GetValueAt(frame);
    if (!value.IsSet()) return false;
    pose = value.AsVMatrix();
    return true;
  }
  // A live segment: its position and its rotation vector (axis times angle) at the frame.
  const VType& position = segment->GetValueAt(frame);
  const VType& rotation = segment->GetDeviationAt(frame);
  if (!position.IsSet() || !rotation.IsSet()) return false;
  const C3Vector turn = rotation.AsVVector().GetVector();
  pose.SetIdentity();
  // A vector of almost no length has no usable axis, so the identity stays. Otherwise the length
  // is the angle: (0, 0, 1.5) turns by 1.5 about z.
  if (turn.Length() > kSmallestTurn) pose.Rotate(turn.Length(), turn);
  pose.Translation() = position.AsVVector().GetVector();
  return true;
}

const VType& VDataMuscle::GetValueAt(int32_t frame) const {
  const VType& none = VTypeRegistry::Instance().GetNoValue();
  VData* origin = origin_.Get();
  VData* insertion = insertion_.Get();
  // The code below uses both segments and their parent folders without testing them again, so it
  // depends on this check.
  if (!IsInTreeOf(origin, *this) || !IsInTreeOf(insertion, *this)) return none;
  C3Matrix origin_pose;
  C3Matrix insertion_pose;
  if (!SegmentPose(origin, frame, origin_pose) || !SegmentPose(insertion, frame, insertion_pose))
    return none;

  // The points are written into the shared path_, so a reference returned earlier shows the new
  // frame after this call.
  std::vector<VMusclePointType>& points = path_.GetPoints();
  points.clear();
  C3Vector a = definition_.origin_point.GetVector();
  C3Vector b = definition_.insertion_point.GetVector();
  if (real_time_) {
    auto* from = dynamic_cast<VKinematicSegment*>(origin);
    auto* to = dynamic_cast<VKinematicSegment*>(insertion);
    // The points of a live muscle are stored relative to the segment's size: 0.5 on a segment of
    // mean size 0.4 lies at 0.2. Either both are scaled or neither.
    if (from && to) {
      const double sa = from->GetSizeRef().GetMean();
      const double sb = to->GetSizeRef().GetMean();
      a = C3Vector(a.x * sa, a.y * sa, a.z * sa);
      b = C3Vector(b.x * sb, b.y * sb, b.z * sb);
    }
  }
  // Transforms in place. From here on a and b are laboratory coordinates, so the scaling must be
  // finished before.
  origin_pose.Transform(a);
  insertion_pose.Transform(b);
  const std::string insertion_name = insertion->GetParent()->GetDisplayName();
  points.emplace_back(a, origin->GetParent()->GetDisplayName(), Metres());

  const std::vector<VDataWrapObject*> wraps = GetWrapObjects();
  // Must come before solver_ is used, because a wrap object may hold another surface since the
  // last frame.
  if (!WrapListsCurrent()) RebuildWrapLists();
  if (wraps.size() >= 2 && solver_) {
    bool posed = true;
    // `posed` stands last so that each wrap object is still moved to this frame after one of them
    // has failed.
    for (VDataWrapObject* wrap : wraps) posed = wrap && wrap->UpdateAtFrame(frame) && posed;
    VWrapPath contact;
    // Without a pose for each wrap object, or without a solution, no contact points are added and
    // the muscle runs straight.
    if (posed && solver_->Solve(W(a), W(b), contact)) {
      for (const VWrapPathPoint& p : contact) {
        auto name = wrap_names_.find(p.id);
        points.emplace_back(p.x, p.y, p.z, name == wrap_names_.end() ? std::string() : name->second,
                            Metres());
      }
    }
  } else if (wraps.size() == 1 && wraps[0]) {
    const VMusclePointArray& contact = wraps[0]->ComputeWrapPoints(a, b, frame);
    if (contact.IsSet()) {
      for (const VMusclePointType& p : contact.GetPoints()) points.push_back(p);
    }
  }
  // Only the origin is there, so nothing was wrapped. The midpoint is put in to give the path at
  // least three points: ends at x = 0 and 2 give 0, 1, 2.
  if (points.size() == 1) {
    const C3Vector middle((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
    points.emplace_back(middle, insertion_name, Metres());
  }
  points.emplace_back(b, insertion_name, Metres());
  path_.SetUnit(Metres());
  path_.SetStatus(VType::kStatusSet);
  return path_;
}

VUnit* VDataMuscle::GetUnit() const { return Metres(); }

VUnit* VDataMuscle::GetTimeUnit() const {
  if (real_time_) return nullptr;
  if (VData* origin = origin_.Get()) {
    if (VUnit* unit = origin->GetTimeUnit()) return unit;
  }
  if (VData* insertion = insertion_.Get()) return insertion->GetTimeUnit();
  return VDataTimeSeries::GetTimeUnit();
}

void VDataMuscle::UpdateExtent() const {
  if (extent_known_) return;
  // The range and bounds live in the base class and are filled on demand from const getters.
  auto* self = const_cast<VDataMuscle*>(this);
  VRange range;
  VBoundingBox bounds;
  bool first = true;
  for (VData* segment : {origin_.Get(), insertion_.Get()}) {
    if (!segment) continue;
    if (first) {
      range = segment->GetRange();
      bounds = segment->GetBounds();
      first = false;
    } else {
      // The muscle covers what either segment covers: 0 to 2 and 1 to 3 together give 0 to 3.
      range.Unite(segment->GetRange());
      bounds = bounds.Union(segment->GetBounds());
    }
  }
  // With no segment linked the flag stays false, so the next query tries again.
  if (first) return;
  self->GetTimeRange() = range;
  self->GetMutableBounds() = bounds;
  extent_known_ = true;
}

const VRange& VDataMuscle::GetRange() const {
  UpdateExtent();
  return VDataTimeSeries::GetRange();
}

const VBoundingBox& VDataMuscle::GetBounds() const {
  UpdateExtent();
  return VDataTimeSeries::GetBounds();
}

std::string VDataMuscle::GetDisplayText(bool, bool) const {
  return GetValueAt(0).AsVString(false).GetText();
}

std::string VDataMuscle::GetDescription() const {
  std::string text = VDataBarElement::GetDescription();
  VTreeNode* parent = GetParent();
  if (!parent) return text;
  text += plat::res::load_string(kDataOrigin) + ": " + parent->GetTopLevelName() + "\r\n";
  if (VTreeNode* subject = parent->FindSubjectNode(false))
    text += plat::res::load_string(kSubjectName) + ": " + subject->GetDisplayName() + "\r\n";
  return text;
}

VVisual* VDataMuscle::CreateVisual(uint32_t view_kind, VVisual* parent) {
  if (view_kind == kViewGraph) return AddGraphTrace(parent);
  if (view_kind == kViewWorkspace && parent)
    return VSubjectModelServices::Get().CreateMuscleVisual(*this, parent);
  return nullptr;
}

VTreeNode* VDataMuscle::GetPlacementNode(VTreeNode* folder) {
  return model_placement::PlaceInFolders(folder, et::kMuscleSet, et::kMuscles);
}

// ---------------------------------------------------------------- references

int VDataMuscle::Update(int code, VHint* hint) {
  // Each link has to see the change, so the results are kept apart; joining the calls with ||
  // would skip the links after the first that reacts.
  const bool model = muscle_model_.HandleUpdate(code, hint);
  const bool origin = origin_.HandleUpdate(code, hint);
  const bool insertion = insertion_.HandleUpdate(code, hint);
  const bool emg = emg_.HandleUpdate(code, hint);
  bool wraps = false;
  for (auto it = wraps_.begin(); it != wraps_.end();) {
    if (!(*it)->HandleUpdate(code, hint)) {
      ++it;
      continue;
    }
    wraps = true;
    // A wrap object that went leaves the list; a replaced one keeps its place.
    it = (*it)->Get() ? it + 1 : wraps_.erase(it);
  }
  // A replacement keeps the new object's path; a vanished object's path stays, so that the
  // reference is found again when an object of that path comes back.
  if (model && muscle_model_.Get()) definition_.muscle_model = PathOf(muscle_model_.Get());
  if (origin && origin_.Get()) definition_.origin_segment = PathOf(origin_.Get());
  if (insertion && insertion_.Get()) definition_.insertion_segment = PathOf(insertion_.Get());
  if (emg && emg_.Get()) definition_.emg_channel = PathOf(emg_.Get());
  // Another channel, or none: its activation is found again.
  if (emg) ForgetActivation();
  // A changed model may move the muscle's time range with its segments.
  if (origin || insertion || code == model_data::kCodeDataChanged) extent_known_ = false;
  if (wraps) {
    // Rewriting the paths from the links drops the path of a vanished wrap object, unlike the
    // single references above.
    SyncWrapPaths();
    RebuildWrapLists();
  }
  // The base class comes last, when links, paths and cached state already fit the change.
  return VDataTimeSeries::Update(code, hint);
}

bool VDataMuscle::ResolveReferences() {
  auto rebind = [this](VModelLink& link, const std::optional<std::string>& path,
                       bool (*accepts)(VData*)) {
    // A link whose object is still in the muscle's tree is left alone, so repeated calls do not
    // disturb what is bound.
    if (IsInTreeOf(link.Get(), *this) || !path) return;
    VData* found = FindReference(*path);
    if (found && (!accepts || accepts(found))) link.Set(found);
  };
  rebind(origin_, definition_.origin_segment, IsSegmentData);
  rebind(insertion_, definition_.insertion_segment, IsSegmentData);
  rebind(emg_, definition_.emg_channel, nullptr);
  rebind(muscle_model_, definition_.muscle_model, IsModelData);
  // The wrap list again from the paths, unless every listed wrap object is bound and still in
  // the tree. A path that finds nothing keeps its place in the definition, unbound.
  size_t named = 0;
  for (const auto& path : definition_.wrap_objects) named += path ? 1 : 0;
  bool current = wraps_.size() == named;
  for (const auto& link : wraps_) current = current && IsInTreeOf(link->Get(), *this);
  if (!current) {
    // Built beside wraps_, because the old links are still searched below for paths whose lookup
    // fails.
    std::vector<std::unique_ptr<VModelLink>> relinked;
    for (const auto& path : definition_.wrap_objects) {
      if (!path) continue;
      VData* wrap = FindReference(*path);
      if (!IsWrapData(wrap)) {
        wrap = nullptr;
        for (const auto& link : wraps_) {
          // An object the lookup did not find stays in the list when an old link still holds it in
          // the tree under the same path.
          if (IsInTreeOf(link->Get(), *this) && PathOf(link->Get()) == path) wrap = link->Get();
        }
      }
      if (!wrap) continue;
      auto link = std::make_unique<VModelLink>(*this, IsWrapData);
      link->Set(wrap);
      relinked.push_back(std::move(link));
    }
    wraps_ = std::move(relinked);
    // SyncWrapPaths is left out on purpose of the order here: it would erase the paths that found
    // nothing.
    RebuildWrapLists();
  }
  extent_known_ = false;
  return true;
}

// ---------------------------------------------------------------- record

void VDataMuscle::Write(VObjectStreamer& stream) {
  using model_records::WriteReference;
  const SDefinition& d = definition_;
  const int32_t style = stream.GetPathStyle();
  auto reference = [&](VData* bound, const std::optional<std::string>& path) {
    // A bound object is written under its present path, which may have changed since the
    // definition was filled; an unbound reference keeps the path it was read with.
    WriteReference(stream, bound ? std::optional<std::string>(bound->GetPath(true, style)) : path);
  };
  stream.WriteByte(kOwnRecordVersion);
  VDataTimeSeries::Write(stream);
  stream.WriteBool(d.blend ? 1 : 0).WriteBool(d.normalise ? 1 : 0);
  stream.WriteUInt(d.low_colour).WriteUInt(d.high_colour);
  stream.WriteDouble(d.colour_minimum).WriteDouble(d.colour_maximum).WriteDouble(d.threshold);
  stream.WriteValue(d.origin_point);
  stream.WriteValue(d.insertion_point);
  stream.WriteUInt(d.diameter);
  stream.WriteDouble(d.maximum_force).WriteDouble(d.maximum_velocity);
  stream.WriteDouble(d.optimal_fibre_length).WriteDouble(d.pennation_angle);
  stream.WriteDouble(d.tendon_slack_length);
  reference(origin_.Get(), d.origin_segment);
  reference(insertion_.Get(), d.insertion_segment);
  reference(emg_.Get(), d.emg_channel);
  // The list as bound, by the wrap objects' current paths; while some of the definition's
  // paths are still unbound, the definition's list, bound entries by their current paths.
  size_t named = 0;
  for (const auto& path : d.wrap_objects) named += path ? 1 : 0;
  if (wraps_.size() == named) {
    stream.WriteUInt(static_cast<uint32_t>(wraps_.size()));
    for (const auto& link : wraps_) reference(link->Get(), std::nullopt);
  } else {
    stream.WriteUInt(static_cast<uint32_t>(d.wrap_objects.size()));
    size_t bound = 0;
    for (const auto& path : d.wrap_objects) {
      VData* wrap = nullptr;
      // Both lists are walked together, and a link is used up only when its path matches. Paths A,
      // B, C with links to A and C write A and C from the links and B as stored.
      if (bound < wraps_.size() && path && PathOf(wraps_[bound]->Get()) == path)
        wrap = wraps_[bound++]->Get();
      reference(wrap, path);
    }
  }
  reference(muscle_model_.Get(), d.muscle_model);
}

void VDataMuscle::Read(VObjectStreamer& stream) {
  using model_records::ReadReference;
  SDefinition& d = definition_;
  // The reads below must follow Write field by field, since nothing in the record names the
  // fields.
  model_records::ReadVersion(stream, kOwnRecordVersion);
  VDataTimeSeries::Read(stream);
  stream.ReadBool(d.blend);
  stream.ReadBool(d.normalise);
  stream.ReadUInt(d.low_colour).ReadUInt(d.high_colour);
  stream.ReadDouble(d.colour_minimum).ReadDouble(d.colour_maximum).ReadDouble(d.threshold);
  stream.ReadValue(d.origin_point);
  stream.ReadValue(d.insertion_point);
  stream.ReadUInt(d.diameter);
  stream.ReadDouble(d.maximum_force).ReadDouble(d.maximum_velocity);
  stream.ReadDouble(d.optimal_fibre_length).ReadDouble(d.pennation_angle);
  stream.ReadDouble(d.tendon_slack_length);
  d.origin_segment = ReadReference(stream);
  d.insertion_segment = ReadReference(stream);
  d.emg_channel = ReadReference(stream);
  uint32_t count = 0;
  stream.ReadUInt(count);
  d.wrap_objects.clear();
  for (uint32_t i = 0; i < count; ++i) d.wrap_objects.push_back(ReadReference(stream));
  d.muscle_model = ReadReference(stream);
  // The references are bound at once where the objects are found; the others by
  // ResolveReferences once the report is read.
  origin_.Set(nullptr);
  insertion_.Set(nullptr);
  emg_.Set(nullptr);
  muscle_model_.Set(nullptr);
  wraps_.clear();
  // The links were emptied first: ResolveReferences keeps a link that is still in the tree, so an
  // earlier binding would otherwise outlast the path just read.
  ResolveReferences();
  new_ = false;
}
