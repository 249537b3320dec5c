#pragma once
// What the playback clock asks of the report frame, the active-report tracker and the time bar,
// which live above it in the shell. The main frame installs its services at start-up; until
// then the defaults answer as a program without an active report and without a time bar: no
// report is active, the time bar shows no context, and requests to the bars do nothing.
//
// User-interface thread only.

class VEventContext;
class VObservationNode;

class VPlaybackClockServices {
 public:
  // The time bar's two event bars.
  static constexpr int kUpperBar = 0;
  static constexpr int kLowerBar = 1;

  // What an observer of the clock is, as far as closing views is concerned.
  enum class ObserverRole { kOther, kTimeBar, kTimebarRoot };

  virtual ~VPlaybackClockServices() = default;

  // True while a report frame is active.
  virtual bool IsReportActive() const;
  // Refreshes the command bars of the active report's frame.
  virtual void UpdateFrameBars();
  // The context that the time bar's event bar shows, or null. The upper bar falls back to the
  // lower bar's context when the time bar has no upper bar.
  virtual VEventContext* GetTimeBarContext(int bar) const;
  // Puts the context into the time bar's upper or lower event bar.
  virtual void ShowInTimeBar(int bar, VEventContext& context);
  // Hides the time bar's upper, then its lower event bar.
  virtual void HideTimeBarEventBars();
  // The time bar itself, the root visual of a timebar view ("TimebarRoot"), or anything else.
  virtual ObserverRole GetObserverRole(const VObservationNode& observer) const;

  // The services in force.
  static VPlaybackClockServices& Get();
  // Installs services (not owned); null restores the defaults.
  static void Install(VPlaybackClockServices* services);
};

// Installs services for a scope and restores the previous ones after it.
class ScopedPlaybackClockServices {
 public:
  explicit ScopedPlaybackClockServices(VPlaybackClockServices& services);
  ~ScopedPlaybackClockServices();
  ScopedPlaybackClockServices(const ScopedPlaybackClockServices&) = delete;
  ScopedPlaybackClockServices& operator=(const ScopedPlaybackClockServices&) = delete;

 private:
  VPlaybackClockServices* previous_;
};
