#pragma once
// The main frame's docking playback bar. It drives the clock of whichever report is active:
// play and stop in either direction, step by one frame, jump to the previous or next event,
// change the speed; it shows the current time (or the measured redraw rate), the speed, and the
// report's time line with its events (VViewTimebar) in place of the placeholder control 1009.
//
// The bar handles its buttons' commands (and their keys) before the frame does: the main frame
// offers every command to it first. It follows the active report through the active-frame
// tracker (code 19) and the clock through codes 7, 8, 9, 13 and 18.
//
// While it exists the bar is also what the clock asks about the time bar (the contexts its event
// bars show); the main frame installs it as the clock's services.
//
// Time-bar state record (in the report's layout file): version byte 1, then the timebar view's
// event-bar record. With several reports open the bar shows the event bars of the active one:
// a report that goes to the back keeps what its bars showed, and gets it back when it comes to
// the front again, so that its next save writes its own bars.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "datamodel/VObservationNode.h"
#include "platform/fw/DialogBar.h"
#include "views/VPlaybackClockServices.h"

class VAutoRepeatButton;
class VObjectStreamer;
class VValdrinTimeManager;
class VValdrinViewerDoc;
class VViewTimebar;
class VVisualBar;

class VTimeDialogBar : public plat::fw::DialogBar,
                       public VObservationNode,
                       public VPlaybackClockServices {
 public:
  // Controls of dialog 135 and the bar's commands.
  static constexpr uint32_t kCommandPlayBackward = 32780;
  static constexpr uint32_t kCommandPlayForward = 32781;
  static constexpr uint32_t kCommandStepForward = 32783;
  static constexpr uint32_t kCommandStepBackward = 32785;
  static constexpr uint32_t kCommandPreviousEvent = 1002;
  static constexpr uint32_t kCommandNextEvent = 1023;
  static constexpr uint32_t kCommandTimeDisplay = 1001;
  static constexpr uint32_t kCommandFaster = 33007;
  static constexpr uint32_t kCommandSlower = 33008;
  static constexpr int32_t kSpeedSlider = 1011;
  static constexpr int32_t kSpeedText = 1013;
  static constexpr int32_t kTimebarPlaceholder = 1009;
  static constexpr uint32_t kTimebarViewId = 1009;
  static constexpr uint8_t kStateVersion = 1;
  static constexpr size_t kRateRing = 10;

  VTimeDialogBar();
  ~VTimeDialogBar() override;

  // After creation: slider range 1..20 at 10, the displays, the timebar view in place of the
  // placeholder, the step buttons that repeat, and the tracker of the active report.
  void InitBar();

  // The time (or the redraw rate) in the time display.
  void UpdateTimeDisplay(double time);
  // Moves the slider to the speed and shows it as "%1.1f".
  void SetSpeedDisplay(double speed);
  // The timebar view's upper (true) or lower event bar.
  VVisualBar* GetEventBar(bool upper) const;
  // The bar shows the context (null clears it); the timebar view redraws.
  void SetEventBarVisible(bool upper, VEventContext* context);
  // A context not already shown goes into an empty bar (upper first), else into the bar that
  // was not used last.
  void ShowEventContext(VEventContext& context);
  void InvalidateTimebar();
  void Write(VObjectStreamer& stream);
  void Read(VObjectStreamer& stream);
  // The same record where no time bar is at hand: written with two empty event bars, read and
  // let go, so that the layout file keeps its shape.
  static void WriteDetachedState(VObjectStreamer& stream);
  static void ReadDetachedState(VObjectStreamer& stream);

  VViewTimebar* GetTimebarView() const { return view_.get(); }
  VValdrinTimeManager* GetClock() const { return clock_; }
  const std::string& GetTimeText() const { return time_text_; }
  const std::string& GetSpeedText() const { return speed_text_; }
  int32_t GetSliderPosition() const;
  bool IsRateMode() const { return rate_mode_; }

  // --- the clock's questions about the time bar
  bool IsReportActive() const override;
  void UpdateFrameBars() override;
  VEventContext* GetTimeBarContext(int bar) const override;
  void ShowInTimeBar(int bar, VEventContext& context) override;
  void HideTimeBarEventBars() override;
  ObserverRole GetObserverRole(const VObservationNode& observer) const override;

  // --- overrides
  int Update(int code, VHint* hint) override;
  bool on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) override;
  void update_command_states(plat::fw::CommandTarget& target, bool disable_if_no_handler) override;

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override;

 private:
  void FollowClock(VValdrinTimeManager* clock);
  // The event bars of the report now in front: the bars of the report that was in front are
  // kept for it, and the new one's kept bars (none for a report not shown before) are shown.
  void FollowReport(VValdrinViewerDoc* report);
  void SetSpeed(double speed);
  void GoToEvent(bool forward);
  void LayoutTimebar();
  void ShowPlayState(int code);
  void OnDestroy();

  std::unique_ptr<VViewTimebar> view_;
  std::array<std::unique_ptr<VAutoRepeatButton>, 2> step_buttons_;
  VValdrinTimeManager* clock_ = nullptr;
  VObservationNode* tracker_ = nullptr;
  VValdrinViewerDoc* shown_report_ = nullptr;
  std::map<const VValdrinViewerDoc*, std::string> kept_bars_;
  plat::Rect margins_;
  bool initialised_ = false;
  bool rate_mode_ = false;
  std::array<uint32_t, kRateRing> stamps_{};
  uint16_t ring_index_ = 0;
  bool ring_full_ = false;
  double last_rate_ = -1.0;
  std::string time_text_;
  std::string speed_text_;
};
