/*
 * Shows a tree of nodes as items of a tree view, each item carrying its node's pointer as item
 * data. Building goes from SetRootNode or RefreshNode through InsertNode, which recurses into the
 * children; removal goes through DeleteItem. Both report to CountShown, which keeps in observed_
 * how many items show a node, with one more for the root, and observes the node while that count
 * is above zero. window_proc does the same counting for items changed by message, and Update drops
 * the items of a node that is being destroyed. Work that removes and inserts items runs inside a
 * Batch, so that a node shown again within it stays observed throughout.
 */
#include "datamodel/VDataTreeCtrl.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/Control.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "prefstore/VPreferences.h"

namespace ctl = plat::ctl;
namespace ui = plat::ui;

// Folders that stopped being shown while a batch is open stop being observed when the outermost
// batch closes, unless an item shows them again by then.
class VDataTreeCtrl::Batch {
 public:
  explicit Batch(VDataTreeCtrl& control) : control_(control) { ++control_.batch_depth_; }
  ~Batch() {
    // The depth counts nested batches, such as the one each level of InsertNode opens, so the
    // release waits for the outermost to close.
    if (--control_.batch_depth_ == 0 && !control_.unshown_.empty()) control_.ReleaseUnshown();
  }
  // A copy would lower the depth a second time for a single raise.
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

 private:
  VDataTreeCtrl& control_;
};

VDataTreeCtrl::VDataTreeCtrl() = default;

VDataTreeCtrl::~VDataTreeCtrl() {
  // The window goes while the control is whole; the observation links go with the base.
  destroy();
}

bool VDataTreeCtrl::Create(plat::Handle parent, const plat::Rect& rect, uint32_t id,
                           uint32_t style) {
  ctl::register_controls();
  ui::WindowSpec window_spec;
  window_spec.class_name = "SysTreeView32";
  window_spec.style = style | ui::ws::kChild;
  window_spec.rect = rect;
  window_spec.parent = parent;
  window_spec.id = id;
  return create_window(std::move(window_spec));
}

// ---------------------------------------------------------------- item walks

ctl::TreeView* VDataTreeCtrl::View() const {
  // Null without a window or when the handle belongs to another kind of control; callers test for
  // it.
  if (!has_window()) return nullptr;
  return dynamic_cast<ctl::TreeView*>(ctl::Control::from_handle(handle()));
}

VDataTreeCtrl::Item VDataTreeCtrl::FirstChild(Item item) const {
  if (item == 0) return 0;
  const ctl::TreeView* view = View();
  if (!view) return 0;
  // The root is a marker and no real item, so its first child is asked for with item 0 and the
  // root code.
  if (item == ctl::tvi::kRoot) return view->next(0, ctl::tvgn::kRoot);
  return view->next(item, ctl::tvgn::kChild);
}

VDataTreeCtrl::Item VDataTreeCtrl::NextSibling(Item item) const {
  if (item == 0 || item == ctl::tvi::kRoot) return 0;
  const ctl::TreeView* view = View();
  return view ? view->next(item, ctl::tvgn::kNext) : 0;
}

VTreeNode* VDataTreeCtrl::GetItemNode(Item item) const {
  if (item == 0 || item == ctl::tvi::kRoot) return nullptr;
  const ctl::TreeView* view = View();
  return view ? reinterpret_cast<VTreeNode*>(view->param(item)) : nullptr;
}

namespace {

// Searches depth first through the given item, its later siblings and all their subtrees. The
// pointer is only compared, so a node already being destroyed can be looked for.
VDataTreeCtrl::Item FindItemIn(const ctl::TreeView& view, VDataTreeCtrl::Item first,
                               const VTreeNode* node) {
  for (VDataTreeCtrl::Item item = first; item; item = view.next(item, ctl::tvgn::kNext)) {
    if (reinterpret_cast<const VTreeNode*>(view.param(item)) == node) return item;
    if (VDataTreeCtrl::Item found = FindItemIn(view, view.next(item, ctl::tvgn::kChild), node))
      return found;
  }
  return 0;
}

// True when the items below this one show the node's children in the same order, at every depth. A
// null node counts as one without children.
bool ItemsMirror(const ctl::TreeView& view, VDataTreeCtrl::Item item, const VTreeNode* node) {
  VDataTreeCtrl::Item child_item =
      item == ctl::tvi::kRoot ? view.next(0, ctl::tvgn::kRoot) : view.next(item, ctl::tvgn::kChild);
  const int32_t count = node ? node->GetChildCount() : 0;
  for (int32_t i = 0; i < count; ++i, child_item = view.next(child_item, ctl::tvgn::kNext)) {
    if (!child_item) return false;
    const VTreeNode* child = node->GetChild(i);
    if (reinterpret_cast<const VTreeNode*>(view.param(child_item)) != child ||
        !ItemsMirror(view, child_item, child))
      return false;
  }
  // An item left over after the last child means the view shows more than the node has.
  return child_item == 0;
}

}  // namespace

VDataTreeCtrl::Item VDataTreeCtrl::FindItem(Item first, const VTreeNode* node) const {
  const ctl::TreeView* view = View();
  if (!node || !view) return 0;
  if (first == ctl::tvi::kRoot) first = view->next(0, ctl::tvgn::kRoot);
  return FindItemIn(*view, first, node);
}

bool VDataTreeCtrl::IsInSync(Item item, const VTreeNode* node) const {
  // With no item or no view nothing is shown, which matches only a node without children.
  if (item == 0) return !node || node->GetChildCount() == 0;
  const ctl::TreeView* view = View();
  if (!view) return !node || node->GetChildCount() == 0;
  return ItemsMirror(*view, item, node);
}

// ---------------------------------------------------------------- building

std::string VDataTreeCtrl::MakeItemText(const VTreeNode& node) {
  std::string text = node.GetDisplayName();
  const std::string& description = node.GetDescriptionText();
  if (!description.empty() && VPreferences::Instance().show_description != 0)
    text += " (" + description + ")";
  return text;
}

VDataTreeCtrl::Item VDataTreeCtrl::InsertNode(Item parent, VTreeNode* node) {
  if (!node || !has_window()) return 0;
  Batch batch(*this);
  if (node->GetDescriptionText().empty() && node->GetElementType() == element_type::kFile) {
    // A trial is told apart by its file number: "File" and the key's counter ("1 3": "File 3").
    const std::string& key = node->GetKey();
    const size_t blank = key.find(' ');
    // The part of the key from its first blank on is appended with the blank, which thus separates
    // word and number. A key without a blank leaves the word alone. The text is stored in the node
    // itself, so the next insertion finds it set.
    node->SetDescriptionText(plat::res::load_string(element_type::kFile) +
                             (blank == std::string::npos ? std::string() : key.substr(blank)));
  }
  std::string text = MakeItemText(*node);
  // Two pictures a type; a type far beyond the known ones (a damaged file's) has none.
  const int64_t doubled = 2 * static_cast<int64_t>(node->GetElementType());
  const int32_t image = doubled < INT32_MAX ? static_cast<int32_t>(doubled) : -2;

  ctl::TreeInsert insert;
  insert.parent = parent;
  insert.insert_after = ctl::tvi::kLast;
  insert.item.mask =
      ctl::tvif::kText | ctl::tvif::kImage | ctl::tvif::kSelectedImage | ctl::tvif::kParam;
  insert.item.text = text.data();
  insert.item.image = image;
  insert.item.selected_image = image + 1;
  insert.item.param = reinterpret_cast<intptr_t>(node);
  ctl::TreeView* view = View();
  const Item item = view ? view->insert(insert) : 0;
  // A failed insertion is not counted and its children are not tried, as they would have no parent
  // item.
  if (!item) return 0;
  CountShown(node, 1);
  for (int32_t i = 0; i < node->GetChildCount(); ++i) InsertNode(item, node->GetChild(i));
  return item;
}

bool VDataTreeCtrl::DeleteItem(Item item) {
  ctl::TreeView* view = View();
  if (!view || item == 0) return false;
  Batch batch(*this);
  std::vector<VTreeNode*> going;
  // Collected before the removal, since afterwards the items can no longer be asked for their
  // nodes.
  CollectItemNodes(item, going);
  if (!view->remove(item)) return false;
  for (VTreeNode* node : going) CountShown(node, -1);
  return true;
}

void VDataTreeCtrl::DeleteChildItems(Item item) {
  if (item == ctl::tvi::kRoot) {
    DeleteItem(ctl::tvi::kRoot);
    return;
  }
  // The first child is fetched anew each round because the previous one is gone. A failed deletion
  // ends the loop, which would otherwise meet the same child for ever.
  for (Item child = FirstChild(item); child; child = FirstChild(item)) {
    if (!DeleteItem(child)) return;
  }
}

// Returns 1 when the node is already the root and the items match it, so nothing is touched;
// otherwise 0, also after a rebuild. Without a window the new root is just remembered and
// observed.
int VDataTreeCtrl::SetRootNode(VTreeNode* node) {
  if (node == root_ && IsInSync(ctl::tvi::kRoot, node)) return 1;
  Batch batch(*this);
  if (node != root_) {
    CountShown(node, 1);  // the root is observed too
    CountShown(root_, -1);
    root_ = node;
  }
  if (!has_window()) return 0;
  const bool deleted = DeleteItem(ctl::tvi::kRoot);
  // Inserting after a failed removal would mix the new items with the old.
  if (deleted && node) {
    for (int32_t i = 0; i < node->GetChildCount(); ++i)
      InsertNode(ctl::tvi::kRoot, node->GetChild(i));
  }
  return 0;
}

// Rebuilds the items below the node or, if no item shows it, below its nearest shown ancestor. If
// A is shown but its child B and grandchild C are not, refreshing C rebuilds A's children, which
// brings in both.
void VDataTreeCtrl::RefreshNode(VTreeNode* node) {
  if (!has_window()) return;
  const Item top = FirstChild(ctl::tvi::kRoot);
  VTreeNode* shown = node;
  Item item = 0;
  for (;;) {
    if (shown && (item = FindItem(top, shown)) != 0) break;
    if (root_ && shown == root_) {
      item = ctl::tvi::kRoot;
      break;
    }
    // A folder that is not in the shown tree has nothing here to rebuild.
    if (!shown) return;
    shown = shown->GetParent();
  }
  {
    // Without the batch, nodes deleted and inserted again would lose their observation in between.
    Batch batch(*this);
    DeleteChildItems(item);
    for (int32_t i = 0; i < shown->GetChildCount(); ++i) InsertNode(item, shown->GetChild(i));
  }
  ui::invalidate_rect(handle(), nullptr, true);
  ui::update_window(handle());
}

// Covers the item, its later siblings and all their subtrees; an item without a node is passed
// over but its children are still visited.
void VDataTreeCtrl::RefreshItemTexts(Item item) {
  if (item == ctl::tvi::kRoot) item = FirstChild(ctl::tvi::kRoot);
  for (; item; item = NextSibling(item)) {
    if (const VTreeNode* node = GetItemNode(item)) {
      std::string text = MakeItemText(*node);
      // An item that shows its text already is left alone.
      const ctl::TreeView* view = View();
      if (view && view->text(item) == text) {
        RefreshItemTexts(FirstChild(item));
        continue;
      }
      ctl::TreeItem change;
      // With the text as the sole mask bit, window_proc leaves the node counts alone.
      change.mask = ctl::tvif::kText;
      change.item = item;
      change.text = text.data();
      ui::send_message(handle(), ctl::tvm::kSetItem, 0, reinterpret_cast<ui::LParam>(&change));
    }
    RefreshItemTexts(FirstChild(item));
  }
}

// ---------------------------------------------------------------- following the tree

void VDataTreeCtrl::CollectItemNodes(Item item, std::vector<VTreeNode*>& nodes) const {
  const ctl::TreeView* view = View();
  if (!view || item == 0) return;
  std::vector<Item> pending;
  if (item == ctl::tvi::kRoot) {
    for (Item top = view->next(0, ctl::tvgn::kRoot); top; top = view->next(top, ctl::tvgn::kNext))
      pending.push_back(top);
  } else {
    pending.push_back(item);
  }
  while (!pending.empty()) {
    const Item next = pending.back();
    pending.pop_back();
    nodes.push_back(reinterpret_cast<VTreeNode*>(view->param(next)));
    for (Item child = view->next(next, ctl::tvgn::kChild); child;
         child = view->next(child, ctl::tvgn::kNext))
      pending.push_back(child);
  }
}

void VDataTreeCtrl::CountShown(VTreeNode* node, int32_t delta) {
  if (!node) return;
  if (delta > 0) {
    Shown& shown = observed_[node];
    // An entry whose count fell to zero inside a batch still has its node set, so showing it again
    // does not observe it twice.
    if (shown.node == nullptr) {
      shown.node = node;
      Observe(node);
    }
    shown.count += delta;
    return;
  }
  const auto it = observed_.find(node);
  // A node without an entry is ignored. This is how the items of a destroyed node, whose entry
  // Update has already erased, can be deleted without touching it.
  if (it == observed_.end()) return;
  it->second.count += delta;
  if (it->second.count > 0) return;
  if (batch_depth_ > 0) {
    // The entry stays with a count of zero until the batch closes. A node that falls to zero twice
    // in one batch is listed twice, which ReleaseUnshown copes with.
    unshown_.push_back(it->first);
    return;
  }
  StopObserving(it->second.node);
  observed_.erase(it);
}

void VDataTreeCtrl::ReleaseUnshown() {
  std::vector<const VObservationNode*> unshown;
  // Emptying the member first keeps this loop valid should a release add to the list.
  unshown.swap(unshown_);
  for (const VObservationNode* link : unshown) {
    const auto it = observed_.find(link);
    // Skips a node already released or destroyed, and one shown again: a count going 1, 0, 1
    // within the batch ends here as 1.
    if (it == observed_.end() || it->second.count > 0) continue;
    StopObserving(it->second.node);
    observed_.erase(it);
  }
}

int VDataTreeCtrl::Update(int code, VHint* hint) {
  if (code == kCodeDestroyed && hint) {
    const auto it = observed_.find(hint->GetSender());
    if (it != observed_.end()) {
      // The folder is being destroyed: it is only compared, never asked, and it takes its links
      // to this control along itself.
      const VTreeNode* dying = it->second.node;
      // Erased before the items go, so that CountShown finds no entry and does not call
      // StopObserving on the dying node.
      observed_.erase(it);
      Batch batch(*this);
      if (dying == root_) {
        root_ = nullptr;
        DeleteChildItems(ctl::tvi::kRoot);
      } else {
        // Several items may show the same node, so the search starts again from the top after each
        // deletion.
        for (Item item = FindItem(FirstChild(ctl::tvi::kRoot), dying); item;
             item = FindItem(FirstChild(ctl::tvi::kRoot), dying)) {
          if (!DeleteItem(item)) break;
        }
      }
    }
  }
  return VObservationNode::Update(code, hint);
}

ui::LResult VDataTreeCtrl::window_proc(uint32_t message, ui::WParam wparam, ui::LParam lparam) {
  if (message == ui::msg::kKeyDown && wparam == ui::vk::kSpace)
    VDataModelServices::Get().PostMainWindowCommand(kCommandMarkNode);
  Batch batch(*this);
  // Whoever changes the items, the folders they show are counted: the folders of the items a
  // deletion takes along, and the folder an item shows before its item data is replaced.
  std::vector<VTreeNode*> going;
  VTreeNode* replaced = nullptr;
  const ctl::TreeItem* change = nullptr;
  if (message == ctl::tvm::kDeleteItem) {
    // Must precede the base call, which removes the items.
    CollectItemNodes(static_cast<Item>(lparam), going);
  } else if (message == ctl::tvm::kSetItem) {
    change = reinterpret_cast<const ctl::TreeItem*>(lparam);
    if (change && (change->mask & ctl::tvif::kParam)) {
      replaced = GetItemNode(change->item);
    } else {
      change = nullptr;
    }
  }
  const ui::LResult result = Wnd::window_proc(message, wparam, lparam);
  // A zero result means that an insertion, deletion or change did not happen, so the counts stay
  // as they are.
  if (result == 0) return result;
  if (message == ctl::tvm::kInsertItem) {
    const auto* insert = reinterpret_cast<const ctl::TreeInsert*>(lparam);
    if (insert->item.mask & ctl::tvif::kParam)
      CountShown(reinterpret_cast<VTreeNode*>(insert->item.param), 1);
  } else if (message == ctl::tvm::kDeleteItem) {
    for (VTreeNode* node : going) CountShown(node, -1);
  } else if (change) {
    // The new node is counted before the old one is released, so setting the same node again never
    // takes its count to zero.
    CountShown(reinterpret_cast<VTreeNode*>(change->param), 1);
    CountShown(replaced, -1);
  }
  return result;
}

void VDataTreeCtrl::on_window_destroyed() {
  // The items went with the window; only the root stays observed.
  Batch batch(*this);
  for (auto& [link, shown] : observed_) {
    // Counts are cut to what remains without items: a root at 3 goes to 1, any other node to 0.
    // Nodes at zero are listed for the batch to release, because erasing them here would break the
    // loop over the map.
    const int32_t count = shown.node == root_ ? 1 : 0;
    if (shown.count > count) {
      shown.count = count;
      if (count == 0) unshown_.push_back(link);
    }
  }
}
