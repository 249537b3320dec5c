// The control's node creation and naming, the active node and node locks.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/base/AsciiCase.h"
#include "platform/ctl/TreeView.h"
#include "platform/files/FolderListing.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/control/ControlStrings.h"
#include "tessark/SItemInfo.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VDatalink.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkCtrl.h"

namespace {

namespace ctl = plat::ctl;
namespace ids = resources::control_ids;
using Item = VTessarkCtrl::Item;
using plat::com::Variant;

constexpr int32_t kFolderNameTries = 1000;

bool Holds(const VTessarkNode* holder, int32_t type_index) {
  if (holder == nullptr || type_index <= 0) return false;
  for (int32_t n : holder->ChildTypes()) {
    if (n == type_index) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Where a node goes and what it is called

SItemInfo* VTessarkCtrl::FindPotentialParent(std::string_view type_text, Item start) const {
  return FindPotentialParentOfType(m_db.FindNodeType(type_text), start);
}

SItemInfo* VTessarkCtrl::FindPotentialParentOfType(const VTessarkNode* type, Item start) const {
  if (type == nullptr) return nullptr;
  if (type == m_db.GetNodeType(1)) return m_db.GetRoot();
  const int32_t index = m_db.GetNodeTypeIndex(type);
  for (SItemInfo* node = NodeOfItem(start); node != nullptr && node != m_db.GetRoot();
       node = node->parent) {
    if (Holds(node->type, index)) return node;
  }
  return nullptr;
}

bool VTessarkCtrl::NameFileExists(const std::string& folder, const std::string& name) const {
  // A name some file or folder of the folder has (a capture put there without a node file, a
  // report folder) is taken: a new node of that name would take that file for its own.
  return !plat::files::list_names(folder + name + "*.tnf").empty() ||
         !plat::files::list_names(folder + name).empty() ||
         !plat::files::list_names(folder + name + ".*").empty();
}

std::string VTessarkCtrl::GetNextName(std::string_view type_text, Item start) {
  const VTessarkNode* type = m_db.FindNodeType(type_text);
  SItemInfo* parent = NodeOfItem(start);
  if (parent != nullptr && parent->type == type) parent = parent->parent;
  if (parent == nullptr || type == nullptr) return {};
  const std::string folder = m_db.GetNodeFolder(parent);

  std::string name;
  int32_t n = 0;
  const std::string last = m_db.ReadNodeInformation(parent, *type);
  const bool from_last = !last.empty();
  if (from_last) {
    name = VHierarchyDatabase::NextName(last);
    while (NameFileExists(folder, name)) name = VHierarchyDatabase::NextName(name);
  } else {
    n = 1 + CountChildrenOfType(start, type->GetStereotype());
    std::string prefix;
    if (type->GetStereotype() == "TRIAL" && parent->type != nullptr &&
        !parent->name.starts_with(parent->type->GetType())) {
      prefix = parent->name;
    }
    name = VHierarchyDatabase::FormatNodeTag(*type, n, prefix);
    while (NameFileExists(folder, name))
      name = VHierarchyDatabase::FormatNodeTag(*type, ++n, prefix);
  }
  if (type->HasFolder()) {
    // The node's folder will be made in its parent's folder: a name taken there is skipped.
    while (tessark::paths::Exists(folder + name)) {
      name = from_last ? VHierarchyDatabase::NextName(name)
                       : VHierarchyDatabase::FormatNodeTag(*type, ++n);
    }
  }
  return name;
}

// ---------------------------------------------------------------------------------------------
// Creating nodes

Item VTessarkCtrl::CreateNodeCore(int32_t type_index, Item start, std::string name,
                                  bool make_active, std::string reference, bool create_folder) {
  ctl::TreeView* tree = Tree();
  const VTessarkNode* type = m_db.GetNodeType(type_index);
  if (tree == nullptr || type == nullptr) return 0;
  // Without a start item the place is sought from the database root: only the top type has one
  // there. A node id that no longer resolves (its tree was loaded again) so makes no node.
  SItemInfo* parent = FindPotentialParentOfType(type, start == 0 ? ctl::tvi::kRoot : start);
  if (parent == nullptr) return 0;
  const Item parent_item = ItemOfNode(parent);
  if (parent_item == 0) return 0;
  // A level never opened is read before the new node joins it: the tree then shows the node
  // beside the others there, not alone, and a node of its name already there is found.
  if (parent_item != ctl::tvi::kRoot && tree->next(parent_item, ctl::tvgn::kChild) == 0)
    BuildChildren(parent_item);
  std::string working = m_db.GetNodeFolder(parent);

  bool named = !name.empty();
  bool from_protocol = false;
  VDatalink* datalink = m_db.GetDatalinkDriver();
  const VTessarkDDV* data =
      type->GetData().empty() ? nullptr : m_db.FindDiscreteData(type->GetData());
  if (datalink != nullptr && data != nullptr && !data->GetDbReference().empty()) {
    if (reference.empty()) reference = datalink->GetNewReference(data->GetDbReference(), working);
    if (reference.empty()) return 0;
    const VTessarkVariant value = datalink->GetDataValue(data->GetDbReference(), reference, "NAME");
    if (value.type == VTessarkVariant::VT_BSTR) {
      name = value.text;
      named = !name.empty();
    }
  } else if (type->UsesProtocol()) {
    std::string protocol = SelectProtocol(nullptr);
    if (!protocol.empty()) {
      name = std::move(protocol);
      named = true;
      from_protocol = true;
    }
  }
  if (name.empty()) name = GetNextName(type->GetType(), parent_item);
  // The name becomes a folder and file name: it must stay inside the parent's folder.
  if (!VHierarchyDatabase::IsValidNodeName(name)) return 0;

  const bool has_folder = type->HasFolder();
  if (has_folder) {
    if (create_folder) {
      bool made = mkdir((working + name).c_str(), 0777) == 0;
      for (int32_t i = 1; !made && i <= kFolderNameTries; ++i) {
        const std::string other = VHierarchyDatabase::FormatNodeTag(*type, i, name);
        if (mkdir((working + other).c_str(), 0777) == 0) {
          name = other;
          made = true;
        }
      }
      if (!made) return 0;
      working += name + '/';
    } else {
      std::error_code error;
      if (!std::filesystem::is_directory(working, error)) return 0;
    }
  }

  SItemInfo* node = nullptr;
  if (named) {
    for (Item child : ChildrenOf(parent_item)) {
      if (!plat::ascii_equal_ignoring_case(ItemText(child), name)) continue;
      node = NodeOfItem(child);
      if (const Item grandchild = tree->next(child, ctl::tvgn::kChild))
        DeleteItemTree(grandchild, false);
      tree->remove(child);
      if (child == m_activeItem) m_activeItem = 0;
      if (node != nullptr) node->treeItem = 0;
      break;
    }
  }
  if (node == nullptr) node = NewRecord(true);
  node->type = type;
  node->reference = reference;
  node->parent = parent;
  node->childState = create_folder ? SItemInfo::kNoChildren : SItemInfo::kChildrenUndetermined;
  node->name = name;
  node->folder = has_folder ? working : m_db.GetNodeFolder(parent);
  node->folderName = has_folder ? name : std::string();
  VHierarchyDatabase::FreeNodeFileItem(node);
  if (!m_db.EnsureNodeFile(node, true, name)) {
    DeleteRecord(node);
    return 0;
  }
  const Item item = InsertNodeItem(parent_item, name, node);
  if (item == 0) {
    DeleteRecord(node);
    return 0;
  }

  if (datalink != nullptr) ReadNodeTimeFromDatalink(node);
  SetChildState(parent, SItemInfo::kHasChildren);
  m_db.WriteNodeInformationKey(parent, *type, name);
  if (parent_item != ctl::tvi::kRoot) tree->expand(parent_item, ctl::tve::kExpand, false);
  m_lastCreatedItem = item;
  if (from_protocol) m_protocolNode = node->id;
  if (make_active) SetActiveItem(item, false);
  if (!named) {
    m_namingNewItem = item;
    if (tree->begin_edit(item) == plat::kNullHandle) m_namingNewItem = 0;
  }
  FireEvent(kEventNodeCreated, {Variant::from_text(type->GetStereotype()),
                                Variant::from_int(static_cast<int32_t>(node->id))});
  RecountChildren(parent, parent_item);
  InvalidateNode(parent_item);
  return item;
}

uint32_t VTessarkCtrl::CreateNode(uint32_t node_id, std::string_view stereotype,
                                  std::string_view name, bool make_active) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return 0;
  if (tree->edit_window() != plat::kNullHandle) tree->end_edit(false);
  for (size_t n = 1; n <= m_db.GetNodeTypeCount(); ++n) {
    const VTessarkNode* type = m_db.GetNodeType(static_cast<int32_t>(n));
    if (type->GetStereotype() != stereotype) continue;
    if (FindPotentialParentOfType(type, m_activeItem) == nullptr) continue;
    Item start = ctl::tvi::kRoot;
    if (n != 1) {
      const SItemInfo* node = ResolveNodeId(node_id);
      start = node != nullptr ? node->treeItem : 0;
    }
    return NodeIdOfItem(CreateNodeCore(static_cast<int32_t>(n), start, std::string(name),
                                       make_active, std::string(), true));
  }
  return 0;
}

plat::HResult VTessarkCtrl::CanCreateNode(std::string_view type_text) const {
  return FindPotentialParent(type_text, m_activeItem) != nullptr ? plat::kOk : plat::kFalse;
}

uint32_t VTessarkCtrl::GetPotentialParent(std::string_view type_text, uint32_t node_id) const {
  const SItemInfo* start = ResolveNodeId(node_id);
  const SItemInfo* parent = FindPotentialParent(type_text, start != nullptr ? start->treeItem : 0);
  return parent != nullptr && parent != m_db.GetRoot() ? parent->id : 0;
}

// ---------------------------------------------------------------------------------------------
// Locks and the active node

SItemInfo* VTessarkCtrl::NearestLockable(SItemInfo* node) const {
  for (; node != nullptr && node != m_db.GetRoot(); node = node->parent) {
    if (node->type != nullptr && node->type->IsLockable()) return node;
  }
  return nullptr;
}

std::string VTessarkCtrl::GetLockUser(SItemInfo* node) {
  SItemInfo* lockable = NearestLockable(node);
  if (lockable == nullptr) return {};
  const std::string user = m_db.ReadNodeKey(lockable, plat::res::load_string(ids::kSectionLockInfo),
                                            plat::res::load_string(ids::kKeyCurrentUser));
  if (user.empty() || plat::ascii_equal_ignoring_case(user, m_db.GetUserName())) return {};
  return user;
}

bool VTessarkCtrl::LockNode(SItemInfo* node, bool lock, bool remember) {
  if (node == nullptr) return true;
  const std::string other = GetLockUser(node);
  if (!other.empty()) {
    if (!lock) return true;
    std::string name = VHierarchyDatabase::GetNodeNamePart(node->FilePath());
    if (name.empty()) name = node->name;
    const std::string type_name = node->type != nullptr ? node->type->GetType() : std::string();
    if (plat::prompt::message_box(ids::kNodeLockedBy, {type_name, name, other},
                                  plat::prompt::kYesNo,
                                  plat::prompt::kIconWarning) != plat::prompt::kAnswerYes) {
      return false;
    }
  }
  const std::string user = lock ? m_db.GetUserName() : std::string();
  {
    // A lock taken as a node is made active goes unwritten into a node file that does not read
    // as one without a word each time: the person was told of the file when it was listed, and
    // is told again when marking the node.
    const VHierarchyDatabase::QuietRefusals quiet(m_db);
    m_db.WriteNodeKey(node, plat::res::load_string(ids::kSectionLockInfo),
                      plat::res::load_string(ids::kKeyCurrentUser), std::string_view(user));
  }
  if (remember) {
    m_lockOwner = user;
    m_lockedNodeFile = lock ? node->FilePath() : std::string();
  }
  InvalidateNode(node->treeItem);
  return true;
}

bool VTessarkCtrl::SetActiveItem(Item item, bool force) {
  if (item == m_activeItem && !force) return true;
  SItemInfo* old_lock = NearestLockable(NodeOfItem(m_activeItem));
  SItemInfo* new_lock = item != 0 ? NearestLockable(NodeOfItem(item)) : nullptr;
  const bool unlocked_old = old_lock != new_lock && old_lock != nullptr;
  if (old_lock != new_lock) {
    if (!LockNode(old_lock, false, true)) return false;
    if (old_lock != nullptr) InvalidateNode(old_lock->treeItem);
  }
  if (new_lock != nullptr && new_lock != old_lock && !LockNode(new_lock, true, true)) {
    // The active node stays: it keeps its lock too.
    if (unlocked_old) LockNode(old_lock, true, true);
    return false;
  }
  // Both rows change their look: the one left and the one made active, whether or not the
  // caret moves with it.
  if (ctl::TreeView* tree = Tree()) {
    for (const Item row : {m_activeItem, item}) {
      if (row != 0 && row != ctl::tvi::kRoot) tree->invalidate_item(row);
    }
  }
  m_activeItem = item;
  StoreActivePath();
  FireEvent(kEventNewActiveNode, {Variant::from_int(static_cast<int32_t>(NodeIdOfItem(item)))});
  if (item != 0) {
    if (ctl::TreeView* tree = Tree()) tree->select(item, ctl::tvc::kUnknown);
  }
  StoreActivePath();
  m_db.SaveLastNode(false);
  return true;
}

void VTessarkCtrl::SetActiveNode(uint32_t node_id) {
  const SItemInfo* node = ResolveNodeId(node_id);
  if (node != nullptr) {
    SetActiveItem(node->treeItem, false);
  } else if (m_activeItem != 0) {
    SetActiveItem(0, true);
  }
  StoreActivePath();
  m_db.SaveLastNode(false);
}
