#pragma once
// What the real-time tree builder needs of the authoring application: the application's own
// data source, whose tree shows live data (the data bar's "RT" page), and a way to hold the data
// bar's drawing while the tree is rebuilt. The authoring application implements it.
//
// User-interface thread only.

class VDataSource;

class IRealTimeApplication {
 public:
  virtual ~IRealTimeApplication() = default;
  virtual VDataSource &GetRealTimeDataSource() = 0;
  // Locks (true) or unlocks (false) drawing of the data bar's window; nothing without one.
  virtual void LockDataBarDrawing(bool locked) = 0;
};
