#pragma once
// A data object holding one typed value with an optional deviation (when it is an average) and
// a range attached to the value.
//
// Record (version 2): version byte, the data record (VData), then a flag and, when set, the
// value's type name and record, then the same for the deviation. Version 1 always carries both
// a value and a deviation, without flags.
//
// User-interface thread only.

#include <memory>

#include "datamodel/VDataUnmapped.h"
#include "datamodel/VRange.h"

class VDataSingleValue : public VDataUnmapped {
 public:
  static constexpr uint8_t kRecordVersion = 2;

  VDataSingleValue();

  // The colour of the next graph trace of a single value (0x00BBGGRR), from a cycle of ten
  // that single-value traces share; each call moves the cycle on.
  static uint32_t NextTraceColour();
  // Puts the cycle back to its first colour.
  static void ResetTraceColours();

  // The range member takes the other value's range and is set.
  void SetRange(const VType& range);

  int32_t GetValueCount() const override { return value_ ? 1 : 0; }
  const VRange& GetRange() const override { return range_; }
  // The value, with its deviation after a plus-minus sign when the preference "Display Stdev
  // With Value" is on, the unit's symbol and the name when asked for.
  std::string GetDisplayText(bool with_name, bool with_unit) const override;
  bool HasValue() const override;
  bool HasValues() const override { return value_ != nullptr; }
  bool HasDeviation() const override { return deviation_ != nullptr; }
  void AppendValue(std::unique_ptr<VType> value, std::unique_ptr<VType> deviation) override;
  // The index is not used: there is one value.
  void SetValueAt(int32_t index, std::unique_ptr<VType> value,
                  std::unique_ptr<VType> deviation) override;
  const VType& GetValueAt(int32_t index) const override;
  const VType& GetDeviationAt(int32_t index) const override;
  void ClearValues() override;
  int32_t AddToAverage(VData& other, int32_t cycle_index, int32_t point_count, bool add) override;
  VUnit* GetUnit() const override;

  // Display as text (the default), insert a table and add to a graph.
  void BuildContextMenu(plat::menu::Menu& menu) override;

  // A graph trace of this value through the function (whose reference it takes over) in the
  // next single-value colour. The caller holds the trace's first reference.
  VVisual* CreateGraphTrace(VDataFunctionBase* function);
  // A graph (kind 2) gets a trace through the attached function, added to the parent; the
  // parent's reference keeps it. Other kinds, or no parent, make nothing.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;

  // Into the column of the object's name: on the data sheet the unit, the value and the
  // context; with a deviation on the normative sheet, the lower limit in the column before and
  // the upper limit in the found column.
  void ExportToExcel(VExcelExport& target) override;

  std::string GetClassName() const override { return "VDataSingleValue"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataSingleValue() override;
  // The held value and deviation for kinds that change them in place (live data); null when
  // there is none.
  VType* GetMutableValue() { return value_.get(); }
  VType* GetMutableDeviation() { return deviation_.get(); }

 private:
  std::unique_ptr<VType> value_;
  std::unique_ptr<VType> deviation_;
  VRange range_;
};
