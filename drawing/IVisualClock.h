#pragma once
// What the drawing layer asks of a report's playback clock and of the active report, which the
// shell owns. The shell installs its services at start-up (VDrawingServices::Install); until
// then no report is active and the root nodes of the views follow no clock.
//
// User-interface thread only.

#include <cstdint>
#include <string>

namespace plat::gfx {
class ImageList;
}
class VDataBarElement;
class VDataEventInstant;
class VDouble;
class VEventContext;
class VObservationNode;
class VRange;
class VTreeNode;
class VType;
class VUnit;
class VVisual;

// The playback clock of one report, as the root node of a view follows and drives it.
class IVisualClock {
 public:
  virtual ~IVisualClock() = default;

  // The clock as a node of the notification bus (codes 13, 16, 17, 42, 43 and 0).
  virtual VObservationNode& GetClockNode() = 0;

  // The current time in seconds.
  virtual double GetCurrentTime() const = 0;
  // Moves the current time; false when the clock refuses (while it plays).
  virtual bool SetTime(const VType& time) = 0;
  // The active (replay) range, not set while it is switched off, and the full range.
  virtual VRange GetActiveRange() const = 0;
  virtual VRange GetFullRange() const = 0;
  // Announces the full range (16), the active range (17) and the time (13) again.
  virtual void ResetRange() = 0;
  virtual void SetActiveRangeEnabled(bool enabled) = 0;
  virtual void SetRangeStart(const VType& start) = 0;
  virtual void SetRangeEnd(const VType& end) = 0;
  virtual bool GetLoop() const = 0;
  virtual void SetLoop(bool loop) = 0;
  // The frame unit in which times are shown.
  virtual VUnit* GetDisplayTimeUnit() const = 0;
  // Synchronises the second context with the first; a null second context ends the first's
  // synchronisation.
  virtual void SyncEventContexts(VEventContext* context, VEventContext* with) = 0;
  // A range of time a visual shows, which the clock's full range takes in; the owner only tells
  // the visual's ranges apart (it is never used otherwise). Removing takes every range of the
  // owner and is false when there was none. A clock that keeps no ranges ignores both.
  virtual void AddTimeAllocation(const VRange& range, const void* owner) {
    (void)range;
    (void)owner;
  }
  virtual bool RemoveTimeAllocations(const void* owner) {
    (void)owner;
    return false;
  }
};

// The services of the shell that the drawing layer uses.
class VDrawingServices {
 public:
  virtual ~VDrawingServices() = default;

  // The tracker of the active report frame, which announces code 19 when the active report
  // changes; null (the default) when there is none.
  virtual VObservationNode* GetActiveFrameResource();
  // The clock of the active report; null (the default) when no report is active.
  virtual IVisualClock* GetActiveClock();
  // Tells the active report frame's tracker that the data was picked in a view; nothing by
  // default.
  virtual void SetSelectedData(VDataBarElement* data);
  // The upper or lower event bar of the playback bar's time line; null (the default) when
  // there is no playback bar.
  virtual VVisual* GetTimeBarEventBar(bool upper);
  // Puts the data on the main frame's private clipboard; nothing by default.
  virtual void CopyDataToClipboard(VDataBarElement* data);
  // Lets the person pick a field of the data-management control for the node (the control's
  // active node without one): the reference "table/field" on OK. False (the default) when the
  // main window or its control is missing or nothing was picked.
  virtual bool ChooseDataField(VTreeNode* node, std::string& reference);

  // Undoable edits of the gait events, pushed on the active report's undo stack: an event of
  // the kind (1 foot contact, 2 foot off, 0 general) added to the context at the time, an
  // event moved to a new time, an event removed. False (the default) when no report with an
  // undo stack is active; nothing is changed then.
  virtual bool AddEvent(VEventContext& context, double time, uint32_t kind);
  virtual bool MoveEvent(VDataEventInstant& event, const VDouble& time);
  virtual bool DeleteEvent(VDataEventInstant& event);
  // The main frame's image list of the data elements, whose images 2q and 2q + 1 show the
  // quantity of code q raised and pressed; null (the default) when there is none.
  virtual const plat::gfx::ImageList* GetElementImages();
  // The live stream's frame counter and frame rate (frames a second); false (the default)
  // without a live stream.
  virtual bool GetRealTimeFrame(int32_t& number, int32_t& rate);

  // The services in force.
  static VDrawingServices& Get();
  // Installs services (not owned); null restores the defaults.
  static void Install(VDrawingServices* services);
};

// Installs services for a scope and restores the previous ones after it.
class ScopedDrawingServices {
 public:
  explicit ScopedDrawingServices(VDrawingServices& services);
  ~ScopedDrawingServices();
  ScopedDrawingServices(const ScopedDrawingServices&) = delete;
  ScopedDrawingServices& operator=(const ScopedDrawingServices&) = delete;

 private:
  VDrawingServices* previous_;
};

// The event context of an event bar, for the root's synchronisation of its two bars. The event
// bar implements it.
class IEventContextHolder {
 public:
  virtual ~IEventContextHolder() = default;
  virtual VEventContext* GetHeldEventContext() const = 0;
};
