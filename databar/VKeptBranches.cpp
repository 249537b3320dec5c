/*
 * Walks the tree control's items through window messages, once to record its state and once to put
 * it back. Item handles do not survive a rebuild, so the state is kept as nodes: the constructor
 * must run before the rebuild and Restore after it. Restore then matches each new item to the kept
 * nodes through GetItemNode.
 */
#include "databar/VKeptBranches.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "datamodel/VDataTreeCtrl.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/TreeView.h"
#include "platform/ui/MessageQueue.h"

namespace {

namespace ctl = plat::ctl;
namespace ui = plat::ui;
using Item = VDataTreeCtrl::Item;

Item Next(const VDataTreeCtrl& tree, uint32_t relation, Item item) {
  return static_cast<Item>(ui::send_message(tree.handle(), ctl::tvm::kGetNextItem, relation,
                                            static_cast<ui::LParam>(item)));
}

// Asks for the expanded bit alone, through both the mask and the state mask.
bool IsOpen(const VDataTreeCtrl& tree, Item item) {
  ctl::TreeItem state;
  state.mask = ctl::tvif::kState;
  state.item = item;
  state.state_mask = ctl::tvis::kExpanded;
  ui::send_message(tree.handle(), ctl::tvm::kGetItem, 0, reinterpret_cast<ui::LParam>(&state));
  return (state.state & ctl::tvis::kExpanded) != 0;
}

// Every item below the parent (tvi::kRoot: every item), depth first.
void EachItem(const VDataTreeCtrl& tree, Item parent, const std::function<void(Item)>& visit) {
  // The next sibling is fetched only after the visit and the whole branch below, so a visitor may
  // expand the item but must not delete it.
  for (Item item = Next(tree, ctl::tvgn::kChild, parent); item != 0;
       item = Next(tree, ctl::tvgn::kNext, item)) {
    visit(item);
    EachItem(tree, item, visit);
  }
}

}  // namespace

VKeptBranches::VKeptBranches(VDataTreeCtrl& tree) : tree_(tree) {
  if (!tree_.has_window()) return;
  EachItem(tree_, ctl::tvi::kRoot, [this](Item item) {
    VTreeNode* node = tree_.GetItemNode(item);
    if (node == nullptr) return;
    // These are bare addresses without a reference: they may be compared but not dereferenced
    // later.
    shown_.push_back(node);
    if (IsOpen(tree_, item)) open_.emplace_back(node);
  });
  // WasShown uses a binary search, which needs this order.
  std::sort(shown_.begin(), shown_.end());
  selected_ = VRef<VTreeNode>(tree_.GetItemNode(Next(tree_, ctl::tvgn::kCaret, 0)));
}

bool VKeptBranches::WasShown(const VTreeNode* folder) const {
  return std::binary_search(shown_.begin(), shown_.end(), folder);
}

void VKeptBranches::Restore(bool select) const {
  if (!tree_.has_window()) return;
  std::unordered_set<const VTreeNode*> open;
  for (const VRef<VTreeNode>& node : open_) open.insert(node.get());
  // Stays 0 when the rebuilt tree no longer shows the selected folder; the selection is then left
  // as it is.
  Item kept_item = 0;
  EachItem(tree_, ctl::tvi::kRoot, [&](Item item) {
    const VTreeNode* node = tree_.GetItemNode(item);
    if (node == nullptr) return;
    if (open.count(node) != 0 && !IsOpen(tree_, item))
      ui::send_message(tree_.handle(), ctl::tvm::kExpand, ctl::tve::kExpand,
                       static_cast<ui::LParam>(item));
    if (node == selected_.get()) kept_item = item;
  });
  // Skipping an item that is already selected avoids a needless select message to the control.
  if (!select || kept_item == 0 || Next(tree_, ctl::tvgn::kCaret, 0) == kept_item) return;
  ui::send_message(tree_.handle(), ctl::tvm::kSelectItem, ctl::tvgn::kCaret,
                   static_cast<ui::LParam>(kept_item));
}
