#pragma once
// The workspace's picture of a marker set read from an MKR file: a display set ("DSP") over the
// set's data node whose children are the sticks between labelled markers and the set's segments
// ("MSG"). A marker-set segment has no model: its pose is rebuilt every frame from its origin,
// proximal and anterior markers (the lateral marker only has to be valid), and it is drawn as a
// box, a diamond, a truncated cone or a mesh of an OBJ file, all as long as the segment.
//
// Records:
// - segment, version 2 (1 and 2 read): version byte, the base record, the proximal, anterior and
//   lateral markers' data references, shape (byte), mesh name (string), mesh file (string,
//   version 2);
// - display set, version 10 (1 to 10 read): version byte, the marker set's data reference,
//   stick thickness mode and shape (bytes), absolute and relative thickness and length fraction
//   (value records), mesh file (string), segment shape (byte), then the base record. Versions up
//   to 8 start with the plain visual record and keep per-child settings after the segment shape;
//   versions 6 to 9 carry an event-context reference, which goes to the set's subject.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "foundation/C3Matrix.h"
#include "foundation/C3Vector.h"
#include "scene3d/VVisualS3dDisplaySet.h"

class VDataMesh;
class VDataTimeMKRDisplaySet;

class VVisualS3dMKRSegment : public VVisualS3d {
 public:
  static constexpr uint8_t kMKRSegmentVersion = 2;
  static constexpr int32_t kShapeBox = 0;
  static constexpr int32_t kShapeDiamond = 1;
  static constexpr int32_t kShapeTruncatedCone = 2;
  static constexpr int32_t kShapeMesh = 3;

  // The origin marker is the observed data; the name is the segment's and its mesh's.
  VVisualS3dMKRSegment(VData* origin, VData* proximal, VData* anterior, VData* lateral,
                       const std::string& name);

  VVisual* CreateNew() const override {
    return new VVisualS3dMKRSegment(nullptr, nullptr, nullptr, nullptr, {});
  }
  const std::string& GetClassCode() const override;
  // A marker that goes is dropped; a replaced one is followed.
  int Update(int code, VHint* hint) override;
  VString GetInfoText() override;
  // Selected: "Show Axes" (markers and sticks of the four points in the trial's subject) and
  // "Appearence Settings..." (the segment dialog).
  int32_t OnCommand(uint32_t command, int32_t argument) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  // Trajectories of the origin and the proximal markers.
  void ShowTrajectory(CS3dScene* scene) override;
  bool IsSegmentKind() const override { return true; }
  std::unique_ptr<VAppearence> CreateAppearance() override;
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;
  bool CanTrace() const override { return true; }
  bool CanShowTrajectory() const override { return true; }
  bool CanTrackSegment() const override { return true; }
  uint32_t GetKindNameId() const override { return 57705; }
  void DetachData() override;

  void SetMeshFile(const std::string& file) { mesh_file_ = file; }
  const std::string& GetMeshFile() const { return mesh_file_; }
  const std::string& GetMeshName() const { return mesh_name_; }
  VDataMesh* GetMeshData() const { return mesh_data_; }
  int32_t GetShape() const { return shape_; }
  // The shape without rebuilding the picture.
  void SetStyleValue(int32_t shape) { shape_ = shape; }
  // Shows the shape; one that cannot be shown leaves the old. Answers the shape in force.
  int32_t SetStyle(int32_t shape, const C3Matrix& rotation);
  // Binds the mesh of the shape "Mesh" (the parent set's mesh file when the segment names
  // none); false without a mesh name, a marker-set parent or a readable file. A mesh the file
  // does not hold still succeeds: the segment shows a diamond.
  bool BindMesh(const C3Matrix& rotation);

  VData* GetProximal() const { return proximal_; }
  VData* GetAnterior() const { return anterior_; }
  VData* GetLateral() const { return lateral_; }
  // The segment's transform at the frame: rows x, y and P - O, translation O, every axis as long
  // as P - O; false without the origin, proximal and anterior values or a valid lateral point.
  bool ComputePose(int32_t frame, C3Matrix& pose) const;

 protected:
  ~VVisualS3dMKRSegment() override;

 private:
  void SetMeshData(VDataMesh* mesh);
  void ShowAxes();
  void EditStyle();

  VData* proximal_ = nullptr;
  VData* anterior_ = nullptr;
  VData* lateral_ = nullptr;
  std::string mesh_file_;
  std::string mesh_name_;
  VDataMesh* mesh_data_ = nullptr;
  int32_t shape_ = kShapeDiamond;
};

class VVisualS3dMKRDisplaySet : public VVisualS3dDisplaySet {
 public:
  static constexpr uint8_t kMKRDisplaySetVersion = 10;

  // With data, the children are built from it.
  explicit VVisualS3dMKRDisplaySet(VData* marker_set);

  VVisual* CreateNew() const override { return new VVisualS3dMKRDisplaySet(nullptr); }
  const std::string& GetClassCode() const override;
  // A stick per stick pair of the marker set, then a segment per segment whose first three
  // markers are there. Answers 0.
  int32_t BuildChildren() override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  ~VVisualS3dMKRDisplaySet() override = default;
  bool LineShapeKeepsThickness() const override { return false; }
  bool IsStyledSegment(VVisualS3d& child) const override;

 private:
  void ReleaseChildren();
  void ReadChildSettings(VObjectStreamer& stream, uint8_t version);
};
