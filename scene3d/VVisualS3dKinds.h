#pragma once
// The 3-D visuals of points and the lines between them: the marker (a ball at the marker's
// position), the stick (a rod, blobby stick or line between two markers), the trajectory (a
// tube along the whole path of a marker) and the segment (a body segment drawn as a box at its
// pose).
//
// Records:
// - marker, version 5: version byte, the base record, diameter (double), offset x, y, z (three
//   doubles), definition present (bool, always false here);
// - stick, version 1: version byte, the base record, the end marker's data reference, absolute
//   thickness, relative thickness and length fraction (double value records), thickness mode
//   and style (bytes);
// - trajectory, version 1: version byte, the base record;
// - segment, version 5 (1 to 5 read): version byte, the base record, the segment node's path
//   (present flag and path, from version 4), style (byte), mesh name (string), an unused double
//   and data reference (versions 1 and 2), the user's adjustment (twelve doubles, from version
//   2), the mesh file (string, version 5).
//
// User-interface thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/VDouble.h"
#include "foundation/C3Matrix.h"
#include "foundation/C3Vector.h"
#include "scene3d/VVisualS3d.h"
#include "scene3d/VVisualS3dDisplaySet.h"

class VDataMesh;
class VVisualS3dStick;

class VVisualS3dMarker : public VVisualS3d {
 public:
  static constexpr uint8_t kMarkerVersion = 5;
  static constexpr double kDefaultDiameter = 0.015;

  VVisualS3dMarker(VData* marker, uint32_t flags);

  VVisual* CreateNew() const override { return new VVisualS3dMarker(nullptr, 0); }
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57700; }
  bool CanShowTrajectory() const override { return true; }
  std::unique_ptr<VAppearence> CreateAppearance() override;
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;
  void ShowTrajectory(CS3dScene* scene) override;
  void MoveBy(double dx, double dy, double dz) override;
  void CollectData(std::vector<VData*>& list) override;
  // The colour goes to the model markers that follow this marker's data as well.
  void SetColour(uint32_t colour) override;
  // The marker's name, its data's description and its position at the shown frame (mm).
  VString GetInfoText() override;
  // Selected: "Set Marker Diameter" (millimetres) and "Set Percent" (first percentage in the
  // low 16 bits, second in the high ones, tenths of a percent). "Set Mass" carries a value that
  // a command's integer cannot: the workspace gives it to each selected marker (SetMass).
  int32_t OnCommand(uint32_t command, int32_t argument) override;
  // Selected: the measuring and construction items, growing with the markers selected.
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  // A percent marker (a dual one with the third and fourth) between this marker's data and the
  // second's, in the first one's folder, shown beside this marker; null when the markers'
  // live-data kinds differ or nothing could be made.
  VVisualS3dMarker* CreateVirtualPoint(VVisualS3dMarker* second, VVisualS3dMarker* third,
                                       VVisualS3dMarker* fourth, const std::string& name,
                                       int16_t percent1, int16_t percent2);
  // A stick from this marker to the other, beside this marker; null when refused.
  VVisualS3dStick* CreateStick(VVisualS3dMarker& other);
  // The marker's share of its folder's marker-based centre of mass (a trajectory's only).
  void SetMass(const VDouble& mass);
  // Diameter in metres (its size); whether the marker has a picture.
  bool SetSize(double diameter);

  double GetDiameter() const { return diameter_; }
  void SetDiameter(double diameter);
  const C3Vector& GetOffset() const { return offset_; }
  // The marker's position at the frame as drawn (the offset included); false when unset.
  bool GetDrawnPosition(C3Vector& position) const;

 protected:
  ~VVisualS3dMarker() override = default;

 private:
  double diameter_ = kDefaultDiameter;
  C3Vector offset_;
  C3Vector drawn_;
  bool has_drawn_ = false;
};

class VVisualS3dStick : public VVisualS3d {
 public:
  static constexpr uint8_t kStickVersion = 1;

  VVisualS3dStick(VData* marker_a, VData* marker_b, uint32_t flags);

  VVisual* CreateNew() const override { return new VVisualS3dStick(nullptr, nullptr, 0); }
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57704; }
  bool CanShowTrajectory() const override { return true; }
  bool CanTrace() const override { return true; }
  bool IsEqual(VVisualS3d& other) override;
  std::unique_ptr<VAppearence> CreateAppearance() override;
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;
  void ShowTrajectory(CS3dScene* scene) override;
  void DetachData() override;
  // Both ends' data.
  void CollectData(std::vector<VData*>& list) override;
  // The colour goes to the pair's entry of the character's stick map as well.
  void SetColour(uint32_t colour) override;
  // The two markers' names and the stick's length vector at the shown frame (mm).
  VString GetInfoText() override;
  // Selected: "Set Width" (millimetres).
  int32_t OnCommand(uint32_t command, int32_t argument) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  // A percent marker on this stick's ends (and the other stick's, when it has both) in the
  // start marker's folder, shown beside this stick; null when nothing could be made.
  VVisualS3dMarker* CreateVirtualPoint(VVisualS3dStick* other, const std::string& name,
                                       int16_t percent1, int16_t percent2);
  double GetAbsoluteThickness() const { return absolute_thickness_.GetValue(); }

  VData* GetEndA() const { return GetData(); }
  VData* GetEndB() const { return second_; }
  // 0 rod, 1 blobby stick, 2 line (drawn in wireframe).
  void SetStyle(int32_t style);
  int32_t GetStyle() const { return style_; }
  // Mode 0: the absolute thickness (metres), mode 1: relative to the length.
  void SetThickness(int32_t mode, double value);
  void SetLengthFraction(double value);

 protected:
  ~VVisualS3dStick() override = default;

 private:
  VDouble absolute_thickness_{0.01};
  VDouble relative_thickness_{0.05};
  VDouble length_fraction_{1.0};
  uint8_t thickness_mode_ = 0;
  uint8_t style_ = 0;
};

class VVisualS3dTrajectory : public VVisualS3d {
 public:
  static constexpr uint8_t kTrajectoryVersion = 1;

  VVisualS3dTrajectory(VData* marker, uint32_t flags) : VVisualS3d(marker, flags) {}

  VVisual* CreateNew() const override { return new VVisualS3dTrajectory(nullptr, 0); }
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57706; }
  std::unique_ptr<VAppearence> CreateAppearance() override;
  // The tube holds the whole path: it stays where it was made, and shown, at every frame.
  bool UpdateAppearance(VAppearence&, int32_t) override { return true; }
  // "Show Trajectory" is checked while the object it belongs to is selected.
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  ~VVisualS3dTrajectory() override = default;
};

class VVisualS3dSegment : public VVisualS3d {
 public:
  static constexpr uint8_t kSegmentVersion = 5;
  // Styles: box (between the model's bounds when known), diamond, truncated cone, mesh.
  static constexpr int32_t kStyleBox = 0;
  static constexpr int32_t kStyleDiamond = 1;
  static constexpr int32_t kStyleTruncatedCone = 2;
  static constexpr int32_t kStyleMesh = 3;

  // The colour is the kinematic segment's own, else the preference "Bone Segment Color".
  VVisualS3dSegment(VData* segment, uint32_t flags, const std::string& name);

  VVisual* CreateNew() const override { return new VVisualS3dSegment(nullptr, 0, {}); }
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57705; }
  bool IsSegmentKind() const override { return true; }
  bool CanShowTrajectory() const override { return true; }
  bool CanTrackSegment() const override { return true; }
  int Update(int code, VHint* hint) override;
  // A kinematic segment keeps the colour in its model too.
  void SetColour(uint32_t colour) override;
  VString GetInfoText() override;
  // Selected: "Show Axes" and "Appearence Settings...".
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  int32_t OnCommand(uint32_t command, int32_t argument) override;
  // Trajectories of the segment's origin and of its Z axis point.
  void ShowTrajectory(CS3dScene* scene) override;
  void DetachData() override;
  std::unique_ptr<VAppearence> CreateAppearance() override;
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  // The user's edits of the drawn segment, applied before its pose: a move by millimetres, a
  // turn by degrees about X, then Y, then Z, and a resize by millimetres along each axis of the
  // drawn box (an axis of no length keeps its size). Moves and resizes are written into the
  // model's bounds as well. Each refreshes the whole tree.
  void MoveBy(const C3Vector& millimetres);
  void RotateBy(const C3Vector& degrees);
  void ResizeBy(const C3Vector& millimetres);
  const C3Matrix& GetAdjust() const { return adjust_; }
  const C3Matrix& GetMeshFit() const { return mesh_fit_; }
  // The factors of a resize by millimetres of a transform whose rotation rows have the lengths
  // of `adjust`'s; 1 on a row of no length, which a size cannot be set on.
  static C3Vector ResizeFactors(const C3Matrix& adjust, const C3Vector& millimetres);

  // The mesh file whose meshes the style "Mesh" shows; empty takes the display set's.
  void SetMeshFile(const std::string& file) { mesh_file_ = file; }
  const std::string& GetMeshFile() const { return mesh_file_; }
  void SetMeshName(const std::string& name) { mesh_name_ = name; }
  const std::string& GetMeshName() const { return mesh_name_; }
  VDataMesh* GetMeshData() const { return mesh_data_; }
  int32_t GetStyle() const { return style_; }
  // The style without rebuilding the picture.
  void SetStyleValue(int32_t style) { style_ = style; }
  // Shows the style (the mesh placed by the rotation); a style that cannot be shown leaves the
  // old one. Answers the style in force.
  int32_t SetStyle(int32_t style, const C3Matrix& rotation);
  // Binds the mesh of the style "Mesh" from the display set's mesh file; other styles succeed
  // at once. A mesh that is not found leaves none bound and still succeeds.
  bool BindMesh(const C3Matrix& rotation);
  // The model's bounds changed: the box and the mesh are fitted to them again.
  void UpdateBounds();
  bool HasBounds() const { return has_bounds_; }

 protected:
  ~VVisualS3dSegment() override;

 private:
  void RefreshTree();
  void SetMeshData(VDataMesh* mesh);
  // Reads the model's bounds; false when the data keeps none a box can be drawn between.
  bool ReadModelBounds(C3Vector& minimum, C3Vector& maximum) const;
  void WriteModelBounds();
  void FitMesh(const C3Vector& minimum, const C3Vector& maximum);
  void ShowAxes();
  void EditStyle();

  C3Matrix adjust_;
  C3Matrix mesh_fit_;
  std::string mesh_file_;
  std::string mesh_name_;
  VDataMesh* mesh_data_ = nullptr;
  int32_t style_ = kStyleBox;
  bool has_bounds_ = false;
  C3Vector bounds_min_;
  C3Vector bounds_max_;
};

// A thin triangular plate through three markers (class code "TRD").
//
// Record (version 1): version byte, the base record, the second and third markers' data
// references, the width (double, metres).
class VVisualS3dTriad : public VVisualS3d {
 public:
  static constexpr uint8_t kTriadVersion = 1;
  static constexpr double kDefaultWidth = 0.02;

  VVisualS3dTriad(VData* first, VData* second, VData* third, double width, uint32_t flags);

  VVisual* CreateNew() const override {
    return new VVisualS3dTriad(nullptr, nullptr, nullptr, kDefaultWidth, 0);
  }
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57709; }
  bool CanTrace() const override { return true; }
  bool CanShowTrajectory() const override { return true; }
  bool IsEqual(VVisualS3d& other) override;
  std::unique_ptr<VAppearence> CreateAppearance() override;
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;
  void CollectData(std::vector<VData*>& list) override;
  // Selected: "Set Width" (millimetres).
  int32_t OnCommand(uint32_t command, int32_t argument) override;
  void DetachData() override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  VData* GetSecond() const { return second_; }
  VData* GetThird() const { return third_; }
  double GetWidth() const { return width_; }

 protected:
  ~VVisualS3dTriad() override = default;

 private:
  double width_;
};

// An imported mesh shown where its data puts it, without animation. The mesh node is observed:
// when it goes, the visual forgets it and lets its picture go. A mesh visual read while its mesh
// is not in the report (its file gone or unreadable) keeps the mesh's path and awaits it: it
// stays in the pane and in the record, showing nothing, and draws the mesh once it is there.
class VVisualS3dMesh : public VVisualS3d {
 public:
  static constexpr uint8_t kMeshVersion = 1;

  explicit VVisualS3dMesh(VDataMesh* mesh);

  VVisual* CreateNew() const override { return new VVisualS3dMesh(nullptr); }
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57708; }
  int Update(int code, VHint* hint) override;
  bool IsEqual(VVisualS3d& other) override;
  std::unique_ptr<VAppearence> CreateAppearance() override;
  void DetachData() override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  bool IsAwaitingData() const override;

  VDataMesh* GetMeshData() const { return mesh_; }

 protected:
  ~VVisualS3dMesh() override;
  bool TakeAwaitedOwnData(bool data_taken) override;

 private:
  void SetMeshData(VDataMesh* mesh);

  VDataMesh* mesh_ = nullptr;
  // The stored path of the mesh while the report does not hold it; written back as read.
  std::string awaited_mesh_path_;
};

// The workspace visual of a mesh under the parent; null when the node holds no mesh.
VVisual* MakeWorkspaceMeshVisual(VDataMesh& mesh, VVisual* parent);

// The workspace visual of a marker (a series of positions) under the parent; null when the data
// holds no lengths or the parent already shows it.
VVisual* MakeWorkspaceMarkerVisual(VData& marker, VVisual* parent);

struct SSegmentAppearance;

namespace s3d {
// The value (or deviation) of the data at a frame the data holds; no value otherwise, so that a
// time before the start or beyond the 32-bit range never reaches the storage.
const VType& ValueAtFrame(const VData* data, int32_t frame, bool deviation);
// The value at the frame as a finite vector; false without one.
bool VectorAt(const VData* data, int32_t frame, C3Vector& out);
// A selected segment's "Show Axes" and "Appearence Settings...", enabled (appended when absent).
void AddSegmentMenuItems(plat::menu::Menu& menu);
// "Appearence Settings..." of a segment: the appearance dialog on its shape and mesh. On OK the
// mesh file and name take the chosen ones, and the shape and rotation chosen are the result;
// nothing when the dialog was cancelled.
std::optional<SSegmentAppearance> EditSegmentAppearance(int32_t shape, std::string& mesh_file,
                                                        std::string& mesh_name);
}  // namespace s3d
