// The control's commands (the shortcut menu, its keys and the double click) and the clipboard of
// nodes: copy and cut record node files, paste copies them into the selected node, checks the
// copy and only then removes what a cut took.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/AsciiCase.h"
#include "platform/ctl/TreeView.h"
#include "platform/files/FileStatus.h"
#include "platform/files/FolderListing.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/ImageList.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "resources/control/ControlStrings.h"
#include "tessark/SItemInfo.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkBase.h"
#include "tessark/VTessarkCtrl.h"
#include "tessark/VTessarkSearch.h"

namespace {

namespace ctl = plat::ctl;
namespace fs = std::filesystem;
namespace ids = resources::control_ids;
namespace paths = tessark::paths;
using Item = VTessarkCtrl::Item;

// A node type names the child types it accepts as a comma-separated list of type indices. With "3,
// 12,7" and type_index 12 the first pass reads 3, the second reads 12 after trimming and returns
// true. A null holder accepts nothing.
bool Lists(const VTessarkNode* holder, int32_t type_index) {
  if (holder == nullptr) return false;
  const std::string& list = holder->GetChildNodes();
  size_t start = 0;
  // The bound is inclusive because start can equal the size after a trailing comma. That pass,
  // like the only pass over an empty list, yields an empty item and ends the loop.
  while (start <= list.size()) {
    const size_t end = list.find(',', start);
    const std::string item = TrimmedText(
        std::string_view(list).substr(start, end == std::string::npos ? end : end - start));
    // The empty test has to come before atoi, which turns an empty text into 0, so a stray comma
    // would otherwise match type index 0.
    if (!item.empty() && std::atoi(item.c_str()) == type_index) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

using tessark::paths::WithoutTrailingSlash;

// Every regular file below a folder (or the file itself) with its size, by relative path.
std::map<std::string, uintmax_t> FilesOf(const fs::path& root) {
  std::map<std::string, uintmax_t> out;
  std::error_code error;
  // A single file is keyed by its bare name, so a copy only compares equal when it keeps the file
  // name of its source. CopyNew's callers build the target from the source's filename() for that
  // reason.
  if (fs::is_regular_file(root, error)) {
    out[root.filename().string()] = fs::file_size(root, error);
    return out;
  }
  // The error_code overloads keep a missing or unreadable folder from throwing. The walk then just
  // ends, and a root that cannot be opened gives an empty map.
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error))
      out[fs::relative(it->path(), root, error).string()] = it->file_size(error);
  }
  return out;
}

// The copy holds every file of the source with the same size.
bool SameFiles(const fs::path& source, const fs::path& copy) {
  // Two empty maps compare equal, so the second test is what stops two unreadable folders from
  // passing as a good copy. It also means that a folder without a single regular file never counts
  // as copied. Sizes are compared, not contents.
  return FilesOf(source) == FilesOf(copy) && !FilesOf(source).empty();
}

// Copies a file or a folder tree to a path that does not exist yet; on failure nothing of the
// copy stays.
bool CopyNew(const fs::path& from, const fs::path& to) {
  std::error_code error;
  // symlink_status looks at the link itself, so even a link that points nowhere counts as
  // occupying the name.
  if (fs::exists(fs::symlink_status(to, error))) return false;
  if (fs::is_directory(from, error)) {
    fs::copy(from, to, fs::copy_options::recursive, error);
  } else {
    fs::copy_file(from, to, fs::copy_options::none, error);
  }
  // A copy that reported no error is still compared with its source. Removing the whole target is
  // acceptable here because the test at the top proved that nothing stood at that path before this
  // call.
  if (error || !SameFiles(from, to)) {
    std::error_code ignored;
    fs::remove_all(to, ignored);
    return false;
  }
  return true;
}

}  // namespace

// The search object is made on first use and then kept in m_search, so later calls return the same
// one and the control stays its owner.
VTessarkSearch& VTessarkCtrl::Search() {
  if (!m_search) m_search = std::make_unique<VTessarkSearch>(*this);
  return *m_search;
}

// ---------------------------------------------------------------------------------------------
// Command routing

bool VTessarkCtrl::OnCmdMsg(uint32_t id, int32_t code, CommandState* state) {
  // Two kinds of ids are accepted: the fixed commands listed below and a block of 500 ids from
  // kCmdNewBase on, for menu entries that are numbered at run time. Anything else returns false,
  // which leaves the message to other handlers.
  const bool dynamic = id >= kCmdNewBase && id < kCmdNewBase + 500;
  static constexpr uint32_t kHandled[] = {
      kCmdNew,        kCmdDelete,       kCmdFont,       kCmdRename,      kCmdOpen,
      kCmdEdit,       kCmdOpenDatabase, kCmdMark,       kCmdRestore,     kCmdRefresh,
      kCmdImportNode, kCmdGenerateSes,  kCmdDeleteFile, kCmdAutoImport,  kCmdClearMarks,
      kCmdSortName,   kCmdSortOldest,   kCmdSortNewest, kCmdExportExcel, kCmdExportZip,
      kCmdImportZip,  kCmdCopy,         kCmdCut,        kCmdPaste,       kCmdNextInProtocol};
  if (!dynamic && std::find(std::begin(kHandled), std::end(kHandled), id) == std::end(kHandled))
    return false;
  // The top node is treated as no selection at all, so the cases below need only a null test to
  // keep commands away from it. selected_item still holds its tree item.
  const Item selected_item = GetCaretItem();
  SItemInfo* selected = NodeOfItem(selected_item);
  if (selected == m_topNode) selected = nullptr;
  const bool archived = selected != nullptr && !selected->archive.empty();

  // Code -1 asks how a command should look and changes nothing else; code 0 carries it out. A rule
  // that greys out an entry here does not guard the execution below, which makes its own tests.
  if (code == -1) {
    if (state == nullptr) return true;
    state->changed = true;
    state->checked = false;
    // An archived node offers just two commands, opening the database and restoring. The same pair
    // is let through again before execution, because a command can arrive without its state having
    // been asked for.
    if (archived) {
      state->enabled = id == kCmdOpenDatabase || id == kCmdRestore;
      return true;
    }
    switch (id) {
      case kCmdAutoImport:
        state->enabled = selected != nullptr && selected->type != nullptr && !m_autoImportRunning;
        break;
      case kCmdClearMarks:
        // FindNextMarked(0) searches from the start, and 0 as its answer means that no node is
        // marked.
        state->enabled = FindNextMarked(0) != 0;
        break;
      case kCmdSortName:
      case kCmdSortOldest:
      case kCmdSortNewest: {
        if (selected == nullptr || selected->type == nullptr) {
          state->changed = false;
          break;
        }
        // The check mark shows the order in effect: the node's own mode, or its type's default
        // when it has none. Mode 0 is oldest first, 1 is by name, 2 is newest first. A node
        // without its own mode whose type defaults to 2 thus checks kCmdSortNewest.
        const int32_t mode = selected->sortMode == SItemInfo::kSortByTypeDefault
                                 ? selected->type->GetSortDefault()
                                 : selected->sortMode;
        state->enabled = true;
        state->checked = (mode == 1 && id == kCmdSortName) || (mode == 0 && id == kCmdSortOldest) ||
                         (mode == 2 && id == kCmdSortNewest);
        break;
      }
      case kCmdExportZip:
        state->enabled = selected != nullptr && selected->type != nullptr &&
                         selected->type->GetStereotype() == "TRIAL";
        break;
      case kCmdPaste:
        // The order of the tests matters: the clipboard type and the selected node's type are
        // known to be non-null before the last lines use them. The target must have a folder to
        // receive files and its type must list the clipboard's type as a child.
        state->enabled = !m_clipboardPaths.empty() && ClipboardType() != nullptr &&
                         selected != nullptr && selected->type != nullptr &&
                         selected->type->HasFolder() &&
                         Lists(selected->type, m_db.GetNodeTypeIndex(ClipboardType()));
        break;
      case kCmdEdit:
      case kCmdDeleteFile:
        // Only their entries act (a type with data sections turns them into submenus).
        state->enabled = false;
        break;
      case kCmdExportExcel:
        if (selected == nullptr) state->changed = false;
        state->enabled = selected != nullptr;
        break;
      default:
        state->enabled = true;
        break;
    }
    return true;
  }
  if (code != 0) return false;
  // The protocol run has its own route: an archived caret node does not stop it.
  if (id == kCmdNextInProtocol) {
    NextInProtocol();
    return true;
  }
  // Returning true swallows the command: it counts as handled although nothing happens.
  if (archived && id != kCmdOpenDatabase && id != kCmdRestore) return true;

  switch (id) {
    case kCmdDelete:
      DeleteSelected();
      return true;
    case kCmdRename: {
      if (selected == nullptr) return true;
      // A trial keeps its own question; another node's names its type.
      const bool trial = selected->type != nullptr && selected->type->GetStereotype() == "TRIAL";
      // Only renaming the active node asks first, and the second button is the default, so a hasty
      // Enter does not rename. A node without a type is called "node" in the question.
      if (selected_item == m_activeItem &&
          plat::prompt::message_box_styled(
              trial ? plat::res::load_string(ids::kConfirmRenameActive)
                    : plat::res::format_string(
                          ids::kConfirmRenameActiveNode,
                          {plat::ascii_lowered(selected->type != nullptr ? selected->type->GetType()
                                                                         : std::string("node"))}),
              plat::prompt::kYesNo | plat::prompt::kIconWarning | plat::prompt::kDefaultButton2) !=
              plat::prompt::kAnswerYes) {
        return true;
      }
      // This only opens the label for editing; the new name is not known yet when the command
      // returns.
      if (ctl::TreeView* tree = Tree()) tree->begin_edit(selected_item);
      return true;
    }
    case kCmdOpen:
      if (selected == nullptr) return true;
      // With a capture host, a report is opened directly. For everything else the container is
      // told through an event that carries the stereotype, empty for a node without a type, and
      // the node id.
      if (m_captureHost && selected->type != nullptr &&
          selected->type->GetStereotype() == "REPORT") {
        OpenNode(selected->id);
      } else {
        FireEvent(kEventEditNode,
                  {plat::com::Variant::from_text(
                       selected->type != nullptr ? selected->type->GetStereotype() : ""),
                   plat::com::Variant::from_int(static_cast<int32_t>(selected->id))});
      }
      return true;
    case kCmdOpenDatabase:
      OpenDatabase();
      return true;
    case kCmdMark:
      if (!m_multiSelection.empty()) {
        // The loop runs over a copy, so it stays valid even if marking changes m_multiSelection.
        // Each node is toggled by its own state: in a mixed selection the marked ones lose their
        // mark and the others gain one.
        const std::vector<Item> items = m_multiSelection;
        for (Item item : items) {
          if (SItemInfo* node = NodeOfItem(item)) SetMark(node, node->mark == 0, true);
        }
      } else if (selected != nullptr) {
        SetMark(selected, selected->mark == 0, true);
      }
      return true;
    case kCmdRefresh:
      RefreshSubtree(selected != nullptr ? selected : m_db.GetRoot());
      return true;
    case kCmdAutoImport:
      // The running flag is tested again here, so an import cannot be started from inside another
      // one.
      if (selected == nullptr || selected->type == nullptr || m_autoImportRunning) return true;
      AutoImport(selected);
      return true;
    case kCmdClearMarks:
      // Each search starts again from 0, which ends only because the mark just found is cleared
      // before the next search. An id that no longer resolves would be found again forever, hence
      // the break.
      for (uint32_t id_marked = FindNextMarked(0); id_marked != 0; id_marked = FindNextMarked(0)) {
        SItemInfo* node = ResolveNodeId(id_marked);
        if (node == nullptr) break;
        node->mark = 0;
        LockNode(node, false, false);
        InvalidateNode(node->treeItem);
      }
      ReleaseKeptMarks();
      return true;
    case kCmdSortName:
    case kCmdSortOldest:
    case kCmdSortNewest:
      Sort(selected, id == kCmdSortName ? 1 : id == kCmdSortOldest ? 0 : 2);
      return true;
    case kCmdCopy:
    case kCmdCut:
      CopySelected(id == kCmdCut);
      return true;
    case kCmdPaste:
      Paste(selected);
      return true;
    case kCmdImportNode:
      ImportNode(selected);
      return true;
    case kCmdFont:
      SelectFont();
      return true;
    case kCmdRestore:
      if (selected != nullptr) RestoreFromArchive(selected, selected_item);
      return true;
    case kCmdGenerateSes:
      GenerateSessionFile();
      return true;
    case kCmdExportZip:
      if (selected != nullptr && selected->type != nullptr) ExportToZip(selected);
      return true;
    case kCmdExportExcel:
      if (selected != nullptr && selected->type != nullptr) ExportToExcel(selected_item);
      return true;
    case kCmdImportZip:
      ImportFromZip();
      return true;
    default:
      break;
  }
  // One test covers both the open and the delete entries of a node's files; OnFileCommand tells
  // them apart by the id.
  if (id > kCmdOpenFileBase && id < kCmdDeleteFileBase + 100) return OnFileCommand(id, selected);
  // The distance from kCmdNewBase is the node type's index: kCmdNewBase + 7 creates a node of type
  // 7. The base itself is excluded, so indices run from 1 to 49.
  if (id > kCmdNewBase && id < kCmdNewBase + 50) {
    const VTessarkNode* type = m_db.GetNodeType(static_cast<int32_t>(id - kCmdNewBase));
    if (type == nullptr) return true;
    // The new node is to be created below the active node, so the selected item is made active
    // before the event goes out. If the activation is refused, the command ends without an event.
    if (selected_item != 0 && selected_item != m_activeItem && !SetActiveItem(selected_item, false))
      return true;
    FireEvent(kEventCreatingNode, {plat::com::Variant::from_text(type->GetStereotype())});
    return true;
  }
  // Popups are not carried out here.
  return true;
}

void VTessarkCtrl::SelectFont() {
  // The dialog starts from the control's own font, or from a default one when none has been chosen
  // yet. The colour travels in the same request but is kept apart, in m_textColour.
  plat::prompt::FontRequest request;
  const plat::gfx::Font current = m_font ? *m_font : plat::gfx::Font();
  request.initial.face = current.face;
  request.initial.height = current.height;
  request.initial.weight = current.weight;
  request.initial.italic = current.italic;
  request.initial.underline = current.underline;
  request.initial.strike_out = current.strike_out;
  request.initial.charset = current.charset;
  request.initial.color = m_textColour;
  request.flags = plat::prompt::kFontScreenFonts | plat::prompt::kFontInitToLogFont |
                  plat::prompt::kFontEffects;
  const std::optional<plat::prompt::FontChoice> choice = plat::prompt::choose_font(request);
  if (!choice) return;
  // The colour is taken over before the face is looked at, so it changes even when the answer
  // names no font.
  m_textColour = choice->color;
  if (choice->face.empty()) return;  // the old font stays
  // Starting from a copy of the current font keeps whatever fields the dialog does not return.
  plat::gfx::Font font = current;
  font.face = choice->face;
  font.height = choice->height;
  font.weight = choice->weight;
  font.italic = choice->italic;
  font.underline = choice->underline;
  font.strike_out = choice->strike_out;
  font.charset = choice->charset;
  m_font = std::make_unique<plat::gfx::Font>(std::move(font));
  // The message carries a raw pointer while m_font stays the owner, so the font object has to live
  // for as long as the window draws with it.
  plat::ui::send_message(m_window, plat::ui::msg::kSetFont,
                         reinterpret_cast<plat::ui::WParam>(m_font.get()), 1);
  m_fontChanged = true;
}

// ---------------------------------------------------------------------------------------------
// Delete Selected and Sort

void VTessarkCtrl::DeleteSelected() {
  ctl::TreeView* tree = Tree();
  if (tree == nullptr) return;
  // A lone caret item is put into the multiple selection, so one path serves both cases.
  if (m_multiSelection.empty() && GetCaretItem() != 0) m_multiSelection.push_back(GetCaretItem());
  std::map<int32_t, int32_t> counts;
  for (Item item : m_multiSelection) {
    SItemInfo* node = NodeOfItem(item);
    if (node == nullptr || node == m_topNode) continue;
    // Selected nodes are counted per type index, and the map keeps the question's lines in index
    // order: nodes of types 4, 2 and 4 give one line for type 2 with 1 and one for type 4 with 2.
    // Nodes below another selected node are counted too.
    ++counts[m_db.GetNodeTypeIndex(node->type)];
  }
  if (counts.empty()) {
    m_multiSelection.clear();
    return;
  }
  // A report open below a node keeps its folder: its files stay where its saves go.
  for (Item item : m_multiSelection) {
    SItemInfo* node = NodeOfItem(item);
    if (node == nullptr || node == m_topNode || !node->HasFile()) continue;
    // One open report refuses the whole deletion, and it does so before the question, so nothing
    // has been removed at that point.
    if (RefuseForOpenReport(node->FilePath(), node->type != nullptr && node->type->HasFolder()))
      return;
  }
  std::string question = plat::res::load_string(ids::kDeleteWarning) + "\n\n";
  for (const auto& [index, count] : counts) {
    const VTessarkNode* type = m_db.GetNodeType(index);
    question += plat::res::format_message(plat::res::load_string(ids::kDeleteCountLine),
                                          {count, type != nullptr ? type->GetType() : ""}) +
                "\n";
  }
  question += "\n" + plat::res::load_string(ids::kDeleteProceed);
  if (plat::prompt::message_box(question, plat::prompt::kYesNo, plat::prompt::kIconQuestion) !=
      plat::prompt::kAnswerYes) {
    return;
  }
  // A node whose ancestor is deleted goes with it.
  std::vector<uint32_t> doomed;
  for (Item item : m_multiSelection) {
    bool covered = false;
    // The walk climbs from the item's parent to the top and stops at the first ancestor that is
    // selected too. With a session and one of its trials selected, only the session is put on the
    // list.
    for (Item a = tree->next(item, ctl::tvgn::kParent); a != 0 && !covered;
         a = tree->next(a, ctl::tvgn::kParent)) {
      covered =
          std::find(m_multiSelection.begin(), m_multiSelection.end(), a) != m_multiSelection.end();
    }
    SItemInfo* node = NodeOfItem(item);
    // Ids are collected instead of items or pointers, because each deletion changes the tree and
    // can take other nodes with it.
    if (!covered && node != nullptr && node != m_topNode) doomed.push_back(node->id);
  }
  // The selection is emptied before the first deletion, so it does not go on naming items that are
  // about to vanish.
  m_multiSelection.clear();
  for (uint32_t id : doomed) {
    SItemInfo* node = ResolveNodeId(id);
    if (node == nullptr) continue;
    SItemInfo* parent = node->parent;
    // The parent's id has to be read before the deletion, since node must not be used afterwards.
    // The parent is then looked up again by that id.
    const uint32_t parent_id = parent != nullptr ? parent->id : 0;
    // A failed deletion ends the run: nodes deleted before it stay deleted and the rest are left
    // alone.
    if (!DeleteNodeItem(node, true)) break;
    if (SItemInfo* p = parent_id != 0 ? ResolveNodeId(parent_id) : nullptr) {
      RecountChildren(p, p->treeItem);
      InvalidateNode(p->treeItem);
    }
  }
}

// The import happens inside RefreshSubtree while m_autoImportRunning is set; this method calls no
// import of its own. The results come back through m_autoImported and m_autoImportFailures, which
// are therefore emptied before the refresh and read and reset after it.
void VTessarkCtrl::AutoImport(SItemInfo* selected) {
  // The loose files are looked for in the folder the node's level is read from: a node without
  // a folder of its own is imported beside, in its nearest folder node's level.
  SItemInfo* level = selected;
  while (level != nullptr && level != m_db.GetRoot() && level->type != nullptr &&
         !level->type->HasFolder()) {
    level = level->parent;
  }
  if (level == nullptr) return;
  const std::string folder = paths::Native(m_db.GetNodeFolder(level));
  // The folder text and the id are taken before the refresh, and the level is resolved again by id
  // afterwards, so no pointer from before the refresh is relied on.
  const uint32_t level_id = level->id;
  m_autoImported.clear();
  m_autoImportFailures = 0;
  m_autoImportRunning = true;
  RefreshSubtree(selected);
  m_autoImportRunning = false;
  const std::vector<uint32_t> imported = std::move(m_autoImported);
  // A vector that was moved from holds an unspecified value, so the clear is what makes it empty
  // for certain.
  m_autoImported.clear();
  const int32_t failures = std::exchange(m_autoImportFailures, 0);
  // Failures are reported first, even when nothing was imported, so at most one of the two
  // messages appears. Nodes that did come in are still shown below after a failure message.
  if (failures > 0) {
    plat::prompt::message_box(ids::kAutoImportFailed, {std::to_string(failures), folder},
                              plat::prompt::kOk, plat::prompt::kIconWarning);
  } else if (imported.empty()) {
    plat::prompt::message_box(ids::kAutoImportNothing, {folder}, plat::prompt::kOk,
                              plat::prompt::kIconInformation);
  }
  // What was imported shows: its level is opened and the first new node scrolled into view.
  ctl::TreeView* tree = Tree();
  if (tree == nullptr || imported.empty()) return;
  if (SItemInfo* opened = ResolveNodeId(level_id)) {
    const Item item = ItemOfNode(opened);
    // The root placeholder is no real item and is not expanded.
    if (item != 0 && item != ctl::tvi::kRoot) tree->expand(item, ctl::tve::kExpand, false);
  }
  // Ids that no longer resolve or have no tree item are passed over, so the first node that can be
  // shown is the one scrolled to.
  for (const uint32_t id : imported) {
    if (SItemInfo* node = ResolveNodeId(id); node != nullptr && node->treeItem != 0) {
      tree->ensure_visible(node->treeItem);
      break;
    }
  }
}
// The order belongs to a whole group of siblings, not to one node: the wanted mode is stored on
// each child of the same parent that has the selected node's type, and the refresh of the parent
// then rebuilds the order.
void VTessarkCtrl::Sort(SItemInfo* selected, int32_t wanted) {
  if (selected == nullptr || selected->type == nullptr) return;
  const int32_t current = selected->sortMode == SItemInfo::kSortByTypeDefault
                              ? selected->type->GetSortDefault()
                              : selected->sortMode;
  // The comparison uses the mode in effect, so choosing the type's default on a node without its
  // own mode changes and saves nothing.
  if (current == wanted) return;
  ctl::TreeView* tree = Tree();
  const Item parent_item = tree->next(selected->treeItem, ctl::tvgn::kParent);
  for (Item child : ChildrenOf(parent_item == 0 ? ctl::tvi::kRoot : parent_item)) {
    SItemInfo* node = NodeOfItem(child);
    // Siblings of another type keep their own order, and those that already hold the mode are not
    // saved again.
    if (node == nullptr || node->type != selected->type || node->sortMode == wanted) continue;
    node->sortMode = wanted;
    node->changed = true;
    m_db.SaveCounts(node);
  }
  RefreshSubtree(selected->parent != nullptr ? selected->parent : m_db.GetRoot());
}

// ---------------------------------------------------------------------------------------------
// Copy, cut and paste

void VTessarkCtrl::CopySelected(bool cut) {
  ctl::TreeView* tree = Tree();
  const VTessarkNode* type = nullptr;
  // The old contents go first, so a copy with nothing usable selected leaves an empty clipboard
  // and not the previous one.
  m_clipboardTypeName.clear();
  m_clipboardPaths.clear();
  m_clipboardIds.clear();
  // The count of renames heard so far is remembered, which lets Paste follow just those that came
  // after this copy.
  m_clipboardRenamesBefore = m_renamesCounted;
  m_clipboardParents.clear();
  const auto parent_of = [&](Item item) {
    const Item parent = tree->next(item, ctl::tvgn::kParent);
    // Top-level items have no parent item; kRoot stands in for 0 so that Paste can recognise and
    // skip it.
    return parent == 0 ? ctl::tvi::kRoot : parent;
  };
  if (!m_multiSelection.empty()) {
    for (Item item : m_multiSelection) {
      SItemInfo* node = NodeOfItem(item);
      if (node == nullptr || node == m_topNode) continue;
      // The first usable node fixes the type. A later one of another type empties the clipboard;
      // the type name was already cleared above, so ClipboardType() gives null and Paste stays
      // disabled.
      if (type == nullptr) {
        type = node->type;
      } else if (node->type != type) {
        plat::prompt::message_box(ids::kCopyMixedTypes, plat::prompt::kOk,
                                  plat::prompt::kIconWarning);
        m_clipboardPaths.clear();
        m_clipboardIds.clear();
        m_clipboardParents.clear();
        return;
      }
      m_clipboardPaths.push_back(m_db.GetNodePath(node, VHierarchyDatabase::kFullPath));
      // Paths and ids run in parallel: entry i of both is the same node, and Paste relies on that
      // when it looks for a node that has moved. The parents are a separate list without
      // duplicates.
      m_clipboardIds.push_back(node->id);
      const Item parent = parent_of(item);
      if (std::find(m_clipboardParents.begin(), m_clipboardParents.end(), parent) ==
          m_clipboardParents.end())
        m_clipboardParents.push_back(parent);
    }
  } else if (SItemInfo* node = NodeOfItem(GetCaretItem()); node != nullptr && node != m_topNode) {
    m_clipboardPaths.push_back(m_db.GetNodePath(node, VHierarchyDatabase::kFullPath));
    m_clipboardIds.push_back(node->id);
    m_clipboardParents.push_back(parent_of(node->treeItem));
    type = node->type;
  }
  // The type is kept by name and looked up again at each use, so the clipboard holds no pointer
  // into the database's types.
  if (type != nullptr) m_clipboardTypeName = type->GetType();
  // No file is touched by a cut. The flag only makes Paste remove the originals later.
  m_cut = cut;
}

// The chosen file is put on the clipboard as its only entry and Paste does the rest, so an import
// gets the same question, checks and clean-up as a paste. It replaces whatever had been copied
// before.
void VTessarkCtrl::ImportNode(SItemInfo* selected) {
  plat::prompt::FileRequest request;
  request.filter = plat::res::load_string(ids::kNodeFileFilter);
  request.flags = plat::prompt::kFileHideReadOnly | plat::prompt::kFileOverwritePrompt;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return;
  const std::string path = answer.path();
  std::unique_ptr<SItemInfo> record = m_db.MakeNode(false);
  m_db.ReadNodeHeader(path, record.get());
  // A file whose header gives no type, or just the default one, is dropped without a message.
  if (record->type == nullptr || record->type == m_db.GetDefaultNodeType()) return;
  // Paste copies the whole folder around a node of a folder type, and that is the one form an
  // import accepts.
  if (!record->type->HasFolder()) {
    plat::prompt::message_box(ids::kNodeCannotBeImported);
    return;
  }
  m_clipboardPaths = {path};
  // The file need not belong to a node in the tree, so there is no id. Paste then has only the
  // path and the renames to find it by.
  m_clipboardIds.clear();
  m_clipboardRenamesBefore = m_renamesCounted;
  m_clipboardParents.clear();
  m_clipboardTypeName = record->type->GetType();
  // An imported node is always copied, whatever the last Copy or Cut was.
  m_cut = false;
  Paste(selected);
}

// An empty name, an unknown type and the default type all come out as null, so callers need a
// single test.
const VTessarkNode* VTessarkCtrl::ClipboardType() const {
  if (m_clipboardTypeName.empty()) return nullptr;
  const VTessarkNode* type = m_db.FindNodeType(m_clipboardTypeName);
  return type == m_db.GetDefaultNodeType() ? nullptr : type;
}

// Each clipboard entry is located, its files are gathered into own and referenced, copied and
// checked; a cut then removes the originals, and the new file gets its parent written. A node that
// fails is reported and the next one is tried, while a name clash can end the loop. The tree is
// refreshed once, after the loop.
void VTessarkCtrl::Paste(SItemInfo* target) {
  const VTessarkNode* const clipboard_type = ClipboardType();
  if (target == nullptr || clipboard_type == nullptr || target == m_topNode) return;
  const std::string target_path = m_db.GetNodePath(target, VHierarchyDatabase::kFullPath);
  if (target_path.empty()) return;
  const std::string parent_tag = VHierarchyDatabase::GetNodeTagPart(target_path);
  const std::string destination = m_db.GetNodeFolder(target);
  const std::string destination_name =
      fs::path(WithoutTrailingSlash(destination)).filename().string();
  // A cut never takes an open report's folder away from under it.
  if (m_cut) {
    for (const std::string& path : m_clipboardPaths) {
      // This runs before the question and before any copy, so one open report refuses the whole
      // move with nothing changed.
      if (RefuseForOpenReport(path, clipboard_type->HasFolder())) return;
    }
  }
  // A paste after a cut moves the nodes, and asks so.
  if (plat::prompt::message_box(m_cut ? ids::kConfirmPasteMove : ids::kConfirmPaste,
                                {static_cast<int32_t>(m_clipboardPaths.size()),
                                 clipboard_type->GetType(), destination_name},
                                plat::prompt::kYesNo,
                                plat::prompt::kIconQuestion) != plat::prompt::kAnswerYes) {
    return;
  }
  const bool folder_type = clipboard_type->HasFolder();
  std::vector<std::string> taken;
  // Records a name and says whether it was new. The list spans all nodes of this paste, so a
  // calibration file that two trials name is gathered once. Names are compared exactly, including
  // case.
  const auto take = [&taken](const std::string& name) {
    if (std::find(taken.begin(), taken.end(), name) != taken.end()) return false;
    taken.push_back(name);
    return true;
  };
  // Parents of cut nodes, by id: their subtrees are refreshed after the paste.
  std::vector<uint32_t> cut_parents;
  for (Item item : m_clipboardParents) {
    if (SItemInfo* node = NodeOfItem(item); node != nullptr && item != ctl::tvi::kRoot)
      cut_parents.push_back(node->id);
  }
  // An active node that a cut takes along stays active where it goes: found again below the
  // target by its place below the cut node.
  std::string active_place;
  if (ctl::TreeView* tree = Tree(); m_cut && tree != nullptr) {
    // The climb starts at the active item itself, so it finds the nearest cut node at or above it.
    // If trial T1 is active and its session S was cut, the place becomes S\T1; if T1 itself was
    // cut, it is just T1.
    for (Item a = m_activeItem; a != 0 && a != ctl::tvi::kRoot;
         a = tree->next(a, ctl::tvgn::kParent)) {
      const SItemInfo* node = NodeOfItem(a);
      if (node == nullptr || node == m_topNode) break;
      const std::string path = m_db.GetNodePath(node, VHierarchyDatabase::kFullPath);
      if (std::find(m_clipboardPaths.begin(), m_clipboardPaths.end(), path) ==
          m_clipboardPaths.end())
        continue;
      active_place = ItemText(a);
      if (a != m_activeItem) active_place += '\\' + ItemTextPath(a, m_activeItem);
      break;
    }
  }
  // Where a node of the clipboard is now: where it was cut or copied, or where its record, or the
  // renames and moves heard since, say another program took it. Empty when it is nowhere this
  // program knows of.
  const auto node_now = [&](size_t i) -> std::string {
    // A folder type needs its folder and, if the path names a node file, that file as well. Other
    // nodes need their node file, or some file with their name and an ending.
    const auto there = [&](const std::string& at) {
      if (at.empty()) return false;
      std::error_code error;
      if (folder_type)
        return fs::is_directory(WithoutTrailingSlash(paths::FolderPart(at)), error) &&
               (!VHierarchyDatabase::IsNodeFileName(at) || paths::Exists(at));
      if (VHierarchyDatabase::IsNodeFileName(at)) return paths::Exists(at);
      // A trial known by its capture is there while a file of its name is.
      return !plat::files::list_names(at + ".*").empty();
    };
    const std::string& path = m_clipboardPaths[i];
    // The recorded path is tried first, then the path of the node with the recorded id, then the
    // renames. Each candidate must exist on disk before it is used.
    if (there(path)) return path;
    // After an import the list of ids is empty, so the index has to be tested.
    if (i < m_clipboardIds.size()) {
      if (const SItemInfo* node = ResolveNodeId(m_clipboardIds[i])) {
        const std::string now = m_db.GetNodePath(node, VHierarchyDatabase::kFullPath);
        if (there(now)) return now;
      }
    }
    const std::string followed = FollowRenames(path, m_clipboardRenamesBefore);
    return there(followed) ? followed : std::string();
  };
  bool all_done = true;
  bool pasted_any = false;
  for (size_t i = 0; i < m_clipboardPaths.size(); ++i) {
    const std::string path = node_now(i);
    // A node that cannot be found is reported under its recorded path, and the others are still
    // pasted.
    if (path.empty()) {
      plat::prompt::message_box(ids::kPasteNodeGone, {m_clipboardPaths[i]}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      all_done = false;
      continue;
    }
    // A trial known by its capture alone has no node file: its files are the trial, and it is
    // of the type it was copied as.
    const bool by_capture = !VHierarchyDatabase::IsNodeFileName(path);
    std::unique_ptr<SItemInfo> record = m_db.MakeNode(false);
    if (by_capture) {
      record->type = clipboard_type;
    } else {
      m_db.ReadNodeHeader(path, record.get());
    }
    if (record->type == nullptr || record->type == m_db.GetDefaultNodeType()) continue;
    const std::string folder = paths::FolderPart(paths::Native(path));
    std::vector<fs::path> referenced;
    std::vector<fs::path> own;
    // The node's own files (its name with any ending): false when a name is taken and the
    // person stops the paste.
    const auto take_own_files = [&](const std::string& name_part) {
      // The dot in the pattern keeps similar names apart: Walk01.* takes Walk01.a and Walk01.b but
      // not Walk010.a. Folders that match are left out.
      for (const auto& entry : plat::files::list_folder(folder + name_part + ".*")) {
        if (entry.attributes & plat::files::kAttrFolder) continue;
        // The question comes up only for a name already taken in this paste. Yes stops the paste;
        // No still puts the file on the list.
        if (!take(entry.name) &&
            plat::prompt::message_box(ids::kPasteNameClash, {clipboard_type->GetType(), entry.name},
                                      plat::prompt::kYesNo,
                                      plat::prompt::kIconQuestion) == plat::prompt::kAnswerYes) {
          return false;
        }
        own.emplace_back(folder + entry.name);
      }
      return true;
    };
    if (folder_type) {
      // The folder goes as one entry with everything in it. The trailing separator must be off,
      // because filename() of a path that ends in one is empty and the target would lose the
      // folder's name.
      own.emplace_back(WithoutTrailingSlash(folder));
    } else if (by_capture) {
      if (!take_own_files(paths::FileName(paths::Native(path)))) {
        all_done = false;
        // The label lies behind the loop, so nodes pasted before the stop still get their refresh
        // and the cut's bookkeeping.
        goto finished;
      }
    } else {
      const std::string section = "TRIAL_INFO";
      const auto reference = [&](const std::string& key, uint32_t missing) {
        const std::string name = m_db.ReadNodeKey(record.get(), section, key);
        // The name is recorded before the file is looked for, so a missing file that several
        // trials name is warned about once. It does not stop the paste.
        if (name.empty() || !take(name)) return;
        if (paths::Exists(folder + name)) {
          referenced.emplace_back(folder + name);
        } else {
          plat::prompt::message_box(missing, {name}, plat::prompt::kOk, plat::prompt::kIconWarning);
        }
      };
      // ReadNodeKey is given the record and no path, so folder and file name have to be set before
      // the first key is read.
      record->folder = folder;
      record->fileName = paths::FileName(paths::Native(path));
      reference("CAMERACALIBRATION", ids::kCalibrationMissing);
      reference("MARKERSET", ids::kMarkerFileMissing);
      // The subjects are a comma-separated list. An entry such as " sub\S1.x" is trimmed and cut
      // down to S1, and the files S1.* in the trial's folder then go along as referenced files.
      std::string subjects = m_db.ReadNodeKey(record.get(), section, "SUBJECTS");
      while (!subjects.empty()) {
        std::string subject = TakeToken(subjects, ",");
        if (!subjects.empty() && subjects.front() == ',') subjects.erase(0, 1);
        subject = fs::path(paths::Native(TrimmedText(subject))).stem().filename().string();
        // An empty name would turn the pattern into ".*", which has nothing to do with a subject.
        if (subject.empty()) continue;
        for (const auto& entry : plat::files::list_folder(folder + subject + ".*")) {
          if (take(entry.name)) referenced.emplace_back(folder + entry.name);
        }
      }
      const std::string name_part = VHierarchyDatabase::GetNodeNamePart(path);
      if (!take_own_files(name_part)) {
        all_done = false;
        goto finished;
      }
      // The node's report goes with it, so that the pasted node opens it.
      if (VHierarchyDatabase::HoldsReport(folder + name_part)) {
        if (!take(name_part)) {
          all_done = false;
          goto finished;
        }
        own.emplace_back(folder + name_part);
      }
    }
    {
      // Referenced files are always copied; one already at the destination is kept as it is.
      for (const fs::path& file : referenced) {
        const fs::path to = fs::path(destination) / file.filename();
        std::error_code error;
        // A referenced file that cannot be copied only brings a warning. The originals stay even
        // after a cut, because the removal below goes through own alone and other trials may need
        // them.
        if (!fs::exists(to, error) && !CopyNew(file, to))
          plat::prompt::message_box(ids::kPasteFailed,
                                    {file.string(), WithoutTrailingSlash(destination)},
                                    plat::prompt::kOk, plat::prompt::kIconWarning);
      }
      // The node's own files or folder: copied, each copy checked; a cut then removes the
      // originals, and only when every copy of the node is whole.
      std::vector<fs::path> made;
      bool copied = true;
      for (const fs::path& from : own) {
        const fs::path to = fs::path(destination) / from.filename();
        // CopyNew refuses a target that already exists, so nothing at the destination is
        // overwritten and made holds just what this pass created. That is what lets the rollback
        // below delete each entry.
        if (!CopyNew(from, to)) {
          copied = false;
          break;
        }
        made.push_back(to);
      }
      if (!copied) {
        for (const fs::path& copy : made) {
          std::error_code ignored;
          fs::remove_all(copy, ignored);
        }
        plat::prompt::message_box(ids::kPasteFailed, {path, WithoutTrailingSlash(destination)},
                                  plat::prompt::kOk, plat::prompt::kIconWarning);
        all_done = false;
        // Leaving the pass here skips the removal below, so a node whose copy failed keeps its
        // originals even in a cut.
        continue;
      }
      // At this point every entry of own has a checked copy. If an original cannot be removed, the
      // person is told and the node then exists in both places; the copy still counts as pasted.
      if (m_cut) {
        bool removed = true;
        for (const fs::path& from : own) {
          std::error_code error;
          fs::remove_all(from, error);
          if (error) removed = false;
        }
        if (!removed)
          plat::prompt::message_box(ids::kSourceNotRemoved, {path}, plat::prompt::kOk,
                                    plat::prompt::kIconWarning);
      }
      pasted_any = true;
      // The pasted node's file names its new parent (a trial known by its capture alone has
      // none to name it in).
      std::string new_path = destination;
      // The destination is joined without a separator, so it must end in one. With destination
      // D:/P/ and a node S1.x in folder S1, a folder type gives D:/P/S1/S1.x and another type
      // D:/P/S1.x.
      if (folder_type) new_path += fs::path(WithoutTrailingSlash(folder)).filename().string() + '/';
      new_path += paths::FileName(paths::Native(path));
      if (!by_capture && paths::Exists(new_path)) {
        // A temporary record is bound to the copied file just to write the parent key. The copy
        // otherwise still carries the tag of the parent it came from.
        std::unique_ptr<SItemInfo> pasted = m_db.MakeNode(false);
        m_db.RebindNodeFile(pasted.get(), new_path);
        m_db.WriteNodeKey(pasted.get(), plat::res::load_string(ids::kSectionNodeInformation),
                          plat::res::load_string(ids::kKeyParent), std::string_view(parent_tag));
        pasted->goingAway = true;
      }
      SetChildState(target, SItemInfo::kHasChildren);
    }
  }
finished:
  (void)all_done;
  // A cut is pasted once: what it took is where it was pasted now.
  if (m_cut && pasted_any) {
    m_clipboardPaths.clear();
    m_clipboardIds.clear();
    m_clipboardParents.clear();
    m_clipboardTypeName.clear();
    m_cut = false;
  }
  // The id is read before the refresh; from there on the target is looked up by id and the pointer
  // is not used again.
  const uint32_t target_id = target->id;
  RefreshSubtree(target);
  for (uint32_t id : cut_parents) {
    // The target has just been refreshed, so it is not done twice when the cut nodes came from it.
    if (id == target_id) continue;
    // The parent is resolved again after its refresh, because the refresh may have replaced or
    // dropped the record.
    if (SItemInfo* node = ResolveNodeId(id)) RefreshSubtree(node);
    // A parent the cut took its only node from keeps no expand box.
    if (SItemInfo* node = ResolveNodeId(id)) FollowChildItems(node->treeItem);
  }
  // The active node is restored only if the move left none active. The place noted before the
  // paste is then searched for below the target, and nothing is activated when it is not found.
  if (!active_place.empty() && pasted_any && m_activeItem == 0) {
    if (SItemInfo* pasted_into = ResolveNodeId(target_id)) {
      if (const Item again = FindItemByRelativePath(pasted_into->treeItem, active_place))
        SetActiveItem(again, true);
    }
  }
}
