#pragma once
// A graph pane: the container of one graph's traces, axes, labels and cursors. A thumbnail page
// ("GridCache") arranges its graph panes in a grid; a pane may span from its own cell to the
// cell of another pane, and its frame (title, axes, labels) takes room around the cell.
//
// The pane holds the graph's time and value ranges, its title (the pane's name) and the texts,
// fonts and colours of its three label bands, its grid settings and the temporal parameters it
// can show as a table. One graph of a view is the active one: range and text changes go to it.
//
// Record: version 15; every version from 1 is read, fields a version lacks take their defaults.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VRange.h"
#include "drawing/ILabelEditor.h"
#include "drawing/VVisualCache.h"

class VUnit;
class VVisualGraphTrace;

class VVisualGraphCache : public VVisualCache {
 public:
  static constexpr uint8_t kGraphRecordVersion = 15;
  // A background colour that stands for the device context's own.
  static constexpr uint32_t kBackgroundFromDevice = 0x12345678;
  static constexpr const char* kNoDataTitle = "<No Data>";
  static constexpr const char* kQuantityAndUnit = "<QUANTITY AND UNIT>";

  VVisualGraphCache();
  explicit VVisualGraphCache(std::string name);

  VVisual* CreateNew() const override { return new VVisualGraphCache; }
  const std::string& GetClassCode() const override {
    static const std::string code = "GRC";
    return code;
  }

  // Shows the gait temporal parameters of the pane's event contexts as a table in the
  // rectangle, in place of the traces.
  virtual void DrawTemporalParameters(plat::gfx::DeviceContext& dc, const plat::Rect& rect);
  // Adds the width and height the pane's frame needs around its cell on a thumbnail page, and
  // raises the page's automatic label spaces to what the pane's labels need.
  virtual void MeasureFrame(plat::gfx::DeviceContext& dc, plat::Size& extra);
  // Places a side text (a value or an axis string) at height y left of the plot: right-aligned
  // against the plot when it fits between the cell's left and the plot, else at the cell's left
  // or the plot's left, moving the plot's left edge right by the text's width. With `draw` false
  // only the plot's edge moves.
  void DrawSideText(plat::gfx::DeviceContext& dc, const plat::Rect& cell, plat::Rect& plot,
                    int32_t y, const std::string& text, double offset, bool draw);

  // --- the label dialogs of the active graph on a thumbnail page
  void TitleDialog();
  void AxisDialog();
  void BottomLabelDialog();
  // The graph pane (counted over the page's graph panes) whose cell this pane's cell reaches
  // to; -1 for none.
  int32_t GetSpanIndex() const { return span_index_; }
  void SetSpanIndex(int32_t index) { span_index_ = index; }

  // --- titles
  // The title for a pane that gets a trace named so (see the source for the rules).
  std::string MakeTitle(const std::string& name);
  // The text followed by as many "*" as make it differ from every other graph's title.
  std::string MakeNameUnique(std::string text);
  // Removes the traces, or the empty pane itself, and hands the active graph on.
  void DeleteGraph();
  // True when every graph trace of the pane has an event context (also when there is none).
  bool AllTracesHaveContexts() const;
  // Adds the same quantities of another trial (the node, or the trial holding it): for each of
  // the trial's event contexts, and then once without, every data object named as a graph
  // trace of the pane names its own, through a copy of that trace's function.
  void AddTrialData(VTreeNode* node);

  // --- axis texts
  // A tick value in the range's unit with as many decimals as the range's span needs.
  static std::string FormatTickValue(double value, const VRange& range);
  // An axis string with its placeholder replaced (tick numbers are switched on by one).
  std::string FormatAxisText(const std::string& text, const VUnit* unit);
  // The step between value lines over start..end shown in a unit of that offset and scale.
  static double AutomaticValueStep(double start, double end, double offset, double scale);
  // The values (base units) of the value lines strictly inside start..end for the step (in
  // the shown unit).
  static std::vector<double> ValueLines(double start, double end, double offset, double scale,
                                        double step);

  // --- fields
  int32_t IsActive() const { return active_; }
  int32_t IsTitleFixed() const { return title_fixed_; }
  const VRange& GetTimeRange() const { return time_range_; }
  const VRange& GetValueRange() const { return value_range_; }
  const plat::Rect& GetFrameRect() const { return frame_rect_; }
  void SetFrameRect(const plat::Rect& rect) { frame_rect_ = rect; }
  void SetLabelBands(const plat::Rect& title, const plat::Rect& side, const plat::Rect& bottom) {
    title_band_ = title;
    side_band_ = side;
    bottom_band_ = bottom;
  }
  const plat::Rect& GetTitleBand() const { return title_band_; }
  const plat::Rect& GetSideBand() const { return side_band_; }
  const plat::Rect& GetBottomBand() const { return bottom_band_; }
  int32_t GetFixedAspect() const { return fixed_aspect_; }
  double GetAspectRatio() const { return aspect_ratio_; }
  uint32_t GetBoundaryThickness() const { return boundary_thickness_; }
  uint32_t GetCoarseGridColour() const { return coarse_grid_colour_; }
  int32_t GetVerticalSideLabel() const { return vertical_side_label_; }
  uint32_t GetTopLabelSize() const { return top_label_size_; }
  int32_t GetTickNumbers() const { return tick_numbers_; }
  double GetTimeMarkSpacing() const { return time_mark_spacing_; }
  double GetValueStep() const { return value_step_; }
  void SetValueStep(double step) { value_step_ = step; }
  uint32_t GetBackgroundColour() const { return background_colour_; }
  int32_t GetTimeMarkLength() const { return time_mark_length_; }
  int32_t GetValueLineLength() const { return value_line_length_; }
  uint32_t GetSideLabelColour() const { return side_label_colour_; }
  uint32_t GetBottomLabelColour() const { return bottom_label_colour_; }
  const std::string& GetTopString() const { return top_string_; }
  const std::string& GetMiddleString() const { return middle_string_; }
  const std::string& GetBottomString() const { return bottom_string_; }
  const std::string& GetBottomLabel() const { return bottom_label_; }
  const std::string& GetSecondBottomLabel() const { return second_bottom_label_; }
  void SetSecondBottomLabel(std::string label) { second_bottom_label_ = std::move(label); }
  int32_t GetShowTemporalParameters() const { return show_temporal_; }
  int32_t GetDisplayUnits() const { return display_units_; }
  const std::vector<std::string>& GetParameterNames() const { return parameter_names_; }
  const std::vector<std::string>& GetParameterTexts() const { return parameter_texts_; }
  int16_t GetGraphKind() const { return graph_kind_; }
  void SetGraphKind(int16_t kind) { graph_kind_ = kind; }

  // --- dragging panes
  // The mouse actions' results while a pane is dragged (over, drop).
  static constexpr uint32_t kDragOverNoGraph = 256;
  static constexpr uint32_t kDragOverItself = 32;
  static constexpr uint32_t kDragRightButton = 64;
  static constexpr uint32_t kDragOverEmptyGraph = 512;
  static constexpr uint32_t kDragMerges = 16;
  static constexpr uint32_t kDropNothing = 4;
  static constexpr uint32_t kDropDone = 5;
  // Moves every trace of this pane into the target, or deletes this pane without a target.
  void DropOnto(VVisualGraphCache* target);
  // Makes this pane the graph shown, its axes reaching over all of its curves and over the
  // ranges fixed for them (through "Axis Properties...") when given, as the rulers' Full Range.
  void ShowAllTraces(const VRange& fixed_time = VRange(), const VRange& fixed_value = VRange());
  // This pane and the target exchange their places on the thumbnail page.
  void SwapInGrid(VVisualGraphCache* target);

  // --- overrides
  VVisual* HitTest(int32_t x, int32_t y) override;
  VVisual* HitTestPane(int32_t x, int32_t y) override;
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  int32_t AddChild(VVisual* visual) override;
  int32_t RemoveChild(VVisual* visual) override;
  void SetProperty(int32_t code, const VType& value) override;
  int32_t GetProperty(int32_t code, VType& value) override;
  void CollectProperties(int32_t code, std::vector<std::string>& out) override;
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  int32_t IsCommandEnabled(uint32_t id) override;
  // "Appearance" of the active graph: the trace style dialog for its selected trace.
  static constexpr uint32_t kCommandTraceAppearance = 32833;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Invalidate(int32_t kind) override;
  // On a thumbnail page: the pane's frame, labels, value lines and time marks in its cell, and
  // its traces in the plot area (or its temporal parameters in the whole cell).
  void Layout(plat::gfx::DeviceContext& dc, const plat::Rect& cell, plat::Rect* extent) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

 protected:
  // A pane being dragged between panes stops the drag when it goes.
  ~VVisualGraphCache() override;

 private:
  // The time the curves of the unit's quantity are drawn across, as their records keep it
  // (united); false when none has one.
  bool DrawnTimeWindow(const VUnit* like, VRange& drawn);
  // The style dialog for the selected trace, applied to it or to the matching traces; false
  // when no trace is selected or no dialog is installed.
  bool EditSelectedTraceStyle();
  VVisualGraphTrace* SelectedTrace() const;
  // Widens the traces' united value range (a range value) where a shown trace that keeps one
  // value lies on one of its ends, so that its level line shows inside the plot, apart from the
  // axis or frame line there.
  void LeaveRoomForLevelTraces(VType& value) const;
  void InitDefaults();
  void LabelDefaults();
  // The title built from the names of the children.
  std::string TitleFromChildren() const;
  void Activate(bool active);
  // The graph pane under the point as the parent finds it; null for none.
  VVisualGraphCache* PaneAt(int32_t x, int32_t y) const;
  bool InFrame(int32_t x, int32_t y) const { return frame_rect_.contains(plat::Point{x, y}); }
  void TakeUndoSnapshot();
  // Runs the label dialog; the targets of the font (and grid) and of the strings: the root
  // when applied to the whole page, else this pane. False on Cancel or without a dialog.
  bool RunLabelDialog(ILabelEditor::Request& request, VVisual*& font_target,
                      VVisual*& strings_target);

  int32_t active_ = 0;
  int32_t fixed_aspect_ = 0;
  int32_t tick_numbers_ = 0;
  double time_mark_spacing_ = 0.0;
  double value_step_ = 0.0;
  double aspect_ratio_ = 1.0;
  uint32_t boundary_thickness_ = 1;
  uint32_t coarse_grid_colour_ = 0;
  uint32_t fine_grid_colour_ = 0;
  uint32_t background_colour_ = kBackgroundFromDevice;
  int32_t time_mark_length_ = 10;
  int32_t value_line_length_ = 1000;
  int32_t title_fixed_ = 0;
  VRange time_range_;
  VRange value_range_;
  plat::Rect frame_rect_;
  plat::Rect title_band_;
  plat::Rect side_band_;
  plat::Rect bottom_band_;
  uint32_t frame_colour_ = 0;
  uint32_t side_label_size_ = 300;
  uint32_t top_label_size_ = 400;
  uint32_t bottom_label_size_ = 400;
  std::string side_font_ = "Arial";
  std::string top_font_ = "Arial";
  std::string bottom_font_ = "Arial";
  uint32_t side_label_colour_ = 0;
  uint32_t top_label_colour_ = 0;
  uint32_t bottom_label_colour_ = 0;
  int32_t vertical_side_label_ = 0;
  std::vector<std::string> parameter_names_;
  std::vector<std::string> parameter_texts_;
  int32_t show_temporal_ = 0;
  int32_t display_units_ = 1;
  int32_t menu_with_parameters_ = 0;
  std::string top_string_ = "<POSITIVE DESCRIPTOR>";
  std::string middle_string_ = "<UNIT SYMBOL>";
  std::string bottom_string_ = "<NEGATIVE DESCRIPTOR>";
  std::string bottom_label_;
  std::string second_bottom_label_;
  std::string quantity_a_ = kQuantityAndUnit;
  std::string quantity_b_ = kQuantityAndUnit;
  int32_t average_traces_ = 0;
  int16_t graph_kind_ = 0;
  int32_t span_index_ = -1;
  bool asking_root_ = false;
};
