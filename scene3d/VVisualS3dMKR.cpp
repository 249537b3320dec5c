/*
 * Draws a marker set as sticks between marker pairs plus segments whose pose is computed straight
 * from marker positions. The display set asks its data node for pairs and segments in
 * BuildChildren and creates the child visuals. Each segment watches its markers; CreateAppearance
 * picks a picture for the current shape, and UpdateAppearance moves it with the matrix from
 * ComputePose. A mesh shape first goes through BindMesh, which needs a display set as parent and
 * leaves its result in mesh_data_ for CreateAppearance. Save and Load must agree on field order,
 * and old display-set records rebuild the children before applying stored settings by position.
 */
#include "scene3d/VVisualS3dMKR.h"

#include <cmath>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VDataMesh.h"
#include "datamodel/VDocumentDataServices.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VVector.h"
#include "drawing/VVisualRegistry.h"
#include "foundation/VMessageText.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DisplaySetStrings.h"
#include "resources/strings/FoundationStrings.h"
#include "scene3d/CS3dNode.h"
#include "scene3d/S3dVectorMath.h"
#include "scene3d/VAppearenceOrthogonal.h"
#include "scene3d/VVisualS3dKinds.h"
#include "scene3d/VVisualS3dSubject.h"
#include "scene3d/VisualS3dShared.h"
#include "subjectmodel/VDataTimeMKRDisplaySet.h"
#include "subjectmodel/VSubjectModelServices.h"

namespace {

using s3d::Text;

namespace ids = resources::ids;

// Handed to ReplaceShape by SetStyle, so that a change of shape also brings its draw mode: 2 for
// box and diamond, 4 for every other value, the truncated cone and the mesh included.
int32_t DrawModeOf(int32_t shape) {
  return shape == VVisualS3dMKRSegment::kShapeBox || shape == VVisualS3dMKRSegment::kShapeDiamond
             ? 2
             : 4;
}

}  // namespace

// ---------------------------------------------------------------- segment

VVisualS3dMKRSegment::VVisualS3dMKRSegment(VData* origin, VData* proximal, VData* anterior,
                                           VData* lateral, const std::string& name)
    : VVisualS3d(origin, 0), mesh_name_(name) {
  // The origin went to the base class as the observed data, so just the other three markers need
  // slots of their own here.
  Watch(proximal_, proximal);
  Watch(anterior_, anterior);
  Watch(lateral_, lateral);
  SetName(name);
  // A stored preference of 0 counts as "not set" and gives the default colour, so 0 itself cannot
  // be chosen as a segment colour this way.
  const uint32_t preferred = VPreferences::Instance().bone_segment_colour;
  SetColour(preferred != 0 ? preferred : kDefaultSegmentColour);
}

// Empties the three marker slots and ends the mesh observation, so that no data node goes on
// notifying a segment that is gone. The origin is left to the base class.
VVisualS3dMKRSegment::~VVisualS3dMKRSegment() {
  Watch(proximal_, nullptr);
  Watch(anterior_, nullptr);
  Watch(lateral_, nullptr);
  SetMeshData(nullptr);
}

const std::string& VVisualS3dMKRSegment::GetClassCode() const {
  static const std::string code = "MSG";
  return code;
}

// Keeps one observation per bound mesh: the same mesh again is ignored, and the old one is
// released from observation before the new one is taken. Null unbinds.
void VVisualS3dMKRSegment::SetMeshData(VDataMesh* mesh) {
  if (mesh_data_ == mesh) return;
  if (mesh_data_) StopObserving(mesh_data_);
  mesh_data_ = mesh;
  if (mesh_data_) Observe(mesh_data_);
}

int VVisualS3dMKRSegment::Update(int code, VHint* hint) {
  VObservationNode* sender = hint ? hint->GetSender() : nullptr;
  if (sender) {
    // The loop runs on after a match because one data node may fill more than one slot.
    for (VData** slot : {&proximal_, &anterior_, &lateral_}) {
      if (*slot != sender) continue;
      if (code == kCodeDestroyed) {
        Watch(*slot, nullptr);
      } else if (code == kCodeReplaced) {
        auto* pointer = dynamic_cast<VHintPointer*>(hint);
        // The hint's pointer is read as a VDataBarElement and then tested for VData. A replacement
        // of another type, or a hint that is no VHintPointer, leaves the slot empty instead of
        // pointing at the old node.
        auto* element = pointer ? static_cast<VDataBarElement*>(pointer->GetPointer()) : nullptr;
        Watch(*slot, dynamic_cast<VData*>(element));
      }
    }
    if (code == kCodeDestroyed && sender == mesh_data_) {
      SetMeshData(nullptr);
      // The scene is fetched while the picture still exists, so that the segment can be attached
      // to it again. shape_ stays on mesh; with mesh_data_ now null, CreateAppearance answers a
      // diamond.
      CS3dScene* scene = GetAppearanceScene();
      DropAppearance();
      if (scene) AttachToScene(scene);
    }
  }
  return VVisualS3d::Update(code, hint);
}

void VVisualS3dMKRSegment::DetachData() {
  VVisualS3d::DetachData();
  Watch(proximal_, nullptr);
  Watch(anterior_, nullptr);
  Watch(lateral_, nullptr);
}

// Builds the axes from two cross products and gives each the length r of P - O, which scales the
// picture to the segment. With O = (0,0,0), P = (0,0,2) and A = (1,0,0), n is (0,2,0) and r is 2,
// so y = (0,2,0), y x op = (4,0,0) and x = (2,0,0): x points to the anterior side, z to the
// proximal marker.
bool VVisualS3dMKRSegment::ComputePose(int32_t frame, C3Matrix& pose) const {
  C3Vector o;
  C3Vector p;
  C3Vector a;
  if (!s3d::VectorAt(GetData(), frame, o) || !s3d::VectorAt(proximal_, frame, p) ||
      !s3d::VectorAt(anterior_, frame, a))
    return false;
  const C3Vector op = s3d::Sub(p, o);
  const C3Vector oa = s3d::Sub(a, o);
  const C3Vector n = s3d::Cross(op, oa);
  // The lateral marker decides nothing but whether the frame has a pose.
  C3Vector l;
  if (lateral_) {
    if (!s3d::VectorAt(lateral_, frame, l)) return false;
  }
  const double r = s3d::Length(op);
  const C3Vector y = s3d::Mul(s3d::Normalised(n), r);
  const C3Vector x = s3d::Mul(s3d::Normalised(s3d::Cross(y, op)), r);
  pose = C3Matrix(x, y, op, o);
  // Refuses a matrix with a NaN or infinite entry, so that it never reaches the appearance. The
  // fourth column is not checked, as the values computed here fill the first three.
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      if (!std::isfinite(pose[row][column])) return false;
    }
  }
  return true;
}

// Asks for all four markers, the lateral one too, although it has no part in the axes. Null means
// there is nothing to draw; a shape outside the four known values also ends there.
std::unique_ptr<VAppearence> VVisualS3dMKRSegment::CreateAppearance() {
  if (!GetData() || !proximal_ || !anterior_ || !lateral_) return nullptr;
  const uint32_t colour = GetColour();
  switch (shape_) {
    case kShapeBox:
      return std::make_unique<VAppearenceOrthogonalBox>(colour);
    case kShapeDiamond:
      return std::make_unique<VAppearenceOrthogonalDiamond>(colour);
    case kShapeTruncatedCone:
      return std::make_unique<VAppearenceOrthogonalTruncatedCone>(colour);
    case kShapeMesh:
      if (mesh_data_ && mesh_data_->GetMesh())
        return std::make_unique<VAppearenceOrthogonalMesh>(colour, *mesh_data_->GetMesh());
      // The mesh is not bound or holds no geometry, so the diamond stands in and the segment stays
      // visible.
      return std::make_unique<VAppearenceOrthogonalDiamond>(colour);
    default:
      return nullptr;
  }
}

bool VVisualS3dMKRSegment::UpdateAppearance(VAppearence& appearance, int32_t frame) {
  // Starts from "not placed", so a missing marker, a foreign appearance type or a frame without a
  // pose leaves the segment unplaced. ApplyVisibility must come after the outcome is known and
  // runs on both paths.
  SetPlaced(false);
  C3Matrix pose;
  auto* orthogonal = dynamic_cast<VAppearenceOrthogonal*>(&appearance);
  if (proximal_ && anterior_ && orthogonal && ComputePose(frame, pose)) {
    orthogonal->SetTransform(pose);
    orthogonal->SetFrameIndex(frame);
    // While the camera follows this segment, its target is the pose's translation, which is the
    // origin marker's position at this frame.
    if (GetCameraVisual() == this) SetCameraTarget(VVector(pose.Translation()));
    SetPlaced(true);
  }
  ApplyVisibility();
  return IsPlaced();
}

void VVisualS3dMKRSegment::ShowTrajectory(CS3dScene* scene) {
  for (VData* marker : {GetData(), proximal_}) {
    if (!marker) continue;
    auto* trajectory = new VVisualS3dTrajectory(marker, 0);
    trajectory->SetColour(GetColour());
    // Attached only if this segment accepted the child and a scene was given. The Release below
    // gives up the creator's reference; an accepted trajectory lives on through its parent.
    if (AddChild(trajectory) && scene) trajectory->AttachToScene(scene);
    trajectory->Release();
  }
}

// Other shapes succeed at once and keep whatever mesh was bound before. For the mesh shape the old
// binding goes first, so each failure below leaves mesh_data_ null and never a mesh from an
// earlier name or file.
bool VVisualS3dMKRSegment::BindMesh(const C3Matrix& rotation) {
  if (shape_ != kShapeMesh) return true;
  SetMeshData(nullptr);
  auto* set = dynamic_cast<VVisualS3dMKRDisplaySet*>(GetParentVisual());
  if (mesh_name_.empty() || !set) return false;
  // The set's file name is copied into the segment and stays there, so Save writes it and a later
  // change of the set's file does not reach this segment through here.
  if (mesh_file_.empty()) mesh_file_ = set->GetMeshFile();
  VTreeNode* file = VDocumentDataServices::Get().GetMeshNode(mesh_file_);
  if (!file) return false;
  if (auto* mesh = dynamic_cast<VDataMesh*>(file->FindData(mesh_name_, false, true))) {
    SetMeshData(mesh);
    // The rotation is applied to the mesh data node itself, not to this segment's pose. Load
    // passes an identity matrix, so loading does not turn the mesh again.
    if (!rotation.IsIdentity()) mesh->UpdatePlacement(rotation);
  }
  return true;
}

int32_t VVisualS3dMKRSegment::SetStyle(int32_t shape, const C3Matrix& rotation) {
  // BindMesh looks at shape_, not at an argument, so it acts on the shape stored there at the
  // moment the callback runs.
  return ReplaceShape(shape_, shape, DrawModeOf, [&] { return BindMesh(rotation); });
}

VString VVisualS3dMKRSegment::GetInfoText() {
  std::string text = Text(ids::kSegmentName) + ": " + GetName() + "\r\n\r\n";
  if (VVisual* parent = GetParentVisual()) text += parent->GetInfoText().GetText();
  text += Text(ids::kSegmentMarkers) + ":\r\n";
  const std::pair<uint32_t, VData*> markers[] = {{ids::kSegmentOrigin, GetData()},
                                                 {ids::kSegmentProximal, proximal_},
                                                 {ids::kSegmentLateral, lateral_},
                                                 {ids::kSegmentAnterior, anterior_}};
  for (auto [label, marker] : markers) {
    if (marker) text += Text(label) + marker->GetName(false) + "\r\n";
  }
  C3Vector o;
  C3Vector p;
  C3Vector a;
  C3Vector l;
  const int32_t frame = GetFrame();
  // The axes are listed only if all four markers have a value at the current frame; otherwise the
  // text ends after the marker names.
  if (GetData() && proximal_ && anterior_ && lateral_ && s3d::VectorAt(GetData(), frame, o) &&
      s3d::VectorAt(proximal_, frame, p) && s3d::VectorAt(anterior_, frame, a) &&
      s3d::VectorAt(lateral_, frame, l)) {
    text += "\r\n" + Text(ids::kSegmentCoordinateSystem) + "\r\n";
    // These are the plain directions from the origin to the anterior, lateral and proximal
    // markers, scaled to unit length. They need not be at right angles and can differ from the x
    // and y rows of ComputePose.
    const std::pair<uint32_t, C3Vector> axes[] = {{ids::kSegmentXAxis, s3d::Sub(a, o)},
                                                  {ids::kSegmentYAxis, s3d::Sub(l, o)},
                                                  {ids::kSegmentZAxis, s3d::Sub(p, o)}};
    for (auto [label, axis] : axes) {
      text += Text(label) + VVector::FormatVector(s3d::Normalised(axis), true, "?") + "\r\n";
    }
  }
  return VString(text);
}

void VVisualS3dMKRSegment::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  VVisualS3d::AddContextMenuItems(menu, x, y);
  if (GetSelected()) s3d::AddSegmentMenuItems(menu);
}

int32_t VVisualS3dMKRSegment::OnCommand(uint32_t command, int32_t argument) {
  if (GetSelected()) {
    // With a marker missing, the command falls through to the base class. ShowAxes relies on this
    // test, as it uses the origin's data unchecked.
    if (command == ids::kSegmentShowAxes && GetData() && proximal_ && anterior_ && lateral_) {
      ShowAxes();
      return 1;
    }
    if (command == ids::kSegmentAppearance) {
      EditStyle();
      // The base class sees the command too, and the low bit is set in the answer whatever it
      // returns.
      return VVisualS3d::OnCommand(command, argument) | 1;
    }
  }
  return VVisualS3d::OnCommand(command, argument);
}

void VVisualS3dMKRSegment::EditStyle() {
  const std::optional<SSegmentAppearance> chosen =
      s3d::EditSegmentAppearance(shape_, mesh_file_, mesh_name_);
  if (!chosen) return;
  SetStyle(chosen->shape, chosen->rotation);
  GetRootS3d()->ApplyCurrentTime();
}

// Puts markers and sticks for the four points under the subject named by the trial's path, making
// that subject if the root has none. Nothing happens without a scene or an ancestor of the file
// type.
void VVisualS3dMKRSegment::ShowAxes() {
  CS3dScene* scene = GetAppearanceScene();
  VTreeNode* folder = GetData()->GetParent();
  VTreeNode* trial = folder ? folder->FindAncestorOfType(element_type::kFile) : nullptr;
  if (!scene || !trial) return;
  VVisualS3d* root = GetRootS3d();
  const std::string path = trial->GetPath(false, 0);
  auto* subject = dynamic_cast<VVisualS3dSubject*>(root->FindByName(&path));
  if (!subject) {
    subject = new VVisualS3dSubject(path);
    root->AddChild(subject);
    subject->Release();
    subject->AttachToScene(scene);
  }
  // The origin must have its parent and scene before the loop, because CreateStick adds each stick
  // to the origin's parent and takes the scene from the origin's appearance.
  auto* origin = new VVisualS3dMarker(GetData(), 0);
  subject->AddChild(origin);
  origin->AttachToScene(scene);
  const std::pair<VData*, uint32_t> ends[] = {
      {proximal_, 0x0000FF}, {anterior_, 0x00FF00}, {lateral_, 0xFF0000}};
  for (auto [data, colour] : ends) {
    auto* marker = new VVisualS3dMarker(data, 0);
    subject->AddChild(marker);
    marker->AttachToScene(scene);
    // The colour has to be set before CreateStick, which copies the other marker's colour to the
    // stick.
    marker->SetColour(colour);
    origin->CreateStick(*marker);
    marker->Release();
  }
  // Held until here because the loop calls CreateStick on it.
  origin->Release();
  subject->ApplyCurrentTime();
}

void VVisualS3dMKRSegment::Save(VObjectStreamer& stream) {
  stream.WriteByte(kMKRSegmentVersion);
  VVisualS3d::Save(stream);
  WriteDataReference(stream, proximal_);
  WriteDataReference(stream, anterior_);
  WriteDataReference(stream, lateral_);
  stream.WriteByte(static_cast<uint8_t>(shape_));
  stream.WriteString(mesh_name_);
  // Last because version 1 records end before it; Load reads it from version 2 on.
  stream.WriteString(mesh_file_);
}

void VVisualS3dMKRSegment::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kMKRSegmentVersion) stream.FailUnknownVersion(version);
  VVisualS3d::Load(stream);
  for (VData** slot : {&proximal_, &anterior_, &lateral_}) {
    auto* marker = dynamic_cast<VData*>(ReadDataReference(*slot, stream, IsRemoved()));
    if (marker != *slot) {
      Watch(*slot, marker);
      // The old picture was made for other markers, so it is dropped and not reused.
      DropAppearance();
    }
  }
  uint8_t shape = 0;
  stream.ReadByte(shape);
  stream.ReadString(mesh_name_);
  if (shape != shape_) {
    shape_ = shape;
    DropAppearance();
  }
  if (version >= 2) stream.ReadString(mesh_file_);
  // A version 1 record has no file name, so an empty mesh_file_ is filled from the parent set
  // here. The result is ignored: without a mesh the segment is drawn as a diamond.
  BindMesh(C3Matrix());
}

// ---------------------------------------------------------------- display set

VVisualS3dMKRDisplaySet::VVisualS3dMKRDisplaySet(VData* marker_set)
    : VVisualS3dDisplaySet(marker_set, 0) {
  // Set before BuildChildren, which hands this shape to each segment it makes.
  segment_shape_ = kSegmentDiamond;
  if (marker_set) {
    SetName(marker_set->GetName(false));
    BuildChildren();
  }
}

const std::string& VVisualS3dMKRDisplaySet::GetClassCode() const {
  static const std::string code = "DSP";
  return code;
}

bool VVisualS3dMKRDisplaySet::IsStyledSegment(VVisualS3d& child) const {
  return dynamic_cast<VVisualS3dMKRSegment*>(&child) != nullptr;
}

// Only adds children, so a caller that rebuilds must empty the set first, as Load does. The order,
// sticks and then segments with incomplete entries skipped, is also what old records count on,
// since they store settings by child index.
int32_t VVisualS3dMKRDisplaySet::BuildChildren() {
  auto* set = dynamic_cast<VDataTimeMKRDisplaySet*>(GetData());
  if (!set) return 0;
  std::vector<VData*> first;
  std::vector<VData*> second;
  set->GetStickTrajectories(first, second);
  for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
    if (!first[i] || !second[i]) continue;
    auto* stick = new VVisualS3dStick(first[i], second[i], 0);
    stick->SetStyle(stick_shape_);
    // Mode 0 takes the absolute thickness and mode 1 the relative one; with another mode the stick
    // keeps the thickness it was created with.
    if (stick_mode_ == 0 || stick_mode_ == 1)
      stick->SetThickness(stick_mode_,
                          stick_mode_ == 0 ? absolute_.GetValue() : relative_.GetValue());
    stick->SetLengthFraction(fraction_.GetValue());
    AddChild(stick);
    stick->Release();
  }
  std::vector<VData*> points[4];
  std::vector<std::string> names;
  set->GetSegmentTrajectories(points, names);
  // The four lists run parallel to names and are indexed by its length, so each must be at least
  // as long. They hold origin, proximal, anterior and lateral in that order. A null lateral marker
  // still gives a segment, but CreateAppearance makes no picture for it.
  for (size_t i = 0; i < names.size(); ++i) {
    if (!points[0][i] || !points[1][i] || !points[2][i]) continue;
    auto* segment =
        new VVisualS3dMKRSegment(points[0][i], points[1][i], points[2][i], points[3][i], names[i]);
    // The plain setter is enough here: there is no picture to replace yet, and binding a mesh
    // needs the parent that AddChild supplies.
    segment->SetStyleValue(segment_shape_);
    AddChild(segment);
    segment->Release();
  }
  return 0;
}

// Removes from the end, so the remaining children keep their indexes.
void VVisualS3dMKRDisplaySet::ReleaseChildren() {
  while (GetChildCount() > 0) RemoveChild(ChildAt(GetChildCount() - 1));
}

void VVisualS3dMKRDisplaySet::Save(VObjectStreamer& stream) {
  stream.WriteByte(kMKRDisplaySetVersion);
  WriteDataReference(stream, GetData());
  WriteStickSettings(stream);
  stream.WriteString(mesh_file_);
  stream.WriteByte(static_cast<uint8_t>(segment_shape_));
  VVisualS3d::Save(stream);
}

void VVisualS3dMKRDisplaySet::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kMKRDisplaySetVersion) stream.FailUnknownVersion(version);
  if (version <= 8) VVisual::Load(stream);
  auto* data = dynamic_cast<VData*>(ReadDataReference(GetData(), stream, false));
  // The children were built on the old data node, so they go with it.
  if (data != GetData()) {
    SetData(data);
    ReleaseChildren();
  }
  if (version == 8 || version == 9) ReadEventContextForSubject(stream);
  ReadStickSettings(stream);
  std::string mesh_file;
  if (version > 2) stream.ReadString(mesh_file);
  uint8_t shape = 0;
  stream.ReadByte(shape);
  // Records up to version 8 do not hold the children themselves. They are built anew from the
  // data, after the stick settings were read so that the new sticks receive them, and before
  // ReadChildSettings matches them by index.
  if (GetData() && version <= 8) {
    ReleaseChildren();
    BuildChildren();
  }
  SetSegmentStyle(shape, mesh_file);
  if (version <= 8) {
    ReadChildSettings(stream, version);
    int32_t camera = -1;
    stream.ReadLong(camera);
    ApplyCameraChildIndex(camera);
  }
  if (version == 6 || version == 7) ReadEventContextForSubject(stream);
  // From version 9 on the base record comes last; up to version 8 the plain visual record was
  // already read at the start.
  if (version >= 9) VVisualS3d::Load(stream);
  if (stream.IsDocumentStream()) {
    UpdateColours();
    GetRootS3d()->ApplyCurrentTime();
  }
}

// Each field is read whether or not a child exists, to keep the stream in step. A version 5
// record, for example, holds colour, removed flag, context flag and the grandchildren, but no draw
// mode, which needs a version above 6.
void VVisualS3dMKRDisplaySet::ReadChildSettings(VObjectStreamer& stream, uint8_t version) {
  int32_t count = 0;
  stream.ReadLong(count);
  for (int32_t i = 0; i < count; ++i) {
    // Settings of children this set no longer has are read and dropped.
    auto* child = dynamic_cast<VVisualS3d*>(ChildAt(i));
    uint32_t colour = 0;
    stream.ReadULong(colour);
    if (child) child->SetColour(colour);
    if (version > 3) {
      bool removed = false;
      stream.ReadBool(removed);
      if (child) child->SetRemovedFlag(removed);
    }
    if (version > 4) {
      bool context = false;
      stream.ReadBool(context);
      if (child) child->SetContextColour(context);
    }
    if (version > 6) {
      int32_t mode = 2;
      stream.ReadLong(mode);
      if (child) child->SetDrawMode(mode);
    }
    if (version <= 1) continue;
    if (child) {
      // The stored grandchildren replace those already there.
      while (child->GetChildCount() > 0)
        child->RemoveChild(child->ChildAt(child->GetChildCount() - 1));
    }
    int32_t grandchildren = 0;
    stream.ReadLong(grandchildren);
    for (int32_t k = 0; k < grandchildren; ++k) {
      std::string code;
      stream.ReadString(code);
      VVisual* made = VVisualRegistry::Instance().CreateVisual(code);
      auto* grandchild = dynamic_cast<VVisualS3d*>(made);
      if (!grandchild) {
        // A record of an unknown kind has no length to skip it by.
        if (made) made->Release();
        stream.FailWithText(
            resources::ids::kExceptionWrongDataType,
            LoadMessageText(resources::ids::kExceptionWrongDataType, {code, "VVisualS3d"}));
      }
      // Added before loading, so that the grandchild can reach its parent while it reads its
      // record. Without a child it is still loaded, to move past its bytes, and then released.
      if (child) child->AddChild(grandchild);
      grandchild->Load(stream);
      grandchild->Release();
    }
  }
}
