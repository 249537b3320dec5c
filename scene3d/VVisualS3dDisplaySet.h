#pragma once
// Display sets: 3-D visuals without a picture of their own that group the segments, markers and
// sticks of one subject and hold the display settings they share (stick shape, thickness and
// length fraction; segment shape and mesh file). A change of a setting goes to every child it
// concerns. The plain set is "SSP"; the character ("CHR") is the set of a kinematic model and
// builds its children from the model's folders.
//
// Record (version 4; versions 1 to 4 read): version byte, stick thickness mode and stick shape
// (bytes), absolute and relative stick thickness and length fraction (value records), mesh file
// (string), segment shape (byte), the index of the root's camera visual among the set's children
// (i32, -1 for none), then the base record. Version 1 has the base record first; version 3 has
// an event-context reference first, which goes to the subject the set belongs to.
//
// Older reports wrote the plain set as "DST" with the base record alone; the base reads those.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "datamodel/VDouble.h"
#include "scene3d/VVisualS3d.h"

class VDataCharacter;
class VDataSegment;
class VDataTimeMKRDisplaySet;

class VVisualS3dDisplaySet : public VVisualS3d {
 public:
  static constexpr uint8_t kDisplaySetVersion = 4;
  // The code older reports stored a plain set under.
  static constexpr const char* kLegacyCode = "DST";
  // A text to which every display set appends a blank and its data's name.
  static constexpr int32_t kPropertyDataNames = 36;
  // Stick shapes and thickness modes (the stick visual's styles).
  static constexpr int32_t kStickRod = 0;
  static constexpr int32_t kStickLine = 2;
  // Segment shapes (the segment visual's styles).
  static constexpr int32_t kSegmentBox = 0;
  static constexpr int32_t kSegmentDiamond = 1;
  static constexpr int32_t kSegmentMesh = 3;

  VVisualS3dDisplaySet(VData* data, uint32_t flags);

  VVisual* CreateNew() const override { return new VVisualS3dDisplaySet(nullptr, 0); }
  const std::string& GetClassCode() const override;
  int32_t GetProperty(int32_t code, VType& value) override;
  VString GetInfoText() override;
  // With the set or a child selected: the "Display Set" commands; then the base's.
  int32_t OnCommand(uint32_t command, int32_t argument) override;
  // The base's items; with the set or a child selected the "Display Set" pop-up and "Show
  // Angles", enabled with exactly two children selected.
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  // Builds the children from the data; nothing in the plain set. Answers whether it built.
  virtual int32_t BuildChildren() { return 0; }

  // Pushes what changed to the stick children and places them at the current time.
  void SetStickStyle(int32_t shape, int32_t mode, double absolute, double relative,
                     double fraction);
  // Gives the segment children the shape and the mesh file; a segment that cannot show the
  // shape keeps its own, which the set then keeps too.
  void SetSegmentStyle(int32_t shape, const std::string& mesh_file);
  // The appearance sheet (sticks and segments pages); its answers go to the two setters.
  void EditAppearance();

  int32_t GetStickMode() const { return stick_mode_; }
  int32_t GetStickShape() const { return stick_shape_; }
  double GetAbsoluteThickness() const { return absolute_.GetValue(); }
  double GetRelativeThickness() const { return relative_.GetValue(); }
  double GetLengthFraction() const { return fraction_.GetValue(); }
  int32_t GetSegmentShape() const { return segment_shape_; }
  const std::string& GetMeshFile() const { return mesh_file_; }
  // The data of the first two selected segment children in child order, the second's first;
  // false without two ("Show Angles" between them).
  bool GetSelectedSegmentPair(VData*& first, VData*& second);

 protected:
  ~VVisualS3dDisplaySet() override = default;

  // Whether a new stick shape of "line" leaves the thickness as it is (the marker-set twin
  // pushes the thickness with every new shape).
  virtual bool LineShapeKeepsThickness() const { return true; }
  // Whether the child is one of the segments this set styles.
  virtual bool IsStyledSegment(VVisualS3d& child) const;
  // The settings as the record stores them.
  void WriteStickSettings(VObjectStreamer& stream);
  void ReadStickSettings(VObjectStreamer& stream);
  // The index of the root's camera visual among the children; -1 when none of them.
  int32_t CameraChildIndex();
  // A child at the index carries the camera (target reset); other indices change nothing.
  void ApplyCameraChildIndex(int32_t index);
  // The event context a record names, handed to the subject the set belongs to.
  void ReadEventContextForSubject(VObjectStreamer& stream);

  int32_t stick_mode_ = 0;
  int32_t stick_shape_ = kStickRod;
  VDouble absolute_;
  VDouble relative_{0.3};
  VDouble fraction_{1.0};
  int32_t segment_shape_ = kSegmentBox;
  std::string mesh_file_;
};

// The set of a kinematic character: its children are the model's segments, the markers with a
// trajectory and the sticks between them.
class VVisualS3dCharacter : public VVisualS3dDisplaySet {
 public:
  VVisualS3dCharacter(VData* character, uint32_t flags);

  VVisual* CreateNew() const override { return new VVisualS3dCharacter(nullptr, 0); }
  const std::string& GetClassCode() const override;
  // Walks the segment folders below the character's folder, depth first: a segment visual per
  // segment, a marker visual per model marker with a trajectory, then the sticks of the model's
  // stick map whose markers both have one. Answers 0 without character data.
  int32_t BuildChildren() override;
  // The model was edited: the segments refit their shapes to the model, and what the model now
  // has that the set does not show yet (a segment, a marker with a trajectory, a stick) is
  // added with the set's settings and put in the scene the set's pictures are in.
  void UpdateFromModel();

 protected:
  ~VVisualS3dCharacter() override = default;

 private:
  // Adds the children of the model; with `only_new`, only those the set does not show yet.
  int32_t AddModelChildren(bool only_new);
};

// The workspace's visuals of the subject model, as the program's services make them:
// - a character in a plain group named after its folder's path, added to the parent;
// - a segment in its subject's character (made when the parent has none);
// - a marker set's display set, added to the parent.
// Each answers the visual added, or null when none was.
VVisual* MakeWorkspaceCharacterVisual(VDataCharacter& character, VVisual* parent);
VVisual* MakeWorkspaceSegmentVisual(VDataSegment& segment, VVisual* parent);
VVisual* MakeWorkspaceMarkerSetVisual(VDataTimeMKRDisplaySet& set, VVisual* parent);
// The first character visual observing the character re-reads the model.
void RefreshWorkspaceCharacterVisual(VDataCharacter& character);
