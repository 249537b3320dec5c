/*
 * Shows a small text window for the tool under the mouse. Mouse messages arrive through
 * kRelayEvent, sent by a program or by subclass_proc from a window the tooltip watches; relay
 * finds the tool and starts the show timer, whose message calls show, and show starts the timer
 * that ends in hide. current_ (under the mouse), shown_ and tracking_ are indices into tools_, -1
 * for none, and have to be adjusted whenever a tool is removed. The table of watched windows is
 * shared by all tooltips and guarded by its mutex.
 */
#include "platform/ctl/ToolTip.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"

namespace plat::ctl {
namespace {

constexpr uintptr_t kShowTimer = 1;
constexpr uintptr_t kPopTimer = 2;
constexpr int32_t kToolTipPadding = 3;
constexpr int32_t kCursorHeight = 20;  // a tip shows below the pointer
// Milliseconds, indexed by the ttdt:: values. They are in the proportions kSetDelayTime uses for
// an automatic delay of 500: 500 * 10 to stay, 500 / 5 to show again.
constexpr uint32_t kDefaultDelays[4] = {500, 100, 5000, 500};
// The size of the text buffer the system's tooltips have always assumed when a caller of
// kGetText gives none.
constexpr size_t kClassicTextRoom = 80;

// Windows whose procedure the tooltips took to see the mouse over their tools.
struct Subclassed {
  // The procedure the window had before; subclass_proc passes every message on to it.
  ui::WindowProc previous = nullptr;
  // The tooltips that get the window's mouse messages, each listed once.
  std::vector<Handle> tips;
};
struct SubclassTable {
  std::mutex mutex;
  std::unordered_map<Handle, Subclassed> by_window;
};
// Process-wide because subclass_proc is a plain window procedure with no tooltip object to ask; it
// finds its way by the window handle.
SubclassTable& subclassed() {
  static SubclassTable t;
  return t;
}

// By the Windows convention a pointer value below 0x10000 is a string resource's number and must
// not be read as text. Null is not a number.
bool is_string_id(const char* text) {
  auto v = reinterpret_cast<uintptr_t>(text);
  return v != 0 && v < 0x10000;
}

bool is_mouse(uint32_t message) {
  return message == ui::msg::kMouseMove || message == ui::msg::kLButtonDown ||
         message == ui::msg::kLButtonUp || message == ui::msg::kRButtonDown ||
         message == ui::msg::kRButtonUp || message == ui::msg::kMButtonDown ||
         message == ui::msg::kMButtonUp || message == ui::msg::kLButtonDblClk;
}

}  // namespace

ToolTip::~ToolTip() = default;

bool ToolTip::showing() const {
  return shown_ >= 0 && (ui::window_style(handle()) & ui::ws::kVisible);
}

uint32_t ToolTip::delay(uint32_t which) const {
  return which < 4 ? static_cast<uint32_t>(delays_[which]) : 0;
}

// A tool is identified by its window and id together. kAddTool refuses a pair that is already
// there, so there is at most one match.
int32_t ToolTip::find(Handle window, uintptr_t id) const {
  for (size_t i = 0; i < tools_.size(); ++i) {
    if (tools_[i].window == window && tools_[i].id == id) return static_cast<int32_t>(i);
  }
  return -1;
}

// p is in the client coordinates of window. Where tools overlap, the one added first wins.
int32_t ToolTip::tool_at(Handle window, Point p) const {
  for (size_t i = 0; i < tools_.size(); ++i) {
    const Tool& t = tools_[i];
    // Tracking tools are shown by kTrackActivate and do not react to the mouse.
    if (t.flags & ttf::kTrack) continue;
    // Here the id is itself a window: the tool covers that window and its children, and its
    // rectangle is not looked at.
    if (t.flags & ttf::kIdIsHwnd) {
      auto tool_window = static_cast<Handle>(t.id);
      if (window == tool_window || ui::is_child(tool_window, window))
        return static_cast<int32_t>(i);
      continue;
    }
    if (!t.window) continue;
    // The mouse may be over another window than the tool's, so the point is brought into the
    // coordinates that t.rect uses.
    Point q = window == t.window ? p : ui::map_point(window, t.window, p);
    if (t.rect.contains(q)) return static_cast<int32_t>(i);
  }
  return -1;
}

// A callback tool has no stored text: its window is asked each time, and may answer with a string
// resource number, a pointer or the buffer inside the structure, tried in that order. The answer
// is copied into a string before info goes away.
std::string ToolTip::text_of(const Tool& tool) {
  if (!tool.callback) return tool.text;
  ToolTipDispInfo info;
  info.header.from = handle();
  info.header.id_from = tool.id;
  info.header.code = ttn::kGetDispInfo;
  info.flags = tool.flags;
  info.param = tool.param;
  ui::send_message(tool.window, ui::msg::kNotify, tool.id, reinterpret_cast<LParam>(&info));
  if (is_string_id(info.text))
    return res::load_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(info.text)));
  if (info.text && info.text != kTextCallback) return info.text;
  // The length is bounded, so a buffer filled to the end without a terminator is not read past.
  return std::string(info.buffer, strnlen(info.buffer, sizeof info.buffer));
}

// Leaves out.text alone; callers get the text through kGetText.
void ToolTip::fill(const Tool& tool, ToolInfo& out) const {
  out.flags = tool.flags;
  out.window = tool.window;
  out.id = tool.id;
  out.rect = tool.rect;
  out.param = tool.param;
}

// A delay of 0 becomes 1 ms, so the tip still comes by way of the timer message.
void ToolTip::start(uintptr_t timer, uint32_t ms) {
  ui::set_timer(handle(), timer, std::max<uint32_t>(ms, 1));
}

void ToolTip::stop(uintptr_t timer) { ui::kill_timer(handle(), timer); }

// Gets the text, measures it, chooses a place, then shows the window and tells the tool's window.
// Called again for the tip already on show, it moves it and refreshes its text, which
// kTrackPosition relies on.
void ToolTip::show(int32_t index, Point screen) {
  if (index < 0 || index >= tool_count()) return;
  Tool& tool = tools_[static_cast<size_t>(index)];
  std::string text = text_of(tool);
  if (text.empty()) return;  // a tool without a text shows nothing
  namespace dt = gfx::draw_text_flag;
  auto dc = ui::client_dc(handle());
  // CalcRect shrinks this rectangle to the text. Without a maximum width 10000 is just ample room
  // for a single line.
  Rect measure{0, 0, max_width_ > 0 ? max_width_ : 10000, 0};
  if (dc) {
    dc->select_font(font());
    dc->draw_text(text, measure,
                  dt::CalcRect | dt::NoPrefix | (max_width_ > 0 ? dt::WordBreak : dt::SingleLine));
  }
  // Must match paint, which insets by the padding and moves the text 1 to the right. A text of 60
  // by 13 gives a window of 68 by 19.
  Size size{measure.width() + 2 * kToolTipPadding + 2, measure.height() + 2 * kToolTipPadding};
  // The default place; the cases below replace it in rising priority: centred under the tool, then
  // tracking, then absolute.
  Point at = screen.translated(0, kCursorHeight);
  // Centres the tip 2 below the tool's bottom edge. For a tool that is a window, its client area
  // stands in for the rectangle and the point is converted from that window.
  if ((tool.flags & ttf::kCenterTip) && tool.window) {
    Rect r =
        (tool.flags & ttf::kIdIsHwnd) ? ui::client_rect(static_cast<Handle>(tool.id)) : tool.rect;
    Handle owner = (tool.flags & ttf::kIdIsHwnd) ? static_cast<Handle>(tool.id) : tool.window;
    Point bottom_centre = ui::client_to_screen(owner, Point{(r.left + r.right) / 2, r.bottom});
    at = {bottom_centre.x - size.cx / 2, bottom_centre.y + 2};
  }
  if ((tool.flags & ttf::kTrack) && !(tool.flags & ttf::kAbsolute)) at = screen.translated(4, 4);
  if (tool.flags & ttf::kAbsolute) at = screen;
  // Kept on the desktop.
  Rect desk = ui::desktop_rect();
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow; a tip wider than the desktop then starts at its left edge. On a desktop 1024 wide,
  // a tip of 68 asked for at 1000 goes to 956.
  at.x = std::clamp(at.x, desk.left, std::max(desk.left, desk.right - size.cx));
  at.y = std::clamp(at.y, desk.top, std::max(desk.top, desk.bottom - size.cy));
  shown_text_ = text;
  ui::set_window_text(handle(), text);
  ui::set_window_pos(handle(), ui::kInsertTop, Rect::from_origin(at, size),
                     ui::swp::kNoActivate | ui::swp::kShowWindow);
  // Set before kShow goes out, so a parent that calls back from its handler finds the tip marked
  // as shown.
  shown_ = index;
  was_shown_ = true;
  NotifyHeader n{handle(), tool.id, ttn::kShow};
  ui::send_message(tool.window, ui::msg::kNotify, tool.id, reinterpret_cast<LParam>(&n));
  // A tracking tip has no time limit; it stays until it is told to go.
  if (!(tool.flags & ttf::kTrack)) start(kPopTimer, static_cast<uint32_t>(delays_[ttdt::kAutoPop]));
  invalidate();
}

void ToolTip::hide() {
  stop(kPopTimer);
  if (shown_ < 0) return;
  int32_t index = shown_;
  // Cleared before the window is hidden and kPop is sent, so a hide called from within those
  // returns at once and kPop is not sent twice.
  shown_ = -1;
  ui::show_window(handle(), ui::sw::kHide);
  if (index < tool_count()) {
    const Tool& tool = tools_[static_cast<size_t>(index)];
    NotifyHeader n{handle(), tool.id, ttn::kPop};
    ui::send_message(tool.window, ui::msg::kNotify, tool.id, reinterpret_cast<LParam>(&n));
  }
}

// Hiding by a button or by the pop timer leaves current_ as it is. Further moves over the same
// tool then find t == current_ and the tip stays away until the mouse has left the tool.
void ToolTip::relay(const ui::Message& m) {
  if (!active_ || !is_mouse(m.message)) return;
  Point p = ui::point_of(m.lparam);
  if (m.message != ui::msg::kMouseMove) {
    // A button pressed or let go puts the tip away until the mouse finds another tool.
    stop(kShowTimer);
    hide();
    return;
  }
  // Recorded on every move, even within one tool, so that the tip appears where the pointer is
  // when the timer fires and not where it entered.
  last_pos_ = ui::client_to_screen(m.window, p);
  int32_t t = tool_at(m.window, p);
  if (t == current_) return;
  current_ = t;
  stop(kShowTimer);
  if (shown_ >= 0) {
    hide();
    // Going straight from a tool with a visible tip to another uses the reshow delay. Crossing a
    // gap hides the tip first, and the next tool then waits the initial delay.
    if (t >= 0) start(kShowTimer, static_cast<uint32_t>(delays_[ttdt::kReshow]));
    return;
  }
  if (t >= 0) start(kShowTimer, static_cast<uint32_t>(delays_[ttdt::kInitial]));
}

// Takes copies under the lock and lets go of it before sending anything: a tooltip handling a
// message may add or release a watched window, and locking the same mutex again would deadlock.
// The tooltips see a mouse message before the window's own procedure does.
LResult ToolTip::subclass_proc(Handle window, uint32_t message, WParam wparam, LParam lparam) {
  ui::WindowProc previous = nullptr;
  std::vector<Handle> tips;
  {
    SubclassTable& table = subclassed();
    std::lock_guard lock(table.mutex);
    auto it = table.by_window.find(window);
    if (it != table.by_window.end()) {
      previous = it->second.previous;
      tips = it->second.tips;
    }
  }
  if (is_mouse(message)) {
    ui::Message m{window, message, wparam, lparam, ui::message_time(), ui::message_pos()};
    for (Handle tip : tips)
      ui::send_message(tip, ttm::kRelayEvent, 0, reinterpret_cast<LParam>(&m));
  }
  LResult r = previous ? ui::call_window_proc(previous, window, message, wparam, lparam)
                       : ui::default_window_proc(window, message, wparam, lparam);
  // The last message a window gets. The entry is dropped after the previous procedure has run;
  // left behind, it would be taken for a later window that was given the same handle.
  if (message == ui::msg::kNcDestroy) {
    SubclassTable& table = subclassed();
    std::lock_guard lock(table.mutex);
    table.by_window.erase(window);
  }
  return r;
}

// Takes this tooltip off the window's list and gives the window its procedure back once no tooltip
// is left on it. A window without an entry is ignored, so a second call does no harm.
void ToolTip::release_subclass(Handle window) {
  SubclassTable& table = subclassed();
  std::lock_guard lock(table.mutex);
  auto it = table.by_window.find(window);
  if (it == table.by_window.end()) return;
  auto& tips = it->second.tips;
  tips.erase(std::remove(tips.begin(), tips.end(), handle()), tips.end());
  if (!tips.empty()) return;
  // Restored only while subclass_proc is still the window's procedure; writing the old one over a
  // procedure installed later would cut that one out.
  if (ui::is_window(window) && ui::window_proc(window) == &ToolTip::subclass_proc) {
    ui::set_window_proc(window, it->second.previous);
  }
  table.by_window.erase(it);
}

LResult ToolTip::on_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case ttm::kAddTool: {
      const auto* in = reinterpret_cast<const ToolInfo*>(lparam);
      // Returns 0 for a missing structure or a tool already known by this window and id.
      if (!in || find(in->window, in->id) >= 0) return 0;
      Tool t;
      t.flags = in->flags;
      t.window = in->window;
      t.id = in->id;
      t.rect = in->rect;
      t.param = in->param;
      t.callback = in->text == kTextCallback;
      if (is_string_id(in->text))
        t.text = res::load_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in->text)));
      else if (in->text && !t.callback)
        t.text = in->text;
      if (t.flags & ttf::kSubclass) {
        Handle watched = (t.flags & ttf::kIdIsHwnd) ? static_cast<Handle>(t.id) : t.window;
        if (ui::is_window(watched)) {
          SubclassTable& table = subclassed();
          std::lock_guard lock(table.mutex);
          auto [it, fresh] = table.by_window.try_emplace(watched);
          // The procedure is replaced just once per window. A second time, previous would become
          // subclass_proc itself and every message would call it without end.
          if (fresh) it->second.previous = ui::set_window_proc(watched, &ToolTip::subclass_proc);
          // Several tools may watch one window; listing the tooltip twice would relay each mouse
          // message twice.
          if (std::find(it->second.tips.begin(), it->second.tips.end(), handle()) ==
              it->second.tips.end()) {
            it->second.tips.push_back(handle());
          }
        }
      }
      tools_.push_back(std::move(t));
      return 1;
    }
    case ttm::kDelTool: {
      const auto* in = reinterpret_cast<const ToolInfo*>(lparam);
      int32_t i = in ? find(in->window, in->id) : -1;
      if (i < 0) return 0;
      // Must come before the erase: hide reads the tool at shown_ to address kPop.
      if (i == shown_) hide();
      Tool gone = tools_[static_cast<size_t>(i)];
      tools_.erase(tools_.begin() + i);
      // Keeps the indices on the same tools after the erase. With tool 1 removed, 3 becomes 2, 0
      // stays and 1 becomes -1.
      auto shift = [i](int32_t& k) { k = k == i ? -1 : (k > i ? k - 1 : k); };
      shift(current_);
      shift(shown_);
      shift(tracking_);
      if (gone.flags & ttf::kSubclass) {
        Handle watched = (gone.flags & ttf::kIdIsHwnd) ? static_cast<Handle>(gone.id) : gone.window;
        // The window stays watched as long as another tool of this tooltip needs it.
        bool still = std::any_of(tools_.begin(), tools_.end(), [&](const Tool& t) {
          return (t.flags & ttf::kSubclass) &&
                 ((t.flags & ttf::kIdIsHwnd) ? static_cast<Handle>(t.id) : t.window) == watched;
        });
        if (!still) release_subclass(watched);
      }
      return 0;
    }
    // One body for three messages: kNewToolRect changes the rectangle, kUpdateTipText the text,
    // kSetToolInfo both and also the flags and the parameter.
    case ttm::kNewToolRect:
    case ttm::kSetToolInfo:
    case ttm::kUpdateTipText: {
      const auto* in = reinterpret_cast<const ToolInfo*>(lparam);
      int32_t i = in ? find(in->window, in->id) : -1;
      if (i < 0) return 0;
      Tool& t = tools_[static_cast<size_t>(i)];
      if (message != ttm::kUpdateTipText) t.rect = in->rect;
      if (message == ttm::kSetToolInfo) {
        t.flags = in->flags;
        t.param = in->param;
      }
      if (message != ttm::kNewToolRect) {
        t.callback = in->text == kTextCallback;
        if (is_string_id(in->text))
          t.text = res::load_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in->text)));
        else
          t.text = in->text && !t.callback ? in->text : "";
        if (i == shown_) {
          // Goes through text_of because a tool just turned into a callback tool has to ask its
          // window for the text.
          shown_text_ = text_of(t);
          ui::set_window_text(handle(), shown_text_);
          invalidate();
        }
      }
      return 0;
    }
    case ttm::kGetToolInfo: {
      auto* out = reinterpret_cast<ToolInfo*>(lparam);
      int32_t i = out ? find(out->window, out->id) : -1;
      if (i < 0) return 0;
      fill(tools_[static_cast<size_t>(i)], *out);
      return 1;
    }
    case ttm::kGetText: {
      auto* out = reinterpret_cast<ToolInfo*>(lparam);
      int32_t i = out ? find(out->window, out->id) : -1;
      if (i < 0 || !out->text || out->text == kTextCallback) return 0;
      const Tool& t = tools_[static_cast<size_t>(i)];
      // The room includes the terminator: with wparam 0 a text of 100 characters is cut to 79. A
      // callback tool gives an empty text here, as its window is not asked.
      size_t room = wparam ? static_cast<size_t>(wparam) : kClassicTextRoom;
      size_t n = std::min(t.text.size(), room - 1);
      std::memcpy(out->text, t.text.data(), n);
      out->text[n] = '\0';
      return static_cast<LResult>(n);
    }
    case ttm::kGetToolCount:
      return tool_count();
    case ttm::kHitTest: {
      auto* h = reinterpret_cast<ToolHitTest*>(lparam);
      if (!h) return 0;
      int32_t i = tool_at(h->window, h->pt);
      if (i < 0) return 0;
      fill(tools_[static_cast<size_t>(i)], h->tool);
      return 1;
    }
    case ttm::kRelayEvent:
      if (lparam) relay(*reinterpret_cast<const ui::Message*>(lparam));
      return 0;
    case ttm::kActivate:
      active_ = wparam != 0;
      if (!active_) {
        stop(kShowTimer);
        hide();
        // Forgets the tool under the mouse, so that after reactivation the next move counts as
        // entering it and starts the timer.
        current_ = -1;
      }
      return 0;
    case ttm::kSetDelayTime: {
      // The low word is read as signed: 0xFFFF is -1, and a negative value restores the defaults,
      // all four for kAutomatic and otherwise the one named.
      auto ms =
          static_cast<int32_t>(static_cast<int16_t>(ui::low_word(static_cast<uintptr_t>(lparam))));
      auto which = static_cast<uint32_t>(wparam);
      if (which == ttdt::kAutomatic) {
        if (ms < 0) {
          std::copy(std::begin(kDefaultDelays), std::end(kDefaultDelays), delays_);
        } else {
          // One value sets all: 200 gives an initial delay of 200, 2000 on show and 40 to show
          // again.
          delays_[ttdt::kAutomatic] = delays_[ttdt::kInitial] = ms;
          delays_[ttdt::kAutoPop] = ms * 10;
          delays_[ttdt::kReshow] = ms / 5;
        }
      } else if (which < 4) {
        delays_[which] = ms < 0 ? static_cast<int32_t>(kDefaultDelays[which]) : ms;
      }
      return 0;
    }
    case ttm::kGetDelayTime:
      return delay(static_cast<uint32_t>(wparam));
    case ttm::kSetMaxTipWidth: {
      int32_t old = max_width_;
      // A value above 0 makes texts wrap at that width, anything else keeps them on one line. show
      // and paint make the same test, so the measured size fits what is drawn.
      max_width_ = static_cast<int32_t>(lparam);
      return old;
    }
    case ttm::kPop:
      hide();
      return 0;
    case ttm::kTrackActivate: {
      const auto* in = reinterpret_cast<const ToolInfo*>(lparam);
      int32_t i = in ? find(in->window, in->id) : -1;
      if (i < 0) return 0;
      if (wparam) {
        tracking_ = i;
        // Shows at last_pos_, so the caller sends kTrackPosition first to choose the place.
        // Relayed mouse moves write the same field.
        show(i, last_pos_);
      } else if (tracking_ == i) {
        tracking_ = -1;
        hide();
      }
      return 0;
    }
    case ttm::kTrackPosition:
      last_pos_ = ui::point_of(lparam);
      // Runs the whole of show again, so each move also asks for a callback text and sends kShow.
      if (tracking_ >= 0 && shown_ == tracking_) show(tracking_, last_pos_);
      return 0;
    case ui::msg::kTimer:
      if (wparam == kShowTimer) {
        // Timers repeat until killed, so this one is stopped at its first message; hide does the
        // same for the pop timer.
        stop(kShowTimer);
        if (current_ >= 0 && active_) show(current_, last_pos_);
      } else if (wparam == kPopTimer) {
        hide();
      }
      return 0;
    // Takes the tooltip off every window it watches; otherwise subclass_proc would go on relaying
    // to a window that no longer exists. A window listed for several tools is released more than
    // once, which release_subclass allows.
    case ui::msg::kDestroy: {
      stop(kShowTimer);
      stop(kPopTimer);
      std::vector<Handle> watched;
      for (const Tool& t : tools_) {
        if (t.flags & ttf::kSubclass)
          watched.push_back((t.flags & ttf::kIdIsHwnd) ? static_cast<Handle>(t.id) : t.window);
      }
      for (Handle w : watched) release_subclass(w);
      return Control::on_message(message, wparam, lparam);
    }
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

// Draws shown_text_, stored by show, so that a repaint does not send the tool's window another
// request for its text.
void ToolTip::paint(gfx::DeviceContext& dc) {
  namespace dt = gfx::draw_text_flag;
  Rect c = ui::client_rect(handle());
  dc.fill_solid_rect(c, gfx::system_color(gfx::sys_color::InfoBk));
  dc.frame_rect(c, gfx::Brush::solid(gfx::system_color(gfx::sys_color::WindowFrame)));
  dc.set_bk_mode(gfx::BkMode::Transparent);
  dc.set_text_color(gfx::system_color(gfx::sys_color::InfoText));
  Rect t = c.inflated(-kToolTipPadding, -kToolTipPadding);
  t.left += 1;
  dc.draw_text(shown_text_, t, dt::NoPrefix | (max_width_ > 0 ? dt::WordBreak : dt::SingleLine));
}

}  // namespace plat::ctl
