// The node's file and data actions of the shortcut menu: open one of its data files in the
// host, edit one of its data sections, copy its main file to a status, and send data files to
// the trash.
#include <fnmatch.h>

#include <cstdio>

#include "platform/files/FileStatus.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"
#include "platform/files/Trash.h"
#include "platform/menu/Menu.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "resources/control/ControlStrings.h"
#include "tessark/SItemInfo.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VDatalink.h"
#include "tessark/VEditData.h"
#include "tessark/VEditNode.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkCtrl.h"
#include "tessark/VTessarkDDV.h"
#include "tessark/VTessarkFile.h"
#include "tessark/VTessarkNode.h"

namespace {

namespace ids = resources::control_ids;
namespace paths = tessark::paths;
using plat::com::Variant;

// A path without a slash is returned whole.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A suffix ".<status>.<extension>" names a status variant; ".<extension>" a main file.
bool IsStatusVariant(const std::string& suffix) {
  // The search starts after the leading dot, so only a second dot counts: ".2.doc" is a variant,
  // ".doc" is not.
  return suffix.size() > 1 && suffix.find('.', 1) != std::string::npos;
}

}  // namespace

// Gives the path to which suffixes such as ".doc" or ".2.doc" are added to name the node's data
// files. It is empty for a null node, and for a node with neither a file nor a name.
std::string VTessarkCtrl::GetNodeBasePath(const SItemInfo* node) const {
  if (node == nullptr) return {};
  // A node that has no node file yet (one a data file put in its folder made) is its files'
  // folder and name.
  if (!node->HasFile())
    return node->name.empty() ? std::string() : m_db.GetNodeFolder(node) + node->name;
  std::string name = node->fileName;
  // Everything from the first dot goes, not just the last extension: "Pump.2.draw" gives "Pump".
  // Only the file name is cut, so dots in the folder do no harm.
  if (const size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
  return node->folder + name;
}

// Splits one run of command ids into four actions, which relies on the bases rising in the order
// open, edit, status, delete. The result is true even when nothing is selected or the id fits no
// range.
bool VTessarkCtrl::OnFileCommand(uint32_t id, SItemInfo* selected) {
  if (selected == nullptr) return true;
  // The base itself is left out here and for deleting, so those entries count from 1. Data
  // sections and statuses include their base and count from 0.
  if (id > kCmdOpenFileBase && id < kCmdEditDataBase) {
    OpenNodeFile(selected, static_cast<int32_t>(id - kCmdOpenFileBase));
  } else if (id >= kCmdEditDataBase && id < kCmdStatusBase) {
    EditNodeData(selected, static_cast<int32_t>(id - kCmdEditDataBase));
  } else if (id >= kCmdStatusBase && id < kCmdDeleteFileBase) {
    SetNodeFileStatus(selected, static_cast<int32_t>(id - kCmdStatusBase));
  } else if (id > kCmdDeleteFileBase && id < kCmdDeleteFileBase + 100) {
    DeleteNodeFile(selected, static_cast<int32_t>(id - kCmdDeleteFileBase));
  }
  return true;
}

void VTessarkCtrl::OpenNodeFile(SItemInfo* node, int32_t n) {
  VEditNode files(m_db, node);
  // Fill with no menu is called for its effect on VEditNode: Suffix is asked through the class,
  // not through this object, so the list has to be filled for this node just before.
  files.Fill(nullptr, kCmdOpenFileBase);
  const std::string suffix = VEditNode::Suffix(n);
  // An entry without a suffix or a node that somebody has locked ends the command silently, with
  // no event to the host.
  if (suffix.empty() || !GetLockUser(node).empty()) return;
  FireEvent(kEventEditFile,
            {Variant::from_text(node->type != nullptr ? node->type->GetStereotype() : ""),
             Variant::from_int(static_cast<int32_t>(node->id)),
             Variant::from_text(GetNodeBasePath(node) + suffix)});
}

// A section tied to the external database is edited through the datalink, and the host hears
// nothing of it. Any other section is handed to the host as an event.
void VTessarkCtrl::EditNodeData(SItemInfo* node, int32_t n) {
  VEditData data(m_db, node);
  VEditData::Entry entry;
  if (!data.GetEntry(n, entry)) return;
  VDatalink* datalink = m_db.GetDatalinkDriver();
  const VTessarkDDV* section = m_db.FindDiscreteData(entry.sectionType);
  if (datalink != nullptr && section != nullptr && !section->GetDbReference().empty()) {
    std::string reference = node->reference.empty() ? GetNodeBasePath(node) : node->reference;
    // Edit may change the reference it is given. The copy shows whether it did, so that the node's
    // reference is stored only after a real change.
    const std::string passed = reference;
    if (!datalink->Edit(section->GetDbReference(), reference)) return;
    if (reference != passed) {
      node->reference = reference;
      m_db.WriteReference(node);
    }
    // The edit may have changed the name kept in the database, so the section's NAME variable is
    // read back and the node renamed to it. The first such definition decides, and an empty name
    // leaves the node's name as it is.
    for (const auto& definition : m_db.GetDiscreteData()) {
      if (definition->GetStereotype() != "NAME" ||
          definition->GetParent() != section->GetStereotype()) {
        continue;
      }
      const std::string name =
          datalink->GetDataValue(section->GetDbReference(), reference, definition->GetDbReference())
              .ToText();
      if (!name.empty()) RenameNodeItem(node, name, node->treeItem);
      m_columnText.erase(node->id);
      break;
    }
    return;
  }
  FireEvent(
      kEventEditData,
      {Variant::from_int(static_cast<int32_t>(node->id)), Variant::from_text(entry.sectionType),
       Variant::from_text(entry.attribute), Variant::from_text(entry.keyType)});
}

// Copies the main file to the variant for status n, replacing an existing one only after a yes.
// The main file itself stays.
void VTessarkCtrl::SetNodeFileStatus(SItemInfo* node, int32_t n) {
  VEditNode files(m_db, node);
  files.Fill(nullptr, kCmdOpenFileBase);
  const VTessarkFile* type = VEditNode::ShownFileType();
  const std::vector<std::string>& statuses = VEditNode::StatusNames();
  if (type == nullptr || n < 0 || static_cast<size_t>(n) >= statuses.size()) return;
  const std::string base = GetNodeBasePath(node);
  char number[16];
  // Statuses count from 0 in the menu but from 1 in file names: with base "Pump" and type "doc", n
  // = 1 copies "Pump.doc" to "Pump.2.doc".
  std::snprintf(number, sizeof number, ".%d.", n + 1);
  const std::string target = base + number + type->GetType();
  const std::string source = base + "." + type->GetType();
  if (plat::files::file_exists(target) &&
      plat::prompt::message_box(ids::kConfirmReplaceStatus, {statuses[static_cast<size_t>(n)]},
                                plat::prompt::kYesNo,
                                plat::prompt::kIconQuestion) != plat::prompt::kAnswerYes) {
    return;
  }
  if (!plat::files::copy_file(source, target, true)) {
    plat::prompt::message_box(ids::kOperationFailed, plat::prompt::kOk, plat::prompt::kIconWarning);
    return;
  }
  // The cached column text may no longer fit the files on disk, so it is dropped before the row is
  // drawn again.
  m_columnText.erase(node->id);
  InvalidateNode(node->treeItem);
}

// Lists the files on disk that deleting entry n would take, so that DeleteNodeFile can show them
// before anything is moved. An empty list means that none was found.
std::vector<std::string> VTessarkCtrl::FilesOfEntry(SItemInfo* node, int32_t n) {
  VEditNode files(m_db, node);
  files.Fill(nullptr, kCmdOpenFileBase);
  const std::string suffix = VEditNode::Suffix(n);
  if (suffix.empty()) return {};
  const std::string path = GetNodeBasePath(node) + suffix;
  // A status variant is its own file: deleting it leaves the main file and the other statuses.
  if (IsStatusVariant(suffix)) {
    if (plat::files::file_exists(path)) return {path};
    return {};
  }
  // A main file goes together with the main files of every type that shares its symbol (and
  // every take of a movie).
  const VTessarkFile* type = m_db.FindFileTypeByExtension(path);
  const std::string folder = paths::FolderPart(path);
  std::string stem = FileNameOf(path);
  if (const size_t dot = stem.find('.'); dot != std::string::npos) stem.erase(dot);
  std::vector<std::string> patterns;
  for (size_t i = 1; i <= m_db.GetFileTypeCount(); ++i) {
    const VTessarkFile* other = m_db.GetFileType(static_cast<int32_t>(i));
    // The shared symbol is the image index. Each type that has it adds one pattern, and the
    // entry's own type is among them when the loop reaches it.
    if (other == nullptr || other->GetImageIndex() != type->GetImageIndex()) continue;
    patterns.push_back(other->GetType() == "avi" ? stem + ".*.avi" : stem + "." + other->GetType());
  }
  std::vector<std::string> found;
  // The whole folder is listed and the patterns are applied here, because the match has to ignore
  // case: "PUMP.DOC" is found for "Pump.doc".
  for (const auto& entry : plat::files::list_folder(folder + "*")) {
    if (entry.attributes & plat::files::kAttrFolder) continue;
    for (const std::string& pattern : patterns) {
      if (fnmatch(pattern.c_str(), entry.name.c_str(), FNM_CASEFOLD) == 0) {
        found.push_back(folder + entry.name);
        // One match is enough; going on could list the same file twice when two patterns fit it.
        break;
      }
    }
  }
  return found;
}

void VTessarkCtrl::DeleteNodeFile(SItemInfo* node, int32_t n) {
  VEditNode files(m_db, node);
  files.Fill(nullptr, kCmdOpenFileBase);
  const std::string suffix = VEditNode::Suffix(n);
  if (suffix.empty()) return;
  // This path serves only the message for a missing file. What is deleted comes from FilesOfEntry,
  // which may return several files or other spellings.
  const std::string path = GetNodeBasePath(node) + suffix;
  const std::vector<std::string> found = FilesOfEntry(node, n);
  if (found.empty()) {
    plat::prompt::message_box(ids::kFileNotOnDisk, {FileNameOf(path)}, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    return;
  }
  int answer = 0;
  // A single file is named in the question; several are listed one to a line, so the user sees
  // everything that a yes covers.
  if (found.size() == 1) {
    answer = plat::prompt::message_box(ids::kConfirmTrashFile, {FileNameOf(found.front())},
                                       plat::prompt::kYesNo, plat::prompt::kIconQuestion);
  } else {
    std::string text = plat::res::load_string(ids::kConfirmTrashFiles);
    for (const std::string& file : found) text += "\n     " + FileNameOf(file);
    answer = plat::prompt::message_box(text, plat::prompt::kYesNo, plat::prompt::kIconQuestion);
  }
  if (answer != plat::prompt::kAnswerYes) return;
  plat::files::Trash trash;
  for (const std::string& file : found) {
    // A file that cannot be moved is reported and the loop goes on, so one failure does not keep
    // the others from the trash.
    if (!trash.move_to_trash(file)) {
      plat::prompt::message_box(ids::kTrashFileFailed, {FileNameOf(file)}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
    }
  }
  m_columnText.erase(node->id);
  InvalidateNode(node->treeItem);
}

// Replaces plain entries of the shortcut menu with submenus, whose ids OnFileCommand later turns
// back into entry numbers. Both sides have to keep the same bases and the same first number.
void VTessarkCtrl::AddFileActionMenus(plat::menu::Menu& menu, SItemInfo* node) {
  namespace mf = plat::menu;
  if (node == nullptr || node->type == nullptr) return;
  // Open: the node's files, when it has any.
  auto open = std::make_unique<mf::Menu>();
  VEditNode files(m_db, node);
  if (files.Fill(open.get(), kCmdOpenFileBase) > 0) {
    // The popup takes the exact place of the plain entry. If the menu has no such entry, the
    // filled submenu is dropped.
    const int position = menu.position_of(kCmdOpen);
    if (position >= 0) {
      menu.remove(static_cast<uint32_t>(position), mf::kByPosition);
      menu.insert_popup(static_cast<uint32_t>(position), mf::kByPosition | mf::kPopup,
                        std::move(open), "Open");
    }
  }
  if (!node->type->GetData().empty()) {
    auto edit = std::make_unique<mf::Menu>();
    VEditData data(m_db, node);
    data.Fill(edit.get(), kCmdEditDataBase);
    auto remove = std::make_unique<mf::Menu>();
    VEditNode deletable(m_db, node);
    deletable.Fill(remove.get(), kCmdDeleteFileBase);
    // Both plain entries go before either popup is inserted, since the fixed positions below count
    // the entries that are left.
    for (const uint32_t plain : {kCmdEdit, kCmdDeleteFile}) {
      const int position = menu.position_of(plain);
      if (position >= 0) menu.remove(static_cast<uint32_t>(position), mf::kByPosition);
    }
    menu.insert_popup(2, mf::kByPosition | mf::kPopup, std::move(edit), "Edit");
    // This relies on "Edit" having gone in at 2 just before, so that "Delete File" follows it
    // directly.
    menu.insert_popup(3, mf::kByPosition | mf::kPopup, std::move(remove), "Delete File");
  }
  const std::vector<std::string>& statuses = VEditNode::StatusNames();
  if (!statuses.empty()) {
    auto status = std::make_unique<mf::Menu>();
    for (size_t i = 0; i < statuses.size(); ++i)
      status->append(mf::kString, kCmdStatusBase + static_cast<uint32_t>(i), statuses[i]);
    // Two entries removed and two popups inserted leave the count unchanged, so position 5 is the
    // same place whether or not the node's type has data, provided both plain entries were there.
    menu.insert_popup(5, mf::kByPosition | mf::kPopup, std::move(status), "Set Status");
  }
}
