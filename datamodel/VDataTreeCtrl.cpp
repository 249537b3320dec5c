#include "datamodel/VDataTreeCtrl.h"

#include <utility>
#include <vector>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VElementType.h"
#include "datamodel/VHint.h"
#include "datamodel/VTreeNode.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Styles.h"
#include "prefstore/VPreferences.h"

namespace ctl = plat::ctl;
namespace ui = plat::ui;

// Item changes made while a batch is open are followed by one pass over the observed folders
// when the outermost batch closes.
class VDataTreeCtrl::Batch {
 public:
  explicit Batch(VDataTreeCtrl& control) : control_(control) { ++control_.batch_depth_; }
  ~Batch() {
    if (--control_.batch_depth_ == 0 && control_.items_changed_) control_.SyncObservation();
  }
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

VDataTreeCtrl::Item VDataTreeCtrl::FirstChild(Item item) const {
  if (!has_window()) return 0;
  if (item == ctl::tvi::kRoot)
    return static_cast<Item>(
        ui::send_message(handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kRoot, 0));
  if (item == 0) return 0;
  return static_cast<Item>(ui::send_message(handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kChild,
                                            static_cast<ui::LParam>(item)));
}

VDataTreeCtrl::Item VDataTreeCtrl::NextSibling(Item item) const {
  if (!has_window() || item == 0 || item == ctl::tvi::kRoot) return 0;
  return static_cast<Item>(ui::send_message(handle(), ctl::tvm::kGetNextItem, ctl::tvgn::kNext,
                                            static_cast<ui::LParam>(item)));
}

VTreeNode* VDataTreeCtrl::GetItemNode(Item item) const {
  if (!has_window() || item == 0 || item == ctl::tvi::kRoot) return nullptr;
  ctl::TreeItem query;
  query.mask = ctl::tvif::kParam;
  query.item = item;
  if (!ui::send_message(handle(), ctl::tvm::kGetItem, 0, reinterpret_cast<ui::LParam>(&query)))
    return nullptr;
  return reinterpret_cast<VTreeNode*>(query.param);
}

VDataTreeCtrl::Item VDataTreeCtrl::FindItem(Item first, const VTreeNode* node) const {
  if (!node) return 0;
  for (Item item = first; item; item = NextSibling(item)) {
    if (GetItemNode(item) == node) return item;
    if (Item found = FindItem(FirstChild(item), node)) return found;
  }
  return 0;
}

bool VDataTreeCtrl::IsInSync(Item item, const VTreeNode* node) const {
  Item child_item = FirstChild(item);
  const int32_t count = node ? node->GetChildCount() : 0;
  for (int32_t i = 0; i < count; ++i, child_item = NextSibling(child_item)) {
    if (!child_item) return false;
    const VTreeNode* child = node->GetChild(i);
    if (GetItemNode(child_item) != child || !IsInSync(child_item, child)) return false;
  }
  return child_item == 0;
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
    node->SetDescriptionText(plat::res::load_string(element_type::kFile) +
                             (blank == std::string::npos ? std::string() : key.substr(blank)));
  }
  std::string text = MakeItemText(*node);
  const int32_t image = 2 * static_cast<int32_t>(node->GetElementType());

  ctl::TreeInsert insert;
  insert.parent = parent;
  insert.insert_after = ctl::tvi::kLast;
  insert.item.mask =
      ctl::tvif::kText | ctl::tvif::kImage | ctl::tvif::kSelectedImage | ctl::tvif::kParam;
  insert.item.text = text.data();
  insert.item.image = image;
  insert.item.selected_image = image + 1;
  insert.item.param = reinterpret_cast<intptr_t>(node);
  const Item item = static_cast<Item>(
      ui::send_message(handle(), ctl::tvm::kInsertItem, 0, reinterpret_cast<ui::LParam>(&insert)));
  if (!item) return 0;
  for (int32_t i = 0; i < node->GetChildCount(); ++i) InsertNode(item, node->GetChild(i));
  return item;
}

void VDataTreeCtrl::DeleteChildItems(Item item) {
  if (!has_window()) return;
  if (item == ctl::tvi::kRoot) {
    ui::send_message(handle(), ctl::tvm::kDeleteItem, 0, static_cast<ui::LParam>(ctl::tvi::kRoot));
    return;
  }
  for (Item child = FirstChild(item); child; child = FirstChild(item)) {
    if (!ui::send_message(handle(), ctl::tvm::kDeleteItem, 0, static_cast<ui::LParam>(child)))
      return;
  }
}

int VDataTreeCtrl::SetRootNode(VTreeNode* node) {
  if (node == root_ && IsInSync(ctl::tvi::kRoot, node)) return 1;
  Batch batch(*this);
  root_ = node;
  items_changed_ = true;  // the root is observed too
  if (!has_window()) return 0;
  const bool deleted = ui::send_message(handle(), ctl::tvm::kDeleteItem, 0,
                                        static_cast<ui::LParam>(ctl::tvi::kRoot)) != 0;
  if (deleted && node) {
    for (int32_t i = 0; i < node->GetChildCount(); ++i)
      InsertNode(ctl::tvi::kRoot, node->GetChild(i));
  }
  return 0;
}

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
    Batch batch(*this);
    DeleteChildItems(item);
    for (int32_t i = 0; i < shown->GetChildCount(); ++i) InsertNode(item, shown->GetChild(i));
  }
  ui::invalidate_rect(handle(), nullptr, true);
  ui::update_window(handle());
}

void VDataTreeCtrl::RefreshItemTexts(Item item) {
  if (item == ctl::tvi::kRoot) item = FirstChild(ctl::tvi::kRoot);
  for (; item; item = NextSibling(item)) {
    if (const VTreeNode* node = GetItemNode(item)) {
      std::string text = MakeItemText(*node);
      ctl::TreeItem change;
      change.mask = ctl::tvif::kText;
      change.item = item;
      change.text = text.data();
      ui::send_message(handle(), ctl::tvm::kSetItem, 0, reinterpret_cast<ui::LParam>(&change));
    }
    RefreshItemTexts(FirstChild(item));
  }
}

// ---------------------------------------------------------------- following the tree

void VDataTreeCtrl::SyncObservation() {
  items_changed_ = false;
  std::map<const VObservationNode*, VTreeNode*> shown;
  if (root_) shown.emplace(root_, root_);
  std::vector<Item> pending;
  for (Item item = FirstChild(ctl::tvi::kRoot); item; item = NextSibling(item))
    pending.push_back(item);
  while (!pending.empty()) {
    const Item item = pending.back();
    pending.pop_back();
    if (VTreeNode* node = GetItemNode(item)) shown.emplace(node, node);
    for (Item child = FirstChild(item); child; child = NextSibling(child)) pending.push_back(child);
  }
  for (const auto& [link, node] : observed_) {
    if (!shown.count(link)) StopObserving(node);
  }
  for (const auto& [link, node] : shown) {
    if (!observed_.count(link)) Observe(node);
  }
  observed_ = std::move(shown);
}

int VDataTreeCtrl::Update(int code, VHint* hint) {
  if (code == kCodeDestroyed && hint) {
    const auto it = observed_.find(hint->GetSender());
    if (it != observed_.end()) {
      // The folder is being destroyed: it is only compared, never asked, and it takes its links
      // to this control along itself.
      const VTreeNode* dying = it->second;
      observed_.erase(it);
      Batch batch(*this);
      items_changed_ = true;
      if (dying == root_) {
        root_ = nullptr;
        DeleteChildItems(ctl::tvi::kRoot);
      } else {
        for (Item item = FindItem(FirstChild(ctl::tvi::kRoot), dying); item;
             item = FindItem(FirstChild(ctl::tvi::kRoot), dying)) {
          if (!ui::send_message(handle(), ctl::tvm::kDeleteItem, 0, static_cast<ui::LParam>(item)))
            break;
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
  const ui::LResult result = Wnd::window_proc(message, wparam, lparam);
  if (message == ctl::tvm::kInsertItem || message == ctl::tvm::kDeleteItem ||
      message == ctl::tvm::kSetItem)
    items_changed_ = true;
  return result;
}

void VDataTreeCtrl::on_window_destroyed() {
  // The items went with the window; only the root stays observed.
  Batch batch(*this);
  items_changed_ = true;
}
