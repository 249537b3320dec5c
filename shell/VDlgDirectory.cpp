/*
 * Runs a folder chooser whose tree is filled level by level from the disk. Each tree item carries
 * a number that ItemPath turns back into a folder through item_paths_. Selecting an item sets
 * m_path and normally rewrites the path line, while typing in the line moves the selection;
 * writing_path_ and following_typed_ keep these two from answering each other. on_ok goes by the
 * line's text, not by the selection, since a typed path or new folder name may exist only there.
 */
#include "shell/VDlgDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/TreeView.h"
#include "platform/dlg/DataExchange.h"
#include "platform/files/FileSystem.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/strings/ShellStrings.h"

namespace {

namespace fs = std::filesystem;
namespace tv = plat::ctl;

// The sub-folders of a folder, sorted by name; hidden ones (a leading '.') are left out, as the
// desktop's own choosers do.
std::vector<fs::path> SubFolders(const std::string& folder) {
  std::vector<fs::path> folders;
  std::error_code error;
  // Errors end the listing quietly: a folder that cannot be opened gives an empty list, and a
  // failure midway keeps what was found so far.
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // A separate error code, so that one entry whose kind cannot be read, such as a broken link,
    // is left out without ending the loop. Links to folders count as folders.
    std::error_code kind_error;
    if (it->is_directory(kind_error)) folders.push_back(it->path());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

// Reads the folder from disk, so filling one level of the tree costs a further read for each item
// in it.
bool HasSubFolders(const std::string& folder) { return !SubFolders(folder).empty(); }

// Whether the folder lies on the path: the path is the folder or goes on below it.
bool LiesOn(const std::string& folder, const std::string& path) {
  // The text must match up to a whole name. "/home/an" is a prefix of "/home/anna", but the next
  // character is 'n' and not '/', so it does not lie on it. The root "/" ends in the slash itself
  // and passes by the second test.
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

// The first child of an item, or the first top-level item for the root.
uintptr_t FirstChild(const tv::TreeView& tree, uintptr_t parent) {
  return parent == tv::tvi::kRoot ? tree.next(0, tv::tvgn::kRoot)
                                  : tree.next(parent, tv::tvgn::kChild);
}

}  // namespace

VDlgDirectory::VDlgDirectory(bool offer_new_folder, bool start_in_current_folder,
                             plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent),
      offer_new_folder_(offer_new_folder),
      start_in_current_folder_(start_in_current_folder) {}

VDlgDirectory::~VDlgDirectory() = default;

int32_t VDlgDirectory::DoModal() {
  // The caption is the window's from the start, so that the question names it.
  if (!m_title.empty() && dialog_template() != nullptr) {
    plat::res::DialogTemplate captioned = *dialog_template();
    captioned.caption = m_title;
    set_template(captioned);
  }
  return do_modal();
}

plat::Handle VDlgDirectory::Tree() const { return item(kTreeControl); }

const std::string& VDlgDirectory::ItemPath(uintptr_t tree_item) const {
  static const std::string kNone;
  const auto* tree = dynamic_cast<tv::TreeView*>(tv::Control::from_handle(Tree()));
  if (tree == nullptr) return kNone;
  // The number counts from 1: item data 1 means item_paths_[0], and 0 or a number past the end
  // answers the empty path. The answer refers into item_paths_, so it must not be used after an
  // item is added there.
  const intptr_t index = tree->param(tree_item);
  if (index <= 0 || static_cast<size_t>(index) > item_paths_.size()) return kNone;
  return item_paths_[static_cast<size_t>(index) - 1];
}

bool VDlgDirectory::on_init_dialog() {
  plat::ui::WaitCursor wait;
  // Item numbers start again at 1 for each opening, to match the newly filled tree.
  item_paths_.clear();
  if (start_in_current_folder_) {
    std::error_code error;
    m_path = fs::current_path(error).string();
  }
  m_path = plat::files::native_path(m_path);
  start_folder_ = m_path;
  const bool focus = plat::dlg::Dialog::on_init_dialog();
  if (!offer_new_folder_) {
    // With these windows gone, do_data_exchange and OnSelChanged test offer_new_folder_ before
    // they touch the box.
    plat::ui::destroy_window(item(kNewFolderControl));
    plat::ui::destroy_window(item(kNewFolderLabel));
  }
  if (!m_title.empty()) plat::ui::set_window_text(handle(), m_title);

  // The top level: the home folder, then the root of the file system.
  std::vector<std::string> tops;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    tops.push_back(fs::path(home).lexically_normal().string());
  }
  tops.push_back("/");
  for (const std::string& top : tops) {
    tv::TreeInsert insert;
    insert.parent = tv::tvi::kRoot;
    insert.insert_after = tv::tvi::kLast;
    // The path goes in before the item's number is taken, so that the new size is its 1-based
    // index.
    item_paths_.push_back(top);
    const std::string label = top == "/" ? top : fs::path(top).filename().string();
    insert.item.mask = tv::tvif::kText | tv::tvif::kParam | tv::tvif::kChildren;
    insert.item.text = const_cast<char*>(label.c_str());
    // Marks the item as having children without inserting them; OnItemExpanding reads them later.
    insert.item.children = HasSubFolders(top) ? 1 : 0;
    insert.item.param = static_cast<intptr_t>(item_paths_.size());
    plat::ui::send_message(Tree(), tv::tvm::kInsertItem, 0,
                           reinterpret_cast<plat::ui::LParam>(&insert));
  }
  // Down from the top-level item the path lies in (the home folder, else the file system's
  // root), as far as the path leads; the home folder is opened in any case.
  auto* tree = dynamic_cast<tv::TreeView*>(tv::Control::from_handle(Tree()));
  const uintptr_t first = tree != nullptr ? FirstChild(*tree, tv::tvi::kRoot) : 0;
  uintptr_t top = 0;
  // The first match wins. With the home folder "/home/anna", the path "/home/anna/docs" lies under
  // both top items, and the home folder is taken because it was inserted first. An empty path
  // matches neither, and the first item is selected instead.
  for (uintptr_t item = first; item != 0 && top == 0; item = tree->next(item, tv::tvgn::kNext)) {
    if (LiesOn(ItemPath(item), m_path)) top = item;
  }
  uintptr_t reached = top != 0 ? top : first;
  if (first != 0 && top != first) FillChildren(ItemPath(first), first);
  if (top != 0) {
    // Each call fills one level and answers the child on m_path, so the walk ends where the path
    // ends, or above a folder that is missing or hidden. The last item reached has its own
    // children filled as well, ready for the expansion below.
    for (uintptr_t match = FillChildren(ItemPath(top), top); match != 0;
         match = FillChildren(ItemPath(match), match)) {
      reached = match;
    }
  }
  // Kept aside because selecting an item makes OnSelChanged overwrite m_path with that item's
  // folder.
  const std::string start = m_path;
  if (reached != 0) {
    plat::ui::send_message(Tree(), tv::tvm::kSelectItem, tv::tvgn::kCaret,
                           static_cast<plat::ui::LParam>(reached));
    plat::ui::send_message(Tree(), tv::tvm::kExpand, tv::tve::kExpand,
                           static_cast<plat::ui::LParam>(reached));
    plat::ui::send_message(Tree(), tv::tvm::kEnsureVisible, 0,
                           static_cast<plat::ui::LParam>(reached));
  }
  // A start folder that is not there yet stays the path, its nearest folder shown in the tree:
  // OK then offers to make it.
  if (top != 0 && !start.empty() && m_path != start) {
    m_path = start;
    ShowPath(m_path);
  }
  return focus;
}

void VDlgDirectory::do_data_exchange(plat::dlg::DataExchange& dx) {
  dx.text(kPathControl, m_path);
  if (offer_new_folder_) dx.text(kNewFolderControl, m_new_folder_name);
  if (!dx.saving()) {
    if (!m_path_label.empty()) plat::ui::set_window_text(item(kPathLabel), m_path_label);
    if (offer_new_folder_ && !m_new_folder_label.empty()) {
      plat::ui::set_window_text(item(kNewFolderLabel), m_new_folder_label);
    }
  }
}

// Does not look for children already present: a second call for the same item would list its
// folders twice. OnItemExpanding and ShowFolder therefore check for a first child before they call
// it.
uintptr_t VDlgDirectory::FillChildren(const std::string& folder, uintptr_t parent) {
  uintptr_t match = 0;
  // The folder may be a reference into item_paths_, as callers pass ItemPath's answer, and the
  // push_back below can move that storage. It is read once here, before the first push, and must
  // not be used inside the loop.
  for (const fs::path& sub : SubFolders(folder)) {
    const std::string path = sub.string();
    const std::string label = sub.filename().string();
    item_paths_.push_back(path);
    tv::TreeInsert insert;
    insert.parent = parent;
    insert.insert_after = tv::tvi::kSort;
    insert.item.mask = tv::tvif::kText | tv::tvif::kParam | tv::tvif::kChildren;
    insert.item.text = const_cast<char*>(label.c_str());
    insert.item.children = HasSubFolders(path) ? 1 : 0;
    insert.item.param = static_cast<intptr_t>(item_paths_.size());
    const auto inserted = static_cast<uintptr_t>(plat::ui::send_message(
        Tree(), tv::tvm::kInsertItem, 0, reinterpret_cast<plat::ui::LParam>(&insert)));
    if (inserted != 0 && LiesOn(path, m_path)) match = inserted;
  }
  return match;
}

void VDlgDirectory::OnSelChanged(uintptr_t tree_item) {
  m_path = ItemPath(tree_item);
  // While a typed path is followed, only m_path changes. Rewriting the line would alter the text
  // under the person's hands, turning "/usr/" into "/usr".
  if (following_typed_) return;
  m_new_folder_name.clear();
  ShowPath(m_path);
  // If emptying the box raises its change notice, OnNewFolderNameChange finds no name and just
  // shows m_path again.
  if (offer_new_folder_) plat::ui::set_window_text(item(kNewFolderControl), std::string());
}

void VDlgDirectory::ShowPath(const std::string& text) {
  writing_path_ = true;
  plat::ui::set_window_text(item(kPathControl), text);
  writing_path_ = false;
}

void VDlgDirectory::OnPathTyped() {
  if (writing_path_) return;
  std::string typed = plat::ui::window_text(item(kPathControl));
  if (typed == "~" || typed.rfind("~/", 0) == 0) {
    // "~/docs" becomes the home folder plus "/docs" for the lookup alone; the line keeps the
    // tilde. A form such as "~name" is not expanded and fails the absolute-path test below.
    if (const char* home = std::getenv("HOME")) typed = std::string(home) + typed.substr(1);
  }
  std::error_code error;
  // Half-typed names end here and leave the tree as it is.
  if (typed.empty() || !fs::path(typed).is_absolute() || !fs::is_directory(typed, error)) return;
  following_typed_ = true;
  ShowFolder(fs::path(typed).lexically_normal().string());
  following_typed_ = false;
}

bool VDlgDirectory::ShowFolder(const std::string& wanted) {
  // Item paths are compared as text, so "/usr/" must become "/usr"; the size test keeps the root
  // "/" itself.
  std::string folder = wanted;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  auto* tree = dynamic_cast<tv::TreeView*>(tv::Control::from_handle(Tree()));
  if (tree == nullptr) return false;
  // The deepest item on the way, from the top level down.
  uintptr_t reached = 0;
  // Goes down one level a round. For "/usr/share" outside the home folder it takes "/", then
  // "/usr", then "/usr/share", and stops at the exact match. If no child lies on the way, as with
  // a hidden folder, the deepest item so far is selected and the answer is still true.
  for (uintptr_t level = tv::tvi::kRoot;;) {
    uintptr_t next = 0;
    for (uintptr_t child = FirstChild(*tree, level); child != 0;
         child = tree->next(child, tv::tvgn::kNext)) {
      if (LiesOn(ItemPath(child), folder)) {
        next = child;
        break;
      }
    }
    if (next == 0) break;
    reached = next;
    if (ItemPath(next) == folder) break;
    if (tree->next(next, tv::tvgn::kChild) == 0) FillChildren(ItemPath(next), next);
    level = next;
  }
  if (reached == 0) return false;
  plat::ui::send_message(Tree(), tv::tvm::kSelectItem, tv::tvgn::kCaret,
                         static_cast<plat::ui::LParam>(reached));
  plat::ui::send_message(Tree(), tv::tvm::kEnsureVisible, 0,
                         static_cast<plat::ui::LParam>(reached));
  return true;
}

bool VDlgDirectory::dialog_message(const plat::ui::Message& m) {
  auto* tree = dynamic_cast<tv::TreeView*>(tv::Control::from_handle(Tree()));
  // Type-ahead takes only characters from the space upwards that are meant for the tree, and none
  // while an item's label is being edited.
  if (m.message != plat::ui::msg::kChar || tree == nullptr || m.window != Tree() ||
      m.wparam < 0x20 || tree->edit_window() != plat::kNullHandle) {
    return plat::dlg::Dialog::dialog_message(m);
  }
  // The folders the tree shows, top to bottom.
  std::vector<uintptr_t> shown;
  std::vector<std::string> names;
  int32_t current = -1;
  // The lambda gets itself as an argument because it cannot call itself by name. It enters
  // expanded items only, and shown and names grow together, so an index into one fits the other.
  auto walk = [&](auto&& self, uintptr_t parent) -> void {
    for (uintptr_t child = FirstChild(*tree, parent); child != 0;
         child = tree->next(child, tv::tvgn::kNext)) {
      if (child == tree->selected()) current = static_cast<int32_t>(shown.size());
      shown.push_back(child);
      names.push_back(tree->text(child));
      if (tree->state(child) & tv::tvis::kExpanded) self(self, child);
    }
  };
  walk(walk, tv::tvi::kRoot);
  const int32_t at = type_ahead_.type(static_cast<uint32_t>(m.wparam), m.time, names, current);
  if (at >= 0) {
    const uintptr_t picked = shown[static_cast<size_t>(at)];
    plat::ui::send_message(Tree(), tv::tvm::kSelectItem, tv::tvgn::kCaret,
                           static_cast<plat::ui::LParam>(picked));
    plat::ui::send_message(Tree(), tv::tvm::kEnsureVisible, 0,
                           static_cast<plat::ui::LParam>(picked));
  }
  // The character counts as handled even when no name matches.
  return true;
}

void VDlgDirectory::OnItemExpanding(uintptr_t tree_item) {
  const uintptr_t child = static_cast<uintptr_t>(plat::ui::send_message(
      Tree(), tv::tvm::kGetNextItem, tv::tvgn::kChild, static_cast<plat::ui::LParam>(tree_item)));
  // Sub-folders read once stay in the tree, so opening the item again does not read the disk.
  if (child == 0) FillChildren(ItemPath(tree_item), tree_item);
}

void VDlgDirectory::OnNewFolderNameChange() {
  const std::string name = plat::ui::window_text(item(kNewFolderControl));
  // Each change starts again from m_path, which this method leaves alone: "/home/anna" and "new"
  // show "/home/anna/new", while the root gives "/new" without a double slash.
  std::string shown = m_path;
  if (!name.empty()) {
    if (shown.empty() || shown.back() != '/') shown += '/';
    shown += name;
  }
  ShowPath(shown);
}

void VDlgDirectory::on_ok() {
  m_path = plat::files::native_path(plat::ui::window_text(item(kPathControl)));
  // A typed name or relative path lies in the folder the dialog opened on (the reports' root),
  // not wherever the process happens to stand (the program's own folder).
  if (!m_path.empty() && fs::path(m_path).is_relative() && !start_folder_.empty())
    m_path = (fs::path(start_folder_) / m_path).lexically_normal().string();
  std::error_code error;
  // Entering the folder is both the test that it can be used and the change of current folder that
  // callers get after OK.
  fs::current_path(m_path, error);
  if (error) {
    if (plat::prompt::message_box(resources::ids::kShellCreateFolderQuestion, plat::prompt::kYesNo,
                                  plat::prompt::kIconQuestion) != plat::prompt::kAnswerYes) {
      return;
    }
    std::error_code made;
    // Makes the missing folders above it too. The check after it looks at the disk as well as at
    // the error code.
    fs::create_directories(m_path, made);
    if (made || !plat::files::folder_exists(m_path)) {
      plat::prompt::message_box(resources::ids::kShellCreateFolderFailed, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      return;
    }
    fs::current_path(m_path, error);
  }
  end_dialog(plat::dlg::kIdOk);
}

bool VDlgDirectory::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (static_cast<int32_t>(id) == kNewFolderControl && code == plat::ctl::en::kChange) {
    OnNewFolderNameChange();
    return true;
  }
  if (static_cast<int32_t>(id) == kPathControl && code == plat::ctl::en::kChange) {
    OnPathTyped();
    return true;
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

plat::ui::LResult VDlgDirectory::on_message(uint32_t message, plat::ui::WParam wparam,
                                            plat::ui::LParam lparam) {
  if (message == plat::ui::msg::kNotify && lparam != 0) {
    const auto* header = reinterpret_cast<const plat::ctl::NotifyHeader*>(lparam);
    // The sender is checked before the tree's own fields are read, since other controls' notices
    // need not have that layout.
    if (static_cast<int32_t>(header->id_from) == kTreeControl) {
      const auto* notify = reinterpret_cast<const tv::TreeNotify*>(lparam);
      if (header->code == tv::tvn::kSelChanged) {
        OnSelChanged(notify->new_item.item);
        return 0;
      }
      if (header->code == tv::tvn::kItemExpanding) {
        // The notice is acted on only for an expansion; other actions need no children read.
        if (notify->action == tv::tve::kExpand) OnItemExpanding(notify->new_item.item);
        return 0;
      }
    }
  }
  return plat::dlg::Dialog::on_message(message, wparam, lparam);
}
