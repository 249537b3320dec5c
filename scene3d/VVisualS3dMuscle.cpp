/*
 * Draws muscles as tubes, the wrap objects they bend around as solids, and each wrap object's
 * constraint as an arrow. A muscle's menu command creates the visuals of its wrap objects under
 * the muscle's own parent. A wrap object's constraint is a sibling under the same parent,
 * recognised by sharing the wrap object's data node, and is attached to the scene just before the
 * wrap object. UpdateAppearance poses each visual for a frame and returns false when the data has
 * no usable value there.
 */
#include "scene3d/VVisualS3dMuscle.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VMusclePointArray.h"
#include "datamodel/VString.h"
#include "datamodel/VVector.h"
#include "foundation/VObjectStreamer.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/ModelBuildingResources.h"
#include "resources/strings/WorkspaceKindStrings.h"
#include "scene3d/VAppearence.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "scene3d/VisualS3dShared.h"
#include "subjectmodel/VDataMuscle.h"
#include "subjectmodel/VDataWrapObject.h"
#include "subjectmodel/VKinematicSegment.h"
#include "units/VUnit.h"

namespace {

using s3d::Text;

namespace ids = resources::ids;
namespace mf = plat::menu;

// The model items a selected muscle or wrap object puts before the object items: the "Add"
// pop-up (muscle, wrap object) unless another visual put it there, its own "Show ..." item and
// its editor's item, greyed when another visual offers it too or when the element cannot be
// edited now.
void AddModelItems(plat::menu::Menu& menu, uint32_t show_command, uint32_t show_state,
                   uint32_t edit_command, bool editable) {
  menu.append(mf::kSeparator);
  constexpr uint32_t kAddMenu = 23;
  const std::string add_title = "Add";
  bool has_add = false;
  for (int i = 0; i < menu.count() && !has_add; ++i) {
    const mf::MenuItem* item = menu.item_at(i);
    has_add = item && item->is_popup() && item->text == add_title;
  }
  if (!has_add) {
    // The loaded menu is destroyed at the end of this block, so its pop-up is cloned into the
    // target menu.
    if (std::unique_ptr<mf::Menu> loaded = mf::Menu::load(kAddMenu)) {
      if (const mf::MenuItem* popup = loaded->item_at(0); popup && popup->is_popup()) {
        const std::string title = popup->text;
        menu.append_popup(mf::kString, loaded->sub_menu(0)->clone(), title);
      }
    }
  }
  // With two muscles selected, the second call finds both items: the "Show" item is rewritten with
  // the second visual's state, while the edit item is greyed because it can serve just one
  // element.
  if (auto where = menu.find(show_command)) {
    where.menu->modify(show_command, mf::kString | show_state, show_command, Text(show_command));
  } else {
    menu.append(mf::kString | show_state, show_command, Text(show_command));
  }
  if (auto where = menu.find(edit_command)) {
    where.menu->modify(edit_command, mf::kString | mf::kGrayed, edit_command, Text(edit_command));
  } else {
    menu.append(mf::kString | (editable ? 0u : mf::kGrayed), edit_command, Text(edit_command));
  }
  menu.append(mf::kSeparator);
}

}  // namespace

// ---------------------------------------------------------------- muscle

VVisualS3dMuscle::VVisualS3dMuscle(VData* muscle, uint32_t flags)
    : VVisualS3d(muscle, flags), radius_(VPreferences::Instance().envelope_parameter * 5e-4) {
  SetDrawMode(2);
}

const std::string& VVisualS3dMuscle::GetClassCode() const {
  static const std::string code = "MUS";
  return code;
}

// Gives the mesh size the tube needs, in rings of six vertices with six faces between neighbouring
// rings. The maximum stands for data that is not a muscle, for a list with a null or a wrap other
// than a point, and for too many points.
void VVisualS3dMuscle::TubeSize(const VData* data, int32_t& vertices, int32_t& faces) {
  vertices = kMaxVertices;
  faces = kMaxFaces;
  const auto* muscle = dynamic_cast<const VDataMuscle*>(data);
  if (!muscle) return;
  const std::vector<VDataWrapObject*> wraps = muscle->GetWrapObjects();
  // A muscle without wrap objects gets three rings and two bands of faces: 3 * 6 = 18 vertices and
  // 2 * 6 = 12 faces.
  if (wraps.empty()) {
    vertices = 18;
    faces = 12;
    return;
  }
  const bool points = std::all_of(wraps.begin(), wraps.end(), [](const VDataWrapObject* wrap) {
    return wrap && wrap->GetKind() == VDataWrapObject::kPoint;
  });
  const auto count = static_cast<int32_t>(wraps.size());
  // Two rings more than the wrap points, within the tube's maximum.
  if (points && count + 2 <= kMaxVertices / 6) {
    // Four wrap points give six rings and five bands, so 6 * 4 + 12 = 36 vertices and 6 * 4 + 6 =
    // 30 faces.
    vertices = 6 * count + 12;
    faces = 6 * count + 6;
  }
}

// The mesh size is fixed from the wrap objects present at this moment. radius_ is the envelope
// preference times 5e-4, so 20 gives 0.01.
std::unique_ptr<VAppearence> VVisualS3dMuscle::CreateAppearance() {
  int32_t vertices = 0;
  int32_t faces = 0;
  TubeSize(GetData(), vertices, faces);
  return std::make_unique<VAppearenceMuscle>(GetColour(), GetDrawMode(), radius_, vertices, faces);
}

// The colour is set before the value is tested, so it follows the activation at this frame even
// when there is no path to draw and the method returns false. The type test ensures that only a
// point array reaches Update.
bool VVisualS3dMuscle::UpdateAppearance(VAppearence& appearance, int32_t frame) {
  VData* data = GetData();
  if (!data) return false;
  if (auto* muscle = dynamic_cast<VDataMuscle*>(data))
    appearance.SetColour(muscle->GetActivationColour(frame));
  const VType& value = data->GetValueAt(frame);
  if (!value.IsSet() || !dynamic_cast<const VMusclePointArray*>(&value)) return false;
  appearance.Update(value);
  SetFrame(frame);
  return true;
}

VString VVisualS3dMuscle::GetInfoText() {
  VData* data = GetData();
  if (!data) return VString();
  std::ostringstream text;
  text << Text(ids::kMuscleName) << ": " << data->GetDescription() << "\r\n";
  auto* muscle = dynamic_cast<VDataMuscle*>(data);
  // Data of another type still gets the heading line with its description.
  if (!muscle) return VString(text.str());
  const VDataMuscle::SDefinition& definition = muscle->GetDefinition();
  // Writes one attachment as label, segment name and coordinates, such as "Femur  (0.1, 0.2, 0.3
  // )" after the label. A missing segment leaves the name empty but keeps the coordinates.
  auto point = [&](uint32_t label, VData* segment, const VVector& position) {
    text << Text(label) << ": " << (segment ? segment->GetName(false) : std::string()) << "  ("
         << position.x << ", " << position.y << ", " << position.z << " )\r\n";
  };
  point(ids::kMuscleOrigin, muscle->GetOriginSegment(), definition.origin_point);
  point(ids::kMuscleInsertion, muscle->GetInsertionSegment(), definition.insertion_point);
  text << Text(ids::kMuscleWrapObjects) << ":\r\n";
  for (VDataWrapObject* wrap : muscle->GetWrapObjects())
    if (wrap) text << wrap->GetName(false) << "\r\n";
  text << "\r\n";
  const VMuscleParameters parameters = muscle->GetParameters();
  text << Text(ids::kMuscleMaxForce) << ": " << parameters.maximum_force << "\r\n";
  text << Text(ids::kMuscleOptimalLength) << ": " << parameters.optimal_fibre_length << "\r\n";
  text << Text(ids::kMuscleTendonSlackLength) << ": " << parameters.tendon_slack_length << "\r\n";
  text << Text(ids::kMusclePennationAngle) << ": " << parameters.pennation_angle << "\r\n";
  text << Text(ids::kMuscleMaxVelocity) << ": " << parameters.maximum_velocity << "\r\n";
  text << "\r\nEMG Channel: "
       << (muscle->GetEmgChannel() ? muscle->GetEmgChannel()->GetName(false) : "<none>");
  return VString(text.str());
}

void VVisualS3dMuscle::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  if (GetSelected()) {
    // The edit item is greyed while the muscle is being edited, and also when the data is not a
    // muscle.
    auto* muscle = dynamic_cast<VDataMuscle*>(GetData());
    AddModelItems(menu, ids::kMuscleCommandShowWrapObjects, 0u, ids::kCommandEditMuscle,
                  muscle && !muscle->IsEditing());
  }
  VVisualS3d::AddContextMenuItems(menu, x, y);
}

// Creates the visuals of the muscle's wrap objects beside the muscle, not below it. Returns 1 only
// if at least one was found and attached; otherwise the command goes on to the base class.
int32_t VVisualS3dMuscle::OnCommand(uint32_t command, int32_t shared) {
  if (command == ids::kMuscleCommandShowWrapObjects && GetSelected() && GetData()) {
    auto* muscle = dynamic_cast<VDataMuscle*>(GetData());
    auto* parent = dynamic_cast<VVisualS3d*>(GetParentVisual());
    CS3dScene* scene = GetAppearanceScene();
    if (muscle && parent) {
      bool attached = false;
      for (VDataWrapObject* wrap : muscle->GetWrapObjects()) {
        if (!wrap) continue;
        wrap->CreateVisual(VData::kViewWorkspace, parent);
        const std::string name = wrap->GetName(false);
        // Success is judged by whether the parent now has a child of the wrap object's name, not
        // by what CreateVisual returns. Without a scene nothing is attached.
        if (parent->FindByName(&name) && scene) {
          parent->AttachToScene(scene);
          attached = true;
        }
      }
      if (attached) {
        // Applied once after the loop, so that the newly attached visuals are posed for the
        // current time.
        parent->GetRootS3d()->ApplyCurrentTime();
        return 1;
      }
    }
  }
  return VVisualS3d::OnCommand(command, shared);
}

void VVisualS3dMuscle::Save(VObjectStreamer& stream) {
  stream.WriteByte(kMuscleVersion);
  VVisualS3d::Save(stream);
}

void VVisualS3dMuscle::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  // Just the one version is accepted, and it is tested before the base record is read.
  if (version != kMuscleVersion) stream.FailUnknownVersion(version);
  VVisualS3d::Load(stream);
}

VVisual* MakeWorkspaceMuscleVisual(VDataMuscle& muscle, VVisual* parent) {
  if (!parent) return nullptr;
  auto* visual = new VVisualS3dMuscle(&muscle, 0);
  visual->SetName(muscle.GetName(false));
  // Holds the visual while the parent decides. Afterwards this use and the one from creation are
  // given back, so an adopted visual lives by its parent's use and a refused one goes.
  visual->AddRef();
  const bool adopted = parent->AddChild(visual) != 0 && visual->GetParentVisual() == parent;
  visual->Release();
  visual->Release();
  return adopted ? visual : nullptr;
}

// ---------------------------------------------------------------- wrap object

VVisualS3dWrapObject::VVisualS3dWrapObject(VData* wrap, int32_t kind, uint32_t flags)
    : VVisualS3d(wrap, flags), kind_(kind), flags_(flags) {
  SetColour(VPreferences::Instance().wrap_object_colour);
  SetDrawMode(0);
}

const std::string& VVisualS3dWrapObject::GetClassCode() const {
  static const std::string code = "WOB";
  return code;
}

// Searches the siblings for a constraint on the same data node. Null also covers a wrap object
// that has no parent or no data yet.
VVisualS3dWrapConstraint* VVisualS3dWrapObject::FindConstraint() const {
  VVisual* parent = GetParentVisual();
  if (!parent || !GetData()) return nullptr;
  for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
    auto* constraint = dynamic_cast<VVisualS3dWrapConstraint*>(parent->ChildAt(i));
    if (constraint && constraint->GetData() == GetData()) return constraint;
  }
  return nullptr;
}

// Adds a constraint beside the wrap object without looking for an existing one, so callers first
// make sure that FindConstraint returns null.
VVisualS3dWrapConstraint* VVisualS3dWrapObject::MakeConstraint() {
  VVisual* parent = GetParentVisual();
  if (!parent || !GetData()) return nullptr;
  auto* constraint = new VVisualS3dWrapConstraint(GetData(), flags_);
  constraint->SetName(GetName() + " constraint");
  constraint->AddRef();
  const bool adopted = parent->AddChild(constraint) != 0 && constraint->GetParentVisual() == parent;
  constraint->Release();
  constraint->Release();
  return adopted ? constraint : nullptr;
}

// Makes the constraint on first attachment when the preference asks for it, except for points. A
// constraint that already exists is attached whatever the preference says.
int32_t VVisualS3dWrapObject::AttachToScene(CS3dScene* scene) {
  VVisualS3dWrapConstraint* constraint = FindConstraint();
  if (!constraint && kind_ != VDataWrapObject::kPoint && GetData() &&
      VPreferences::Instance().show_wrap_constraints != 0)
    constraint = MakeConstraint();
  if (!constraint) return VVisualS3d::AttachToScene(scene);
  const int32_t first = constraint->AttachToScene(scene);
  const int32_t own = VVisualS3d::AttachToScene(scene);
  // Both attachments are tried even if the first fails, and both must succeed: results of 1 and 0
  // give 0.
  return first != 0 && own != 0 ? 1 : 0;
}

std::unique_ptr<VAppearence> VVisualS3dWrapObject::CreateAppearance() {
  switch (kind_) {
    case VDataWrapObject::kPoint:
      return std::make_unique<VAppearenceEllipsoid>(GetColour(), GetDrawMode(), 1);
    case VDataWrapObject::kCylinder:
      return std::make_unique<VAppearenceCylinder>(GetColour(), GetDrawMode());
    // A sphere is an ellipsoid with equal axes, so both kinds share one appearance. An unknown
    // kind gets none.
    case VDataWrapObject::kSphere:
    case VDataWrapObject::kEllipsoid:
      return std::make_unique<VAppearenceEllipsoid>(GetColour(), GetDrawMode(), 2);
    default:
      return nullptr;
  }
}

// The whole matrix goes to the appearance as its transform. A frame without a set matrix leaves
// the previous transform in place and returns false.
bool VVisualS3dWrapObject::UpdateAppearance(VAppearence& appearance, int32_t frame) {
  if (!GetData()) return false;
  const VType& value = GetData()->GetValueAt(frame);
  if (!value.IsSet()) return false;
  const VMatrix pose = value.AsVMatrix();
  if (!pose.IsSet()) return false;
  appearance.SetTransform(pose);
  SetFrame(frame);
  return true;
}

VString VVisualS3dWrapObject::GetInfoText() {
  if (!GetData()) return VString();
  // Indexed by kind_, so the order must match the kind values. Load takes kind_ from the record,
  // hence the range test: 2 gives "sphere", 4 the fallback text.
  static const char* const kKinds[] = {"point", "cylinder", "sphere", "ellipsoid"};
  const char* kind = kind_ >= 0 && kind_ <= 3 ? kKinds[kind_] : "UNDEFINED!!!!!";
  return VString(Text(ids::kWrapObjectName) + " (" + kind + "): " + GetData()->GetDescription() +
                 "\r\n");
}

void VVisualS3dWrapObject::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  if (GetSelected()) {
    // A point has its constraint item greyed, in step with OnCommand, which ignores the command
    // for points.
    auto* wrap = dynamic_cast<VDataWrapObject*>(GetData());
    AddModelItems(menu, ids::kWrapObjectCommandShowConstraint,
                  kind_ == VDataWrapObject::kPoint ? mf::kGrayed : 0u, ids::kCommandEditWrapObject,
                  wrap && !wrap->IsEditing());
  }
  VVisualS3d::AddContextMenuItems(menu, x, y);
}

// A missing constraint is made and attached, a hidden one is made visible, and one already shown
// is left alone. Only the first case returns 1; the others continue to the base class.
int32_t VVisualS3dWrapObject::OnCommand(uint32_t command, int32_t shared) {
  if (command == ids::kWrapObjectCommandShowConstraint && GetSelected() && GetData() &&
      kind_ != VDataWrapObject::kPoint) {
    CS3dScene* scene = GetAppearanceScene();
    VVisualS3dWrapConstraint* constraint = FindConstraint();
    if (!constraint) {
      constraint = MakeConstraint();
      // Without a scene the new constraint stays under the parent, where the next AttachToScene
      // finds it.
      if (constraint && scene && constraint->AttachToScene(scene) != 0) {
        GetRootS3d()->ApplyCurrentTime();
        return 1;
      }
    } else if (!constraint->IsShown()) {
      constraint->SetVisible(true);
    }
  }
  return VVisualS3d::OnCommand(command, shared);
}

void VVisualS3dWrapObject::Save(VObjectStreamer& stream) {
  stream.WriteByte(kWrapObjectVersion);
  VVisualS3d::Save(stream);
  stream.WriteLong(kind_);
}

void VVisualS3dWrapObject::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kWrapObjectVersion) stream.FailUnknownVersion(version);
  VVisualS3d::Load(stream);
  int32_t kind = 0;
  stream.ReadLong(kind);
  // The appearance depends on the kind, so a different kind makes the present one useless: a
  // visual made as a cylinder that reads a sphere must drop its cylinder. An equal kind keeps it.
  if (kind != kind_) {
    kind_ = kind;
    DropAppearance();
  }
}

VVisual* MakeWorkspaceWrapObjectVisual(VDataWrapObject& wrap, VVisual* parent) {
  if (!parent) return nullptr;
  auto* visual = new VVisualS3dWrapObject(&wrap, wrap.GetKind(), 0);
  visual->SetName(wrap.GetName(false));
  visual->AddRef();
  const bool adopted = parent->AddChild(visual) != 0 && visual->GetParentVisual() == parent;
  visual->Release();
  visual->Release();
  return adopted ? visual : nullptr;
}

// ---------------------------------------------------------------- wrap constraint

VVisualS3dWrapConstraint::VVisualS3dWrapConstraint(VData* wrap, uint32_t)
    : VVisualS3dForceVector(wrap) {
  SetColour(VPreferences::Instance().wrap_constraint_colour);
  SetDrawMode(0);
}

const std::string& VVisualS3dWrapConstraint::GetClassCode() const {
  static const std::string code = "WCS";
  return code;
}

VString VVisualS3dWrapConstraint::GetInfoText() {
  if (!GetData()) return VString();
  std::string text = Text(ids::kWrapConstraintName) + ": " + GetData()->GetDescription() + "\r\n";
  if (auto* wrap = dynamic_cast<VDataWrapObject*>(GetData())) {
    const VVector& d = wrap->GetConstraintPoint();
    text += Text(ids::kWrapConstraintDirection) + ": " + VVector::FormatVector(d, d.IsSet(), "");
  }
  return VString(text);
}

// Finds the two ends of the arrow in world coordinates: the base is the wrap object's origin, the
// tip is the constraint point carried over from segment coordinates. The segment's pose comes
// either as a position with a rotation vector or as a complete matrix, depending on its sub-kind.
bool VVisualS3dWrapConstraint::UpdateAppearance(VAppearence& appearance, int32_t frame) {
  auto* wrap = dynamic_cast<VDataWrapObject*>(GetData());
  VData* segment = wrap ? wrap->GetSegment() : nullptr;
  if (!segment) return false;
  C3Vector d = wrap->GetConstraintPoint().GetVector();
  C3Matrix m;
  if (segment->GetSubKind() != 0) {
    const VVector t = segment->GetValueAt(frame).AsVVector();
    const VVector v = segment->GetDeviationAt(frame).AsVVector();
    // A missing position means no pose, whereas a missing rotation counts as no rotation.
    if (!t.IsSet()) return false;
    m.SetIdentity();
    const double angle = v.IsSet() ? v.Length() : 0.0;
    // The vector's length is the angle and its direction the axis: (0, 0, 1.5) turns by 1.5 about
    // (0, 0, 1). Below the threshold the identity stays, which avoids dividing by a length near
    // zero.
    if (angle > 1e-6) m = C3Matrix(angle, C3Vector(v.x / angle, v.y / angle, v.z / angle));
    // Set after the rotation, because assigning the rotation replaces the whole matrix,
    // translation included.
    m.Translation() = t.GetVector();
    // A live kinematic segment carries its size: the direction is given for a unit segment.
    if (const auto* kinematic = dynamic_cast<const VKinematicSegment*>(segment)) {
      const double scale = kinematic->GetSizeRef().AsDouble();
      // A size of 0.5 turns (0, 0, 0.4) into (0, 0, 0.2). A size that is not finite leaves the
      // point as given.
      if (std::isfinite(scale)) d = C3Vector(d.x * scale, d.y * scale, d.z * scale);
    }
  } else {
    const VMatrix pose = segment->GetValueAt(frame).AsVMatrix();
    if (!pose.IsSet()) return false;
    m = pose;
  }
  const VMatrix world = wrap->GetValueAt(frame).AsVMatrix();
  if (!world.IsSet()) return false;
  // Comes after the scaling, which would otherwise stretch the segment's position too. With the
  // segment at (1, 0, 0) and no rotation, (0, 0, 0.2) becomes (1, 0, 0.2).
  m.Transform(d);
  tip_ = d;
  base_ = world.Translation();
  // The ends are stored before this test, so they are up to date even when the appearance is of
  // another type; the frame is then not recorded, though the result is still true.
  if (auto* arrow = dynamic_cast<VAppearenceTwoEnded*>(&appearance)) {
    arrow->SetEnds(base_, tip_);
    SetFrame(frame);
  }
  return true;
}
