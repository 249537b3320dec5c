/*
 * Turns injected mouse and key events into window messages in two stages. push_input stamps an
 * event, updates the async key state and queues it without choosing a window. Later resolve_input
 * picks the target and fills in the message, working on a copy of the key state, and deliver_input
 * then commits the key state, sends the cursor and activation questions and detects double clicks.
 * deliver_input needs the message resolve_input filled in, and false from either means there is
 * nothing to hand out.
 */
#include "platform/ui/Input.h"

#include <cstdlib>

#include "platform/base/Clock.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/UiState.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {

uint32_t button_key(MouseButton b) {
  switch (b) {
    case MouseButton::Left:
      return vk::kLButton;
    case MouseButton::Right:
      return vk::kRButton;
    default:
      return vk::kMButton;
  }
}

// The release message is this number plus 1 and the double click plus 2, as in 0x0201, 0x0202 and
// 0x0203 for the left button; inject_mouse_up and deliver_input count on that.
uint32_t down_message(MouseButton b) {
  switch (b) {
    case MouseButton::Left:
      return msg::kLButtonDown;
    case MouseButton::Right:
      return msg::kRButtonDown;
    default:
      return msg::kMButtonDown;
  }
}

bool is_button_down(uint32_t m) {
  return m == msg::kLButtonDown || m == msg::kRButtonDown || m == msg::kMButtonDown ||
         m == msg::kNcLButtonDown || m == msg::kNcRButtonDown || m == msg::kNcMButtonDown;
}

bool is_client_mouse(uint32_t m) { return m >= msg::kMouseFirst && m <= msg::kMouseLast; }

// Bit 0x80 is down and bit 0x01 is the toggle. From 0x00 a press gives 0x81, a repeated press
// leaves 0x81, the release gives 0x01, and the next press gives 0x80. Auto-repeat therefore does
// not flip the toggle.
void press(uint8_t* keys, uint32_t key, bool down) {
  uint8_t& k = keys[key & 0xFF];
  if (down) {
    if ((k & 0x80) == 0) k ^= 0x01;  // a fresh press toggles
    k |= 0x80;
  } else {
    k &= static_cast<uint8_t>(~0x80);
  }
}

// The key of an item and whether it goes down, for items that change the key state.
bool key_change(const detail::QueuedItem& item, uint32_t* key, bool* down) {
  if (item.input == detail::InputKind::Mouse && item.m.message != msg::kMouseMove) {
    *key = item.key;
    *down = item.m.message == msg::kLButtonDown || item.m.message == msg::kRButtonDown ||
            item.m.message == msg::kMButtonDown;
    return true;
  }
  if (item.input == detail::InputKind::Key) {
    *key = item.key;
    *down = item.m.message == msg::kKeyDown;
    return true;
  }
  return false;
}

// Callers pass the state with the event already applied, so a left press carries kLButton and its
// release does not.
WParam mouse_flags(const uint8_t* keys) {
  WParam f = 0;
  if (keys[vk::kLButton] & 0x80) f |= mk::kLButton;
  if (keys[vk::kRButton] & 0x80) f |= mk::kRButton;
  if (keys[vk::kMButton] & 0x80) f |= mk::kMButton;
  if (keys[vk::kShift] & 0x80) f |= mk::kShift;
  if (keys[vk::kControl] & 0x80) f |= mk::kControl;
  return f;
}

void push_input(detail::QueuedItem item) {
  detail::ThreadQueue& q = detail::queue();
  item.m.time = tick_count();
  uint32_t key = 0;
  bool down = false;
  if (key_change(item, &key, &down)) press(q.async_keys, key, down);
  if (item.input == detail::InputKind::Mouse) q.cursor_pos = item.m.pt;
  {
    // The lock covers the sequence number and the append together, so numbers rise in queue order.
    std::lock_guard lock(q.mutex);
    item.seq = q.next_seq++;
    q.posted.push_back(item);
  }
  q.wake.set();
}

detail::QueuedItem mouse_item(uint32_t message, uint32_t key, Point screen) {
  detail::QueuedItem item;
  item.input = detail::InputKind::Mouse;
  item.m.message = message;
  item.m.pt = screen;
  item.key = key;
  return item;
}

// The focus window if it still exists, else the active window, else null, in which case the input
// is dropped.
Handle keyboard_target(detail::ThreadQueue& q) {
  if (q.focus != kNullHandle && detail::find(q.focus)) return q.focus;
  if (q.active != kNullHandle && detail::find(q.active)) return q.active;
  return kNullHandle;
}

}  // namespace

namespace detail {

bool resolve_input(ThreadQueue& q, const QueuedItem& item, Message& out) {
  out = item.m;
  uint8_t keys[256];
  // Changes go into this copy; q.keys stays as it was until deliver_input commits the same item.
  std::copy(std::begin(q.keys), std::end(q.keys), keys);
  uint32_t key = 0;
  bool down = false;
  bool was_down = false;
  if (key_change(item, &key, &down)) {
    // Must be read before press marks the key down, or each key press would look like a repeat.
    was_down = (keys[key & 0xFF] & 0x80) != 0;
    press(keys, key, down);
  }
  switch (item.input) {
    case InputKind::Mouse: {
      bool captured = q.capture != kNullHandle && find(q.capture);
      Handle target = captured ? q.capture : window_from_point(item.m.pt);
      if (target == kNullHandle) return false;
      out.window = target;
      if (!captured) {
        LResult hit = send_local(target, msg::kNcHitTest, 0, make_lparam(item.m.pt.x, item.m.pt.y));
        // The hit-test handler may have destroyed the window.
        if (!find(target)) return false;
        // Frame messages are numbered in the same order as client ones, so a shift converts them:
        // 0x0201 - 0x0200 + 0x00A0 gives 0x00A1, kNcLButtonDown.
        if (hit != kHtClient) {
          // Over the frame: the non-client message with the hit code and the desktop point.
          out.message = item.m.message - msg::kMouseMove + msg::kNcMouseMove;
          out.wparam = static_cast<WParam>(hit);
          out.lparam = make_lparam(item.m.pt.x, item.m.pt.y);
          return true;
        }
      }
      Point c = screen_to_client(target, item.m.pt);
      out.wparam = mouse_flags(keys);
      out.lparam = make_lparam(c.x, c.y);
      return true;
    }
    case InputKind::Wheel: {
      Handle target = keyboard_target(q);
      if (target == kNullHandle) return false;
      out.window = target;
      // The delta sits in the high word as 16 bits, so -120 is stored as 0xFF88. The point stays
      // in screen coordinates, unlike that of client mouse messages.
      out.wparam =
          make_wparam(static_cast<uint32_t>(mouse_flags(keys)), static_cast<uint16_t>(item.wheel));
      out.lparam = make_lparam(item.m.pt.x, item.m.pt.y);
      return true;
    }
    case InputKind::Key: {
      Handle target = keyboard_target(q);
      if (target == kNullHandle) return false;
      out.window = target;
      out.wparam = item.key;
      uint32_t l = 1;  // repeat count
      // Bit 30 says the key was down before, bit 31 that it is going up. A first press gives 1, a
      // repeat 0x40000001 and a release 0xC0000001, which the cast through int32_t makes negative.
      if (was_down) l |= 1u << 30;
      if (!down) l |= (1u << 30) | (1u << 31);
      out.lparam = static_cast<LParam>(static_cast<int32_t>(l));
      return true;
    }
    case InputKind::Char: {
      Handle target = keyboard_target(q);
      if (target == kNullHandle) return false;
      out.window = target;
      out.wparam = item.key;
      out.lparam = 1;
      return true;
    }
    default:
      return false;
  }
}

bool deliver_input(ThreadQueue& q, const QueuedItem& item, Message& out) {
  uint32_t key = 0;
  bool down = false;
  if (key_change(item, &key, &down)) press(q.keys, key, down);
  if (item.input != InputKind::Mouse) return find(out.window) != nullptr;

  Handle target = out.window;
  bool captured = q.capture == target;
  // A frame message carries its hit code in wparam; a client message has key flags there, so its
  // code is kHtClient.
  int32_t hit = is_client_mouse(out.message) ? kHtClient : static_cast<int32_t>(out.wparam);
  if (!captured) {
    send_local(target, msg::kSetCursor, target,
               make_lparam(hit, static_cast<int32_t>(item.m.message)));
    if (!find(target)) return false;
  }
  if (!is_button_down(out.message)) return true;

  WindowData* w = find(target);
  // Double clicks on the frame come whatever the class says, as they do for captions.
  bool double_clicks =
      !is_client_mouse(out.message) || (w && w->cls && (w->cls->info.style & cs::kDblClks));
  // The same message in the same window is required, so presses of different buttons do not pair.
  // Presses 500 ms and 2 pixels apart still do; 501 ms or 3 pixels do not.
  if (double_clicks && q.last_click_valid && q.last_click_window == target &&
      q.last_click_message == out.message && out.time - q.last_click_time <= kDoubleClickTime &&
      std::abs(out.pt.x - q.last_click_pos.x) <= kDoubleClickDistance &&
      std::abs(out.pt.y - q.last_click_pos.y) <= kDoubleClickDistance) {
    // Forgetting the pair makes a third quick press a plain one that may start a new double click.
    q.last_click_valid = false;
    out.message += 2;  // the double-click message follows down and up
  } else {
    q.last_click_valid = true;
    q.last_click_window = target;
    q.last_click_message = out.message;
    q.last_click_time = out.time;
    q.last_click_pos = out.pt;
  }

  // A press in any window but the active one itself asks it first: a child of the active
  // window (a pane of a frame) takes the press to become its frame's active pane; a window whose
  // top-level window is not active asks whether that one activates.
  Handle top = top_level_of(target);
  if (!captured && target != q.active) {
    LResult r = send_local(target, msg::kMouseActivate, top,
                           make_lparam(hit, static_cast<int32_t>(item.m.message)));
    // If the top-level window is already active, the answer only decides whether the press is
    // swallowed.
    if (top != q.active) {
      if (r == kMaActivate || r == kMaActivateAndEat) set_active_window(top, kWaClickActive);
      if (r == kMaActivateAndEat || r == kMaNoActivateAndEat) return false;
    } else if (r == kMaActivateAndEat || r == kMaNoActivateAndEat) {
      return false;
    }
  }
  // Any of the handlers above may have destroyed the target.
  return find(target) != nullptr;
}

}  // namespace detail

void inject_mouse_move(Point screen) { push_input(mouse_item(msg::kMouseMove, 0, screen)); }

void inject_mouse_down(MouseButton button, Point screen) {
  push_input(mouse_item(down_message(button), button_key(button), screen));
}

void inject_mouse_up(MouseButton button, Point screen) {
  push_input(mouse_item(down_message(button) + 1, button_key(button), screen));
}

void inject_mouse_wheel(Point screen, int32_t delta) {
  detail::QueuedItem item;
  item.input = detail::InputKind::Wheel;
  item.m.message = msg::kMouseWheel;
  item.m.pt = screen;
  item.wheel = delta;
  push_input(item);
}

void inject_key_down(uint32_t virtual_key) {
  detail::QueuedItem item;
  item.input = detail::InputKind::Key;
  item.m.message = msg::kKeyDown;
  item.key = virtual_key & 0xFF;
  push_input(item);
}

void inject_key_up(uint32_t virtual_key) {
  detail::QueuedItem item;
  item.input = detail::InputKind::Key;
  item.m.message = msg::kKeyUp;
  item.key = virtual_key & 0xFF;
  push_input(item);
}

void inject_char(uint32_t character) {
  // A character beyond U+FFFF goes as its two UTF-16 units, as the desktop types it.
  if (character >= 0x10000 && character <= 0x10FFFF) {
    // U+1F600 less 0x10000 is 0xF600, which gives the units 0xD83D and 0xDE00. Both are below
    // 0x10000, so the recursion stops there.
    inject_char(0xD800 + ((character - 0x10000) >> 10));
    inject_char(0xDC00 + ((character - 0x10000) & 0x3FF));
    return;
  }
  detail::QueuedItem item;
  item.input = detail::InputKind::Char;
  item.m.message = msg::kChar;
  item.key = character & 0xFFFF;
  push_input(item);
}

void inject_click(MouseButton button, Point screen) {
  inject_mouse_down(button, screen);
  inject_mouse_up(button, screen);
}

// Moves are evenly spaced with integer division: from x 0 to 10 in 4 steps they land on 2, 5, 7
// and 10. The last one is exactly at the end point, and a step count below 1 still gives one move.
void inject_drag(MouseButton button, Point from, Point to, int32_t steps) {
  inject_mouse_down(button, from);
  if (steps < 1) steps = 1;
  for (int32_t i = 1; i <= steps; ++i) {
    Point p{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    inject_mouse_move(p);
  }
  inject_mouse_up(button, to);
}

int16_t key_state(uint32_t virtual_key) {
  uint8_t k = detail::queue().keys[virtual_key & 0xFF];
  // With the down bit set the 16-bit result is negative, so a test for below zero tells whether
  // the key is held.
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

int16_t async_key_state(uint32_t virtual_key) {
  uint8_t k = detail::queue().async_keys[virtual_key & 0xFF];
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

}  // namespace plat::ui
