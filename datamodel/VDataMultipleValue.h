#pragma once
// A data object holding an array of typed values, one per index, with optional deviations. The
// time series derive from it and may keep their samples elsewhere (the stored flag off).
//
// Record (version 1): version byte, the data record (VData), stored flag, has-deviations flag,
// count (i32), then, when stored, count typed values and, with deviations, count typed
// deviations (an index without a deviation holds the no-value).
//
// User-interface thread only.

#include <memory>
#include <vector>

#include "datamodel/VDataUnmapped.h"

class VDataMultipleValue : public VDataUnmapped {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  explicit VDataMultipleValue(int32_t value_capacity = 0, int32_t deviation_capacity = 0);

  int32_t GetValueCount() const override { return count_; }
  std::string GetDisplayText(bool with_name, bool with_unit) const override;
  bool HasValue() const override;
  bool HasValues() const override { return !values_.empty(); }
  bool HasDeviation() const override { return has_deviations_; }
  void AppendValue(std::unique_ptr<VType> value, std::unique_ptr<VType> deviation) override;
  // A negative index is an invalid argument. Any deviation given makes the object hold
  // deviations, whatever the index, so that it is written and read back.
  void SetValueAt(int32_t index, std::unique_ptr<VType> value,
                  std::unique_ptr<VType> deviation) override;
  const VType& GetValueAt(int32_t index) const override;
  // Asked only when HasDeviation; an index past the deviations held is an invalid argument.
  const VType& GetDeviationAt(int32_t index) const override;
  void ResizeStorage() override;
  VUnit* GetUnit() const override;
  std::string GetDescription() const override;

  // Display as text with values; a greyed "No data" without.
  void BuildContextMenu(plat::menu::Menu& menu) override;

  std::string GetClassName() const override { return "VDataMultipleValue"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

  bool IsStored() const { return stored_; }
  // The number of indices held (one past the highest set), whatever a kind that computes its
  // values answers for GetValueCount; records are written and read with it.
  int32_t GetStoredCount() const { return count_; }

 protected:
  ~VDataMultipleValue() override;
  // Subclasses that keep their samples elsewhere clear it; no values are then written.
  void SetStored(bool stored) { stored_ = stored; }
  void SetCount(int32_t count) { count_ = count; }
  void SetHasDeviations(bool has) { has_deviations_ = has; }
  // Drops every value and deviation.
  void ClearStoredValues();
  // The record on from the fields that end its head (the stored flag, the deviations flag and
  // the count), read by a subclass together with the heads of its own record and the bases'.
  void ReadAfterHead(VObjectStreamer& stream, bool stored, bool has_deviations, int32_t count);

 private:
  std::vector<std::unique_ptr<VType>> values_;
  std::vector<std::unique_ptr<VType>> deviations_;
  int32_t count_ = 0;
  bool has_deviations_ = false;
  bool stored_ = true;
};
