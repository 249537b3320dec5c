#pragma once
// Watches the folder tree of an open database on a worker thread, so that changes made by the
// capture system or another user reach the tree view. Each change becomes a record in a queue
// and a message kChangeMessage posted to the control's window; the window's handler takes the
// records out with GetChange on the user-interface thread.
//
// Threads: construction, Start, GetChange and destruction on the user-interface thread; the
// worker only queues records and posts. The queue is guarded by the watcher's lock. Destruction
// stops the worker and waits for it, so no record is added once it has begun.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/base/HandleTable.h"
#include "platform/base/Result.h"
#include "platform/sys/CriticalSection.h"
#include "platform/sys/Event.h"

class COXWatchedDir;

namespace plat::sys {
class Thread;
}

// One reported change below the watched folder.
struct SDirectoryChange {
  enum Action : uint32_t { kChanged = 0, kAdded = 1, kRemoved = 2, kModified = 3, kRenamed = 4 };
  std::string name;     // relative to the watched folder
  std::string newName;  // the new relative path of a renamed item
  uint32_t action = kChanged;
};

class VDirectoryTreeWatcher {
 public:
  static constexpr uint32_t kChangeMessage = 0x80ED;

  explicit VDirectoryTreeWatcher(plat::Handle window);
  ~VDirectoryTreeWatcher();
  VDirectoryTreeWatcher(const VDirectoryTreeWatcher&) = delete;
  VDirectoryTreeWatcher& operator=(const VDirectoryTreeWatcher&) = delete;

  // Starts watching the folder tree; false (GetLastError set) when it cannot be watched or a
  // watch runs already.
  bool Start(const std::string& folder);
  // Worker thread: queues a copy of the record and posts kChangeMessage to the window.
  void AddChange(const SDirectoryChange& change);
  // The oldest queued record; false (out untouched) when the queue is empty.
  bool GetChange(SDirectoryChange& out);

  plat::HResult GetLastError() const { return m_lastError; }
  plat::Handle GetWindow() const { return m_window; }
  // Signalled each time a record was queued (an automatic-reset event), for waits with a
  // bounded time in tests and hosts without a message loop.
  const plat::sys::Event& ChangeQueued() const { return m_changeQueued; }
  size_t QueuedChanges() const;

 private:
  void Run();

  plat::Handle m_window;
  std::atomic<plat::HResult> m_lastError{plat::kOk};
  std::unique_ptr<plat::sys::Thread> m_thread;
  std::shared_ptr<COXWatchedDir> m_watchedDir;
  mutable plat::sys::CriticalSection m_lock;
  std::deque<SDirectoryChange> m_queue;
  plat::sys::Event m_changeQueued{plat::sys::Event::kAutoReset, false};
};
