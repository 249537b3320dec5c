#pragma once
// The base of every sampled signal: a multiple-value object whose index is a frame number, with
// the time range of the series (seconds), the bounds of its values and the frame unit that maps
// time onto frames: its scale is frames per second and its offset the time of frame 0.
//
// Importers set the property "TimePeriod" and then "FrameRange", which makes the series' own
// frame unit. That unit is counted: the series holds a use of it, and so does every value or
// object that keeps it (a copy of the time range, an expression value over the series), so a
// unit the series stops using lives on while something keeps it and goes with the last. Series
// read one after another with the same sampling share one unit; no series ever redefines a unit
// that another series holds as its own.
//
// Record (version 1): version byte, the multiple-value record, the bounds' value record, the
// time range's value record, the own time unit's reference record.
//
// A plain series (no storage class) answers the class name "VDataTimeSeries", so that what it
// writes is read back by a reader that expects the series' fields.
//
// User-interface thread only.

#include <memory>
#include <vector>

#include "datamodel/VBoundingBox.h"
#include "datamodel/VDataMultipleValue.h"
#include "datamodel/VRange.h"
#include "platform/office/Variant.h"
#include "units/VUnit.h"

class VDataTimeSeries : public VDataMultipleValue {
 public:
  static constexpr uint8_t kSeriesRecordVersion = 1;

  explicit VDataTimeSeries(int32_t value_capacity = 0, int32_t deviation_capacity = 0);

  VUnit* GetOwnTimeUnit() const { return own_time_unit_.get(); }
  // The sample nearest to the time (halves go up); the no-value outside the time range.
  virtual const VType& ValueAtTime(double time) const;
  // The value (or deviation) interpolated at the time; the storage classes fill it in.
  virtual const VType& InterpolatedValueAtTime(double time, bool deviation) const;
  // Combines one sample of another series into point `frame` of this average.
  virtual void AccumulateAt(int32_t frame, const VType& value, int32_t weight,
                            const VType* deviation, bool add);
  // A copy of the value (or deviation) interpolated at a percent of gait cycle n of the
  // series' event context; null without a context, without that cycle or without a value.
  virtual std::unique_ptr<VType> ValueAtCyclePercent(int32_t cycle, double percent,
                                                     bool deviation) const;
  // Writes the curve resampled to the template's element count into the column of the series'
  // name (with " (n)" for component n - 1 of a vector; component -1 for scalars): the mean, or
  // with deviations the lower and upper limits in two columns of the normative sheet. Only the
  // scalar and vector storage classes compute values; other kinds leave the cells empty. The
  // attached function is let go at the end.
  virtual void WriteToExcel(VExcelExport& target, int32_t component);
  // The number as a cell; NaN is an empty text.
  static void PutExcelCell(std::vector<plat::office::Variant>& cells, size_t row, double value);

  // The attached function's evaluation when there is one, else the stored sample.
  const VType& GetSample(int32_t frame, bool deviation) const;
  // The frame position of a time in the frame unit, snapped to a whole frame within 1e-4.
  double FramePosition(double time) const;
  // Whether the frames on either side of the time both hold a sample (the one frame, when the
  // time falls on it).
  bool SamplesAround(double time) const;

  // The colour of the next time-series graph trace (a cycle of ten of its own).
  static uint32_t NextTraceColour();
  static void ResetTraceColours();
  // A graph trace of this series through the function (whose reference it takes over) in the
  // next time-series colour. The caller holds the trace's first reference.
  VVisual* CreateGraphTrace(VDataFunctionBase* function);
  // Adds a graph trace through the attached function to the parent; the parent's reference
  // keeps it. Used by the storage classes for the graph kind.
  VVisual* AddGraphTrace(VVisual* parent);

  // The replacement of another series takes over that series' own time unit, redefined with
  // this series' sampling, so that everything that held the old unit keeps a valid one. A unit
  // that other series share is not redefined: the replacement takes a copy with its own sampling,
  // and the others keep theirs unchanged.
  void TakeOwnTimeUnit(VDataTimeSeries& old_series);
  // A replacement (code 44 with a pointer hint naming the new series) takes the time unit over
  // before the notification goes on.
  int Notify(int code, VHint* hint) override;

  // Held in a Kinetic Data folder or below one.
  bool IsKineticData() const override;
  VUnit* GetTimeUnit() const override;
  const VRange& GetRange() const override { return time_range_; }
  VRange& GetTimeRange() { return time_range_; }
  const VBoundingBox& GetBounds() const override { return bounds_; }
  VBoundingBox& GetMutableBounds() { return bounds_; }
  // With an event context, a value within a cycle included for this kind of data (hidden cycles
  // for kinematic data, excluded ones for kinetic data); without one, any value.
  bool HasValue() const override;
  // Adds the other series' curve over gait cycle `cycle_index`, sampled at `point_count`
  // points from 0 to 100 percent, into this average (or takes it out); the new population.
  int32_t AddToAverage(VData& other, int32_t cycle_index, int32_t point_count, bool add) override;
  void ClearValues() override;
  void SetProperty(const std::string& name, const std::string& name_prefix,
                   const VType* value) override;

  std::string GetClassName() const override { return "VDataTimeSeries"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataTimeSeries() override;

 private:
  // Makes the frame unit from frames fmin..fmax over the current time range.
  void SetFrameRange(double first_frame, double last_frame);
  // Holds the unit (null: none) as the series' own, giving back the use of the one before.
  void ReplaceOwnTimeUnit(VUnitHold unit);

  VRange time_range_;
  VBoundingBox bounds_;
  VUnitHold own_time_unit_;
};
