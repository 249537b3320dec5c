/*
 * Keeps the item rows behind list controls and carries out the work on them: placing, searching,
 * measuring, drawing and answering with text or data. The window's traits arrive with the call as
 * a ListOwnerDraw, whose flags choose between comparing or drawing here and asking the parent
 * window by message. Adding settles the place first and then goes through insertion, which
 * measures variable-height items before storing them. Searches walk in a ring from the item after
 * a given one. Apart from the index operators, the methods check an index themselves.
 */
#include "platform/ctl/ListItems.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat::ctl {
namespace {

// Orders by lower-cased characters, and a text that is the beginning of another comes first: "ab"
// before "ABC". The casts to unsigned char are needed because std::tolower is undefined for
// negative values other than EOF.
int compare_text(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The owner's order of two items (kCompareItem), for sorted lists without strings.
int compare_by_owner(const ListOwnerDraw& od, int32_t index1, uintptr_t data1, int32_t index2,
                     uintptr_t data2) {
  // The request lives on this stack frame, so it has to be sent and answered before returning. A
  // negative answer puts the first item before the second.
  CompareItemRequest req;
  req.control_type = od.control_type;
  req.control_id = static_cast<uint32_t>(ui::window_id(od.control));
  req.item_window = od.control;
  req.item_id1 = static_cast<uint32_t>(index1);
  req.item_data1 = data1;
  req.item_id2 = static_cast<uint32_t>(index2);
  req.item_data2 = data2;
  return static_cast<int>(ui::send_message(ui::parent_of(od.control), msg::kCompareItem,
                                           req.control_id, reinterpret_cast<ui::LParam>(&req)));
}

}  // namespace

int32_t ListItems::measure(const ListOwnerDraw& od, uint32_t item_id, uintptr_t data,
                           int32_t default_height) {
  MeasureItemRequest req;
  req.control_type = od.control_type;
  req.control_id = static_cast<uint32_t>(ui::window_id(od.control));
  req.item_id = item_id;
  req.item_data = data;
  // The default goes in before the message, so a parent that leaves the field alone gets that
  // height back.
  req.item_height = static_cast<uint32_t>(default_height);
  ui::send_message(ui::parent_of(od.control), msg::kMeasureItem, req.control_id,
                   reinterpret_cast<ui::LParam>(&req));
  return static_cast<int32_t>(req.item_height);
}

int32_t ListItems::add(const ListOwnerDraw& od, std::string_view text, uintptr_t data) {
  int32_t at = count();
  // The scan stops at the first item that must follow the new one, so an equal item goes after
  // those already there: adding "b" to a, b, c gives index 2. Each step may cost a message to the
  // parent when the owner compares.
  if (od.sorted) {
    at = 0;
    bool by_owner = od.owner_draw && !od.has_strings;
    while (at < count()) {
      int c = by_owner ? compare_by_owner(od, -1, data, at, items_[static_cast<size_t>(at)].data)
                       : compare_text(text, items_[static_cast<size_t>(at)].text);
      if (c < 0) break;
      ++at;
    }
  }
  return insert(od, at, text, data);
}

// Takes the index as given even when the list is sorted; only add looks for the sorted place.
int32_t ListItems::insert(const ListOwnerDraw& od, int32_t index, std::string_view text,
                          uintptr_t data) {
  if (index < 0) index = count();
  if (index > count()) return -1;
  ListItem item;
  // An owner-drawn list without strings keeps the value as the item's data.
  if (od.owner_draw && !od.has_strings) {
    item.data = data;
  } else {
    item.text = std::string(text);
  }
  // The owner is asked with the index the item is about to get, while the list does not hold it
  // yet. Items of fixed height keep 0 here.
  if (od.owner_draw && od.variable)
    item.height = measure(od, static_cast<uint32_t>(index), item.data, 0);
  items_.insert(items_.begin() + index, std::move(item));
  return index;
}

bool ListItems::erase(int32_t index) {
  if (!valid(index)) return false;
  items_.erase(items_.begin() + index);
  return true;
}

int32_t ListItems::find(std::string_view text, int32_t start, bool exact) const {
  int32_t n = count();
  if (n == 0) return -1;
  // With five items and start 3 the order is 4, 0, 1, 2, 3, so the start item is tried last. A
  // start that is not an item begins at 0.
  int32_t first = valid(start) ? start + 1 : 0;
  for (int32_t k = 0; k < n; ++k) {
    int32_t i = (first + k) % n;
    std::string_view item = items_[static_cast<size_t>(i)].text;
    // A prefix search cuts the item to the length of the text before comparing; the size test then
    // turns away items shorter than the text.
    std::string_view compared = exact ? item : item.substr(0, std::min(item.size(), text.size()));
    if (compare_text(compared, text) == 0 && (exact || item.size() >= text.size())) return i;
  }
  return -1;
}

int32_t ListItems::find_data(uintptr_t data, int32_t start) const {
  int32_t n = count();
  int32_t first = valid(start) ? start + 1 : 0;
  for (int32_t k = 0; k < n; ++k) {
    int32_t i = (first + k) % n;
    if (items_[static_cast<size_t>(i)].data == data) return i;
  }
  return -1;
}

namespace {

// The listed stops must ascend, since the first one beyond x wins. After them, with `every` at 32,
// x = 40 leads to 64 and x = 64 to 96. Without a spacing x stays where it is.
int32_t next_tab_stop(const TabStops& tabs, int32_t x) {
  for (int32_t at : tabs.at) {
    if (at > x) return at;
  }
  if (tabs.every <= 0) return x;
  return (x / tabs.every + 1) * tabs.every;
}

}  // namespace

void ListItems::draw(const ListOwnerDraw& od, gfx::DeviceContext& dc, int32_t index, const Rect& r,
                     uint32_t state, bool enabled, const TabStops* tabs) const {
  // The parent draws everything, the focus mark included. Clipping to the item keeps it off the
  // neighbours, and restoring undoes whatever it changed in the device context's saved state.
  if (od.owner_draw) {
    DrawItemRequest req;
    req.control_type = od.control_type;
    req.control_id = static_cast<uint32_t>(ui::window_id(od.control));
    req.item_id = index < 0 ? kNoItem : static_cast<uint32_t>(index);
    req.item_action = oda::kDrawEntire;
    req.item_state = state | (enabled ? 0 : ods::kDisabled);
    req.item_window = od.control;
    req.dc = &dc;
    req.item_rect = r;
    req.item_data = valid(index) ? items_[static_cast<size_t>(index)].data : 0;
    int32_t saved = dc.save();
    dc.intersect_clip_rect(r);
    ui::send_message(ui::parent_of(od.control), msg::kDrawItem, req.control_id,
                     reinterpret_cast<ui::LParam>(&req));
    dc.restore(saved);
    return;
  }
  bool selected = (state & ods::kSelected) != 0;
  dc.fill_solid_rect(
      r, gfx::system_color(selected ? gfx::sys_color::Highlight : gfx::sys_color::Window));
  dc.set_bk_mode(gfx::BkMode::Transparent);
  dc.set_text_color(gfx::system_color(!enabled   ? gfx::sys_color::GrayText
                                      : selected ? gfx::sys_color::HighlightText
                                                 : gfx::sys_color::WindowText));
  if (valid(index)) {
    const uint32_t flags = gfx::draw_text_flag::Left | gfx::draw_text_flag::VCenter |
                           gfx::draw_text_flag::SingleLine | gfx::draw_text_flag::NoPrefix;
    const std::string_view text = items_[static_cast<size_t>(index)].text;
    const Rect t = r.inflated(-2, 0);
    if (tabs == nullptr || text.find('\t') == std::string_view::npos) {
      Rect cell = t;
      dc.draw_text(text, cell, flags);
    } else {
      // Each piece between tabs starts at the next stop past the end of the one before.
      int32_t x = 0;
      size_t start = 0;
      for (;;) {
        // When no tab is left, find gives npos, and the minimum turns that into the end of the
        // text, which also ends the loop after this piece.
        const size_t end = std::min(text.find('\t', start), text.size());
        const std::string_view piece = text.substr(start, end - start);
        Rect cell{t.left + x, t.top, t.right, t.bottom};
        if (!piece.empty() && cell.left < cell.right) dc.draw_text(piece, cell, flags);
        if (end == text.size()) break;
        x += dc.text_extent(piece).cx;
        x = next_tab_stop(*tabs, x);
        start = end + 1;
      }
    }
  }
  if (state & ods::kFocus) dc.draw_focus_rect(r);
}

ui::LResult ListItems::copy_text(const ListOwnerDraw& od, int32_t index, ui::LParam out) const {
  if (!valid(index)) return -1;
  if (!od.has_strings) {
    std::memcpy(reinterpret_cast<void*>(out), &(*this)[index].data, sizeof(uintptr_t));
    return sizeof(uintptr_t);
  }
  // The caller's buffer must hold the text and its terminator, one byte more than text_length
  // answers; the returned length leaves the terminator out.
  const std::string& t = (*this)[index].text;
  std::memcpy(reinterpret_cast<char*>(out), t.c_str(), t.size() + 1);
  return static_cast<ui::LResult>(t.size());
}

ui::LResult ListItems::text_length(const ListOwnerDraw& od, int32_t index) const {
  if (!valid(index)) return -1;
  return od.has_strings ? static_cast<ui::LResult>((*this)[index].text.size()) : sizeof(uintptr_t);
}

ui::LResult ListItems::item_data(int32_t index) const {
  return valid(index) ? static_cast<ui::LResult>((*this)[index].data) : -1;
}

ui::LResult ListItems::set_item_data(int32_t index, uintptr_t data) {
  if (!valid(index)) return -1;
  (*this)[index].data = data;
  return 0;
}

int32_t ListItems::find_item(const ListOwnerDraw& od, ui::LParam key, int32_t start,
                             bool exact) const {
  if (!od.has_strings) return find_data(static_cast<uintptr_t>(key), start);
  const std::string_view text = key ? std::string_view(reinterpret_cast<const char*>(key)) : "";
  return find(text, start, exact);
}

}  // namespace plat::ctl
