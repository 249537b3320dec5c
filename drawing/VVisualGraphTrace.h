#pragma once
// The curve of one data object in a graph pane: the object sampled through a data function once
// per frame of its time range, drawn over the time window the pane gives it. The trace knows the
// object's event context and shows the current cycle, all cycles overlaid, the cycle average or
// the cycles side by side (display modes 0 to 3; 4 shows plain time).
//
// The trace observes its data object and its event context, takes over the reference to the
// function it is handed (the identity when none), resamples when the data changes, and keeps its
// settings in the layout record (version 9; every older version is read).
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VRange.h"
#include "drawing/VGraphTraceSamples.h"
#include "drawing/VVisualTrace.h"

class VDataFunction;
class VEventContext;
class VString;
class VTreeNode;

class VVisualGraphTrace : public VVisualTrace {
 public:
  static constexpr uint8_t kTraceRecordVersion = 9;
  // Display modes.
  static constexpr int32_t kModeCurrent = 0;
  static constexpr int32_t kModeAllOverlaid = 1;
  static constexpr int32_t kModeAverage = 2;
  static constexpr int32_t kModeSideBySide = 3;
  static constexpr int32_t kModeNoContext = 4;
  // Properties the trace takes from its parent and asks of the root.
  static constexpr int32_t kPropertyTimeAxis = 3;
  static constexpr int32_t kPropertyValueAxis = 4;
  static constexpr int32_t kPropertyCurrentTime = 16;
  static constexpr int32_t kPropertySideBySideCount = 56;
  // Sent to the trace's observers when it goes; the hint's sender is the trace.
  static constexpr int kCodeTraceGoing = 24;
  // Commands of a selected trace.
  static constexpr uint32_t kCommandDecreaseWidth = 33160;
  static constexpr uint32_t kCommandIncreaseWidth = 33161;
  static constexpr uint32_t kCommandModeCurrent = 33065;
  static constexpr uint32_t kCommandModeAllOverlaid = 33066;
  static constexpr uint32_t kCommandModeAverage = 33067;
  static constexpr uint32_t kCommandModeSideBySide = 33223;
  static constexpr uint32_t kCommandExpand = 32792;
  static constexpr uint32_t kCommandAddNumericLabel = 32793;
  static constexpr uint32_t kCommandAddKeyLabel = 32814;
  static constexpr uint32_t kCommandAddTextLabel = 32834;
  static constexpr uint32_t kCommandRemove = 32845;
  static constexpr uint32_t kCommandFilterTwice = 33109;
  static constexpr uint32_t kCommandContextAppearance = 33224;
  static constexpr int32_t kPropertySideBySideRequest = 97;
  static constexpr int32_t kPropertyColour = 10;
  static constexpr int32_t kPropertyShown = 14;
  static constexpr int32_t kPropertyTraceCount = 15;
  static constexpr int32_t kPropertyAverage = 40;
  static constexpr int32_t kPropertyCycleKind = 54;
  static constexpr int32_t kPropertySelectedCount = 80;
  static constexpr int32_t kPropertyShowsData = 82;
  static constexpr int32_t kPropertyContextAppearance = 101;
  static constexpr int32_t kPropertyLineStyle = 104;
  static constexpr int32_t kPropertyGraphTimeRange = 5;
  static constexpr int32_t kPropertyGraphValueRange = 6;
  static constexpr int32_t kPropertyDisplayRange = 8;
  static constexpr int32_t kPropertyDataTimeRange = 9;
  // What the trace answers to its graph, the view and the labels beyond the axes and modes.
  static constexpr int32_t kPropertyWindowRange = 13;
  static constexpr int32_t kPropertyCurrentGraph = 27;
  static constexpr int32_t kPropertyInfoText = 34;
  static constexpr int32_t kPropertyPosNegVisible = 37;
  static constexpr int32_t kPropertyPosNeg = 38;
  static constexpr int32_t kPropertyRemoveByName = 42;
  static constexpr int32_t kPropertyContextSettings = 43;
  static constexpr int32_t kPropertyShadeColour = 48;
  static constexpr int32_t kPropertyExportText = 49;
  static constexpr int32_t kPropertyContextTag = 79;
  static constexpr int32_t kPropertyDataPath = 88;
  static constexpr int32_t kPropertyShadeBand = 90;
  static constexpr int32_t kPropertyShowStdevLines = 91;
  static constexpr int32_t kPropertyShowAverageLine = 92;
  static constexpr int32_t kPropertyStdevLineColour = 93;
  static constexpr int32_t kPropertyStdevLineStyle = 94;
  static constexpr int32_t kPropertySideBySideCommit = 98;
  static constexpr int32_t kPropertySelectAll = 99;
  static constexpr int32_t kPropertyPreferredRange = 102;
  // A batch of the live stream's frames has been taken in (the stream may have made nodes).
  static constexpr int32_t kPropertyRealTimeFrames = 52;
  // Selects the traces whose name part holds the text handed with SelectByNamePart.
  static constexpr uint32_t kCommandFind = 36501;

  // A selected trace's data and a copy of its function, for a phase plot of two of them.
  struct SSelectedSeries {
    std::string path;
    std::unique_ptr<VDataFunction> function;
  };
  // The selected traces with data under the tree, in tree order.
  static void CollectSelectedSeries(VVisual* tree, std::vector<SSelectedSeries>& list);
  // Every trace under the tree becomes selected when the text is not empty and lies in its
  // name part (the trial's name and description and the context's name), else deselected.
  static void SelectByNamePart(VVisual* tree, const std::string& text);

  // A trace of the data through the function (null for the identity), whose reference it takes
  // over, in the colour (0x00BBGGRR).
  VVisualGraphTrace(VData* data, VDataFunctionBase* function, uint32_t colour);
  // A trace without data, as the visual registry makes one before it reads a record.
  VVisualGraphTrace();

  // Binds the trace to the data and the function (null for the identity) and samples.
  void Bind(VData* data, VDataFunctionBase* function);
  // Evaluates the function at every frame of the data's time range.
  void Sample();
  // Recomputes the cycle around the current time; true when it changed.
  bool UpdateContextWindow();
  // Takes a value-axis range from the parent.
  void ApplyValueAxisRange(const VRange& range);
  // Shows the cycles side by side and tells the root how many there are.
  void EnterSideBySide();

  // --- drawing
  // Draws the trace into its drawing rectangle over the time window in the pen and context
  // rules: the cycles overlaid, the curve, the deviation lines and band, the event lines; a
  // boolean trace as bars along the bottom. Empty when the rectangle is empty or the trace is
  // not enabled or not visible. A device context clipped to a band of the rectangle gets only
  // the band's pixel columns built.
  plat::Rect DrawInto(plat::gfx::DeviceContext& dc);
  // The pen colour at the window's start: the trace colour, or with context appearance the
  // colour of the context's cycle there (halved when the band is shaded).
  uint32_t GetPenColour();
  // The colour of the context's cycle at the time; the trace colour while the context has no
  // cycle.
  uint32_t ContextColourAt(double time);
  // The band colour: the shade colour, mixed with the context's colour under context
  // appearance (not in the average mode).
  uint32_t GetBandColour() const;

  // --- what labels and cursors ask (times in seconds or, with the unit "%", in percent of the
  // context window)
  // The value at the time (in the value axis's unit) and its pixel; false for none, with the
  // point (-500, -500).
  bool ValueAndPoint(const VDouble& time, VDouble& value, plat::Point& point);
  // The colour of the context cycle holding the time (ContextColourAt), or the trace colour.
  uint32_t ColourAt(const VDouble& time);
  // The time as the graph's time axis reads it: on an axis in percent of the cycle, a time in
  // seconds becomes its share of the context window (the cycle the curve shows); otherwise, or
  // when there is no cycle to measure it in, the time itself.
  VDouble TimeOnAxis(const VDouble& time);
  // The time under the pixel column (clamped into the trace), the value there and its pixel.
  bool TimeAndValueAtPixel(int32_t x, VDouble& time, VDouble& value, plat::Point& point);
  // The value and deviation at a time in seconds; false outside the data or where it has none.
  bool ValueAtTime(double time, double& value, double& deviation);
  // The value at a fractional sample position (linear between samples); NaN outside them.
  double InterpolateValue(double x) const;
  // The same with the deviation there (0 without deviations).
  double InterpolateValueAndDeviation(double x, double& deviation) const;
  // The trial's name, the trial's description and the context's name, joined.
  std::string GetNamePart() const;
  // The trace's block of the graph's text export: trial, name, ignore-stdev flag, unit and the
  // values at "Average Sample Points" times across the window (and the deviations under them
  // when the band is shaded), appended to the collected text.
  void AppendExportText(VString& collected);
  // One trace's block of the text export, for any trace whose samples start at `origin` and
  // follow at `rate`: with deviations (empty: zeros) their line follows the values'. The values
  // are written in `values_unit` (a function's unit), else in the data's own.
  static void AppendExportBlock(VString& collected, VData& data, const std::string& name,
                                const VRange& window, double origin, double rate,
                                const std::vector<double>& values,
                                const std::vector<double>* deviations,
                                VUnit* values_unit = nullptr);
  // The value at a time, and the deviation there when asked for.
  using ExportSampler = std::function<double(double time, double* deviation)>;
  // The rows of one trace's block: the header, the values at "Average Sample Points" times
  // across the window in the unit and, with deviations, their line.
  static void AppendExportRows(VString& collected, VData& data, const std::string& name,
                               const VRange& window, bool with_deviations, VUnit* values_unit,
                               const ExportSampler& sample_at);
  // Linear interpolation between the samples around a fractional position; NaN outside them.
  static double InterpolateSamples(const std::vector<double>& samples, double x);
  // The trial the data lies in, through its first folder; null when none.
  static VTreeNode* TrialOf(VData* data);
  // A copy of a curve's function for data of the tree (a phase plot's, another trial's curve)
  // that computes as the curve does, with the options the person set on it.
  static std::unique_ptr<VDataFunction> CopyFunction(const VDataFunction& function,
                                                     VTreeNode* tree);
  // A trace's label: the name of the data's trial (the data's own name outside a trial, the
  // fallback without data), then the event context's name in parentheses.
  static std::string TrialLabel(VData* data, VEventContext* context, const std::string& fallback);

  // --- fields
  VEventContext* GetContext() const { return context_; }
  int32_t GetDisplayMode() const { return display_mode_; }
  int32_t GetSavedDisplayMode() const { return saved_display_mode_; }
  int32_t GetWidth() const { return width_; }
  bool IsBoolean() const { return boolean_; }
  bool IsEnabled() const { return enabled_; }
  bool IsVisible() const { return visible_; }
  bool GetShadeBand() const { return shade_band_; }
  bool GetShowDeviationLines() const { return show_deviation_lines_; }
  bool GetShowAverageLine() const { return show_average_line_; }
  bool GetContextAppearance() const { return context_appearance_; }
  int32_t GetLineStyle() const { return line_style_; }
  int32_t GetDeviationLineStyle() const { return deviation_line_style_; }
  uint32_t GetShadeColour() const { return shade_colour_; }
  uint32_t GetDeviationLineColour() const { return deviation_line_colour_; }
  int32_t GetCycleKind() const { return cycle_kind_; }
  int32_t GetSideBySideCount() const { return side_by_side_count_; }
  bool IsSideBySidePending() const { return side_by_side_pending_; }
  uint32_t GetOptionFlag() const { return option_flag_; }
  double GetRate() const { return samples_.GetRate(); }
  const VGraphTraceSamples& GetSamples() const { return samples_; }
  const VRange& GetContextWindow() const { return context_window_; }
  const VRange& GetWindow() const { return window_; }
  const VRange& GetValueAxis() const { return value_axis_; }
  const VRange& GetRequestedValueAxis() const { return requested_value_axis_; }
  const VRange& GetRequestedTimeAxis() const { return requested_time_axis_; }
  const VRange& GetBandRange() const { return band_range_; }
  const VRange& GetValueRange() const { return value_range_; }
  const VRange& GetTimeRange() const { return time_range_; }
  const VRange& GetDisplayRange() const { return display_range_; }

  // --- overrides
  // Always shown in a graph (view kind 2).
  int GetViewKindOfVisual() const override { return 2; }
  VVisual* CreateNew() const override { return new VVisualGraphTrace; }
  const std::string& GetClassCode() const override;
  int Update(int code, VHint* hint) override;
  void OnAttached() override;
  void SetOption(uint32_t flag) override { option_flag_ = flag; }
  void SetProperty(int32_t code, const VType& value) override;
  int32_t GetProperty(int32_t code, VType& value) override;
  // 3 the time range, 4 the value range (each once per unit), 13 the window.
  void CollectRanges(int32_t code, std::vector<VRange>& list) override;
  // The trace name, the data's and the context's descriptions and the function's parameters.
  VString GetInfoText() override;
  // A trace of the label takes the colour and style, asking the person first when not asked.
  int32_t ApplyTraceStyle(const std::string& label, uint32_t& colour, int32_t& style,
                          int32_t& asked) override;
  // 41 the trace label, 45 the bound context's path, 55 its name; each text once.
  void CollectProperties(int32_t code, std::vector<std::string>& out) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  VVisual* HitTest(int32_t x, int32_t y) override;
  // A left click toggles the selection (the others deselected unless Ctrl is held), a right
  // click selects.
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  void DeselectAll() override;
  // The display modes (Current, All Overlaid, Average, Side By Side) and the trace width.
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  int32_t IsCommandEnabled(uint32_t id) override;
  // The "Trace" pop-up (or "Traces" when another selected trace brought one) of a selected
  // trace under the point.
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  // Draws the trace into the page rectangle for output (pictures, printing) unselected and
  // shown, whatever its flags, and leaves it marked as drawn for output.
  void Layout(plat::gfx::DeviceContext& dc, const plat::Rect& page, plat::Rect* extent) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  std::string GetLabel() override;
  double ValueAt(double time) override;
  bool GetValueAndPoint(double time, double& value, plat::Point& point) override;
  uint32_t GetColourAt(double time) override;
  bool TimeAtPixel(int32_t x, double& time, double& value, plat::Point& point) override;
  double ClampToWindow(double time) override;
  double ToCyclePercent(double time) override;
  bool HasEventContext() const override { return context_ != nullptr; }

 protected:
  ~VVisualGraphTrace() override;

 private:
  VDataFunction* GetDataFunction() const;
  void InvalidateFunctionCache();
  void ObserveContext(VEventContext* context);
  void StopObservingContext();
  // Takes the function and observes it when it refers to other data nodes, so that their
  // changes (a second marker read again, a segment gone) reach the trace through it and the
  // curve is sampled again.
  void UseFunction(VDataFunctionBase* function);
  // Whether the trace observes the node itself (not through its function).
  bool IsSubject(const VObservationNode* node) const;
  void ReplaceData(VData* data);
  // Takes the data of the stored path where the application now holds it (a live node the stream
  // has made since the report was read), and the nodes its function awaits likewise.
  void TakeAwaitedData();
  bool AwaitAgain(VData& data) override;
  // The time axis (property 3) the parent gives.
  void ApplyTimeAxis(const VRange& range);
  // The range of samples' values (and deviations when the band is shaded) over the window.
  VRange WindowValueRange() const;
  void SetFromPreferences();
  void AdoptDisplayRangeUnit();
  // After new values: when they reach outside the graph's value axis, the axis takes the full
  // range of the graph's traces, as the value ruler's Full Range gives it.
  void TakeInValueRange();
  void Relayout(int32_t state) { Invalidate(state); }
  // The panels of the side-by-side layout: the window and rectangle of each, in order.
  struct Panel {
    VGraphSpan window;
    plat::Rect rect;
  };
  bool IsSideBySideLayout() const;
  std::vector<Panel> SideBySidePanels();
  // The ranges of the cycles shown for the cycle kind (cycles built when there are none).
  std::vector<VGraphSpan> ShownCycles();
  void PrepareSamples();
  // The commands that need the trace selected: Expand, the labels, Remove, the context list,
  // "Apply filter twice", "Context Appearance", copy and cut, and the function's options.
  int32_t RunSelectedCommand(uint32_t id, int32_t extra);
  // A new label of this trace on the root that follows the position code (16 the current time,
  // 22 a place on the time axis, put in the middle of the root's time range).
  void AddLabel(int32_t position_code, const std::string& text, int32_t text_label);
  // The properties besides the two axes.
  void SetOtherProperty(int32_t code, const VType& value);
  // The properties of VVisualGraphTraceProperties.cpp; false (or known false) for others.
  bool SetBehaviourProperty(int32_t code, const VType& value);
  int32_t GetBehaviourProperty(int32_t code, VType& value, bool& known);
  // The deviation settings (48, 90 to 94) need data with deviations or the average mode, and
  // the trace selected or marked by the option flag.
  bool TakesDeviationSettings() const;
  bool SetDeviationSetting(int32_t code, const VType& value);
  int32_t GetDeviationSetting(int32_t code, VType& value);
  // Tells the root how many cycles stand side by side, once.
  void CommitSideBySide();
  int32_t ContextTag(VType& value);
  bool RunFind();
  bool GetSelectedSeries(SSelectedSeries& series) const;

  int32_t line_style_ = 0;
  int32_t deviation_line_style_ = 0;
  bool shade_band_ = false;
  bool show_deviation_lines_ = false;
  bool show_average_line_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  // New values came while the trace was not shown (its graph on a tab behind another): the
  // value axis takes them in when it is drawn next.
  bool take_in_pending_ = false;
  uint32_t option_flag_ = 0;
  bool boolean_ = false;
  bool context_appearance_ = true;
  uint32_t reserved_ = 0;
  // The stored path of data the report did not hold when the trace was read (a template's
  // placeholder before a trial fills it): written back as it was, so that a save keeps it.
  std::string awaited_path_;
  int32_t side_by_side_count_ = 0;
  bool side_by_side_pending_ = false;
  VEventContext* context_ = nullptr;
  // The function, when it is an observation node (one that refers to other data nodes).
  VObservationNode* observed_function_ = nullptr;
  int32_t display_mode_ = kModeNoContext;
  int32_t saved_display_mode_ = kModeCurrent;
  VRange context_window_;
  VRange window_;
  VRange value_axis_;
  VRange requested_value_axis_;
  VRange requested_time_axis_;
  VRange band_range_;
  VRange value_range_;
  // The unit of the sampled values (the function's), null before a sampling.
  VUnit* sampled_unit_ = nullptr;
  VRange time_range_;
  VRange display_range_;
  int32_t width_ = 1;
  uint32_t shade_colour_ = 0;
  uint32_t deviation_line_colour_ = 0;
  int32_t cycle_kind_ = 0;
  VGraphTraceSamples samples_;
  // Set while the trace hands a time axis to its parent, which hands it back to its children.
  bool passing_time_axis_ = false;
};

// Installs the drawing layer's graph and live traces as the ones data objects make.
void InstallDrawingTraceMakers();
