#pragma once
// A top-level window that records the commands its controls send, for the tests of the shell's
// controls, and the fixture that makes one and steps the loop's virtual time.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/Color.h"
#include "platform/fw/Wnd.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Message.h"
#include "platform/ui/Styles.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"

namespace shell::test {

// A colour the control tests paint with.
constexpr plat::Color kRed = 0x0000FF;

class CommandRecorder : public plat::fw::Wnd {
 public:
  std::vector<uint32_t> commands;

  bool Make() {
    plat::ui::WindowSpec window_spec;
    window_spec.style = plat::ui::ws::kPopup | plat::ui::ws::kVisible;
    window_spec.rect = plat::Rect{0, 0, 400, 300};
    return create_window(std::move(window_spec));
  }

 protected:
  plat::ui::LResult window_proc(uint32_t message, plat::ui::WParam wparam,
                                plat::ui::LParam lparam) override {
    if (message == plat::ui::msg::kCommand) {
      commands.push_back(plat::ui::low_word(wparam));
      return 0;
    }
    return Wnd::window_proc(message, wparam, lparam);
  }
};

class ControlsTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    time_ = std::make_unique<plat::ui::VirtualTime>(clock());
    parent_ = std::make_unique<CommandRecorder>();
    ASSERT_TRUE(parent_->Make());
  }
  void TearDown() override {
    parent_.reset();
    time_.reset();
    Fixture::TearDown();
  }

  std::unique_ptr<plat::ui::VirtualTime> time_;
  std::unique_ptr<CommandRecorder> parent_;
};

}  // namespace shell::test
