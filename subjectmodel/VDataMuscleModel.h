#pragma once
// The data object that holds one muscle model for the muscle-force function: a Hill model, or a
// discrete model of four curves (active force-length, passive force-length, force-velocity,
// tendon force-length) given as points in ascending abscissa. A new object holds an empty
// discrete model.
//
// Record: the data record (VData), then version byte 2, the kind ("HILL", "DISC" or "NONE") and,
// for "DISC", the four curves, each a point count (u32) and (abscissa, ordinate) doubles. A
// version-1 record ends after its version byte; reading keeps the first of points with a
// repeated abscissa.
//
// User-interface thread only.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VData.h"

class VDataMuscleModel : public VData {
 public:
  static constexpr uint8_t kOwnRecordVersion = 2;

  using Curve = std::vector<std::pair<double, double>>;

  VDataMuscleModel() = default;

  const std::string& GetKind() const { return kind_; }
  void SetKind(std::string kind) { kind_ = std::move(kind); }
  const std::array<Curve, 4>& GetCurves() const { return curves_; }
  void SetCurve(size_t index, Curve curve) { curves_.at(index) = std::move(curve); }

  std::string GetClassName() const override { return "VDataMuscleModel"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataMuscleModel() override = default;

 private:
  std::string kind_ = "DISC";
  std::array<Curve, 4> curves_;
};
