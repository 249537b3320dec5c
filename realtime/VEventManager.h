#pragma once
// Hands work from worker threads to the user-interface thread. A worker posts a typed event; the
// manager numbers it, queues it under a lock and posts message 0xBFF2 with the number to the
// main window. On the user-interface thread the main frame dispatches the queue up to that
// number, and the application's idle step posts the message again while events still wait.
//
// Post may be called from any thread; IdleStep and Dispatch only from the thread that made the
// manager (the user-interface thread).

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/HandleTable.h"

// One task for the user-interface thread.
class IEvent {
public:
  virtual ~IEvent() = default;
  // Runs on the user-interface thread.
  virtual void Handle() = 0;
};

class VEventManager {
public:
  // The message posted to the main window; its first parameter is the event's number.
  static constexpr uint32_t kEventMessage = 0xBFF2;

  // Belongs to the calling thread; events are announced to the main window (none: not posted).
  explicit VEventManager(plat::Handle main_window = plat::kNullHandle);
  ~VEventManager();
  VEventManager(const VEventManager &) = delete;
  VEventManager &operator=(const VEventManager &) = delete;

  void SetMainWindow(plat::Handle window) { main_window_ = window; }

  // Queues the event and announces it; returns its number. Any thread.
  uint32_t Post(std::unique_ptr<IEvent> event);
  // The idle step: while events wait, the message is posted again with the newest number.
  void IdleStep();
  // Handles, in order, every queued event whose number is not after `number` (compared with
  // wrap-around) and returns true; on any other thread it handles nothing and returns false.
  bool Dispatch(uint32_t number);
  size_t GetWaitingCount() const;

private:
  struct Queued {
    uint32_t number = 0;
    std::unique_ptr<IEvent> event;
  };

  std::thread::id owner_;
  plat::Handle main_window_;
  mutable std::mutex lock_;
  std::deque<Queued> queue_;
  uint32_t next_number_ = 1;
};
