/*
 * Shows rows of cells under column titles and answers the list view messages that fill, query,
 * select, sort and scroll them. Messages enter through on_message; clicks and keys pass through
 * click_row into set_state, which asks the parent before a state change and tells it afterwards.
 * Layout settles the two scroll bars, and with them the top row and sideways offset, then brings
 * the child header into line with the columns. Painting, hit testing and the rectangles handed out
 * share that offset, the top row and one common row height. The parent can run code during a
 * notification, so row indexes and references may not outlive one unchecked.
 */
#include "platform/ctl/ListView.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/Header.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Edge.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ctl {
namespace {

constexpr int32_t kTextRowHeight = 16;
constexpr int32_t kHeaderHeight = 18;
constexpr int32_t kCellPadding = 4;

// Cuts the text to fit and ends it with a terminator: "hello" with max 4 gives "hel". With no
// buffer or no room nothing is written.
void copy_text(const std::string& from, char* to, int32_t max) {
  if (!to || max <= 0) return;
  size_t n = std::min(from.size(), static_cast<size_t>(max - 1));
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

}  // namespace

int32_t ListView::dialog_code() const { return dlgc::kWantArrows | dlgc::kWantChars; }

int32_t ListView::header_height() const {
  return (style() & lvs::kNoColumnHeader) ? 0 : kHeaderHeight;
}

// One height serves all rows: the text height or the tallest image list, so 16 without pictures
// and 24 with 24-pixel icons. row_rect multiplies by it and hit_test divides by it, which only
// works while rows do not differ.
int32_t ListView::row_height() const {
  int32_t h = kTextRowHeight;
  if (images_) h = std::max(h, images_->image_size().cy);
  if (state_images_) h = std::max(h, state_images_->image_size().cy);
  return h;
}

// Cells can be fewer than the columns or more, as they grow when text is set, so a column without
// a cell reads as empty text.
std::string ListView::text(int32_t row, int32_t column) const {
  if (row < 0 || row >= count() || column < 0) return {};
  const Row& r = rows_[static_cast<size_t>(row)];
  return static_cast<size_t>(column) < r.cells.size() ? r.cells[static_cast<size_t>(column)]
                                                      : std::string();
}

intptr_t ListView::data(int32_t row) const {
  return row >= 0 && row < count() ? rows_[static_cast<size_t>(row)].param : 0;
}

uint32_t ListView::state(int32_t row) const {
  return row >= 0 && row < count() ? rows_[static_cast<size_t>(row)].state : 0;
}

namespace {
constexpr int32_t kColumnLine = 8;  // pixels a click on the horizontal bar's arrow moves
}  // namespace

ListView::ListView(Handle window)
    : Control(window), scroller_(window), columns_scroller_(window, true, kColumnLine) {
  // Each scroller has to know the other, as the room for one bar depends on whether the other is
  // showing.
  scroller_.pair_with(&columns_scroller_);
  columns_scroller_.pair_with(&scroller_);
}

int32_t ListView::columns_width() const {
  int32_t width = 0;
  for (const Column& c : columns_) width += c.width;
  return width;
}

// A row above the top gets an empty rectangle, which cell_rect tests for; a row below the view
// still gets its place, so callers compare it with the view themselves. With an 18-pixel header,
// 16-pixel rows and top 5, row 7 starts at 18 + 2 * 16 = 50. The right edge is that of the columns
// or of the view, whichever lies further right.
Rect ListView::row_rect(int32_t row) const {
  if (row < top_ || row >= count()) return {};
  int32_t y = header_height() + (row - top_) * row_height();
  int32_t width = std::max(columns_width(), scroller_.view_rect().width() + scroll_x_);
  return {-scroll_x_, y, width - scroll_x_, y + row_height()};
}

// Counts whole rows only: a view 200 high with an 18-pixel header and 16-pixel rows holds 182 / 16
// = 11. The minimum of 1 keeps a very low window from giving a page of zero or fewer rows.
int32_t ListView::count_per_page() const {
  return std::max((scroller_.view_rect().height() - header_height()) / row_height(), 1);
}

void ListView::sync_layout() {
  // Each bar's need depends on the other's room: twice settles it.
  for (int pass = 0; pass < 2; ++pass) {
    top_ = scroller_.update(count(), count_per_page(), top_);
    scroll_x_ = columns_scroller_.update(columns_width(), scroller_.view_rect().width(), scroll_x_);
  }
  // Comes last because the header is placed by the settled sideways offset and view width.
  sync_header();
}

void ListView::sync_header() {
  if (!header_ || !ui::is_window(header_)) return;
  auto have = static_cast<int32_t>(ui::send_message(header_, hdm::kGetItemCount, 0, 0));
  // Deletes from the end so that the remaining indexes stay right: with five header items and
  // three columns, items 4 and 3 go.
  for (int32_t i = have; i > column_count(); --i)
    ui::send_message(header_, hdm::kDeleteItem, static_cast<WParam>(i - 1), 0);
  for (int32_t i = 0; i < column_count(); ++i) {
    const Column& col = columns_[static_cast<size_t>(i)];
    HeaderItem want;
    want.mask = hdi::kText | hdi::kWidth | hdi::kFormat;
    want.text = const_cast<char*>(col.text.c_str());
    want.width = col.width;
    if (i >= have) {
      want.format = (col.format & hdf::kJustifyMask) | hdf::kString;
      ui::send_message(header_, hdm::kInsertItem, static_cast<WParam>(i),
                       reinterpret_cast<LParam>(&want));
      continue;
    }
    auto* h = dynamic_cast<Header*>(Control::from_handle(header_));
    HeaderItem now;
    now.mask = hdi::kFormat | hdi::kWidth;
    ui::send_message(header_, hdm::kGetItem, static_cast<WParam>(i),
                     reinterpret_cast<LParam>(&now));
    // The column gives the alignment; what else the header shows (sort arrows) stays.
    want.format = (now.format & ~hdf::kJustifyMask) | (col.format & hdf::kJustifyMask);
    // An item is set only when it differs, so a layout that changes nothing sends the header no
    // kSetItem. The text is compared only when the header is one of our Header controls, since
    // only that class can be asked directly.
    if (now.width != want.width || now.format != want.format || (h && h->text(i) != col.text)) {
      ui::send_message(header_, hdm::kSetItem, static_cast<WParam>(i),
                       reinterpret_cast<LParam>(&want));
    }
  }
  // The header moves sideways with the columns and reaches the view's right edge.
  int32_t right = std::max(columns_width(), scroller_.view_rect().width() + scroll_x_) - scroll_x_;
  Rect place{-scroll_x_, 0, right, header_height()};
  if (ui::window_rect_in_parent(header_) != place) ui::move_window(header_, place);
}

// A click on a title becomes the list's own kColumnClick, with the column in sub_item and no row.
// Other notifications are passed on with the header still named as the sender.
LResult ListView::on_header_notify(WParam wparam, LParam lparam) {
  auto* n = reinterpret_cast<HeaderNotify*>(lparam);
  if (n->header.code == hdn::kItemClick) {
    notify_list(lvn::kColumnClick, -1, n->item, 0, 0, 0);
    return 0;
  }
  // The rest reach the list's parent as they are; its answer stands.
  Handle owner = parent();
  LResult answer = owner ? ui::send_message(owner, ui::msg::kNotify, wparam, lparam) : 0;
  if (n->header.code == hdn::kItemChanged && n->item >= 0 && n->item < column_count()) {
    HeaderItem now;
    now.mask = hdi::kWidth;
    ui::send_message(header_, hdm::kGetItem, static_cast<WParam>(n->item),
                     reinterpret_cast<LParam>(&now));
    // The column must take over the width the header now has. Otherwise the next sync_header would
    // see a difference and set the old width again, undoing the user's drag.
    columns_[static_cast<size_t>(n->item)].width = now.width;
    invalidate();
  }
  return answer;
}

bool ListView::ensure_visible(int32_t row) {
  if (row < 0 || row >= count()) return false;
  // The layout is brought up to date first, because the scroller works out the new top from the
  // row count and page size it was last given.
  sync_layout();
  int32_t top = scroller_.revealing(row, top_);
  if (top != top_) {
    top_ = top;
    invalidate();
  }
  return true;
}

Rect ListView::cell_rect(int32_t row, int32_t column) const {
  Rect r = row_rect(row);
  if (r.height() == 0 || column < 0 || column >= column_count()) return {};
  // With widths 100 and 60 and an offset of 30, column 1 runs from 70 to 130.
  int32_t x = -scroll_x_;
  for (int32_t i = 0; i < column; ++i) x += columns_[static_cast<size_t>(i)].width;
  return {x, r.top, x + columns_[static_cast<size_t>(column)].width, r.bottom};
}

// Tests the height first, then the column, then the parts within the first column. Rows are found
// by division, so a point 40 pixels under the header with 16-pixel rows lies in row top_ + 2.
ListHitTest ListView::hit_test(Point p) const {
  ListHitTest h;
  h.pt = p;
  Rect c = scroller_.view_rect();
  if (p.y < header_height()) {
    h.flags = lvht::kAbove;
    return h;
  }
  if (p.y >= c.bottom) {
    h.flags = lvht::kBelow;
    return h;
  }
  int32_t row = top_ + (p.y - header_height()) / row_height();
  if (row >= count()) {
    h.flags = lvht::kNowhere;
    return h;
  }
  h.item = row;
  // In the columns' own coordinates, as far as they are scrolled.
  int32_t px = p.x + scroll_x_;
  int32_t x = 0;
  for (int32_t i = 0; i < column_count(); ++i) {
    int32_t w = columns_[static_cast<size_t>(i)].width;
    if (px >= x && px < x + w) h.sub_item = i;
    x += w;
  }
  // To the right of the last column there is no row to hit, so the item found above is taken back
  // and a click there counts as beside the rows.
  if (px >= x || p.x >= c.right) {
    h.flags = lvht::kNowhere;
    h.item = -1;
    return h;
  }
  int32_t left = 0;
  if (state_images_ || (ex_style_ & lvs::kExCheckBoxes)) {
    // The state picture comes first and the icon after it, the order in which paint lays them out.
    // The 16 stands for the drawn check box and has to agree with the step paint and fitted_width
    // use.
    left += state_images_ ? state_images_->image_size().cx : 16;
    if (px < left && h.sub_item == 0) {
      h.flags = lvht::kOnItemStateIcon;
      return h;
    }
  }
  if (images_) {
    left += images_->image_size().cx;
    if (px < left && h.sub_item == 0) {
      h.flags = lvht::kOnItemIcon;
      return h;
    }
  }
  h.flags = lvht::kOnItemLabel;
  return h;
}

LResult ListView::notify_list(uint32_t code, int32_t row, int32_t sub_item, uint32_t new_state,
                              uint32_t old_state, uint32_t changed) {
  ListNotify n;
  n.header.code = code;
  n.item = row;
  n.sub_item = sub_item;
  n.new_state = new_state;
  n.old_state = old_state;
  n.changed = changed;
  // For a notification about no row, -1, data gives 0, so param is 0 there.
  n.param = data(row);
  return notify_parent(n.header);
}

// Only the bits in mask change: a selected and focused row given 0 under the selected mask stays
// focused. False means there is no such row or the parent refused; a state that already holds is
// true without any notification.
bool ListView::set_state(int32_t row, uint32_t new_bits, uint32_t mask) {
  if (row < 0 || row >= count()) return false;
  Row& r = rows_[static_cast<size_t>(row)];
  uint32_t old = r.state;
  uint32_t wanted = (old & ~mask) | (new_bits & mask);
  if (wanted == old) return true;
  // A nonzero answer refuses the change. The parent may also have deleted rows while answering, so
  // the index is checked again and the row looked up afresh instead of through r.
  if (notify_list(lvn::kItemChanging, row, 0, wanted, old, lvif::kState) != 0) return false;
  if (row >= count()) return false;
  rows_[static_cast<size_t>(row)].state = wanted;
  // One focused row; one selected row in a single-selection list.
  if (wanted & ~old & lvis::kFocused) {
    // The nested calls only clear a bit, so they never enter these loops themselves and the
    // recursion ends one level down. The new state is stored already, so the other row's
    // notifications arrive before this row's kItemChanged.
    for (int32_t i = 0; i < count(); ++i) {
      if (i != row && (rows_[static_cast<size_t>(i)].state & lvis::kFocused))
        set_state(i, 0, lvis::kFocused);
    }
  }
  if ((wanted & ~old & lvis::kSelected) && (style() & lvs::kSingleSel)) {
    for (int32_t i = 0; i < count(); ++i) {
      if (i != row && (rows_[static_cast<size_t>(i)].state & lvis::kSelected))
        set_state(i, 0, lvis::kSelected);
    }
  }
  notify_list(lvn::kItemChanged, row, 0, wanted, old, lvif::kState);
  invalidate();
  return true;
}

int32_t ListView::insert(const ListItemRecord& rec) {
  if (rec.sub_item != 0) return -1;
  // An index past the end appends: 1000 in a list of five rows gives 5. The caller must use the
  // returned index, not the one it asked for.
  int32_t at = std::clamp(rec.item, 0, count());
  Row r;
  // A row has at least one cell, so its text is kept even when it is added before there are
  // columns.
  r.cells.resize(std::max<size_t>(columns_.size(), 1));
  if (rec.mask & lvif::kText) r.cells[0] = rec.text ? rec.text : "";
  if (rec.mask & lvif::kImage) r.image = rec.image;
  if (rec.mask & lvif::kParam) r.param = rec.param;
  // The starting state is written directly, without the changing and changed notifications; the
  // parent hears only of the insertion.
  if (rec.mask & lvif::kState) r.state = rec.state & rec.state_mask;
  if ((ex_style_ & lvs::kExCheckBoxes) && !(r.state & lvis::kStateImageMask))
    r.state |= 1u << 12;  // unchecked
  rows_.insert(rows_.begin() + at, std::move(r));
  notify_list(lvn::kInsertItem, at, 0, 0, 0, 0);
  invalidate();
  return at;
}

bool ListView::remove(int32_t row) {
  if (row < 0 || row >= count()) return false;
  // Sent while the row still exists, so that the notification can carry its param.
  notify_list(lvn::kDeleteItem, row, 0, 0, 0, 0);
  rows_.erase(rows_.begin() + row);
  invalidate();
  return true;
}

bool ListView::sort(ListCompare compare, intptr_t value) {
  if (!compare) return false;
  // The callback sees the two rows' param values and the caller's value, not their indexes. Whole
  // rows move, so state and cells go along, and rows that compare equal keep their order. The
  // callback must give a consistent order, as std::stable_sort requires.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
    return compare(a.param, b.param, value) < 0;
  });
  invalidate();
  return true;
}

// Looks after start, so -1 begins with the first row. With both flags a row must be selected and
// focused; with neither the next row is returned as it is.
int32_t ListView::next(int32_t start, uint32_t flags) const {
  for (int32_t i = std::max(start + 1, 0); i < count(); ++i) {
    uint32_t s = rows_[static_cast<size_t>(i)].state;
    if ((flags & lvni::kSelected) && !(s & lvis::kSelected)) continue;
    if ((flags & lvni::kFocused) && !(s & lvis::kFocused)) continue;
    return i;
  }
  return -1;
}

void ListView::click_row(int32_t row, bool toggle_check) {
  if (toggle_check && (ex_style_ & lvs::kExCheckBoxes)) {
    // State image 1 is unchecked, 2 checked.
    uint32_t s = state(row);
    uint32_t image = (s & lvis::kStateImageMask) >> 12;
    // Any image other than 2 becomes 2, so a row without a state image also turns checked.
    // Selection, focus and anchor stay as they were.
    set_state(row, (image == 2 ? 1u : 2u) << 12, lvis::kStateImageMask);
    return;
  }
  bool control = (ui::key_state(ui::vk::kControl) & 0x8000) != 0;
  bool shift = (ui::key_state(ui::vk::kShift) & 0x8000) != 0;
  // The anchor is left alone here, so repeated Shift clicks turn about the same row: with the
  // anchor at 3, Shift on 6 selects 3 to 6, and Shift on 1 then selects 1 to 3 and lets go of 4 to
  // 6.
  if (shift && !(style() & lvs::kSingleSel) && anchor_ >= 0 && anchor_ < count()) {
    // Shift extends from the row last chosen without it to this one; with Control as well the
    // rows chosen before stay chosen.
    int32_t low = std::min(anchor_, row);
    int32_t high = std::max(anchor_, row);
    for (int32_t i = 0; i < count(); ++i) {
      bool inside = i >= low && i <= high;
      if (inside && !(state(i) & lvis::kSelected)) set_state(i, lvis::kSelected, lvis::kSelected);
      if (!inside && !control && (state(i) & lvis::kSelected)) set_state(i, 0, lvis::kSelected);
    }
    set_state(row, lvis::kFocused, lvis::kFocused);
    return;
  }
  anchor_ = row;
  // Without Control the other rows are let go first and this one is selected last. With Control in
  // a multiple-selection list only this row's selection flips, and it takes the focus either way.
  if (!control || (style() & lvs::kSingleSel)) {
    for (int32_t i = 0; i < count(); ++i) {
      if (i != row && (state(i) & lvis::kSelected)) set_state(i, 0, lvis::kSelected);
    }
    set_state(row, lvis::kSelected | lvis::kFocused, lvis::kSelected | lvis::kFocused);
  } else {
    set_state(row,
              (state(row) & lvis::kSelected) ? lvis::kFocused : lvis::kSelected | lvis::kFocused,
              lvis::kSelected | lvis::kFocused);
  }
}

void ListView::click_nowhere() {
  // A click beside or below the rows lets go of every chosen row; with Ctrl or Shift held the
  // rows stay chosen, as a click that adds to the selection would leave them. The focused row
  // keeps the focus.
  if ((ui::key_state(ui::vk::kControl) & 0x8000) != 0) return;
  if ((ui::key_state(ui::vk::kShift) & 0x8000) != 0) return;
  // The anchor stays as well, so a later Shift click still extends from it.
  for (int32_t i = 0; i < count(); ++i) {
    if (state(i) & lvis::kSelected) set_state(i, 0, lvis::kSelected);
  }
}

// Answers the list's messages and hands those it does not know to Control. Row and column indexes
// mostly come in wparam and are checked here or in the method called, before a row or column is
// touched.
LResult ListView::on_message(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case ui::msg::kCreate:
      // The style is read once, at creation. A list that has no header window but shows titles
      // draws them in paint and takes their clicks under kLButtonDown.
      if (!(style() & lvs::kNoColumnHeader)) {
        ui::WindowSpec window_spec;
        window_spec.class_name = "SysHeader32";
        window_spec.style = ui::ws::kChild | ui::ws::kVisible | hds::kButtons;
        window_spec.parent = handle();
        window_spec.rect = Rect{0, 0, ui::client_rect(handle()).width(), header_height()};
        header_ = ui::create_window(std::move(window_spec));
      }
      return 0;
    case lvm::kGetHeader:
      return static_cast<LResult>(header_);
    case ui::msg::kNotify:
      // Only the list's own header is heard; a notification from another window is answered with
      // 0.
      if (header_ && lparam && reinterpret_cast<const NotifyHeader*>(lparam)->from == header_) {
        return on_header_notify(wparam, lparam);
      }
      return 0;
    case lvm::kGetItemCount:
      return count();
    case lvm::kInsertItem:
      return lparam ? insert(*reinterpret_cast<const ListItemRecord*>(lparam)) : -1;
    case lvm::kDeleteItem:
      return remove(static_cast<int32_t>(wparam)) ? 1 : 0;
    case lvm::kDeleteAllItems:
      // One notification stands for all the rows, sent while they are still there. The anchor and
      // top row are indexes into them and go back to their starting values; the columns and their
      // offset remain.
      notify_list(lvn::kDeleteAllItems, -1, 0, 0, 0, 0);
      rows_.clear();
      anchor_ = -1;
      top_ = 0;
      invalidate();
      return 1;
    case lvm::kGetItem:
    case lvm::kGetItemText: {
      auto* rec = reinterpret_cast<ListItemRecord*>(lparam);
      // kGetItemText names the row in wparam, kGetItem in the record, and the column comes from
      // the record in both cases.
      int32_t row =
          message == lvm::kGetItemText ? static_cast<int32_t>(wparam) : (rec ? rec->item : -1);
      if (!rec || row < 0 || row >= count()) return 0;
      const Row& r = rows_[static_cast<size_t>(row)];
      std::string t = text(row, rec->sub_item);
      if (message == lvm::kGetItemText) {
        copy_text(t, rec->text, rec->text_max);
        // Answers with the length that fits, without the terminator: 3 for "hello" in a buffer of
        // 4.
        return static_cast<LResult>(
            std::min(t.size(), static_cast<size_t>(std::max(rec->text_max - 1, 0))));
      }
      if (rec->mask & lvif::kText) copy_text(t, rec->text, rec->text_max);
      if (rec->mask & lvif::kImage) rec->image = r.image;
      if (rec->mask & lvif::kParam) rec->param = r.param;
      if (rec->mask & lvif::kState) rec->state = r.state & rec->state_mask;
      return 1;
    }
    case lvm::kSetItem:
    case lvm::kSetItemText: {
      const auto* rec = reinterpret_cast<const ListItemRecord*>(lparam);
      int32_t row =
          message == lvm::kSetItemText ? static_cast<int32_t>(wparam) : (rec ? rec->item : -1);
      if (!rec || row < 0 || row >= count() || rec->sub_item < 0) return 0;
      Row& r = rows_[static_cast<size_t>(row)];
      if (message == lvm::kSetItemText || (rec->mask & lvif::kText)) {
        // Setting text beyond the last cell makes room for it, and the cells in between are empty.
        if (static_cast<size_t>(rec->sub_item) >= r.cells.size())
          r.cells.resize(static_cast<size_t>(rec->sub_item) + 1);
        r.cells[static_cast<size_t>(rec->sub_item)] = rec->text ? rec->text : "";
      }
      // Image, param and state belong to the whole row, so they are taken only from a record for
      // column 0. The state comes last because set_state notifies the parent, after which r may no
      // longer refer to a row.
      if (message == lvm::kSetItem && rec->sub_item == 0) {
        if (rec->mask & lvif::kImage) r.image = rec->image;
        if (rec->mask & lvif::kParam) r.param = rec->param;
        if (rec->mask & lvif::kState) set_state(row, rec->state, rec->state_mask);
      }
      invalidate();
      return 1;
    }
    case lvm::kSetItemState: {
      const auto* rec = reinterpret_cast<const ListItemRecord*>(lparam);
      if (!rec) return 0;
      auto row = static_cast<int32_t>(static_cast<intptr_t>(wparam));
      if (row == -1) {
        // Row -1 means every row. The count is read again at each step, as a notification may
        // change it, and the answer is 1 even if the parent refused some changes.
        for (int32_t i = 0; i < count(); ++i) set_state(i, rec->state, rec->state_mask);
        return 1;
      }
      return set_state(row, rec->state, rec->state_mask) ? 1 : 0;
    }
    case lvm::kGetItemState:
      return static_cast<LResult>(state(static_cast<int32_t>(wparam)) &
                                  static_cast<uint32_t>(lparam));
    case lvm::kGetNextItem:
      return next(static_cast<int32_t>(static_cast<intptr_t>(wparam)),
                  static_cast<uint32_t>(lparam));
    case lvm::kGetSelectedCount: {
      int32_t n = 0;
      for (const Row& r : rows_) n += (r.state & lvis::kSelected) ? 1 : 0;
      return n;
    }
    case lvm::kGetItemRect: {
      auto* r = reinterpret_cast<Rect*>(lparam);
      if (!r || static_cast<int32_t>(wparam) >= count()) return 0;
      *r = row_rect(static_cast<int32_t>(wparam));
      return 1;
    }
    case lvm::kGetSubItemRect: {
      auto* r = reinterpret_cast<Rect*>(lparam);
      if (!r) return 0;
      // The field top carries the column number in, and the whole rectangle is overwritten with
      // the cell on the way out. A width of zero covers a bad row or column as well as a column of
      // no width.
      Rect cell = cell_rect(static_cast<int32_t>(wparam), r->top);
      if (cell.width() == 0) return 0;
      *r = cell;
      return 1;
    }
    case lvm::kHitTest:
    case lvm::kSubItemHitTest: {
      auto* h = reinterpret_cast<ListHitTest*>(lparam);
      if (!h) return -1;
      *h = hit_test(h->pt);
      return h->item;
    }
    case lvm::kInsertColumn: {
      const auto* col = reinterpret_cast<const ListColumn*>(lparam);
      if (!col) return -1;
      auto at = std::clamp(static_cast<int32_t>(wparam), 0, column_count());
      Column c;
      if (col->mask & lvcf::kText) c.text = col->text ? col->text : "";
      if (col->mask & lvcf::kWidth) c.width = col->width;
      if (col->mask & lvcf::kFormat) c.format = col->format;
      columns_.insert(columns_.begin() + at, c);
      for (Row& r : rows_) {
        // The first column holds the item's own text; a new column gets empty cells.
        if (r.cells.size() < columns_.size()) {
          if (at == 0 && column_count() == 1) continue;
          r.cells.insert(
              r.cells.begin() + std::min<size_t>(static_cast<size_t>(at), r.cells.size()),
              std::string());
        }
      }
      invalidate();
      return at;
    }
    case lvm::kDeleteColumn: {
      auto at = static_cast<int32_t>(wparam);
      if (at < 0 || at >= column_count()) return 0;
      columns_.erase(columns_.begin() + at);
      for (Row& r : rows_) {
        // The cell goes with its column, so that a cell's index goes on matching its column's;
        // rows too short to have one are left alone.
        if (static_cast<size_t>(at) < r.cells.size()) r.cells.erase(r.cells.begin() + at);
      }
      invalidate();
      return 1;
    }
    case lvm::kGetColumn: {
      auto* col = reinterpret_cast<ListColumn*>(lparam);
      auto at = static_cast<int32_t>(wparam);
      if (!col || at < 0 || at >= column_count()) return 0;
      const Column& c = columns_[static_cast<size_t>(at)];
      if (col->mask & lvcf::kText) copy_text(c.text, col->text, col->text_max);
      if (col->mask & lvcf::kWidth) col->width = c.width;
      if (col->mask & lvcf::kFormat) col->format = c.format;
      if (col->mask & lvcf::kSubItem) col->sub_item = at;
      return 1;
    }
    case lvm::kSetColumn: {
      const auto* col = reinterpret_cast<const ListColumn*>(lparam);
      auto at = static_cast<int32_t>(wparam);
      if (!col || at < 0 || at >= column_count()) return 0;
      Column& c = columns_[static_cast<size_t>(at)];
      if (col->mask & lvcf::kText) c.text = col->text ? col->text : "";
      if (col->mask & lvcf::kWidth) c.width = col->width;
      if (col->mask & lvcf::kFormat) c.format = col->format;
      invalidate();
      return 1;
    }
    case lvm::kGetColumnWidth: {
      auto at = static_cast<int32_t>(wparam);
      return at >= 0 && at < column_count() ? columns_[static_cast<size_t>(at)].width : 0;
    }
    case lvm::kSetColumnWidth: {
      auto at = static_cast<int32_t>(wparam);
      if (at < 0 || at >= column_count()) return 0;
      const auto wanted = static_cast<int32_t>(lparam);
      // Either automatic value measures the contents, one of them the title too; any other
      // negative width becomes 0.
      columns_[static_cast<size_t>(at)].width =
          wanted == lvscw::kAutoSize || wanted == lvscw::kAutoSizeUseHeader
              ? fitted_width(at, wanted == lvscw::kAutoSizeUseHeader)
              : std::max<int32_t>(wanted, 0);
      // The bars and the header follow the new width at once, before the repaint.
      sync_layout();
      invalidate();
      return 1;
    }
    case lvm::kSortItems:
      return sort(reinterpret_cast<ListCompare>(lparam), static_cast<intptr_t>(wparam)) ? 1 : 0;
    case lvm::kSetExtendedStyle: {
      uint32_t old = ex_style_;
      // A mask of 0 means all bits, so the whole style is replaced; otherwise bits outside the
      // mask stay.
      uint32_t mask = wparam ? static_cast<uint32_t>(wparam) : 0xFFFFFFFFu;
      ex_style_ = (ex_style_ & ~mask) | (static_cast<uint32_t>(lparam) & mask);
      // Only switching check boxes on marks the rows unchecked. Rows that already have a state
      // image keep it, and the marks are written without notifying the parent.
      if ((ex_style_ & lvs::kExCheckBoxes) && !(old & lvs::kExCheckBoxes)) {
        for (Row& r : rows_) {
          if (!(r.state & lvis::kStateImageMask)) r.state |= 1u << 12;  // unchecked
        }
      }
      invalidate();
      return static_cast<LResult>(old);
    }
    case lvm::kGetExtendedStyle:
      return static_cast<LResult>(ex_style_);
    case lvm::kGetImageList:
      return reinterpret_cast<LResult>(wparam == lvsil::kState ? state_images_ : images_);
    case lvm::kSetImageList: {
      // The slot is a reference to the member, so assigning to it swaps the list in place. The
      // list view deletes neither the old one nor the new; the old pointer goes back to the
      // caller.
      gfx::ImageList*& slot = wparam == lvsil::kState ? state_images_ : images_;
      gfx::ImageList* old = slot;
      slot = reinterpret_cast<gfx::ImageList*>(lparam);
      invalidate();
      return reinterpret_cast<LResult>(old);
    }
    case ui::msg::kLButtonDown:
    case ui::msg::kLButtonDblClk: {
      ui::set_focus(handle());
      ListHitTest h = hit_test(ui::point_of(lparam));
      // Reached for titles that paint draws itself; the column under the pointer is reported just
      // as on_header_notify does for a header window.
      if (ui::point_of(lparam).y < header_height()) {
        int32_t x = -scroll_x_;
        for (int32_t i = 0; i < column_count(); ++i) {
          int32_t w = columns_[static_cast<size_t>(i)].width;
          if (ui::point_of(lparam).x >= x && ui::point_of(lparam).x < x + w) {
            notify_list(lvn::kColumnClick, -1, i, 0, 0, 0);
          }
          x += w;
        }
        return 0;
      }
      if (h.item < 0) {
        click_nowhere();
        return 0;
      }
      click_row(h.item, h.flags == lvht::kOnItemStateIcon);
      // Sent after click_row, so the parent already finds the new selection when it hears of the
      // click.
      NotifyHeader n{kNullHandle, 0, message == ui::msg::kLButtonDblClk ? nm::kDblClk : nm::kClick};
      notify_parent(n);
      return 0;
    }
    case ui::msg::kRButtonDown: {
      // A right click acts on the row under the pointer: a row not yet selected becomes the
      // selection, while a selected row keeps the selection as it is (several rows stay chosen).
      ui::set_focus(handle());
      if (ui::point_of(lparam).y < header_height()) return 0;
      ListHitTest h = hit_test(ui::point_of(lparam));
      if (h.item < 0)
        click_nowhere();
      else if (!(state(h.item) & lvis::kSelected))
        click_row(h.item, false);
      return 0;
    }
    case ui::msg::kRButtonUp: {
      // The parent hears of the right click first; unless it answers, the context menu follows.
      NotifyHeader n{kNullHandle, 0, nm::kRClick};
      if (notify_parent(n) != 0) return 0;
      return Control::on_message(message, wparam, lparam);
    }
    case ui::msg::kKeyDown: {
      // With no focused row this is -1, so Down goes to row 0; in an empty list Down and End give
      // -1 and nothing moves.
      int32_t focused = next(-1, lvni::kFocused);
      int32_t target = -1;
      if (wparam == ui::vk::kDown)
        target = std::min(focused + 1, count() - 1);
      else if (wparam == ui::vk::kUp)
        target = std::max(focused - 1, 0);
      else if (wparam == ui::vk::kHome)
        target = 0;
      else if (wparam == ui::vk::kEnd)
        target = count() - 1;
      else if (wparam == ui::vk::kSpace && focused >= 0 && (ex_style_ & lvs::kExCheckBoxes))
        click_row(focused, true);
      else if (wparam == ui::vk::kNext)
        target = std::min(std::max(focused, 0) + count_per_page() - 1, count() - 1);
      else if (wparam == ui::vk::kPrior)
        target = std::max(focused - count_per_page() + 1, 0);
      if (target >= 0 && target != focused) click_row(target, false);
      if (target >= 0) ensure_visible(target);
      return 0;
    }
    case lvm::kEnsureVisible:
      return ensure_visible(static_cast<int32_t>(wparam)) ? 1 : 0;
    case lvm::kScroll: {
      scroll_x_ += static_cast<int32_t>(static_cast<intptr_t>(wparam));
      // Whole rows only: a part of a row rounds away from zero.
      auto dy = static_cast<int32_t>(lparam);
      // With 16-pixel rows, 17 pixels give (17 + 15) / 16 = 2 rows and -1 gives (-1 - 15) / 16 =
      // -1.
      int32_t rows =
          dy == 0 ? 0 : (dy + (dy > 0 ? row_height() - 1 : -(row_height() - 1))) / row_height();
      top_ += rows;
      invalidate();
      return 1;
    }
    case lvm::kGetTopIndex:
      return top_;
    case lvm::kGetCountPerPage:
      return count_per_page();
    case ui::msg::kVScroll:
    case ui::msg::kHScroll:
    case ui::msg::kMouseWheel:
      // The vertical scroller is asked first; the one for the columns gets the message only if the
      // first answers false.
      if (scroller_.follow(message, wparam, lparam, top_) ||
          columns_scroller_.follow(message, wparam, lparam, scroll_x_)) {
        invalidate();
      }
      return 0;
    case ui::msg::kSetFocus:
    case ui::msg::kKillFocus:
      // The selection colours and the focus rectangle depend on who has the focus, so gaining or
      // losing it needs a repaint.
      invalidate();
      return 0;
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

// Measures every row's cell in the control's own font, so the cost grows with the row count.
// Without a device context the present width is returned unchanged.
int32_t ListView::fitted_width(int32_t column, bool with_title) const {
  const std::unique_ptr<gfx::DeviceContext> dc = ui::client_dc(handle());
  if (!dc) return columns_[static_cast<size_t>(column)].width;
  dc->select_font(font());
  int32_t widest = 0;
  const auto at = static_cast<size_t>(column);
  for (const Row& r : rows_)
    if (at < r.cells.size()) widest = std::max(widest, dc->text_extent(r.cells[at]).cx);
  // The first column also holds the row's pictures.
  if (column == 0) {
    if (state_images_)
      widest += state_images_->image_size().cx;
    else if (ex_style_ & lvs::kExCheckBoxes)
      widest += 16;
    if (images_) widest += images_->image_size().cx;
  }
  if (with_title) widest = std::max(widest, dc->text_extent(columns_[at].text).cx);
  // The padding is what paint takes off at both sides, plus two spare pixels: a widest text of 50
  // gives 50 + 8 + 2 = 60, or 76 in a first column with drawn check boxes.
  return widest + 2 * kCellPadding + 2;
}

// Paints from the top row down, cell by cell, then the titles if there is no header window, then
// the corner between the bars. The parent may take part at each level through custom draw: its
// answer for the whole list decides whether it is asked about rows, and its answer for a row
// whether it is asked about cells.
void ListView::paint(gfx::DeviceContext& dc) {
  namespace dt = gfx::draw_text_flag;
  Rect c = scroller_.view_rect();
  CustomDrawRequest cd;
  cd.header.code = nm::kCustomDraw;
  cd.draw_stage = cdds::kPrePaint;
  cd.dc = &dc;
  cd.rect = c;
  LResult wants = notify_parent(cd.header);
  dc.fill_solid_rect(c, gfx::system_color(gfx::sys_color::Window));
  dc.set_bk_mode(gfx::BkMode::Transparent);
  bool focused = ui::focus_window() == handle();
  bool full_row = (ex_style_ & lvs::kExFullRowSelect) != 0;
  auto align_of = [](int32_t format) {
    return format == lvcfmt::kRight ? dt::Right : format == lvcfmt::kCenter ? dt::Center : dt::Left;
  };
  // Starts at top_, because row_rect gives rows above it an empty rectangle, and stops at the
  // first row wholly below the view.
  for (int32_t row = top_; row < count(); ++row) {
    Rect rr = row_rect(row);
    if (rr.top >= c.bottom) break;
    const Row& r = rows_[static_cast<size_t>(row)];
    // Without the focus a selected row is marked only under kShowSelAlways, and then in the button
    // face colour with ordinary text.
    bool selected = (r.state & lvis::kSelected) && (focused || (style() & lvs::kShowSelAlways));
    Color text = gfx::system_color(selected && focused ? gfx::sys_color::HighlightText
                                                       : gfx::sys_color::WindowText);
    Color back =
        selected ? gfx::system_color(focused ? gfx::sys_color::Highlight : gfx::sys_color::BtnFace)
                 : gfx::system_color(gfx::sys_color::Window);
    LResult row_answer = cdrf::kDoDefault;
    if (wants & cdrf::kNotifyItemDraw) {
      CustomDrawRequest item;
      item.header.code = nm::kCustomDraw;
      item.draw_stage = cdds::kItemPrePaint;
      item.dc = &dc;
      item.rect = rr;
      item.item_spec = static_cast<uintptr_t>(row);
      item.item_state = (r.state & lvis::kSelected ? cdis::kSelected : 0) |
                        (r.state & lvis::kFocused ? cdis::kFocus : 0);
      item.item_param = r.param;
      item.text_color = text;
      item.text_background = back;
      row_answer = notify_parent(item.header);
      // The request serves both ways: the colours put in are the defaults, and whatever the parent
      // leaves there is used for the cells.
      text = item.text_color;
      back = item.text_background;
    }
    // Skipping leaves out the row's focus rectangle and grid line as well as its cells.
    if (row_answer & cdrf::kSkipDefault) continue;
    // A list without columns is drawn as one cell across the row, showing the row's first text.
    for (int32_t col = 0; col < std::max(column_count(), 1); ++col) {
      Rect cell = column_count() ? cell_rect(row, col) : rr;
      // Unless the full row is selected as one, only the first column takes the row's colours and
      // the others look unselected.
      Color cell_text = text,
            cell_back = (col == 0 || full_row) ? back : gfx::system_color(gfx::sys_color::Window);
      if (col > 0 && !full_row) cell_text = gfx::system_color(gfx::sys_color::WindowText);
      if (row_answer & cdrf::kNotifySubItemDraw) {
        CustomDrawRequest sub;
        sub.header.code = nm::kCustomDraw;
        sub.draw_stage = cdds::kItemPrePaint | cdds::kSubItem;
        sub.dc = &dc;
        sub.rect = cell;
        sub.item_spec = static_cast<uintptr_t>(row);
        sub.item_param = r.param;
        sub.sub_item = col;
        sub.text_color = cell_text;
        sub.text_background = cell_back;
        if (notify_parent(sub.header) & cdrf::kSkipDefault) continue;
        cell_text = sub.text_color;
        cell_back = sub.text_background;
      }
      dc.fill_solid_rect(cell, cell_back);
      int32_t x = cell.left;
      if (col == 0) {
        uint32_t state_image = (r.state & lvis::kStateImageMask) >> 12;
        if (state_images_ && state_image) {
          // State images count from 1 in the row's state and from 0 in the image list, so state
          // image 2 is picture 1; 0 means none.
          state_images_->draw(dc, static_cast<int32_t>(state_image) - 1, {x, cell.top},
                              gfx::image_draw::Transparent);
          x += state_images_->image_size().cx;
        } else if (ex_style_ & lvs::kExCheckBoxes) {
          // The check box drawn in place of a state image list.
          Rect box{x + 2, cell.top + 2, x + 14, cell.top + 14};
          dc.fill_solid_rect(box, gfx::system_color(gfx::sys_color::Window));
          dc.frame_rect(box, gfx::Brush::solid(gfx::system_color(gfx::sys_color::WindowText)));
          if (state_image == 2) {
            dc.select_pen(gfx::Pen::solid(gfx::system_color(gfx::sys_color::WindowText)));
            // The tick is drawn twice, the second time one pixel lower, to make it two pixels
            // thick.
            for (int32_t d = 0; d < 2; ++d) {
              dc.move_to({box.left + 2, box.top + 5 + d});
              dc.line_to({box.left + 4, box.top + 7 + d});
              dc.line_to({box.left + 9, box.top + 2 + d});
            }
          }
          x += 16;
        }
        if (images_) {
          int32_t overlay = static_cast<int32_t>((r.state & lvis::kOverlayMask) >> 8);
          images_->draw(dc, r.image, {x, cell.top},
                        gfx::image_draw::Transparent | gfx::image_draw::overlay(overlay));
          x += images_->image_size().cx;
        }
      }
      dc.set_text_color(cell_text);
      Rect t{x + kCellPadding, cell.top, cell.right - kCellPadding, cell.bottom};
      int32_t format = column_count() ? columns_[static_cast<size_t>(col)].format : lvcfmt::kLeft;
      dc.draw_text(
          static_cast<size_t>(col) < r.cells.size() ? r.cells[static_cast<size_t>(col)]
                                                    : std::string(),
          t, align_of(format) | dt::VCenter | dt::SingleLine | dt::NoPrefix | dt::EndEllipsis);
    }
    // Drawn after the cells, whose background fills would otherwise cover it.
    if ((r.state & lvis::kFocused) && focused)
      dc.draw_focus_rect(full_row ? rr : cell_rect(row, 0));
    if (ex_style_ & lvs::kExGridLines) {
      dc.fill_solid_rect(Rect{rr.left, rr.bottom - 1, rr.right, rr.bottom},
                         gfx::system_color(gfx::sys_color::BtnFace));
    }
  }
  if (header_height() > 0 && !header_) {
    int32_t x = -scroll_x_;
    dc.set_text_color(gfx::system_color(gfx::sys_color::BtnText));
    for (const Column& col : columns_) {
      Header::draw_item(dc, Rect{x, 0, x + col.width, header_height()}, col.text, col.format,
                        false);
      x += col.width;
    }
    if (x < c.right)
      Header::draw_item(dc, Rect{x, 0, c.right, header_height()}, {}, hdf::kLeft, false);
  }
  if (const Rect corner = scroller_.corner_rect(); !corner.is_empty())
    dc.fill_solid_rect(corner, gfx::system_color(gfx::sys_color::BtnFace));
  // Sent last, so that what the parent draws here lies over the finished list, and only if it
  // asked for it at the start.
  if (wants & cdrf::kNotifyPostPaint) {
    CustomDrawRequest post;
    post.header.code = nm::kCustomDraw;
    post.draw_stage = cdds::kPostPaint;
    post.dc = &dc;
    post.rect = c;
    notify_parent(post.header);
  }
}

}  // namespace plat::ctl
