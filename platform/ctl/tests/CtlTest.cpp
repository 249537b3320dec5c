/*
 * Gives control tests a real parent window and turns its messages into a log that they can query.
 * The window procedure is static, so it finds the running test through current_, which SetUp sets
 * before creating the parent and TearDown clears after destroying it. Controls made under that
 * parent report to it, and the procedure logs what they say before offering it to the test's
 * handler. The input helpers inject at screen level and then pump the queue, so their effects are
 * in the log when they return.
 */
#include "platform/ctl/tests/CtlTest.h"

#include <cstdlib>

#include "platform/base/Utf8.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::ctl::test {

CtlTest* CtlTest::current_ = nullptr;

LResult CtlTest::proc(Handle h, uint32_t message, WParam wparam, LParam lparam) {
  // While create_window is still running in SetUp, parent is null, so the parent's own creation
  // messages skip the log and handler and get default handling.
  if (current_ && h == current_->parent) {
    if (message == ui::msg::kCommand) {
      // kCommand packs the control's id in the low word of wparam and the notification code in the
      // high word; kNotify carries both in the header behind lparam.
      current_->log.push_back({message, ui::low_word(wparam), ui::high_word(wparam)});
    } else if (message == ui::msg::kNotify) {
      auto* header = reinterpret_cast<const NotifyHeader*>(lparam);
      current_->log.push_back({message, static_cast<uint32_t>(header->id_from), header->code});
    } else if (message == msg::kDrawItem || message == msg::kMeasureItem ||
               message == msg::kCompareItem) {
      current_->log.push_back({message, static_cast<uint32_t>(wparam), 0});
    }
    if (current_->handler) {
      // Logging has already happened, so a message the handler answers is still recorded. An empty
      // result falls through to the default procedure.
      if (std::optional<LResult> r = current_->handler(message, wparam, lparam)) return *r;
    }
  }
  return ui::default_window_proc(h, message, wparam, lparam);
}

void CtlTest::SetUp() {
  Fixture::SetUp();
  current_ = this;
  register_controls();
  ui::WindowClass c;
  c.name = "KorvathCtlTestParent";
  c.proc = &CtlTest::proc;
  c.background = 0x00C0C0C0;
  ui::register_class(c);  // taken already after the first test: the same class serves
  ui::WindowSpec window_spec;
  window_spec.class_name = "KorvathCtlTestParent";
  window_spec.style = ui::ws::kPopup | ui::ws::kVisible;
  window_spec.rect = {100, 100, 420, 340};
  parent = ui::create_window(std::move(window_spec));
  ASSERT_NE(parent, kNullHandle);
  ui::set_active_window(parent);
}

void CtlTest::TearDown() {
  // The parent goes while current_ is still set, and the queue is emptied before the base fixture
  // is taken down, the reverse of SetUp.
  ui::destroy_window(parent);
  ui::pump_pending();
  current_ = nullptr;
  Fixture::TearDown();
}

Handle CtlTest::make(const char* class_name, uint32_t style, Rect rect, uint32_t id,
                     const char* text) {
  ui::WindowSpec window_spec;
  window_spec.class_name = class_name;
  window_spec.text = text;
  window_spec.style = style | ui::ws::kChild | ui::ws::kVisible;
  window_spec.rect = rect;
  window_spec.parent = parent;
  window_spec.id = id;
  Handle h = ui::create_window(std::move(window_spec));
  // Template order is tab order: each new control goes below the others.
  ui::set_window_pos(h, ui::kInsertBottom, {}, ui::swp::kNoMove | ui::swp::kNoSize);
  return h;
}

std::vector<uint32_t> CtlTest::codes_from(uint32_t id) const {
  std::vector<uint32_t> out;
  for (const Told& t : log) {
    // kNotify entries with the same id are left out. The result covers everything since the log
    // was last cleared.
    if (t.message == ui::msg::kCommand && t.id == id) out.push_back(t.code);
  }
  return out;
}

void CtlTest::click(Handle control, Point client) {
  ui::inject_click(ui::MouseButton::Left, ui::client_to_screen(control, client));
  ui::pump_pending();
}

void CtlTest::click_centre(Handle control) {
  Rect r = ui::client_rect(control);
  // Halves are rounded down: a client area of 80 by 25 is clicked at (40, 12).
  click(control, {r.width() / 2, r.height() / 2});
}

void CtlTest::key(uint32_t virtual_key) {
  // Only this key is pressed and released; for a combination the caller holds the modifier down
  // around the call.
  ui::inject_key_down(virtual_key);
  ui::inject_key_up(virtual_key);
  ui::pump_pending();
}

void CtlTest::type(std::string_view text) {
  // Each UTF-16 unit is injected as a character of its own, so one beyond U+FFFF arrives as two.
  // No key-down goes with them.
  for (char16_t u : utf8_to_utf16(text)) ui::inject_char(u);
  ui::pump_pending();
}

void CtlTest::settle() { ui::pump_pending(); }

std::string CtlTest::write_png(const std::string& name) {
  settle();
  std::string path = home().path() + "/" + name + ".png";
  EXPECT_TRUE(ui::write_window_png(parent, path));
  // KORVATH_PICTURES names a folder to keep the pictures in for a look by eye.
  if (const char* keep = std::getenv("KORVATH_PICTURES")) {
    // The result is not checked here, so an unwritable folder does not fail the test; only the
    // copy under the temporary home counts.
    ui::write_window_png(parent, std::string(keep) + "/" + name + ".png");
  }
  return path;
}

}  // namespace plat::ctl::test
