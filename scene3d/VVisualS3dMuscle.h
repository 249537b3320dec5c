#pragma once
// The 3-D visuals of a subject's muscle model, each following the active frame:
// - the muscle ("MUS"): a tube along the muscle's path, coloured by its activation;
// - the wrap object ("WOB"): the wrap surface in wireframe (a small ellipsoid for a point);
// - the wrap constraint ("WCS"): an arrow from the wrap object's centre to its constraint point
//   on the segment, drawn as a force vector.
//
// A muscle tube has as many rings as its path can need: three without wrap objects, two more
// than the wrap objects when they are all points, else the tube's maximum of 75. A longer path
// is laid through the first rings and ends at its last point (the tube never writes past them).
//
// Records: muscle, version 1: version byte, the 3-D visual record; wrap object, version 1:
// version byte, the 3-D visual record, the wrap kind (i32); wrap constraint: the 3-D visual
// record only.
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "foundation/C3Vector.h"
#include "scene3d/VVisualS3dForceplate.h"

class VDataMuscle;
class VDataWrapObject;

class VVisualS3dMuscle : public VVisualS3d {
 public:
  static constexpr uint8_t kMuscleVersion = 1;
  // The tube's largest size: 75 rings of six vertices.
  static constexpr int32_t kMaxVertices = 450;
  static constexpr int32_t kMaxFaces = 444;

  VVisualS3dMuscle(VData* muscle, uint32_t flags);

  VVisual* CreateNew() const override { return new VVisualS3dMuscle(nullptr, 0); }
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57711; }
  VString GetInfoText() override;
  int32_t OnCommand(uint32_t command, int32_t shared) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  std::unique_ptr<VAppearence> CreateAppearance() override;
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  // The tube's vertex capacity and face count for the muscle's wrap objects.
  static void TubeSize(const VData* data, int32_t& vertices, int32_t& faces);

 protected:
  ~VVisualS3dMuscle() override = default;

 private:
  double radius_;
};

class VVisualS3dWrapConstraint;

class VVisualS3dWrapObject : public VVisualS3d {
 public:
  static constexpr uint8_t kWrapObjectVersion = 1;

  VVisualS3dWrapObject(VData* wrap, int32_t kind, uint32_t flags);

  VVisual* CreateNew() const override { return new VVisualS3dWrapObject(nullptr, 0, 0); }
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57710; }
  VString GetInfoText() override;
  int32_t OnCommand(uint32_t command, int32_t shared) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  int32_t AttachToScene(CS3dScene* scene) override;
  std::unique_ptr<VAppearence> CreateAppearance() override;
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  int32_t GetWrapKind() const { return kind_; }
  // The constraint visual of this wrap object among the parent's children; null without one.
  VVisualS3dWrapConstraint* FindConstraint() const;

 protected:
  ~VVisualS3dWrapObject() override = default;

 private:
  // Makes the constraint visual under the parent; null when the parent does not take it.
  VVisualS3dWrapConstraint* MakeConstraint();

  int32_t kind_;
  uint32_t flags_;
};

class VVisualS3dWrapConstraint : public VVisualS3dForceVector {
 public:
  VVisualS3dWrapConstraint(VData* wrap, uint32_t flags);

  VVisual* CreateNew() const override { return new VVisualS3dWrapConstraint(nullptr, 0); }
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57712; }
  VString GetInfoText() override;
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;

  const C3Vector& GetTip() const { return tip_; }
  const C3Vector& GetBase() const { return base_; }

 protected:
  ~VVisualS3dWrapConstraint() override = default;

 private:
  C3Vector tip_;
  C3Vector base_;
};

// The workspace visuals of a muscle and of a wrap object under the parent; null when none is
// made.
VVisual* MakeWorkspaceMuscleVisual(VDataMuscle& muscle, VVisual* parent);
VVisual* MakeWorkspaceWrapObjectVisual(VDataWrapObject& wrap, VVisual* parent);
