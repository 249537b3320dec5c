#pragma once
// A series of segment poses computed, frame by frame, from four marker trajectories held in the
// subject's data: origin, proximal, lateral and anterior, told apart by the last letter of their
// names ("O", "P", "L", "A"). It holds no samples of its own; its frames, time unit and range are
// the origin's. Sources are found again after reading and when references are resolved; it does
// not observe them, so a source that goes away is forgotten by resolving again.
//
// Record (version 1): version byte, the series record, the number of source names and each name
// (files of build 150 on).
//
// User-interface thread only.

#include <string>
#include <vector>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VMatrix.h"

class VDataTimeVectors;

class VDataTimeMatrices : public VDataTimeSeries {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  explicit VDataTimeMatrices(int32_t value_capacity = 0, int32_t deviation_capacity = 0);

  void SetSourceNames(std::vector<std::string> names) { source_names_ = std::move(names); }
  const std::vector<std::string>& GetSourceNames() const { return source_names_; }
  // Looks the first four names up in the Subject Data folder at or above the first owner.
  void ResolveSourceSeries();
  VDataTimeVectors* GetOrigin() const { return origin_; }
  VDataTimeVectors* GetProximal() const { return proximal_; }
  VDataTimeVectors* GetLateral() const { return lateral_; }
  VDataTimeVectors* GetAnterior() const { return anterior_; }

  // True when all four sources are found, or when there are no names.
  bool ResolveReferences() override;
  int32_t GetValueCount() const override;
  VUnit* GetTimeUnit() const override;
  const VRange& GetRange() const override;
  bool GetMinMax(VType&, VType&) const override { return false; }
  bool HasValues() const override;
  bool HasDeviation() const override;
  // The transform of the frame: rows lateral, anterior and proximal from the origin, made
  // orthogonal, and the origin as translation; unset unless all four samples are set.
  const VType& GetValueAt(int32_t index) const override;
  const VType& InterpolatedValueAtTime(double time, bool deviation) const override;

  // "Show Objects", the default, while a report is open and the origin has samples or all four
  // sources are found; then the items of every series of values.
  void BuildContextMenu(plat::menu::Menu& menu) override;
  // A workspace (kind 1) gets a 3-D segment for the poses.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;

  std::string GetClassName() const override { return "VDataTimeMatrices"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataTimeMatrices() override;

 private:
  std::vector<std::string> source_names_;
  VDataTimeVectors* origin_ = nullptr;
  VDataTimeVectors* proximal_ = nullptr;
  VDataTimeVectors* lateral_ = nullptr;
  VDataTimeVectors* anterior_ = nullptr;
  mutable VMatrix result_;
};
