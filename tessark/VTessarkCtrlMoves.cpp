// Renaming, moving and deleting nodes from the tree, and marking them.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/base/AsciiCase.h"
#include "platform/ctl/TreeView.h"
#include "platform/files/FolderListing.h"
#include "platform/files/Trash.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ImageList.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/IniFile.h"
#include "platform/ui/MessageQueue.h"
#include "resources/control/ControlStrings.h"
#include "tessark/SItemInfo.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkCtrl.h"

namespace {

namespace ctl = plat::ctl;
namespace ids = resources::control_ids;
namespace paths = tessark::paths;
using Item = VTessarkCtrl::Item;

using tessark::paths::WithoutTrailingSlash;

// The last folder name of a folder path ("/db/Ann/Gait1/" gives "Gait1").
std::string FolderDisplayName(const std::string& folder) {
  return std::filesystem::path(WithoutTrailingSlash(folder)).filename().string();
}

// Every item of the tree in pre-order.
std::vector<Item> TreeOrder(const ctl::TreeView& tree) {
  std::vector<Item> order;
  const auto walk = [&](auto& self, Item first) -> void {
    for (Item s = first; s != 0; s = tree.next(s, ctl::tvgn::kNext)) {
      order.push_back(s);
      self(self, tree.next(s, ctl::tvgn::kChild));
    }
  };
  walk(walk, tree.next(ctl::tvi::kRoot, ctl::tvgn::kChild));
  return order;
}

// The lock file the report programs keep in the folder of a report while it is open.
constexpr const char* kReportLockFile = ".report.lock";

// Whether a running program holds the lock file (this one included: its lock is taken through
// another opening of the file).
bool LockIsHeld(const std::filesystem::path& file) {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return false;
  const bool held = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(descriptor);
  return held;
}

}  // namespace

std::string VTessarkCtrl::OpenReportFolderOf(const std::string& node_file, bool has_folder) {
  namespace fs = std::filesystem;
  const std::string folder = paths::FolderPart(paths::Native(node_file));
  if (folder.empty()) return {};
  std::error_code error;
  if (!has_folder) {
    // A folderless node's report lies in a folder of the node's name beside its files.
    const fs::path report = fs::path(folder) / VHierarchyDatabase::GetNodeNamePart(node_file);
    return LockIsHeld(report / kReportLockFile) ? report.string() : std::string();
  }
  const fs::path top(WithoutTrailingSlash(folder));
  if (LockIsHeld(top / kReportLockFile)) return top.string();
  for (fs::recursive_directory_iterator
           it(top, fs::directory_options::skip_permission_denied, error),
       end;
       !error && it != end; it.increment(error)) {
    if (it->path().filename() == kReportLockFile && LockIsHeld(it->path()))
      return it->path().parent_path().string();
  }
  return {};
}

bool VTessarkCtrl::RefuseForOpenReport(const std::string& node_file, bool has_folder) const {
  const std::string open = OpenReportFolderOf(node_file, has_folder);
  if (open.empty()) return false;
  plat::prompt::message_box(ids::kReportOpenInNode, {open}, plat::prompt::kOk,
                            plat::prompt::kIconWarning);
  return true;
}

void VTessarkCtrl::BuildChildren(Item item) {
  if (item == 0) return;
  const SItemInfo* node = NodeOfItem(item);
  if (item != ctl::tvi::kRoot && (node == nullptr || node == m_topNode || node->folderName.empty()))
    return;
  // A level built again is read afresh.
  if (node != nullptr) ForgetKeptListing(m_db.GetNodeFolder(node));
  BuildTree(item, false);
}

// ---------------------------------------------------------------------------------------------
// Renaming

bool VTessarkCtrl::RenameNodeItem(SItemInfo* node, const std::string& name, Item item,
                                  bool own_files_only) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || node == nullptr || item == 0) return false;
  const std::string old_name = tree->text(item);
  // Another program may have renamed or deleted the node, unheard yet: nothing of the node is
  // renamed then, and no node file is made where it was.
  if (!m_db.NodeIsThere(node)) {
    TellNodeGone(RememberNode(node));
    return false;
  }
  // A report open below the node keeps its folder: its saves go there.
  if (node->HasFile() &&
      RefuseForOpenReport(node->FilePath(), node->type != nullptr && node->type->HasFolder()))
    return false;
  if (m_db.RenameNode(node, name, own_files_only) == 0) return false;
  std::string label = name;
  ctl::TreeItem data;
  data.mask = ctl::tvif::kText;
  data.item = item;
  data.text = label.data();
  plat::ui::send_message(m_window, ctl::tvm::kSetItem, 0, reinterpret_cast<intptr_t>(&data));
  const bool expanded = (tree->state(item) & ctl::tvis::kExpanded) != 0;
  // An active node below the renamed one is found again by its place once the level is read
  // again from the renamed folder.
  std::string active_below;
  if (m_activeItem != 0 && m_activeItem != item) active_below = ItemTextPath(item, m_activeItem);
  if (const Item child = tree->next(item, ctl::tvgn::kChild)) {
    if (!active_below.empty()) m_activeItem = 0;
    DeleteItemTree(child, false);
    BuildChildren(item);
    if (expanded) tree->expand(item, ctl::tve::kExpand, false);
  } else {
    active_below.clear();
  }
  if (node->type != nullptr && node->type->GetStereotype() == "TRIAL") {
    RewriteValuePrefix(node, "CAMERACALIBRATION", old_name, name);
    RewriteValuePrefix(node, "THRESHOLDTABLE", old_name, name);
  }
  m_columnText.erase(node->id);
  InvalidateNode(item);
  // The active node's path changed with the name: the host is told it again, as for a rename
  // heard on disk, and shows where it lies now.
  if (!active_below.empty()) {
    if (const Item again = FindItemByRelativePath(item, active_below)) SetActiveItem(again, true);
  } else if (item == m_activeItem) {
    SetActiveItem(item, true);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Moving

bool VTessarkCtrl::MoveNode(Item source_item, Item target_item) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return false;
  if (target_item != 0 && tree->next(target_item, ctl::tvgn::kChild) == 0)
    BuildChildren(target_item);
  SItemInfo* source = NodeOfItem(source_item);
  SItemInfo* target = NodeOfItem(target_item);
  if (source == nullptr || target == nullptr) return false;
  const std::string source_folder = m_db.GetNodeFolder(source);
  const std::string target_folder = m_db.GetNodeFolder(target);
  if (source->HasFile() &&
      RefuseForOpenReport(source->FilePath(), source->type != nullptr && source->type->HasFolder()))
    return true;
  if (plat::prompt::message_box(
          ids::kConfirmMove, {FolderDisplayName(source_folder), FolderDisplayName(target_folder)},
          plat::prompt::kYesNo, plat::prompt::kIconQuestion) != plat::prompt::kAnswerYes) {
    return true;
  }
  if (!plat::ascii_equal_ignoring_case(source_folder, target_folder)) {
    // The source's folder goes into the target's folder under its own name; nothing there is
    // ever replaced.
    const std::string from = WithoutTrailingSlash(source_folder);
    const std::string to = target_folder + FolderDisplayName(source_folder);
    std::error_code error;
    if (std::filesystem::exists(to, error)) {
      VHierarchyDatabase::ReportLastError(EEXIST);
      return false;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      VHierarchyDatabase::ReportLastError(errno);
      return false;
    }
    m_db.RebindNode(source, target, to + '/');
  } else {
    source->parent = target;
  }
  m_db.RefreshParentKey(source);

  // The node's new item under the target; the old one goes with its children's records.
  const std::string text = tree->text(source_item);
  const bool had_caret = tree->selected() == source_item;
  const bool was_active = m_activeItem == source_item;
  // An active node below the moved one stays active where it went: it is found again by its
  // place below the node once the node's new level is read.
  std::string active_below;
  if (m_activeItem != 0 && !was_active) active_below = ItemTextPath(source_item, m_activeItem);
  const Item old_parent_item = tree->next(source_item, ctl::tvgn::kParent);
  if (const Item child = tree->next(source_item, ctl::tvgn::kChild)) DeleteItemTree(child, false);
  if (was_active) m_activeItem = 0;
  tree->remove(source_item);
  source->treeItem = 0;
  const Item item = InsertNodeItem(target_item, text, source);
  if (item == 0) return false;
  if (had_caret) tree->select(item, ctl::tvc::kUnknown);
  if (was_active) {
    SetActiveItem(item, true);
  } else if (!active_below.empty()) {
    if (const Item again = FindItemByRelativePath(item, active_below)) SetActiveItem(again, true);
  }
  if (target->childState != SItemInfo::kHasChildren) SetChildState(target, SItemInfo::kHasChildren);
  RecountChildren(target, target_item);
  // The parent the node left may have no child left: its expand box goes.
  if (old_parent_item != target_item) FollowChildItems(old_parent_item);
  m_columnText.erase(source->id);
  InvalidateNode(item);
  InvalidateNode(target_item);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Deleting

namespace {

// The files and folders a node's deletion sends to the trash.
void CollectTrash(VTessarkCtrl& control, VHierarchyDatabase& db, const ctl::TreeView& tree,
                  Item item, bool with_files, std::vector<std::string>& out) {
  SItemInfo* node = control.NodeOfItem(item);
  if (node == nullptr) return;
  const bool own_folder =
      node->type != nullptr && node->type->HasFolder() && !node->folderName.empty();
  if (with_files) {
    if (own_folder) {
      out.push_back(WithoutTrailingSlash(db.GetNodeFolder(node)));
    } else {
      std::string files = db.GetNodeFiles(node);
      size_t start = 0;
      while (start < files.size()) {
        const size_t end = files.find(';', start);
        const std::string name =
            files.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!name.empty()) out.push_back(node->folder + name);
        if (end == std::string::npos) break;
        start = end + 1;
      }
      if (node->HasFile()) {
        out.push_back(node->FilePath());
      } else if (!node->name.empty()) {
        // A node known by its capture alone (no node file): its capture and the other files of
        // its name are the node, and go with it.
        const std::string folder = db.GetNodeFolder(node);
        for (const auto& entry : plat::files::list_folder_kinds(folder + "*")
                                     .value_or(std::vector<plat::files::FolderEntry>())) {
          if ((entry.attributes & plat::files::kAttrFolder) ||
              VHierarchyDatabase::IsNodeFileName(entry.name) ||
              !plat::ascii_equal_ignoring_case(paths::NamePart(entry.name), node->name))
            continue;
          out.push_back(folder + entry.name);
        }
      }
    }
  }
  for (Item child = tree.next(item, ctl::tvgn::kChild); child != 0;
       child = tree.next(child, ctl::tvgn::kNext)) {
    CollectTrash(control, db, tree, child, with_files && !own_folder, out);
  }
}

}  // namespace

bool VTessarkCtrl::DeleteNodeItem(SItemInfo* node, bool with_files) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || node == nullptr || node->treeItem == 0) return false;
  const Item item = node->treeItem;

  // The files go first: when any cannot go to the trash, whatever went is put back and the node
  // stays as it was.
  std::vector<std::string> files;
  CollectTrash(*this, m_db, *tree, item, with_files, files);
  plat::files::Trash trash;
  std::vector<plat::files::TrashItem> moved;
  for (const std::string& path : files) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) continue;
    std::optional<plat::files::TrashItem> entry = trash.move_to_trash(path);
    if (!entry) {
      for (auto it = moved.rbegin(); it != moved.rend(); ++it) trash.restore(it->trash_name);
      plat::prompt::message_box(ids::kTrashFailed, {path}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      return false;
    }
    moved.push_back(std::move(*entry));
  }

  // The active node moves away from a deleted subtree.
  bool active_inside = false;
  for (Item a = m_activeItem; a != 0 && a != ctl::tvi::kRoot;
       a = tree->next(a, ctl::tvgn::kParent)) {
    if (a == item) active_inside = true;
  }
  if (active_inside) {
    Item next = tree->next(item, ctl::tvgn::kParent);
    if (next == 0 || NodeOfItem(next) == nullptr || next == ItemOfNode(m_topNode))
      next = tree->next(item, ctl::tvgn::kNext);
    if (next == 0) next = tree->next(item, ctl::tvgn::kPrevious);
    if (next == ItemOfNode(m_topNode)) next = 0;
    if (!SetActiveItem(next, false)) SetActiveItem(0, true);
  }

  // Records whose files went write nothing back.
  if (with_files) node->goingAway = true;
  const Item parent_item = tree->next(item, ctl::tvgn::kParent);
  if (const Item child = tree->next(item, ctl::tvgn::kChild)) DeleteItemTree(child, false);
  std::erase(m_multiSelection, item);
  std::erase(m_clipboardParents, item);
  tree->remove(item);
  if (item == m_lastCreatedItem) m_lastCreatedItem = 0;
  node->treeItem = 0;
  m_columnText.erase(node->id);
  DeleteRecord(node);
  // The parent may have no child left: its expand box goes.
  FollowChildItems(parent_item);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Marks

void VTessarkCtrl::SetMark(SItemInfo* node, bool mark, bool recurse) {
  if (node == nullptr || node == m_db.GetRoot() || node == m_topNode) return;
  if ((node->mark != 0) != mark) {
    // A node another program renamed or deleted, unheard yet, is not marked: its mark lives in
    // its node file.
    if (mark && !m_db.NodeIsThere(node)) {
      TellNodeGone(RememberNode(node));
      return;
    }
    // Nor is a node whose node file does not read as one: its mark would be written into it.
    if (mark && node->HasFile() && !m_db.ReadsAsNodeFile(node->FilePath())) {
      m_db.TellUnreadable(node->FilePath());
      return;
    }
    const std::string user = GetLockUser(node);
    if (!user.empty()) {
      if (mark)
        plat::prompt::message_box(ids::kMarkLocked, {user}, plat::prompt::kOk,
                                  plat::prompt::kIconInformation);
      return;
    }
    node->mark = mark ? 1 : 0;
    LockNode(node, mark, false);
    InvalidateNode(node->treeItem);
    if (!mark) {
      for (SItemInfo* a = node->parent; a != nullptr && a->type != nullptr; a = a->parent) {
        if (a == m_db.GetRoot() || a == m_topNode) break;
        if (a->mark == 0) continue;
        a->mark = 0;
        LockNode(a, false, false);
        InvalidateNode(a->treeItem);
      }
    }
  } else if (!recurse) {
    return;
  }
  if (!recurse) return;
  ctl::TreeView* tree = Tree();
  const Item item = node->treeItem;
  if (tree == nullptr || item == 0) return;
  if (!(tree->state(item) & ctl::tvis::kExpanded)) BuildChildren(item);
  for (Item child = tree->next(item, ctl::tvgn::kChild); child != 0;
       child = tree->next(child, ctl::tvgn::kNext)) {
    SetMark(NodeOfItem(child), mark, true);
  }
}

void VTessarkCtrl::ClearMarksFrom(Item item) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return;
  for (Item s = item; s != 0; s = tree->next(s, ctl::tvgn::kNext)) {
    SItemInfo* node = NodeOfItem(s);
    if (node != nullptr && node->mark) SetMark(node, false, false);
    ClearMarksFrom(tree->next(s, ctl::tvgn::kChild));
  }
}

bool VTessarkCtrl::IsMarked(uint32_t node_id) const {
  const SItemInfo* node = ResolveNodeId(node_id);
  return node != nullptr && node->mark != 0;
}

uint32_t VTessarkCtrl::FindNextMarked(uint32_t node_id) const {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return 0;
  const std::vector<Item> order = TreeOrder(*tree);
  const SItemInfo* from = ResolveNodeId(node_id);
  size_t start = 0;
  if (from != nullptr) {
    const auto at = std::find(order.begin(), order.end(), from->treeItem);
    if (at != order.end()) start = static_cast<size_t>(at - order.begin()) + 1;
  }
  for (size_t i = start; i < order.size(); ++i) {
    const SItemInfo* node = NodeOfItem(order[i]);
    if (node != nullptr && node->mark) return node->id;
  }
  return 0;
}

uint32_t VTessarkCtrl::FindPrevMarked(uint32_t node_id) const {
  ctl::TreeView* tree = Tree();
  const SItemInfo* from = ResolveNodeId(node_id);
  if (tree == nullptr || from == nullptr) return 0;
  const std::vector<Item> order = TreeOrder(*tree);
  const auto at = std::find(order.begin(), order.end(), from->treeItem);
  for (auto it = std::make_reverse_iterator(at); it != order.rend(); ++it) {
    const SItemInfo* node = NodeOfItem(*it);
    if (node != nullptr && node->mark) return node->id;
  }
  return 0;
}

void VTessarkCtrl::ClearAllMarked() {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return;
  ClearMarksFrom(tree->next(ctl::tvi::kRoot, ctl::tvgn::kChild));
  ReleaseKeptMarks();
}

void VTessarkCtrl::KeepMark(const SItemInfo* node) {
  // A node going away with its files (deleted, moved) takes its mark with it.
  if (node == nullptr || node->goingAway || !node->HasFile()) return;
  m_keptMarks.insert(node->FilePath());
}

void VTessarkCtrl::RestoreKeptMark(SItemInfo* node) {
  if (m_keptMarks.empty() || node == nullptr || !node->HasFile()) return;
  if (m_keptMarks.erase(node->FilePath()) == 0) return;
  // The lock is still in the node's file.
  node->mark = 1;
  InvalidateNode(node->treeItem);
}

void VTessarkCtrl::ReleaseKeptMarks() {
  const std::unordered_set<std::string> kept = std::move(m_keptMarks);
  m_keptMarks.clear();
  const std::string section = plat::res::load_string(ids::kSectionLockInfo);
  const std::string key = plat::res::load_string(ids::kKeyCurrentUser);
  for (const std::string& path : kept) {
    if (!paths::Exists(path)) continue;
    plat::store::IniFile file(path);
    // Only this user's lock is taken out; another user may hold the node by now.
    // The file as it is now: one another program removed meanwhile is not made anew.
    if (plat::ascii_equal_ignoring_case(file.get_string(section, key, ""), m_db.GetUserName()) &&
        m_db.PrepareFileWrite(path))
      file.update_strings({{section, key, std::string()}});
  }
}
