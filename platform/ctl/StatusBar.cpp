/*
 * Shows a row of parts with text, an icon or owner-drawn content, or one simple part in their
 * place, and keeps itself along an edge of its parent. Messages write to the Part records and
 * invalidate; paint then asks part_rect for each place and draw_part for the content. part_rect
 * also serves the mouse, the tool tips and kGetRect, so a change there moves them all together.
 * The tool tip helper sees each message before the bar does. The simple part is stored apart, so
 * switching modes loses nothing.
 */
#include "platform/ctl/StatusBar.h"

#include <algorithm>
#include <cstring>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/ToolTip.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ctl {
namespace {

constexpr int32_t kMaxParts = 256;
constexpr int32_t kBorderX = 0;  // left of the first part
constexpr int32_t kBorderY = 2;  // above and below the parts
constexpr int32_t kBetween = 2;  // between two parts
constexpr int32_t kGripSize = 15;

// The length is capped so that it fits the low word and cannot spill into the kind above it.
LResult length_and_kind(size_t length, uint32_t kind) {
  return static_cast<LResult>(
      ui::make_wparam(static_cast<uint32_t>(std::min<size_t>(length, 0xFFFF)), kind));
}

}  // namespace

// There is at least one part from here on, since kSetParts refuses a count of zero or less.
StatusBar::StatusBar(Handle window) : Control(window) { parts_.push_back(Part{}); }

// Gives null for an index out of range, which the callers test. The pointer goes stale when
// kSetParts resizes the list, so it is not to be kept between messages.
StatusBar::Part* StatusBar::part(int32_t index) {
  if (index == static_cast<int32_t>(kSbSimpleId)) return &simple_part_;
  return index >= 0 && index < part_count() ? &parts_[static_cast<size_t>(index)] : nullptr;
}

const StatusBar::Part* StatusBar::part(int32_t index) const {
  return const_cast<StatusBar*>(this)->part(index);
}

std::string StatusBar::text(int32_t index) const {
  const Part* p = part(index);
  return p ? p->text : std::string();
}

uint32_t StatusBar::text_kind(int32_t index) const {
  const Part* p = part(index);
  return p ? p->kind : 0;
}

std::string StatusBar::tip_text(int32_t index) const {
  const Part* p = part(index);
  return p ? p->tip : std::string();
}

void StatusBar::sync_layout() {
  if (!tooltip_) return;
  Handle tip = tooltip_.handle();
  // One tool per part, over the part; a part without a tip has an empty tool, which never shows.
  int32_t wanted = simple_ ? 0 : part_count();
  // Runs over the longer of the old and new counts. Going from 3 tools to 2 parts updates 0 and 1
  // and deletes 2; going from 2 to 4 updates 0 and 1 and adds 2 and 3. Simple mode wants none, so
  // the old ones are all deleted.
  for (int32_t i = 0; i < std::max(wanted, tools_); ++i) {
    ToolInfo t;
    t.window = handle();
    t.id = static_cast<uintptr_t>(i);
    if (i >= wanted) {
      ui::send_message(tip, ttm::kDelTool, 0, reinterpret_cast<LParam>(&t));
      continue;
    }
    const Part& p = parts_[static_cast<size_t>(i)];
    // The tool record takes a writable pointer, hence a local copy, which lives until the send has
    // returned.
    std::string text = p.tip;
    t.rect = p.tip.empty() ? Rect{} : part_rect(i);
    t.text = text.data();
    uint32_t message = i < tools_ ? ttm::kSetToolInfo : ttm::kAddTool;
    ui::send_message(tip, message, 0, reinterpret_cast<LParam>(&t));
  }
  tools_ = wanted;
}

int32_t StatusBar::bar_height() const {
  // Stands in for the font's height when there is no device context to measure with.
  int32_t text = 13;
  if (auto dc = ui::client_dc(handle())) {
    dc->select_font(font());
    text = dc->text_metrics().height;
  }
  // A text height of 16 with no minimum gives 16 + 4 + 4 = 24; a minimum of 30 gives 34 and wins.
  return std::max(text + 2 * kBorderY + 4, min_height_ + 2 * kBorderY);
}

int32_t StatusBar::part_width_for(std::string_view text) const {
  // The text stands inside the part's edge (2 pixels a side) and its own margin (2 more).
  constexpr int32_t kInsets = 2 * (2 + 2);
  // A rough guess of 8 pixels a byte, replaced below when the font can be measured.
  int32_t width = static_cast<int32_t>(text.size()) * 8;
  if (auto dc = ui::client_dc(handle())) {
    dc->select_font(font());
    width = dc->text_extent(text).cx;
  }
  return width + kInsets + 2;
}

// Each part runs from the previous part's right edge plus the gap to its own right edge, and a
// negative edge means the right end of the bar. In a bar 300 wide with edges 100 and -1, the parts
// span 0..100 and 102..300; with a size grip the second ends at 285.
Rect StatusBar::part_rect(int32_t index) const {
  Rect c = ui::client_rect(handle());
  Rect inner{c.left + kBorderX, c.top + kBorderY, c.right, c.bottom};
  if (simple_ || index == static_cast<int32_t>(kSbSimpleId)) return inner;
  if (index < 0 || index >= part_count()) return {};
  int32_t left = inner.left;
  if (index > 0) {
    int32_t prev = parts_[static_cast<size_t>(index - 1)].right;
    left = (prev < 0 ? c.right : prev) + kBetween;
  }
  int32_t right = parts_[static_cast<size_t>(index)].right;
  if (right < 0) right = c.right;
  // The last part leaves room for the size grip.
  if ((style() & sbars::kSizeGrip) && (right >= c.right || index == part_count() - 1)) {
    right = std::min(right, c.right - kGripSize);
  }
  // Both ends are held to the client area and the right one to at least the left. A part that
  // starts beyond the bar thus gets zero width, never a negative one, and paint skips it.
  return {std::min(left, c.right), inner.top,
          std::max(std::min(left, c.right), std::min(right, c.right)), inner.bottom};
}

int32_t StatusBar::part_at(Point p) const {
  if (!ui::client_rect(handle()).contains(p)) return -1;
  if (simple_) return static_cast<int32_t>(kSbSimpleId);
  for (int32_t i = 0; i < part_count(); ++i) {
    Rect r = part_rect(i);
    // Only the horizontal position counts here, so the border above a part belongs to it, while
    // the gap between two parts belongs to none and gives -1.
    if (p.x >= r.left && p.x < r.right) return i;
  }
  return -1;
}

void StatusBar::align_to_parent() {
  // aligning_ breaks the loop in which move_window brings a kSize that calls this method again.
  if (aligning_ || (style() & ccs::kNoParentAlign) || (style() & ccs::kNoResize)) return;
  Handle owner = parent();
  if (!owner) return;
  Rect pc = ui::client_rect(owner);
  int32_t h = bar_height();
  // Any setting of these style bits other than exactly kTop puts the bar at the bottom.
  bool top = (style() & ccs::kBottom) == ccs::kTop;
  Rect want = top ? Rect{pc.left, pc.top, pc.right, pc.top + h}
                  : Rect{pc.left, pc.bottom - h, pc.right, pc.bottom};
  if (ui::window_rect_in_parent(handle()) == want) return;
  aligning_ = true;
  ui::move_window(handle(), want);
  aligning_ = false;
}

void StatusBar::tell_mouse(uint32_t code, LParam lparam) {
  MouseNotify n;
  n.header.code = code;
  n.pt = ui::point_of(lparam);
  int32_t at = part_at(n.pt);
  // Goes through the signed type so that -1, for no part, fills the whole width of item_spec.
  n.item_spec = static_cast<uintptr_t>(static_cast<intptr_t>(at));
  if (const Part* p = part(at)) n.item_data = p->data;
  notify_parent(n.header);
}

LResult StatusBar::on_message(uint32_t message, WParam wparam, LParam lparam) {
  LResult answer = 0;
  // Comes first because the helper may answer a message itself, and the bar then must not handle
  // it again.
  if (tooltip_.on_bar_message(handle(), message, wparam, lparam, answer)) return answer;
  switch (message) {
    case ui::msg::kCreate:
      if (style() & sbars::kToolTips) tooltip_.create(handle());
      align_to_parent();
      return 0;
    case ui::msg::kDestroy:
      tooltip_.destroy();
      return Control::on_message(message, wparam, lparam);
    case sbmsg::kSetIcon: {
      Part* p = part(static_cast<int32_t>(wparam));
      if (!p) return 0;
      const auto* icon = reinterpret_cast<const gfx::Icon*>(lparam);
      p->icon = icon ? *icon : gfx::Icon{};
      invalidate();
      return 1;
    }
    case sbmsg::kGetIcon: {
      const Part* p = part(static_cast<int32_t>(wparam));
      // The answer points at the icon inside the part, so it holds only until the parts are
      // resized or the icon is replaced.
      return p && p->icon.is_valid() ? reinterpret_cast<LResult>(&p->icon) : 0;
    }
    case sbmsg::kSetTipText: {
      Part* p = part(static_cast<int32_t>(wparam));
      if (!p) return 0;
      p->tip = lparam ? reinterpret_cast<const char*>(lparam) : "";
      sync_layout();
      return 1;
    }
    case sbmsg::kGetTipText: {
      const Part* p = part(static_cast<int32_t>(ui::low_word(wparam)));
      auto room = static_cast<size_t>(ui::high_word(wparam));
      auto* buffer = reinterpret_cast<char*>(lparam);
      if (!p || !buffer || room == 0) return 0;
      // One byte is kept for the terminator: room for 8 and a tip of 10 bytes copy 7 and return 7.
      size_t n = std::min(p->tip.size(), room - 1);
      std::memcpy(buffer, p->tip.data(), n);
      buffer[n] = '\0';
      return static_cast<LResult>(n);
    }
    case ui::msg::kSize:
      align_to_parent();
      return Control::on_message(message, wparam, lparam);
    case sbmsg::kSetText: {
      // The low byte is the part and the byte above it the kind, so 0x0203 means part 3 with kind
      // 0x0200.
      auto index = static_cast<int32_t>(wparam & 0xFF);
      Part* p = part(index);
      if (!p) return 0;
      p->kind = static_cast<uint32_t>(wparam) & 0xFF00;
      if (p->kind & sbt::kOwnerDraw) {
        // For an owner-drawn part the parameter is the owner's own value and is never read as
        // text. Each branch clears the other's field, so a part holds either text or data.
        p->data = static_cast<uintptr_t>(lparam);
        p->text.clear();
      } else {
        p->text = lparam ? reinterpret_cast<const char*>(lparam) : "";
        p->data = 0;
      }
      invalidate();
      return 1;
    }
    case sbmsg::kGetText: {
      const Part* p = part(static_cast<int32_t>(wparam & 0xFF));
      if (!p) return 0;
      if (p->kind & sbt::kOwnerDraw) return static_cast<LResult>(p->data);
      // The caller sizes its buffer with kGetTextLength first, as the system's bars expect.
      if (lparam) std::memcpy(reinterpret_cast<char*>(lparam), p->text.c_str(), p->text.size() + 1);
      return length_and_kind(p->text.size(), p->kind);
    }
    case sbmsg::kGetTextLength: {
      const Part* p = part(static_cast<int32_t>(wparam & 0xFF));
      return p ? length_and_kind(p->text.size(), p->kind) : 0;
    }
    case sbmsg::kSetParts: {
      auto n = static_cast<int32_t>(wparam);
      const auto* edges = reinterpret_cast<const int32_t*>(lparam);
      if (n <= 0 || n > kMaxParts || !edges) return 0;
      // Parts that remain keep their text, icon and tip; only their edges are replaced below.
      parts_.resize(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) parts_[static_cast<size_t>(i)].right = edges[i];
      invalidate();
      return 1;
    }
    case sbmsg::kGetParts: {
      auto room = static_cast<int32_t>(wparam);
      auto* edges = reinterpret_cast<int32_t*>(lparam);
      for (int32_t i = 0; edges && i < std::min(room, part_count()); ++i)
        edges[i] = parts_[static_cast<size_t>(i)].right;
      // Returns the full count whatever the room, so a caller can pass no buffer first to learn
      // the size it needs.
      return part_count();
    }
    case sbmsg::kGetBorders: {
      auto* b = reinterpret_cast<int32_t*>(lparam);
      if (!b) return 0;
      b[0] = kBorderX;
      b[1] = kBorderY;
      b[2] = kBetween;
      return 1;
    }
    case sbmsg::kSetMinHeight:
      min_height_ = static_cast<int32_t>(wparam);
      align_to_parent();
      invalidate();
      return 0;
    case sbmsg::kSimple:
      simple_ = wparam != 0;
      invalidate();
      return 0;
    case sbmsg::kIsSimple:
      return simple_ ? 1 : 0;
    case sbmsg::kGetRect: {
      auto index = static_cast<int32_t>(wparam);
      // In simple mode any index is accepted, since part_rect then gives the whole area for each.
      if (!lparam || (!simple_ && (index < 0 || index >= part_count()))) return 0;
      *reinterpret_cast<Rect*>(lparam) = part_rect(index);
      return 1;
    }
    case ui::msg::kLButtonUp:
      tell_mouse(nm::kClick, lparam);
      return 0;
    case ui::msg::kLButtonDblClk:
      tell_mouse(nm::kDblClk, lparam);
      return 0;
    case ui::msg::kRButtonUp:
      tell_mouse(nm::kRClick, lparam);
      return 0;
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

void StatusBar::draw_part(gfx::DeviceContext& dc, const Part& p, Rect r, uint32_t index) {
  namespace dt = gfx::draw_text_flag;
  if (!(p.kind & sbt::kNoBorders)) {
    Rect e = r;
    dc.draw_edge(e, (p.kind & sbt::kPopOut) ? gfx::edge::RaisedInner : gfx::edge::SunkenOuter,
                 gfx::edge_side::Rect);
  }
  Rect inner = r.inflated(-2, -1);
  // The edge is already drawn at this point; the owner fills only the inside and finds the part's
  // index in item_id and its value in item_data.
  if (p.kind & sbt::kOwnerDraw) {
    DrawItemRequest d;
    d.control_id = id();
    d.item_id = index;
    d.item_window = handle();
    d.dc = &dc;
    d.item_rect = inner;
    d.item_data = p.data;
    if (Handle owner = parent())
      ui::send_message(owner, msg::kDrawItem, id(), reinterpret_cast<LParam>(&d));
    return;
  }
  if (p.icon.is_valid()) {
    // The icon leads the part, centred across it; the text follows.
    Size is = p.icon.size();
    // An icon 16 high in an inner height of 20 stands 2 pixels down.
    dc.draw_icon(Point{inner.left + 1, inner.top + (inner.height() - is.cy) / 2}, p.icon);
    // The limit keeps the text area from turning negative when the icon is wider than the part.
    inner.left = std::min(inner.right, inner.left + 1 + is.cx + 2);
  }
  // Text before the first tab goes left, after one tab centred, after two right-aligned.
  std::string_view rest = p.text;
  uint32_t aligns[] = {dt::Left, dt::Center, dt::Right};
  // A text of "a\tb\tc" draws a left, b centred and c right, while a leading tab leaves the left
  // piece empty and centres what follows. Anything after a third tab is not drawn.
  for (uint32_t align : aligns) {
    size_t tab = rest.find('\t');
    std::string_view piece = rest.substr(0, tab);
    Rect t = inner.inflated(-2, 0);
    dc.draw_text(piece, t, align | dt::VCenter | dt::SingleLine | dt::NoPrefix);
    if (tab == std::string_view::npos) break;
    rest.remove_prefix(tab + 1);
  }
}

void StatusBar::paint(gfx::DeviceContext& dc) {
  namespace sc = gfx::sys_color;
  Rect c = ui::client_rect(handle());
  dc.fill_solid_rect(c, gfx::system_color(sc::BtnFace));
  dc.set_bk_mode(gfx::BkMode::Transparent);
  dc.set_text_color(text_color());
  if (simple_) {
    draw_part(dc, simple_part_, part_rect(static_cast<int32_t>(kSbSimpleId)), kSbSimpleId);
  } else {
    for (int32_t i = 0; i < part_count(); ++i) {
      Rect r = part_rect(i);
      if (r.width() > 0) draw_part(dc, parts_[static_cast<size_t>(i)], r, static_cast<uint32_t>(i));
    }
  }
  if (style() & sbars::kSizeGrip) {
    // Three groups of diagonal lines in the bottom-right corner: two dark, one light.
    Color light = gfx::system_color(sc::BtnHighlight), dark = gfx::system_color(sc::BtnShadow);
    // Each group starts at d and draws three neighbouring diagonals, the last one light. The
    // first, with len 3, runs over 4 pixels from (right - 1, bottom - 4) to (right - 4, bottom -
    // 1). The longest has len 13 and covers 14 pixels each way, which fits within the kGripSize of
    // 15 that part_rect leaves free.
    for (int32_t d : {3, 7, 11}) {
      for (int32_t k = 0; k < 3; ++k) {
        int32_t len = d + k;
        for (int32_t i = 0; i <= len; ++i)
          dc.set_pixel({c.right - 1 - i, c.bottom - 1 - (len - i)}, k == 2 ? light : dark);
      }
    }
  }
}

}  // namespace plat::ctl
