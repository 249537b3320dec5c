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

  // The measurement's value: the one it holds, else fetched once from the data-management
  // control (the session's subject measurements of the trial's subject), read in the unit of
  // the name's legal range and checked against it. A value outside the range is shown with the
  // range; the person may take the range out to the value (kept in the preferences) or cancel,
  // which leaves the measurement without a value. No control, no node file, no subject or an
  // answer that is no text: no value, nothing reported.
  const VType& GetValueAt(int32_t frame) const override;
  // The unit of the value, else the default unit.
  VUnit* GetUnit() const override;
  // The value cannot be set through the value interface.
  void AppendValue(std::unique_ptr<VType>, std::unique_ptr<VType>) override {}
  void SetValueAt(int32_t, std::unique_ptr<VType>, std::unique_ptr<VType>) override {}

  std::string GetClassName() const override { return "VDataSubjectMeasurement"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataSubjectMeasurement() override;
};
