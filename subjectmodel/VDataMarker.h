#pragma once
// A model marker (element type 52): a point fixed in the segment of its folder, with its
// position's uncertainty, radius and colour, and the measured trajectory it belongs to.
//
// Record (version 1): version byte, the time-series record, the value record of the position
// (VVectorGaussian), radius (f64), the value record of the colour (VVector), the source
// reference (the trajectory's path). The label is not stored.
//
// User-interface thread only.

#include <optional>
#include <string>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorGaussian.h"

class VDataMarker : public VDataTimeSeries {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  VDataMarker();

  const VVectorGaussian& GetPosition() const { return position_; }
  void SetPosition(const VVectorGaussian& position) { position_ = position; }
  double GetRadius() const { return radius_; }
  void SetRadius(double radius) { radius_ = radius; }
  const std::string& GetLabel() const { return label_; }
  void SetLabel(std::string label) { label_ = std::move(label); }
  const std::optional<std::string>& GetSourcePath() const { return source_path_; }
  void SetSourcePath(std::optional<std::string> path) { source_path_ = std::move(path); }
  // The live marker of the motion-capture stream this marker follows: the previous one is no
  // longer observed, the new one is (null for none). A source that goes is forgotten.
  void SetRealTimeSource(VData* source);
  VData* GetRealTimeSource() const { return real_time_source_; }

  int Update(int code, VHint* hint) override;

  int32_t GetValueCount() const override { return 1; }
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}

  std::string GetClassName() const override { return "VDataMarker"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataMarker() override;

 private:
  std::string label_;
  VVectorGaussian position_;
  double radius_ = 12.5;
  VVector colour_{255, 255, 255};
  std::optional<std::string> source_path_;
  // Observed, not owned.
  VData* real_time_source_ = nullptr;
};
