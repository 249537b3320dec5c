// Loading, closing and reopening the hierarchy, refreshing a subtree, the changes the directory
// watcher reports, the databases a user opens or makes, and the host-facing members that find,
// mark and open nodes.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/base/AsciiCase.h"
#include "platform/com/Dispatch.h"
#include "platform/ctl/TreeView.h"
#include "platform/files/FolderListing.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ImageList.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/store/IniFile.h"
#include "platform/sys/Process.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "resources/control/ControlStrings.h"
#include "tessark/SItemInfo.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VControlDialog.h"
#include "tessark/VDirectoryTreeWatcher.h"
#include "tessark/VDlgBrowseDB.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkCtrl.h"
#include "tessark/VTessarkCtrlArgs.h"
#include "tessark/VTessarkPreferences.h"
#include "tessark/VTessarkSearch.h"

namespace {

namespace ctl = plat::ctl;
namespace ids = resources::control_ids;
namespace paths = tessark::paths;
using Item = VTessarkCtrl::Item;
using plat::com::Variant;

// SetHostApp compares the host's name with this one exactly, case included. A match makes
// GetNodeTypes part its names with ';' instead of a NUL.
constexpr const char* kCaptureHost = "VORNA";

// The size test has to come first: with a tail longer than the text the subtraction would wrap
// around and substr would throw. An empty tail matches every text.
bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() &&
         plat::ascii_equal_ignoring_case(text.substr(text.size() - tail.size()), tail);
}

// A dot counts only after the last slash, so "/a.b/Walk" gives an empty extension and
// "/a.b/Walk.Trial.TNF" gives "tnf". A name that ends in its dot gives an empty extension too.
std::string LowerExtension(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string out(path.substr(dot + 1));
  for (char& c : out) c = plat::ascii_lower(c);
  return out;
}

using tessark::IntArg;
using tessark::TextArg;

Variant Bool(bool value) { return Variant::from_bool(value); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Closing, reloading and reopening

void VTessarkCtrl::ResetInteraction() {
  // The item handles held here belong to rows that CloseHierarchy has deleted. ReloadHierarchy and
  // ReopenHierarchy therefore run this after closing and before InitialiseControl, so that no
  // handle of the old tree is taken for a row of the new one.
  if (ctl::TreeView* tree = Tree()) tree->select(0, ctl::tvc::kUnknown);
  m_activeItem = 0;
  m_editedItem = 0;
  m_lastCreatedItem = 0;
  m_dragSource = 0;
  m_dropTarget = 0;
  m_sizingColumn = -1;
  m_resizing = false;
  m_createFailed = false;
  m_currentCursor = m_arrowCursor;
  m_multiSelection.clear();
}

// The order matters: the marks, the active node and the font settings are dealt with while the
// rows and their records still exist, then the rows go, then what refers to them, and the image
// lists last. Without a tree nothing is released. The type definitions are left alone;
// ReopenHierarchy clears them afterwards.
void VTessarkCtrl::CloseHierarchy() {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return;
  // The value editor goes with the rows it edits.
  DestroyValueEditor();
  ClearMarksFrom(tree->next(ctl::tvi::kRoot, ctl::tvgn::kChild));
  ReleaseKeptMarks();
  if (m_activeItem != 0) SetActiveItem(0, true);
  if (m_loaded) SaveFontSettings();
  m_clipboardParents.clear();
  if (const Item first = tree->next(ctl::tvi::kRoot, ctl::tvgn::kChild))
    DeleteItemTree(first, false);
  // FindItemByPath compares nodes with m_topNode and the column texts are kept by node id, so
  // neither may outlive the hierarchy it was filled from.
  m_topNode = nullptr;
  m_columnText.clear();
  m_keptListings.clear();
  m_db.ReleaseDatalink();
  // The tree lets go of the symbols before they go.
  plat::ui::send_message(m_window, ctl::tvm::kSetImageList, ctl::tvsil::kNormal, 0);
  plat::ui::send_message(m_window, ctl::tvm::kSetImageList, ctl::tvsil::kState, 0);
  // The handle is nulled as soon as it is released because GetNodeSymbols hands this member to the
  // host.
  plat::gfx::release_image_list(m_nodeSymbolsHandle);
  m_nodeSymbolsHandle = plat::kNullHandle;
  m_nodeSymbols.reset();
  m_fileSymbols.reset();
}

// The active path is stored first because closing clears the active item, and restored last
// because it needs the new rows. Unlike ReopenHierarchy this keeps the type definitions, fires no
// event and leaves the search results as they are.
void VTessarkCtrl::ReloadHierarchy() {
  StoreActivePath();
  m_db.SaveSettings();
  CloseHierarchy();
  ResetInteraction();
  InitialiseControl();
  m_firstPaint = true;
  UpdateParentTitle();
  RestoreActivePath();
}

// Opening or creating a database ends here. It takes no path: OpenDatabaseFile sets the current
// path in the preferences before calling it. The old database's settings and active path are
// stored before anything is closed.
bool VTessarkCtrl::ReopenHierarchy() {
  m_db.SaveSettings();
  StoreActivePath();
  CloseHierarchy();
  // The records are gone: the definitions they pointed at may go now.
  m_db.ClearDefinitions();
  ResetInteraction();
  InitialiseControl();
  m_firstPaint = true;
  UpdateParentTitle();
  RestoreActivePath();
  // The event is fired whether or not a database was loaded. PublishOpenNodeKey below does check,
  // and writes nothing when none is loaded.
  FireEvent(kEventDataBaseChanged, {});
  VTessarkPreferences::Get().Save();
  if (m_search) m_search->ClearResults(true);
  PublishOpenNodeKey();
  // The caller learns whether a database is loaded now.
  return m_loaded;
}

// Reads again the level below a node, keeping its expansion and the active path. A null node, or
// one without a row, changes nothing; the root turns into a full reload.
void VTessarkCtrl::RefreshSubtree(SItemInfo* node) {
  if (node == nullptr) return;
  if (node == m_db.GetRoot()) {
    ReloadHierarchy();
    return;
  }
  // A node whose type has no folder has no level of its own to read, so the climb goes to the
  // nearest ancestor that has one. It also stops at the root and at a node without a type.
  while (node != nullptr && node != m_db.GetRoot() && node->type != nullptr &&
         !node->type->HasFolder()) {
    node = node->parent;
  }
  if (node == nullptr) return;
  ctl::TreeView* tree = Tree();
  const Item item = ItemOfNode(node);
  if (tree == nullptr || item == 0) return;
  StoreActivePath();
  const bool expanded = item == ctl::tvi::kRoot || (tree->state(item) & ctl::tvis::kExpanded);
  if (item == ctl::tvi::kRoot) {
    ReloadHierarchy();
    return;
  }
  // The old children go before BuildChildren runs, so that the level is filled from the disk into
  // an empty item and no row appears twice.
  if (const Item child = tree->next(item, ctl::tvgn::kChild)) DeleteItemTree(child, false);
  BuildChildren(item);
  if (expanded) tree->expand(item, ctl::tve::kExpand, false);
  RestoreActivePath();
  RefreshAllItems(0);
}

// ---------------------------------------------------------------------------------------------
// Changes on disk

void VTessarkCtrl::TakeOwnOpenNodeRequest() {
  // A request is addressed by this process's id together with the open-node key, the same pair
  // that PublishOpenNodeKey writes to the profile. If there is none for this pair, or it names no
  // node that can be found, nothing happens.
  const auto request =
      m_db.TakeOpenNodeRequest(plat::sys::current_process_id(), m_db.OpenNodeKey());
  if (!request) return;
  const std::string path = m_db.ResolveRequestedNode(*request);
  if (path.empty()) return;
  // FindItemByPath builds the levels on its way down, so a node is found even when its folder has
  // never been opened in the tree.
  const Item item = FindItemByPath(path, ctl::tvi::kRoot);
  SItemInfo* node = NodeOfItem(item);
  if (node == nullptr) return;
  plat::ui::set_active_window(plat::ui::top_level_of(m_window));
  FireEvent(kEventEditNode,
            {Variant::from_text(node->type != nullptr ? node->type->GetStereotype() : ""),
             Variant::from_int(static_cast<int32_t>(node->id))});
}

// A level counts as unread when its folder node is collapsed and has no child row. An expanded
// node without children has been read and is empty. The root always counts as read. A collapsed
// empty folder counts as unread too, and is simply read when it opens.
bool VTessarkCtrl::LevelUnread(Item item) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || item == ctl::tvi::kRoot) return false;
  const SItemInfo* node = NodeOfItem(item);
  if (node == nullptr || node->type == nullptr || !node->type->HasFolder()) return false;
  return tree->next(item, ctl::tvgn::kChild) == 0 &&
         (tree->state(item) & ctl::tvis::kExpanded) == 0;
}

// Gives the item of the folder that holds a path, or 0 when that folder has no row. For
// "/d/P1/x.tnf" the folder part "/d/P1/" is looked up as "/d/P1"; the length test keeps a lone "/"
// whole. The comparison with the root folder uses the untrimmed form, since the root is kept with
// its closing separator.
Item VTessarkCtrl::FolderItemOf(const std::string& path) const {
  const std::string parent_path = paths::FolderPart(path);
  Item folder_item = LookUpItemByPath(parent_path.size() > 1 && parent_path.back() == '/'
                                          ? parent_path.substr(0, parent_path.size() - 1)
                                          : parent_path,
                                      ctl::tvi::kRoot);
  if (folder_item == 0 && plat::ascii_equal_ignoring_case(parent_path, m_db.GetRootFolder()))
    folder_item = ctl::tvi::kRoot;
  return folder_item;
}

// Serves both a path reported as added and a file put in place from a hidden name. A path already
// shown is read again or redrawn; a new one gets a row only if it is a folder, a node file or a
// data file, and only if its folder has a row.
void VTessarkCtrl::FileAdded(const std::string& full) {
  const std::string extension = LowerExtension(full);
  std::error_code error;
  const bool folder = std::filesystem::is_directory(full, error);
  const bool node_file = extension == "tnf";
  const VTessarkFile* file_type = m_db.FindFileTypeByExtension(full);
  // What makes a data file here is a known type with an image index above 0, movies excepted.
  // OnChange and ShowNodeLeftUnderName apply the same test, and the three have to agree, or a file
  // would get a row on one path and none on another.
  const bool data_file =
      extension != "avi" && file_type != nullptr && file_type->GetImageIndex() > 0;
  const Item item = LookUpItemByPath(full, ctl::tvi::kRoot);
  if (item != 0 && node_file) {
    // A node file put in place over the one there (moved in from elsewhere, or written anew
    // when the two halves of its rename were heard apart): the file was written.
    NodeFileWritten(item, full);
    return;
  }
  if (item != 0) {
    InvalidateNode(item);
    return;
  }
  const Item folder_item = FolderItemOf(full);
  if ((!data_file && !node_file && !folder) || folder_item == 0) return;
  if (LevelUnread(folder_item)) {
    // The folder's level is read whole when it first opens; a node put in now would make it
    // look read, and its other nodes would never show.
    if (SItemInfo* parent = NodeOfItem(folder_item)) SetChildState(parent, SItemInfo::kHasChildren);
    InvalidateNode(folder_item);
  } else if (!AddNodeFromPath(folder_item, paths::FileName(full), folder)) {
    // When the single node cannot be added, the whole level is read again instead.
    ApplyChange(folder_item, {}, {});
  }
}

// Takes one change from the watcher per call and applies it to the tree. With automatic update
// disabled it returns before GetChange, so the change is not taken here.
void VTessarkCtrl::OnChange() {
  if (m_disableAutoUpdate) return;
  VDirectoryTreeWatcher* watcher = m_db.GetWatcher();
  if (watcher == nullptr) return;
  SDirectoryChange change;
  if (!watcher->GetChange(change)) return;
  const std::string name = paths::Native(change.name);

  // A request written into the root file to open a node in this process.
  if (name.empty() || EndsWithIgnoringCase(m_db.GetRootFile(), name)) {
    TakeOwnOpenNodeRequest();
    return;
  }

  // The watcher's names are relative to the root folder and are joined to it as they stand, so the
  // root must end with its separator.
  const std::string& root = m_db.GetRootFolder();
  const std::string full = root + name;
  const std::string extension = LowerExtension(name);
  const bool movie = extension == "avi";
  // The path may be gone by the time its change is handled. With an error_code, is_directory then
  // answers false instead of throwing.
  std::error_code error;
  const bool folder = std::filesystem::is_directory(full, error);
  const VTessarkFile* file_type = m_db.FindFileTypeByExtension(name);
  const bool data_file = !movie && file_type != nullptr && file_type->GetImageIndex() > 0;

  // For a rename this is the row of the old name, which is missing if the row was renamed already
  // or never shown. The new name is looked up separately below.
  const Item item = LookUpItemByPath(full, ctl::tvi::kRoot);
  const std::string parent_path = paths::FolderPart(full);
  // A folder listed ahead of its level is listed again when the level is built.
  ForgetKeptListing(parent_path);
  if (folder) ForgetKeptListing(full);
  const Item folder_item = FolderItemOf(full);

  switch (change.action) {
    case SDirectoryChange::kAdded:
      FileAdded(full);
      break;
    case SDirectoryChange::kRemoved:
      if (item == 0) break;
      if (data_file || extension == "tnf") {
        // The record is marked before ApplyChange, which deletes the rows of that level and builds
        // them again.
        if (SItemInfo* node = NodeOfItem(item)) node->goingAway = true;
        if (folder_item != 0) ApplyChange(folder_item, {}, {});
      } else if (folder || extension.empty()) {
        // A removed path can no longer be asked whether it was a folder, so a name without an
        // extension is taken for one.
        if (folder_item != 0) ApplyChange(folder_item, {}, {});
      } else {
        // Losing a movie, or a file of some other kind, does not remove the node, so its row is
        // only redrawn.
        InvalidateNode(item);
      }
      break;
    case SDirectoryChange::kRenamed: {
      const std::string new_full = root + paths::Native(change.newName);
      // Renames out of a hidden name are left out of the list: they are the last step of writing a
      // file, and noting them would push out the real renames that FollowRenames needs.
      if (!paths::FileName(name).starts_with('.')) NoteRename(full, new_full);
      if (paths::FileName(name).starts_with('.')) {
        // A file written anew is put in place over the old one from a hidden name of its own:
        // the file was written, nothing was renamed.
        if (EndsWithIgnoringCase(m_db.GetRootFile(), paths::Native(change.newName))) {
          TakeOwnOpenNodeRequest();
        } else if (const Item written = LookUpItemByPath(new_full, ctl::tvi::kRoot)) {
          NodeFileWritten(written, new_full);
        } else {
          // Copied into place under a name nothing shows yet (a restore puts a session's
          // captures back so): the file was added.
          FileAdded(new_full);
        }
        break;
      }
      // A rename from "/d/A/x.tnf" to "/d/B/x.tnf" concerns two levels, so it is handled as a
      // move, even when the old path has no row.
      if (!plat::ascii_equal_ignoring_case(parent_path, paths::FolderPart(new_full))) {
        ApplyMove(item, folder_item, new_full);
        break;
      }
      // With no row for the old name there is nothing to rename. A folder whose new name is not
      // shown either has its level read again; otherwise only files still lying under the old name
      // are looked for.
      if (item == 0) {
        if (LookUpItemByPath(new_full, ctl::tvi::kRoot) == 0 && folder_item != 0 &&
            std::filesystem::is_directory(new_full, error)) {
          ApplyChange(folder_item, {}, {});
        } else if (!folder) {
          ShowNodeLeftUnderName(folder_item, full);
        }
        break;
      }
      // A rename in letter case alone stops here and the row keeps its label. NoteRename has
      // recorded it already, which matters because FollowRenames compares paths exactly, case
      // included.
      if (plat::ascii_equal_ignoring_case(name, change.newName)) break;
      if (std::filesystem::is_directory(new_full, error)) {
        ApplyChange(item, full, new_full);
      } else {
        ApplyFileRename(item, folder_item, full, new_full);
        // If Walk.Trial.tnf becomes Run.Trial.tnf while a data file named Walk stays behind, the
        // row follows the node file to Run and the data file gets a row of its own under Walk.
        ShowNodeLeftUnderName(folder_item, full);
      }
      break;
    }
    case SDirectoryChange::kModified:
      if (item != 0) NodeFileWritten(item, full);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Nodes that other programs renamed or deleted

namespace {

// The renames kept to follow a node by: enough for what the person does between the start of an
// edit or a cut and its end.
constexpr size_t kRenamesKept = 256;
// The most renames followed one after another from one path.
constexpr int32_t kRenameHops = 16;

}  // namespace

// The numbers keep rising even when the oldest entry is dropped, so a count taken earlier stays
// comparable: a node remembered at count 5 follows only renames numbered 6 and above.
void VTessarkCtrl::NoteRename(const std::string& from, const std::string& to) {
  if (m_renamesHeard.size() >= kRenamesKept) m_renamesHeard.pop_front();
  m_renamesHeard.push_back({++m_renamesCounted, from, to});
}

std::string VTessarkCtrl::FollowRenames(std::string path, uint64_t since) const {
  // A node file is there when its file is; a node known by its capture when a file of its name
  // is.
  const auto there = [](const std::string& at) {
    if (VHierarchyDatabase::IsNodeFileName(at)) return paths::Exists(at);
    return !plat::files::list_names(at + ".*").empty();
  };
  for (int32_t hop = 0; hop < kRenameHops && !path.empty(); ++hop) {
    if (there(path)) return path;
    std::string next;
    // The list is searched from the newest entry back and the first match wins, so when a name was
    // used more than once its latest rename decides.
    for (auto it = m_renamesHeard.rbegin();
         it != m_renamesHeard.rend() && it->number > since && next.empty(); ++it) {
      const std::string& from = it->from;
      const std::string& to = it->to;
      // The test for '/' keeps a rename of "/d/P1" from touching "/d/P10/x.tnf". A rename of
      // "/d/P1" to "/d/Q" turns "/d/P1/x.tnf" into "/d/Q/x.tnf". In the last case "/d/Walk" has no
      // extension, so "/d/Walk.c3d" renamed to "/d/Run.c3d" leads to "/d/Run".
      if (path == from) {
        next = to;
      } else if (path.size() > from.size() && path.starts_with(from) && path[from.size()] == '/') {
        // A folder on the way took another name, or went elsewhere.
        next = to + path.substr(from.size());
      } else if (!VHierarchyDatabase::IsNodeFileName(path) && from.starts_with(path + '.')) {
        // A node known by its capture: its capture took the new name.
        next = paths::FolderPart(to) + paths::NamePart(paths::FileName(to));
      }
    }
    // A capture that changed only its extension leads back to the same path, and following it
    // again would get no further. If no rename matched, next is empty, and the loop ends on the
    // empty path.
    if (next == path) break;
    path = std::move(next);
  }
  return {};
}

// Keeps copies rather than the pointer, because the record may be deleted by a change on disk
// while the person is still editing. The rename count marks the moment, so that older renames of
// the same name are not followed. NodeNow turns the result back into a node.
VTessarkCtrl::NodeAsBegun VTessarkCtrl::RememberNode(const SItemInfo* node) const {
  NodeAsBegun begun;
  if (node == nullptr) return begun;
  begun.id = node->id;
  begun.path = m_db.GetNodePath(node, VHierarchyDatabase::kFullPath);
  begun.type = node->type != nullptr ? node->type->GetType() : std::string();
  // The row's own text is preferred, as the name the person sees; the record's name serves when
  // there is no row or its text is empty.
  begun.name = node->treeItem != 0 ? ItemText(node->treeItem) : node->name;
  if (begun.name.empty()) begun.name = node->name;
  begun.renamesBefore = m_renamesCounted;
  return begun;
}

// Finds the node again after an edit or a cut: first by id, then by following renames, and null if
// it is gone. The pointer may refer to a record held by temporary, so it is valid only as long as
// that holder is neither destroyed nor passed in again; the reset at the start drops what an
// earlier call left there.
SItemInfo* VTessarkCtrl::NodeNow(const NodeAsBegun& begun, std::unique_ptr<SItemInfo>& temporary) {
  temporary.reset();
  SItemInfo* node = ResolveNodeId(begun.id);
  if (node != nullptr && m_db.NodeIsThere(node)) return node;
  std::string now;
  // The record's own path is tried before the remembered one because ApplyChange may have bound
  // the record to a newer path since then.
  if (node != nullptr) {
    now = FollowRenames(m_db.GetNodePath(node, VHierarchyDatabase::kFullPath), begun.renamesBefore);
  }
  if (now.empty()) now = FollowRenames(begun.path, begun.renamesBefore);
  if (now.empty()) return nullptr;
  if (VHierarchyDatabase::IsNodeFileName(now)) {
    if (SItemInfo* shown = NodeOfItem(FindItemByPath(now, ctl::tvi::kRoot)))
      return m_db.NodeIsThere(shown) ? shown : nullptr;
    return NodeAtPath(now, temporary);
  }
  // A node known by its capture is the node of its name in its level, as the tree shows it.
  SItemInfo* shown = NodeOfItem(LookUpItemByPath(now, ctl::tvi::kRoot));
  return shown != nullptr && m_db.NodeIsThere(shown) ? shown : nullptr;
}

// The text comes as a pointer so that an empty entry can be told from none. When there is one it
// is shown in the message, so that the person can still read what was typed.
void VTessarkCtrl::TellNodeGone(const NodeAsBegun& node, const std::string* entered) const {
  if (entered != nullptr) {
    plat::prompt::message_box(ids::kNodeGoneWhileEdited, {node.type, node.name, *entered},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
  } else {
    plat::prompt::message_box(ids::kNodeGone, {node.type, node.name}, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
  }
}

void VTessarkCtrl::TellUnreadableFiles() {
  // The list is emptied before the first message appears, so each path is told once, and a path
  // added while messages are showing waits for the next call.
  for (const std::string& path : std::exchange(m_unreadableToTell, {})) m_db.TellUnreadable(path);
}

// Acts only when the path is the row's own node file. A change to a data file, or to a node file
// of the same name but another type, leaves the record as it is. The text held is released before
// ARCHIVE is read, since the key would otherwise come from the old contents.
void VTessarkCtrl::NodeFileWritten(Item item, const std::string& path) {
  SItemInfo* node = NodeOfItem(item);
  if (node == nullptr || !node->HasFile() || !VHierarchyDatabase::IsNodeFileName(path) ||
      !plat::ascii_equal_ignoring_case(node->FilePath(), path))
    return;
  // What the record read of its file is read again: another program may have written it.
  m_db.ReleaseNodeText(node);
  // Whether the node is archived is said by its file (another program archived or restored it).
  node->archive =
      m_db.ReadNodeKey(node, plat::res::load_string(ids::kSectionNodeInformation), "ARCHIVE");
  m_columnText.erase(node->id);
  InvalidateNode(item);
}

// Decides what the rename of one file means for its node. The node's own node file takes the row
// along. Any other file leaves the node where it is, unless the node file turns out to have taken
// the new name as well. Where the record alone cannot settle it, the level is read again.
void VTessarkCtrl::ApplyFileRename(Item item, Item folder_item, const std::string& old_path,
                                   const std::string& new_path) {
  SItemInfo* node = NodeOfItem(item);
  if (node == nullptr) return;
  const std::string new_name = paths::NamePart(paths::FileName(new_path));
  const auto rebuild_level = [&] {
    if (folder_item != 0) ApplyChange(folder_item, {}, {});
  };
  if (VHierarchyDatabase::IsNodeFileName(old_path)) {
    // The node's own node file took another name: the node follows it. Another node's file of
    // the same name (a node of another type) is found again with its level.
    if (!node->HasFile() || !plat::ascii_equal_ignoring_case(node->FilePath(), old_path) ||
        !VHierarchyDatabase::IsNodeFileName(new_path)) {
      rebuild_level();
      return;
    }
    ApplyChange(item, old_path, new_path);
    // A node of the new name shown already (its capture was renamed first) is the same node.
    if (folder_item != 0) {
      // ApplyChange has just given this row the new name, so a count of 1 is the row itself. A
      // count of 2 means another row carries the name too, and reading the level again settles
      // which rows belong there.
      int32_t named = 0;
      for (Item child : ChildrenOf(folder_item))
        named += plat::ascii_equal_ignoring_case(ItemText(child), new_name) ? 1 : 0;
      if (named > 1) rebuild_level();
    }
    return;
  }
  // One of the node's other files (a capture, a movie) took another name. The node stays bound
  // to its node file; the file belongs to the node its new name names.
  if (plat::ascii_equal_ignoring_case(new_name, node->name)) {
    InvalidateNode(item);
    return;
  }
  // The changes of a pair can be heard capture first. If Walk's capture becomes Run while
  // Walk.Trial.tnf is already gone, Run.Trial.tnf is looked for in the same folder, and if it
  // exists the row is bound to it at once.
  if (node->HasFile() && !paths::Exists(node->FilePath())) {
    // The node's node file took the new name too (its change comes next): the node follows it.
    const std::string renamed = node->folder + new_name + '.' +
                                VHierarchyDatabase::GetNodeTagPart(node->FilePath()) + ".tnf";
    if (paths::Exists(renamed)) {
      ApplyChange(item, node->FilePath(), renamed);
      return;
    }
  }
  // The node file kept its name or cannot be found under the new one, so the renamed file belongs
  // to another node, and only a fresh reading of the level shows which.
  rebuild_level();
}

// Gives a row to files that stayed behind under an old name. An unread level is skipped because it
// will be read whole when opened, and a name that still has a row needs nothing.
void VTessarkCtrl::ShowNodeLeftUnderName(Item folder_item, const std::string& old_path) {
  if (folder_item == 0 || LevelUnread(folder_item)) return;
  const std::string name = paths::NamePart(paths::FileName(old_path));
  if (name.empty()) return;
  for (Item child : ChildrenOf(folder_item)) {
    if (plat::ascii_equal_ignoring_case(ItemText(child), name)) return;
  }
  // A file of the folder that makes a node, under the old name: a node file or a data file.
  std::error_code error;
  // The iteration uses error codes, so a folder that has vanished or cannot be read ends the loop
  // without an exception.
  for (auto it = std::filesystem::directory_iterator(paths::FolderPart(old_path), error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string file = it->path().filename().string();
    if (!plat::ascii_equal_ignoring_case(paths::NamePart(file), name) ||
        !it->is_regular_file(error))
      continue;
    const VTessarkFile* type = m_db.FindFileTypeByExtension(file);
    const bool data_file =
        LowerExtension(file) != "avi" && type != nullptr && type->GetImageIndex() > 0;
    if (!data_file && !VHierarchyDatabase::IsNodeFileName(file)) continue;
    if (!AddNodeFromPath(folder_item, file, false)) ApplyChange(folder_item, {}, {});
    // One file is enough, because a name gets one row however many files share it.
    return;
  }
}

// Either item may be 0: the source may not be shown, or its old folder may have no row. The level
// at each end that has a row is brought up to date from the disk.
void VTessarkCtrl::ApplyMove(Item item, Item old_folder_item, const std::string& new_path) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return;
  // The item already shows where the node went (this program moved it): nothing to do.
  const Item shown = LookUpItemByPath(new_path, ctl::tvi::kRoot);
  if (item == 0 && shown != 0) return;
  std::string new_parent = paths::FolderPart(new_path);
  // The kept listing is forgotten under the path with its closing slash, the form OnChange uses
  // too; the slash is cut only for the row lookup that follows.
  ForgetKeptListing(new_parent);
  if (new_parent.size() > 1 && new_parent.back() == '/') new_parent.pop_back();
  Item new_folder_item = LookUpItemByPath(new_parent, ctl::tvi::kRoot);
  if (new_folder_item == 0 &&
      plat::ascii_equal_ignoring_case(paths::FolderPart(new_path), m_db.GetRootFolder()))
    new_folder_item = ctl::tvi::kRoot;
  // The active node inside what moved is active again at its new place.
  std::string active_path;
  // The active node's path is worked out before any row is deleted. If folder S1 moves while the
  // node Walk below it is active, the path becomes "S1\Walk", relative to the new folder. It stays
  // empty when the active node is not part of what moved.
  if (item != 0 && m_activeItem != 0) {
    active_path = m_activeItem == item ? std::string() : ItemTextPath(item, m_activeItem);
    if (m_activeItem == item || !active_path.empty()) {
      const std::string moved_name = std::filesystem::is_directory(new_path)
                                         ? paths::FileName(new_path)
                                         : paths::NamePart(paths::FileName(new_path));
      active_path = active_path.empty() ? moved_name : moved_name + '\\' + active_path;
    }
  }
  // The node leaves its old level and joins its new one, each read again from the disk.
  if (item != 0 && old_folder_item != 0) ApplyChange(old_folder_item, {}, {});
  if (new_folder_item != 0) {
    if (LevelUnread(new_folder_item)) {
      if (SItemInfo* parent = NodeOfItem(new_folder_item))
        SetChildState(parent, SItemInfo::kHasChildren);
      InvalidateNode(new_folder_item);
    } else {
      ApplyChange(new_folder_item, {}, {});
    }
  }
  // FindItemByRelativePath builds the levels it passes through, so the active node is found even
  // if the new folder had not been read yet.
  if (!active_path.empty() && new_folder_item != 0) {
    if (const Item again = FindItemByRelativePath(new_folder_item, active_path))
      SetActiveItem(again, true);
  }
}

// Works in two ways. With both paths the item itself was renamed: its label, record and children
// are brought to the new path. With empty paths its children are read again from the disk. The
// root is accepted only in the second way, as it has no record to rename.
void VTessarkCtrl::ApplyChange(Item item, const std::string& old_path,
                               const std::string& new_path) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || item == 0) return;
  if (!old_path.empty() && !new_path.empty()) {
    SItemInfo* node = NodeOfItem(item);
    if (node == nullptr) return;
    std::error_code error;
    const bool folder_rename = std::filesystem::is_directory(new_path, error);
    std::string name =
        folder_rename ? paths::FileName(new_path) : paths::NamePart(paths::FileName(new_path));
    if (name.empty()) return;
    // The tree item takes a writable pointer, so the label is a separate copy. It has to live
    // until send_message returns.
    std::string label = name;
    ctl::TreeItem data;
    data.mask = ctl::tvif::kText;
    data.item = item;
    data.text = label.data();
    plat::ui::send_message(m_window, ctl::tvm::kSetItem, 0, reinterpret_cast<intptr_t>(&data));
    // The record is kept and bound to its new place rather than made anew, so an id that the host
    // already holds still names this node. A folder is bound with a closing slash, as folder paths
    // are kept elsewhere.
    if (folder_rename) {
      node->name = name;
      m_db.RebindNode(node, node->parent, new_path + '/');
    } else {
      const std::string file = paths::FileName(new_path);
      m_db.RebindNodeFile(node, new_path);
      (void)file;
      node->name = name;
    }
    if (const Item child = tree->next(item, ctl::tvgn::kChild)) {
      const bool expanded = (tree->state(item) & ctl::tvis::kExpanded) != 0;
      // The children were built from the old path and are built again. If the active row is among
      // them its handle dies with them, so its path in labels is saved, the handle dropped, and
      // the row found again by its labels.
      std::string active_below;
      if (m_activeItem != 0) active_below = ItemTextPath(item, m_activeItem);
      if (!active_below.empty()) m_activeItem = 0;
      DeleteItemTree(child, false);
      BuildChildren(item);
      if (expanded) tree->expand(item, ctl::tve::kExpand, false);
      if (!active_below.empty()) {
        if (const Item again = FindItemByRelativePath(item, active_below))
          SetActiveItem(again, true);
      }
    }
    m_columnText.erase(node->id);
    // When the renamed node is itself the active one it is made active again, so that what depends
    // on the active node learns its new name.
    if (item == m_activeItem) SetActiveItem(item, true);
    InvalidateNode(item);
    return;
  }
  // The item's children changed.
  std::string active_below;
  // The active node is released before its row is deleted and found again by its labels
  // afterwards. If its label is gone from the new level, no node is active. When the active node
  // lies outside this item it is not touched.
  if (m_activeItem != 0) active_below = ItemTextPath(item, m_activeItem);
  if (!active_below.empty()) SetActiveItem(0, true);
  const bool expanded = item == ctl::tvi::kRoot || (tree->state(item) & ctl::tvis::kExpanded);
  if (const Item child = tree->next(item, ctl::tvgn::kChild)) DeleteItemTree(child, false);
  BuildChildren(item);
  if (expanded && item != ctl::tvi::kRoot) tree->expand(item, ctl::tve::kExpand, false);
  if (!active_below.empty()) {
    if (const Item again = FindItemByRelativePath(item, active_below)) SetActiveItem(again, true);
  }
  RefreshAllItems(0);
}

// Searches the tree by node file, ignoring case. From the root it starts at the first child; any
// other start is taken as the first of the siblings to search, not as their parent. It goes down
// only into nodes whose folder begins the path, building those levels on the way. A node without a
// node file is not found by this; 0 means no match.
Item VTessarkCtrl::FindItemByPath(const std::string& path, Item start) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return 0;
  const std::string native = paths::Native(path);
  Item first = start == ctl::tvi::kRoot ? tree->next(ctl::tvi::kRoot, ctl::tvgn::kChild) : start;
  for (Item s = first; s != 0; s = tree->next(s, ctl::tvgn::kNext)) {
    SItemInfo* node = NodeOfItem(s);
    if (node == nullptr || node == m_topNode) continue;
    if (node->HasFile() && plat::ascii_equal_ignoring_case(node->FilePath(), native)) return s;
    const std::string folder = m_db.GetNodeFolder(node);
    if (!node->folderName.empty() && native.size() > folder.size() &&
        plat::ascii_equal_ignoring_case(std::string_view(native).substr(0, folder.size()),
                                        folder)) {
      BuildChildren(s);
      if (const Item found = FindItemByPath(native, tree->next(s, ctl::tvgn::kChild))) return found;
    }
  }
  return 0;
}

// Walks down by row labels parted by backslashes: "S1\Walk" finds the child S1, then Walk below
// it. Labels must match exactly, case included. The first child with the right label decides, and
// its siblings are not tried if the rest of the path fails below it.
Item VTessarkCtrl::FindItemByRelativePath(Item item, std::string_view path) {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || item == 0 || path.empty()) return 0;
  const size_t separator = path.find('\\');
  const std::string_view part = path.substr(0, separator);
  BuildChildren(item);
  for (Item child : ChildrenOf(item)) {
    if (ItemText(child) != part) continue;
    if (separator == std::string_view::npos) return child;
    return FindItemByRelativePath(child, path.substr(separator + 1));
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Databases

bool VTessarkCtrl::OpenDatabaseFile(const std::string& path) {
  VTessarkPreferences::Get().SetCurrentPath(path);
  return ReopenHierarchy();
}

// Cancelling returns false with the open hierarchy untouched, because nothing is closed until the
// dialog has ended with OK.
bool VTessarkCtrl::OpenDatabase() {
  VDlgBrowseDB dialog(m_window, false);
  if (dialog.DoModal() != plat::prompt::kDialogOk) return false;
  return ReopenHierarchy();
}

bool VTessarkCtrl::CreateDatabase() {
  VDlgBrowseDB dialog(m_window, true);
  // False when the person cancelled or the new database could not be loaded.
  if (dialog.DoModal() != plat::prompt::kDialogOk) return false;
  return ReopenHierarchy();
}

// The entry is kept under the process id, so several running programs can each publish their own.
// WithdrawOpenNodeKey addresses the same entry, and does so even when no database is loaded.
void VTessarkCtrl::PublishOpenNodeKey() {
  if (!m_loaded) return;
  VTessarkPreferences::Profile().write_string(VTessarkPreferences::kOpenNodeKeys,
                                              std::to_string(plat::sys::current_process_id()),
                                              m_db.OpenNodeKey());
}

void VTessarkCtrl::WithdrawOpenNodeKey() {
  VTessarkPreferences::Profile().write_string(VTessarkPreferences::kOpenNodeKeys,
                                              std::to_string(plat::sys::current_process_id()),
                                              std::nullopt);
}

// Gives the name alone, or for a name Lab with the description Main the title "Lab (Main)". The
// reload paths call this after InitialiseControl because it needs a loaded database.
void VTessarkCtrl::UpdateParentTitle() {
  if (!m_updateParentDecorations || m_frame == plat::kNullHandle || !m_loaded) return;
  const plat::Handle parent = plat::ui::parent_of(m_frame);
  if (parent == plat::kNullHandle) return;
  std::string title = m_db.GetDatabaseName();
  if (!m_db.GetDescription().empty()) title += " (" + m_db.GetDescription() + ")";
  plat::ui::set_window_text(parent, title);
}

// The capture-host flag is only ever set here: a later call with another name does not take it
// back.
void VTessarkCtrl::SetHostApp(const std::string& name, const std::string& path) {
  if (name == kCaptureHost) m_captureHost = true;
  VTessarkPreferences::Profile().write_string(VTessarkPreferences::kHostApplications, name, path);
  m_db.SetHostName(name);
}

// The style is handed over as bits to remove and bits to add, so each call names the edge on one
// side and 0 on the other. Before the window exists only the member changes.
void VTessarkCtrl::SetClientEdge(bool edge) {
  m_clientEdge = edge;
  if (m_window != plat::kNullHandle)
    plat::ui::modify_ex_style(m_window, edge ? 0 : plat::ui::ws::kExClientEdge,
                              edge ? plat::ui::ws::kExClientEdge : 0);
}

void VTessarkCtrl::AboutBox() {
  plat::prompt::FieldMap fields{{"584", "2.1.1 Release"},
                                {"585", "55515h"},
                                {"586", "The data-management control of the gait laboratory."}};
  tessark::RunControlDialog(kDialogAbout, fields);
}

// An id of 0 means the active node. The m_openNode handler takes precedence when one is set, and
// the host is asked otherwise.
void VTessarkCtrl::OpenNode(uint32_t node_id) {
  SItemInfo* node = node_id == 0 ? NodeOfItem(m_activeItem) : ResolveNodeId(node_id);
  if (node == nullptr) return;
  if (m_openNode) {
    m_openNode(node);
  } else {
    OpenNodeInHost(node);
  }
}

// Types are counted from 1. For types A and B the result is "A;B" for the capture host and A, NUL,
// B for others, with nothing after the last. In the second form the string's length must be used,
// since reading up to a NUL would stop after A.
std::string VTessarkCtrl::GetNodeTypes() const {
  std::string out;
  for (int32_t i = 1; i <= static_cast<int32_t>(m_db.GetNodeTypeCount()); ++i) {
    if (i > 1) out += m_captureHost ? ';' : '\0';
    out += m_db.GetNodeType(i)->GetStereotype();
  }
  return out;
}

// Searches depth first: each child is tested, then its whole subtree, before the next child. An
// empty stereotype or name matches anything. The stereotype must match exactly, while the name
// ignores case and is taken from the node file's path, not from the row's label. The parent itself
// is never returned. A recursive search builds every level it enters.
uint32_t VTessarkCtrl::FindNodeByName(uint32_t parent_id, std::string_view stereotype,
                                      std::string_view name, bool recursive) {
  SItemInfo* parent = ResolveNodeId(parent_id);
  if (parent == nullptr) return 0;
  const auto search = [&](auto& self, Item item) -> uint32_t {
    BuildChildren(item);
    for (Item child : ChildrenOf(item)) {
      SItemInfo* node = NodeOfItem(child);
      if (node == nullptr) continue;
      const bool type_ok = stereotype.empty() ||
                           (node->type != nullptr && node->type->GetStereotype() == stereotype);
      const std::string part = VHierarchyDatabase::GetNodeNamePart(node->FilePath());
      if (type_ok && (name.empty() || plat::ascii_equal_ignoring_case(part, name))) return node->id;
      if (recursive) {
        if (const uint32_t found = self(self, child)) return found;
      }
    }
    return 0;
  };
  return search(search, parent->treeItem);
}

uint32_t VTessarkCtrl::FindFirstChild(uint32_t parent_id, std::string_view stereotype) {
  SItemInfo* parent = ResolveNodeId(parent_id);
  if (parent == nullptr) return 0;
  BuildChildren(parent->treeItem);
  for (Item child : ChildrenOf(parent->treeItem)) {
    SItemInfo* node = NodeOfItem(child);
    if (node != nullptr && (stereotype.empty() ||
                            (node->type != nullptr && node->type->GetStereotype() == stereotype)))
      return node->id;
  }
  return 0;
}

// Starts after the given node, so a caller can go through a level by calling FindFirstChild once
// and then passing each result back in until 0 comes. No level needs building, since siblings of a
// shown node are already there.
uint32_t VTessarkCtrl::FindNextSibling(uint32_t node_id, std::string_view stereotype) {
  SItemInfo* from = ResolveNodeId(node_id);
  ctl::TreeView* tree = Tree();
  if (from == nullptr || tree == nullptr) return 0;
  for (Item s = tree->next(from->treeItem, ctl::tvgn::kNext); s != 0;
       s = tree->next(s, ctl::tvgn::kNext)) {
    SItemInfo* node = NodeOfItem(s);
    if (node != nullptr && (stereotype.empty() ||
                            (node->type != nullptr && node->type->GetStereotype() == stereotype)))
      return node->id;
  }
  return 0;
}

// The search starts at the parent, so the node itself never matches, and it ends before the root.
// Ancestors without a row are passed over. An empty stereotype gives the nearest ancestor that has
// a row.
uint32_t VTessarkCtrl::GetParentNodeOfType(uint32_t node_id, std::string_view stereotype) {
  SItemInfo* node = ResolveNodeId(node_id);
  if (node == nullptr) return 0;
  for (SItemInfo* p = node->parent; p != nullptr && p != m_db.GetRoot(); p = p->parent) {
    if (p->treeItem == 0) continue;
    if (stereotype.empty() || (p->type != nullptr && p->type->GetStereotype() == stereotype))
      return ResolveNodeId(p->id) != nullptr ? p->id : 0;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Dispatch members of this file

void VTessarkCtrl::AddMarkAndFindMembers() {
  using Args = std::vector<Variant>;
  using plat::HResult;
  // The handlers index their arguments directly, so the count given here must cover the highest
  // index a handler reads.
  const auto add = [this](int32_t id, const char* name, size_t count,
                          plat::com::DispatchTable::Handler handler) {
    m_dispatch.add({id, name, count, plat::com::dispatch_flags::kMethod, std::move(handler)});
  };
  // For members that take one whole number. On a type mismatch the body does not run, and the
  // status carries the error. An absent argument arrives as 0, which OpenNode reads as the active
  // node.
  const auto by_id = [this](int32_t id, const char* name, auto body) {
    m_dispatch.add({id, name, 1, plat::com::dispatch_flags::kMethod, [body](Args& a, HResult& s) {
                      int32_t node = 0;
                      if (!IntArg(a[0], node, s)) return Variant{};
                      return body(static_cast<uint32_t>(node));
                    }});
  };
  add(kDispCreateDatabase, "CreateDatabase", 0,
      [this](Args&, HResult&) { return Bool(CreateDatabase()); });
  add(kDispOpenDatabase, "OpenDatabase", 0,
      [this](Args&, HResult&) { return Bool(OpenDatabase()); });
  add(kDispGetParentNodeOfType, "GetParentNodeOfType", 2, [this](Args& a, HResult& s) {
    int32_t id = 0;
    std::string type;
    if (!IntArg(a[0], id, s) || !TextArg(a[1], type, s)) return Variant{};
    // Ids are unsigned inside but cross the interface as signed 32-bit numbers. One above
    // 2147483647 shows as negative, 4294967295 as -1, and the cast on the way in restores it.
    return Variant::from_int(
        static_cast<int32_t>(GetParentNodeOfType(static_cast<uint32_t>(id), type)));
  });
  add(kDispFindNodeByName, "FindNodeByName", 4, [this](Args& a, HResult& s) {
    int32_t id = 0;
    int32_t recursive = 0;
    std::string type;
    std::string name;
    if (!IntArg(a[0], id, s) || !TextArg(a[1], type, s) || !TextArg(a[2], name, s) ||
        !IntArg(a[3], recursive, s))
      return Variant{};
    return Variant::from_int(static_cast<int32_t>(
        FindNodeByName(static_cast<uint32_t>(id), type, name, recursive != 0)));
  });
  add(kDispFindFirstChild, "FindFirstChild", 2, [this](Args& a, HResult& s) {
    int32_t id = 0;
    std::string type;
    if (!IntArg(a[0], id, s) || !TextArg(a[1], type, s)) return Variant{};
    return Variant::from_int(static_cast<int32_t>(FindFirstChild(static_cast<uint32_t>(id), type)));
  });
  add(kDispFindNextSibling, "FindNextSibling", 2, [this](Args& a, HResult& s) {
    int32_t id = 0;
    std::string type;
    if (!IntArg(a[0], id, s) || !TextArg(a[1], type, s)) return Variant{};
    return Variant::from_int(
        static_cast<int32_t>(FindNextSibling(static_cast<uint32_t>(id), type)));
  });
  add(kDispGetImageIndex, "GetImageIndex", 1, [this](Args& a, HResult& s) {
    std::string type;
    if (!TextArg(a[0], type, s)) return Variant{};
    return Variant::from_int(m_db.FindNodeType(type)->GetImageIndex());
  });
  add(kDispGetDisplayName, "GetDisplayName", 1, [this](Args& a, HResult& s) {
    std::string type;
    if (!TextArg(a[0], type, s)) return Variant{};
    return Variant::from_text(m_db.FindNodeType(type)->GetType());
  });
  add(kDispGetNodeTypes, "GetNodeTypes", 0,
      [this](Args&, HResult&) { return Variant::from_text(GetNodeTypes()); });
  by_id(kDispMarkNode, "MarkNode", [this](uint32_t id) {
    SetMark(ResolveNodeId(id), true, true);
    return Variant{};
  });
  by_id(kDispUnmarkNode, "UnmarkNode", [this](uint32_t id) {
    SetMark(ResolveNodeId(id), false, true);
    return Variant{};
  });
  by_id(kDispIsMarked, "IsMarked", [this](uint32_t id) { return Bool(IsMarked(id)); });
  by_id(kDispFindNextMarked, "FindNextMarked", [this](uint32_t id) {
    return Variant::from_int(static_cast<int32_t>(FindNextMarked(id)));
  });
  by_id(kDispFindPrevMarked, "FindPrevMarked", [this](uint32_t id) {
    return Variant::from_int(static_cast<int32_t>(FindPrevMarked(id)));
  });
  add(kDispClearAllMarked, "ClearAllMarked", 0, [this](Args&, HResult&) {
    ClearAllMarked();
    return Variant{};
  });
  by_id(kDispOpenNode, "OpenNode", [this](uint32_t id) {
    OpenNode(id);
    return Variant{};
  });
  add(kDispSetHostApp, "SetHostApp", 2, [this](Args& a, HResult& s) {
    std::string name;
    std::string path;
    if (TextArg(a[0], name, s) && TextArg(a[1], path, s)) SetHostApp(name, path);
    return Variant{};
  });
  add(kDispGetNodeSymbols, "GetNodeSymbols", 0, [this](Args&, HResult&) {
    // CloseHierarchy releases this image list, so a handle the host got before a reload is no
    // longer valid and has to be asked for again.
    return Variant::from_int(static_cast<int32_t>(m_nodeSymbolsHandle));
  });
  // The property is registered twice under one id: the get takes no argument, the put takes one,
  // and the flags tell them apart.
  m_dispatch.add({kDispClientEdge, "ClientEdge", 0, plat::com::dispatch_flags::kPropertyGet,
                  [this](Args&, HResult&) { return Bool(m_clientEdge); }});
  m_dispatch.add({kDispClientEdge, "ClientEdge", 1, plat::com::dispatch_flags::kPropertyPut,
                  [this](Args& a, HResult& s) {
                    int32_t value = 0;
                    // Any nonzero number turns the edge on, including -1, the value automation
                    // uses for true.
                    if (IntArg(a[0], value, s)) SetClientEdge(value != 0);
                    return Variant{};
                  }});
  add(kDispOpenDatabaseFile, "OpenDatabaseFile", 1, [this](Args& a, HResult& s) {
    std::string path;
    if (!TextArg(a[0], path, s)) return Variant{};
    return Bool(OpenDatabaseFile(path));
  });
  // The number here is a switch, not a node id; by_id serves only for reading one whole number.
  // The title does not change at once but at the next UpdateParentTitle.
  by_id(kDispSetUpdateParentWindowDecorations, "SetUpdateParentWindowDecorations",
        [this](uint32_t value) {
          m_updateParentDecorations = value != 0;
          return Variant{};
        });
  add(kDispOnCreateFailed, "OnCreateFailed", 0,
      [this](Args&, HResult&) { return Bool(m_createFailed); });
  add(kDispPostShortcutOpen, "PostShortcutOpen", 0, [this](Args&, HResult&) {
    // The command is posted, not sent, so the host's call returns before the opening begins.
    if (m_window != plat::kNullHandle)
      plat::ui::post_message(m_window, plat::ui::msg::kCommand, kCmdOpen, 0);
    return Variant{};
  });
  add(kDispSearch, "Search", 0, [this](Args&, HResult&) {
    Search().RunSheet();
    return Variant{};
  });
  add(kDispAboutBox, "AboutBox", 0, [this](Args&, HResult&) {
    AboutBox();
    return Variant{};
  });
}
