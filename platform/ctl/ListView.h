#pragma once
// The list view ("SysListView32") in report mode: columns with a header row, rows of items with
// sub-items, item data, selection and focus states, state images (bits 12-15 of the state, the
// check boxes of kExCheckBoxes) and images. Rows sort by the caller's comparison of their data
// (lvm::kSortItems). State changes tell the parent kItemChanging (refusable) and kItemChanged;
// a click on a column's header tells kColumnClick. A click (left or right) beside or below the
// rows lets go of the selection unless Ctrl or Shift is held; the parent hears only of the
// changed states, not of a click or double click. Painting asks the parent for custom draw per
// row and, when the row's answer asks, per cell, so one cell can be coloured.
//
// The header row is a header control of its own (kGetHeader), kept to the columns: dragging a
// divider there resizes the column, and the header's notifications reach the list's parent as
// the system's lists pass them on (a click on a caption becomes kColumnClick). Sort arrows and
// other header formats set through it stay.
//
// Rows that do not fit bring a vertical scroll bar; the top row follows the bar, the mouse wheel,
// kEnsureVisible and the focused row as the keys move it. Columns wider than the view bring a
// horizontal one, which moves the rows and the header row together.
//
// Other view modes are drawn as the report.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ctl/Control.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ctl/RowScroller.h"

namespace plat::gfx {
class ImageList;
}

namespace plat::ctl {

namespace lvm {
constexpr uint32_t kGetImageList = 0x1002;
constexpr uint32_t kSetImageList = 0x1003;  // wparam: lvsil::, lparam: gfx::ImageList*
constexpr uint32_t kGetItemCount = 0x1004;
constexpr uint32_t kGetItem = 0x1005;  // lparam: ListItemRecord*
constexpr uint32_t kSetItem = 0x1006;
constexpr uint32_t kInsertItem = 0x1007;
constexpr uint32_t kDeleteItem = 0x1008;
constexpr uint32_t kDeleteAllItems = 0x1009;
constexpr uint32_t kGetNextItem = 0x100C;    // wparam: start (-1), lparam: lvni::
constexpr uint32_t kGetItemRect = 0x100E;    // wparam: row, lparam: Rect*
constexpr uint32_t kHitTest = 0x1012;        // lparam: ListHitTest*
constexpr uint32_t kEnsureVisible = 0x1013;  // wparam: row, lparam: a partly shown row will do
constexpr uint32_t kScroll = 0x1014;         // wparam: dx, lparam: dy in pixels
constexpr uint32_t kGetColumn = 0x1019;
constexpr uint32_t kSetColumn = 0x101A;
constexpr uint32_t kInsertColumn = 0x101B;  // wparam: index, lparam: const ListColumn*
constexpr uint32_t kDeleteColumn = 0x101C;
constexpr uint32_t kGetColumnWidth = 0x101D;
constexpr uint32_t kSetColumnWidth = 0x101E;  // wparam: column, lparam: width or lvscw::
constexpr uint32_t kGetHeader = 0x101F;
constexpr uint32_t kSetItemState = 0x102B;  // wparam: row (-1: all), lparam: ListItemRecord*
constexpr uint32_t kGetItemState = 0x102C;  // wparam: row, lparam: mask
constexpr uint32_t kGetItemText = 0x102D;   // wparam: row, lparam: ListItemRecord*
constexpr uint32_t kSetItemText = 0x102E;
constexpr uint32_t kSortItems = 0x1030;  // wparam: the caller's value, lparam: ListCompare
constexpr uint32_t kGetSelectedCount = 0x1032;
constexpr uint32_t kSetExtendedStyle = 0x1036;  // wparam: mask, lparam: style
constexpr uint32_t kGetExtendedStyle = 0x1037;
constexpr uint32_t kGetTopIndex = 0x1027;
constexpr uint32_t kGetCountPerPage = 0x1028;
constexpr uint32_t kGetSubItemRect = 0x1038;  // wparam: row, lparam: Rect* whose top is the column
constexpr uint32_t kSubItemHitTest = 0x1039;
}  // namespace lvm

// Widths kSetColumnWidth takes in place of a number of pixels.
namespace lvscw {
constexpr int32_t kAutoSize = -1;           // as wide as the column's widest cell
constexpr int32_t kAutoSizeUseHeader = -2;  // as wide as its widest cell or its title
}  // namespace lvscw
namespace lvn {
constexpr uint32_t kItemChanging = static_cast<uint32_t>(-100);
constexpr uint32_t kItemChanged = static_cast<uint32_t>(-101);
constexpr uint32_t kInsertItem = static_cast<uint32_t>(-102);
constexpr uint32_t kDeleteItem = static_cast<uint32_t>(-103);
constexpr uint32_t kDeleteAllItems = static_cast<uint32_t>(-104);
constexpr uint32_t kColumnClick = static_cast<uint32_t>(-108);
}  // namespace lvn
namespace lvif {
constexpr uint32_t kText = 0x01;
constexpr uint32_t kImage = 0x02;
constexpr uint32_t kParam = 0x04;
constexpr uint32_t kState = 0x08;
}  // namespace lvif
namespace lvis {
constexpr uint32_t kFocused = 0x0001;
constexpr uint32_t kSelected = 0x0002;
constexpr uint32_t kCut = 0x0004;
constexpr uint32_t kDropHilited = 0x0008;
constexpr uint32_t kOverlayMask = 0x0F00;
constexpr uint32_t kStateImageMask = 0xF000;
}  // namespace lvis
namespace lvni {
constexpr uint32_t kAll = 0x0;
constexpr uint32_t kFocused = 0x1;
constexpr uint32_t kSelected = 0x2;
}  // namespace lvni
namespace lvcf {
constexpr uint32_t kFormat = 0x1;
constexpr uint32_t kWidth = 0x2;
constexpr uint32_t kText = 0x4;
constexpr uint32_t kSubItem = 0x8;
}  // namespace lvcf
namespace lvcfmt {
constexpr int32_t kLeft = 0;
constexpr int32_t kRight = 1;
constexpr int32_t kCenter = 2;
}  // namespace lvcfmt
namespace lvs {
constexpr uint32_t kIcon = 0x0000;
constexpr uint32_t kReport = 0x0001;
constexpr uint32_t kSingleSel = 0x0004;
constexpr uint32_t kShowSelAlways = 0x0008;
constexpr uint32_t kNoColumnHeader = 0x4000;
constexpr uint32_t kExGridLines = 0x0001;
constexpr uint32_t kExCheckBoxes = 0x0004;
constexpr uint32_t kExFullRowSelect = 0x0020;
}  // namespace lvs
namespace lvsil {
constexpr uint32_t kNormal = 0;
constexpr uint32_t kSmall = 1;
constexpr uint32_t kState = 2;
}  // namespace lvsil
namespace lvht {
constexpr uint32_t kNowhere = 0x01;
constexpr uint32_t kOnItemIcon = 0x02;
constexpr uint32_t kOnItemLabel = 0x04;
constexpr uint32_t kOnItemStateIcon = 0x08;
constexpr uint32_t kOnItem = kOnItemIcon | kOnItemLabel | kOnItemStateIcon;
// The system gives "above" the state icon's number; callers tell them apart by the item (-1).
constexpr uint32_t kAbove = 0x08;
constexpr uint32_t kBelow = 0x10;
}  // namespace lvht

// The caller's order of two rows by their data: negative, zero or positive.
using ListCompare = int (*)(intptr_t data1, intptr_t data2, intptr_t value);

struct ListItemRecord {
  uint32_t mask = 0;
  int32_t item = 0;
  int32_t sub_item = 0;
  uint32_t state = 0;
  uint32_t state_mask = 0;
  char* text = nullptr;
  int32_t text_max = 0;
  int32_t image = 0;
  intptr_t param = 0;
};

struct ListColumn {
  uint32_t mask = 0;
  int32_t format = lvcfmt::kLeft;
  int32_t width = 0;
  char* text = nullptr;
  int32_t text_max = 0;
  int32_t sub_item = 0;
};

struct ListNotify {
  NotifyHeader header;
  int32_t item = -1;
  int32_t sub_item = 0;
  uint32_t new_state = 0;
  uint32_t old_state = 0;
  uint32_t changed = 0;
  Point action;
  intptr_t param = 0;
};

struct ListHitTest {
  Point pt;
  uint32_t flags = 0;
  int32_t item = -1;
  int32_t sub_item = 0;
};

class ListView : public Control {
 public:
  explicit ListView(Handle window);

  int32_t count() const { return static_cast<int32_t>(rows_.size()); }
  int32_t column_count() const { return static_cast<int32_t>(columns_.size()); }
  std::string text(int32_t row, int32_t column) const;
  intptr_t data(int32_t row) const;
  uint32_t state(int32_t row) const;
  // Sets state bits under the mask, telling the parent; false when refused or out of range.
  bool set_state(int32_t row, uint32_t state, uint32_t mask);
  bool sort(ListCompare compare, intptr_t value);
  Rect row_rect(int32_t row) const;
  Rect cell_rect(int32_t row, int32_t column) const;
  int32_t header_height() const;
  ListHitTest hit_test(Point p) const;
  int32_t top_index() const { return top_; }
  // Rows that fit whole below the header.
  int32_t count_per_page() const;
  // Scrolls as little as needed to show the row; false when there is no such row.
  bool ensure_visible(int32_t row);
  const RowScroller& scroller() const { return scroller_; }
  const RowScroller& column_scroller() const { return columns_scroller_; }
  // How far the columns are scrolled to the left, in pixels.
  int32_t scroll_x() const { return scroll_x_; }

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  int32_t dialog_code() const override;
  void sync_layout() override;

 private:
  struct Column {
    std::string text;
    int32_t width = 50;
    int32_t format = lvcfmt::kLeft;
  };
  struct Row {
    std::vector<std::string> cells;  // by column
    uint32_t state = 0;
    int32_t image = 0;
    intptr_t param = 0;
  };

  int32_t insert(const ListItemRecord& record);
  bool remove(int32_t row);
  int32_t row_height() const;
  int32_t next(int32_t start, uint32_t flags) const;
  void click_row(int32_t row, bool toggle_check);
  // A click on no row.
  void click_nowhere();
  LResult notify_list(uint32_t code, int32_t row, int32_t sub_item, uint32_t new_state,
                      uint32_t old_state, uint32_t changed);

  std::vector<Column> columns_;
  std::vector<Row> rows_;
  uint32_t ex_style_ = 0;
  int32_t top_ = 0;
  // The row a Shift+click or Shift+arrow extends the selection from.
  int32_t anchor_ = -1;
  gfx::ImageList* images_ = nullptr;
  gfx::ImageList* state_images_ = nullptr;
  int32_t columns_width() const;
  // The width a column needs for its widest cell (and its title, when asked), with the margins.
  int32_t fitted_width(int32_t column, bool with_title) const;
  // Brings the header control's items and place in line with the columns.
  void sync_header();
  LResult on_header_notify(WParam wparam, LParam lparam);

  RowScroller scroller_;
  RowScroller columns_scroller_;
  int32_t scroll_x_ = 0;
  Handle header_ = kNullHandle;
};

}  // namespace plat::ctl
