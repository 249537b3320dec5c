#pragma once
// Support of the live-data tests: a main window that hands message 0xBFF2 to an event manager,
// a handler that logs the events it gets, and bounded waits for events and worker threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/HandleTable.h"
#include "platform/testkit/Fixture.h"
#include "realtime/VEventHandler.h"

class IEvent;
class VEventManager;

namespace rttest {

// How long (ms) a test waits for a worker thread or a peer before it fails.
inline constexpr uint32_t kWait = 10000;

// "connected", "disconnected", "static", "dynamic" or "event".
std::string KindOf(const IEvent& event);

class LogHandler : public VEventHandler {
 public:
  void HandleEvent(IEvent& event) override { log.push_back(KindOf(event)); }
  std::vector<std::string> log;
};

// The threads started by the platform layer and still running.
size_t LiveThreads();
// Waits (at most 10 s) until threads that end by themselves, such as a receiver after its
// connection, have left the count.
void WaitForThreadsToEnd(size_t live_threads);

// A fixture with an event manager whose main window is a plain window of this thread.
class RealTimeFixture : public plat::testkit::Fixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Handles messages and idle steps until `done` holds; false when no message came for 10 s.
  bool WaitUntil(const std::function<bool()>& done);
  // Until the log holds `count` entries of the kind.
  bool WaitForEvents(const std::string& kind, size_t count = 1);
  size_t Count(const std::string& kind) const;

  std::unique_ptr<VEventManager> manager_;
  LogHandler events_;
  plat::Handle window_ = plat::kNullHandle;
  size_t threads_at_start_ = 0;
};

}  // namespace rttest
