#pragma once
// The curve of a polar plot: one time series against another (a knee angle against a hip angle
// over a gait cycle). Each point's horizontal coordinate is the value of the first series and its
// vertical coordinate the value of the second at the same moment.
//
// The trace samples both series over their whole recordings once per evaluation and, for each
// paint, joins them point by point over a time window: the gait cycle holding the current time
// (one per series, from each series' event context), every cycle overlaid, or the whole common
// time span. It marks the event instants of both contexts on the curve, answers hit tests near
// the curve and gives the value and screen point at a time to the cursors and labels.
//
// Record: version 1, the area record, both functions (code and record), pen style and a reserved
// word, the drawn, shown, option and context-appearance flags, both series' paths, the contexts'
// paths behind a flag, the context mode (i16), the display and standard ranges, the width (i32)
// and the cycle kind (one character).
//
// All polar traces share one buffer of projected points, bounded at kBufferSize: a curve with
// more points is cut there. User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VDouble.h"
#include "datamodel/VRange.h"
#include "drawing/VVisualTrace.h"

class VDataFunction;
class VDataTimeSeries;
class VEventContext;

class VVisualPolarTrace : public VVisualTrace {
 public:
  static constexpr uint8_t kPolarRecordVersion = 1;
  static constexpr int32_t kBufferSize = 8192;
  static constexpr int32_t kNoPosition = -500;
  // Context modes.
  static constexpr int32_t kModeCurrent = 0;
  static constexpr int32_t kModeAllOverlaid = 1;
  static constexpr int32_t kModeWholeRange = 2;
  // Commands.
  static constexpr uint32_t kCommandExpand = 32792;
  static constexpr uint32_t kCommandAppearance = 32833;
  static constexpr uint32_t kCommandRemove = 32845;
  static constexpr uint32_t kCommandChooseContext = 32855;
  static constexpr uint32_t kCommandContextSetting = 33064;
  static constexpr uint32_t kCommandCurrent = 33065;
  static constexpr uint32_t kCommandAllOverlaid = 33066;
  static constexpr uint32_t kCommandAverage = 33067;
  static constexpr uint32_t kCommandSideBySide = 33223;
  static constexpr uint32_t kCommandDecreaseWidth = 33160;
  static constexpr uint32_t kCommandIncreaseWidth = 33161;
  static constexpr uint32_t kCommandAllCycles = 33192;
  static constexpr uint32_t kCommandKineticCycles = 33193;
  static constexpr uint32_t kCommandContextAppearance = 33224;
  static constexpr uint32_t kCommandShadeStdev = 32795;
  static constexpr uint32_t kCommandFilterTwice = 33109;
  static constexpr uint32_t kCommandFirstContext = 36700;
  static constexpr uint32_t kCommandLastContext = 36749;
  // The widest pen a trace takes; wider asks are refused.
  static constexpr int32_t kMaximumWidth = 50;

  // An unbound trace (the registry's prototype; Load fills it).
  VVisualPolarTrace();
  // Null functions stand for the identity; each function given is taken over with the use its
  // holder handed on (a new function gets its first use).
  VVisualPolarTrace(VDataTimeSeries* x_data, VDataFunction* x_function, VDataTimeSeries* y_data,
                    VDataFunction* y_function);

  // "first v second".
  static VString JoinWithV(const VString& first, const VString& second);

  // --- the curve
  // Samples both series again and sends the value ranges to the tree (properties 3 and 4).
  void Evaluate();
  // Brings the time windows to the current time; true when one changed.
  bool UpdateWindows();
  // The values of both series at the time (seconds or percent of the window) over the windows,
  // and the pixel of the pair; false when either has no value there or lies outside the data.
  bool PointAtTime(const VDouble& time, double& x, double& y, plat::Point& point);
  // Projects the curve over the two windows into the shared buffer; answers the point count.
  int32_t Project(const VRange& x_window, const VRange& y_window);
  static std::vector<plat::Point>& PointBuffer();
  // The sample of a series at a fractional position; NaN outside the samples.
  static double SampleAt(const std::vector<double>& samples, double position);

  // --- fields
  VDataTimeSeries* GetXData() const { return x_data_; }
  VDataTimeSeries* GetYData() const { return y_data_; }
  VEventContext* GetXContext() const { return x_context_; }
  VEventContext* GetYContext() const { return y_context_; }
  int32_t GetContextMode() const { return context_mode_; }
  void SetContextMode(int32_t mode) { context_mode_ = mode; }
  int32_t GetWidth() const { return width_; }
  uint32_t GetPenStyle() const { return pen_style_; }
  void SetPenStyle(uint32_t style) { pen_style_ = style; }
  int32_t IsShown() const { return shown_; }
  int32_t IsBooleanData() const { return boolean_data_; }
  int32_t GetUseCycleWindows() const { return use_cycle_windows_; }
  int32_t GetCycleKind() const { return cycle_kind_; }
  const VRange& GetXWindow() const { return x_window_; }
  const VRange& GetYWindow() const { return y_window_; }
  const VRange& GetXDisplay() const { return x_display_; }
  const VRange& GetYDisplay() const { return y_display_; }
  const VRange& GetXValueRange() const { return x_value_range_; }
  const VRange& GetYValueRange() const { return y_value_range_; }
  const VRange& GetCommonTimeRange() const { return common_time_range_; }
  const std::vector<double>& GetXSamples() const { return x_samples_; }
  const std::vector<double>& GetYSamples() const { return y_samples_; }
  // The text export of property 49: two tab-separated rows of `points` values each.
  std::string ExportText(int32_t points);

  // --- the trace operations
  double ValueAt(double time) override;
  bool GetValueAndPoint(double time, double& value, plat::Point& point) override;
  double ToCyclePercent(double time) override;
  std::string GetLabel() override;
  bool HasEventContext() const override { return x_context_ != nullptr; }

  // --- overrides
  int Update(int code, VHint* hint) override;
  void OnAttached() override;
  VVisual* CreateNew() const override { return new VVisualPolarTrace; }
  const std::string& GetClassCode() const override;
  VVisual* HitTest(int32_t x, int32_t y) override;
  void DeselectAll() override;
  int32_t ApplyTraceStyle(const std::string& label, uint32_t& colour, int32_t& style,
                          int32_t& state) override;
  void SetProperty(int32_t code, const VType& value) override;
  int32_t GetProperty(int32_t code, VType& value) override;
  void CollectProperties(int32_t code, std::vector<std::string>& out) override;
  void CollectRanges(int32_t code, std::vector<VRange>& list) override;
  VString GetInfoText() override;
  void SetOption(uint32_t value) override { option_flag_ = value != 0; }
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  int32_t IsCommandEnabled(uint32_t id) override;
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;
  void Layout(plat::gfx::DeviceContext& dc, const plat::Rect& page, plat::Rect* extent) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  void Measure(plat::gfx::DeviceContext&) override {}

 protected:
  ~VVisualPolarTrace() override;

 private:
  void Bind(VDataTimeSeries* x_data, VDataFunction* x_function, VDataTimeSeries* y_data,
            VDataFunction* y_function);
  void ObserveSeries(VDataTimeSeries* x_data, VDataTimeSeries* y_data);
  void SetContexts(VEventContext* x_context, VEventContext* y_context);
  void ReleaseFunctions();
  // Whether both series have event contexts with cycles, which then give the windows; else the
  // windows are the time both series share.
  bool HasCycles() const;
  // Both values at the time over the windows; false when the time maps to no value.
  bool LookUp(const VDouble& time, const VRange& x_window, const VRange& y_window, double& x,
              double& y);
  // The pixel of a pair over the display ranges: the ranges' ends lie on the rectangle's outer
  // columns and rows inside it; values outside them map outside the rectangle.
  bool PixelOf(double x, double y, plat::Point& point) const;
  void DrawCurve(plat::gfx::DeviceContext& dc, const VRange& x_window, const VRange& y_window,
                 bool highlight);
  void DrawMarkers(plat::gfx::DeviceContext& dc, const VRange& x_window, const VRange& y_window,
                   bool highlight);
  void ApplyDisplay(bool horizontal);
  void SetHorizontalRange(const VRange& range);
  // Removes the trace from its parent (the trace may go with it).
  void RemoveFromParent();
  std::string SeriesLabel(VDataTimeSeries* data) const;
  int32_t RunCommand(uint32_t id);
  // The label commands and copy and cut of a selected trace; -1 for other commands.
  int32_t RunLabelCommand(uint32_t id);
  // A new label of this trace on the root that follows the position code.
  void AddLabel(int32_t position_code, const std::string& text, int32_t text_label);
  // A new time mark of this trace on the root (property 85).
  void AddTimeCursor();
  // Property 79: the context tag of the cycle at the current time.
  int32_t ContextTag(VType& value);
  // Property 43: the settings dialog of the context of the series named by the text.
  int32_t EditContextSettings(VType& value);
  void ChooseContext(int32_t n);

  uint32_t pen_style_ = 0;
  int32_t drawn_ = 1;
  int32_t shown_ = 1;
  int32_t option_flag_ = 0;
  int32_t boolean_data_ = 0;
  int32_t context_appearance_ = 1;
  uint32_t reserved_ = 0;
  // The stored paths of series the report did not hold when the plot was read (a template's
  // placeholder before a trial fills it): written back as they were, so that a save keeps them.
  std::string awaited_x_path_;
  std::string awaited_y_path_;
  VDataTimeSeries* x_data_ = nullptr;
  VDataTimeSeries* y_data_ = nullptr;
  VDataFunction* x_function_ = nullptr;
  VDataFunction* y_function_ = nullptr;
  VString x_label_;
  VString y_label_;
  VEventContext* x_context_ = nullptr;
  VEventContext* y_context_ = nullptr;
  int32_t context_mode_ = kModeWholeRange;
  VDouble reference_time_;
  double x_rate_ = 0.0;
  double y_rate_ = 0.0;
  VRange x_window_;
  VRange y_window_;
  VRange x_display_;
  VRange y_display_;
  VRange y_request_;
  VRange x_request_;
  VRange x_value_range_;
  VRange y_value_range_;
  VRange x_time_range_;
  VRange y_time_range_;
  VRange common_time_range_;
  VRange x_standard_range_;
  VRange y_standard_range_;
  int32_t width_ = 1;
  int32_t cycle_kind_ = 0;
  std::vector<double> x_samples_;
  std::vector<double> y_samples_;
  int32_t use_cycle_windows_ = 1;
};
