#pragma once
// The scale along one side of a graph or of the time bar: the axis range with tick marks and
// numeric labels. The ruler owns its axis's range for the whole tree: when the range or its unit
// changes it tells every visual through the root (property 3 or 4 with the range, 1 or 2 with the
// unit), the grids follow its tick positions, and the user zooms, pans, fits, normalises and fixes
// the range and ties it to the replay loop through the ruler's menu and the mouse.
//
// Ranges are held in base units; labels show display units of the range's unit.
//
// Record: version 2 (1 is read), the area record, the unit's symbol or name, the flags ticksDown,
// drawAxisLine, panMode (and stickToReplayLoop from version 2) as booleans, then range, selection
// and fixed range as value records. Range and selection are stored as percentages of the axis's
// full data range when the data has a range of some width.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VRange.h"
#include "drawing/VVisualArea.h"

class VUnit;

class VVisualRuler : public VVisualArea {
 public:
  static constexpr uint8_t kRulerRecordVersion = 2;
  // Property codes the rulers send and answer.
  static constexpr int32_t kPropertyXUnit = 1;
  static constexpr int32_t kPropertyYUnit = 2;
  static constexpr int32_t kPropertyXRange = 3;
  static constexpr int32_t kPropertyYRange = 4;
  static constexpr int32_t kPropertyFullX = 5;
  static constexpr int32_t kPropertyFullY = 6;
  static constexpr int32_t kPropertyRefit = 9;
  static constexpr int32_t kPropertyLoopStart = 17;
  static constexpr int32_t kPropertyLoopEnd = 18;
  static constexpr int32_t kPropertyLoop = 19;
  static constexpr int32_t kPropertyAxisColour = 46;
  static constexpr int32_t kPropertySideBySide = 56;
  static constexpr int32_t kPropertyGraphTraceShown = 82;
  static constexpr int32_t kPropertyPolarTraceShown = 83;
  static constexpr int32_t kPropertyNormalisedX = 84;
  static constexpr int32_t kPropertyPendingCycles = 98;
  // The text of property 1 or 2 with which a ruler announces its unit.
  static constexpr const char* kSetUnitText = "%%%%SETUNIT%%%%";
  // Commands of the ruler's menu.
  static constexpr uint32_t kCommandZoomIn = 32800;
  static constexpr uint32_t kCommandZoomOut = 32801;
  static constexpr uint32_t kCommandFullRange = 32802;
  static constexpr uint32_t kCommandSetReplayLoop = 32846;
  static constexpr uint32_t kCommandStickToReplayLoop = 32849;
  static constexpr uint32_t kCommandAxisProperties = 33003;
  static constexpr uint32_t kCommandNormalized = 33392;
  static constexpr uint32_t kCommandNormalizeGraph = 33121;
  // Ranges narrower than this (base units) show only their two ends.
  static constexpr double kNarrowestRange = 1.192092896e-5;
  static constexpr double kEpsilon = 1.192092896e-7;

  // The tick layout of one axis: pixel positions of the labelled and the unlabelled ticks, and
  // the label values (display units).
  struct Ticks {
    std::vector<int32_t> major_positions;
    std::vector<int32_t> minor_positions;
    std::vector<double> major_values;
  };

  // Horizontal, stretching both ways, ticks below the axis line.
  VVisualRuler();
  VVisualRuler(int32_t vertical, int32_t stretch_x, int32_t stretch_y, int32_t ticks_down);

  // The printf format of the labels over a span in display units.
  static std::string LabelFormat(double span);
  // Lays out the ticks over minimum..maximum (base units, shown in the unit) along an axis of
  // `length` pixels starting at `origin` (the left edge, or the bottom edge of a vertical axis),
  // with labels `label_extent` pixels long along the axis. A range that is not finite, or an axis
  // without length, has no ticks.
  static Ticks LayoutTicks(double minimum, double maximum, const VUnit* unit, bool horizontal,
                           int32_t origin, int32_t length, int32_t label_extent);

  // The value (base units) under a point and the pixel of a value, over the ruler's rectangle.
  // A range without width maps every point to its minimum and every value to the start edge.
  double ValueAt(plat::Point point) const;
  int32_t PixelOf(double value) const;

  // Whether the ruler is shown: a plain ruler always is.
  virtual bool IsShown() { return true; }

  int32_t GetTicksDown() const { return ticks_down_; }
  int32_t GetDrawAxisLine() const { return draw_axis_line_; }
  void SetDrawAxisLine(int32_t flag) { draw_axis_line_ = flag; }
  int32_t GetPanMode() const { return pan_mode_; }
  void SetPanMode(int32_t flag) { pan_mode_ = flag; }
  int32_t GetStickToReplayLoop() const { return stick_to_replay_loop_; }
  void SetStickToReplayLoop(int32_t flag) { stick_to_replay_loop_ = flag; }
  const VRange& GetRange() const { return range_; }
  const VRange& GetSelection() const { return selection_; }
  void SetSelection(const VRange& selection) { selection_ = selection; }
  const VRange& GetFixedRange() const { return fixed_range_; }
  const Ticks& GetTicks() const { return ticks_; }
  const std::string& GetLabelFormat() const { return label_format_; }
  int32_t GetCycleCount() const { return cycle_count_; }

  // --- overrides
  VVisual* CreateNew() const override { return new VVisualRuler; }
  const std::string& GetClassCode() const override;
  VVisual* HitTest(int32_t x, int32_t y) override;
  void SetProperty(int32_t code, const VType& value) override;
  int32_t GetProperty(int32_t code, VType& value) override;
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  void ResolveAttachments() override;
  void Layout(plat::gfx::DeviceContext& dc, const plat::Rect& page, plat::Rect* extent) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  plat::Rect Erase(plat::gfx::DeviceContext& dc) override;
  void Measure(plat::gfx::DeviceContext& dc) override;

 protected:
  ~VVisualRuler() override;

  // The code of the range property of this ruler's orientation (3 or 4), of its full data range
  // (5 or 6) and of its unit announcement (1 or 2).
  int32_t RangeCode() const { return IsHorizontal() ? kPropertyXRange : kPropertyYRange; }
  int32_t FullRangeCode() const { return IsHorizontal() ? kPropertyFullX : kPropertyFullY; }
  int32_t UnitCode() const { return IsHorizontal() ? kPropertyXUnit : kPropertyYUnit; }

  // Takes the range: the selection takes its unit, the unit is announced and the ruler redrawn.
  void ApplyRange(const VRange& range);
  // Sends a property to the whole tree through the root.
  void Broadcast(int32_t code, const VType& value);
  // The axis unit announced to the tree (property 1 or 2).
  void AnnounceUnit();
  // Asks the root for the full data range (5 or 6) in the unit; unset when nothing answers.
  VRange FullDataRange(VUnit* unit);
  // Finds the stored unit among the axis's ranges and the unit manager; the percent unit when
  // nothing matches. Empties the stored text.
  VUnit* ResolveStoredUnit();
  // Writes the record, range and selection stored normalised or as they are.
  void SaveRecord(VObjectStreamer& stream, bool normalise);
  // The ruler's own commands ("Normalize Graph" is the graph-trace ruler's).
  int32_t RunCommand(uint32_t id);
  void FullRange();

 private:
  // The widest (or tallest, for a vertical ruler) of the labels of 0, the maximum and the
  // minimum in the current format.
  plat::Size LabelExtent(plat::gfx::DeviceContext& dc) const;
  std::string FormatLabel(double display_value) const;
  // The inverted selection rectangle over the ruler, clipped to its rectangle.
  plat::Rect SelectionRect() const;

  int32_t ticks_down_ = 1;
  int32_t draw_axis_line_ = 0;
  int32_t pan_mode_ = 0;
  int32_t stick_to_replay_loop_ = 0;
  VRange range_;
  VRange selection_;
  VRange fixed_range_;
  std::string label_format_ = "%2.1f";
  Ticks ticks_;
  int32_t cycle_count_ = 0;
  double drag_anchor_ = 0.0;
  plat::Rect selection_rect_;
  // Where the last full draw put pixels (labels may overhang the rectangle).
  plat::Rect touched_;
  std::string unit_text_;
};
