#pragma once
// The data object of one body segment of a subject's kinematic model (element type 48), held by
// its segment folder: the segment's model quantities (size, position and orientation with their
// uncertainty, bounds, mass, mass centre, inertia, colour) and the names of the trajectories
// that define it, told apart by their last letter (O origin; A, L, P the axes).
//
// Record (version 1): version byte, the time-series record, the value records of size
// (VDoubleGaussian), position and orientation (VVectorGaussian), bounds minimum and maximum,
// mass (VDouble), mass centre, inertia and colour (VVector), then the marker-name count (i32)
// and the names.
//
// User-interface thread only.

#include <string>
#include <vector>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VDouble.h"
#include "datamodel/VDoubleGaussian.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorGaussian.h"
#include "subjectmodel/VKinematicSegment.h"

class VDataSegment : public VDataTimeSeries, public VKinematicSegment {
 public:
  static constexpr uint8_t kOwnRecordVersion = 1;

  VDataSegment();

  const VDoubleGaussian& GetSize() const { return size_; }
  void SetSize(const VDoubleGaussian& size) { size_ = size; }
  const VVectorGaussian& GetPosition() const { return position_; }
  void SetPosition(const VVectorGaussian& position) { position_ = position; }
  const VVectorGaussian& GetOrientation() const { return orientation_; }
  const VDouble& GetMass() const { return mass_; }
  void SetMass(const VDouble& mass) { mass_ = mass; }
  void SetMassCentre(const VVector& centre) { mass_centre_ = centre; }
  // The segment as the centre of mass weighs it.
  void GetMass(VDouble& mass) const override { mass = mass_; }
  void GetMassCentre(VVector& centre) const override { centre = mass_centre_; }
  const std::vector<std::string>& GetMarkerNames() const { return marker_names_; }
  void SetMarkerNames(std::vector<std::string> names) { marker_names_ = std::move(names); }

  int32_t GetValueCount() const override { return 1; }
  // The pose is computed from the model; nothing is stored.
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}

  // A graph (kind 2) gets a graph trace of the pose.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;

  std::string GetClassName() const override { return "VDataSegment"; }
  // A duplicate: the name, the model quantities and the marker names.
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  VDataSegment(const VDataSegment& source);
  ~VDataSegment() override;

 private:
  VDoubleGaussian size_;
  VVectorGaussian position_;
  VVectorGaussian orientation_;
  VVector bounds_minimum_;
  VVector bounds_maximum_;
  VDouble mass_;
  VVector mass_centre_;
  VVector inertia_;
  VVector colour_;
  std::vector<std::string> marker_names_;
};
