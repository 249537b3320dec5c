#pragma once
// A subject measurement: a model parameter whose value comes from the data-management database
// of the session rather than from the model. Once it holds a value it keeps it.
//
// Record: version byte 1 and the parameter's fields. Files of build 160 or lower hold the
// single-value record first and the version byte after it.
//
// User-interface thread only.

#include "subjectmodel/VDataParameter.h"

class VDataSubjectMeasurement : public VDataParameter {
 public:
  static constexpr uint16_t kLastBuildWithOldRecord = 160;

  explicit VDataSubjectMeasurement(const VDouble& value);

  // The value cannot be set through the value interface.
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}

  std::string GetClassName() const override { return "VDataSubjectMeasurement"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataSubjectMeasurement() override;
};
