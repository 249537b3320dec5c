/*
 * Shows a tree of items as rows of equal height and tells the parent window about selection,
 * opening, label edits and deletion. The nodes are owned through the children vectors from root_
 * down, while items_ finds them by handle; each node also counts the rows below it, so a row
 * number and a node lead to each other without a walk over the whole tree. Changes to the rows
 * only mark the layout as pending, and settle_layout() brings the scroll bars and offsets up to
 * date before positions are read. Inserting, removing and opening must keep the row counts, the
 * sibling indexes and the label counts in step. The parent may change the tree during a
 * notification, which is why expand(), remove() and end_edit() look their item up again by handle.
 */
#include "platform/ctl/TreeView.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/SystemColors.h"
#include "platform/gfx/TextFormat.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"

namespace plat::ctl {

// An item of the tree. Nodes live on the heap behind unique_ptr, so their addresses hold while the
// vectors around them grow or are sorted; items_ and the parent pointers rely on that.
struct TreeView::Node {
  TreeItemHandle handle = 0;
  // Not owning; null only for the root, and the climbing loops stop at the root.
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  std::string text;
  int32_t image = 0;
  int32_t selected_image = 0;
  uint32_t state = 0;
  int32_t children_count = 0;  // "has children" as the caller said it
  intptr_t param = 0;
  int32_t level = 0;
  // Must match the real place in the parent's vector: row_of(), next_shown() and the sibling
  // lookups use it without a check. renumber() restores it after an insertion, a removal or a
  // sort.
  size_t index = 0;         // place among the parent's children
  // The sum of the children's span(), kept right while the node is closed too. Three children, one
  // of them open with two rows of its own, make 5; the node then spans 6 rows open and 1 closed.
  int32_t rows = 0;         // rows the children show while this node is expanded
  int32_t text_width = -1;  // the label's text as measured; -1 until it is
  // Stored because the indent or the state image may have changed since the label was counted;
  // label_hides() must take out the same number that went in.
  int32_t label_end = 0;    // as counted in label_ends_
  bool counted = false;     // its label end is in label_ends_
  bool unmeasured = false;  // it waits in unmeasured_

  bool expanded() const { return (state & tvis::kExpanded) != 0; }
  // The rows the node takes: itself and, while expanded, its children's.
  int32_t span() const { return 1 + (expanded() ? rows : 0); }
};

namespace {

constexpr int32_t kTextRowHeight = 16;
constexpr int32_t kButtonSize = 9;
constexpr int32_t kLabelPadding = 2;  // each side of the label's text
constexpr int32_t kSideLine = 8;      // pixels a click on the horizontal bar's arrow moves

// The edit of a label edit ends with Enter and Escape.
LResult label_edit_proc(Handle h, uint32_t message, WParam wparam, LParam lparam) {
  // The edit is a child of the tree, so its parent leads back to the control; with another kind of
  // parent the cast gives null and the message takes the usual way.
  Handle tree_window = ui::parent_of(h);
  auto* tree = dynamic_cast<TreeView*>(Control::from_handle(tree_window));
  // Asks a dialog to leave Enter and Escape to the edit instead of using them for its own buttons.
  if (tree && message == ui::msg::kGetDlgCode) return dlgc::kWantAllKeys;
  if (tree && message == ui::msg::kKeyDown &&
      (wparam == ui::vk::kReturn || wparam == ui::vk::kEscape)) {
    // end_edit() destroys this very window, so nothing may use h after it.
    tree->end_edit(wparam == ui::vk::kEscape);
    return 0;
  }
  // The characters that belong to the two keys are dropped as well, so that the edit does not take
  // them as typed text.
  if (tree && message == ui::msg::kChar && (wparam == '\r' || wparam == 0x1B)) return 0;
  return Control::proc(h, message, wparam, lparam);
}

}  // namespace

TreeView::TreeView(Handle window)
    : Control(window),
      root_(std::make_unique<Node>()),
      scroller_(window),
      side_scroller_(window, true, kSideLine) {
  scroller_.pair_with(&side_scroller_);
  side_scroller_.pair_with(&scroller_);
  root_->handle = tvi::kRoot;
  // One above the top, so that insert(), which adds 1 to the parent's level, gives top-level items
  // level 0.
  root_->level = -1;
  // The root counts as open, and expand() refuses to touch it; its rows are therefore the row
  // count of the whole tree.
  root_->state = tvis::kExpanded;
}

TreeView::~TreeView() = default;

int32_t TreeView::per_page() const {
  // Whole rows only, and at least one, so that paging still has a size when the view is lower than
  // a row.
  return std::max(scroller_.view_rect().height() / row_height(), 1);
}

void TreeView::sync_layout() {
  // Filling or emptying a folder changes the rows once per item: the bars and the widest label
  // are settled once, when the tree paints, takes a message or is asked where its rows are.
  layout_pending_ = true;
}

void TreeView::settle_layout() {
  if (!layout_pending_) return;
  // Cleared before the work, so that a change reported while the bars are being updated stays
  // pending and is not lost.
  layout_pending_ = false;
  const int32_t rows = row_count();
  const int32_t widest = widest_label();
  // Each bar takes room from the other's view: settle the rows, then the width, then the rows
  // again in what the horizontal bar left.
  top_ = scroller_.update(rows, per_page(), top_);
  scroll_x_ = side_scroller_.update(widest, scroller_.view_rect().width(), scroll_x_);
  top_ = scroller_.update(rows, per_page(), top_);
}

// ---------------------------------------------------------------------------------------------
// Rows

int32_t TreeView::row_count() const { return root_->rows; }

// Whether the node has a row at all, scrolled into view or not. Only its ancestors count: a closed
// node shows, its children do not.
bool TreeView::shows(const Node& node) const {
  if (&node == root_.get()) return false;
  for (const Node* p = node.parent; p && p != root_.get(); p = p->parent) {
    if (!p->expanded()) return false;
  }
  return true;
}

int32_t TreeView::row_of(const Node& node) const {
  if (!shows(node)) return -1;
  // Starts at -1 because each level adds 1: for the node itself at first, then for each ancestor's
  // own row. With A open over x and y, followed by B, y gets -1 + 1 + 1 (x) + 1 (A) = 2, and B
  // gets -1 + 1 + 3 (A's span) = 3.
  int32_t row = -1;
  for (const Node* n = &node; n != root_.get(); n = n->parent) {
    row += 1;
    const auto& siblings = n->parent->children;
    for (size_t i = 0; i < n->index; ++i) row += siblings[i]->span();
  }
  return row;
}

// The reverse of row_of(): whole spans are skipped until the row falls inside one, then the search
// goes on among that node's children. For row 2 with A open over x and y, A spans 3, so the search
// enters A with row 1, passes x with row 0 left and returns y.
TreeView::Node* TreeView::node_at(int32_t row) const {
  if (row < 0 || row >= row_count()) return nullptr;
  Node* n = root_.get();
  for (;;) {
    Node* into = nullptr;
    for (auto& c : n->children) {
      if (row == 0) return c.get();
      const int32_t span = c->span();
      if (row < span) {
        into = c.get();
        // The row of the node that is entered.
        row -= 1;
        break;
      }
      row -= span;
    }
    // Reached only if the stored row counts disagree with the children; without it the loop would
    // have no node to go on with.
    if (!into) return nullptr;
    n = into;
  }
}

// The row below: the first child of an open node, else the next sibling, else the next sibling of
// the nearest ancestor that has one. The node must itself be shown. paint() steps with this, so
// drawing does not search from the root for each row.
TreeView::Node* TreeView::next_shown(const Node& node) const {
  if (node.expanded() && !node.children.empty()) return node.children.front().get();
  for (const Node* n = &node; n != root_.get(); n = n->parent) {
    const auto& siblings = n->parent->children;
    if (n->index + 1 < siblings.size()) return siblings[n->index + 1].get();
  }
  return nullptr;
}

// The row above. A first child has its parent there, and the first top-level item has nothing;
// otherwise it is the last open descendant of the sibling before, found by going down the last
// children.
TreeView::Node* TreeView::previous_shown(const Node& node) const {
  if (node.index == 0) return node.parent != root_.get() ? node.parent : nullptr;
  Node* n = node.parent->children[node.index - 1].get();
  while (n->expanded() && !n->children.empty()) n = n->children.back().get();
  return n;
}

// Places before `from` did not move, so their indexes still hold.
void TreeView::renumber(Node& parent, size_t from) {
  for (size_t i = from; i < parent.children.size(); ++i) parent.children[i]->index = i;
}

// Adds to the node's own count and then climbs while each node is open. A closed node spans one
// row whatever it holds, so the counts above it must stay: an item put into a closed folder
// changes the folder's count alone. A removal passes a negative delta.
void TreeView::add_rows(Node& node, int32_t delta) {
  node.rows += delta;
  for (Node* n = &node; n != root_.get() && n->expanded(); n = n->parent) n->parent->rows += delta;
}

// Visits the shown rows below the node, each parent before its children. The node itself is not
// asked whether it is open; callers see to that. The visitor must not add or remove children while
// the walk runs.
template <typename F>
void TreeView::for_each_shown_below(Node& node, F&& f) {
  for (auto& c : node.children) {
    f(*c);
    if (c->expanded()) for_each_shown_below(*c, f);
  }
}

// Opens or closes without telling the parent window, and keeps the ancestors' row counts and the
// label counts right. tvis::kExpanded on an existing item is to be changed through here only.
void TreeView::set_expanded(Node& node, bool expanded) {
  // Opening an open node again would add its rows to the ancestors a second time.
  if (node.expanded() == expanded) return;
  // Under a closed ancestor the rows below are not shown either way, so their labels stay out of
  // the count.
  const bool showing = &node == root_.get() || shows(node);
  if (!expanded) {
    if (showing) for_each_shown_below(node, [&](Node& n) { label_hides(n); });
    // The rows leave while the node still counts them.
    for (Node* n = &node; n != root_.get() && n->expanded(); n = n->parent)
      n->parent->rows -= node.rows;
    node.state &= ~tvis::kExpanded;
    return;
  }
  // Set before the climb, because the loop tests the node itself first; otherwise no ancestor
  // would gain the rows. Opening a node of 5 rows in an open parent adds 5 to the parent and to
  // each open level above, up to the root.
  node.state |= tvis::kExpanded;
  for (Node* n = &node; n != root_.get() && n->expanded(); n = n->parent)
    n->parent->rows += node.rows;
  if (showing) for_each_shown_below(node, [&](Node& n) { label_shows(n); });
}

// ---------------------------------------------------------------------------------------------
// The widest label

int32_t TreeView::label_end(const Node& node) const {
  // Only the parts that differ from row to row: at level 2 with an indent of 20 and a text of 50
  // pixels the end is 90, or 106 with a state image 16 wide. widest_label() adds once what the
  // rows have in common.
  int32_t end = node.level * indent_ + node.text_width;
  if (state_images_ && (node.state & tvis::kStateImageMask)) end += state_images_->image_size().cx;
  return end;
}

// Enters a label that has come to show, or queues it until its width is known. A second call for
// the same node does nothing, so the counts cannot double.
void TreeView::label_shows(Node& node) {
  if (node.counted || node.unmeasured) return;
  if (node.text_width < 0) {
    node.unmeasured = true;
    unmeasured_.push_back(node.handle);
    return;
  }
  node.label_end = label_end(node);
  // The map holds how many shown labels end at each place; its last key is the widest.
  ++label_ends_[node.label_end];
  node.counted = true;
}

void TreeView::label_hides(Node& node) {
  node.unmeasured = false;  // its entry in unmeasured_ is passed over
  if (!node.counted) return;
  auto at = label_ends_.find(node.label_end);
  // A count that falls to zero takes its key along, else the last key would go on naming a width
  // no label has.
  if (at != label_ends_.end() && --at->second == 0) label_ends_.erase(at);
  node.counted = false;
}

// For a changed text or weight. The label leaves the count first, under its old end; without a
// width it then goes to the queue and is measured when the layout is next settled.
void TreeView::remeasure(Node& node) {
  label_hides(node);
  node.text_width = -1;
  if (shows(node)) label_shows(node);
}

// Starts the label counts afresh. The flags are cleared over the whole tree, closed parts
// included, since a flag left set would make label_shows() skip that node later. Text widths
// survive a changed indent but not a changed font.
void TreeView::recount_labels(bool forget_widths) {
  label_ends_.clear();
  unmeasured_.clear();
  std::function<void(Node&)> reset = [&](Node& n) {
    for (auto& c : n.children) {
      c->counted = false;
      c->unmeasured = false;
      if (forget_widths) c->text_width = -1;
      reset(*c);
    }
  };
  reset(*root_);
  for_each_shown_below(*root_, [&](Node& n) { label_shows(n); });
}

// The width of the content for the horizontal bar. Only queued labels are measured, so a tree with
// no changed labels costs one look at the end of the map.
int32_t TreeView::widest_label() {
  if (row_count() == 0) return 0;
  const gfx::Font normal = font();
  const int32_t state_width = state_images_ ? state_images_->image_size().cx : 0;
  // A new font voids the measured widths; a new indent or state image width, below, only shifts
  // the ends. Comparing here spares the messages that set them from starting a recount.
  if (!measured_font_ || *measured_font_ != normal) {
    measured_font_ = std::make_unique<gfx::Font>(normal);
    measured_indent_ = indent_;
    measured_state_width_ = state_width;
    recount_labels(true);
  } else if (measured_indent_ != indent_ || measured_state_width_ != state_width) {
    measured_indent_ = indent_;
    measured_state_width_ = state_width;
    recount_labels(false);
  }
  if (!unmeasured_.empty()) {
    auto dc = ui::client_dc(handle());
    // Without a device context the queue is left as it is, for a later call.
    if (!dc) return 0;
    gfx::Font bold = normal;
    bold.weight = gfx::font_weight::Bold;
    bool bold_selected = false;
    dc->select_font(normal);
    // The list's room is kept for the next labels that show.
    std::vector<TreeItemHandle> pending;
    // Taken out of the member first, because label_shows() may add to unmeasured_ while this list
    // is being walked.
    pending.swap(unmeasured_);
    for (TreeItemHandle h : pending) {
      Node* node = find(h);
      // Passes over items that were removed or hidden since they were queued. An item hidden and
      // shown again is in the list twice; the first entry clears the flag, so it is measured once.
      if (!node || !node->unmeasured) continue;
      const bool is_bold = (node->state & tvis::kBold) != 0;
      // The font is selected only when the weight changes from one label to the next.
      if (is_bold != bold_selected) {
        dc->select_font(is_bold ? bold : normal);
        bold_selected = is_bold;
      }
      // Cleared before label_shows(), which turns away a node that still waits.
      node->unmeasured = false;
      node->text_width = dc->text_extent(node->text).cx;
      label_shows(*node);
    }
    if (unmeasured_.empty()) {
      pending.clear();
      unmeasured_.swap(pending);
    }
  }
  if (label_ends_.empty()) return 0;
  int32_t before = (style() & tvs::kLinesAtRoot) ? indent_ : 0;
  if (images_) before += images_->image_size().cx + 1;
  // With lines at the root, an indent of 20, images 16 wide and a largest end of 90, the width is
  // 20 + 17 + 90 + 4 = 131.
  return before + label_ends_.rbegin()->first + 2 * kLabelPadding;
}

bool TreeView::ensure_visible(TreeItemHandle item) {
  Node* node = find(item);
  if (!node || node == root_.get()) return false;
  // Opens from the nearest ancestor upward. Each opening may be refused by the parent, in which
  // case the item still has no row below.
  for (Node* p = node->parent; p && p != root_.get(); p = p->parent) {
    if (!(p->state & tvis::kExpanded)) expand(p->handle, tve::kExpand, false);
  }
  // The openings may have changed the row count, and with it the bars and top_, from which the new
  // offset is worked out.
  settle_layout();
  const int32_t row = row_of(*node);
  if (row < 0) return false;  // an ancestor refused to open
  int32_t top = scroller_.revealing(row, top_);
  if (top != top_) {
    top_ = top;
    invalidate();
  }
  return true;
}

int32_t TreeView::dialog_code() const { return dlgc::kWantArrows | dlgc::kWantChars; }

TreeView::Node* TreeView::find(TreeItemHandle item) const {
  // The root is not in items_, so count() leaves it out; handle 0 stands for no item.
  if (item == tvi::kRoot || item == 0) return item == tvi::kRoot ? root_.get() : nullptr;
  auto at = items_.find(item);
  return at != items_.end() ? at->second : nullptr;
}

size_t TreeView::count() const { return items_.size(); }

// Takes the node and everything below it out of items_. Must run before the nodes are freed, as it
// walks them and items_ holds plain pointers.
void TreeView::unindex(Node& node) {
  for (auto& c : node.children) unindex(*c);
  items_.erase(node.handle);
}

int32_t TreeView::set_item_height(int32_t height) {
  const int32_t before = row_height();
  // A height below 1 goes back to the automatic one, which follows the text and the images.
  item_height_ = height >= 1 ? height : 0;
  if (row_height() != before) invalidate();
  return before;
}

int32_t TreeView::row_height() const {
  if (item_height_ > 0) return item_height_;
  int32_t h = kTextRowHeight;
  if (images_) h = std::max(h, images_->image_size().cy);
  if (state_images_) h = std::max(h, state_images_->image_size().cy);
  return h;
}

int32_t TreeView::content_left(const Node& node) const {
  // With lines at the root even the top level has a column before it. Level 1 then starts at 2 *
  // 20 = 40 for an indent of 20, or at 30 when scrolled by 10 pixels.
  int32_t columns = node.level + ((style() & tvs::kLinesAtRoot) ? 1 : 0);
  return columns * indent_ - scroll_x_;
}

// The steps must match those in paint() and hit_test(): the state image only for items that have
// one, then the image and one pixel of gap.
int32_t TreeView::label_left(const Node& node) const {
  int32_t x = content_left(node);
  if (state_images_ && (node.state & tvis::kStateImageMask)) x += state_images_->image_size().cx;
  if (images_) x += images_->image_size().cx + 1;
  return x;
}

bool TreeView::has_button(const Node& node) const {
  if (!(style() & tvs::kHasButtons)) return false;
  // Without lines at the root there is no column before a top-level item to put a button in.
  if (node.level == 0 && !(style() & tvs::kLinesAtRoot)) return false;
  // A count given by the caller brings the button before there are children, so that the parent
  // can add them when it hears kItemExpanding.
  return !node.children.empty() || node.children_count != 0;
}

// Writes the fields whatever the mask says; the mask is just passed along. That includes the text
// pointer, so a caller with its own buffer must save it first.
void TreeView::fill(const Node& node, TreeItem& out, uint32_t mask) const {
  out.mask = mask;
  out.item = node.handle;
  out.state = node.state;
  out.state_mask = 0xFFFF;
  out.image = node.image;
  out.selected_image = node.selected_image;
  out.children = node.children_count != 0 ? node.children_count : (node.children.empty() ? 0 : 1);
  out.param = node.param;
  // Notifications point at the item's own text, which lives while the tree does.
  out.text = const_cast<char*>(node.text.c_str());
  out.text_max = static_cast<int32_t>(node.text.size()) + 1;
}

// Either node may be null, for which the item keeps its default values. The parent's answer comes
// back unchanged; for the "changing" and "expanding" codes a non-zero answer refuses the step.
LResult TreeView::notify_tree(uint32_t code, uint32_t action, const Node* old_node,
                              const Node* new_node) {
  TreeNotify n;
  n.header.code = code;
  n.action = action;
  if (old_node)
    fill(*old_node, n.old_item, tvif::kHandle | tvif::kState | tvif::kParam | tvif::kText);
  if (new_node)
    fill(*new_node, n.new_item, tvif::kHandle | tvif::kState | tvif::kParam | tvif::kText);
  return notify_parent(n.header);
}

TreeItemHandle TreeView::insert(const TreeInsert& ins) {
  Node* parent = find(ins.parent == 0 ? tvi::kRoot : ins.parent);
  if (!parent) return 0;
  auto node = std::make_unique<Node>();
  // Handles rise and are not given out again when an item goes, so an old handle finds nothing
  // instead of a newer item.
  node->handle = next_handle_++;
  node->parent = parent;
  node->level = parent->level + 1;
  const TreeItem& it = ins.item;
  if (it.mask & tvif::kText) node->text = it.text ? it.text : "";
  if (it.mask & tvif::kImage) node->image = it.image;
  if (it.mask & tvif::kSelectedImage) node->selected_image = it.selected_image;
  // The selected bit is masked out because select() must keep selected_ and the bit together. The
  // expanded bit may come in: a new node has no rows yet, so no ancestor's count is wrong.
  if (it.mask & tvif::kState) node->state = it.state & it.state_mask & ~tvis::kSelected;
  if (it.mask & tvif::kChildren) node->children_count = it.children;
  if (it.mask & tvif::kParam) node->param = it.param;
  auto& list = parent->children;
  auto at = list.end();
  if (ins.insert_after == tvi::kFirst) {
    at = list.begin();
  } else if (ins.insert_after == tvi::kSort) {
    // Goes before the first sibling with a greater text, ignoring case: "b" among "a", "B", "c"
    // lands before "c", after its equal. This needs siblings that are already in order.
    at = std::find_if(list.begin(), list.end(), [&](const auto& c) {
      return std::lexicographical_compare(node->text.begin(), node->text.end(), c->text.begin(),
                                          c->text.end(), [](char a, char b) {
                                            return std::tolower(static_cast<unsigned char>(a)) <
                                                   std::tolower(static_cast<unsigned char>(b));
                                          });
    });
  } else if (ins.insert_after != tvi::kLast) {
    // After a sibling; an item of another parent, or none, puts the new one last.
    const Node* after = find(ins.insert_after);
    if (after && after->parent == parent)
      at = list.begin() + static_cast<std::ptrdiff_t>(after->index) + 1;
  }
  TreeItemHandle h = node->handle;
  // Taken before the pointer is moved into the list; the node itself stays where it is.
  Node& added = *node;
  items_.emplace(h, node.get());
  // Worked out before the insertion, which makes the iterator invalid.
  const size_t place = static_cast<size_t>(at - list.begin());
  list.insert(at, std::move(node));
  renumber(*parent, place);
  // Must come after the node is linked and before shown labels are counted, so that rows and
  // children agree when the layout is settled.
  add_rows(*parent, 1);
  const bool shown = shows(added);
  if (shown) label_shows(added);
  // An item filled into a closed folder changes no row on the screen, unless it is the first
  // child of a parent that is shown (whose button it may bring). Filling a level of thousands
  // before it opens then repaints once, not once an item.
  if (shown || (parent->children.size() == 1 && parent != root_.get() && shows(*parent))) {
    invalidate();
  } else {
    sync_layout();
  }
  return h;
}

// Announces the deletion of a whole branch, children before their parent, and frees nothing;
// remove() does that afterwards. The item can still be found while kDeleteItem is sent, so the
// parent can use its param to let go of its own data.
void TreeView::erase(Node* node) {
  for (auto& c : node->children) erase(c.get());
  // The selection is dropped without kSelChanging or kSelChanged.
  if (node->handle == selected_) selected_ = 0;
  if (node->handle == editing_) end_edit(true);
  notify_tree(tvn::kDeleteItem, 0, node, nullptr);
}

// Deletes an item with all below it; the root's handle empties the tree and leaves the root itself
// in place.
bool TreeView::remove(TreeItemHandle item) {
  Node* node = find(item);
  if (!node) return false;
  if (node == root_.get()) {
    for (auto& c : root_->children) erase(c.get());
    items_.clear();
    label_ends_.clear();
    unmeasured_.clear();
    // Counts, queue and index are reset as a whole here, with no need to take out each item.
    root_->rows = 0;
    root_->children.clear();
  } else {
    erase(node);
    // The parent may have changed the tree while it heard of the deletions.
    node = find(item);
    if (!node) return false;
    // Done while the node is still linked, because shows() climbs through its parents and the walk
    // needs its children.
    if (shows(*node)) {
      label_hides(*node);
      if (node->expanded()) for_each_shown_below(*node, [&](Node& n) { label_hides(n); });
    }
    Node& parent = *node->parent;
    // The span covers the item and its open rows: an open folder showing 4 rows takes 5 away. It
    // has to be read before the node is freed.
    add_rows(parent, -node->span());
    unindex(*node);
    const size_t place = node->index;
    parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(place));
    renumber(parent, place);
  }
  invalidate();
  return true;
}

// Opens, closes or toggles with the notifications around it. Returns false when there is nothing
// to do or the parent refuses.
bool TreeView::expand(TreeItemHandle item, uint32_t code, bool by_user) {
  Node* node = find(item);
  if (!node || node == root_.get()) return false;
  bool expanded = (node->state & tvis::kExpanded) != 0;
  uint32_t action = code & 3;
  if (action == tve::kToggle) action = expanded ? tve::kCollapse : tve::kExpand;
  // Already in the wanted state. An action other than expand or toggle counts as collapse.
  if ((action == tve::kExpand) == expanded) return false;
  // With neither children nor a promise of them there is nothing to open; a promised child lets
  // the parent fill the item during kItemExpanding.
  if (action == tve::kExpand && node->children.empty() && node->children_count == 0) return false;
  // By message the parent hears of it only the first time, as the system's tree does.
  bool tell = by_user || !(node->state & tvis::kExpandedOnce);
  if (tell && notify_tree(tvn::kItemExpanding, action, nullptr, node) != 0) return false;
  node = find(item);  // the parent may have changed the tree meanwhile
  if (!node) return false;
  if (action == tve::kExpand) {
    set_expanded(*node, true);
    node->state |= tvis::kExpandedOnce;
  } else {
    set_expanded(*node, false);
    // A collapsed item's selected descendant gives the selection to the item.
    for (Node* p = find(selected_); p; p = p->parent) {
      if (p->parent == node) {
        select(node->handle, tvc::kUnknown);
        break;
      }
    }
  }
  if (tell) notify_tree(tvn::kItemExpanded, action, nullptr, node);
  invalidate();
  return true;
}

// Moves the selection; handle 0 clears it. Choosing the selected item again succeeds without
// notifications.
bool TreeView::select(TreeItemHandle item, uint32_t action) {
  Node* node = item ? find(item) : nullptr;
  if (item && (!node || node == root_.get())) return false;
  if (item == selected_) return true;
  Node* old = find(selected_);
  // Asked before anything is changed, so a refusal needs nothing put back.
  if (notify_tree(tvn::kSelChanging, action, old, node) != 0) return false;
  if (old) old->state &= ~tvis::kSelected;
  if (node) {
    node->state |= tvis::kSelected;
    // Its ancestors open so that it shows.
    // From the top down, so that each one's rows reach the ancestors that show them.
    std::vector<Node*> closed;
    // Unlike expand(), this opens the ancestors without asking the parent window. Those already
    // open are left alone by set_expanded().
    for (Node* p = node->parent; p && p != root_.get(); p = p->parent) closed.push_back(p);
    for (auto p = closed.rbegin(); p != closed.rend(); ++p) {
      set_expanded(**p, true);
      (*p)->state |= tvis::kExpandedOnce;
    }
  }
  // Stored before kSelChanged, so that a parent asking for the caret item then gets the new one.
  selected_ = item;
  notify_tree(tvn::kSelChanged, action, old, node);
  invalidate();
  // Last, and by handle: the parent may have removed the item while it heard of the change.
  if (node) ensure_visible(item);
  return true;
}

void TreeView::set_drop_highlight(TreeItemHandle item) {
  if (item == drop_highlight_) return;
  drop_highlight_ = item;
  invalidate();
}

// Answers 0 when there is no such item.
TreeItemHandle TreeView::next(TreeItemHandle item, uint32_t relation) const {
  if (relation == tvgn::kRoot) return root_->children.empty() ? 0 : root_->children.front()->handle;
  if (relation == tvgn::kCaret) return selected_;
  // The highlighted item may have been removed since it was set, so the handle is looked up before
  // it is given out.
  if (relation == tvgn::kDropHilite) return find(drop_highlight_) ? drop_highlight_ : 0;
  if (relation == tvgn::kFirstVisible) {
    // top_ may be out of date until pending changes to the rows are settled.
    settle_layout();
    const Node* first = node_at(top_);
    return first ? first->handle : 0;
  }
  Node* node = find(item);
  if (!node) return 0;
  switch (relation) {
    case tvgn::kChild:
      return node->children.empty() ? 0 : node->children.front()->handle;
    case tvgn::kParent:
      // The root's handle is not given out; a top-level item answers that it has no parent.
      return node->parent && node->parent != root_.get() ? node->parent->handle : 0;
    case tvgn::kNext:
    case tvgn::kPrevious: {
      if (!node->parent) return 0;
      auto& list = node->parent->children;
      if (relation == tvgn::kNext)
        return node->index + 1 < list.size() ? list[node->index + 1]->handle : 0;
      return node->index > 0 ? list[node->index - 1]->handle : 0;
    }
    case tvgn::kNextVisible:
    case tvgn::kPreviousVisible: {
      if (!shows(*node)) return 0;
      const Node* other =
          relation == tvgn::kNextVisible ? next_shown(*node) : previous_shown(*node);
      return other ? other->handle : 0;
    }
    default:
      return 0;
  }
}

TreeItemHandle TreeView::last_child(TreeItemHandle item) const {
  const Node* node = find(item);
  return node && !node->children.empty() ? node->children.back()->handle : 0;
}

size_t TreeView::child_count(TreeItemHandle item) const {
  const Node* node = find(item);
  return node ? node->children.size() : 0;
}

TreeItemHandle TreeView::child_at(TreeItemHandle item, size_t place) const {
  const Node* node = find(item);
  return node && place < node->children.size() ? node->children[place]->handle : 0;
}

std::string TreeView::text(TreeItemHandle item) const {
  Node* node = find(item);
  return node ? node->text : std::string();
}

intptr_t TreeView::param(TreeItemHandle item) const {
  Node* node = find(item);
  return node && node != root_.get() ? node->param : 0;
}

uint32_t TreeView::state(TreeItemHandle item) const {
  Node* node = find(item);
  return node ? node->state : 0;
}

// Empty for an item that has no row or lies above the first shown one. An item below the view
// still gets its rectangle, past the bottom: row 7 with top_ 5 and rows of 16 runs from 32 to 48.
Rect TreeView::item_rect(TreeItemHandle item, bool text_only) const {
  settle_layout();
  const Node* node = find(item);
  const int32_t row = node ? row_of(*node) : -1;
  if (row < 0 || row < top_) return {};
  int32_t h = row_height();
  Rect c = scroller_.view_rect();
  int32_t y = (row - top_) * h;
  if (!text_only) return {c.left, y, c.right, y + h};
  int32_t x = label_left(*node);
  auto dc = ui::client_dc(handle());
  dc->select_font(font());
  int32_t w = dc->text_extent(node->text).cx + 2 * kLabelPadding;
  return {x, y, x + w, y + h};
}

void TreeView::invalidate_item(TreeItemHandle item) {
  // With changes pending, rows may be about to move, so one row's rectangle would not cover what
  // has to be drawn.
  if (layout_pending_) {
    invalidate();
    return;
  }
  const Rect row = item_rect(item, false);
  if (row.width() > 0) ui::invalidate_rect(handle(), &row, true);
}

TreeHitTest TreeView::hit_test(Point p) const {
  settle_layout();
  TreeHitTest r;
  r.pt = p;
  Rect c = scroller_.view_rect();
  // Outside the view the flags can combine, as above and to the left, and no item is given.
  if (p.y < c.top) r.flags |= tvht::kAbove;
  if (p.y >= c.bottom) r.flags |= tvht::kBelow;
  if (p.x < c.left) r.flags |= tvht::kToLeft;
  if (p.x >= c.right) r.flags |= tvht::kToRight;
  if (r.flags) return r;
  // With top_ 5 and rows of 16, y = 40 is row 5 + 2 = 7.
  const Node* at = node_at(top_ + p.y / row_height());
  if (!at) {
    r.flags = tvht::kNowhere;
    return r;
  }
  const Node& node = *at;
  r.item = node.handle;
  int32_t left = content_left(node);
  if (p.x < left) {
    // The column just before the content holds the button.
    r.flags = p.x >= left - indent_ && has_button(node) ? tvht::kOnItemButton : tvht::kOnItemIndent;
    return r;
  }
  int32_t x = left;
  // From here x moves right past the parts in the order in which paint() draws them; the first
  // part that ends beyond the point is the one hit.
  if (state_images_ && (node.state & tvis::kStateImageMask)) {
    x += state_images_->image_size().cx;
    if (p.x < x) {
      r.flags = tvht::kOnItemStateIcon;
      return r;
    }
  }
  if (images_) {
    x += images_->image_size().cx + 1;
    if (p.x < x) {
      r.flags = tvht::kOnItemIcon;
      return r;
    }
  }
  Rect label = item_rect(node.handle, true);
  // The point is already known to be right of the images, so only the label's right end matters.
  r.flags = p.x < label.right ? tvht::kOnItemLabel : tvht::kOnItemRight;
  return r;
}

Handle TreeView::begin_edit(TreeItemHandle item) {
  // An edit still open is ended first and its text offered to the parent, not thrown away.
  if (edit_) end_edit(false);
  Node* node = find(item);
  if (!node || node == root_.get()) return kNullHandle;
  TreeDispInfo info;
  info.header.code = tvn::kBeginLabelEdit;
  fill(*node, info.item, tvif::kHandle | tvif::kState | tvif::kParam | tvif::kText);
  if (notify_parent(info.header) != 0) return kNullHandle;  // the parent refuses
  select(item, tvc::kUnknown);
  // Read after select(), which may scroll the item to another row.
  Rect r = item_rect(item, true);
  ui::WindowSpec window_spec;
  window_spec.class_name = "Edit";
  window_spec.text = node->text;
  window_spec.style = ui::ws::kChild | ui::ws::kVisible | ui::ws::kBorder | es::kAutoHScroll;
  // Leaves 40 pixels to type in beyond the label, and makes the edit at least 80 wide: a label of
  // 30 gets 80, one of 60 gets 100.
  window_spec.rect = Rect{r.left, r.top, std::max(r.right + 40, r.left + 80), r.bottom};
  window_spec.parent = handle();
  edit_ = ui::create_window(std::move(window_spec));
  if (!edit_) return kNullHandle;
  // Routes the edit's messages through label_edit_proc, which is what makes Enter and Escape end
  // it.
  ui::set_window_proc(edit_, &label_edit_proc);
  ui::send_message(edit_, ui::msg::kSetFont, ui::send_message(handle(), ui::msg::kGetFont, 0, 0),
                   0);
  editing_ = item;
  ui::set_focus(edit_);
  ui::send_message(edit_, em::kSetSel, 0, -1);
  return edit_;
}

// Closes the label edit and returns whether the new text was taken. The parent decides: the item
// changes only when the edit was not cancelled and the parent answers non-zero.
bool TreeView::end_edit(bool cancel) {
  if (!edit_) return false;
  Handle edit = edit_;
  TreeItemHandle item = editing_;
  // The text has to be read while the window still exists.
  std::string typed = ui::window_text(edit);
  edit_ = kNullHandle;  // kKillFocus from destroying the edit must not end it twice
  editing_ = 0;
  bool accepted = false;
  if (Node* node = find(item)) {
    TreeDispInfo info;
    info.header.code = tvn::kEndLabelEdit;
    fill(*node, info.item, tvif::kHandle | tvif::kParam | tvif::kText);
    // A null text is how the parent learns that the edit was cancelled.
    info.item.text = cancel ? nullptr : typed.data();
    info.item.text_max = cancel ? 0 : static_cast<int32_t>(typed.size()) + 1;
    LResult answer = notify_parent(info.header);
    // The parent may have removed the item while it was asked.
    node = find(item);
    if (!cancel && answer != 0 && node) {
      node->text = typed;
      remeasure(*node);
      accepted = true;
    }
  }
  // The focus returns to the tree only if the edit had it; when the edit ends because the focus
  // went elsewhere, it must stay there.
  if (ui::focus_window() == edit) ui::set_focus(handle());
  ui::destroy_window(edit);
  invalidate();
  return accepted;
}

LResult TreeView::on_message(uint32_t message, WParam wparam, LParam lparam) {
  // Handlers use top_, scroll_x_ and the view, so changes left pending are settled before the
  // message is handled.
  settle_layout();
  switch (message) {
    case tvm::kInsertItem:
      return lparam ? static_cast<LResult>(insert(*reinterpret_cast<const TreeInsert*>(lparam)))
                    : 0;
    case tvm::kDeleteItem:
      return remove(static_cast<TreeItemHandle>(lparam == 0 ? tvi::kRoot : lparam)) ? 1 : 0;
    case tvm::kExpand:
      return expand(static_cast<TreeItemHandle>(lparam), static_cast<uint32_t>(wparam), false) ? 1
                                                                                               : 0;
    case tvm::kGetItemRect: {
      auto* r = reinterpret_cast<TreeItemRect*>(lparam);
      if (!r) return 0;
      r->rect = item_rect(r->item, wparam != 0);
      return r->rect.width() > 0 ? 1 : 0;
    }
    case tvm::kGetCount:
      return static_cast<LResult>(count());
    case tvm::kGetIndent:
      return indent_;
    case tvm::kSetIndent:
      // The labels need no recount here: widest_label() notices the new indent by itself.
      indent_ = std::max<int32_t>(static_cast<int32_t>(wparam), 4);
      invalidate();
      return 0;
    case tvm::kGetImageList:
      return reinterpret_cast<LResult>(wparam == tvsil::kState ? state_images_ : images_);
    case tvm::kSetImageList: {
      // A reference to the member, so the same lines replace either list. The old list is handed
      // back, not freed.
      gfx::ImageList*& slot = wparam == tvsil::kState ? state_images_ : images_;
      gfx::ImageList* old = slot;
      slot = reinterpret_cast<gfx::ImageList*>(lparam);
      invalidate();
      return reinterpret_cast<LResult>(old);
    }
    case tvm::kGetNextItem:
      return static_cast<LResult>(
          next(static_cast<TreeItemHandle>(lparam), static_cast<uint32_t>(wparam)));
    case tvm::kSelectItem:
      if (wparam == tvgn::kFirstVisible) {
        // The item becomes the first shown row, as far as the last page allows.
        if (!ensure_visible(static_cast<TreeItemHandle>(lparam))) return 0;
        Node* node = find(static_cast<TreeItemHandle>(lparam));
        top_ = node ? row_of(*node) : row_count();
        invalidate();
        return 1;
      }
      if (wparam == tvgn::kDropHilite) {
        // The item something is dragged over (0: none) is drawn as a selected row.
        const auto item = static_cast<TreeItemHandle>(lparam);
        if (item != 0 && !find(item)) return 0;
        set_drop_highlight(item);
        return 1;
      }
      if (wparam != tvgn::kCaret) return 0;
      return select(static_cast<TreeItemHandle>(lparam), tvc::kUnknown) ? 1 : 0;
    case tvm::kGetItem: {
      auto* out = reinterpret_cast<TreeItem*>(lparam);
      Node* node = out ? find(out->item) : nullptr;
      if (!node || node == root_.get()) return 0;
      // fill() points the text at the item's own string; the caller's buffer and size are kept
      // here and put back after it.
      char* buffer = out->text;
      int32_t max = out->text_max;
      uint32_t mask = out->mask;
      fill(*node, *out, mask);
      out->text = buffer;
      out->text_max = max;
      if ((mask & tvif::kText) && buffer && max > 0) {
        // One place is kept for the ending zero: "folder" in a buffer of 4 becomes "fol".
        size_t n = std::min(node->text.size(), static_cast<size_t>(max - 1));
        std::memcpy(buffer, node->text.data(), n);
        buffer[n] = '\0';
      }
      return 1;
    }
    case tvm::kSetItem: {
      const auto* in = reinterpret_cast<const TreeItem*>(lparam);
      Node* node = in ? find(in->item) : nullptr;
      if (!node || node == root_.get()) return 0;
      const uint32_t old_state = node->state;
      // Compared before the text is overwritten, so that setting the same text again does not cost
      // a new measurement.
      const bool new_text = (in->mask & tvif::kText) && node->text != (in->text ? in->text : "");
      if (in->mask & tvif::kText) node->text = in->text ? in->text : "";
      if (in->mask & tvif::kImage) node->image = in->image;
      if (in->mask & tvif::kSelectedImage) node->selected_image = in->selected_image;
      if (in->mask & tvif::kChildren) node->children_count = in->children;
      if (in->mask & tvif::kParam) node->param = in->param;
      if (in->mask & tvif::kState) {
        // Selection and opening carry more than a bit (selected_, row counts), so they cannot be
        // changed here; select() and expand() do that.
        uint32_t m = in->state_mask & ~(tvis::kSelected | tvis::kExpanded);
        node->state = (node->state & ~m) | (in->state & m);
      }
      const uint32_t changed = old_state ^ node->state;
      if (new_text || (changed & tvis::kBold)) {
        remeasure(*node);
      } else if ((changed & tvis::kStateImageMask) && node->counted) {
        label_hides(*node);
        label_shows(*node);
      }
      invalidate();
      return 1;
    }
    case tvm::kEditLabel:
      return static_cast<LResult>(begin_edit(static_cast<TreeItemHandle>(lparam)));
    case tvm::kGetEditControl:
      return static_cast<LResult>(edit_);
    case tvm::kEndEditLabelNow:
      return end_edit(wparam != 0) ? 1 : 0;
    case tvm::kGetVisibleCount:
      return per_page();
    case tvm::kSetItemHeight:
      return set_item_height(static_cast<int32_t>(static_cast<intptr_t>(wparam)));
    case tvm::kGetItemHeight:
      return row_height();
    case tvm::kHitTest: {
      auto* h = reinterpret_cast<TreeHitTest*>(lparam);
      if (!h) return 0;
      *h = hit_test(h->pt);
      return static_cast<LResult>(h->item);
    }
    case tvm::kEnsureVisible:
      return ensure_visible(static_cast<TreeItemHandle>(lparam)) ? 1 : 0;
    case ui::msg::kVScroll:
    case ui::msg::kHScroll:
    case ui::msg::kMouseWheel:
      // The horizontal bar is offered the message only when the vertical one answers false.
      if (scroller_.follow(message, wparam, lparam, top_) ||
          side_scroller_.follow(message, wparam, lparam, scroll_x_)) {
        invalidate();
      }
      return 0;
    case tvm::kSortChildren: {
      Node* node = find(lparam == 0 ? tvi::kRoot : static_cast<TreeItemHandle>(lparam));
      if (!node) return 0;
      // Sorts the direct children only, ignoring case, with equal texts left in their order. The
      // pointers move, not the nodes, so items_ stays valid.
      std::stable_sort(
          node->children.begin(), node->children.end(), [](const auto& a, const auto& b) {
            return std::lexicographical_compare(
                a->text.begin(), a->text.end(), b->text.begin(), b->text.end(), [](char x, char y) {
                  return std::tolower(static_cast<unsigned char>(x)) <
                         std::tolower(static_cast<unsigned char>(y));
                });
          });
      // The indexes have to follow the new order. Row counts need no change, since the sum of the
      // spans is the same.
      renumber(*node, 0);
      invalidate();
      return 1;
    }
    case ui::msg::kLButtonDown:
    case ui::msg::kLButtonDblClk: {
      // Taking the focus comes first: it ends an open label edit through kCommand, and that may
      // change the text the hit test measures.
      ui::set_focus(handle());
      TreeHitTest h = hit_test(ui::point_of(lparam));
      if (h.flags & tvht::kOnItemButton) {
        expand(h.item, tve::kToggle, true);
        return 0;
      }
      if (!(h.flags & (tvht::kOnItem | tvht::kOnItemRight))) return 0;
      if (message == ui::msg::kLButtonDblClk) {
        NotifyHeader n{kNullHandle, 0, nm::kDblClk};
        // A parent that answers the double click with non-zero keeps the item from toggling.
        if (notify_parent(n) == 0) expand(h.item, tve::kToggle, true);
        return 0;
      }
      // Remembered before select(), after which the clicked item would look selected in either
      // case.
      bool was_selected = h.item == selected_;
      select(h.item, tvc::kByMouse);
      NotifyHeader n{kNullHandle, 0, nm::kClick};
      notify_parent(n);
      // A click on the label of the selected item starts editing it.
      if (was_selected && (style() & tvs::kEditLabels) && (h.flags & tvht::kOnItemLabel))
        begin_edit(h.item);
      return 0;
    }
    case ui::msg::kKeyDown: {
      // The keys either act at once or name a target, which is selected at the end; 0 leaves the
      // selection alone.
      TreeItemHandle target = 0;
      Node* node = find(selected_);
      switch (wparam) {
        case ui::vk::kDown:
          // With nothing selected, Down starts at the first top-level item.
          target = selected_ ? next(selected_, tvgn::kNextVisible) : next(0, tvgn::kRoot);
          break;
        case ui::vk::kUp:
          target = next(selected_, tvgn::kPreviousVisible);
          break;
        case ui::vk::kRight:
        case ui::vk::kAdd:
          // Right opens a closed item and, pressed again, goes to its first child; the plus key
          // just opens.
          if (node && !(node->state & tvis::kExpanded))
            expand(selected_, tve::kExpand, true);
          else if (node && wparam == ui::vk::kRight)
            target = next(selected_, tvgn::kChild);
          break;
        case ui::vk::kLeft:
        case ui::vk::kSubtract:
          // Left closes an open item, else goes to the parent; the minus key just closes.
          if (node && (node->state & tvis::kExpanded))
            expand(selected_, tve::kCollapse, true);
          else if (node && wparam == ui::vk::kLeft)
            target = next(selected_, tvgn::kParent);
          break;
        case ui::vk::kHome:
        case ui::vk::kEnd:
        case ui::vk::kPrior:
        case ui::vk::kNext: {
          if (row_count() == 0) break;
          const int32_t at = node ? row_of(*node) : -1;
          int32_t i = at < 0 ? 0 : at;
          int32_t last = row_count() - 1;
          // A page moves one row less than the view holds, so one row stays in common: with 10
          // rows to a page, Page Down goes from row 4 to 13 and Page Up from 4 to 0.
          if (wparam == ui::vk::kHome)
            i = 0;
          else if (wparam == ui::vk::kEnd)
            i = last;
          else if (wparam == ui::vk::kNext)
            i = std::min(i + per_page() - 1, last);
          else
            i = std::max(i - per_page() + 1, 0);
          // i lies between 0 and the last row here, so there is a node.
          target = node_at(i)->handle;
          break;
        }
        case ui::vk::kF1 + 1:  // F2 edits the label
          if (selected_ && (style() & tvs::kEditLabels)) begin_edit(selected_);
          break;
        default:
          break;
      }
      if (target) select(target, tvc::kByKeyboard);
      return 0;
    }
    case ui::msg::kCommand:
      // end_edit() clears edit_ before it destroys the window, so the loss of focus that follows
      // does not match here.
      if (edit_ && static_cast<Handle>(lparam) == edit_ && ui::high_word(wparam) == en::kKillFocus)
        end_edit(false);
      return 0;
    case ui::msg::kSetFocus:
    case ui::msg::kKillFocus:
      // The selected row's colours depend on the focus.
      invalidate();
      return 0;
    case ui::msg::kRButtonDown: {
      // A right click marks the item under the pointer while the parent hears of the click
      // (NM_RCLICK), so that the parent can act on that item rather than the selected one.
      ui::set_focus(handle());
      if (edit_) end_edit(false);
      const TreeHitTest h = hit_test(ui::point_of(lparam));
      // A click off the items clears the highlight.
      set_drop_highlight((h.flags & (tvht::kOnItem | tvht::kOnItemRight)) ? h.item : 0);
      return 0;
    }
    case ui::msg::kRButtonUp: {
      // Unless the parent answers the right click, the context menu follows.
      NotifyHeader n{kNullHandle, 0, nm::kRClick};
      const LResult answered = notify_parent(n);
      // Taken off after the parent has answered, so that it can still ask for the highlighted item
      // while it handles the click.
      set_drop_highlight(0);
      if (answered != 0) return 0;
      return Control::on_message(message, wparam, lparam);
    }
    case ui::msg::kDestroy:
      // Cancelled while the nodes still exist, since end_edit() looks the item up and tells the
      // parent.
      if (edit_) end_edit(true);
      return 0;
    default:
      return Control::on_message(message, wparam, lparam);
  }
}

void TreeView::paint(gfx::DeviceContext& dc) {
  settle_layout();
  Rect c = scroller_.view_rect();
  CustomDrawRequest cd;
  cd.header.code = nm::kCustomDraw;
  cd.dc = &dc;
  cd.rect = c;
  cd.draw_stage = cdds::kPrePaint;
  // The answer says which further notifications the parent wants: one before each item, one after
  // the whole tree.
  LResult wants = notify_parent(cd.header);
  dc.fill_solid_rect(c, gfx::system_color(gfx::sys_color::Window));
  int32_t h = row_height();
  bool focused = ui::focus_window() == handle() || (edit_ && ui::focus_window() == edit_);
  Color line = gfx::system_color(gfx::sys_color::GrayText);
  // One row above the view, because the loop adds the height before it draws; the first row lands
  // at 0.
  int32_t y = -h;
  for (const Node* at = node_at(top_); at; at = next_shown(*at)) {
    const Node& node = *at;
    y += h;
    // A last row that fits only in part is still drawn.
    if (y >= c.bottom) break;
    bool selected = (node.state & tvis::kSelected) != 0;
    // Without the focus the selection shows only with kShowSelAlways, and then in the button face
    // colour instead of the highlight.
    bool show_selected = selected && (focused || (style() & tvs::kShowSelAlways));
    // A drop target shows as a selected row of a focused tree, whatever has the keyboard.
    const bool drop_target = (drop_highlight_ != 0 && node.handle == drop_highlight_) ||
                             (node.state & tvis::kDropHilited);
    const bool highlighted = drop_target || (show_selected && focused);
    Color text =
        gfx::system_color(highlighted ? gfx::sys_color::HighlightText : gfx::sys_color::WindowText);
    Color back = highlighted     ? gfx::system_color(gfx::sys_color::Highlight)
                 : show_selected ? gfx::system_color(gfx::sys_color::BtnFace)
                                 : gfx::system_color(gfx::sys_color::Window);
    LResult item_answer = cdrf::kDoDefault;
    if (wants & cdrf::kNotifyItemDraw) {
      CustomDrawRequest item;
      item.header.code = nm::kCustomDraw;
      item.draw_stage = cdds::kItemPrePaint;
      item.dc = &dc;
      item.rect = Rect{c.left, y, c.right, y + h};
      item.item_spec = node.handle;
      item.item_state = (selected ? cdis::kSelected : 0) | (focused && selected ? cdis::kFocus : 0);
      item.item_param = node.param;
      item.text_color = text;
      item.text_background = back;
      item.level = node.level;
      item_answer = notify_parent(item.header);
      // Read back after the notification: the parent may have put its own colours for this row
      // there.
      text = item.text_color;
      back = item.text_background;
    }
    if (!(item_answer & cdrf::kSkipDefault)) {
      int32_t left = content_left(node);
      // Lines and the button in the column before the content.
      if (style() & tvs::kHasLines) {
        // The middle of the column that ends where the content begins; the lines and the button
        // share it.
        int32_t mid_x = left - indent_ / 2, mid_y = y + h / 2;
        if (left >= indent_) {
          dc.fill_solid_rect(Rect{mid_x, mid_y, left, mid_y + 1}, line);
          // Reaches the row's bottom when a sibling follows; for the last child it stops in the
          // middle and forms a corner.
          dc.fill_solid_rect(
              Rect{mid_x, y, mid_x + 1, next(node.handle, tvgn::kNext) ? y + h : mid_y + 1}, line);
        }
      }
      if (has_button(node)) {
        // Centred in the column: with the content at 40, an indent of 20 and rows of 16, the box
        // starts at 40 - 10 - 4 = 26 and 3 pixels down.
        int32_t bx = left - indent_ / 2 - kButtonSize / 2, by = y + (h - kButtonSize) / 2;
        Rect b{bx, by, bx + kButtonSize, by + kButtonSize};
        dc.fill_solid_rect(b, gfx::system_color(gfx::sys_color::Window));
        dc.frame_rect(b, gfx::Brush::solid(line));
        Color ink = gfx::system_color(gfx::sys_color::WindowText);
        dc.fill_solid_rect(Rect{b.left + 2, b.top + 4, b.right - 2, b.top + 5}, ink);
        // The upright stroke turns the minus into a plus while the item is closed.
        if (!(node.state & tvis::kExpanded))
          dc.fill_solid_rect(Rect{b.left + 4, b.top + 2, b.left + 5, b.bottom - 2}, ink);
      }
      int32_t x = left;
      // The number of the state image is kept from bit 12 up: 0x2000 means image 2. Zero means
      // none, so the list's image 0 is not drawn as a state.
      uint32_t state_image = (node.state & tvis::kStateImageMask) >> 12;
      if (state_images_ && state_image) {
        state_images_->draw(dc, static_cast<int32_t>(state_image),
                            {x, y + (h - state_images_->image_size().cy) / 2},
                            gfx::image_draw::Transparent);
        x += state_images_->image_size().cx;
      }
      if (images_) {
        // The overlay's number starts at bit 8: 0x0100 means overlay 1.
        int32_t overlay = static_cast<int32_t>((node.state & tvis::kOverlayMask) >> 8);
        images_->draw(dc, selected ? node.selected_image : node.image,
                      {x, y + (h - images_->image_size().cy) / 2},
                      gfx::image_draw::Transparent | gfx::image_draw::overlay(overlay));
        x += images_->image_size().cx + 1;
      }
      gfx::Font f = font();
      if (node.state & tvis::kBold) f.weight = gfx::font_weight::Bold;
      dc.select_font(f);
      int32_t w = dc.text_extent(node.text).cx + 2 * kLabelPadding;
      Rect label{x, y, x + w, y + h};
      dc.fill_solid_rect(label, back);
      dc.set_bk_mode(gfx::BkMode::Transparent);
      dc.set_text_color(text);
      Rect t = label.inflated(-kLabelPadding, 0);
      dc.draw_text(node.text, t,
                   gfx::draw_text_flag::Left | gfx::draw_text_flag::VCenter |
                       gfx::draw_text_flag::SingleLine | gfx::draw_text_flag::NoPrefix);
      if (selected && focused) dc.draw_focus_rect(label);
      // Puts the normal font back, so that a bold item does not leave its weight to what is drawn
      // next.
      dc.select_font(font());
    }
    // Each item's own answer decides this, even when the parent drew the item itself and the
    // default drawing was skipped.
    if (item_answer & cdrf::kNotifyPostPaint) {
      CustomDrawRequest post;
      post.header.code = nm::kCustomDraw;
      post.draw_stage = cdds::kItemPostPaint;
      post.dc = &dc;
      post.rect = Rect{c.left, y, c.right, y + h};
      post.item_spec = node.handle;
      post.item_param = node.param;
      post.level = node.level;
      notify_parent(post.header);
    }
  }
  // The square between the two bars belongs to neither of them nor to the rows, so it is filled
  // here.
  if (const Rect corner = scroller_.corner_rect(); !corner.is_empty())
    dc.fill_solid_rect(corner, gfx::system_color(gfx::sys_color::BtnFace));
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
