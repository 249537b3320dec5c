/*
 * Keeps one shared look for a group of stick and segment visuals and passes each change on to the
 * children it concerns. The set holds the settings in force; the style setters compare new values
 * with them, send the changes down and have the children posed again at the shared time. A
 * character is a set that fills itself from its model's folder tree and stick list, and can later
 * add what a model edit brought without touching the children it has. The functions at the end
 * build such visuals for a workspace parent and return a pointer without a reference for the
 * caller. Ownership follows one pattern: the parent takes its reference first, then the creator
 * gives up its own.
 */
#include "scene3d/VVisualS3dDisplaySet.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTreeNodeSegment.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DisplaySetStrings.h"
#include "resources/strings/RealtimeStrings.h"
#include "resources/strings/WorkspaceEditStrings.h"
#include "scene3d/CS3dNode.h"
#include "scene3d/VAppearence.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dMKR.h"
#include "scene3d/VVisualS3dSubject.h"
#include "scene3d/VisualS3dShared.h"
#include "subjectmodel/VDataCharacter.h"
#include "subjectmodel/VDataMarker.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VDataTimeMKRDisplaySet.h"
#include "subjectmodel/VSubjectModelServices.h"
#include "units/VUnitManager.h"

namespace {

using s3d::Text;

namespace mf = plat::menu;
namespace ids = resources::ids;

// The preference "Stick Diameter" in metres, shown in millimetres.
VDouble DefaultAbsoluteThickness() {
  // The preference is in millimetres and the value in metres, so 15 becomes 0.015. If no "mm" unit
  // is registered, the value keeps the unit it was constructed with.
  VDouble value(VPreferences::Instance().stick_diameter * 0.001);
  if (VUnit* mm = VUnitManager::Instance().FindUnit("mm")) value.SetUnit(mm);
  return value;
}

// Adds the new child to the set and lets the creator's reference go.
void Adopt(VVisualS3d& set, VVisualS3d* child) {
  // The order matters: a new child has just the creator's reference, so releasing it before the
  // set has taken its own would destroy the child. Do not use the pointer afterwards unless the
  // set is known to have kept it.
  set.AddChild(child);
  child->Release();
}

}  // namespace

// ---------------------------------------------------------------- display set

VVisualS3dDisplaySet::VVisualS3dDisplaySet(VData* data, uint32_t flags)
    : VVisualS3d(data, flags), absolute_(DefaultAbsoluteThickness()) {}

// A parent's record stores this code in front of each child's record, so changing it would make
// stored workspaces unreadable for this kind.
const std::string& VVisualS3dDisplaySet::GetClassCode() const {
  static const std::string code = "SSP";
  return code;
}

// SetSegmentStyle styles only the children accepted here. Its branches for VVisualS3dMKRSegment
// therefore matter only when this answer lets such a child through.
bool VVisualS3dDisplaySet::IsStyledSegment(VVisualS3d& child) const {
  return dynamic_cast<VVisualS3dSegment*>(&child) != nullptr;
}

// For the data names code the value is both input and output: the name is appended after a space,
// so "A" with data named "B" becomes "A B". Without data the value stays as it came, and the
// answer is still 1.
int32_t VVisualS3dDisplaySet::GetProperty(int32_t code, VType& value) {
  if (code != kPropertyDataNames) return VVisualS3d::GetProperty(code, value);
  if (GetData()) {
    const std::string text = value.AsVString(false).GetText() + " " + GetData()->GetName(false);
    value.Assign(VString(text));
  }
  return 1;
}

VString VVisualS3dDisplaySet::GetInfoText() {
  const std::string description = GetData() ? GetData()->GetDescription() : std::string("?");
  return VString(Text(ids::kRealTimeDisplaySet) + ": " + description + "\r\n");
}

// Works out which of shape, thickness and fraction changed, stores them, then sends only those to
// the stick children. With the shape unchanged and mode 0, going from 0.010 to 0.020 sends a
// thickness and nothing else; passing the values in force returns before any child is touched.
void VVisualS3dDisplaySet::SetStickStyle(int32_t shape, int32_t mode, double absolute,
                                         double relative, double fraction) {
  const bool shape_changed = shape != stick_shape_;
  bool thickness_changed = false;
  if (shape_changed) {
    stick_shape_ = shape;
    // A new shape normally sends the thickness again even when its numbers are the same. The
    // exception is a change to lines in a set whose lines keep their thickness; the comparison
    // below then decides.
    thickness_changed = !LineShapeKeepsThickness() || shape != kStickLine;
  }
  if (!thickness_changed) {
    // Only the value the mode uses counts as a change. In mode 0 a different relative value alone
    // is not noticed and not stored; it is stored together with the next thickness change.
    thickness_changed = mode != stick_mode_ || (mode == 1 && relative != relative_.GetValue()) ||
                        (mode == 0 && absolute != absolute_.GetValue());
  }
  if (thickness_changed) {
    stick_mode_ = mode;
    absolute_.SetValue(absolute);
    relative_.SetValue(relative);
  }
  // A new shape also sends the length fraction again, so a restyled stick receives all its
  // settings after SetStyle.
  const bool fraction_changed = shape_changed || fraction != fraction_.GetValue();
  fraction_.SetValue(fraction);
  if (!shape_changed && !thickness_changed && !fraction_changed) return;
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    auto* stick = dynamic_cast<VVisualS3dStick*>(ChildAt(i));
    if (!stick) continue;
    if (shape_changed) stick->SetStyle(stick_shape_);
    // A mode other than 0 or 1, which a stored byte can hold, is kept in the set but never sent to
    // a stick.
    if (thickness_changed && (stick_mode_ == 0 || stick_mode_ == 1))
      stick->SetThickness(stick_mode_,
                          stick_mode_ == 0 ? absolute_.GetValue() : relative_.GetValue());
    if (fraction_changed) stick->SetLengthFraction(fraction_.GetValue());
    stick->ApplyCurrentTime();
  }
}

// Gives every styled segment the shape and, for meshes, the file. The shape stored at the end is
// the one the segments report back, which can differ from the one asked for.
void VVisualS3dDisplaySet::SetSegmentStyle(int32_t shape, const std::string& mesh_file) {
  std::vector<VVisualS3d*> segments;
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    auto* child = dynamic_cast<VVisualS3d*>(ChildAt(i));
    if (child && IsStyledSegment(*child)) segments.push_back(child);
  }
  // An unchanged shape needs no rebuilding, so the children just have their style value set, and
  // the mesh file passed in is not taken over. A mesh always goes the long way, because the file
  // may differ while the shape stays the same.
  if (shape == segment_shape_ && shape != kSegmentMesh) {
    for (VVisualS3d* child : segments) {
      if (auto* segment = dynamic_cast<VVisualS3dSegment*>(child)) segment->SetStyleValue(shape);
      if (auto* segment = dynamic_cast<VVisualS3dMKRSegment*>(child)) segment->SetStyleValue(shape);
    }
    return;
  }
  segment_shape_ = shape;
  mesh_file_ = mesh_file;
  C3Matrix identity;
  identity.SetIdentity();
  // The file is handed over before the style so that it is in place when the shape is made.
  // SetStyle answers with the shape in force, and that answer is what the next segment is asked
  // for: if the first falls back to its old shape, the second is given that shape and not the one
  // wanted.
  for (VVisualS3d* child : segments) {
    if (auto* segment = dynamic_cast<VVisualS3dSegment*>(child)) {
      segment->SetMeshFile(mesh_file_);
      segment_shape_ = segment->SetStyle(segment_shape_, identity);
    } else if (auto* segment = dynamic_cast<VVisualS3dMKRSegment*>(child)) {
      segment->SetMeshFile(mesh_file_);
      segment_shape_ = segment->SetStyle(segment_shape_, identity);
    }
    child->ApplyCurrentTime();
  }
}

// The settings structure carries the current values into the dialog and the edited ones out. When
// the dialog answers false, neither the set nor its children change.
void VVisualS3dDisplaySet::EditAppearance() {
  SDisplaySetAppearance settings;
  settings.title = GetData() ? GetData()->GetName(false) : GetName();
  settings.stick_shape = stick_shape_;
  settings.stick_mode = stick_mode_;
  settings.absolute = absolute_.GetValue();
  settings.relative = relative_.GetValue();
  settings.fraction = fraction_.GetValue();
  settings.segment_shape = segment_shape_;
  settings.mesh_file = mesh_file_;
  if (!VSubjectModelServices::Get().EditDisplaySetAppearance(settings)) return;
  SetStickStyle(settings.stick_shape, settings.stick_mode, settings.absolute, settings.relative,
                settings.fraction);
  SetSegmentStyle(settings.segment_shape, settings.mesh_file);
}

// Collects the data of the first two selected segment children in child order and returns them
// reversed: with children 1 and 4 selected, first is the data of child 4 and second that of child
// 1. Further selected segments are ignored. With fewer than two the answer is false and both
// outputs are left untouched.
bool VVisualS3dDisplaySet::GetSelectedSegmentPair(VData*& first, VData*& second) {
  std::vector<VData*> chosen;
  for (int32_t i = 0; i < GetChildCount() && chosen.size() < 2; ++i) {
    auto* child = dynamic_cast<VVisualS3d*>(ChildAt(i));
    if (child && child->GetSelected() && child->IsSegmentKind() && child->GetData())
      chosen.push_back(child->GetData());
  }
  if (chosen.size() < 2) return false;
  first = chosen[1];
  second = chosen[0];
  return true;
}

// Adds the set's popup and the angle item after the base's items, but only while something in the
// set is selected.
void VVisualS3dDisplaySet::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  VVisualS3d::AddContextMenuItems(menu, x, y);
  if (!FindSelected()) return;
  auto set = std::make_unique<mf::Menu>();
  set->append(mf::kString, ids::kDisplaySetSelectAll, Text(ids::kWorkspaceDisplaySetColour));
  set->append(mf::kString, ids::kDisplaySetContextColour, Text(ids::kDisplaySetContextColour));
  set->append(mf::kString, ids::kDisplaySetAppearance, Text(ids::kDisplaySetAppearance));
  set->append(mf::kString | mf::kGrayed, ids::kDisplaySetShowMassCentre,
              Text(ids::kDisplaySetShowMassCentre));
  set->append(mf::kString, ids::kDisplaySetRemove, Text(ids::kDisplaySetRemove));
  if (!menu.empty()) menu.append(mf::kSeparator);
  menu.append_popup(mf::kString, std::move(set), Text(ids::kRealTimeDisplaySet));

  // Counts selected children of whatever kind. One without data or with sub-kind 0 is enough to
  // rule out the popup of rotation orders.
  int32_t selected = 0;
  bool with_sub_kinds = true;
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    auto* child = dynamic_cast<VVisualS3d*>(ChildAt(i));
    if (!child || !child->GetSelected()) continue;
    ++selected;
    if (!child->GetData() || child->GetData()->GetSubKind() == 0) with_sub_kinds = false;
  }
  // Angles are taken between two things, so the item is enabled for exactly two selected children
  // and grayed for one or for three.
  const uint32_t state = selected == 2 ? 0u : mf::kGrayed;
  // When the menu already has this item, only its enabled state is set from this set's count, and
  // no second item is appended.
  if (mf::Menu::Location at = menu.find(ids::kWorkspaceShowAngles)) {
    at.menu->enable(at.position, mf::kByPosition | (state ? mf::kGrayed : mf::kEnabled));
    return;
  }
  if (with_sub_kinds && selected > 0) {
    auto orders = std::make_unique<mf::Menu>();
    for (uint32_t id : {ids::kShowAnglesXYZ, ids::kShowAnglesXZY, ids::kShowAnglesYXZ,
                        ids::kShowAnglesYZX, ids::kShowAnglesZXY, ids::kShowAnglesZYX})
      orders->append(mf::kString, id, Text(id));
    menu.append_popup(mf::kString | state, std::move(orders), Text(ids::kWorkspaceShowAngles));
  } else {
    menu.append(mf::kString | state, ids::kWorkspaceShowAngles, Text(ids::kWorkspaceShowAngles));
  }
}

// The set's own commands apply only while something in it is selected; the cases that return 1 end
// the handling here, and all others go on to the base.
int32_t VVisualS3dDisplaySet::OnCommand(uint32_t command, int32_t argument) {
  if (FindSelected()) {
    switch (command) {
      case ids::kDisplaySetSelectAll:
        for (int32_t i = 0; i < GetChildCount(); ++i) ChildAt(i)->SetSelected(1);
        return 1;
      case ids::kDisplaySetAppearance:
        EditAppearance();
        DeselectAll();
        return 1;
      case ids::kDisplaySetRemove: {
        // The root is fetched and its camera cleared while the set is still in the tree, since a
        // removed visual has no parent to reach the root through. The camera is let go even when
        // it was attached to a visual outside this set.
        VVisualS3d* root = GetRootS3d();
        root->SetCameraVisual(nullptr);
        root->SetCameraTarget(VVector());
        // The parent may hold the last reference, so this one keeps the object alive until
        // RemoveChild has returned. After Release the object may be gone, so nothing may touch a
        // member between it and the return.
        AddRef();
        if (VVisual* parent = GetParentVisual()) parent->RemoveChild(this);
        Release();
        return 1;
      }
      case ids::kDisplaySetContextColour:
        // The flag is set on all children before the colours are updated and the tree is posed
        // again, so that both steps already see it.
        for (int32_t i = 0; i < GetChildCount(); ++i) {
          if (auto* child = dynamic_cast<VVisualS3d*>(ChildAt(i))) child->SetContextColour(true);
        }
        UpdateColours();
        GetRootS3d()->ApplyCurrentTime();
        DeselectAll();
        return 1;
      case ids::kWorkspaceShowAngles:
      case ids::kShowAnglesXYZ:
      case ids::kShowAnglesXZY:
      case ids::kShowAnglesYZX:
      case ids::kShowAnglesYXZ:
      case ids::kShowAnglesZXY:
      case ids::kShowAnglesZYX:
        // The workspace plots the angles between GetSelectedSegmentPair's two segments.
        break;
      default:
        // The set's own selection is cleared before the base receives the command.
        if (GetSelected()) SetSelected(0);
        break;
    }
  }
  return VVisualS3d::OnCommand(command, argument);
}

// ReadStickSettings must read these fields in the same order and width: mode first, then shape,
// one byte each, so both are limited to 0 to 255.
void VVisualS3dDisplaySet::WriteStickSettings(VObjectStreamer& stream) {
  stream.WriteByte(static_cast<uint8_t>(stick_mode_));
  stream.WriteByte(static_cast<uint8_t>(stick_shape_));
  stream.WriteValue(absolute_);
  stream.WriteValue(relative_);
  stream.WriteValue(fraction_);
}

// Fills the fields only; no stick child is told about the values. SetStickStyle later compares
// against what was read here.
void VVisualS3dDisplaySet::ReadStickSettings(VObjectStreamer& stream) {
  uint8_t mode = 0;
  uint8_t shape = 0;
  stream.ReadByte(mode);
  stream.ReadByte(shape);
  stick_mode_ = mode;
  stick_shape_ = shape;
  stream.ReadValue(absolute_);
  stream.ReadValue(relative_);
  stream.ReadValue(fraction_);
}

// Looks at direct children only. The result is -1 when no camera visual is set, or when it is the
// set itself, deeper down or elsewhere in the tree.
int32_t VVisualS3dDisplaySet::CameraChildIndex() {
  VVisualS3d* camera = GetCameraVisual();
  for (int32_t i = 0; camera && i < GetChildCount(); ++i) {
    if (ChildAt(i) == camera) return i;
  }
  return -1;
}

// An index that yields no 3-D child, such as the stored -1, leaves the camera as it is. A valid
// one also resets the target to a default vector.
void VVisualS3dDisplaySet::ApplyCameraChildIndex(int32_t index) {
  auto* child = dynamic_cast<VVisualS3d*>(ChildAt(index));
  if (!child) return;
  SetCameraVisual(child);
  SetCameraTarget(VVector());
}

// The reference is read whether or not the parent is a subject, because the stream must move past
// it. A subject parent also receives null when the reference leads to no event context.
void VVisualS3dDisplaySet::ReadEventContextForSubject(VObjectStreamer& stream) {
  auto* context = dynamic_cast<VEventContext*>(ReadDataReference(nullptr, stream, false));
  if (auto* subject = dynamic_cast<VVisualS3dSubject*>(GetParentVisual()))
    subject->SetEventContext(context);
}

// Writes the layout Load expects for the current version, with the base record and its children
// last. No event context is written; Load looks for one in version 3 alone.
void VVisualS3dDisplaySet::Save(VObjectStreamer& stream) {
  stream.WriteByte(kDisplaySetVersion);
  WriteStickSettings(stream);
  stream.WriteString(mesh_file_);
  stream.WriteByte(static_cast<uint8_t>(segment_shape_));
  stream.WriteLong(CameraChildIndex());
  VVisualS3d::Save(stream);
}

void VVisualS3dDisplaySet::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kDisplaySetVersion) stream.FailUnknownVersion(version);
  // The position of the base record depends on the version. In version 1 it comes first, so the
  // segment style and camera index below act on children just read; from version 2 on it closes
  // the record. Moving either call would put the stream out of step with stored files.
  if (version == 3) ReadEventContextForSubject(stream);
  if (version == 1) VVisualS3d::Load(stream);
  ReadStickSettings(stream);
  std::string mesh_file;
  stream.ReadString(mesh_file);
  uint8_t shape = 0;
  stream.ReadByte(shape);
  SetSegmentStyle(shape, mesh_file);
  int32_t camera = -1;
  stream.ReadLong(camera);
  ApplyCameraChildIndex(camera);
  if (version >= 2) VVisualS3d::Load(stream);
}

// ---------------------------------------------------------------- character

VVisualS3dCharacter::VVisualS3dCharacter(VData* character, uint32_t flags)
    : VVisualS3dDisplaySet(character, flags) {
  // The children come first because the two style calls below reach only those already in the set.
  // Without a character the set starts empty, as MakeWorkspaceSegmentVisual uses it.
  if (character) BuildChildren();
  // A new character shows line sticks and leaves its segments boxes.
  SetStickStyle(kStickLine, 0, absolute_.GetValue(), relative_.GetValue(), fraction_.GetValue());
  SetSegmentStyle(kSegmentBox, std::string());
}

const std::string& VVisualS3dCharacter::GetClassCode() const {
  static const std::string code = "CHR";
  return code;
}

namespace {

// What a character already shows, so that a model edit adds only what is new.
struct SShownChildren {
  std::vector<VData*> data;                       // segments and markers
  std::vector<std::pair<VData*, VData*>> sticks;  // the two ends

  // Takes a snapshot, so visuals added afterwards are not in it; a null set gives empty lists, by
  // which nothing counts as shown. Sticks are tested first because a stick is also a VVisualS3d,
  // and its data must not pass for a segment or marker already shown.
  explicit SShownChildren(VVisualS3d* set = nullptr) {
    for (int32_t i = 0; set && i < set->GetChildCount(); ++i) {
      if (auto* stick = dynamic_cast<VVisualS3dStick*>(set->ChildAt(i))) {
        sticks.emplace_back(stick->GetEndA(), stick->GetEndB());
      } else if (auto* child = dynamic_cast<VVisualS3d*>(set->ChildAt(i))) {
        if (child->GetData()) data.push_back(child->GetData());
      }
    }
  }
  bool Has(VData* shown) const { return std::find(data.begin(), data.end(), shown) != data.end(); }
  // A stick has no direction here: one from a to b also counts as one from b to a.
  bool HasStick(VData* a, VData* b) const {
    return std::any_of(sticks.begin(), sticks.end(), [&](const std::pair<VData*, VData*>& s) {
      return (s.first == a && s.second == b) || (s.first == b && s.second == a);
    });
  }
};

// Walks the folder tree depth first, adding a folder's segment, then its markers, then its
// subfolders. A folder that is not a segment folder ends its branch. A segment already shown is
// skipped, but its markers and subfolders are still visited, so a marker added to an old segment
// is found.
void AddSegmentFolder(VVisualS3d& set, VTreeNode& folder, const SShownChildren& shown) {
  auto* segment_folder = dynamic_cast<VTreeNodeSegment*>(&folder);
  if (!segment_folder) return;
  if (VData* segment = segment_folder->GetSegmentData(); segment && !shown.Has(segment)) {
    Adopt(set, new VVisualS3dSegment(segment, static_cast<uint32_t>(segment->GetSubKind()),
                                     folder.GetName(false)));
  }
  for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
    auto* marker = dynamic_cast<VDataMarker*>(folder.GetData(i));
    // A marker is drawn from its source trajectory, so that is what is compared and shown; a
    // marker without one gets no visual.
    VData* trajectory = marker ? marker->GetSource() : nullptr;
    if (!trajectory || shown.Has(trajectory)) continue;
    Adopt(set, new VVisualS3dMarker(trajectory, static_cast<uint32_t>(trajectory->GetSubKind())));
  }
  for (int32_t i = 0; i < folder.GetChildCount(); ++i)
    AddSegmentFolder(set, *folder.GetChild(i), shown);
}

// Returns the first scene found, searching the visual itself and then its children depth first.
// Null means that no appearance in the subtree hangs in a scene.
CS3dScene* FindSceneBelow(VVisual* visual) {
  if (auto* s3d = dynamic_cast<VVisualS3d*>(visual)) {
    CS3dNode* node = s3d->GetAppearance() ? s3d->GetAppearance()->GetNode() : nullptr;
    if (node && node->GetScene()) return node->GetScene();
  }
  for (int32_t i = 0; visual && i < visual->GetChildCount(); ++i) {
    if (CS3dScene* scene = FindSceneBelow(visual->ChildAt(i))) return scene;
  }
  return nullptr;
}

// An unknown name and data that is not a marker both end as null, and the caller then leaves out
// the stick.
VData* TrajectoryOfMarker(VTreeNode& folder, const std::string& name) {
  auto* marker = dynamic_cast<VDataMarker*>(folder.FindData(name, false, true));
  return marker ? marker->GetSource() : nullptr;
}

}  // namespace

// Adds everything without looking at what is there, so a second call would double the children;
// UpdateFromModel uses the other mode.
int32_t VVisualS3dCharacter::BuildChildren() { return AddModelChildren(false); }

// Answers 0 when there is no character or it has no folder, otherwise 1, even if nothing was
// added. Segments and markers are added before the sticks.
int32_t VVisualS3dCharacter::AddModelChildren(bool only_new) {
  auto* character = dynamic_cast<VDataCharacter*>(GetData());
  VTreeNode* folder = character ? character->GetParent() : nullptr;
  if (!folder) return 0;
  const SShownChildren shown(only_new ? this : nullptr);
  for (int32_t i = 0; i < folder->GetChildCount(); ++i)
    AddSegmentFolder(*this, *folder->GetChild(i), shown);
  for (const VMarkerStick& stick : character->GetSticks()) {
    VData* a = TrajectoryOfMarker(*folder, stick.marker1);
    VData* b = TrajectoryOfMarker(*folder, stick.marker2);
    if (!a || !b || shown.HasStick(a, b)) continue;
    auto* visual = new VVisualS3dStick(a, b, 0);
    // The model's stick map colours the stick (red, green, blue from 0 to 255); black from a
    // preference not yet read leaves the stick's own colour.
    const C3Vector& rgb = stick.colour.GetVector();
    auto byte = [](double v) {
      // The finite test comes first because clamp lets a NaN through, and converting that to an
      // integer is undefined.
      return std::isfinite(v) ? static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)) : 0u;
    };
    // Red goes in the lowest byte: (255, 128, 0) gives 255 + 128 * 256 = 33023.
    const uint32_t colour = byte(rgb.x) | (byte(rgb.y) << 8) | (byte(rgb.z) << 16);
    if (colour != 0 || VPreferences::Instance().stick_colour != 0) visual->SetColour(colour);
    Adopt(*this, visual);
  }
  return 1;
}

// Brings in what the model gained. Children whose data has left the model are not removed here,
// and existing sticks and segments keep their style; only the segments' bounds are refreshed.
void VVisualS3dCharacter::UpdateFromModel() {
  std::vector<VVisualS3d*> before;
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    auto* child = dynamic_cast<VVisualS3d*>(ChildAt(i));
    if (!child) continue;
    before.push_back(child);
    if (auto* segment = dynamic_cast<VVisualS3dSegment*>(child)) segment->UpdateBounds();
  }
  // The scene the workspace's pictures hang in, for the children a model edit adds; none while
  // the tree is not shown (it is attached as a whole when it is).
  CS3dScene* scene = FindSceneBelow(GetRootS3d());
  AddModelChildren(true);
  C3Matrix identity;
  identity.SetIdentity();
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    auto* child = dynamic_cast<VVisualS3d*>(ChildAt(i));
    if (!child || std::find(before.begin(), before.end(), child) != before.end()) continue;
    // A new child takes the set's settings, as those made with the set did.
    if (auto* stick = dynamic_cast<VVisualS3dStick*>(child)) {
      stick->SetStyle(stick_shape_);
      if (stick_mode_ == 0 || stick_mode_ == 1)
        stick->SetThickness(stick_mode_,
                            stick_mode_ == 0 ? absolute_.GetValue() : relative_.GetValue());
      stick->SetLengthFraction(fraction_.GetValue());
    } else if (auto* segment = dynamic_cast<VVisualS3dSegment*>(child)) {
      segment->SetMeshFile(mesh_file_);
      segment->SetStyleValue(segment_shape_);
    }
    // Attaching comes after the settings, so that the appearance is made with them already in
    // place.
    if (scene) child->AttachToScene(scene);
  }
  GetRootS3d()->ApplyCurrentTime();
}

// ---------------------------------------------------------------- the program's makers

namespace {

// Adds the new visual to the parent and gives the creator's reference back: the visual when the
// parent kept it (a reference of its own keeps it alive), null when the parent did not and the
// visual is gone.
VVisual* AddToParent(VVisual& parent, VVisual* visual) {
  // Decided before Release, since a visual the parent refused is destroyed there and could no
  // longer be asked for its parent.
  const bool adopted = parent.AddChild(visual) != 0 && visual->GetParentVisual() == &parent;
  VVisual* kept = adopted ? visual : nullptr;
  visual->Release();
  return kept;
}

}  // namespace

// Wraps the character in a plain group named after its folder path, but returns the character
// visual, not the group. If the parent refuses the group, the group's end takes the character with
// it and the answer is null. Nothing is attached to a scene here.
VVisual* MakeWorkspaceCharacterVisual(VDataCharacter& character, VVisual* parent) {
  if (!parent) return nullptr;
  auto* group = new VVisualS3d(nullptr, 0);
  if (VTreeNode* folder = character.GetParent()) group->SetName(folder->GetPath(false, 0));
  auto* visual = new VVisualS3dCharacter(&character, 0);
  visual->SetName(character.GetName(false));
  group->AddChild(visual);
  visual->Release();
  return AddToParent(*parent, group) ? visual : nullptr;
}

VVisual* MakeWorkspaceSegmentVisual(VDataSegment& segment, VVisual* parent) {
  if (!parent) return nullptr;
  VTreeNode* folder = segment.GetParent();
  // The segment joins its subject's character when the parent shows one.
  VVisualS3dDisplaySet* set = nullptr;
  for (int32_t i = 0; i < parent->GetChildCount() && !set; ++i)
    set = dynamic_cast<VVisualS3dCharacter*>(parent->ChildAt(i));
  if (!set) {
    // A set without data serves as the container, named after the skeleton above the segment or,
    // failing that, the segment's folder. Once AddToParent succeeds only the parent's reference
    // keeps it alive.
    set = new VVisualS3dCharacter(nullptr, 0);
    if (folder) {
      VTreeNode* subject = folder->FindAncestorOfType(element_type::kSkeleton);
      set->SetName(subject ? subject->GetName(false) : folder->GetName(false));
    }
    if (!AddToParent(*parent, set)) return nullptr;
  }
  auto* visual = new VVisualS3dSegment(&segment, static_cast<uint32_t>(segment.GetSubKind()),
                                       folder ? folder->GetName(false) : segment.GetName(false));
  visual->SetStyleValue(set->GetSegmentShape());
  return AddToParent(*set, visual);
}

VVisual* MakeWorkspaceMarkerSetVisual(VDataTimeMKRDisplaySet& set, VVisual* parent) {
  if (!parent) return nullptr;
  return AddToParent(*parent, new VVisualS3dMKRDisplaySet(&set));
}

// Finds the visual through the character's observers and updates the first one that is a character
// visual; the walk stops there. A character that is not shown is left alone.
void RefreshWorkspaceCharacterVisual(VDataCharacter& character) {
  VObservationNode::Position at = 0;
  for (VObservationNode* node = character.GetFirstObserver(at); node;
       node = character.GetNextObserver(at)) {
    if (auto* visual = dynamic_cast<VVisualS3dCharacter*>(node)) {
      visual->UpdateFromModel();
      return;
    }
  }
}
