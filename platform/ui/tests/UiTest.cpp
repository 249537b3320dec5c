/*
 * Runs each window test against a recording window procedure. Set-up publishes the fixture through
 * a static pointer, which is how the static procedure reaches the log and handler of the running
 * test. A message is logged first, then offered to the handler, and goes to the default procedure
 * if the handler gives no result. Tear-down destroys the windows while that pointer still stands.
 */
#include "platform/ui/tests/UiTest.h"

#include <algorithm>

#include "platform/ui/MessageQueue.h"

namespace plat::ui::test {

UiTest* UiTest::current_ = nullptr;

void UiTest::SetUp() {
  Fixture::SetUp();
  current_ = this;
  if (!find_class(kClassName, nullptr)) {
    WindowClass c;
    c.name = kClassName;
    c.proc = &UiTest::proc;
    // Room for two 8-byte values, at offsets 0 and 8; the long-value test relies on this size.
    c.extra_bytes = 16;
    register_class(c);
    c.name = kDoubleClickClass;
    c.style = cs::kDblClks;
    register_class(c);
  }
  time_ = std::make_unique<VirtualTime>(clock());
}

void UiTest::TearDown() {
  // Dropped first: destroying windows sends messages, and the handler may refer to locals of a
  // test body that has already returned.
  handler = nullptr;
  for (Handle h : top_level_windows()) destroy_window(h);
  pump_pending();
  Message m;
  while (peek_message(m)) {
  }
  // Built on the base fixture's clock, so it goes before the base is torn down.
  time_.reset();
  current_ = nullptr;
  Fixture::TearDown();
}

LResult UiTest::proc(Handle h, uint32_t message, WParam wparam, LParam lparam) {
  if (current_) {
    current_->log.push_back({h, message, wparam, lparam});
    if (current_->handler) {
      Handler copy = current_->handler;  // the handler may replace itself
      if (auto r = copy(h, message, wparam, lparam)) return *r;
    }
  }
  return default_window_proc(h, message, wparam, lparam);
}

Handle UiTest::make_top(Rect rect, uint32_t style) {
  WindowSpec window_spec;
  window_spec.class_name = kClassName;
  window_spec.text = "Top";
  window_spec.style = style;
  window_spec.rect = rect;
  return create_window(std::move(window_spec));
}

Handle UiTest::make_child(Handle parent, Rect rect, uintptr_t id, uint32_t style) {
  WindowSpec window_spec;
  window_spec.class_name = kClassName;
  window_spec.style = style;
  window_spec.rect = rect;
  window_spec.parent = parent;
  window_spec.id = id;
  return create_window(std::move(window_spec));
}

std::vector<Recorded> UiTest::messages_of(Handle window, uint32_t message) const {
  std::vector<Recorded> out;
  for (const Recorded& r : log) {
    if ((window == kNullHandle || r.window == window) && (message == 0 || r.message == message))
      out.push_back(r);
  }
  return out;
}

std::vector<uint32_t> UiTest::sequence(Handle window, const std::vector<uint32_t>& kinds) const {
  std::vector<uint32_t> out;
  for (const Recorded& r : log) {
    if (r.window != window) continue;
    if (std::find(kinds.begin(), kinds.end(), r.message) != kinds.end()) out.push_back(r.message);
  }
  return out;
}

}  // namespace plat::ui::test
