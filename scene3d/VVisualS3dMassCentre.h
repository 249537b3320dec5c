#pragma once
// The 3-D visuals of a centre of mass, both drawn as the two-coloured centre-of-mass symbol:
// - the mass centre ("COM") of a set of body segments, computed frame by frame by a mass-centre
//   data function that the visual holds (one use of the function's count) and observes;
// - the simple centre of mass ("MCM"), a marker-based centre-of-mass node whose value at each
//   frame the visual shows as it is.
//
// Records:
// - mass centre, version 2 (1 read too): version byte, the 3-D visual record, then (version 2)
//   whether the data node lies in a segment's folder (bool) and that folder's path, then the
//   segment count (u32) and per segment a present flag (bool) and its path;
// - simple centre of mass: the 3-D visual record only.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/C3Vector.h"
#include "scene3d/VVisualS3d.h"

class VDataFunctionMassCentre;

class VVisualS3dMassCentre : public VVisualS3d {
 public:
  static constexpr uint8_t kMassCentreVersion = 2;

  VVisualS3dMassCentre(VData* data, const std::vector<VData*>& segments);

  VVisual* CreateNew() const override;
  const std::string& GetClassCode() const override;
  uint32_t GetKindNameId() const override { return 57713; }
  int Update(int code, VHint* hint) override;
  VString GetInfoText() override;
  std::unique_ptr<VAppearence> CreateAppearance() override;
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;
  // Selected: the "Plot Center of Mass" pop-up (all components, x, y, z), which the workspace
  // plots with the data node followed by the segments; greyed when another centre put it there.
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void DetachData() override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  const std::vector<VData*>& GetSegments() const { return segments_; }
  // The centre at the frame last posed; false without one.
  bool GetCentre(C3Vector& centre) const;

 protected:
  ~VVisualS3dMassCentre() override;
  // The segments that are there now among those awaited join the centre.
  bool TakeAwaitedOwnData(bool data_taken) override;

 private:
  void MakeFunction();
  void ReleaseFunction();
  void SetSegments(const std::vector<VData*>& segments);
  // The data node's name and ", " with each segment's name, for nodes in the tree.
  void NameFromData();

  VDataFunctionMassCentre* function_ = nullptr;
  std::vector<VData*> segments_;
  // The stored paths of the segments that were not there when the record was read (live
  // segments before the stream is connected): written back after the segments, so that a save
  // keeps them, and taken when they are there.
  std::vector<std::string> awaited_segments_;
  uint32_t colour1_;
  uint32_t colour2_;
  double size_;
  C3Vector centre_;
  bool has_centre_ = false;
};

class VVisualS3dSimpleCOM : public VVisualS3d {
 public:
  static constexpr uint32_t kDefaultColour = 0xF0E60A;

  explicit VVisualS3dSimpleCOM(VData* centre);

  VVisual* CreateNew() const override { return new VVisualS3dSimpleCOM(nullptr); }
  const std::string& GetClassCode() const override;
  // The workspace plots its distance from the origin and its components as a marker's.
  bool IsSimpleMassCentreKind() const override { return true; }
  VString GetInfoText() override;
  std::unique_ptr<VAppearence> CreateAppearance() override;
  bool UpdateAppearance(VAppearence& appearance, int32_t frame) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;

 protected:
  ~VVisualS3dSimpleCOM() override = default;
};

// A new mass-centre visual of the segments (and the data node, counted first) added to the
// parent; null when none is made.
VVisual* MakeWorkspaceMassCentreVisual(VData* data, const std::vector<VData*>& segments,
                                       VVisual* parent);
// The workspace visual of a marker-based centre of mass: a group named after the centre's folder
// holding its symbol, added to the parent; null when none is made.
VVisual* MakeWorkspaceSimpleCentreVisual(VData& centre, VVisual* parent);
