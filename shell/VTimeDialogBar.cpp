/*
 * Runs the time bar: play, step, event and speed controls, a time or frame-rate display, and the
 * time line with its two event lanes. Button commands go to the clock of the active report, and
 * the display changes when the clock's notices come back through Update. The tracker's notices
 * about active and closing frames make the bar switch clocks and swap the lanes, which are kept as
 * text for each report not shown. InitBar must run once the bar's window and controls exist, since
 * it makes the time line, replaces the step buttons and starts the observing. OnDestroy lets go of
 * clock and tracker.
 */
#include "shell/VTimeDialogBar.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "datamodel/VDouble.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VHintDouble.h"
#include "datamodel/VHintWindow.h"
#include "drawing/VVisualBar.h"
#include "drawing/VVisualRootNode.h"
#include "foundation/VObjectStreamer.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamError.h"
#include "graphview/VViewTimebar.h"
#include "platform/base/Clock.h"
#include "platform/ctl/Trackbar.h"
#include "platform/fw/CommandState.h"
#include "platform/res/WindowStyles.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VAutoRepeatButton.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VValdrinTimeManager.h"

namespace {

// Notice codes handled in Update; with both, the hint is expected to be a VHintWindow that names
// the frame.
constexpr int kCodeActiveReport = 19;
constexpr int kCodeFrameClosing = 20;
// Slider positions are tenths of the playing speed: 1 stands for 0.1, 10 for normal speed and 20
// for 2.0.
constexpr int32_t kSliderMinimum = 1;
constexpr int32_t kSliderMaximum = 20;
constexpr uint32_t kButtonStyle = plat::ui::ws::kChild | plat::ui::ws::kVisible |
                                  plat::res::style::kTabStop | plat::res::style::kGroup;

}  // namespace

// Ties each control's identifier to an action and to a rule for when it is enabled. The handlers
// read clock_ at the time they run, so they follow a change of report without being registered
// again, and each copes with having no clock.
VTimeDialogBar::VTimeDialogBar() {
  using plat::fw::CommandState;
  // Stepping and jumping to events are offered only while the clock stands still.
  auto when_stopped = [this](CommandState& state) {
    state.enable(clock_ != nullptr && clock_->GetState() == VValdrinTimeManager::kStopped);
  };
  auto with_clock = [this](CommandState& state) { state.enable(clock_ != nullptr); };

  on_command(kCommandPlayForward, [this](uint32_t) {
    if (!clock_) return;
    // Either play button stops a running clock, whichever way it runs; a new direction therefore
    // starts only from a stopped clock.
    if (clock_->GetState() == VValdrinTimeManager::kPlaying) {
      clock_->Stop();
    } else {
      clock_->PlayForward();
    }
  });
  on_update(kCommandPlayForward, [this](CommandState& state) {
    // While the clock plays, only the button of the running direction stays enabled, and it then
    // serves as the stop button.
    state.enable(clock_ != nullptr && (clock_->GetState() == VValdrinTimeManager::kStopped ||
                                       clock_->IsPlayingForward()));
  });
  on_command(kCommandPlayBackward, [this](uint32_t) {
    if (!clock_) return;
    if (clock_->GetState() == VValdrinTimeManager::kPlaying) {
      clock_->Stop();
    } else {
      clock_->PlayBackward();
    }
  });
  on_update(kCommandPlayBackward, [this](CommandState& state) {
    state.enable(clock_ != nullptr && (clock_->GetState() == VValdrinTimeManager::kStopped ||
                                       clock_->IsPlayingBackward()));
  });
  on_command(kCommandStepForward, [this](uint32_t) {
    if (clock_) clock_->StepForward(VDouble(0.0));
  });
  on_update(kCommandStepForward, when_stopped);
  on_command(kCommandStepBackward, [this](uint32_t) {
    if (clock_) clock_->StepBackward(VDouble(0.0));
  });
  on_update(kCommandStepBackward, when_stopped);
  on_command(kCommandNextEvent, [this](uint32_t) { GoToEvent(true); });
  on_update(kCommandNextEvent, when_stopped);
  on_command(kCommandPreviousEvent, [this](uint32_t) { GoToEvent(false); });
  on_update(kCommandPreviousEvent, when_stopped);
  // One slider position is a tenth of speed: from position 10 this asks for 11 * 0.1 = 1.1.
  on_command(kCommandFaster, [this](uint32_t) { SetSpeed((GetSliderPosition() + 1) * 0.1); });
  on_update(kCommandFaster, with_clock);
  on_command(kCommandSlower, [this](uint32_t) { SetSpeed((GetSliderPosition() - 1) * 0.1); });
  on_update(kCommandSlower, with_clock);
  on_command(kCommandTimeDisplay, [this](uint32_t) {
    // A click on the display switches between time and frames per second, and the text is renewed
    // at once because a stopped clock may send no notice.
    rate_mode_ = !rate_mode_;
    UpdateTimeDisplay(clock_ ? clock_->GetCurrentTime().AsDouble() : 0.0);
  });
  on_update(kCommandTimeDisplay, with_clock);
  // The slider sends no command, only scroll messages; this entry just disables it when there is
  // no clock.
  on_update(static_cast<uint32_t>(kSpeedSlider), with_clock);
}

VTimeDialogBar::~VTimeDialogBar() {
  // Does nothing if the window's destruction has already run it, as the pointers are null by then.
  OnDestroy();
  // Takes the bar out of the clock services only if it is still the one installed, so that a
  // successor is not removed by mistake.
  if (&VPlaybackClockServices::Get() == this) VPlaybackClockServices::Install(nullptr);
  step_buttons_ = {};
  view_.reset();
}

// Completes the bar once its template controls exist. The order counts: the time line is made
// before the tracker is observed, and the bar offers itself to the clocks last, when its view and
// buttons are ready to answer.
void VTimeDialogBar::InitBar() {
  namespace tbm = plat::ctl::tbm;
  if (plat::Handle slider = control(kSpeedSlider)) {
    plat::ui::send_message(slider, tbm::kSetRange, 1,
                           plat::ui::make_lparam(kSliderMinimum, kSliderMaximum));
    // Position 10 is speed 1.0, in step with the SetSpeedDisplay call further down.
    plat::ui::send_message(slider, tbm::kSetPos, 1, 10);
    plat::ui::send_message(slider, tbm::kSetTicFreq, 5, 0);
    plat::ui::send_message(slider, tbm::kSetPageSize, 0, 5);
    plat::ui::send_message(slider, tbm::kSetLineSize, 0, 1);
  }

  // The time line takes the placeholder's place; its distances from the bar's edges are kept.
  const plat::Rect client = client_rect();
  plat::Rect area = client;
  if (plat::Handle placeholder = control(kTimebarPlaceholder)) {
    area = plat::ui::window_rect_in_parent(placeholder);
    plat::ui::destroy_window(placeholder);
  }
  // LayoutTimebar takes these distances from the client size at each resize. They are measured
  // from the placeholder, or are all zero if there is none and the time line fills the bar.
  margins_ = {area.left, area.top, client.right - area.right, client.bottom - area.bottom};
  view_ = std::make_unique<VViewTimebar>();
  view_->Create(handle(), area, kTimebarViewId);

  // The step buttons repeat while they are held down.
  const uint32_t steps[] = {kCommandStepBackward, kCommandStepForward};
  for (size_t i = 0; i < 2; ++i) {
    plat::Handle old = control(static_cast<int32_t>(steps[i]));
    if (!old) continue;
    // Place and caption are read before the old button is destroyed. The new one takes over the
    // same identifier, so the handlers registered in the constructor serve it unchanged.
    const plat::Rect rect = plat::ui::window_rect_in_parent(old);
    const std::string text = plat::ui::window_text(old);
    plat::ui::destroy_window(old);
    step_buttons_[i] = std::make_unique<VAutoRepeatButton>();
    step_buttons_[i]->Create(text, kButtonStyle, rect, handle(), steps[i]);
  }
  // From here on size messages may lay out the time line; before this the margins are not known.
  initialised_ = true;

  UpdateTimeDisplay(0.0);
  SetSpeedDisplay(1.0);
  // After the time line's root (made with the view above): a new report's clock is the root's
  // before the bar brings that report's lanes.
  tracker_ = &GetActiveFrameResource();
  Observe(tracker_);
  if (VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument())
    FollowClock(report->GetTimeManager());
  VPlaybackClockServices::Install(this);
}

int32_t VTimeDialogBar::GetSliderPosition() const {
  plat::Handle slider = control(kSpeedSlider);
  // Without a slider the position counts as 10, so Faster and Slower work from normal speed.
  if (!slider) return 10;
  return static_cast<int32_t>(plat::ui::send_message(slider, plat::ctl::tbm::kGetPos, 0, 0));
}

// Only the clock is told. Slider and text follow when the clock's speed notice reaches Update, so
// they show what the clock accepted.
void VTimeDialogBar::SetSpeed(double speed) {
  if (clock_) clock_->SetSpeed(speed);
}

void VTimeDialogBar::GoToEvent(bool forward) {
  if (!clock_ || !view_) return;
  VDouble time = clock_->GetCurrentTime();
  // The time goes in as the current time and comes back as that of the next event in the given
  // direction, or unset if there is none. The clock then goes to the end or the start instead.
  view_->GetNextEventTime(time, forward);
  if (time.IsSet()) {
    clock_->SetTime(time);
  } else if (forward) {
    clock_->GoToEnd();
  } else {
    clock_->GoToStart();
  }
}

// Builds the display's text in one of two modes and keeps it in time_text_ even when the control
// is missing. In rate mode the time is not used: each call during play counts as one frame, so
// extra calls would raise the rate shown.
void VTimeDialogBar::UpdateTimeDisplay(double time) {
  plat::Handle display = control(static_cast<int32_t>(kCommandTimeDisplay));
  char text[64];
  if (!rate_mode_) {
    // A time that is not finite shows as zero, and the limits keep the cast to a 32-bit integer in
    // range. For 3725.5 the text is 01:02:05.50; hundredths are cut off, not rounded.
    const double clamped = std::isfinite(time) ? std::fmax(0.0, std::fmin(time, 2.0e9)) : 0.0;
    const int32_t s = static_cast<int32_t>(clamped);
    const int32_t hundredths = static_cast<int32_t>((clamped - s) * 100.0);
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", s / 3600, s / 60 % 60, s % 60,
                  hundredths);
  } else {
    if (!clock_ || clock_->GetState() != VValdrinTimeManager::kPlaying) {
      // A stop empties the ring, so the pause is not measured as a slow frame. The last rate is
      // kept and stays on show.
      ring_index_ = 0;
      ring_full_ = false;
    } else {
      const uint32_t now = plat::tick_count();
      // Once the ring is full, the slot about to be overwritten holds the oldest stamp, so the
      // difference spans one whole round. Unsigned subtraction stays right when the tick count
      // wraps.
      const uint32_t replaced = stamps_[ring_index_];
      stamps_[ring_index_] = now;
      if (ring_full_) {
        const uint32_t elapsed = now - replaced;
        // Elapsed time is in milliseconds: a round of 400 gives 10000 / 400 = 25 frames per
        // second.
        if (elapsed > 0) last_rate_ = 10000.0 / elapsed;
      } else if (ring_index_ > 0) {
        // Until the first round is complete the mean runs from the first stamp: at index 4, with
        // 160 ms gone, a frame takes 40 ms and the rate is 25. The first stamp alone gives no
        // rate.
        const double per_frame = static_cast<double>(now - stamps_[0]) / ring_index_;
        if (per_frame > 0.0) last_rate_ = 1000.0 / per_frame;
      }
      if (++ring_index_ >= kRateRing) {
        ring_index_ = 0;
        ring_full_ = true;
      }
    }
    if (last_rate_ > 0.0) {
      std::snprintf(text, sizeof text, "%d f/s", static_cast<int32_t>(last_rate_ + 0.5));
    } else {
      std::snprintf(text, sizeof text, "?? f/s");
    }
  }
  time_text_ = text;
  if (display) plat::ui::set_window_text(display, time_text_);
}

void VTimeDialogBar::SetSpeedDisplay(double speed) {
  if (plat::Handle slider = control(kSpeedSlider)) {
    // The cast cuts off, so a speed of 1.25 puts the slider at 12 while the text is made from the
    // speed itself.
    const int32_t position = static_cast<int32_t>(speed * 10.0);
    if (position != GetSliderPosition())
      plat::ui::send_message(slider, plat::ctl::tbm::kSetPos, 1, position);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%1.1f", speed);
  speed_text_ = text;
  if (plat::Handle display = control(kSpeedText)) plat::ui::set_window_text(display, speed_text_);
}

VVisualBar* VTimeDialogBar::GetEventBar(bool upper) const {
  if (!view_) return nullptr;
  return upper ? view_->GetUpperBar() : view_->GetLowerBar();
}

// A null context empties the lane. The tool tips are renewed with it, since they depend on what
// the lanes show.
void VTimeDialogBar::SetEventBarVisible(bool upper, VEventContext* context) {
  VVisualBar* bar = GetEventBar(upper);
  if (!bar) return;
  bar->SetEventContext(context);
  view_->UpdateToolTips();
  InvalidateTimebar();
}

// Puts a context on one of the two lanes, unless one shows it already. An empty lane is taken
// first, the upper before the lower. With both in use the lanes take turns: if the upper was
// filled last, the lower is replaced now, and the next new context goes to the upper.
void VTimeDialogBar::ShowEventContext(VEventContext& context) {
  VVisualBar* upper = GetEventBar(true);
  VVisualBar* lower = GetEventBar(false);
  if (!upper || !lower) return;
  if (upper->GetEventContext() == &context || lower->GetEventContext() == &context) return;
  bool use_upper = true;
  if (!upper->GetEventContext()) {
    use_upper = true;
  } else if (!lower->GetEventContext()) {
    use_upper = false;
  } else {
    use_upper = view_->GetLastBarName() != VVisualBar::kUpperBarName;
  }
  view_->SetLastBarName(use_upper ? VVisualBar::kUpperBarName : VVisualBar::kLowerBarName);
  SetEventBarVisible(use_upper, &context);
}

void VTimeDialogBar::InvalidateTimebar() {
  // The background is not erased before the repaint.
  if (view_ && view_->has_window()) plat::ui::invalidate_rect(view_->handle(), nullptr, false);
}

void VTimeDialogBar::Write(VObjectStreamer& stream) {
  // A bar whose view was never made still writes a complete record, so a reader finds the same
  // layout either way.
  if (!view_) {
    WriteDetachedState(stream);
    return;
  }
  stream.WriteByte(kStateVersion);
  view_->SaveEventBars(stream);
}

void VTimeDialogBar::Read(VObjectStreamer& stream) {
  if (!view_) {
    ReadDetachedState(stream);
    return;
  }
  uint8_t version = 0;
  stream.ReadByte(version);
  // The version is checked before the lanes are read, as their layout depends on it.
  if (version != kStateVersion) stream.FailUnknownVersion(version);
  view_->LoadEventBars(stream);
}

// Swaps the event lanes when another report comes to the front: those of the report shown so far
// are saved as text under its pointer, and those kept for the new one are loaded. With no report
// nothing changes, so the lanes are still there to be saved when the next report arrives.
void VTimeDialogBar::FollowReport(VValdrinViewerDoc* report) {
  if (!view_ || report == nullptr || report == shown_report_) return;
  if (shown_report_ != nullptr) {
    std::ostringstream out;
    try {
      VObjectStreamerIOStream writer(out, shown_report_, nullptr, 0, std::string());
      view_->SaveEventBars(writer);
      // The text is complete only after the flush, so it must come before the string is taken.
      writer.Flush();
      kept_bars_[shown_report_] = out.str();
    } catch (const VStreamError&) {
      // A failed save also drops an older record, so stale lanes do not come back later.
      kept_bars_.erase(shown_report_);
    }
  }
  shown_report_ = report;
  const auto kept = kept_bars_.find(report);
  if (kept == kept_bars_.end()) {
    // A report seen for the first time starts with both lanes empty, not with those of the report
    // before it.
    SetEventBarVisible(true, nullptr);
    SetEventBarVisible(false, nullptr);
    return;
  }
  std::istringstream in(kept->second);
  try {
    VObjectStreamerIOStream reader(in, report, nullptr, std::string(), 0, 1);
    view_->LoadEventBars(reader);
  } catch (const VStreamError&) {
    // Bars whose contexts are gone show nothing.
    SetEventBarVisible(true, nullptr);
    SetEventBarVisible(false, nullptr);
  }
  // The record has been used up; a new one is written when the report leaves the front.
  kept_bars_.erase(kept);
  InvalidateTimebar();
}

void VTimeDialogBar::WriteDetachedState(VObjectStreamer& stream) {
  // A view without a window supplies empty lanes, written in the same form as real ones.
  VViewTimebar scratch;
  stream.WriteByte(kStateVersion);
  scratch.SaveEventBars(stream);
}

void VTimeDialogBar::ReadDetachedState(VObjectStreamer& stream) {
  uint8_t version = 0;
  stream.ReadByte(version);
  if (version != kStateVersion) stream.FailUnknownVersion(version);
  // There is no view to load into, but the bytes must still be passed over so that whatever
  // follows in the stream is read from the right place.
  VViewTimebar::SkipEventBars(stream);
}

// ---------------------------------------------------------------- the clock's questions

bool VTimeDialogBar::IsReportActive() const {
  return GetActiveFrameResource().GetActiveFrame() != nullptr;
}

void VTimeDialogBar::UpdateFrameBars() {
  if (has_window() && frame()) update_command_states(*frame(), true);
}

VEventContext* VTimeDialogBar::GetTimeBarContext(int bar) const {
  VVisualBar* upper = GetEventBar(true);
  VVisualBar* lower = GetEventBar(false);
  // A question about the upper lane falls back to the lower one if the upper does not exist; an
  // upper lane that exists but is empty answers null.
  if (bar == kUpperBar) {
    if (upper) return upper->GetEventContext();
    return lower ? lower->GetEventContext() : nullptr;
  }
  return lower ? lower->GetEventContext() : nullptr;
}

void VTimeDialogBar::ShowInTimeBar(int bar, VEventContext& context) {
  SetEventBarVisible(bar == kUpperBar, &context);
}

void VTimeDialogBar::HideTimeBarEventBars() {
  SetEventBarVisible(true, nullptr);
  SetEventBarVisible(false, nullptr);
}

// Lets the clock tell the bar and the time line's root from its other observers. The casts bring
// the pointers to the common base first, so that the same addresses are compared.
VPlaybackClockServices::ObserverRole VTimeDialogBar::GetObserverRole(
    const VObservationNode& observer) const {
  if (&observer == static_cast<const VObservationNode*>(this)) return ObserverRole::kTimeBar;
  if (view_ && &observer == static_cast<const VObservationNode*>(view_->GetRoot()))
    return ObserverRole::kTimebarRoot;
  return ObserverRole::kOther;
}

// ---------------------------------------------------------------- updates

void VTimeDialogBar::FollowClock(VValdrinTimeManager* clock) {
  if (clock == clock_) return;
  if (clock_) StopObserving(clock_);
  clock_ = clock;
  if (clock_) {
    Observe(clock_);
    SetSpeedDisplay(clock_->GetSpeed());
    ShowPlayState(clock_->GetState() == VValdrinTimeManager::kPlaying
                      ? (clock_->IsPlayingForward() ? VValdrinTimeManager::kCodePlayingForward
                                                    : VValdrinTimeManager::kCodePlayingBackward)
                      : VValdrinTimeManager::kCodeStopped);
  }
  UpdateTimeDisplay(clock_ ? clock_->GetCurrentTime().AsDouble() : 0.0);
}

void VTimeDialogBar::ShowPlayState(int code) {
  // The running direction's button stops the clock; the captions tell which.
  plat::Handle forward = control(static_cast<int32_t>(kCommandPlayForward));
  plat::Handle backward = control(static_cast<int32_t>(kCommandPlayBackward));
  if (forward)
    plat::ui::set_window_text(forward,
                              code == VValdrinTimeManager::kCodePlayingForward ? "[]" : ">");
  if (backward)
    plat::ui::set_window_text(backward,
                              code == VValdrinTimeManager::kCodePlayingBackward ? "[]" : "<");
}

int VTimeDialogBar::Update(int code, VHint* hint) {
  VObservationNode* sender = hint ? hint->GetSender() : nullptr;
  switch (code) {
    case kCodeDestroyed:
      // The sender is compared by address and only the matching pointer is cleared, so no later
      // call uses the destroyed object.
      if (sender && sender == clock_) {
        StopObserving(clock_);
        clock_ = nullptr;
      } else if (sender && sender == tracker_) {
        StopObserving(tracker_);
        tracker_ = nullptr;
      }
      return 0;
    case VValdrinTimeManager::kCodePlayingForward:
    case VValdrinTimeManager::kCodePlayingBackward:
    case VValdrinTimeManager::kCodeStopped:
      ShowPlayState(code);
      return 0;
    case VValdrinTimeManager::kCodeTimeChanged:
      if (clock_) UpdateTimeDisplay(clock_->GetCurrentTime().AsDouble());
      return 0;
    case VValdrinTimeManager::kCodeSpeed:
      if (auto* speed = dynamic_cast<VHintDouble*>(hint))
        SetSpeedDisplay(speed->GetValue().AsDouble());
      return 0;
    case kCodeFrameClosing: {
      // A closing report's clock is no longer driven from the bar.
      auto* window = dynamic_cast<VHintWindow*>(hint);
      VPanedWndFrame* frame = window ? window->GetWindow() : nullptr;
      VValdrinViewerDoc* report = frame ? frame->GetDocument() : nullptr;
      // The bar drops the clock only if it belongs to the closing report; closing a report in the
      // background leaves the controls alone.
      if (report && report->GetTimeManager() == clock_) FollowClock(nullptr);
      // Records are found by the report's address. Dropping them here keeps a later report at the
      // same address from inheriting these lanes, and clearing shown_report_ keeps FollowReport
      // from saving through a report that is gone.
      if (report) kept_bars_.erase(report);
      if (report && report == shown_report_) shown_report_ = nullptr;
      return 0;
    }
    case kCodeActiveReport: {
      auto* window = dynamic_cast<VHintWindow*>(hint);
      VPanedWndFrame* frame = window ? window->GetWindow() : nullptr;
      VValdrinViewerDoc* report = frame ? frame->GetDocument() : nullptr;
      FollowClock(report ? report->GetTimeManager() : nullptr);
      // The lanes give the time of their contexts to the clock the time line's root follows: the
      // root has heard of the new report already (it watches the tracker from before the bar
      // does, see InitBar), so the lanes brought now go to the new report's clock, and the old
      // report's clock keeps the time of the lanes kept for it.
      FollowReport(report);
      return 0;
    }
    default:
      return 0;
  }
}

void VTimeDialogBar::update_command_states(plat::fw::CommandTarget& target,
                                           bool disable_if_no_handler) {
  DialogBar::update_command_states(target, disable_if_no_handler);
  // The repeating step buttons are the bar's own windows, not the template's.
  for (const auto& button : step_buttons_) {
    if (!button || !button->has_window()) continue;
    // The new buttons carry the command identifiers, so the handlers that rule the other controls
    // decide for them too.
    const uint32_t id = static_cast<uint32_t>(button->id());
    plat::ui::enable_window(button->handle(), target.resolve_enabled(id, disable_if_no_handler));
  }
}

bool VTimeDialogBar::on_cmd_msg(uint32_t id, int32_t code, plat::fw::CommandState* state) {
  return dispatch_own(id, code, state);
}

// ---------------------------------------------------------------- the window

void VTimeDialogBar::LayoutTimebar() {
  // Size messages can arrive before InitBar has run or after the view's window is gone.
  if (!initialised_ || !view_ || !view_->has_window()) return;
  const plat::Rect client = client_rect();
  const plat::Rect now = plat::ui::window_rect_in_parent(view_->handle());
  // The top left corner stays put and the size takes up the change: a client width of 800 with
  // margins of 120 and 10 gives 670. A bar smaller than its margins gives zero, not a negative
  // size.
  const int32_t width = std::max(0, client.width() - margins_.left - margins_.right);
  const int32_t height = std::max(0, client.height() - margins_.top - margins_.bottom);
  plat::ui::move_window(view_->handle(), {now.left, now.top, now.left + width, now.top + height});
}

// Stops the observing before the clock is stopped, so that a notice sent by Stop does not come
// back to a bar whose controls are going. Clearing the pointers lets both the destroy message and
// the destructor call this.
void VTimeDialogBar::OnDestroy() {
  if (clock_) {
    StopObserving(clock_);
    clock_->Stop();
    clock_ = nullptr;
  }
  if (tracker_) {
    StopObserving(tracker_);
    tracker_ = nullptr;
  }
}

plat::ui::LResult VTimeDialogBar::window_proc(uint32_t message, plat::ui::WParam wparam,
                                              plat::ui::LParam lparam) {
  namespace msg = plat::ui::msg;
  switch (message) {
    case msg::kSize: {
      // The base class handles the new size first, so the time line is laid out after it.
      const plat::ui::LResult result = DialogBar::window_proc(message, wparam, lparam);
      LayoutTimebar();
      return result;
    }
    case msg::kHScroll:
      // The message's lparam is the handle of the control that scrolled; scrolling from anything
      // else goes on to the base class.
      if (static_cast<plat::Handle>(lparam) == control(kSpeedSlider)) {
        SetSpeed(GetSliderPosition() * 0.1);
        return 0;
      }
      break;
    case msg::kDestroy:
      // Clock and tracker are let go first, and the message still goes on to the base class below.
      OnDestroy();
      break;
    default:
      break;
  }
  return DialogBar::window_proc(message, wparam, lparam);
}
