#pragma once
// A percent marker on A and B shifted by a second percentage of the vector from C to D.
//
// Record (version 1): version byte, the percent-marker record, the references to C and D, the
// second percentage (i16).
//
// User-interface thread only.

#include "subjectmodel/VDataPercentMarker.h"

class VDataDualPercentMarker : public VDataPercentMarker {
 public:
  VDataDualPercentMarker();
  // A new marker between A and B shifted along C to D, put into the folder; the active report's
  // data bar shows it. The folder holds the marker; the pointer returned is not owned.
  static VDataDualPercentMarker* Create(VTreeNode& folder, VData* a, VData* b, VData* c, VData* d,
                                        const std::string& name, int16_t percentage,
                                        int16_t second_percentage);

  void SetSecondSources(VData* c, VData* d);
  int16_t GetSecondPercentage() const { return second_percentage_; }
  void SetSecondPercentage(int16_t tenths);

  bool HasValues() const override;
  // The percent marker's value plus (d - c) * second percentage / 1000; without C or D, the
  // percent marker's value.
  const VType& GetValueAt(int32_t index) const override;

  std::string GetClassName() const override { return "VDataDualPercentMarker"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataDualPercentMarker() override;
  bool ForgetSource(VObservationNode* node) override;
  void RecomputeBounds() override;

 private:
  VData* c_ = nullptr;
  VData* d_ = nullptr;
  VRef<VData> held_c_;
  VRef<VData> held_d_;
  std::optional<std::string> path_c_;
  std::optional<std::string> path_d_;
  int16_t second_percentage_ = kDefaultPercentage;
  mutable VVector result_;
};
