#pragma once
// The scrolling trace of live data: the data object drawn through a data function as frames
// arrive. Like a graph trace it observes the data object and holds the function's reference it
// was handed.
//
// Record (version 1): the area record, the function's code and record, line style and a
// reserved word (u32), enabled, visible and option flags (bools), the node's path (empty without
// a node), the window, value axis and display range (value records), the width (i32), the down
// and up trigger levels (doubles), the down and up trigger names, and the start and stop events
// of a capture sweep (strings). A node that is not found leaves a warning with the stream and
// the trace without a node.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VRange.h"
#include "drawing/VVisualTrace.h"

class VVisualRTTrace : public VVisualTrace {
 public:
  static constexpr uint8_t kRecordVersion = 1;
  // Properties: the axes from the parent, shown, removal by name, a frame arrived (52 and 103),
  // a trigger crossed somewhere (53).
  static constexpr int32_t kPropertyTimeAxis = 3;
  static constexpr int32_t kPropertyValueAxis = 4;
  static constexpr int32_t kPropertyShown = 14;
  static constexpr int32_t kPropertyRemoveByName = 42;
  static constexpr int32_t kPropertyFrames = 52;
  static constexpr int32_t kPropertyTrigger = 53;
  static constexpr int32_t kPropertyFrame = 103;
  // Properties asked as of a graph trace: the variable's sign texts (37 only while shown), the
  // event context's settings of the trace with the label (43), the text export (49); and the
  // trace labels collected (41).
  static constexpr int32_t kPropertyPosNegVisible = 37;
  static constexpr int32_t kPropertyPosNeg = 38;
  static constexpr int32_t kPropertyTraceLabels = 41;
  static constexpr int32_t kPropertyContextSettings = 43;
  static constexpr int32_t kPropertyExportText = 49;
  // Commands of a selected live trace.
  static constexpr uint32_t kCommandIncreaseWidth = 33161;
  static constexpr uint32_t kCommandDecreaseWidth = 33160;
  static constexpr uint32_t kCommandFlip = 33367;
  static constexpr uint32_t kCommandFlipAlternative = 32793;
  static constexpr uint32_t kCommandRemove = 32845;
  static constexpr uint32_t kCommandAddDownTrigger = 33189;
  static constexpr uint32_t kCommandAddUpTrigger = 33190;
  static constexpr uint32_t kCommandAppearance = 32833;
  // "Select Trigger": the events that start and stop a capture sweep, among the trigger names
  // of the traces under the root; only while neither level of this trace is set.
  static constexpr uint32_t kCommandSelectTrigger = 33191;
  // The most points one drawing builds.
  static constexpr size_t kMaximumPoints = 8192;
  // The span of the ring before a time axis is given, in seconds.
  static constexpr double kDefaultSpan = 5.0;

  // A live trace covers the whole plotting area of its graph, as a graph trace does.
  VVisualRTTrace(VData* data, VDataFunctionBase* function) : VVisualTrace(data, function) {
    SetStretch(1, 1);
    AllocateBuffers(true);
    BindRanges();
  }
  // A trace without data, as the visual registry makes one before it reads a record.
  VVisualRTTrace() : VVisualTrace(nullptr, nullptr) { SetStretch(1, 1); }

  // The ring of live samples: one slot per frame over the time range (NaN where no frame
  // wrote), at the live frame rate; cleared when asked.
  void AllocateBuffers(bool clear);
  // A live frame arrived: the node's value goes into the slot of the frame counter (the sweep),
  // or of the frame since the capture started (capture mode, on a percent window).
  void OnFrame();
  bool AwaitAgain(VData& data) override;
  // A trigger of the name was crossed: the capture sweep starts or stops when it names it.
  void OnTrigger(const std::string& name);
  const std::vector<double>& GetRing() const { return ring_; }
  int32_t GetLastSlot() const { return last_slot_; }
  int32_t GetLastTrigger() const { return last_trigger_; }
  bool IsFlipped() const { return flip_ != 0; }
  double GetRate() const { return rate_; }
  const VRange& GetTimeRange() const { return time_range_; }

  VVisual* CreateNew() const override { return new VVisualRTTrace; }
  void SetProperty(int32_t code, const VType& value) override;
  // What the graph asks of its traces: the time range (5, 9), the display range (6, 8), the
  // count of traces (15), whether one shows data (82).
  int32_t GetProperty(int32_t code, VType& value) override;
  // 3 the time range, 4 the display range, 13 the window, for visible traces.
  void CollectRanges(int32_t code, std::vector<VRange>& list) override;
  // 53: the names of the set trigger levels.
  void CollectProperties(int32_t code, std::vector<std::string>& out) override;
  plat::Rect Draw(plat::gfx::DeviceContext& dc) override;
  VVisual* HitTest(int32_t x, int32_t y) override;
  uint32_t OnMouse(int32_t action, uint32_t flags, int32_t x, int32_t y) override;
  void DeselectAll() override;
  // A selected trace with a node under the point: the "Real Time Trace" pop-up, exchanged for
  // "Real Time Traces" by the next selected trace; "Select Trigger" greyed while a level is
  // set, "Flip" checked while flipped.
  void AddContextMenuItems(plat::menu::Menu& menu, int32_t x, int32_t y) override;
  int32_t OnCommand(uint32_t id, int32_t extra) override;
  int32_t IsCommandEnabled(uint32_t id) override;
  // The trace name, the node's description and the function's parameters.
  VString GetInfoText() override;
  // The node's trial, with the node's event context in parentheses.
  std::string GetLabel() override;
  // A trace of the label takes the colour and style, asking the person first when not asked.
  int32_t ApplyTraceStyle(const std::string& label, uint32_t& colour, int32_t& style,
                          int32_t& asked) override;
  const std::string& GetClassCode() const override {
    static const std::string code = "VRT";
    return code;
  }
  void Load(VObjectStreamer& stream) override;
  void Save(VObjectStreamer& stream) override;

  int32_t GetLineStyle() const { return line_style_; }
  int32_t IsEnabled() const { return enabled_; }
  int32_t IsVisible() const { return visible_; }
  int32_t GetWidth() const { return width_; }
  const VRange& GetWindow() const { return window_; }
  const VRange& GetValueAxis() const { return value_axis_; }
  const VRange& GetDisplayRange() const { return display_range_; }
  double GetDownLevel() const { return down_level_; }
  double GetUpLevel() const { return up_level_; }
  const std::string& GetDownTriggerName() const { return down_name_; }
  const std::string& GetUpTriggerName() const { return up_name_; }
  const std::string& GetStartEvent() const { return start_event_; }
  const std::string& GetStopEvent() const { return stop_event_; }
  void SetLevels(double down, double up) {
    down_level_ = down;
    up_level_ = up;
  }
  void SetTriggers(double down, const std::string& down_name, double up,
                   const std::string& up_name) {
    down_level_ = down;
    down_name_ = down_name;
    up_level_ = up;
    up_name_ = up_name;
  }
  // Offers the trigger names of the root's traces with the start and stop events preset
  // (IEventSelector); on OK stores both. False when the person cancelled or no selector is
  // installed.
  bool SelectCaptureEvents();
  void SetCaptureEvents(const std::string& start, const std::string& stop) {
    start_event_ = start;
    stop_event_ = stop;
  }

 protected:
  ~VVisualRTTrace() override = default;

 private:
  // The trace's name from the node and its function, and the display range: the variable's
  // preferred range when the preferences give one of the values' quantity, else the values'.
  void BindRanges();
  // The function's short label of the trace name: the variable's key in the preferences.
  std::string PreferenceKey() const;
  // The node's current value through the function; NaN without one.
  double CurrentValue();
  // The slots after `from` up to `to` - 1 become NaN.
  void ClearSlots(int32_t from, int32_t to);
  // The value axis to draw against: the one given, else the display range.
  VRange DrawnValueAxis() const;
  // The points of the ring over the window in the rectangle; a NaN slot ends a run.
  void BuildRuns(const plat::Rect& rect, std::vector<std::vector<plat::Point>>& runs);
  int32_t LevelRow(const plat::Rect& rect, double level) const;

  int32_t line_style_ = 0;
  uint32_t reserved_ = 0;
  int32_t enabled_ = 1;
  int32_t visible_ = 1;
  int32_t option_flag_ = 0;
  VRange window_;
  VRange value_axis_;
  VRange display_range_;
  int32_t width_ = 1;
  double down_level_ = NaN();
  double up_level_ = NaN();
  std::string down_name_;
  std::string up_name_;
  std::string start_event_;
  std::string stop_event_;
  // The ring and the sweep's state.
  std::vector<double> ring_;
  double rate_ = 0.0;
  VRange time_range_;
  int32_t capture_start_ = 0;
  int32_t capture_end_ = 0;
  int32_t last_slot_ = 0;
  double last_value_ = NaN();
  int32_t last_trigger_ = 0;
  uint8_t flip_ = 0;
  // The level under the mouse while it is dragged: 1 down, 2 up, 0 none.
  int32_t grabbed_ = 0;
  int32_t down_row_ = 0;
  int32_t up_row_ = 0;
  // The stored path of a live node the record named that was not there when it was read (the
  // report opened before the stream was connected): saved as it was read, and the trace takes
  // the node when a frame finds it.
  std::string unbound_path_;
};
