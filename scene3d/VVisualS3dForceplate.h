#pragma once
// The 3-D visuals of a force plate: the plate itself (a static box through its corners that
// carries the display scale of the force), the force vector (an arrow from the point of
// application along the force, following the clock) and the butterfly (a fan of force vectors
// sampled over the longest stance, built once). The plate makes the other two as its children
// when it has samples. A force of 1 newton draws 1 millimetre, times the plate's scale; a force
// at or below the preference "Force Plate Threshold" draws nothing.
//
// Records:
// - force plate, version 1: the 3-D visual record, then version byte 1 and the scale (double);
//   streams of builds before 72 end after the 3-D visual record;
// - force vector and butterfly: the 3-D visual record only.
//
// User-interface thread only.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/C3Vector.h"
#include "scene3d/VVisualS3d.h"

class VDataTimeForcePlate;
class VVectorTriple;

class VVisualS3dForceplate : public VVisualS3d {
 public:
  static constexpr uint8_t kPlateVersion = 1;
  // The force plate's scale of its force vectors.
  static constexpr int32_t kPropertyScale = 44;
  static constexpr uint32_t kCommandSetScale = 33153;
  // Streams of earlier builds hold no scale.
  static constexpr uint16_t kFirstBuildWithScale = 72;

  explicit VVisualS3dForceplate(VData* plate);

  VVisual* CreateNew() const override { return new VVisualS3dForceplate(nullptr); }
  const std::string& GetClassCode() const override;
  // The workspace's "Moment" pairs a marker with the first force plate picked.
  bool IsForcePlateKind() const override { return true; }
  std::unique_ptr<VAppearence> CreateAppearance() override;
  // The plate never moves: once built it stands at every frame.
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;
  void SetProperty(int32_t code, const VType& value) override;
  // The bounds take in the plate's corners, so that the floor covers the plate.
  int32_t GetProperty(int32_t code, VType& value) override;
  VString GetInfoText() override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  double GetScale() const { return scale_; }

 protected:
  ~VVisualS3dForceplate() override = default;

 private:
  double scale_ = 1.0;
};

// What the force vector and the butterfly share: the two ends of a sample's force.
class VVisualS3dForceKind : public VVisualS3d {
 public:
  using VVisualS3d::VVisualS3d;

  // The point of application and the point the force reaches from it (1 N = 1 mm); whether
  // the force is above the threshold.
  bool GetForceEnds(C3Vector& start, C3Vector& end, const VVectorTriple& sample);
  // The sample at the index as a triple; false when the data has no value there.
  bool GetSample(int32_t index, VVectorTriple& sample) const;

 protected:
  ~VVisualS3dForceKind() override = default;
  // This visual or its parent is selected.
  bool IsOwnOrParentSelected();
  // The toggle, show and hide commands of the kind; the check mark and the one of show or hide
  // that applies.
  int32_t HandleShowCommands(uint32_t command, uint32_t toggle, uint32_t show, uint32_t hide);
  void AddShowItems(plat::menu::Menu& menu, uint32_t toggle, uint32_t show, uint32_t hide);
};

class VVisualS3dForceVector : public VVisualS3dForceKind {
 public:
  explicit VVisualS3dForceVector(VData* plate);

  VVisual* CreateNew() const override { return new VVisualS3dForceVector(nullptr); }
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57703; }
  std::unique_ptr<VAppearence> CreateAppearance() override;
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;
  int32_t OnCommand(uint32_t command, int32_t shared) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;

 protected:
  ~VVisualS3dForceVector() override = default;
};

class VVisualS3dButterfly : public VVisualS3dForceKind {
 public:
  // A stance longer than this (metres of tip path) is not drawn.
  static constexpr double kLongestStance = 100.0;
  // One line per this much tip path, at most kMaxLines.
  static constexpr double kLineSpacing = 0.1;
  static constexpr int32_t kMaxLines = 100;

  explicit VVisualS3dButterfly(VData* plate);

  VVisual* CreateNew() const override { return new VVisualS3dButterfly(nullptr); }
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57702; }
  std::unique_ptr<VAppearence> CreateAppearance() override;
  // The fan is built once and stands at every frame.
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;
  int32_t OnCommand(uint32_t command, int32_t shared) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;

  // The fan's lines over the longest stance: tips and bases, in sample order; empty when the
  // plate has no stance that can be drawn.
  void BuildFan(std::vector<C3Vector>& tips, std::vector<C3Vector>& bases);

 protected:
  ~VVisualS3dButterfly() override = default;
};

// The workspace visual of a force plate under the parent; null when the parent already shows it.
VVisual* MakeWorkspaceForcePlateVisual(VDataTimeForcePlate& plate, VVisual* parent);
