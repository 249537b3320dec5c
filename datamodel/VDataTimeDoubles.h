#pragma once
// A scalar time series: one 32-bit float per frame in base units, a missing sample being a quiet
// NaN, with optional deviations and the range of the stored values (deviations included).
// Samples are handed out as one reused VDouble per operation: a missing frame comes back as a
// set value whose number is NaN.
//
// Record (version 2): version byte, the series record (no typed values in it), the value
// range's value record, the channel of the values and, with deviations, of the deviations.
// A channel is s0, the length n of the leading run equal to s0 (NaN equals NaN), then the
// samples n .. count-1; files of build 96 or older hold the samples as doubles.
//
// User-interface thread only.

#include <vector>

#include "datamodel/VDataTimeSamples.h"
#include "datamodel/VDouble.h"

class VDataTimeDoubles : public VDataTimeSamples<VScalarSamples> {
 public:
  static constexpr uint8_t kRecordVersion = 2;

  explicit VDataTimeDoubles(int32_t value_capacity = 0, int32_t deviation_capacity = 0);

  // The run-length channel of `count` samples.
  static void WriteChannel(VObjectStreamer& stream, const VScalarSamples::Storage& samples);
  // The channel of the first `count` samples, those past the ones held being missing.
  static void WriteChannelOf(VObjectStreamer& stream, const VScalarSamples::Storage& samples,
                             size_t count);
  static void ReadChannel(VObjectStreamer& stream, VScalarSamples::Storage& samples, int32_t count);

  const VRange& GetValueRange() const { return value_range_; }

  bool GetMinMax(VType& minimum, VType& maximum) const override;
  void AppendValue(std::unique_ptr<VType> value, std::unique_ptr<VType> deviation) override;
  void SetValueAt(int32_t index, std::unique_ptr<VType> value,
                  std::unique_ptr<VType> deviation) override;
  // Stores a value in base units of the unit at the frame, leaving the deviation as it is: what
  // SetValueAt does with a VDouble of them and no deviation, without a value made on the heap
  // for it (an import stores millions).
  void StoreSample(int32_t index, double value, VUnit* unit);
  // Stores values in base units of the unit at the frames from `first` on, as StoreSample does one
  // after the other, the value range taken in once for the run.
  void StoreSamples(int32_t first, const double* values, size_t count, VUnit* unit);
  // An import's frames written straight into the samples, many series a frame: OpenSamples
  // makes the samples `count` long and hands them out; the import writes each added sample up to
  // the last it stores, a finite value in base units (as a float) or missing
  // (VScalarSamples::Missing), and ends with CloseSamples.
  float* OpenSamples(size_t count);
  // The samples cut to `count` (those past the last stored go), and the count and value range of
  // the unit as StoreSample would have left them storing the values one after the other: `low`
  // and `high` are what std::min and std::max make of the finite values stored, from +inf and
  // -inf, `any_finite` whether there is one.
  void CloseSamples(size_t count, bool any_finite, double low, double high, VUnit* unit);
  const VType& GetValueAt(int32_t index) const override;
  const VType& GetDeviationAt(int32_t index) const override;
  void ResizeStorage() override;

  // The series' curve into its column (WriteToExcel).
  void ExportToExcel(VExcelExport& target) override;
  // A graph (kind 2) gets a graph trace.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  // "Graph Variable" ("Graph All Variables" for several), the default, greyed without an open
  // report; an analogue channel without deviations, while the preferences do not take analogue
  // signals as enveloped already, has "Enveloped Graph" as its default instead. Then the items
  // of every series of values.
  void BuildContextMenu(plat::menu::Menu& menu) override;
  static constexpr uint32_t kCommandGraphVariable = 32786;
  static constexpr uint32_t kCommandEnvelopedGraph = 33031;

  std::string GetClassName() const override { return "VDataTimeDoubles"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataTimeDoubles() override;
  // The deviation as GetDeviationAt yields it (zero under the ignore-stdev flag), 0 when none.
  Numbers StoredDeviationAt(int32_t frame) const override;

 private:
  void Widen(double value);

  VRange value_range_;
  // The reused results of the getters.
  mutable VDouble value_result_;
  mutable VDouble deviation_result_;
};
