#pragma once
// The fixture of the window tests: the test kit's fixture (manual clock, leak check) with the
// loop's virtual time installed, a window class whose procedure records every message and hands
// it to the test's handler first, and helpers to make windows.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/testkit/Fixture.h"
#include "platform/ui/Message.h"
#include "platform/ui/Styles.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::ui::test {

struct Recorded {
  Handle window;
  uint32_t message;
  WParam wparam;
  LParam lparam;
};

class UiTest : public testkit::Fixture {
 protected:
  using Handler = std::function<std::optional<LResult>(Handle, uint32_t, WParam, LParam)>;

  void SetUp() override;
  void TearDown() override;

  Handle make_top(Rect rect = {100, 100, 500, 400},
                  uint32_t style = ws::kOverlappedWindow | ws::kVisible);
  Handle make_child(Handle parent, Rect rect, uintptr_t id = 1,
                    uint32_t style = ws::kChild | ws::kVisible);

  // Messages recorded for a window (0: all), optionally only one kind.
  std::vector<Recorded> messages_of(Handle window, uint32_t message = 0) const;
  size_t count(Handle window, uint32_t message) const {
    return messages_of(window, message).size();
  }
  // The recorded message numbers of a window, in order, keeping only those in the list.
  std::vector<uint32_t> sequence(Handle window, const std::vector<uint32_t>& kinds) const;

  VirtualTime& time() { return *time_; }
  // Leaves the manual clock standing for the rest of the test.
  void suspend_virtual_time() { time_.reset(); }

  std::vector<Recorded> log;
  Handler handler;  // returns a result to skip the default procedure

  static constexpr const char* kClassName = "KorvathTestWindow";
  static constexpr const char* kDoubleClickClass = "KorvathTestWindowDbl";

 private:
  static LResult proc(Handle h, uint32_t message, WParam wparam, LParam lparam);
  static UiTest* current_;
  std::unique_ptr<VirtualTime> time_;
};

}  // namespace plat::ui::test
