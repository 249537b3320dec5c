#pragma once
// A vector time series (marker trajectories, angles): three 32-bit floats per frame in base
// units, a missing sample being three NaNs, with optional deviations and a mass that a marker
// may carry for the marker-based centre of mass. The bounds of the series are those of its
// vectors, and their unit is the vectors' unit. A missing frame comes back as the no-value.
//
// Record (version 2): version byte, the series record (no typed values in it), the bounds'
// unit reference (not used on reading), per frame a presence flag and x, y, z floats, the same
// for the deviations when held, then the mass's value record (version 2 only).
//
// User-interface thread only.

#include "datamodel/VDataTimeSamples.h"
#include "datamodel/VDouble.h"
#include "datamodel/VVector.h"

class VDataTimeVectors : public VDataTimeSamples<VVectorSamples> {
 public:
  static constexpr uint8_t kRecordVersion = 2;
  // Notification code of changed data.
  static constexpr int kCodeDataChanged = 45;

  explicit VDataTimeVectors(int32_t value_capacity = 0, int32_t deviation_capacity = 0);

  // The class of the marker-based centre of mass that trajectories with a mass feed.
  static constexpr const char* kMarkerCoMClass = "VDataMarkerCoM";

  const VDouble& GetMass() const { return mass_; }
  // A mass of exactly 0 counts as none. A set mass makes the trajectory a source of its
  // folder's marker-based centre of mass (element type 57), which is created there when the
  // folder has none. Observers hear that the data changed.
  void SetMarkerMass(const VDouble& mass);
  // A trajectory replaced by another (a trial imported again, a walk applied to a template's
  // placeholder: notification 44) hands its mass to the replacement when that has none, so the
  // centre of mass it fed keeps its weighting; then its observers hear of the replacement.
  int Notify(int code, VHint* hint) override;

  // After the user confirms: every other trajectory of the first owner becomes relative to this
  // one as it stood before (at the frames where both are set) and this one becomes zero. Only for
  // positions. Each series changed then has the bounds of its new samples, and its observers hear
  // that its data changed. True when done.
  bool RecentreOn();

  bool GetMinMax(VType& minimum, VType& maximum) const override;
  void AppendValue(std::unique_ptr<VType> value, std::unique_ptr<VType> deviation) override;
  void SetValueAt(int32_t index, std::unique_ptr<VType> value,
                  std::unique_ptr<VType> deviation) override;
  // Stores a set vector at the frame, leaving the deviation as it is: what SetValueAt does with
  // the vector and no deviation, without a value made on the heap for it (an import stores
  // millions).
  void StoreSample(int32_t index, const VVector& vector);
  // An import's frames written straight into the samples, many series a frame: OpenSamples
  // makes the samples `count` long (those added unwritten) and hands them out; the import writes
  // each added sample up to the last it stores, a vector in base units (as floats) or missing
  // (VVectorSamples::Missing), and ends with CloseSamples.
  std::array<float, 3>* OpenSamples(size_t count);
  // What CloseSamples takes besides the count: the first vector stored, and what std::min and
  // std::max make of the components of the stored vectors whose three components are finite,
  // one vector after the other (from +inf and -inf: the same as from the first of them).
  struct RunBounds {
    C3Vector first;
    bool any_finite = false;
    C3Vector low;
    C3Vector high;
  };
  // The samples cut to `count` (those past the last stored go), and the count and bounds of the
  // unit as StoreSample would have left them storing the vectors one after the other.
  void CloseSamples(size_t count, const RunBounds& run, VUnit* unit);
  const VType& GetValueAt(int32_t index) const override;
  const VType& GetDeviationAt(int32_t index) const override;
  void ResizeStorage() override {}

  // The curves of x, y and z into the columns "<name> (1)" to "<name> (3)".
  void ExportToExcel(VExcelExport& target) override;
  // A graph (kind 2) gets a graph trace.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;
  // While a report is open: the components pop-up (each component or all of them in a graph),
  // the "Filtered" pop-up of a position (without deviations) or an angle series, for positions
  // "Show Object" (the default: the marker in the workspace), and "Mark for Swap" (ticked while
  // marked) when panes show the series, else "Swap with marked data" while something is marked;
  // then the items every series has.
  void BuildContextMenu(plat::menu::Menu& menu) override;
  static constexpr uint32_t kCommandMarkForSwap = 33349;
  static constexpr uint32_t kCommandSwapWithMarkedData = 33350;
  // The "Filtered" pop-ups of the data bar's menu.
  static constexpr int kFilteredPositionsPopup = 3;
  static constexpr int kFilteredAnglesPopup = 5;

  // Series are made in batches (VObjectBatches): a report reads thousands in a row.
  static void* operator new(size_t size);
  static void operator delete(void* object, size_t size) noexcept;

  std::string GetClassName() const override { return "VDataTimeVectors"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataTimeVectors() override;
  // The stored deviation whatever the ignore-stdev flag, a missing component counting as 0;
  // a point past the deviations held is an invalid-argument error.
  Numbers StoredDeviationAt(int32_t frame) const override;
  void TakeWaiting() const override;

 private:
  void AttachToMarkerCoM();
  // The bounds made again from the set samples (in the bounds' unit); left when none is set.
  void BoundSamples();
  // The records of the samples, and of the deviations where the series has them, left to wait
  // where they lie in a block of the file the stream can hold (VObjectStreamer::HoldBuffered)
  // and the stream moved past them: true where they now wait, false where the stream is left
  // as it was for the records to be read at once. A report opens without writing out the
  // samples of every series, most of which it may never show; only series whose records are a
  // small part of a block wait, so that a block is held for many of them.
  bool WaitRecords(VObjectStreamer& stream, int32_t count);
  static constexpr size_t kMostWaitingBytes = size_t{128} << 10;

  VDouble mass_;
  VLazyResult<VVector> value_result_;
  VLazyResult<VVector> deviation_result_;
};
