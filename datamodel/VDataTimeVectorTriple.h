#pragma once
// A time series of vector triples: per frame a force (component 0), a moment (1) and a point
// (2), in base units (newtons, newton metres, metres). The values stay in the multiple-value
// array. The first value decides which component measures a length (its unit has the quantity
// of "m"); the series' bounds are those of that component's vectors, and stay without value
// when no component is a length.
//
// The series neither interpolates nor accumulates: a triple series yields no value at a cycle
// percent and adds nothing to an average; the nearest sample (ValueAtTime) works.
//
// Record (version 3): version byte, the series record (written with the stored flag cleared,
// so it holds no typed values), any (bool), then when any: first (i32), last (i32, one past the
// last frame written), the units of the three components taken from the first written frame,
// the length component (i32), and per frame first..last-1 a set flag and, when set, the floats
// of components 0 and 1 and of component 2 (a force plate writes its shared point only in the
// first frame); with deviations each frame's deviation block follows its value block in the
// same form. Versions 1 and 2 are read too: version 1 has no deviations and neither has a last
// field nor a shared point.
//
// User-interface thread only.

#include "datamodel/VDataTimeSeries.h"

class VDataTimeVectorTriple : public VDataTimeSeries {
 public:
  static constexpr uint8_t kRecordVersion = 3;
  // The menu command that shows the object in the 3-D workspace.
  static constexpr uint32_t kCommandShowObject = 32790;

  explicit VDataTimeVectorTriple(int32_t value_capacity = 0, int32_t deviation_capacity = 0);

  // The component (0, 1 or 2) whose vectors make the bounds; -1 when none is a length.
  int32_t GetLengthComponent() const { return length_component_; }

  // Keeps the bounds of the length component, then stores the value as a multiple value does.
  void SetValueAt(int32_t index, std::unique_ptr<VType> value,
                  std::unique_ptr<VType> deviation) override;

  // The frames [first, last) that Write stores; the plain series stores them all.
  virtual void GetWriteRange(int32_t& first, int32_t& last) const;

  // "Show Object" when the bounds measure a length (greyed without an open report), then the
  // multiple-value menu.
  void BuildContextMenu(plat::menu::Menu& menu) override;

  std::string GetClassName() const override { return "VDataTimeVectorTriple"; }
  VRef<VDataBarElement> CreateInstance() const override;
  void Read(VObjectStreamer& stream) override;
  void Write(VObjectStreamer& stream) override;

  // One component of a frame's block in a record: three floats.
  static void WriteVector(VObjectStreamer& stream, const C3Vector& v);
  static C3Vector ReadVector(VObjectStreamer& stream);

 protected:
  ~VDataTimeVectorTriple() override;

  // The menu item that shows the object, made the default when appended; greyed when asked.
  static void AppendShowObjectItem(plat::menu::Menu& menu, bool grey);
  void SetLengthComponent(int32_t component) { length_component_ = component; }

  // The frames [first, last) of a record, the first of them set: each frame's value block and,
  // with `deviations`, its deviation block. A class that stores its samples otherwise writes the
  // same bytes from them.
  virtual void WriteFrames(VObjectStreamer& stream, int32_t first, int32_t last, bool deviations);
  // Reads what WriteFrames wrote (a record of `version`), in the units of the record's head, and
  // stores each frame as SetValueAt would.
  virtual void ReadFrames(VObjectStreamer& stream, uint8_t version, int32_t first, int32_t last,
                          bool deviations, VUnit* const (&units)[3]);

 private:
  // The frame's deviation; the no-value for a frame past the deviations held.
  const VType& DeviationOrNone(int32_t frame) const;

  int32_t length_component_ = -1;
};
