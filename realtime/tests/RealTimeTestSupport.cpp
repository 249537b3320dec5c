/*
 * Runs an event manager on the test's own thread: posted messages reach it through a real window,
 * and WaitUntil turns the message loop until the log holds what the test expects. The window
 * procedure is a plain function without an object, so it finds the manager through g_manager,
 * which is set only while the fixture's manager exists. SetUp notes the number of running threads
 * and TearDown waits to get back to it.
 */
#include "realtime/tests/RealTimeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/base/LiveCounters.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"
#include "realtime/RealTimeEvents.h"
#include "realtime/VEventManager.h"

namespace rttest {
namespace {

VEventManager* g_manager = nullptr;
constexpr const char* kClassName = "RealTime Test Main Window";

plat::ui::LResult MainWindowProc(plat::Handle window, uint32_t message, plat::ui::WParam wparam,
                                 plat::ui::LParam lparam) {
  // With no manager the message goes to the default procedure, so one that comes before or after
  // the manager's life does not reach a dangling pointer.
  if (message == kEventManagerMessage && g_manager != nullptr) {
    g_manager->OnPostedEvent(static_cast<uint32_t>(wparam));
    return 0;
  }
  return plat::ui::default_window_proc(window, message, wparam, lparam);
}

}  // namespace

std::string KindOf(const IEvent& event) {
  if (auto* connection = dynamic_cast<const VConnectionEvent*>(&event)) {
    return connection->IsConnected() ? "connected" : "disconnected";
  }
  if (dynamic_cast<const VStaticObjectsEvent*>(&event)) return "static";
  if (dynamic_cast<const VDynamicObjectsEvent*>(&event)) return "dynamic";
  return "event";
}

void RealTimeFixture::SetUp() {
  Fixture::SetUp();
  // Counted before the manager exists, so threads started during the test are the surplus that
  // TearDown waits for.
  threads_at_start_ = LiveThreads();
  plat::ui::WindowClass window_class;
  window_class.name = kClassName;
  window_class.proc = MainWindowProc;
  plat::ui::register_class(window_class);
  plat::ui::WindowSpec window_spec;
  window_spec.class_name = kClassName;
  window_spec.rect = {0, 0, 100, 100};
  window_ = plat::ui::create_window(std::move(window_spec));
  ASSERT_NE(window_, plat::kNullHandle);
  manager_ = std::make_unique<VEventManager>();
  manager_->SetMainWindow(window_);
  g_manager = manager_.get();
  manager_->Register(&events_, IEvent());
}

void RealTimeFixture::TearDown() {
  // Cleared before the manager is destroyed, so a message handled from here on cannot reach it.
  // The window goes next, and its class can be unregistered only once no window uses it.
  g_manager = nullptr;
  manager_.reset();
  plat::ui::destroy_window(window_);
  plat::ui::pump_pending();
  plat::ui::unregister_class(kClassName);
  WaitForThreadsToEnd(threads_at_start_);
  Fixture::TearDown();
}

bool RealTimeFixture::WaitUntil(const std::function<bool()>& done) {
  while (true) {
    // The idle step comes before the check, so that what it brings about is seen at once instead
    // of after one more message.
    manager_->OnIdle();
    if (done()) return true;
    plat::ui::Message m;
    if (plat::ui::get_message(m) <= 0) return false;
    plat::ui::dispatch_message(m);
  }
}

size_t RealTimeFixture::Count(const std::string& kind) const {
  return static_cast<size_t>(std::count(events_.log.begin(), events_.log.end(), kind));
}

bool RealTimeFixture::WaitForEvents(const std::string& kind, size_t count) {
  return WaitUntil([&] { return Count(kind) >= count; });
}

size_t LiveThreads() {
  for (const auto& [name, count] : plat::live_counts()) {
    if (name == "threads") return count;
  }
  return 0;
}

void WaitForThreadsToEnd(size_t live_threads) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Passing the deadline is not reported: the function simply returns, so threads that hang do not
  // fail the test here.
  while (LiveThreads() > live_threads && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
}

}  // namespace rttest
