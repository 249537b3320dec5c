#pragma once
// What the live-data side needs of the authoring application: the application's own data
// source, whose tree shows live data (the data bar's "RT" page), a way to hold the data bar's
// drawing while the tree is rebuilt, the event manager that carries the stream client's events,
// and the active report's clock, which is told of each live frame. The authoring application
// implements it; the operations with a body do nothing where the application has no such part.
//
// User-interface thread only.

class VDataSource;
class VEventManager;

class IRealTimeApplication {
 public:
  virtual ~IRealTimeApplication() = default;
  virtual VDataSource& GetRealTimeDataSource() = 0;
  // Locks (true) or unlocks (false) drawing of the data bar's window; nothing without one.
  virtual void LockDataBarDrawing(bool locked) = 0;

  // The application's event manager; null when it has none.
  virtual VEventManager* GetEventManager() const { return nullptr; }
  // Shows the data bar's view of the real-time data source anew (no node selected, nothing
  // expanded again); nothing without a main frame.
  virtual void UpdateRealTimeDataBar() {}
  // The active report's clock is told that one live frame arrived (code 43), or that a batch of
  // live frames was processed (code 42); nothing without an active report.
  virtual void NotifyRealTimeFrame() {}
  virtual void NotifyRealTimeFramesProcessed() {}
};
