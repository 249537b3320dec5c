/*
 * Lays caption cells out left to right and lets the user press them or drag their dividers. No
 * positions are stored: an item's left edge is the sum of the widths before it, so painting, hit
 * tests and rectangles walk the items in the same way. A button press goes through the hit test
 * into one of two states, a tracked divider or a pressed item, which lasts until the button is
 * released or the capture is lost. During a drag only the parent hears of the new width; the item
 * itself changes on release, if the parent agrees.
 */
#include "platform/ctl/Header.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace plat::ctl {
namespace {

// Pixels left free on both sides of a caption.
constexpr int32_t kHeaderTextPadding = 6;

}  // namespace

int32_t Header::width(int32_t index) const {
  return index >= 0 && index < count() ? items_[static_cast<size_t>(index)].width : 0;
}

std::string Header::text(int32_t index) const {
  return index >= 0 && index < count() ? items_[static_cast<size_t>(index)].text : std::string();
}

// With widths 50, 30 and 70, item 2 runs from x 80 to 150. The result is not clipped, so it may
// reach past the client's right edge; a bad index gives an empty rectangle.
Rect Header::item_rect(int32_t index) const {
  if (index < 0 || index >= count()) return {};
  Rect c = ui::client_rect(handle());
  int32_t x = 0;
  for (int32_t i = 0; i < index; ++i) x += items_[static_cast<size_t>(i)].width;
  return {x, c.top, x + items_[static_cast<size_t>(index)].width, c.bottom};
}

// Text height plus 6 pixels, so a font 13 high gives 19; 18 stands in when no device context can
// be had.
int32_t Header::preferred_height() const {
  auto dc = ui::client_dc(handle());
  if (!dc) return 18;
  dc->select_font(font());
  return dc->text_metrics().height + 6;
}

HeaderHitTest Header::hit_test(Point p) const {
  HeaderHitTest h;
  h.pt = p;
  Rect c = ui::client_rect(handle());
  // The outside flags can combine, as above and to the left, and item then stays -1. The right
  // side is tested last, because a divider or an item may reach past the client's edge and still
  // wins there.
  if (p.y < c.top) h.flags |= hht::kAbove;
  if (p.y >= c.bottom) h.flags |= hht::kBelow;
  if (p.x < c.left) h.flags |= hht::kToLeft;
  if (h.flags) return h;
  // A divider wins over the items beside it; a zero-width item's divider is the later one.
  int32_t x = 0;
  for (int32_t i = 0; i < count(); ++i) {
    x += items_[static_cast<size_t>(i)].width;
    // The range is half open: a divider at x 50 takes 46 to 53. Where two dividers are both in
    // reach, the first one wins.
    if (p.x >= x - kDividerReach && p.x < x + kDividerReach) {
      // With widths 50, 0, 0 a press near x 50 gives item 2, so a column shrunk to nothing can be
      // dragged open again.
      int32_t k = i;
      while (k + 1 < count() && items_[static_cast<size_t>(k + 1)].width == 0) ++k;
      h.flags = hht::kOnDivider;
      h.item = k;
      return h;
    }
  }
  x = 0;
  for (int32_t i = 0; i < count(); ++i) {
    int32_t w = items_[static_cast<size_t>(i)].width;
    if (p.x >= x && p.x < x + w) {
      h.flags = hht::kOnHeader;
      h.item = i;
      return h;
    }
    x += w;
  }
  h.flags = p.x >= c.right ? hht::kToRight : hht::kNowhere;
  return h;
}

// The notification lives on the stack and only points to the changed item, so both are valid just
// for the call. The result is the parent's answer; callers read nonzero from kBeginTrack and
// kItemChanging as a refusal.
LResult Header::tell(uint32_t code, int32_t item, const HeaderItem* changed) {
  HeaderNotify n;
  n.header.code = code;
  n.item = item;
  n.changed = changed;
  return notify_parent(n.header);
}

// Writes only the fields the mask asks for. The index is not checked here, so the caller must have
// done it.
void Header::fill(int32_t index, HeaderItem& out) const {
  const Item& it = items_[static_cast<size_t>(index)];
  if (out.mask & hdi::kWidth) out.width = it.width;
  if (out.mask & hdi::kFormat) out.format = it.format;
  if (out.mask & hdi::kParam) out.param = it.param;
  if (out.mask & hdi::kImage) out.image = it.image;
  if ((out.mask & hdi::kText) && out.text && out.text_max > 0) {
    // One byte is kept for the terminator: a text_max of 8 copies at most 7 bytes.
    size_t n = std::min(it.text.size(), static_cast<size_t>(out.text_max - 1));
    std::memcpy(out.text, it.text.data(), n);
    out.text[n] = '\0';
  }
}

// With by_user the parent is asked first and told afterwards; a change made by message goes
// through without either. False means a bad index or a refusal, and nothing has changed.
bool Header::set_item(int32_t index, const HeaderItem& in, bool by_user) {
  if (index < 0 || index >= count()) return false;
  if (by_user && tell(hdn::kItemChanging, index, &in) != 0) return false;
  Item& it = items_[static_cast<size_t>(index)];
  // A negative width is stored as 0, which keeps the running sums from going backwards and the
  // dividers in order.
  if (in.mask & hdi::kWidth) it.width = std::max(in.width, 0);
  if (in.mask & hdi::kFormat) it.format = in.format;
  if (in.mask & hdi::kParam) it.param = in.param;
  if (in.mask & hdi::kImage) it.image = in.image;
  if ((in.mask & hdi::kText) && in.text) it.text = in.text;
  invalidate();
  if (by_user) tell(hdn::kItemChanged, index, &in);
  return true;
}

LResult Header::on_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case hdm::kGetItemCount:
      return count();
    case hdm::kInsertItem: {
      const auto* in = reinterpret_cast<const HeaderItem*>(lparam);
      if (!in) return -1;
      // An index past the end appends and a negative one inserts at the front: with 3 items, 10
      // becomes 3.
      auto at = std::clamp(static_cast<int32_t>(wparam), 0, count());
      items_.insert(items_.begin() + at, Item{});
      Item& it = items_[static_cast<size_t>(at)];
      // Fields outside the mask keep the defaults of Item, such as a width of 50.
      if (in->mask & hdi::kWidth) it.width = std::max(in->width, 0);
      if (in->mask & hdi::kFormat) it.format = in->format;
      if (in->mask & hdi::kParam) it.param = in->param;
      if (in->mask & hdi::kImage) it.image = in->image;
      if ((in->mask & hdi::kText) && in->text) it.text = in->text;
      invalidate();
      return at;
    }
    case hdm::kDeleteItem: {
      auto i = static_cast<int32_t>(wparam);
      if (i < 0 || i >= count()) return 0;
      items_.erase(items_.begin() + i);
      invalidate();
      return 1;
    }
    case hdm::kGetItem: {
      auto i = static_cast<int32_t>(wparam);
      auto* out = reinterpret_cast<HeaderItem*>(lparam);
      if (!out || i < 0 || i >= count()) return 0;
      fill(i, *out);
      return 1;
    }
    case hdm::kSetItem: {
      const auto* in = reinterpret_cast<const HeaderItem*>(lparam);
      return in && set_item(static_cast<int32_t>(wparam), *in, false) ? 1 : 0;
    }
    case hdm::kLayout: {
      auto* layout = reinterpret_cast<HeaderLayout*>(lparam);
      if (!layout || !layout->rect) return 0;
      // A hidden header asks for no height, so its place is an empty strip and the rectangle stays
      // whole.
      int32_t h = (style() & hds::kHidden) ? 0 : preferred_height();
      if (layout->place)
        *layout->place =
            Rect{layout->rect->left, layout->rect->top, layout->rect->right, layout->rect->top + h};
      // Moved only after place is filled, which needs the old top. With top 0 and height 19, place
      // covers 0 to 19 and the remainder starts at 19.
      layout->rect->top += h;
      return 1;
    }
    case hdm::kHitTest: {
      auto* h = reinterpret_cast<HeaderHitTest*>(lparam);
      if (!h) return -1;
      *h = hit_test(h->pt);
      return h->item;
    }
    case hdm::kGetItemRect: {
      auto i = static_cast<int32_t>(wparam);
      if (i < 0 || i >= count() || !lparam) return 0;
      *reinterpret_cast<Rect*>(lparam) = item_rect(i);
      return 1;
    }
    case hdm::kSetImageList: {
      // The previous list goes back to the caller; the header keeps just the pointer and deletes
      // neither.
      auto* old = images_;
      images_ = reinterpret_cast<gfx::ImageList*>(lparam);
      invalidate();
      return reinterpret_cast<LResult>(old);
    }
    case hdm::kGetImageList:
      return reinterpret_cast<LResult>(images_);
    case ui::msg::kLButtonDown: {
      HeaderHitTest h = hit_test(ui::point_of(lparam));
      if (h.flags & hht::kOnDivider) {
        // Asked before any state is set, so a refusal leaves no drag and no capture to undo.
        if (tell(hdn::kBeginTrack, h.item) != 0) return 0;
        tracking_ = h.item;
        // Each move is measured from this start, not from the last move, so a clamped width does
        // not drift. Pressing at x 152 on a width of 50 and moving to 172 gives 70.
        track_start_x_ = ui::x_of(lparam);
        track_start_width_ = width(h.item);
        ui::set_capture(handle());
        return 0;
      }
      if ((h.flags & hht::kOnHeader) && (style() & hds::kButtons)) {
        pressed_ = h.item;
        pressed_inside_ = true;
        ui::set_capture(handle());
        invalidate();
      }
      return 0;
    }
    case ui::msg::kLButtonDblClk: {
      HeaderHitTest h = hit_test(ui::point_of(lparam));
      if (h.flags & hht::kOnDivider)
        tell(hdn::kDividerDblClick, h.item);
      else if ((h.flags & hht::kOnHeader) && (style() & hds::kButtons))
        tell(hdn::kItemDblClick, h.item);
      return 0;
    }
    case ui::msg::kMouseMove: {
      if (tracking_ >= 0) {
        HeaderItem t;
        t.mask = hdi::kWidth;
        t.width = std::max(track_start_width_ + ui::x_of(lparam) - track_start_x_, 0);
        tell(hdn::kTrack, tracking_, &t);
      } else if (pressed_ >= 0) {
        bool inside = item_rect(pressed_).contains(ui::point_of(lparam));
        // Repaints only when the pointer crosses the item's edge, not on every move.
        if (inside != pressed_inside_) {
          pressed_inside_ = inside;
          invalidate();
        }
      }
      return 0;
    }
    case ui::msg::kLButtonUp: {
      if (tracking_ >= 0) {
        int32_t item = tracking_;
        // Cleared before the capture is let go, so a kCaptureChanged arriving from the release
        // finds no drag to cancel.
        tracking_ = -1;
        ui::release_capture();
        HeaderItem t;
        t.mask = hdi::kWidth;
        t.width = std::max(track_start_width_ + ui::x_of(lparam) - track_start_x_, 0);
        tell(hdn::kEndTrack, item, &t);
        set_item(item, t, true);
      } else if (pressed_ >= 0) {
        int32_t item = pressed_;
        bool inside = item_rect(item).contains(ui::point_of(lparam));
        pressed_ = -1;
        ui::release_capture();
        invalidate();
        // A release outside the pressed item cancels the click.
        if (inside) tell(hdn::kItemClick, item);
      }
      return 0;
    }
    case ui::msg::kCaptureChanged:
      // Losing the capture to another window drops the drag; the stored width was not touched, so
      // there is nothing to restore.
      if (ui::capture_window() != handle() && (tracking_ >= 0 || pressed_ >= 0)) {
        tracking_ = pressed_ = -1;
        invalidate();
      }
      return 0;
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

void Header::draw_item(gfx::DeviceContext& dc, const Rect& r, std::string_view text, int32_t format,
                       bool pressed) {
  namespace dt = gfx::draw_text_flag;
  namespace sc = gfx::sys_color;
  dc.fill_solid_rect(r, gfx::system_color(sc::BtnFace));
  Rect e = r;
  if (pressed) {
    dc.draw_edge(e, gfx::edge::SunkenOuter, gfx::edge_side::Rect | gfx::edge_side::Flat);
  } else {
    dc.draw_edge(e, gfx::edge::Raised, gfx::edge_side::Rect);
  }
  Rect t = r.inflated(-kHeaderTextPadding, 0);
  if (pressed) t.translate_by(1, 1);
  bool sorted = (format & (hdf::kSortUp | hdf::kSortDown)) != 0;
  // Room for the arrow. With the cell's right edge at 100, the text ends at 82 instead of 94 and
  // the arrow is centred on 88.
  if (sorted) t.right -= 12;
  int32_t justify = format & hdf::kJustifyMask;
  uint32_t align = justify == hdf::kRight    ? dt::Right
                   : justify == hdf::kCenter ? dt::Center
                                             : dt::Left;
  dc.set_bk_mode(gfx::BkMode::Transparent);
  dc.set_text_color(gfx::system_color(sc::BtnText));
  dc.draw_text(text, t, align | dt::VCenter | dt::SingleLine | dt::EndEllipsis | dt::NoPrefix);
  if (sorted) {
    // A small triangle: pointing up for an ascending sort, down for a descending one.
    bool up = (format & hdf::kSortUp) != 0;
    int32_t cx = t.right + 6, cy = (r.top + r.bottom) / 2;
    Color ink = gfx::system_color(sc::BtnShadow);
    // Four rows 1, 3, 5 and 7 pixels wide. With cy 10 both directions fill rows 8 to 11; up starts
    // with the narrow row at 8, down with it at 11.
    for (int32_t i = 0; i < 4; ++i) {
      int32_t y = up ? cy - 2 + i : cy + 1 - i;
      dc.fill_solid_rect(Rect{cx - i, y, cx + i + 1, y + 1}, ink);
    }
  }
}

void Header::paint(gfx::DeviceContext& dc) {
  Rect c = ui::client_rect(handle());
  int32_t x = 0;
  for (int32_t i = 0; i < count(); ++i) {
    const Item& it = items_[static_cast<size_t>(i)];
    Rect r{x, c.top, x + it.width, c.bottom};
    x = r.right;
    if (r.is_empty()) continue;
    draw_item(dc, r, it.text, it.format, i == pressed_ && pressed_inside_);
    // Drawn after the cell, whose background fill would otherwise cover it.
    if (images_ && (it.format & hdf::kImage)) {
      images_->draw(dc, it.image, {r.left + 2, r.top + (r.height() - images_->image_size().cy) / 2},
                    gfx::image_draw::Transparent);
    }
  }
  // A blank cell fills the space after the last item, so the row spans the client.
  if (x < c.right) draw_item(dc, Rect{x, c.top, c.right, c.bottom}, {}, hdf::kLeft, false);
}

}  // namespace plat::ctl
