/*
 * Runs a pop-up menu as a blocking loop: one call of track creates a window, reads the message
 * queue itself and returns a command id or one of the negative or zero answers below. A sub-menu
 * is a nested call of track made by choose, so the chain of open menus is the call stack, and a
 * result other than kBack ends the menus one level at a time. The MenuState of a call is shared
 * with its window's procedure, which reads it only to paint. Layout happens before the window
 * exists, and painting and hit testing both use the rectangles it stored.
 */
#include "platform/present/PopupMenuWindow.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/ctl/MenuItemPainter.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/SystemColors.h"
#include "platform/prompt/Requests.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"

namespace plat::present {

namespace {

using menu::MenuSnapshotItem;
using Items = std::vector<MenuSnapshotItem>;

constexpr char kPopupMenuClassName[] = "PopupMenuWindow";
constexpr int32_t kItemHeight = 19;
constexpr int32_t kSeparatorHeight = 8;
// Leaves room for the check mark, which paint draws in columns 6 to 13 of the row.
constexpr int32_t kTextLeft = 20;
// What a sub-menu's loop answers besides a command.
constexpr int64_t kDismissed = 0;
// The negative answers stay within this file: track_popup_menu_window turns whatever is not above
// zero into 0.
constexpr int64_t kBack = -1;        // the sub-menu closed; its parent goes on
constexpr int64_t kDismissAll = -2;  // a press outside every open menu: all of them close
// A sub-menu opens once the pointer rests on its item this long, as on the desktops people know.
constexpr uint32_t kHoverOpenMs = 400;
constexpr uintptr_t kHoverTimer = 1;

// Owned by one call of track; the window's user data and a sub-menu's Opener hold plain pointers
// to it, so it has to outlive both.
struct MenuState {
  // Borrowed from the snapshot, which must stay unchanged while the menu is open.
  const Items* items = nullptr;
  // Kept in step with items by index: paint and row_at take row i to be the place of item i.
  std::vector<Rect> rows;  // client coordinates, one per item
  // The highlighted row, -1 for none. A greyed item can be highlighted; choose is what refuses it.
  int hot = -1;
};

// The menu a sub-menu opened from: its window and the row of the sub-menu's item.
struct Opener {
  Handle window = kNullHandle;
  // Points into the opener's own call of track, which is still waiting on the stack while the
  // sub-menu runs.
  const MenuState* state = nullptr;
  int row = -1;
};

// The menu's default item shows in bold.
gfx::Font menu_font(bool bold = false) {
  gfx::Font font;
  font.face = "Tahoma";
  font.height = -11;
  if (bold) font.weight = gfx::font_weight::Bold;
  return font;
}

// The painter of an owner-drawn item; null for any other item, or one that no painter knows.
const ctl::MenuItemPainter* painter_of(const MenuSnapshotItem& item) {
  // lay_out and paint both ask here, so an item measured by a painter is also drawn by it; an
  // owner-drawn item without a painter falls back to its text.
  if (!item.is_owner_drawn() || item.is_separator() || item.is_popup()) return nullptr;
  return ctl::menu_item_painter(item.id);
}

void draw_owner_drawn(gfx::DeviceContext& dc, Handle h, const ctl::MenuItemPainter& painter,
                      const MenuSnapshotItem& item, const Rect& row, bool hot) {
  ctl::DrawItemRequest request;
  request.control_type = ctl::odt::kMenu;
  request.item_id = item.id;
  request.item_action = ctl::oda::kDrawEntire;
  if (hot) request.item_state |= ctl::ods::kSelected;
  if (item.is_checked()) request.item_state |= ctl::ods::kChecked;
  if (item.is_greyed()) request.item_state |= ctl::ods::kGrayed | ctl::ods::kDisabled;
  if (item.is_default()) request.item_state |= ctl::ods::kDefault;
  request.item_window = h;
  request.dc = &dc;
  request.item_rect = row;
  request.item_data = static_cast<uintptr_t>(item.item_data);
  // Saved and restored around the painter so that a font or colour it selects does not carry over
  // into the rows drawn after it.
  const int32_t saved = dc.save();
  painter.draw_menu_item(request);
  dc.restore(saved);
}

// An item's text holds label and shortcut split by a tab: "&Open\tCtrl+O" gives "&Open" here and
// "Ctrl+O" below. Without a tab, find answers npos and substr takes the whole text.
std::string label_of(const std::string& text) { return text.substr(0, text.find('\t')); }
std::string accelerator_of(const std::string& text) {
  // The npos case needs its own answer: npos + 1 wraps to 0, and the whole label would come back
  // as the shortcut.
  size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

bool choosable(const MenuSnapshotItem& item) { return !item.is_separator() && !item.is_greyed(); }

void paint(Handle h, MenuState& state) {
  ui::PaintStruct ps = ui::begin_paint(h);
  gfx::DeviceContext& dc = *ps.dc;
  namespace sc = gfx::sys_color;
  namespace f = gfx::draw_text_flag;
  dc.fill_rect(ui::client_rect(h), gfx::Brush::solid(gfx::system_color(sc::Menu)));
  dc.select_font(menu_font());
  dc.set_bk_mode(gfx::BkMode::Transparent);
  for (size_t i = 0; i < state.rows.size(); ++i) {
    const MenuSnapshotItem& item = (*state.items)[i];
    Rect row = state.rows[i];
    if (item.is_separator()) {
      int32_t y = row.top + row.height() / 2;
      dc.fill_rect({row.left + 2, y - 1, row.right - 2, y},
                   gfx::Brush::solid(gfx::system_color(sc::BtnShadow)));
      dc.fill_rect({row.left + 2, y, row.right - 2, y + 1},
                   gfx::Brush::solid(gfx::system_color(sc::BtnHighlight)));
      continue;
    }
    bool hot = static_cast<int>(i) == state.hot;
    // Comes before the highlight is filled: a painter draws its whole row and learns of the
    // highlight from kSelected.
    if (const ctl::MenuItemPainter* painter = painter_of(item)) {
      draw_owner_drawn(dc, h, *painter, item, row, hot);
      continue;
    }
    if (hot) dc.fill_rect(row, gfx::Brush::solid(gfx::system_color(sc::Highlight)));
    // Grey is tested first, so a greyed row under the pointer gets the highlight's background but
    // keeps its grey text.
    Color text = item.is_greyed() ? gfx::system_color(sc::GrayText)
                 : hot            ? gfx::system_color(sc::HighlightText)
                                  : gfx::system_color(sc::MenuText);
    dc.set_text_color(text);
    if (item.is_checked()) {
      // A check mark: two strokes.
      int32_t x = row.left + 6, y = row.top + row.height() / 2;
      for (int32_t d = 0; d < 3; ++d)
        dc.fill_rect({x + d, y + d - 1, x + d + 1, y + d + 1}, gfx::Brush::solid(text));
      for (int32_t d = 0; d < 5; ++d)
        dc.fill_rect({x + 3 + d, y + 1 - d, x + 4 + d, y + 3 - d}, gfx::Brush::solid(text));
    }
    Rect label{row.left + kTextLeft, row.top, row.right - 16, row.bottom};
    // Selected again for every text row, so the bold of a default item does not last into the next
    // one.
    dc.select_font(menu_font(item.is_default()));
    dc.draw_text(label_of(item.text), label, f::SingleLine | f::VCenter);
    std::string keys = accelerator_of(item.text);
    if (!keys.empty())
      dc.draw_text(keys, label, f::SingleLine | f::VCenter | f::Right | f::NoPrefix);
    if (item.is_popup()) {
      // The arrow of a sub-menu.
      int32_t x = row.right - 10, y = row.top + row.height() / 2;
      // Columns 7, 5, 3 and 1 pixels high, which makes a triangle pointing right.
      for (int32_t d = 0; d < 4; ++d)
        dc.fill_rect({x + d, y - 3 + d, x + d + 1, y + 4 - d}, gfx::Brush::solid(text));
    }
  }
  ui::end_paint(h, ps);
}

// Handles painting only; mouse and keys are taken from the queue by track. Refusing activation on
// a press leaves the active window as it was.
ui::LResult menu_proc(Handle h, uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  // Null until track stores the state and again just before it destroys the window; painting then
  // falls to the default procedure.
  auto* state = reinterpret_cast<MenuState*>(ui::window_long(h, ui::gwl::kUserData));
  switch (message) {
    case ui::msg::kPaint:
      if (state) {
        paint(h, *state);
        return 0;
      }
      break;
    case ui::msg::kMouseActivate:
      return ui::kMaNoActivate;
    default:
      break;
  }
  return ui::default_window_proc(h, message, wparam, lparam);
}

void register_menu_class() {
  // The static's initialiser runs once, at the first menu; later calls do nothing.
  static const bool registered = [] {
    ui::WindowClass c;
    c.name = kPopupMenuClassName;
    c.proc = &menu_proc;
    c.background = gfx::system_color(gfx::sys_color::Menu);
    c.cursor = ui::load_system_cursor(ui::idc::kArrow);
    ui::register_class(c);
    return true;
  }();
  (void)registered;
}

// Rows and the window size the items need.
Size lay_out(const Items& items, std::vector<Rect>& rows) {
  // Text is measured before there is a window, so a one-pixel bitmap supplies the device context.
  auto scratch = gfx::Bitmap::create({1, 1});
  gfx::DeviceContext dc(scratch);
  dc.select_font(menu_font());
  namespace f = gfx::draw_text_flag;
  // Labels and shortcuts are measured apart because they stand in separate columns: the widest of
  // each counts, even when they belong to different items.
  int32_t label = 0, keys = 0, height = 0, drawn = 0;
  std::vector<int32_t> heights;
  for (const MenuSnapshotItem& item : items) {
    if (item.is_separator()) {
      height += kSeparatorHeight;
      heights.push_back(kSeparatorHeight);
      continue;
    }
    if (const ctl::MenuItemPainter* painter = painter_of(item)) {
      // The painter says how wide its picture is; the height stays the menu's unless it asks.
      ctl::MeasureItemRequest request;
      request.control_type = ctl::odt::kMenu;
      request.item_id = item.id;
      request.item_height = kItemHeight;
      request.item_data = static_cast<uintptr_t>(item.item_data);
      painter->measure_menu_item(request);
      // A painter that answers a height of 0 gets the standard row.
      const int32_t h =
          request.item_height > 0 ? static_cast<int32_t>(request.item_height) : kItemHeight;
      drawn = std::max(drawn, static_cast<int32_t>(request.item_width));
      height += h;
      heights.push_back(h);
      continue;
    }
    Rect r{0, 0, 2000, kItemHeight};
    // Measured in the font paint will use, since a bold label is wider.
    dc.select_font(menu_font(item.is_default()));
    dc.draw_text(label_of(item.text), r, f::SingleLine | f::CalcRect);
    label = std::max(label, r.width());
    std::string a = accelerator_of(item.text);
    if (!a.empty()) {
      Rect k{0, 0, 2000, kItemHeight};
      dc.draw_text(a, k, f::SingleLine | f::CalcRect | f::NoPrefix);
      keys = std::max(keys, k.width());
    }
    height += kItemHeight;
    heights.push_back(kItemHeight);
  }
  // With labels up to 60 and shortcuts up to 40 the width is 20 + 60 + 24 + 40 + 24 = 168, without
  // shortcuts 104. A painter's width competes with that sum as a whole row, with no margins added.
  int32_t width = std::max(kTextLeft + label + (keys > 0 ? 24 + keys : 0) + 24, drawn);
  int32_t y = 0;
  for (int32_t h : heights) {
    // Rows wait for this second pass because they share the final width. Heights 19, 8 and 19 give
    // tops 0, 19 and 27. The rows are appended, so the caller passes an empty vector.
    rows.push_back({0, y, width, y + h});
    y += h;
  }
  return {width, std::max(height, 1)};
}

int row_at(const MenuState& state, Point client) {
  for (size_t i = 0; i < state.rows.size(); ++i) {
    if (state.rows[i].contains(client)) return static_cast<int>(i);
  }
  return -1;
}

// The next row up or down, wrapping at the ends and skipping separators but not greyed items; -1
// when there are only separators. The last try is the starting row itself, so a lone item stays
// chosen.
int step(const Items& items, int from, int direction) {
  int n = static_cast<int>(items.size());
  for (int k = 1; k <= n; ++k) {
    // Adding n * 2 keeps the left side of % from going negative. With 3 items and nothing chosen,
    // down gives (-1 + 1 + 6) % 3 = 0, the first, and up gives (0 - 1 + 6) % 3 = 2, the last.
    int i = ((from < 0 ? (direction > 0 ? -1 : 0) : from) + direction * k + n * 2) % n;
    if (!items[i].is_separator()) return i;
  }
  return -1;
}

// The first item whose underlined letter matches, ignoring case; when two share a letter the later
// one is not reached this way.
int mnemonic_item(const Items& items, uint32_t character) {
  int wanted = std::tolower(static_cast<int>(character & 0xFF));
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& t = items[i].text;
    size_t amp = t.find('&');
    // A doubled ampersand is a literal one and marks no letter: in "R&&D &Tools" the pair is
    // stepped over and T is found.
    while (amp != std::string::npos && amp + 1 < t.size() && t[amp + 1] == '&')
      amp = t.find('&', amp + 2);
    if (amp != std::string::npos && amp + 1 < t.size() &&
        std::tolower(static_cast<unsigned char>(t[amp + 1])) == wanted)
      return static_cast<int>(i);
  }
  return -1;
}

// Declared ahead because choose and track call each other.
int64_t track(const Items& items, Point anchor, Handle owner, const Opener* opener,
              uint32_t flags = 0);

// A sub-menu opened from the keyboard starts with its first item chosen, so that the arrows and
// Enter go on from there. Kept clear of the pop-up request's own flags.
constexpr uint32_t kOpenedByKey = 0x80000000u;

// What choosing an item does: a command ends the tracking, a sub-menu opens beside it.
int64_t choose(Handle h, MenuState& state, int index, Handle owner, bool* done,
               bool by_key = false) {
  const MenuSnapshotItem& item = (*state.items)[index];
  // done stays false, so choosing a greyed item leaves the menu open.
  if (!choosable(item)) return kDismissed;
  if (!item.is_popup()) {
    *done = true;
    return item.id;
  }
  // Stops a pending hover from opening the same sub-menu again after a click or key already did.
  ui::kill_timer(h, kHoverTimer);
  Rect row = ui::client_to_screen(h, state.rows[index]);
  const Opener opener{h, &state, index};
  int64_t r =
      track(item.children, Point{row.right, row.top}, owner, &opener, by_key ? kOpenedByKey : 0u);
  // The nested call took the capture for its own window; without taking it back this menu would
  // miss presses outside itself.
  if (ui::is_window(h)) ui::set_capture(h);
  // Only kBack lets this menu go on. A command, kDismissAll or a plain kDismissed closes it too,
  // and so on up the chain.
  if (r == kBack) return kDismissed;
  *done = true;
  return r;
}

// Whether the pointer, at a point of the screen, is over another item of the menu a sub-menu
// opened from: the sub-menu then closes and that menu takes the pointer's message.
bool over_other_item_of(const Opener* opener, Point screen) {
  if (!opener || !ui::is_window(opener->window)) return false;
  Point client = ui::screen_to_client(opener->window, screen);
  if (!ui::client_rect(opener->window).contains(client)) return false;
  // Resting on the sub-menu's own item answers false, so the pointer can travel from there into
  // the sub-menu. A separator counts as another item.
  return row_at(*opener->state, client) != opener->row;
}
// Unlike the test above, this one includes the sub-menu's own item: a press there closes the
// sub-menu, and the press handed on then opens it again.
bool over_opener(const Opener* opener, Point screen) {
  return opener && ui::is_window(opener->window) &&
         ui::client_rect(opener->window).contains(ui::screen_to_client(opener->window, screen));
}

int64_t track(const Items& items, Point anchor, Handle owner, const Opener* opener,
              uint32_t flags) {
  const bool sub_menu = opener != nullptr;
  if (items.empty()) return kDismissed;
  register_menu_class();
  // Lives until track returns, which is after the window has let go of it.
  auto state = std::make_unique<MenuState>();
  state->items = &items;
  if ((flags & kOpenedByKey) != 0) state->hot = step(items, -1, 1);
  Size size = lay_out(items, state->rows);
  // The size from lay_out is for the client area; the extra 2 each way is for the border.
  Size outer{size.cx + 2, size.cy + 2};
  Point at = anchor;
  int32_t flip_right = anchor.x;
  int32_t flip_bottom = anchor.y;
  if (sub_menu && ui::is_window(opener->window)) {
    // Beside its item, or on the other side of the menu it came from; level with the item's
    // bottom when it does not fit below.
    const Rect from = ui::window_rect(opener->window);
    const Rect row = ui::client_to_screen(opener->window, opener->state->rows[opener->row]);
    // A sub-menu that would cross the right edge puts its right edge at the opener's left, so it
    // does not cover the menu it came from.
    flip_right = from.left;
    flip_bottom = row.bottom + 1;
  } else if ((flags & prompt::kPopupRightAlign) != 0) {
    at.x = anchor.x - outer.cx;
  } else if ((flags & prompt::kPopupCenterAlign) != 0) {
    at.x = anchor.x - outer.cx / 2;
  }
  at = place_menu(at, outer, ui::desktop_rect(), flip_right, flip_bottom).top_left();

  ui::WindowSpec window;
  window.class_name = kPopupMenuClassName;
  window.style = ui::ws::kPopup | ui::ws::kBorder;
  window.ex_style = ui::ws::kExTopmost | ui::ws::kExToolWindow;
  window.rect = Rect::from_origin(at, outer);
  window.parent = owner;
  Handle h = ui::create_window(std::move(window));
  if (!h) return kDismissed;
  // Stored before the window is shown, so that its first paint finds the rows.
  ui::set_window_long(h, ui::gwl::kUserData, reinterpret_cast<intptr_t>(state.get()));
  ui::set_window_pos(
      h, ui::kInsertTop, {},
      ui::swp::kNoMove | ui::swp::kNoSize | ui::swp::kNoActivate | ui::swp::kShowWindow);
  // With the capture, pointer messages from outside the window arrive here as well, which is how a
  // press elsewhere is noticed.
  ui::set_capture(h);

  auto set_hot = [&](int index) {
    if (index == state->hot) return;
    state->hot = index;
    ui::invalidate_rect(h, nullptr, false);
  };
  // The pointer resting on a sub-menu's item opens it after a moment.
  auto hover = [&](int index) {
    // Movement within one row returns here, so it does not restart the delay.
    if (index == state->hot) return;
    set_hot(index);
    if (index >= 0 && items[index].is_popup() && choosable(items[index])) {
      ui::set_timer(h, kHoverTimer, kHoverOpenMs);
    } else {
      ui::kill_timer(h, kHoverTimer);
    }
  };
  // Hands a pointer's message to the menu this sub-menu opened from, which goes on with it.
  auto hand_to_opener = [&](uint32_t message, Point screen) {
    // Mouse messages carry client coordinates of their own window, so the point is converted for
    // the opener. It is posted, and the opener's loop reads it once this call has returned.
    Point client = ui::screen_to_client(opener->window, screen);
    ui::post_message(opener->window, message, 0, ui::make_lparam(client.x, client.y));
  };

  int64_t result = kDismissed;
  bool done = false;
  ui::Message m;
  while (!done) {
    int32_t r = ui::get_message(m);
    if (r == 0) {
      // This loop has consumed the quit message, so it is posted again for the loops further out.
      ui::post_quit_message(static_cast<int32_t>(m.wparam));
      break;
    }
    // A dispatched message may have destroyed the window; the clean-up after the loop allows for
    // that.
    if (r < 0 || !ui::is_window(h)) break;
    bool mouse = m.message >= ui::msg::kMouseFirst && m.message <= ui::msg::kMouseLast;
    bool nc_mouse = m.message >= ui::msg::kNcMouseMove && m.message <= ui::msg::kNcMButtonDown;
    if (mouse || nc_mouse) {
      // Client messages are relative to the window they name, which need not be this one, while
      // non-client messages already carry screen coordinates.
      Point screen =
          mouse ? ui::client_to_screen(m.window, ui::point_of(m.lparam)) : ui::point_of(m.lparam);
      Point client = ui::screen_to_client(h, screen);
      bool inside = ui::client_rect(h).contains(client);
      int row = inside ? row_at(*state, client) : -1;
      uint32_t what = m.message;
      if (what == ui::msg::kMouseMove || what == ui::msg::kNcMouseMove) {
        if (inside) {
          // A separator clears the highlight. Leaving the menu for somewhere other than its opener
          // keeps it.
          hover(row >= 0 && !items[row].is_separator() ? row : -1);
        } else if (over_other_item_of(opener, screen)) {
          // Back on another item of the menu it came from: this sub-menu closes.
          hand_to_opener(ui::msg::kMouseMove, screen);
          done = true;
          result = kBack;
        }
      } else if (what == ui::msg::kLButtonDown || what == ui::msg::kRButtonDown ||
                 what == ui::msg::kNcLButtonDown || what == ui::msg::kNcRButtonDown) {
        if (!inside) {
          done = true;
          if (over_opener(opener, screen)) {
            // A press on the menu it came from closes this sub-menu; that menu takes the press.
            hand_to_opener(what == ui::msg::kRButtonDown || what == ui::msg::kNcRButtonDown
                               ? ui::msg::kRButtonDown
                               : ui::msg::kLButtonDown,
                           screen);
            result = kBack;
          } else {
            // A press elsewhere dismisses the whole menu.
            result = sub_menu ? kDismissAll : kDismissed;
          }
        } else if (row >= 0 && items[row].is_popup()) {
          // Sub-menus open on the press, commands wait for the release, so one can press, drag to
          // a command and let go.
          set_hot(row);
          result = choose(h, *state, row, owner, &done);
        }
      } else if (what == ui::msg::kLButtonUp || what == ui::msg::kRButtonUp) {
        // A release outside is ignored; otherwise letting go of the button that brought up the
        // menu could close it.
        if (inside && row >= 0 && !items[row].is_popup())
          result = choose(h, *state, row, owner, &done);
      }
      // Mouse messages are not dispatched, so no other window reacts to them while the menu is
      // open.
      continue;
    }
    switch (m.message) {
      case ui::msg::kKeyDown:
      case ui::msg::kSysKeyDown:
        switch (m.wparam) {
          case ui::vk::kEscape:
            done = true;
            result = sub_menu ? kBack : kDismissed;
            break;
          case ui::vk::kLeft:
            if (sub_menu) {
              done = true;
              result = kBack;
            }
            break;
          case ui::vk::kUp:
            set_hot(step(items, state->hot, -1));
            break;
          case ui::vk::kDown:
            set_hot(step(items, state->hot, 1));
            break;
          case ui::vk::kRight:
            if (state->hot >= 0 && items[state->hot].is_popup())
              result = choose(h, *state, state->hot, owner, &done, true);
            break;
          case ui::vk::kReturn:
            if (state->hot >= 0) result = choose(h, *state, state->hot, owner, &done, true);
            break;
          // In a sub-menu this closes the parents too, because choose passes on any answer but
          // kBack.
          case ui::vk::kMenu:
            done = true;
            result = kDismissed;
            break;
          default:
            break;
        }
        break;
      case ui::msg::kChar:
      case ui::msg::kSysChar:
        if (int i = mnemonic_item(items, static_cast<uint32_t>(m.wparam)); i >= 0) {
          set_hot(i);
          result = choose(h, *state, i, owner, &done, true);
        }
        break;
      // Swallowed, so that the window with the keyboard does not see the release of a key the menu
      // used.
      case ui::msg::kKeyUp:
      case ui::msg::kSysKeyUp:
        break;
      case ui::msg::kTimer:
        if (m.window == h && m.wparam == kHoverTimer) {
          // A timer repeats until it is killed; one rest of the pointer should open the sub-menu
          // once.
          ui::kill_timer(h, kHoverTimer);
          if (state->hot >= 0 && items[state->hot].is_popup())
            result = choose(h, *state, state->hot, owner, &done);
          break;
        }
        // Timers of other windows go on running while the menu is open.
        ui::dispatch_message(m);
        break;
      default:
        ui::translate_message(m);
        ui::dispatch_message(m);
        break;
    }
  }
  // Released only if still held here, so a capture some other window has taken since is left
  // alone.
  if (ui::capture_window() == h) ui::release_capture();
  if (ui::is_window(h)) {
    ui::kill_timer(h, kHoverTimer);
    // Cleared before destroying: messages sent during destruction then find no state, which is
    // about to be freed.
    ui::set_window_long(h, ui::gwl::kUserData, 0);
    ui::destroy_window(h);
  }
  return result;
}

}  // namespace

Rect place_menu(Point anchor, Size size, const Rect& screen, int32_t flip_right,
                int32_t flip_bottom) {
  Point at = anchor;
  // Flips only when the other side has room. On a screen 0 to 1920 wide, a pop-up 200 wide at 1800
  // would end at 2000, so its right edge goes to 1800 and its left to 1600.
  if (at.x + size.cx > screen.right && flip_right - size.cx >= screen.left)
    at.x = flip_right - size.cx;
  if (at.y + size.cy > screen.bottom && flip_bottom - size.cy >= screen.top)
    at.y = flip_bottom - size.cy;
  // Still too far out: shifted inside, the top-left corner kept on the screen.
  at.x = std::max(screen.left, std::min(at.x, screen.right - size.cx));
  // The outer max wins for a menu taller than the screen: 1200 high on 0 to 1080 gives -120 from
  // min, then 0, so the top rows stay visible and the bottom is cut off.
  at.y = std::max(screen.top, std::min(at.y, screen.bottom - size.cy));
  return Rect::from_origin(at, size);
}

uint32_t track_popup_menu_window(const menu::MenuSnapshot& menu, Point anchor, Handle owner,
                                 uint32_t flags) {
  // The null opener marks the top-level menu, where Escape answers kDismissed rather than kBack.
  int64_t r = track(menu.items, anchor, owner, nullptr, flags);
  return r > 0 ? static_cast<uint32_t>(r) : 0;
}

}  // namespace plat::present
