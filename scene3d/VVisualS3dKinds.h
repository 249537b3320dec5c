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
// - segment, version 1: version byte, the base record.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "datamodel/VDouble.h"
#include "foundation/C3Vector.h"
#include "scene3d/VVisualS3d.h"

class VDataMesh;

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
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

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
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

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
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  ~VVisualS3dTrajectory() override = default;
};

class VVisualS3dSegment : public VVisualS3d {
 public:
  static constexpr uint8_t kSegmentVersion = 1;

  VVisualS3dSegment(VData* segment, uint32_t flags, const std::string& name);

  VVisual* CreateNew() const override { return new VVisualS3dSegment(nullptr, 0, {}); }
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57705; }
  bool IsSegmentKind() const override { return true; }
  bool CanShowTrajectory() const override { return false; }
  bool CanTrackSegment() const override { return true; }
  std::unique_ptr<VAppearence> CreateAppearance() override;
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  ~VVisualS3dSegment() override = default;
};

// An imported mesh shown where its data puts it, without animation. The mesh node is observed:
// when it goes, the visual forgets it and lets its picture go.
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

  VDataMesh* GetMeshData() const { return mesh_; }

 protected:
  ~VVisualS3dMesh() override;

 private:
  void SetMeshData(VDataMesh* mesh);

  VDataMesh* mesh_ = nullptr;
};

// The workspace visual of a mesh under the parent; null when the node holds no mesh.
VVisual* MakeWorkspaceMeshVisual(VDataMesh& mesh, VVisual* parent);

// The workspace visual of a marker (a series of positions) under the parent; null when the data
// holds no lengths or the parent already shows it.
VVisual* MakeWorkspaceMarkerVisual(VData& marker, VVisual* parent);
