#pragma once
// A display set of an MKR marker-set file shown over a trial's trajectories: sticks between
// labelled markers and segment figures. The MKR import rebuilds its definition whenever a report
// is read; only the data record is stored. Files know it as "VDataMKRDisplaySet".
//
// Record (version 1): version byte, the data record (VData).
//
// User-interface thread only.

#include <string>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataUnmapped.h"
#include "datamodel/VRange.h"

class VDataTimeMKRDisplaySet : public VDataUnmapped {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  explicit VDataTimeMKRDisplaySet(std::string subject_name = {});

  const std::string& GetSubjectName() const { return subject_name_; }

  // "Show Objects" (the default when added; greyed without an open report), then the data
  // object's commands.
  void BuildContextMenu(plat::menu::Menu& menu) override;
  const VRange& GetRange() const override { return time_range_; }
  const VBoundingBox& GetBounds() const override { return bounds_; }

  std::string GetClassName() const override { return "VDataMKRDisplaySet"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataTimeMKRDisplaySet() override = default;

 private:
  std::string subject_name_;
  VRange time_range_;
  VBoundingBox bounds_;
};
