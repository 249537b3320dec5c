#pragma once
// The time line inside the playback bar: a time ruler, an upper and a lower event bar that show
// the gait events of up to two event contexts, and three bitmap markers for the current time
// and the two ends of the replay loop. Like the graph view it draws a visual tree under one
// root node, which follows the active report's clock; unlike it, it is a plain child window of
// the playback bar (not a document view), accepts no drops and keeps no content record: the
// playback bar stores and reads the two event bars through it.
//
// Tree: "TimebarRoot" (kind 1) > "TickCache" (insets 5) > "LowerEventBar", "UpperEventBar" and
// the ruler, stacked upwards from the bottom; the three markers are the root's cursors, each
// anchored to the ruler on every side.
//
// Event-bar record: version 1, the upper bar's record, the lower bar's record (the tree is
// numbered first so that the bars' anchors are stored as indices).
//
// User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/fw/Wnd.h"
#include "views/VVisualTarget.h"

class VObjectStreamer;
class VType;
class VVisualBar;
class VVisualBitmapCursor;
class VVisualRootNode;
class VVisualRuler;

class VViewTimebar : public plat::fw::Wnd, public VVisualTarget {
 public:
  static constexpr uint8_t kEventBarsVersion = 1;
  static constexpr uint32_t kBackgroundColour = 0xB48C64;
  static constexpr uint32_t kBarColour = 0xC8A078;
  static constexpr int32_t kBarThickness = 16;
  static constexpr uint32_t kCurrentTimeBitmap = 143;
  static constexpr uint32_t kReplayStartBitmap = 144;
  static constexpr uint32_t kReplayEndBitmap = 145;
  static constexpr uint32_t kCommandReplayLoop = 32791;
  static constexpr uint32_t kCommandSinglePlay = 33175;
  static constexpr uint32_t kCommandShowFrames = 33176;
  static constexpr uint32_t kReplayLoopText = 52304;
  static constexpr uintptr_t kUpperTool = 1;
  static constexpr uintptr_t kLowerTool = 2;

  VViewTimebar();
  ~VViewTimebar() override;

  // Makes the window as a child of the parent over the rectangle.
  bool Create(plat::Handle parent, const plat::Rect& rect, uint32_t id);

  VVisualRootNode* GetRoot() const { return root_; }
  VVisualBar* GetUpperBar() const { return upper_; }
  VVisualBar* GetLowerBar() const { return lower_; }
  VVisualRuler* GetRuler() const { return ruler_; }
  VVisualBitmapCursor* GetCurrentTimeMarker() const { return current_marker_; }
  const std::string& GetLastBarName() const { return last_bar_name_; }
  void SetLastBarName(std::string name) { last_bar_name_ = std::move(name); }

  // The tools of the two bars again, over their current rectangles, with their label texts.
  void UpdateToolTips();
  void SaveEventBars(VObjectStreamer& stream);
  void LoadEventBars(VObjectStreamer& stream);
  // The event bars' record passed over, read as LoadEventBars reads it, where no time bar shows
  // them.
  static void SkipEventBars(VObjectStreamer& stream);
  // The nearest event time after (forward) or before the given time, assigned to it; no value
  // when there is none.
  void GetNextEventTime(VType& time, bool forward);

  // --- the visual target
  VVisual* GetRootVisual() override;
  void Refresh() override;
  plat::fw::Wnd* GetWnd() override { return this; }
  bool CanAcceptDrop(VDataBarElement*, int32_t) override { return false; }
  void DropData(VDataBarElement*) override {}
  void AddTargetMenuItems(plat::menu::Menu& menu) override;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;
  bool on_command_message(plat::ui::WParam wparam, plat::ui::LParam lparam) override;
  void on_window_destroyed() override;

 private:
  void BuildTree();
  void Paint();

  VVisualRootNode* root_ = nullptr;
  VVisualBar* lower_ = nullptr;
  VVisualBar* upper_ = nullptr;
  VVisualRuler* ruler_ = nullptr;
  VVisualBitmapCursor* current_marker_ = nullptr;
  plat::Handle tool_tips_ = plat::kNullHandle;
  std::string last_bar_name_ = "LowerEventBar";
};
