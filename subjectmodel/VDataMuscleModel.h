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
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VData.h"
#include "subjectmodel/VMuscleParameters.h"

class VMuscleModel;

class VDataMuscleModel : public VData {
 public:
  static constexpr uint8_t kOwnRecordVersion = 2;

  using Curve = std::vector<std::pair<double, double>>;

  VDataMuscleModel();

  const std::string& GetKind() const { return kind_; }
  void SetKind(std::string kind);
  const std::array<Curve, 4>& GetCurves() const { return curves_; }
  void SetCurve(size_t index, Curve curve);

  // The force of a muscle from the model that the kind and curves make (see VMuscleModel::
  // ComputeForce): lengths in millimetres, velocities in millimetres per second. False, force 0,
  // when the model gives none.
  bool ComputeForce(const VMuscleParameters& parameters, double length, double velocity,
                    double activation, double& force, bool rigid_velocity);
  // The model the kind and curves make: Hill, or discrete with its thresholds updated.
  VMuscleModel& GetModel();

  std::string GetClassName() const override { return "VDataMuscleModel"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataMuscleModel() override;

 private:
  std::string kind_ = "DISC";
  std::array<Curve, 4> curves_;
  // Made from the kind and curves when first asked after a change.
  std::unique_ptr<VMuscleModel> model_;
};
