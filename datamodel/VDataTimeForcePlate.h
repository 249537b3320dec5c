#pragma once
// The series of one force plate: per frame a force and a moment (three floats each, in
// newtons and newton metres) and one point common to all frames, the plate's four corners, the
// offset removed over a zero window, the intervals of foot contact and the centre of pressure.
//
// Importers build a plate with the constructor (frame count and corners), one SetValueAt per
// frame, then SetZeroWindow, which removes the offset and finds the contacts. Reading a plate
// computes the bounds of the corners and finds the contacts again. Cycle nomination asks
// HasContactIn whether a foot stood on the plate during a stance.
//
// In the report viewer there is no contact detection: the contacts stay empty, HasContactIn
// answers false and every frame is written.
//
// Record (version 1): version byte, the vector-triple record (the point only in the first
// frame written), zeroed (bool), the value records of the corners in the order 2, 1, 3, 0, the
// zero window's start and end (u32 each).
//
// The triple returned by GetValueAt and GetDeviationAt and the centre of pressure are the
// plate's own and are overwritten by the next call: callers copy what they keep.
//
// User-interface thread only.

#include <array>
#include <string>
#include <vector>

#include "datamodel/VDataTimeSamples.h"
#include "datamodel/VDataTimeVectorTriple.h"
#include "datamodel/VRange.h"
#include "datamodel/VVector.h"
#include "datamodel/VVectorTriple.h"

class VDataTimeForcePlate : public VDataTimeVectorTriple {
 public:
  static constexpr uint8_t kPlateRecordVersion = 1;
  // A contact must last longer than this (seconds) to count.
  static constexpr double kMinimumContact = 0.1;
  // HasContactIn: a contact must cover more than this part of the range asked about.
  static constexpr double kContactCover = 0.9;

  // A force or a moment of one frame, in base units. Without member initialisers, so that a frame
  // made by the storage's resize alone is left for its maker to write once (V3Vector{} is zero).
  struct V3Vector {
    float x;
    float y;
    float z;
  };

  // No corners (each without value), bounds 0.
  VDataTimeForcePlate();
  // The corners and their bounds; the frame count of force and moment entries, all without
  // value.
  VDataTimeForcePlate(int32_t frame_count, const VVector& corner0, const VVector& corner1,
                      const VVector& corner2, const VVector& corner3);

  // Corner i for i = 0..3; corner 0 for any other i.
  const VVector& GetCorner(int32_t i) const;
  // New corners (read from a file after the plate was made): the bounds follow, and the centre
  // and normal are found again from them when next asked.
  void SetCorners(const VVector& corner0, const VVector& corner1, const VVector& corner2,
                  const VVector& corner3);
  // Minimum and maximum x and y over the corners.
  void ComputeBounds();
  // Inside the corners' bounds, edges included.
  bool ContainsPoint(double x, double y) const;
  double GetMinimumX() const { return bounds_[0]; }
  double GetMaximumX() const { return bounds_[1]; }
  double GetMinimumY() const { return bounds_[2]; }
  double GetMaximumY() const { return bounds_[3]; }

  // The frames a..b (relative to the first frame with a value) over which the plate is
  // unloaded: the offset is removed once more and the contacts found again.
  void SetZeroWindow(uint32_t a, uint32_t b);
  uint32_t GetZeroWindowStart() const { return zero_start_; }
  uint32_t GetZeroWindowEnd() const { return zero_end_; }
  bool IsZeroed() const { return zeroed_; }
  // Subtracts the mean force and moment of the zero window from every frame; once.
  void RemoveOffset();
  // Said by an importer before it stores the frames with StoreFrames, each run after the last,
  // when nothing else changes them before SetZeroWindow(a, b): the offset is taken off the frames
  // as they are stored, from the run that completes the window on (while they are at hand), and
  // SetZeroWindow(a, b) finds it done. The frames come out as RemoveOffset after the last store
  // makes them. A run stored before those held, or another window asked, leaves it to
  // SetZeroWindow as before when nothing was taken off yet; after that it is a fault.
  void RemoveOffsetWhileStoring(uint32_t a, uint32_t b);

  // Finds the intervals in which the force reaches the preference "Force Plate Threshold" for
  // longer than kMinimumContact. With "Save Active FP" on (and no deviations held) the frames
  // outside every contact lose their values.
  void DetectContacts();
  // The contact intervals in seconds, in time order.
  const std::vector<VRange>& GetContacts() const { return contacts_; }
  // True when one contact covers more than 90 % of the range.
  bool HasContactIn(const VRange& range) const;

  // The point where the force acts on the plate surface, for one value of the plate: the plate
  // centre plus (n x M') / (n . F), M' the moment about the centre and n the plate's normal.
  // Without a force, or with a force that has no part along the normal, the plate centre; no
  // value when the corners give no centre or no normal.
  const VVector& ComputeCentreOfPressure(const VVectorTriple& value);
  const VVector& GetCentre() const { return centre_; }
  const VVector& GetNormal() const { return normal_; }
  // When some frame has a value, the point of every frame becomes the corners' mean.
  void SetPointToCentre();

  // Whether plate number `plate_number` (1 for the first plate of its folder) may nominate a
  // cycle of the named context, as the data-management control assigns the trial's plates
  // (field "FP<n>" of "TRIAL_INFO" in the node file): "TSK_FPA" any foot, "TSK_FPL" contexts
  // whose name begins with "L", "TSK_FPR" those beginning with "R", any other text none. True
  // without a node file, without a control, or when the field is not a text.
  static bool IsAssignedToContext(int32_t plate_number, const std::string& node_file,
                                  const std::string& context_name);

  // The frames of the contacts when "Save Active FP" is on; otherwise from the first frame held
  // on at the earliest (those before it are without value).
  void GetWriteRange(int32_t& first, int32_t& last) const override;

  // Sets room aside for the frames an importer is about to store, so that the arrays are not
  // grown again and again as they come; the count must be one the source was checked to hold.
  void ReserveFrames(size_t count);
  // Stores frame `index` as SetValueAt stores a triple of these vectors (in base units of their
  // units) without deviation, with no value made for it.
  void StoreFrame(int32_t index, const C3Vector& force, VUnit* force_unit, const C3Vector& moment,
                  VUnit* moment_unit, const C3Vector& point, VUnit* point_unit);
  // Stores frames `first` to `first + count - 1` as StoreFrame stores them one after the other,
  // from their force and moment already made floats: `parts` holds six floats a frame (force x, y
  // and z, then moment x, y and z); `point` is the last frame's.
  void StoreFrames(int32_t first, const float* parts, VUnit* force_unit, VUnit* moment_unit,
                   size_t count, const C3Vector& point, VUnit* point_unit);
  // Of the frames with a value whose force's z exceeds `minimum_force`: how many have the point
  // where the force acts (the plate's point moved by the moment's y and x over the force's z)
  // within the corners' bounds, and how many outside them. Read from the stored frames, with no
  // value made for a frame.
  void CountForcePoints(double minimum_force, int32_t& inside, int32_t& outside) const;
  // Every frame with a value takes its moment times `factor`, held in `moment_unit`, as
  // SetValueAt stores a triple of that moment.
  void ScaleMoments(double factor, VUnit* moment_unit);

  void AppendValue(std::unique_ptr<VType> value, std::unique_ptr<VType> deviation) override;
  // The plate takes force, moment and point from a triple with a value; anything else leaves
  // the frame without value.
  void SetValueAt(int32_t index, std::unique_ptr<VType> value,
                  std::unique_ptr<VType> deviation) override;
  const VType& GetValueAt(int32_t index) const override;
  // An index past the frames held is an invalid argument.
  const VType& GetDeviationAt(int32_t index) const override;
  void ResizeStorage() override {}
  void ClearValues() override;

  // With an open report and a frame with a value: "Show Object" and the force and moment
  // component pop-ups.
  void BuildContextMenu(plat::menu::Menu& menu) override;
  // In the workspace: the plate with its force vector and butterfly.
  VVisual* CreateVisual(uint32_t view_kind, VVisual* parent) override;

  std::string GetClassName() const override { return "VDataTimeForcePlate"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

 protected:
  ~VDataTimeForcePlate() override;

  // The bytes of the generic frames, written from the stored floats and read into them.
  void WriteFrames(VObjectStreamer& stream, int32_t first, int32_t last, bool deviations) override;
  void ReadFrames(VObjectStreamer& stream, uint8_t version, int32_t first, int32_t last,
                  bool deviations, VUnit* const (&units)[3]) override;

 private:
  // A frame's force and moment, or no value where `set` is false (a plate sets or clears both
  // together). Trivial, so that frames made by a resize alone are left unwritten for a reader
  // that writes each frame once; every other growth makes them without value.
  struct Frame {
    V3Vector force;
    V3Vector moment;
    bool set;
  };
  using Frames = std::vector<Frame, VSampleAllocator<Frame>>;

  // Holds frames `from` to `to` - 1, and with `deviations` their deviations too (a plate
  // without deviations keeps them empty); frames not held before are made without value. Frames
  // before those held and past them are without value.
  void GrowStorage(size_t from, size_t to, bool deviations);
  // Frame `frame` of the frames or the deviations, or null where it is not held.
  const Frame* HeldAt(const Frames& frames, int64_t frame) const;
  // The first frame held (frames are numbered by int32_t).
  int32_t FirstHeld() const;
  // One past the last frame held.
  int64_t HeldEnd() const { return static_cast<int64_t>(held_from_ + frames_.size()); }
  // The frame of a time in the series' frame unit, truncated.
  int32_t FrameOfTime(double time) const;
  double TimeOfFrame(int32_t frame) const;
  void ClearFrames(int32_t from, int32_t to);
  bool ContactDetectionAvailable() const;
  // The first frame with a value from the start of the plate's range on, among those below
  // `count`; `count` where there is none.
  int64_t FirstFrameWithValue(int64_t count) const;
  // The mean force and moment over frames `window_first` to `window_last` that have a value, as
  // RemoveOffset takes them; false where none has.
  bool WindowMeans(int64_t window_first, int64_t window_last, V3Vector& force_mean,
                   V3Vector& moment_mean) const;
  // Frames [from, to) of those held, with a value, lose the means.
  void SubtractMeans(size_t from, size_t to, const V3Vector& force_mean,
                     const V3Vector& moment_mean);
  // Waiting to take the offset off as the frames are stored (RemoveOffsetWhileStoring): once the
  // frames held complete the window, it comes off all of them; StoreFrames takes it off every
  // later run as it stores it.
  void TakeOffsetOffStored();
  // A change to the frames other than a run stored after them: fine before anything was taken
  // off while storing (SetZeroWindow then removes the offset as before), a fault after.
  void FramesChangedOtherwise();

  std::array<VVector, 4> corners_;
  double bounds_[4] = {0.0, 0.0, 0.0, 0.0};
  VVector centre_;
  VVector normal_;
  VVector centre_of_pressure_;
  uint32_t zero_start_ = 0;
  uint32_t zero_end_ = 0;
  bool zeroed_ = false;
  // The offset taken off as frames are stored: not at all, waiting for the window's frames, or
  // taken off the frames held (with `any`: with these means; without: the window held none).
  enum class StoringZero : uint8_t { kOff, kWaiting, kTakenOff };
  struct StoringOffset {
    StoringZero state = StoringZero::kOff;
    uint32_t start = 0;
    uint32_t end = 0;
    bool any = false;
    V3Vector force_mean{};
    V3Vector moment_mean{};
  } storing_offset_;
  // The frames held from frame held_from_ on, and their deviations up to the last one given.
  Frames frames_;
  Frames deviations_;
  size_t held_from_ = 0;
  VVector point_;
  VVector deviation_point_;
  VUnit* force_unit_ = nullptr;
  VUnit* moment_unit_ = nullptr;
  std::vector<VRange> contacts_;
  mutable VVectorTriple value_result_;
  mutable VVectorTriple deviation_result_;
};
