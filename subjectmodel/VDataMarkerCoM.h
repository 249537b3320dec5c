#pragma once
// The marker-based centre of mass (element type 57, "CoM marker-based"): the mean of the
// trajectories of its folder that have been given a mass, weighted by those masses. A
// trajectory's first mass makes it a source (VDataTimeVectors::SetMarkerMass creates this
// object when its folder has none); an unset mass or the trajectory's end drops it. When the
// object goes, every source's mass is unset.
//
// The sources are the nodes it observes, in observation order. Paths read from a file wait
// until ResolveReferences binds them through the data model's path lookup.
//
// Record (version 1): version byte, the vector-series record, then per observed node a 'T'
// followed by 'T' and the node's key path (a data object) or 'F'; the list ends with 'F'.
//
// User-interface thread only.

#include <set>
#include <string>

#include "datamodel/VDataTimeVectors.h"

class VDataMarkerCoM : public VDataTimeVectors {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  VDataMarkerCoM();

  const std::set<std::string>& GetPendingPaths() const { return pending_paths_; }

  // The value count of the last source; -1 without any.
  int32_t GetValueCount() const override;
  bool HasValue() const override;
  bool HasValues() const override;
  // Sum of sample times mass over the sources divided by the total mass; no value at a frame
  // where a source has no sample.
  const VType& GetValueAt(int32_t index) const override;
  // Recomputed from the sources' samples while unset.
  const VBoundingBox& GetBounds() const override;
  const VRange& GetRange() const override;
  VUnit* GetUnit() const override;
  int Update(int code, VHint* hint) override;
  // Binds the paths read from a file, in ascending order of path.
  bool ResolveReferences() override;

  // In the workspace: its 3-D visual.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  std::string GetClassName() const override { return "VDataMarkerCoM"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataMarkerCoM() override;

 private:
  void Recompute() const;
  void Invalidate();

  std::set<std::string> pending_paths_;
  mutable bool extent_valid_ = false;
  mutable VBoundingBox extent_;
  mutable VRange extent_range_;
  mutable VVector result_;
};
