#pragma once
// The current-time mark of a polar plot: a small square on the polar curve where the trace is at
// the current time, drawn and erased by XOR. On a plot normalised to the gait cycle it shows one
// square per event bar of the playback bar, at the current time's place inside that bar's
// cycle, in the bar's colour.
//
// The mark observes its trace and goes when the trace goes (change 24).
//
// Record: version 1, the cursor record, the trace's visual index (u16).
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "drawing/VVisualCursor.h"

class VVisualPolarTrace;

class VVisualTimeCursorPolar : public VVisualCursor {
 public:
  static constexpr uint8_t kPolarCursorRecordVersion = 1;
  static constexpr int kCodeTraceGoing = 24;
  // Half the side of the square.
  static constexpr int32_t kHalfSide = 5;

  VVisualTimeCursorPolar() : VVisualTimeCursorPolar(nullptr) {}
  explicit VVisualTimeCursorPolar(VVisualPolarTrace* trace);

  VVisualPolarTrace* GetTrace() const { return trace_; }
  const plat::Rect& GetUpperSquare() const { return upper_; }
  const plat::Rect& GetLowerSquare() const { return lower_; }
  uint32_t GetUpperColour() const { return upper_colour_; }
  uint32_t GetLowerColour() const { return lower_colour_; }

  // --- overrides
  VVisual* CreateNew() const override { return new VVisualTimeCursorPolar; }
  const std::string& GetClassCode() const override;
  int Update(int code, VHint* hint) override;
  void SetProperty(int32_t code, const VType& value) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  plat::Rect Erase(plat::gfx::DeviceContext& dc) override;
  void Measure(plat::gfx::DeviceContext&) override {}
  void ResolveAttachments() override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  ~VVisualTimeCursorPolar() override;

 private:
  void Bind(VVisualPolarTrace* trace);
  bool IsNormalised() const;
  // The square at the current time's place inside the bar's cycle; empty when none.
  plat::Rect SquareInCycle(VVisual* bar);
  static void DrawSquare(plat::gfx::DeviceContext& dc, const plat::Rect& square, uint32_t colour);

  plat::Rect upper_;
  plat::Rect lower_;
  uint32_t upper_colour_ = 0;
  uint32_t lower_colour_ = 0;
  VVisualPolarTrace* trace_ = nullptr;
  uint16_t trace_index_ = 0;
};
