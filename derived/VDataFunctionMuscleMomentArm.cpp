/*
 * Computes how well a muscle can turn, or for a free joint's translations shift, a joint about or
 * along one of its axes. Prepare derives segment names, signed axes and the axis label from the
 * joint. Evaluate then finds where the path crosses the joint, places the axis with the segment
 * poses of the frame and takes the arm from the direction of pull. Prepare has to run after each
 * change of joint or axis index, as the constructor, Load and Update do.
 */
#include "derived/VDataFunctionMuscleMomentArm.h"

#include <cmath>

#include "datamodel/VMusclePointArray.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "derived/VSampleAccess.h"
#include "foundation/C3VectorMath.h"
#include "foundation/VObjectStreamer.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataJoint.h"
#include "subjectmodel/VDataSegment.h"
#include "units/VUnitManager.h"

namespace {

using c3math::Cross;
using c3math::Dot;
using c3math::Subtract;

VUnit* MomentArmUnit() { return VUnitManager::Instance().FindUnit("MA"); }

// A row carried by a pose: v.x * row 0 + v.y * row 1 + v.z * row 2, without the translation.
C3Vector Carried(const C3Vector& v, const C3Matrix& pose) {
  C3Vector out;
  for (int i = 0; i < 3; ++i) out[i] = v.x * pose[0][i] + v.y * pose[1][i] + v.z * pose[2][i];
  return out;
}

// A letter other than X or Y gives the Z axis.
C3Vector UnitAxis(char letter) {
  return letter == 'X' ? C3Vector(1, 0, 0) : letter == 'Y' ? C3Vector(0, 1, 0) : C3Vector(0, 0, 1);
}

}  // namespace

VDataFunctionMuscleMomentArm::VDataFunctionMuscleMomentArm(VDataJoint* joint, int32_t axis_index)
    : joint_(*this, &VDataFunctionReference::IsOfClass<VDataJoint>), axis_index_(axis_index) {
  // Prepare returns before it touches the axes when there is no joint, so they are given a defined
  // value first.
  axes_.SetIdentity();
  joint_.Bind(joint);
  Prepare();
}

VDataFunctionMuscleMomentArm::~VDataFunctionMuscleMomentArm() { joint_.Unbind(); }

VDataJoint* VDataFunctionMuscleMomentArm::GetJoint() const { return joint_.GetAs<VDataJoint>(); }

// The joint's own folder carries the child segment and the folder above it the parent. On false,
// one of the two may still be set, so callers must go by the return value.
bool VDataFunctionMuscleMomentArm::PoseSources(VDataSegment*& parent, VDataSegment*& child) const {
  parent = nullptr;
  child = nullptr;
  VDataJoint* joint = GetJoint();
  if (!joint) return false;
  auto* s = dynamic_cast<VTreeNodeSegment*>(joint->GetParent());
  auto* p = s ? dynamic_cast<VTreeNodeSegment*>(s->GetParent()) : nullptr;
  if (!s || !p) return false;
  child = dynamic_cast<VDataSegment*>(s->GetSegmentData());
  parent = dynamic_cast<VDataSegment*>(p->GetSegmentData());
  return child && parent;
}

void VDataFunctionMuscleMomentArm::Prepare() {
  // Cleared before the joint is tested, so that a function that has lost its joint keeps no names
  // or label from it.
  proximal_names_.clear();
  distal_names_.clear();
  axis_label_.clear();
  VDataJoint* joint = GetJoint();
  if (!joint) return;
  VDataSegment* parent = nullptr;
  VDataSegment* child = nullptr;
  if (PoseSources(parent, child)) {
    // The static casts hold because PoseSources has just checked both folders with dynamic casts.
    auto* s = static_cast<VTreeNodeSegment*>(joint->GetParent());
    auto* p = static_cast<VTreeNodeSegment*>(s->GetParent());
    s->CollectSurroundingSegmentNames(proximal_names_);
    p->CollectSegmentNamesBelow(distal_names_);
  }

  // Rows that the joint type does not fill stay zero. Evaluate recognises such an axis by its zero
  // length and gives no value.
  axes_.SetZero();
  const std::vector<bool> signs = joint->GetSigns();
  // A joint with fewer signs than axes counts the missing ones as positive.
  auto sign = [&](int i) { return i < static_cast<int>(signs.size()) && signs[i] ? -1.0 : 1.0; };
  auto scaled = [](C3Vector v, double s) { return C3Vector(v.x * s, v.y * s, v.z * s); };
  switch (joint->GetType()) {
    case VKinematicJoint::kHinge:
      axes_[0] = scaled(joint->GetAxis(0), sign(0));
      break;
    case VKinematicJoint::kHardySpicer:
      axes_[0] = scaled(joint->GetAxis(0), sign(0));
      axes_[1] = scaled(joint->GetAxis(1), sign(1));
      break;
    case VKinematicJoint::kBall:
    case VKinematicJoint::kFree: {
      static const char* const kOrders[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};
      const uint32_t order = joint->GetEulerOrder();
      // The order "ZXY" puts Z in row 0, X in row 1 and Y in row 2. An order above 5 is treated as
      // "XYZ".
      const char* letters = kOrders[order < 6 ? order : 0];
      for (int i = 0; i < 3; ++i) axes_[i] = scaled(UnitAxis(letters[i]), sign(i));
      break;
    }
    default:
      break;
  }
  const std::vector<std::string> labels = joint->GetLabels();
  // An index outside the joint's degrees of freedom, or one without a label, leaves the label
  // empty.
  if (axis_index_ >= 0 && axis_index_ < joint->GetDegreesOfFreedom() &&
      axis_index_ < static_cast<int32_t>(labels.size()))
    axis_label_ = labels[static_cast<size_t>(axis_index_)];
}

const VType* VDataFunctionMuscleMomentArm::Evaluate(VData& data, int32_t frame, bool) {
  result_ = VDouble();
  VDataJoint* joint = GetJoint();
  if (!joint || axis_index_ < 0 || axis_index_ >= joint->GetDegreesOfFreedom()) return &result_;
  VDataSegment* parent = nullptr;
  VDataSegment* child = nullptr;
  if (!PoseSources(parent, child)) return &result_;

  const VType& value = SampleAt(data, frame, false);
  if (!value.IsSet()) return &result_;
  const VMusclePointArray path = value.AsVMusclePointArray();
  const std::vector<VMusclePointType>& points = path.GetPoints();
  if (points.size() < 2) return &result_;
  // These point into the local path, which must stay alive as long as they are used. The first
  // ends up on the proximal side and the second on the distal side, whichever way the path runs.
  const VMusclePointType* a = nullptr;
  const VMusclePointType* b = nullptr;
  // The first crossing wins. For points on P, P, D, D, with P proximal and D distal, the first
  // pair is skipped for its equal names and the second gives a = point 1 and b = point 2.
  for (size_t i = 0; i + 1 < points.size() && !a; ++i) {
    const std::string& here = points[i].GetName();
    const std::string& next = points[i + 1].GetName();
    if (here == next) continue;
    if (proximal_names_.count(here) && distal_names_.count(next)) {
      a = &points[i];
      b = &points[i + 1];
    } else if (proximal_names_.count(next) && distal_names_.count(here)) {
      a = &points[i + 1];
      b = &points[i];
    }
  }
  if (!a) return &result_;

  const VMatrix tc = child->GetValueAt(frame).AsVMatrix();
  const VMatrix tp = parent->GetValueAt(frame).AsVMatrix();
  if (!tc.IsSet() || !tp.IsSet()) return &result_;
  VVectorGaussian position;
  joint->GetPosition(position);
  // The joint's mean position is carried by the child's pose, which puts it in the same space as
  // the path points.
  C3Vector centre = position.GetMean();
  tc.Transform(centre);
  const C3Vector pa = Subtract(a->GetVector(), centre);
  const C3Vector pb = Subtract(b->GetVector(), centre);

  C3Vector axis;
  switch (axis_index_) {
    // The first axis moves with the parent segment, the third with the child.
    case 0:
      axis = Carried(axes_[0], tp);
      break;
    case 1:
      // The second axis of a Hardy-Spicer joint is fixed in the child. Otherwise it is
      // perpendicular to the first and third: for "XYZ" with positive signs and unrotated poses, Z
      // x X gives Y. If those two become parallel the product vanishes and there is no value.
      axis = joint->GetType() == VKinematicJoint::kHardySpicer
                 ? Carried(axes_[1], tc)
                 : Cross(Carried(axes_[2], tc), Carried(axes_[0], tp));
      break;
    case 2:
      axis = Carried(axes_[2], tc);
      break;
    default:
      // The translations of a free joint: along the parent's axes in their Euler order.
      axis = Carried(axes_[(axis_index_ - 3) % 3], tp);
      break;
  }
  const double axis_length = axis.Length();
  // The pull runs from the distal point towards the proximal one; the joint centre cancels out of
  // the difference.
  const C3Vector pull = Subtract(pa, pb);
  const double pull_length = pull.Length();
  // A joint without axes (a dummy joint) or a path that doubles back on itself has no arm.
  if (!(axis_length > 0.0) || !(pull_length > 0.0)) return &result_;
  const C3Vector u(axis.x / axis_length, axis.y / axis_length, axis.z / axis_length);
  const C3Vector d(pull.x / pull_length, pull.y / pull_length, pull.z / pull_length);
  // The triple product is the moment about u of a unit force d at pb. With u = (0,0,1), pb =
  // (0.05,0,0) and d = (0,1,0) the arm is 0.05; the opposite pull gives -0.05. For a translation
  // the result is the cosine between axis and pull.
  const double arm = axis_index_ <= 2 ? Dot(Cross(u, pb), d) : Dot(u, d);
  result_ = VDouble(arm, MomentArmUnit());
  return &result_;
}

std::string& VDataFunctionMuscleMomentArm::GetTypeCode(std::string& text) const {
  text = "MA";
  return text;
}

std::string VDataFunctionMuscleMomentArm::MakeLabel(const VString* label) const {
  VDataJoint* joint = GetJoint();
  const std::string name = joint ? joint->GetName(false) : std::string();
  return LabelText(label) + "(" + name + " " + axis_label_ + " " +
         plat::res::load_string(resources::ids::kQuantityMomentArm) + ")";
}

std::string VDataFunctionMuscleMomentArm::MakeShortLabel(const VString* label) const {
  std::string text = LabelText(label);
  const size_t bracket = text.find('(');
  // A label that begins with the bracket is kept whole, since cutting it would leave nothing.
  if (bracket != std::string::npos && bracket != 0) text.erase(bracket);
  return text;
}

VUnit* VDataFunctionMuscleMomentArm::GetUnit() const { return MomentArmUnit(); }

void VDataFunctionMuscleMomentArm::Save(VObjectStreamer& stream) const {
  stream.WriteByte(kRecordVersion);
  joint_.Write(stream);
  stream.WriteUInt(static_cast<uint32_t>(axis_index_));
  VDataFunction::Save(stream);
}

void VDataFunctionMuscleMomentArm::Load(VObjectStreamer& stream) {
  const uint8_t version = ReadVersion(stream, 1, kRecordVersion);
  if (version >= 3) {
    joint_.Read(stream);
  } else {
    // Older records name the joint in the folder that holds the subject's character.
    VDataFunctionReference character(*this, &VDataFunctionReference::IsOfClass<VDataCharacter>);
    character.Read(stream);
    std::string name;
    stream.ReadString(name);
    // The former joint is released first, so a record whose character or folder is not found
    // leaves the function without a joint.
    joint_.Unbind();
    VTreeNode* folder = character.Get() ? character.Get()->GetParent() : nullptr;
    if (folder) joint_.Bind(folder->FindData(name, false, true));
    // The temporary reference is tied to this node and is released before it goes out of scope.
    character.Unbind();
  }
  uint32_t axis = 0;
  stream.ReadUInt(axis);
  axis_index_ = static_cast<int32_t>(axis);
  VDataFunction::Load(stream);
  // Comes last because it needs both the joint and the axis index just read.
  Prepare();
}

std::unique_ptr<VDataFunction> VDataFunctionMuscleMomentArm::CloneFor(VTreeNode* tree) const {
  VDataJoint* joint = GetJoint();
  VTreeNode* folder = joint ? joint->GetParent() : nullptr;
  if (tree && folder) {
    // Folders are matched by display name; without a tree, or without a segment node holding a
    // joint there, the clone refers to the original joint.
    auto* same = dynamic_cast<VTreeNodeSegment*>(tree->FindNode(folder->GetDisplayName(), true));
    if (auto* other = same ? dynamic_cast<VDataJoint*>(same->GetJointData()) : nullptr)
      joint = other;
  }
  return std::make_unique<VDataFunctionMuscleMomentArm>(joint, axis_index_);
}

VEventContext* VDataFunctionMuscleMomentArm::GetEventContext() const {
  VDataJoint* joint = GetJoint();
  return joint ? joint->GetEventContext() : nullptr;
}

int VDataFunctionMuscleMomentArm::Update(int code, VHint* hint) {
  if (joint_.OnNotify(code, hint)) Prepare();
  return VObservationNode::Update(code, hint);
}
