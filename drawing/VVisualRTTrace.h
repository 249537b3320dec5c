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

#include "datamodel/VRange.h"
#include "drawing/VVisualTrace.h"

class VVisualRTTrace : public VVisualTrace {
 public:
  static constexpr uint8_t kRecordVersion = 1;

  VVisualRTTrace(VData* data, VDataFunctionBase* function) : VVisualTrace(data, function) {}
  // A trace without data, as the visual registry makes one before it reads a record.
  VVisualRTTrace() : VVisualTrace(nullptr, nullptr) {}

  VVisual* CreateNew() const override { return new VVisualRTTrace; }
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
  void SetTriggers(double down, const std::string& down_name, double up,
                   const std::string& up_name) {
    down_level_ = down;
    down_name_ = down_name;
    up_level_ = up;
    up_name_ = up_name;
  }
  void SetCaptureEvents(const std::string& start, const std::string& stop) {
    start_event_ = start;
    stop_event_ = stop;
  }

 protected:
  ~VVisualRTTrace() override = default;

 private:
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
};
