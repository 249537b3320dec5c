/*
 * Puts motion data into the 3-D workspace: markers, sticks, trajectories, segments, meshes and
 * triads are built as pictures, placed for a frame, coloured, edited and streamed here.
 * CreateAppearance makes the picture from the data and UpdateAppearance moves it, reading
 * positions through ValueAtFrame and VectorAt and reporting whether the frame could be shown. Data
 * beyond the one the base class holds is watched or observed separately, so DetachData and the
 * destructors let go of it as well. Colour changes on markers, sticks and segments are also
 * written to the kinematic model. Save and Load of a kind must keep the same field order, with a
 * version byte deciding which fields exist.
 */
#include "scene3d/VVisualS3dKinds.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VData.h"
#include "datamodel/VDataMesh.h"
#include "datamodel/VDataModelServices.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDocumentDataServices.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "datamodel/VHintPointer.h"
#include "datamodel/VMatrix.h"
#include "datamodel/VMesh.h"
#include "datamodel/VNoValue.h"
#include "datamodel/VString.h"
#include "datamodel/VTreeNode.h"
#include "datamodel/VTypeRegistry.h"
#include "datamodel/VVector.h"
#include "drawing/VVisualRegistry.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/DatamodelStrings.h"
#include "resources/strings/DisplaySetStrings.h"
#include "scene3d/CS3dNode.h"
#include "scene3d/CS3dScene.h"
#include "scene3d/S3dVectorMath.h"
#include "scene3d/VAppearence.h"
#include "scene3d/VAppearenceOrthogonal.h"
#include "scene3d/VAppearenceTwoEnded.h"
#include "scene3d/VVisualS3dSubject.h"
#include "scene3d/VisualS3dShared.h"
#include "scene3d/WorkspaceKindRegistry.h"
#include "subjectmodel/VDataSegment.h"
#include "subjectmodel/VKinematicCharacter.h"
#include "subjectmodel/VKinematicMarker.h"
#include "subjectmodel/VKinematicSegment.h"
#include "subjectmodel/VSubjectModelServices.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace s3d {

// Null data, a negative frame and a frame at or past the value count all give the registry's
// shared no-value object, so a caller tests IsSet instead of a pointer. With 10 values, frame 9 is
// read and frame 10 gives no value.
const VType& ValueAtFrame(const VData* data, int32_t frame, bool deviation) {
  const VType& none = VTypeRegistry::Instance().GetNoValue();
  if (!data || frame < 0 || frame >= data->GetValueCount()) return none;
  // A time series chooses between value and deviation by the flag; other data has a separate
  // method for each.
  if (auto* series = dynamic_cast<const VDataTimeSeries*>(data))
    return series->GetSample(frame, deviation);
  return deviation ? data->GetDeviationAt(frame) : data->GetValueAt(frame);
}

// Tells whether the frame holds a usable position. A missing value, an unset vector and a NaN or
// infinite coordinate all return false; in the last case out has already been written, so it may
// be used only after true.
bool VectorAt(const VData* data, int32_t frame, C3Vector& out) {
  const VType& value = ValueAtFrame(data, frame, false);
  if (!value.IsSet()) return false;
  const VVector vector = value.AsVVector();
  if (!vector.IsSet()) return false;
  out = vector.GetVector();
  return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

}  // namespace s3d

namespace {

using s3d::ValueAtFrame;
using s3d::VectorAt;

// A colour vector of the model (red, green, blue from 0 to 255) as a colour reference: each
// component truncated, its low eight bits taken.
uint32_t ColourOfVector(const VVector& rgb) {
  // The range test comes before the cast because converting a double that does not fit a 64-bit
  // integer is undefined. The low eight bits wrap instead of clamping: 255.9 gives 255, 300 gives
  // 44 and -1 gives 255.
  auto byte = [](double v) -> uint32_t {
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFFu;
  };
  // Red sits in the lowest byte: (255, 128, 0) becomes 0x0080FF.
  return byte(rgb.x) | (byte(rgb.y) << 8) | (byte(rgb.z) << 16);
}

// The inverse of ColourOfVector for whole components from 0 to 255: 0x0080FF gives (255, 128, 0).
// Bits above the lowest 24 are dropped.
VVector VectorOfColour(uint32_t colour) {
  return VVector(static_cast<double>(colour & 0xFF), static_cast<double>((colour >> 8) & 0xFF),
                 static_cast<double>((colour >> 16) & 0xFF));
}

// The model markers that follow the marker's data.
std::vector<VKinematicMarker*> ModelMarkersOf(const VData* data) {
  std::vector<VKinematicMarker*> markers;
  if (!data) return markers;
  // The position is the cursor of the walk over the dependents. The markers are gathered into a
  // list first, so callers change the models only after the walk has ended.
  VObservationNode::Position pos{};
  for (VObservationNode* node = data->GetFirstDependent(pos); node;
       node = data->GetNextDependent(pos)) {
    if (auto* marker = dynamic_cast<VKinematicMarker*>(node)) markers.push_back(marker);
  }
  return markers;
}

// The kinematic model of the subject the marker's trial belongs to: the last model data of the
// subject's first "Skeleton" folder.
VKinematicCharacter* CharacterOfMarker(const VData* marker) {
  // Climbs from the marker to its folder and on to the subject, then down to the skeleton. A
  // missing link at any step carries a null through to the end, and a model of another type also
  // ends as null through the cast.
  VTreeNode* folder = marker ? marker->GetParent() : nullptr;
  VTreeNode* subject = folder ? folder->FindSubjectNode(true) : nullptr;
  VTreeNode* skeleton = subject ? subject->FindNodeOfType(element_type::kSkeleton) : nullptr;
  VData* model = skeleton ? skeleton->FindDataOfType(element_type::kSkeleton) : nullptr;
  return dynamic_cast<VKinematicCharacter*>(model);
}

// The stick map's entry for the two markers, in either order; -1 when none.
int32_t StickEntry(const std::vector<VMarkerStick>& sticks, const std::string& start,
                   const std::string& end) {
  // The whole list is searched in the given order before the reversed order is tried, so an exact
  // match wins over an earlier reversed one. For A and B with the entries B-A, A-B the result is
  // 1, not 0.
  for (const auto& [first, second] : {std::pair{start, end}, std::pair{end, start}}) {
    for (size_t i = 0; i < sticks.size(); ++i) {
      if (sticks[i].marker1 == first && sticks[i].marker2 == second) return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// The position vector as the information texts show it: in millimetres, as text.
std::string MillimetreText(const VVector& vector) {
  // The unit is changed on a copy, which leaves the caller's vector as it was. If the unit manager
  // knows no "mm", the text keeps the vector's own unit.
  VVector shown(vector);
  if (VUnit* mm = VUnitManager::Instance().FindUnit("mm")) shown.SetUnit(mm);
  return shown.AsVString(true).GetText();
}

// Adds the path of a marker as a child in the owner's colour. Null data and data that is not a
// time series are skipped. Without a scene the child is added but not attached, which is how Load
// uses it. The creator's reference is released last, once the pointer is no longer needed.
void AddTrajectory(VVisualS3d& owner, VData* marker, CS3dScene* scene) {
  if (!dynamic_cast<VDataTimeSeries*>(marker)) return;
  auto* trajectory = new VVisualS3dTrajectory(marker, 0);
  trajectory->SetColour(owner.GetColour());
  if (owner.AddChild(trajectory) && scene) trajectory->AttachToScene(scene);
  trajectory->Release();
}

}  // namespace

// ---------------------------------------------------------------- marker

VVisualS3dMarker::VVisualS3dMarker(VData* marker, uint32_t flags) : VVisualS3d(marker, flags) {
  // Colour sources are applied from weak to strong: the base default, a preference other than 0,
  // then the model markers. The base class SetColour is named explicitly because this class's own
  // version would write the colour back into the models it is being read from.
  if (marker) SetName(marker->GetName(false));
  const int32_t preferred = VPreferences::Instance().marker_diameter;
  // The preference is in whole millimetres: 14 gives a diameter of 0.014. Zero or less keeps the
  // default.
  if (preferred > 0) diameter_ = preferred * 0.001;
  const uint32_t colour = VPreferences::Instance().marker_colour;
  if (colour != 0) VVisualS3d::SetColour(colour);
  // The model markers that follow this data colour it; the last one wins.
  for (VKinematicMarker* model : ModelMarkersOf(marker)) {
    VVector rgb;
    model->GetColour(rgb);
    VVisualS3d::SetColour(ColourOfVector(rgb));
  }
}

// Recolouring a marker also recolours the model markers that depend on its data, so a visual made
// later from the same data picks the colour up again in its constructor.
void VVisualS3dMarker::SetColour(uint32_t colour) {
  for (VKinematicMarker* model : ModelMarkersOf(GetData()))
    model->SetColour(VectorOfColour(colour));
  VVisualS3d::SetColour(colour);
}

VString VVisualS3dMarker::GetInfoText() {
  std::string text =
      plat::res::load_string(resources::ids::kMarkerName) + ": " + GetName() + "\r\n";
  VData* data = GetData();
  if (!data) return VString(text);
  text += data->GetDescription();
  // Live data is read at index 0, recorded data at the current frame. When there is no position
  // there, the text simply ends after the description.
  const VType& value = ValueAtFrame(data, IsRealTimeData() ? 0 : GetFrame(), false);
  if (value.IsSet()) {
    const VVector position = value.AsVVector();
    if (position.IsSet())
      text += plat::res::load_string(resources::ids::kMarkerValue) + MillimetreText(position);
  }
  return VString(text);
}

// The code is a function-local static because the caller receives a reference that must outlive
// the call.
const std::string& VVisualS3dMarker::GetClassCode() const {
  static const std::string code = "MKR";
  return code;
}

std::unique_ptr<VAppearence> VVisualS3dMarker::CreateAppearance() {
  if (!GetData()) return nullptr;
  return std::make_unique<VAppearenceMarker>(GetColour(), diameter_);
}

// The negated comparison rejects NaN together with zero and negative sizes; infinity needs its own
// test. A picture that exists is resized in place, otherwise CreateAppearance takes the stored
// diameter later.
void VVisualS3dMarker::SetDiameter(double diameter) {
  if (!(diameter > 0.0) || !std::isfinite(diameter)) return;
  diameter_ = diameter;
  if (auto* marker = dynamic_cast<VAppearenceMarker*>(GetAppearance()))
    marker->SetDiameter(diameter);
}

bool VVisualS3dMarker::UpdateAppearance(VAppearence& appearance, int32_t frame) {
  // Both flags are cleared before anything can return, so a frame without a value never leaves the
  // previous frame's position available through GetDrawnPosition.
  SetPlaced(false);
  has_drawn_ = false;
  if (!GetData()) return false;
  C3Vector value;
  if (!VectorAt(GetData(), frame, value)) {
    ApplyVisibility();
    return false;
  }
  if (auto* marker = dynamic_cast<VAppearenceMarker*>(&appearance)) {
    // The offset gathered by MoveBy is added only to the drawn position; the data itself stays
    // unchanged.
    drawn_ = s3d::Add(value, offset_);
    has_drawn_ = true;
    marker->SetPosition(drawn_.x, drawn_.y, drawn_.z);
    // The camera target is the data's own position, without the offset.
    if (GetCameraVisual() == this) SetCameraTarget(VVector(value));
    SetPlaced(true);
  }
  ApplyVisibility();
  return IsPlaced();
}

// Answers with the position last drawn, offset included. On false the argument is left untouched.
bool VVisualS3dMarker::GetDrawnPosition(C3Vector& position) const {
  if (!has_drawn_) return false;
  position = drawn_;
  return true;
}

void VVisualS3dMarker::ShowTrajectory(CS3dScene* scene) { AddTrajectory(*this, GetData(), scene); }

// Takes millimetres and adds to the offset already there: two calls with dx = 10 give an offset of
// 0.02 in x. Save stores the offset, so the shift survives with the document.
void VVisualS3dMarker::MoveBy(double dx, double dy, double dz) {
  if (!GetData()) return;
  offset_ = s3d::Add(offset_, C3Vector(dx * 0.001, dy * 0.001, dz * 0.001));
  Refresh();
}

void VVisualS3dMarker::Save(VObjectStreamer& stream) {
  // The field order from here on is the one Load reads; a new field needs a higher version and a
  // matching test there.
  stream.WriteByte(kMarkerVersion);
  VVisualS3d::Save(stream);
  stream.WriteDouble(diameter_);
  stream.WriteDouble(offset_.x);
  stream.WriteDouble(offset_.y);
  stream.WriteDouble(offset_.z);
  // This is the definition flag that Load reads from version 5 on. False means that no node
  // reference follows.
  stream.WriteBool(false);
}

void VVisualS3dMarker::Load(VObjectStreamer& stream) {
  constexpr uint16_t kFirstBuildWithMarkerRecord = 33;
  // Records of builds before 33 have no version byte and consist of the base record alone. Reading
  // a version from them would consume the first byte of that record.
  if (stream.GetBuildNumber() < kFirstBuildWithMarkerRecord) {
    VVisualS3d::Load(stream);
    return;
  }
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version < 1 || version > kMarkerVersion) stream.FailUnknownVersion(version);
  VVisualS3d::Load(stream);
  // Only version 1 stored a trajectory flag. The path is added as a child without a scene, since
  // attaching is left for later.
  if (version == 1) {
    bool trajectory = false;
    stream.ReadBool(trajectory);
    if (trajectory) ShowTrajectory(nullptr);
  }
  // The value is read into a local first, so a zero, negative or non-finite size in the stream
  // leaves the current diameter in place.
  if (version >= 3) {
    double diameter = diameter_;
    stream.ReadDouble(diameter);
    if (diameter > 0.0 && std::isfinite(diameter)) diameter_ = diameter;
  }
  // Reset before the version test, so that a record older than version 4 gives no offset instead
  // of keeping the one this visual had.
  offset_ = C3Vector();
  if (version >= 4) {
    stream.ReadDouble(offset_.x);
    stream.ReadDouble(offset_.y);
    stream.ReadDouble(offset_.z);
  }
  if (version >= 5) {
    // When the flag is set, the reference is read only to move the stream past it, and the result
    // is dropped.
    bool definition = false;
    stream.ReadBool(definition);
    // A definition node belongs to live marker sets, which this build does not store.
    if (definition) VVisualS3d::ReadDataReference(nullptr, stream, true);
  }
  // A picture that already exists is not rebuilt by Load, so it has to be given the new size here.
  if (auto* marker = dynamic_cast<VAppearenceMarker*>(GetAppearance()))
    marker->SetDiameter(diameter_);
}

// ---------------------------------------------------------------- stick

VVisualS3dStick::VVisualS3dStick(VData* marker_a, VData* marker_b, uint32_t flags)
    : VVisualS3d(marker_a, flags) {
  // The first marker is the base class's data; the second is kept here through Watch and has to be
  // replaced or cleared through Watch too.
  Watch(second_, marker_b);
  const uint32_t colour = VPreferences::Instance().stick_colour;
  if (colour != 0) VVisualS3d::SetColour(colour);
  // The character's stick map colours the pair when it names it.
  if (VKinematicCharacter* character =
          marker_a && marker_b ? CharacterOfMarker(marker_a) : nullptr) {
    // An entry in the stick map overrides the preference colour set above. The base class
    // SetColour is used so that reading the map does not write to it.
    const std::vector<VMarkerStick> sticks = character->GetSticks();
    const int32_t entry = StickEntry(sticks, marker_a->GetName(false), marker_b->GetName(false));
    if (entry >= 0)
      VVisualS3d::SetColour(ColourOfVector(sticks[static_cast<size_t>(entry)].colour));
  }
  // Solid stick styles use draw mode 4; SetStyle changes it to 0 for the plain line.
  SetDrawMode(4);
}

// Stores the colour in the character's stick map as well, but only when the map already names the
// pair. No entry is added, so a stick unknown to the model keeps its colour in the visual alone.
void VVisualS3dStick::SetColour(uint32_t colour) {
  if (VKinematicCharacter* character =
          GetData() && second_ ? CharacterOfMarker(GetData()) : nullptr) {
    std::vector<VMarkerStick> sticks = character->GetSticks();
    const int32_t entry = StickEntry(sticks, GetData()->GetName(false), second_->GetName(false));
    if (entry >= 0) {
      // The list is a local copy, so the change reaches the character only through SetSticks.
      sticks[static_cast<size_t>(entry)].colour = VectorOfColour(colour);
      character->SetSticks(sticks);
    }
  }
  VVisualS3d::SetColour(colour);
}

VString VVisualS3dStick::GetInfoText() {
  VData* start = GetData();
  // A stick that lacks either marker has no text at all.
  if (!start || !second_) return VString();
  std::string text = plat::res::load_string(resources::ids::kStickStartMarker) + ": " +
                     start->GetName(false) + "\r\n" +
                     plat::res::load_string(resources::ids::kStickEndMarker) + ": " +
                     second_->GetName(false) + "\r\n";
  const int32_t frame = IsRealTimeData() ? 0 : GetFrame();
  const VVector a = ValueAtFrame(start, frame, false).AsVVector();
  const VVector b = ValueAtFrame(second_, frame, false).AsVVector();
  if (a.IsSet() && b.IsSet()) {
    // The length is shown as the difference vector from start to end, labelled with the start
    // marker's unit, so both markers are expected to use the same unit. MillimetreText then
    // converts it.
    const VVector length(s3d::Sub(b.GetVector(), a.GetVector()), a.GetUnit());
    text += plat::res::load_string(resources::ids::kStickLength) + MillimetreText(length);
  }
  return VString(text);
}

const std::string& VVisualS3dStick::GetClassCode() const {
  static const std::string code = "STK";
  return code;
}

// Sticks are equal only when the base class agrees and both hold the same second marker object;
// the test compares pointers, not names.
bool VVisualS3dStick::IsEqual(VVisualS3d& other) {
  auto* stick = dynamic_cast<VVisualS3dStick*>(&other);
  return stick && VVisualS3d::IsEqual(other) && stick->second_ == second_;
}

// The thickness mode picks which of the two stored thicknesses applies: 0 the absolute one, 1 the
// relative one. A higher mode or a style above 2 gives no picture.
std::unique_ptr<VAppearence> VVisualS3dStick::CreateAppearance() {
  if (!GetData()) return nullptr;
  const bool relative = thickness_mode_ == 1;
  if (thickness_mode_ > 1) return nullptr;
  const double thickness =
      relative ? relative_thickness_.GetValue() : absolute_thickness_.GetValue();
  const double fraction = length_fraction_.GetValue();
  switch (style_) {
    case 0:
      return std::make_unique<VAppearenceRod>(GetColour(), relative, fraction, thickness);
    case 1:
      return std::make_unique<VAppearenceBlobbyStick>(GetColour(), relative, fraction, thickness);
    case 2:
      // The line style has a fixed thickness of 0.001 and does not use the stored thickness.
      return std::make_unique<VAppearenceLine>(GetColour(), relative, fraction, 0.001);
    default:
      return nullptr;
  }
}

bool VVisualS3dStick::UpdateAppearance(VAppearence& appearance, int32_t frame) {
  SetPlaced(false);
  C3Vector a;
  C3Vector b;
  // Both ends must have a position at this frame. A gap in either marker leaves the stick
  // unplaced, since one end cannot define it.
  if (GetData() && second_ && VectorAt(GetData(), frame, a) && VectorAt(second_, frame, b)) {
    if (auto* two_ended = dynamic_cast<VAppearenceTwoEnded*>(&appearance)) {
      two_ended->SetEnds(a, b);
      // The camera follows the middle of the stick: ends at x = 0 and x = 0.4 give a target at x =
      // 0.2.
      if (GetCameraVisual() == this) SetCameraTarget(VVector(s3d::Mul(s3d::Add(a, b), 0.5)));
      SetPlaced(true);
    }
  }
  ApplyVisibility();
  return IsPlaced();
}

// Adds one path for each end; an end that is missing or is not a time series is skipped by
// AddTrajectory.
void VVisualS3dStick::ShowTrajectory(CS3dScene* scene) {
  AddTrajectory(*this, GetData(), scene);
  AddTrajectory(*this, second_, scene);
}

// The base class lets go of the first marker only, so the second must be cleared here or the stick
// would go on watching it.
void VVisualS3dStick::DetachData() {
  VVisualS3d::DetachData();
  Watch(second_, nullptr);
}

void VVisualS3dStick::SetStyle(int32_t style) {
  // A style outside 0 to 2 is ignored, and choosing the current style again avoids a needless
  // rebuild.
  if (style < 0 || style > 2 || style == style_) return;
  style_ = static_cast<uint8_t>(style);
  SetDrawMode(style == 2 ? 0 : 4);
  if (!GetAppearance()) return;
  // Each style is a different appearance class, so the picture is replaced and not adjusted. The
  // scene is fetched first because it is asked of the appearance that is about to be dropped.
  CS3dScene* scene = GetAppearanceScene();
  DropAppearance();
  if (scene) AttachToScene(scene);
}

// Absolute and relative thickness are remembered separately, so switching the mode does not lose
// the other value. The sign is discarded: -0.02 is stored as 0.02. Modes other than 0 and 1 change
// nothing.
void VVisualS3dStick::SetThickness(int32_t mode, double value) {
  if (mode != 0 && mode != 1) return;
  thickness_mode_ = static_cast<uint8_t>(mode);
  (mode == 0 ? absolute_thickness_ : relative_thickness_).SetValue(std::fabs(value));
  if (auto* two_ended = dynamic_cast<VAppearenceTwoEnded*>(GetAppearance()))
    two_ended->SetThickness(mode == 1, std::fabs(value));
}

// The sign is discarded here as well. An existing picture takes the fraction at once, a later one
// reads it in CreateAppearance.
void VVisualS3dStick::SetLengthFraction(double value) {
  length_fraction_.SetValue(std::fabs(value));
  if (auto* two_ended = dynamic_cast<VAppearenceTwoEnded*>(GetAppearance()))
    two_ended->SetLengthFraction(std::fabs(value));
}

void VVisualS3dStick::Save(VObjectStreamer& stream) {
  stream.WriteByte(kStickVersion);
  VVisualS3d::Save(stream);
  // Writes the second marker, or the path kept in awaited_second_path_ when the marker was not
  // found on loading, so that saving does not lose the link.
  WriteAwaitedReference(stream, second_, awaited_second_path_);
  stream.WriteValue(absolute_thickness_);
  stream.WriteValue(relative_thickness_);
  stream.WriteValue(length_fraction_);
  stream.WriteByte(thickness_mode_);
  stream.WriteByte(style_);
}

void VVisualS3dStick::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kStickVersion) stream.FailUnknownVersion(version);
  VVisualS3d::Load(stream);
  std::string path;
  // The path is returned along with the object. If the marker cannot be resolved, the path is kept
  // as awaited; once it is resolved the awaited path is emptied.
  auto* end = dynamic_cast<VData*>(ReadDataReference(second_, stream, IsRemoved(), path));
  if (end != second_) Watch(second_, end);
  awaited_second_path_ = end != nullptr ? std::string() : path;
  stream.ReadValue(absolute_thickness_);
  stream.ReadValue(relative_thickness_);
  stream.ReadValue(length_fraction_);
  uint8_t mode = 0;
  uint8_t style = 0;
  stream.ReadByte(mode);
  stream.ReadByte(style);
  // Only modes 0 and 1 have a thickness to go with them, so a higher one is reported as a stream
  // failure before it is stored.
  if (mode > 1) stream.Fail(52402);
  thickness_mode_ = mode;
  // After a change of style the old picture is dropped and the next one reads all settings on
  // creation. With the same style the picture stays and takes the loaded thickness and fraction
  // below, except for the line, whose thickness is fixed.
  if (style != style_) {
    style_ = style;
    DropAppearance();
  }
  if (auto* two_ended = dynamic_cast<VAppearenceTwoEnded*>(GetAppearance());
      two_ended && style_ != 2) {
    two_ended->SetThickness(
        mode == 1, mode == 1 ? relative_thickness_.GetValue() : absolute_thickness_.GetValue());
    two_ended->SetLengthFraction(length_fraction_.GetValue());
  }
}

// ---------------------------------------------------------------- trajectory

const std::string& VVisualS3dTrajectory::GetClassCode() const {
  static const std::string code = "TRJ";
  return code;
}

// Needs a time series, since the picture is made from all of its frames at once. Changes to the
// data after that do not reach it until the appearance is built again.
std::unique_ptr<VAppearence> VVisualS3dTrajectory::CreateAppearance() {
  auto* series = dynamic_cast<VDataTimeSeries*>(GetData());
  if (!series) return nullptr;
  std::vector<C3Vector> points;
  const int32_t count = series->GetValueCount();
  // The count is held at zero or above before the cast, because a negative number would turn into
  // a huge size.
  points.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int32_t frame = 0; frame < count; ++frame) {
    C3Vector point;
    // Frames without a usable position add no point, so their neighbours follow each other in the
    // list: five frames with frame 2 missing give four points.
    if (VectorAt(series, frame, point)) points.push_back(point);
  }
  auto appearance = std::make_unique<VAppearenceTrajectory>(GetColour(), points);
  // The path is left out of picking.
  if (CS3dNode* node = appearance->GetNode()) node->SetPickable(false, -1);
  // The tube shows the whole path: it is placed once, whatever the time.
  SetPlaced(true);
  return appearance;
}

// The check mark goes on the trajectory command only while the parent is selected, because the
// parent is what the path was shown for.
void VVisualS3dTrajectory::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  VVisual* parent = GetParentVisual();
  if (parent && parent->GetSelected())
    menu.check(kCommandShowTrajectory, plat::menu::kByCommand | plat::menu::kChecked);
  VVisualS3d::AddContextMenuItems(menu, x, y);
}

void VVisualS3dTrajectory::Save(VObjectStreamer& stream) {
  stream.WriteByte(kTrajectoryVersion);
  VVisualS3d::Save(stream);
}

void VVisualS3dTrajectory::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  // Only one version of this record exists, so any other number fails before the base record is
  // read.
  if (version != kTrajectoryVersion) stream.FailUnknownVersion(version);
  VVisualS3d::Load(stream);
}

// ---------------------------------------------------------------- segment

namespace {

VKinematicSegment* KinematicOf(VData* data) { return dynamic_cast<VKinematicSegment*>(data); }

// Scales the upper three rows only. The translation row is left to FitInto, which works out its
// own shift.
void ScaleColumns(C3Matrix& m, const C3Vector& s) {
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) m[row][column] *= s[column];
  }
}

// size(to) / size(from) per axis; 1 on an axis where `from` has no size.
C3Vector SizeRatio(const C3Vector& to_min, const C3Vector& to_max, const C3Vector& from_min,
                   const C3Vector& from_max) {
  // Starts from 1 so that a flat or inverted source axis stays unscaled. The division may yield
  // infinity or NaN, which the test after it rejects. A source of length 0.2 and a target of
  // length 0.4 give 2.
  C3Vector s(1, 1, 1);
  for (int i = 0; i < 3; ++i) {
    const double from = from_max[i] - from_min[i];
    const double ratio = (to_max[i] - to_min[i]) / from;
    if (from > 1e-12 && std::isfinite(ratio)) s[i] = ratio;
  }
  return s;
}

// Fits the box `from` into the box `to`: the columns scaled, the corner moved.
void FitInto(C3Matrix& m, const C3Vector& to_min, const C3Vector& to_max, const C3Vector& from_min,
             const C3Vector& from_max) {
  // Scales about zero, then shifts so that the lower corners meet. Starting from identity, fitting
  // -1..1 into 0..4 gives a factor of 2 and a shift of 0 - (-1 * 2) = 2, so -1 lands on 0 and 1 on
  // 4.
  const C3Vector s = SizeRatio(to_min, to_max, from_min, from_max);
  ScaleColumns(m, s);
  for (int i = 0; i < 3; ++i) m.Translation()[i] += to_min[i] - from_min[i] * s[i];
}

}  // namespace

void s3d::AddSegmentMenuItems(plat::menu::Menu& menu) {
  namespace mf = plat::menu;
  namespace ids = resources::ids;
  const std::pair<uint32_t, uint32_t> items[] = {
      {ids::kSegmentShowAxes, ids::kSegmentShowAxesText},
      {ids::kSegmentAppearance, ids::kSegmentAppearance}};
  for (auto [command, text] : items) {
    // An item that is already in the menu is enabled where it stands, so calling this for several
    // selected segments does not produce duplicates.
    if (mf::Menu::Location at = menu.find(command)) {
      at.menu->enable(at.position, mf::kByPosition | mf::kEnabled);
    } else {
      menu.append(mf::kString, command, plat::res::load_string(text));
    }
  }
}

VVisualS3dSegment::VVisualS3dSegment(VData* segment, uint32_t flags, const std::string& name)
    : VVisualS3d(segment, flags), mesh_name_(name) {
  adjust_.SetIdentity();
  mesh_fit_.SetIdentity();
  const std::string data_name = segment ? segment->GetName(false) : std::string();
  // The mesh name stands in when there is no data or the data has no name.
  SetName(data_name.empty() ? name : data_name);
  const uint32_t preferred = VPreferences::Instance().bone_segment_colour;
  uint32_t colour = preferred != 0 ? preferred : kDefaultSegmentColour;
  if (VKinematicSegment* model = KinematicOf(segment)) {
    // A model coloured before the preference was read is black: the default shows instead.
    VVector own(0.0, 0.0, 0.0);
    model->GetColour(own);
    const uint32_t model_colour = ColourOfVector(own);
    // Black from the model counts as a real colour only when a preference is set. With preference
    // 0 and model colour 0 the default stays; with a preference set, a black model shows black.
    if (model_colour != 0 || preferred != 0) colour = model_colour;
  }
  VVisualS3d::SetColour(colour);
}

// Ends the observation of the mesh, which would otherwise notify a visual that no longer exists.
VVisualS3dSegment::~VVisualS3dSegment() { SetMeshData(nullptr); }

const std::string& VVisualS3dSegment::GetClassCode() const {
  static const std::string code = "SEG";
  return code;
}

// Keeps observation and pointer in step: the old mesh is released before the new one is observed.
// Changing mesh_data_ directly would leave the visual observing the wrong node. Null stops
// observing.
void VVisualS3dSegment::SetMeshData(VDataMesh* mesh) {
  if (mesh_data_ == mesh) return;
  if (mesh_data_) StopObserving(mesh_data_);
  mesh_data_ = mesh;
  if (mesh_data_) Observe(mesh_data_);
}

int VVisualS3dSegment::Update(int code, VHint* hint) {
  constexpr int kCodeDestroyed = 0;
  if (code == kCodeDestroyed && hint && mesh_data_ && hint->GetSender() == mesh_data_) {
    // The picture copied the mesh; a new one shows the segment without it.
    SetMeshData(nullptr);
    CS3dScene* scene = GetAppearanceScene();
    DropAppearance();
    if (scene) AttachToScene(scene);
  }
  return VVisualS3d::Update(code, hint);
}

// The model segment receives the colour too, which is where the constructor of a later visual
// reads it from.
void VVisualS3dSegment::SetColour(uint32_t colour) {
  if (VKinematicSegment* model = KinematicOf(GetData()))
    model->SetColour(VVector(static_cast<double>(colour & 0xFF),
                             static_cast<double>((colour >> 8) & 0xFF),
                             static_cast<double>((colour >> 16) & 0xFF)));
  VVisualS3d::SetColour(colour);
}

VString VVisualS3dSegment::GetInfoText() {
  std::string text = plat::res::load_string(resources::ids::kSegmentName) + ": " +
                     (GetData() ? GetData()->GetName(false) : GetName()) + "\r\n\r\n";
  // The parent's text is appended, so the user sees which subject or set the segment belongs to.
  if (VVisual* parent = GetParentVisual()) text += parent->GetInfoText().GetText();
  return VString(text);
}

void VVisualS3dSegment::AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) {
  VVisualS3d::AddContextMenuItems(menu, x, y);
  if (GetSelected()) s3d::AddSegmentMenuItems(menu);
}

int32_t VVisualS3dSegment::OnCommand(uint32_t command, int32_t argument) {
  // The segment commands act only on a selected segment. The base class still receives the
  // command, and bit 0 of the result is set to mark it as handled.
  if (GetSelected()) {
    if (command == resources::ids::kSegmentAppearance) {
      EditStyle();
      return VVisualS3d::OnCommand(command, argument) | 1;
    }
    if (command == resources::ids::kSegmentShowAxes) {
      ShowAxes();
      return VVisualS3d::OnCommand(command, argument) | 1;
    }
  }
  return VVisualS3d::OnCommand(command, argument);
}

std::optional<SSegmentAppearance> s3d::EditSegmentAppearance(int32_t shape, std::string& mesh_file,
                                                             std::string& mesh_name) {
  SSegmentAppearance settings;
  settings.shape = shape;
  settings.mesh_file = mesh_file;
  settings.mesh_name = mesh_name;
  // The two strings are both input and output. They are overwritten only when the edit was
  // accepted, so a cancelled one leaves the caller's names as they were.
  if (!VSubjectModelServices::Get().EditSegmentAppearance(settings)) return std::nullopt;
  mesh_file = settings.mesh_file;
  mesh_name = settings.mesh_name;
  return settings;
}

void VVisualS3dSegment::EditStyle() {
  // The new file and mesh names are already in the members when SetStyle runs. This order matters
  // because SetStyle binds the mesh by those names.
  const std::optional<SSegmentAppearance> chosen =
      s3d::EditSegmentAppearance(style_, mesh_file_, mesh_name_);
  if (!chosen) return;
  SetStyle(chosen->shape, chosen->rotation);
  RefreshTree();
}

// Adds the segment's origin and axis points as marker visuals beside the segment and joins each
// axis point to the origin with a stick. Without segment data, a parent, a scene or an origin
// marker nothing is added.
void VVisualS3dSegment::ShowAxes() {
  auto* segment = dynamic_cast<VDataSegment*>(GetData());
  VVisual* parent = GetParentVisual();
  CS3dScene* scene = GetAppearanceScene();
  if (!segment || !parent || !scene) return;
  const uint32_t flags = static_cast<uint32_t>(segment->GetSubKind());
  // Colours carry red in the low byte, so A is red, L green and P blue.
  const std::pair<VDataSegment::EMarker, uint32_t> axes[] = {{VDataSegment::kMarkerA, 0x0000FF},
                                                             {VDataSegment::kMarkerL, 0x00FF00},
                                                             {VDataSegment::kMarkerP, 0xFF0000}};
  VData* origin_data = segment->GetMarker(VDataSegment::kMarkerO);
  if (!origin_data) return;
  auto* origin = new VVisualS3dMarker(origin_data, flags);
  // This reference and the one from creation are given back by the two releases after the loop,
  // when the origin has been used for the last stick.
  origin->AddRef();
  if (parent->AddChild(origin)) origin->AttachToScene(scene);
  for (auto [slot, colour] : axes) {
    VData* point = segment->GetMarker(slot);
    if (!point) continue;
    auto* marker = new VVisualS3dMarker(point, flags);
    if (parent->AddChild(marker)) {
      marker->AttachToScene(scene);
      // This is the marker's own SetColour, so model markers that depend on the point take the
      // axis colour as well.
      marker->SetColour(colour);
      origin->CreateStick(*marker);
    }
    marker->Release();
  }
  origin->Release();
  origin->Release();
  RefreshTree();
}

// Shows the paths of the O and P markers only. Unlike the marker and stick versions, it does
// nothing without a scene.
void VVisualS3dSegment::ShowTrajectory(CS3dScene* scene) {
  auto* segment = dynamic_cast<VDataSegment*>(GetData());
  if (!scene || !segment) return;
  AddTrajectory(*this, segment->GetMarker(VDataSegment::kMarkerO), scene);
  AddTrajectory(*this, segment->GetMarker(VDataSegment::kMarkerP), scene);
}

void VVisualS3dSegment::DetachData() {
  VVisualS3d::DetachData();
  SetMeshData(nullptr);
}

// Gives bounds that can be drawn, or false. NaN, infinity or a maximum below its minimum on one
// axis rejects the box. A flat box such as (0,0,0) to (1,1,0) passes, a single point does not. The
// arguments may have been written even on false.
bool VVisualS3dSegment::ReadModelBounds(C3Vector& minimum, C3Vector& maximum) const {
  VKinematicSegment* model = KinematicOf(GetData());
  if (!model) return false;
  VVector low;
  VVector high;
  model->GetBounds(low, high);
  minimum = low.GetVector();
  maximum = high.GetVector();
  // A box of no extent (a live segment without a model box) draws nothing.
  bool extent = false;
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(minimum[i]) || !std::isfinite(maximum[i]) || maximum[i] < minimum[i])
      return false;
    extent = extent || maximum[i] > minimum[i];
  }
  return extent;
}

void VVisualS3dSegment::WriteModelBounds() {
  VKinematicSegment* model = KinematicOf(GetData());
  if (!model || !has_bounds_) return;
  VVector low;
  VVector high;
  // The current bounds are read only for their units, so that the new numbers are stored under the
  // units the model already uses.
  model->GetBounds(low, high);
  model->SetBounds(VVector(bounds_min_, low.GetUnit()), VVector(bounds_max_, high.GetUnit()));
}

// Works out how the mesh's own box is scaled and moved onto the model's bounds. The result is
// combined with what mesh_fit_ holds, so callers reset it to identity first. A mesh without a box
// changes nothing.
void VVisualS3dSegment::FitMesh(const C3Vector& minimum, const C3Vector& maximum) {
  if (!mesh_data_ || !mesh_data_->GetMesh()) return;
  const VBoundingBox& box = mesh_data_->GetMesh()->GetBoundingBox();
  if (!box.IsSet()) return;
  FitInto(mesh_fit_, minimum, maximum, box.Minimum(), box.Maximum());
}

std::unique_ptr<VAppearence> VVisualS3dSegment::CreateAppearance() {
  if (!GetData()) return nullptr;
  // The new shape is built at the bounds read below, so adjustments that belonged to the previous
  // picture must not be applied to it again.
  adjust_.SetIdentity();
  mesh_fit_.SetIdentity();
  C3Vector low;
  C3Vector high;
  has_bounds_ = ReadModelBounds(low, high);
  if (has_bounds_) {
    bounds_min_ = low;
    bounds_max_ = high;
    FitMesh(low, high);
  }
  const uint32_t colour = GetColour();
  switch (style_) {
    case kStyleBox:
      if (has_bounds_)
        return std::make_unique<VAppearenceOrthogonalBoundingBox>(low.x, low.y, low.z, high.x,
                                                                  high.y, high.z, colour);
      return std::make_unique<VAppearenceOrthogonalBox>(colour);
    case kStyleDiamond:
      return std::make_unique<VAppearenceOrthogonalDiamond>(colour);
    case kStyleTruncatedCone:
      return std::make_unique<VAppearenceOrthogonalTruncatedCone>(colour);
    case kStyleMesh:
      // Until a mesh has been bound, the mesh style shows the diamond.
      if (mesh_data_ && mesh_data_->GetMesh())
        return std::make_unique<VAppearenceOrthogonalMesh>(colour, *mesh_data_->GetMesh());
      return std::make_unique<VAppearenceOrthogonalDiamond>(colour);
    default:
      return nullptr;
  }
}

bool VVisualS3dSegment::UpdateAppearance(VAppearence& appearance, int32_t frame) {
  SetPlaced(false);
  if (!GetData()) return false;
  C3Matrix pose;
  pose.SetIdentity();
  bool posed = false;
  if (IsRealTimeData()) {
    // Live segments carry their position as the value and a rotation vector as deviation.
    const VType& value = ValueAtFrame(GetData(), frame, false);
    if (value.IsSet()) {
      const C3Vector rotation = ValueAtFrame(GetData(), frame, true).AsVVector().GetVector();
      const double angle = rotation.Length();
      // The rotation vector's length is the angle and its direction the axis: (0, 0, 0.5) turns by
      // 0.5 about z. Close to zero there is no usable direction, so the identity stays. The
      // translation is set afterwards because assigning the matrix would overwrite it.
      if (angle > 1e-6 && std::isfinite(angle)) pose = C3Matrix(angle, rotation);
      pose.Translation() = value.AsVVector().GetVector();
      posed = true;
    }
  } else {
    // A model segment computes its pose at any frame its trajectories hold; other series only
    // at the frames they store.
    const bool computed = dynamic_cast<VDataSegment*>(GetData()) != nullptr;
    // Computed segments are not checked against the value count, only for a negative frame;
    // ValueAtFrame would refuse frames past the stored ones.
    const VType& value = computed ? (frame >= 0 ? GetData()->GetValueAt(frame)
                                                : VTypeRegistry::Instance().GetNoValue())
                                  : ValueAtFrame(GetData(), frame, false);
    if (value.IsSet()) {
      pose = value.AsVMatrix().GetMatrix();
      posed = true;
    }
  }
  if (posed) {
    if (auto* orthogonal = dynamic_cast<VAppearenceOrthogonal*>(&appearance)) {
      // A mesh with model bounds is fitted by mesh_fit_, while a box, or a mesh without bounds,
      // uses adjust_. The diamond and the cone take the plain pose, so moving or resizing does not
      // alter their transform.
      const C3Matrix& before = style_ == kStyleMesh && has_bounds_ ? mesh_fit_ : adjust_;
      orthogonal->SetTransform(style_ == kStyleBox || style_ == kStyleMesh ? pose * before : pose);
      orthogonal->SetFrameIndex(frame);
      if (GetCameraVisual() == this) SetCameraTarget(VVector(pose.Translation()));
      SetPlaced(true);
    }
  }
  ApplyVisibility();
  return IsPlaced();
}

// Turns a growth in millimetres into a factor for each axis, relative to the length of that row of
// the adjustment. Length 1 and 50 mm give 1 + 0.05 / 1 = 1.05; length 2 gives 1.025. A row of
// almost no length keeps 1, which avoids dividing by zero.
C3Vector VVisualS3dSegment::ResizeFactors(const C3Matrix& adjust, const C3Vector& millimetres) {
  C3Vector factors(1, 1, 1);
  for (int i = 0; i < 3; ++i) {
    const double length = adjust[i].Length();
    if (length > 1e-12 && std::isfinite(length)) factors[i] = 1 + millimetres[i] * 0.001 / length;
  }
  return factors;
}

// Redraws through the root and not just this visual, so that visuals depending on the segment are
// placed again too. Live data announces a move; recorded data has its current time set again.
void VVisualS3dSegment::RefreshTree() {
  VVisualS3d* root = GetRootS3d();
  if (IsRealTimeData()) {
    root->SetProperty(kPropertyRealTimeMoved, VVector(C3Vector()));
  } else {
    root->SetProperty(kPropertyTime, VDouble(GetSharedTime()));
  }
}

void VVisualS3dSegment::MoveBy(const C3Vector& millimetres) {
  const C3Vector d = s3d::Mul(millimetres, 0.001);
  // Both matrices are moved because the style decides which of them UpdateAppearance uses. The
  // bounds move along and go back to the model, so the model's box stays where the picture is.
  adjust_.Translation() = s3d::Add(adjust_.Translation(), d);
  mesh_fit_.Translation() = s3d::Add(mesh_fit_.Translation(), d);
  if (has_bounds_) {
    bounds_min_ = s3d::Add(bounds_min_, d);
    bounds_max_ = s3d::Add(bounds_max_, d);
    WriteModelBounds();
  }
  RefreshTree();
}

void VVisualS3dSegment::RotateBy(const C3Vector& degrees) {
  constexpr double kRadiansPerDegree = 0.017453292519444445;
  const C3Vector axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Turns are applied about x, then y, then z. Rotations do not commute, so 90 degrees about x and
  // y in the other order would end in a different pose. Axes with a zero angle are skipped.
  for (int i = 0; i < 3; ++i) {
    if (degrees[i] != 0.0) adjust_.Rotate(degrees[i] * kRadiansPerDegree, axes[i]);
  }
  RefreshTree();
}

void VVisualS3dSegment::ResizeBy(const C3Vector& millimetres) {
  // The factors are taken before the loop, since the loop changes the matrix they are measured
  // from.
  const C3Vector factors = ResizeFactors(adjust_, millimetres);
  for (C3Matrix* m : {&adjust_, &mesh_fit_}) {
    // Row 3, the translation, is scaled with the rest, so the shape grows about the origin. The
    // bounds use the same factors: 1.05 turns -0.1..0.1 into -0.105..0.105.
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 3; ++column) (*m)[row][column] *= factors[column];
    }
  }
  if (has_bounds_) {
    for (int i = 0; i < 3; ++i) {
      bounds_min_[i] *= factors[i];
      bounds_max_[i] *= factors[i];
    }
    WriteModelBounds();
  }
  RefreshTree();
}

// Takes over changed model bounds without rebuilding the picture. Both matrices restart at
// identity, because FitInto and FitMesh add to what they are given.
void VVisualS3dSegment::UpdateBounds() {
  if (!GetData()) return;
  mesh_fit_.SetIdentity();
  adjust_.SetIdentity();
  C3Vector low;
  C3Vector high;
  if (ReadModelBounds(low, high)) {
    // The box was built for the old bounds: the adjustment carries it onto the new ones.
    if (has_bounds_) FitInto(adjust_, low, high, bounds_min_, bounds_max_);
    has_bounds_ = true;
    // The old bounds are overwritten only after FitInto has used them as its source box.
    bounds_min_ = low;
    bounds_max_ = high;
    FitMesh(low, high);
  } else {
    has_bounds_ = false;
  }
  BindMesh(C3Matrix());
}

// Finds the mesh by name in its file and starts observing it. Other styles need none and succeed
// at once. The old mesh is dropped first, so a failure leaves no mesh and not an outdated one. A
// display set as parent and a mesh name are required.
bool VVisualS3dSegment::BindMesh(const C3Matrix& rotation) {
  if (style_ != kStyleMesh) return true;
  SetMeshData(nullptr);
  auto* set = dynamic_cast<VVisualS3dDisplaySet*>(GetParentVisual());
  if (mesh_name_.empty() || !set) return false;
  // An empty file name takes the display set's file and keeps it, so Save writes the resolved
  // name.
  if (mesh_file_.empty()) mesh_file_ = set->GetMeshFile();
  VTreeNode* file = VDocumentDataServices::Get().GetMeshNode(mesh_file_);
  if (!file) return false;
  auto* mesh = dynamic_cast<VDataMesh*>(file->FindData(mesh_name_, false, true));
  if (!mesh) return false;
  SetMeshData(mesh);
  // The rotation is applied to the document's mesh node, not to a copy held by this visual.
  if (!rotation.IsIdentity()) mesh->UpdatePlacement(rotation);
  return true;
}

// Boxes and diamonds answer 2, cones and meshes 4. The last callback binds the mesh; BindMesh
// looks at style_, so it has an effect only once the mesh style is stored there.
int32_t VVisualS3dSegment::SetStyle(int32_t style, const C3Matrix& rotation) {
  return ReplaceShape(
      style_, style,
      [](int32_t shape) { return shape == kStyleBox || shape == kStyleDiamond ? 2 : 4; },
      [&] { return BindMesh(rotation); });
}

void VVisualS3dSegment::Save(VObjectStreamer& stream) {
  stream.WriteByte(kSegmentVersion);
  VVisualS3d::Save(stream);
  auto* segment = dynamic_cast<VDataSegment*>(GetData());
  // The flag tells Load whether a path follows. Data that is not a model segment is written as
  // absent.
  stream.WriteBool(segment != nullptr);
  if (segment) stream.WriteString(segment->GetPath(false, stream.GetPathStyle()));
  stream.WriteByte(static_cast<uint8_t>(style_));
  stream.WriteString(mesh_name_);
  for (int row = 0; row < 4; ++row) {
    // Twelve numbers are stored: three rows of axes and the translation. Bounds and mesh fit are
    // not, as they are worked out again from the model and the mesh.
    for (int column = 0; column < 3; ++column) stream.WriteDouble(adjust_[row][column]);
  }
  stream.WriteString(mesh_file_);
}

void VVisualS3dSegment::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  // The fields differ by version: a data path from 4, an unused number and reference up to 2, the
  // adjustment from 2, a mesh file from 5. Version 2 therefore has both the unused pair and the
  // adjustment.
  if (version < 1 || version > kSegmentVersion) stream.FailUnknownVersion(version);
  VVisualS3d::Load(stream);
  if (version >= 4) {
    bool present = false;
    stream.ReadBool(present);
    if (present) {
      std::string path;
      stream.ReadString(path);
      auto* current = dynamic_cast<VDataSegment*>(GetData());
      // The same path keeps data and picture. Another path is looked up, and if nothing is found
      // the segment is left without data; either way the old picture no longer fits.
      if (!current || current->GetPath(false, stream.GetPathStyle()) != path) {
        auto* found =
            dynamic_cast<VDataSegment*>(VDataModelServices::Get().FindApplicationData(path));
        SetData(found);
        DropAppearance();
      }
    }
  }
  if (GetData()) SetName(GetData()->GetName(false));
  uint8_t style = 0;
  stream.ReadByte(style);
  if (style != style_) {
    style_ = style;
    DropAppearance();
  }
  stream.ReadString(mesh_name_);
  if (version <= 2) {
    double unused = 0.0;
    // Both old fields are read only so that the stream stands at the next one.
    stream.ReadDouble(unused);
    ReadDataReference(nullptr, stream, true);
  }
  if (version >= 2) {
    C3Matrix adjust;
    // All twelve numbers are read even after a bad one, to keep the stream in step. A single NaN
    // or infinity rejects the whole matrix, since part of one would distort the shape.
    bool finite = true;
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 3; ++column) {
        stream.ReadDouble(adjust[row][column]);
        finite = finite && std::isfinite(adjust[row][column]);
      }
    }
    if (finite) adjust_ = adjust;
  }
  if (version >= 5) stream.ReadString(mesh_file_);
  // Comes last because it needs the style, mesh name and file name read above.
  BindMesh(C3Matrix());
}

// ---------------------------------------------------------------- mesh

VVisualS3dMesh::VVisualS3dMesh(VDataMesh* mesh) : VVisualS3d(nullptr, 0) {
  // The base class gets no data; the mesh is held and observed here, which is why loading,
  // comparing and detaching handle it separately.
  SetMeshData(mesh);
  SetDrawMode(4);
}

VVisualS3dMesh::~VVisualS3dMesh() { SetMeshData(nullptr); }

const std::string& VVisualS3dMesh::GetClassCode() const {
  static const std::string code = "MSH";
  return code;
}

// The only way mesh_ is changed, so that the node being observed is always the one held.
void VVisualS3dMesh::SetMeshData(VDataMesh* mesh) {
  if (mesh_ == mesh) return;
  if (mesh_) StopObserving(mesh_);
  mesh_ = mesh;
  if (mesh_) Observe(mesh_);
}

int VVisualS3dMesh::Update(int code, VHint* hint) {
  constexpr int kCodeDestroyed = 0;
  if (code == kCodeDestroyed && hint && mesh_ && hint->GetSender() == mesh_) {
    // The appearance holds its own copy of the mesh, but shows a node that is gone.
    SetMeshData(nullptr);
    DropAppearance();
  } else if (code == kCodeReplaced && hint && mesh_ && hint->GetSender() == mesh_) {
    // The mesh file imported again: the new mesh of the name is drawn.
    auto* pointer = dynamic_cast<VHintPointer*>(hint);
    // The hint carries an untyped pointer that must come from a VData. If the hint is of another
    // kind or the data is no mesh, the visual ends up without one.
    SetMeshData(pointer ? dynamic_cast<VDataMesh*>(static_cast<VData*>(pointer->GetPointer()))
                        : nullptr);
    ShowReplacedData();
  }
  return VVisualS3d::Update(code, hint);
}

// The mesh has to be compared here, because the base class was given no data to tell two meshes
// apart.
bool VVisualS3dMesh::IsEqual(VVisualS3d& other) {
  auto* mesh = dynamic_cast<VVisualS3dMesh*>(&other);
  return mesh && mesh->mesh_ == mesh_ && VVisualS3d::IsEqual(other);
}

std::unique_ptr<VAppearence> VVisualS3dMesh::CreateAppearance() {
  if (!mesh_ || !mesh_->GetMesh()) return nullptr;
  auto appearance = std::make_unique<VAppearenceOrthogonalMesh>(GetColour(), *mesh_->GetMesh());
  // The mesh has no position per frame, so it counts as placed from the moment it is built.
  SetPlaced(true);
  return appearance;
}

void VVisualS3dMesh::DetachData() {
  VVisualS3d::DetachData();
  SetMeshData(nullptr);
}

void VVisualS3dMesh::Save(VObjectStreamer& stream) {
  stream.WriteByte(kMeshVersion);
  VVisualS3d::Save(stream);
  // Writes the mesh reference or, if the mesh is still missing, the path it is awaited under.
  WriteAwaitedReference(stream, mesh_, awaited_mesh_path_);
}

void VVisualS3dMesh::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kMeshVersion) stream.FailUnknownVersion(version);
  VVisualS3d::Load(stream);
  std::string path;
  auto* mesh = dynamic_cast<VDataMesh*>(ReadDataReference(mesh_, stream, false, path));
  // A mesh whose file could not be read this time is awaited under its path: the next save
  // keeps it, and the report draws it again once the file is back.
  awaited_mesh_path_ = mesh != nullptr ? std::string() : path;
  // The picture is dropped only when the mesh differs, so loading the same state again does not
  // rebuild it.
  if (mesh != mesh_) {
    SetMeshData(mesh);
    DropAppearance();
  }
}

bool VVisualS3dMesh::IsAwaitingData() const {
  return !awaited_mesh_path_.empty() || VVisualS3d::IsAwaitingData();
}

// Tries once more to find a mesh that was missing on loading. True means that this call has taken
// it; with a mesh already present, no awaited path or another failed search, nothing changes.
bool VVisualS3dMesh::TakeAwaitedOwnData(bool /*data_taken*/) {
  if (mesh_ != nullptr || awaited_mesh_path_.empty()) return false;
  auto* mesh =
      dynamic_cast<VDataMesh*>(VDataModelServices::Get().FindApplicationData(awaited_mesh_path_));
  if (mesh == nullptr) return false;
  awaited_mesh_path_.clear();
  SetMeshData(mesh);
  return true;
}

VVisual* MakeWorkspaceMeshVisual(VDataMesh& mesh, VVisual* parent) {
  if (!parent || !mesh.GetMesh()) return nullptr;
  auto* visual = new VVisualS3dMesh(&mesh);
  visual->SetName(mesh.GetName(false));
  // The extra reference keeps the visual usable after AddChild, whose result and the parent are
  // both checked. The two releases then give back this reference and the creator's, so the
  // returned pointer is the parent's and the caller must not release it.
  visual->AddRef();
  const bool adopted = parent->AddChild(visual) != 0 && visual->GetParentVisual() == parent;
  visual->Release();
  visual->Release();
  return adopted ? visual : nullptr;
}

// ---------------------------------------------------------------- the registry

// ---------------------------------------------------------------- triad

VVisualS3dTriad::VVisualS3dTriad(VData* first, VData* second, VData* third, double width,
                                 uint32_t flags)
    : VVisualS3d(first, flags), width_(width) {
  // The first marker belongs to the base class and the other two to this class, which watches them
  // itself.
  Watch(second_, second);
  Watch(third_, third);
  const uint32_t colour = VPreferences::Instance().stick_colour;
  SetColour(colour != 0 ? colour : 0x3FA14);
  SetDrawMode(2);
}

const std::string& VVisualS3dTriad::GetClassCode() const {
  static const std::string code = "TRD";
  return code;
}

// The markers are compared place by place, so the same second and third marker in swapped order
// make a different triad.
bool VVisualS3dTriad::IsEqual(VVisualS3d& other) {
  auto* triad = dynamic_cast<VVisualS3dTriad*>(&other);
  return triad && VVisualS3d::IsEqual(other) && triad->second_ == second_ &&
         triad->third_ == third_;
}

std::unique_ptr<VAppearence> VVisualS3dTriad::CreateAppearance() {
  // A plate needs three corners, so one missing marker means no picture.
  if (!GetData() || !second_ || !third_) return nullptr;
  return std::make_unique<VAppearenceTriad>(GetColour(), width_);
}

bool VVisualS3dTriad::UpdateAppearance(VAppearence& appearance, int32_t frame) {
  SetPlaced(false);
  C3Vector a;
  C3Vector b;
  C3Vector c;
  auto* triad = dynamic_cast<VAppearenceTriad*>(&appearance);
  // One corner without a position at this frame leaves the whole plate unplaced.
  if (triad && VectorAt(GetData(), frame, a) && VectorAt(second_, frame, b) &&
      VectorAt(third_, frame, c)) {
    triad->SetPoints(a, b, c);
    if (GetCameraVisual() == this) {
      // The camera target is the mean of the corners: (0,0,0), (0.3,0,0) and (0,0.3,0) give
      // (0.1,0.1,0).
      const C3Vector sum = s3d::Add(s3d::Add(a, b), c);
      SetCameraTarget(VVector(s3d::Mul(sum, 0.3333333333333333)));
    }
    SetPlaced(true);
  }
  ApplyVisibility();
  return IsPlaced();
}

// Adds the markers that exist to the list without clearing it, so the caller can gather from
// several visuals.
void VVisualS3dTriad::CollectData(std::vector<VData*>& list) {
  for (VData* data : {GetData(), second_, third_}) {
    if (data) list.push_back(data);
  }
}

int32_t VVisualS3dTriad::OnCommand(uint32_t command, int32_t argument) {
  constexpr uint32_t kCommandSetWidth = 33279;
  if (command == kCommandSetWidth && GetSelected()) {
    // The argument is in millimetres and its sign is dropped: 20 and -20 both give 0.02.
    width_ = std::fabs(argument * 0.001);
    // The plate's thickness is fixed when it is built: a new one takes the width.
    if (GetAppearance()) {
      CS3dScene* scene = GetAppearanceScene();
      DropAppearance();
      if (scene) AttachToScene(scene);
    }
    // A rebuilt plate has no corners yet; applying the current time sets them.
    ApplyCurrentTime();
  }
  return VVisualS3d::OnCommand(command, argument);
}

// The base class clears only the first marker, so the two watched here are cleared as well.
void VVisualS3dTriad::DetachData() {
  VVisualS3d::DetachData();
  Watch(second_, nullptr);
  Watch(third_, nullptr);
}

void VVisualS3dTriad::Save(VObjectStreamer& stream) {
  stream.WriteByte(kTriadVersion);
  VVisualS3d::Save(stream);
  // The second marker goes before the third, and Load reads the references in that order. Paths
  // that are still awaited are written in place of missing markers.
  WriteAwaitedReference(stream, second_, awaited_second_path_);
  WriteAwaitedReference(stream, third_, awaited_third_path_);
  stream.WriteDouble(width_);
}

void VVisualS3dTriad::Load(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kTriadVersion) stream.FailUnknownVersion(version);
  VVisualS3d::Load(stream);
  std::string second_path;
  std::string third_path;
  auto* second = dynamic_cast<VData*>(ReadDataReference(second_, stream, IsRemoved(), second_path));
  auto* third = dynamic_cast<VData*>(ReadDataReference(third_, stream, IsRemoved(), third_path));
  // The comparison must come before the Watch calls, which replace the members it looks at.
  if (second != second_ || third != third_) DropAppearance();
  Watch(second_, second);
  Watch(third_, third);
  awaited_second_path_ = second != nullptr ? std::string() : second_path;
  awaited_third_path_ = third != nullptr ? std::string() : third_path;
  // A negative or non-finite width in the stream is ignored and the current one kept; zero is
  // accepted.
  double width = width_;
  stream.ReadDouble(width);
  if (std::isfinite(width) && width >= 0.0) width_ = width;
}

// Registers a factory for each kind under its number. The factories make visuals without data,
// which Load can then fill. Changing a number would change which kind it creates.
void RegisterWorkspaceVisualKinds() {
  // The places of the 3-D kinds (24 to 44) are the registry's fixed order.
  VVisualRegistry::RegisterKind(24,
                                [] { return static_cast<VVisual*>(new VVisualS3d(nullptr, 0)); });
  VVisualRegistry::RegisterKind(
      25, [] { return static_cast<VVisual*>(new VVisualS3dMarker(nullptr, 0)); });
  VVisualRegistry::RegisterKind(
      30, [] { return static_cast<VVisual*>(new VVisualS3dStick(nullptr, nullptr, 0)); });
  VVisualRegistry::RegisterKind(31,
                                [] { return static_cast<VVisual*>(new VVisualS3dMesh(nullptr)); });
  VVisualRegistry::RegisterKind(
      35, [] { return static_cast<VVisual*>(new VVisualS3dTrajectory(nullptr, 0)); });
  VVisualRegistry::RegisterKind(
      36, [] { return static_cast<VVisual*>(new VVisualS3dSubject(std::string())); });
  VVisualRegistry::RegisterKind(
      37, [] { return static_cast<VVisual*>(new VVisualS3dSegment(nullptr, 0, std::string())); });
  VVisualRegistry::RegisterKind(39, [] {
    return static_cast<VVisual*>(
        new VVisualS3dTriad(nullptr, nullptr, nullptr, VVisualS3dTriad::kDefaultWidth, 0));
  });
  RegisterForceAndModelVisualKinds();
  RegisterDisplaySetVisualKinds();
}

// Accepts only data whose unit measures length, since other vectors, such as forces, have no place
// in space. Data without a unit is refused too. The returned pointer belongs to the parent, as
// with the mesh visual, and null means that the parent did not take it.
VVisual* MakeWorkspaceMarkerVisual(VData& marker, VVisual* parent) {
  const VUnit* unit = marker.GetUnit();
  if (!parent || !unit ||
      !unit->IsQuantity(plat::res::load_string(resources::ids::kQuantityLength)))
    return nullptr;
  auto* visual = new VVisualS3dMarker(&marker, 0);
  visual->AddRef();
  const bool adopted = parent->AddChild(visual) != 0 && visual->GetParentVisual() == parent;
  visual->Release();
  visual->Release();
  return adopted ? visual : nullptr;
}
