#pragma once
// The fixture of the control tests: a visible top-level parent whose procedure records what its
// controls tell it and hands each message to the test's handler first, and helpers to make
// controls and to click and type as a person would.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ctl/Control.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Message.h"

namespace plat::ctl::test {

struct Told {
  uint32_t message;
  uint32_t id;
  uint32_t code;  // kCommand's notification code
};

class CtlTest : public testkit::Fixture {
 protected:
  using Handler = std::function<std::optional<LResult>(uint32_t, WParam, LParam)>;

  void SetUp() override;
  void TearDown() override;

  Handle make(const char* class_name, uint32_t style, Rect rect, uint32_t id = 100,
              const char* text = "");
  // The kCommand codes a control sent, in order.
  std::vector<uint32_t> codes_from(uint32_t id) const;
  void clear_log() { log.clear(); }

  void click(Handle control, Point client);
  void click_centre(Handle control);
  void key(uint32_t virtual_key);
  void type(std::string_view text);
  // Paints everything pending.
  void settle();
  // Writes the parent's picture under the test's temporary home (and into the folder that
  // KORVATH_PICTURES names, when set) and returns the path.
  std::string write_png(const std::string& name);

  Handle parent = kNullHandle;
  std::vector<Told> log;
  Handler handler;

 private:
  static LResult proc(Handle h, uint32_t message, WParam wparam, LParam lparam);
  static CtlTest* current_;
};

}  // namespace plat::ctl::test
