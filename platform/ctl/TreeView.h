#pragma once
// The tree view ("SysTreeView32"): items in a tree, each with text, an image and a selected
// image from the normal image list, a state image (bits 12-15 of its state) from the state
// image list, an overlay (bits 8-11), item data, and a "has children" count that shows a button
// before any child exists, so the parent can fill children when the item first expands.
//
// Expanding by a person (a click on the button, a double click, + and -) tells the parent
// kItemExpanding first (a non-zero answer refuses) and kItemExpanded after; by message, only the
// first time. Selection changes tell kSelChanging (refusable) and kSelChanged. Label editing
// makes a child edit over the label; ending it tells kEndLabelEdit with the new text (null when
// cancelled), and a zero answer keeps the old text. Hit tests say which part of a row a point is
// on. The drop target (TVGN_DROPHILITE, or an item in the drop-highlighted state) is drawn as a
// selected row. Painting asks the parent for custom draw at each item when it wants to. Rows that
// do not fit bring a vertical scroll bar; the first shown row follows the bar, the wheel,
// kEnsureVisible and the selection, which is kept in view. Items wider than the view bring a
// horizontal bar that moves them sideways.
//
// Sizes: an item handle finds its item through a map, a sibling knows its place among its
// parent's children, and every item keeps the number of rows its children would show, so that
// inserting, removing, expanding and finding a row cost the depth of the tree (and the place
// among siblings), not the number of items. The widest label is kept as a count of the labels'
// ends; a label's text is measured once, when it first shows, and again only when its text, its
// boldness or the font changes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/Color.h"
#include "platform/ctl/Control.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ctl/RowScroller.h"

namespace plat::gfx {
class ImageList;
struct Font;
}  // namespace plat::gfx

namespace plat::ctl {

using TreeItemHandle = uintptr_t;

namespace tvi {
constexpr TreeItemHandle kRoot = static_cast<TreeItemHandle>(-0x10000);
constexpr TreeItemHandle kFirst = static_cast<TreeItemHandle>(-0x0FFFF);
constexpr TreeItemHandle kLast = static_cast<TreeItemHandle>(-0x0FFFE);
constexpr TreeItemHandle kSort = static_cast<TreeItemHandle>(-0x0FFFD);
}  // namespace tvi
namespace tvif {
constexpr uint32_t kText = 0x01;
constexpr uint32_t kImage = 0x02;
constexpr uint32_t kParam = 0x04;
constexpr uint32_t kState = 0x08;
constexpr uint32_t kHandle = 0x10;
constexpr uint32_t kSelectedImage = 0x20;
constexpr uint32_t kChildren = 0x40;
}  // namespace tvif
namespace tvis {
constexpr uint32_t kSelected = 0x0002;
constexpr uint32_t kCut = 0x0004;
constexpr uint32_t kDropHilited = 0x0008;
constexpr uint32_t kBold = 0x0010;
constexpr uint32_t kExpanded = 0x0020;
constexpr uint32_t kExpandedOnce = 0x0040;
constexpr uint32_t kOverlayMask = 0x0F00;
constexpr uint32_t kStateImageMask = 0xF000;
}  // namespace tvis
namespace tve {
constexpr uint32_t kCollapse = 1;
constexpr uint32_t kExpand = 2;
constexpr uint32_t kToggle = 3;
}  // namespace tve
namespace tvc {
constexpr uint32_t kUnknown = 0;
constexpr uint32_t kByMouse = 1;
constexpr uint32_t kByKeyboard = 2;
}  // namespace tvc
namespace tvgn {
constexpr uint32_t kRoot = 0;
constexpr uint32_t kNext = 1;
constexpr uint32_t kPrevious = 2;
constexpr uint32_t kParent = 3;
constexpr uint32_t kChild = 4;
constexpr uint32_t kFirstVisible = 5;
constexpr uint32_t kNextVisible = 6;
constexpr uint32_t kPreviousVisible = 7;
constexpr uint32_t kDropHilite = 8;
constexpr uint32_t kCaret = 9;
}  // namespace tvgn
namespace tvht {
constexpr uint32_t kNowhere = 0x001;
constexpr uint32_t kOnItemIcon = 0x002;
constexpr uint32_t kOnItemLabel = 0x004;
constexpr uint32_t kOnItemIndent = 0x008;
constexpr uint32_t kOnItemButton = 0x010;
constexpr uint32_t kOnItemRight = 0x020;
constexpr uint32_t kOnItemStateIcon = 0x040;
constexpr uint32_t kOnItem = kOnItemIcon | kOnItemLabel | kOnItemStateIcon;
constexpr uint32_t kAbove = 0x100;
constexpr uint32_t kBelow = 0x200;
constexpr uint32_t kToRight = 0x400;
constexpr uint32_t kToLeft = 0x800;
}  // namespace tvht
namespace tvs {
constexpr uint32_t kHasButtons = 0x0001;
constexpr uint32_t kHasLines = 0x0002;
constexpr uint32_t kLinesAtRoot = 0x0004;
constexpr uint32_t kEditLabels = 0x0008;
constexpr uint32_t kShowSelAlways = 0x0020;
constexpr uint32_t kCheckBoxes = 0x0100;
}  // namespace tvs
namespace tvsil {
constexpr uint32_t kNormal = 0;
constexpr uint32_t kState = 2;
}  // namespace tvsil
namespace tvm {
constexpr uint32_t kInsertItem = 0x1100;   // lparam: const TreeInsert*
constexpr uint32_t kDeleteItem = 0x1101;   // lparam: item (kRoot: all)
constexpr uint32_t kExpand = 0x1102;       // wparam: tve::, lparam: item
constexpr uint32_t kGetItemRect = 0x1104;  // wparam: text only, lparam: TreeItemRect*
constexpr uint32_t kGetCount = 0x1105;
constexpr uint32_t kGetIndent = 0x1106;
constexpr uint32_t kSetIndent = 0x1107;
constexpr uint32_t kGetImageList = 0x1108;
constexpr uint32_t kSetImageList = 0x1109;  // wparam: tvsil::, lparam: gfx::ImageList*
constexpr uint32_t kGetNextItem = 0x110A;   // wparam: tvgn::, lparam: item
constexpr uint32_t kSelectItem = 0x110B;    // wparam: tvgn::kCaret, lparam: item
constexpr uint32_t kGetItem = 0x110C;       // lparam: TreeItem*
constexpr uint32_t kSetItem = 0x110D;       // lparam: const TreeItem*
constexpr uint32_t kEditLabel = 0x110E;     // lparam: item; returns the edit
constexpr uint32_t kGetEditControl = 0x110F;
constexpr uint32_t kGetVisibleCount = 0x1110;
constexpr uint32_t kHitTest = 0x1111;       // lparam: TreeHitTest*
constexpr uint32_t kSortChildren = 0x1113;  // lparam: item
constexpr uint32_t kEnsureVisible = 0x1114;
constexpr uint32_t kEndEditLabelNow = 0x1116;  // wparam: cancel
constexpr uint32_t kSetItemHeight = 0x111B;    // wparam: height (-1: the default); returns the old
constexpr uint32_t kGetItemHeight = 0x111C;
}  // namespace tvm
namespace tvn {
constexpr uint32_t kSelChanging = static_cast<uint32_t>(-401);
constexpr uint32_t kSelChanged = static_cast<uint32_t>(-402);
constexpr uint32_t kGetDispInfo = static_cast<uint32_t>(-403);
constexpr uint32_t kItemExpanding = static_cast<uint32_t>(-405);
constexpr uint32_t kItemExpanded = static_cast<uint32_t>(-406);
constexpr uint32_t kBeginDrag = static_cast<uint32_t>(-407);
constexpr uint32_t kDeleteItem = static_cast<uint32_t>(-409);
constexpr uint32_t kBeginLabelEdit = static_cast<uint32_t>(-410);
constexpr uint32_t kEndLabelEdit = static_cast<uint32_t>(-411);
constexpr uint32_t kKeyDown = static_cast<uint32_t>(-412);
}  // namespace tvn

// An item's fields; mask says which are meant. Getting text copies at most text_max - 1 bytes
// into text; in a notification text points at the item's text (or the edited text).
struct TreeItem {
  uint32_t mask = 0;
  TreeItemHandle item = 0;
  uint32_t state = 0;
  uint32_t state_mask = 0;
  char* text = nullptr;
  int32_t text_max = 0;
  int32_t image = 0;
  int32_t selected_image = 0;
  int32_t children = 0;
  intptr_t param = 0;
};

struct TreeInsert {
  TreeItemHandle parent = tvi::kRoot;
  TreeItemHandle insert_after = tvi::kLast;
  TreeItem item;
};

struct TreeNotify {
  NotifyHeader header;
  uint32_t action = 0;
  TreeItem old_item;
  TreeItem new_item;
  Point drag;
};

struct TreeDispInfo {
  NotifyHeader header;
  TreeItem item;
};

struct TreeHitTest {
  Point pt;
  uint32_t flags = 0;
  TreeItemHandle item = 0;
};

struct TreeItemRect {
  TreeItemHandle item = 0;
  Rect rect;
};

class TreeView : public Control {
 public:
  explicit TreeView(Handle window);
  ~TreeView() override;

  TreeItemHandle insert(const TreeInsert& insert);
  bool remove(TreeItemHandle item);
  bool expand(TreeItemHandle item, uint32_t code, bool by_user);
  bool select(TreeItemHandle item, uint32_t action);
  // Marks the item (0: none) as the drop target and repaints when that changes.
  void set_drop_highlight(TreeItemHandle item);
  TreeItemHandle next(TreeItemHandle item, uint32_t relation) const;
  // The item's last child (kRoot: the last top-level item); 0 when it has none.
  TreeItemHandle last_child(TreeItemHandle item) const;
  // The number of the item's children, and its child at a place among them (0 past the last), so
  // that a caller keeping the children in an order of its own can search them by halves.
  size_t child_count(TreeItemHandle item) const;
  TreeItemHandle child_at(TreeItemHandle item, size_t place) const;
  TreeItemHandle selected() const { return selected_; }
  std::string text(TreeItemHandle item) const;
  // The item's data (its param), as kGetItem gives it; 0 for an unknown item.
  intptr_t param(TreeItemHandle item) const;
  uint32_t state(TreeItemHandle item) const;
  TreeHitTest hit_test(Point p) const;
  // The row's rectangle (text_only: the label's), empty when the item does not show.
  Rect item_rect(TreeItemHandle item, bool text_only) const;
  // Repaints the item's row. While the rows wait to be laid out again (a level was just filled),
  // the whole tree is repainted instead, so the layout is settled once, when it paints.
  void invalidate_item(TreeItemHandle item);
  Handle begin_edit(TreeItemHandle item);
  // Ends label editing; with cancel the parent is told the edit was cancelled.
  bool end_edit(bool cancel);
  Handle edit_window() const { return edit_; }
  size_t count() const;
  // Opens the item's ancestors and scrolls as little as needed to show it.
  bool ensure_visible(TreeItemHandle item);
  int32_t top_row() const {
    settle_layout();
    return top_;
  }
  // The height of every row; -1 (or less than 1) goes back to the height the images and the
  // text rows need. Returns the height before.
  int32_t set_item_height(int32_t height);
  int32_t item_height() const { return row_height(); }
  const RowScroller& scroller() const {
    settle_layout();
    return scroller_;
  }
  // Sideways: the horizontal bar shown while items are wider than the view, and how far the
  // items are moved left.
  const RowScroller& side_scroller() const {
    settle_layout();
    return side_scroller_;
  }
  int32_t scroll_x() const {
    settle_layout();
    return scroll_x_;
  }

 protected:
  LResult on_message(uint32_t message, WParam wparam, LParam lparam) override;
  void paint(gfx::DeviceContext& dc) override;
  int32_t dialog_code() const override;
  void sync_layout() override;

 private:
  struct Node;
  int32_t per_page() const;
  // Brings the bars, the first shown row and the sideways scroll up to date after changes.
  void settle_layout();
  void settle_layout() const { const_cast<TreeView*>(this)->settle_layout(); }
  Node* find(TreeItemHandle item) const;
  // Rows: whether the node shows as a row, its row (-1 when hidden), the node at a row (null past
  // the last) and the rows just after and before a shown node.
  bool shows(const Node& node) const;
  int32_t row_of(const Node& node) const;
  Node* node_at(int32_t row) const;
  Node* next_shown(const Node& node) const;
  Node* previous_shown(const Node& node) const;
  int32_t row_count() const;
  // Keeps the children's places after a change from `from` on.
  static void renumber(Node& parent, size_t from);
  // Adds delta to the row counts of the node and of its ancestors that show it.
  void add_rows(Node& node, int32_t delta);
  void set_expanded(Node& node, bool expanded);
  // The labels' ends: a shown row is counted once its text is measured.
  void label_shows(Node& node);
  void label_hides(Node& node);
  // The shown rows under the node (itself excluded), in order; the walk stops when f says false.
  template <typename F>
  void for_each_shown_below(Node& node, F&& f);
  void remeasure(Node& node);
  int32_t label_end(const Node& node) const;
  void recount_labels(bool forget_widths);
  // The widest label's end before sideways scrolling (0 when nothing shows or cannot be measured).
  int32_t widest_label();
  void unindex(Node& node);
  int32_t row_height() const;
  int32_t content_left(const Node& node) const;
  // Where the label starts (after the images), in client coordinates.
  int32_t label_left(const Node& node) const;
  bool has_button(const Node& node) const;
  void fill(const Node& node, TreeItem& out, uint32_t mask) const;
  LResult notify_tree(uint32_t code, uint32_t action, const Node* old_node, const Node* new_node);
  void erase(Node* node);

  std::unique_ptr<Node> root_;
  std::unordered_map<TreeItemHandle, Node*> items_;
  // How many shown labels end at each x (label_end), and the shown labels not measured yet.
  std::map<int32_t, int32_t> label_ends_;
  std::vector<TreeItemHandle> unmeasured_;
  // What the counted label ends were measured with.
  std::unique_ptr<gfx::Font> measured_font_;
  int32_t measured_indent_ = 0;
  int32_t measured_state_width_ = 0;
  TreeItemHandle next_handle_ = 1;
  TreeItemHandle selected_ = 0;
  // The drop target: the item something is dragged over (TVM_SELECTITEM with TVGN_DROPHILITE),
  // or the one a right click is acting on while the parent hears of the click; 0 otherwise.
  TreeItemHandle drop_highlight_ = 0;
  TreeItemHandle editing_ = 0;
  Handle edit_ = kNullHandle;
  int32_t indent_ = 19;
  int32_t item_height_ = 0;  // set by set_item_height; 0: the default
  int32_t top_ = 0;          // first visible row
  gfx::ImageList* images_ = nullptr;
  gfx::ImageList* state_images_ = nullptr;
  RowScroller scroller_;
  RowScroller side_scroller_;
  int32_t scroll_x_ = 0;
  bool layout_pending_ = false;
};

}  // namespace plat::ctl
