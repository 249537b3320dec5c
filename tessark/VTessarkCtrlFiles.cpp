// The actions of the dynamic submenus on a node's files and data: open a data file in the host,
// edit a data value, give a data file a status (a copy under the status's name), and send data
// files to the trash.
#include <filesystem>
#include <set>

#include "platform/files/FileSystem.h"
#include "platform/files/FolderListing.h"
#include "platform/files/Trash.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "resources/control/ControlStrings.h"
#include "tessark/SItemInfo.h"
#include "tessark/TessarkPaths.h"
#include "tessark/VDatalink.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VNodeActions.h"
#include "tessark/VTessarkCtrl.h"

namespace {

namespace ids = resources::control_ids;
namespace paths = tessark::paths;
using plat::com::Variant;

}  // namespace

void VTessarkCtrl::RunNodeAction(uint32_t id, SItemInfo* node) {
  if (node == nullptr || node == m_topNode || !node->HasFile()) return;
  const std::string file = node->FilePath();
  // The base path: the node file's folder and name part.
  const std::string base = paths::FolderPart(file) + VHierarchyDatabase::GetNodeNamePart(file);
  const std::string stereotype = node->type != nullptr ? node->type->GetStereotype() : "";

  if (id >= kCmdOpenFileBase && id < kCmdEditDataBase) {
    const uint32_t n = id - kCmdOpenFileBase;
    VEditNode(m_db, node).Fill(nullptr, 0);
    const std::vector<std::string>& suffixes = VEditNode::FileSuffixes();
    if (n < 1 || n > suffixes.size() || suffixes[n - 1].empty()) return;
    if (!GetLockUser(node).empty()) return;
    FireEvent(kEventEditFile,
              {Variant::from_text(stereotype), Variant::from_int(static_cast<int32_t>(node->id)),
               Variant::from_text(base + suffixes[n - 1])});
    return;
  }

  if (id >= kCmdEditDataBase && id < kCmdStatusBase) {
    std::string section_type;
    std::string attribute;
    std::string key_type;
    VEditData data(m_db, node);
    if (!data.GetEntry(static_cast<int32_t>(id - kCmdEditDataBase), section_type, attribute,
                       key_type))
      return;
    VDatalink* datalink = m_db.GetDatalinkDriver();
    const VTessarkDDV* section = m_db.FindDiscreteDataForKey(section_type, {});
    if (datalink != nullptr && section != nullptr && !section->GetDbReference().empty()) {
      const std::string old_reference =
          node->reference.empty() ? GetNodePath(static_cast<int32_t>(node->id)) : node->reference;
      std::string reference = old_reference;
      if (!datalink->Edit(section->GetDbReference(), reference)) return;
      if (reference != old_reference) {
        node->reference = reference;
        m_db.WriteReference(node);
      }
      if (const VTessarkDDV* name = m_db.FindDiscreteDataForKey("NAME", section->GetStereotype())) {
        const std::string text =
            datalink->GetDataValue(section->GetDbReference(), reference, name->GetDbReference())
                .ToText();
        if (!text.empty()) RenameNodeItem(node, text, node->treeItem);
        m_columnText.erase(node->id);
      }
      return;
    }
    FireEvent(kEventEditData,
              {Variant::from_int(static_cast<int32_t>(node->id)), Variant::from_text(section_type),
               Variant::from_text(attribute), Variant::from_text(key_type)});
    return;
  }

  if (id >= kCmdStatusBase && id < kCmdDeleteFileBase) {
    const uint32_t n = id - kCmdStatusBase;
    VEditNode(m_db, node).Fill(nullptr, 0);
    const VTessarkFile* type = VEditNode::ShownFileType();
    const std::vector<std::string> names = VEditNode::StatusNames();
    if (type == nullptr || n >= names.size()) return;
    const std::string target =
        plat::res::format_message("%s.%d.%s", {base, static_cast<int32_t>(n) + 1, type->GetType()});
    const std::string source = plat::res::format_message("%s.%s", {base, type->GetType()});
    if (plat::files::is_readable(target) &&
        plat::prompt::message_box(ids::kStatusFileExists, {names[n]}, plat::prompt::kYesNo,
                                  plat::prompt::kIconQuestion) != plat::prompt::kAnswerYes) {
      return;
    }
    if (!plat::files::copy_file(source, target, true)) {
      plat::prompt::message_box(ids::kOperationFailed, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      return;
    }
    m_columnText.erase(node->id);
    InvalidateNode(node->treeItem);
    return;
  }

  if (id >= kCmdDeleteFileBase && id < kCmdDeleteFileBase + 100) {
    const uint32_t n = id - kCmdDeleteFileBase;
    VEditNode(m_db, node).Fill(nullptr, 0);
    const std::vector<std::string>& suffixes = VEditNode::FileSuffixes();
    if (n < 1 || n > suffixes.size() || suffixes[n - 1].empty()) return;
    const std::string path = base + suffixes[n - 1];
    const VTessarkFile* type = m_db.FindFileTypeByExtension(path);
    // The path cut before the first full stop of its file name.
    const std::string folder = paths::FolderPart(path);
    const std::string stem = folder + paths::NamePart(path);
    std::set<std::string> files;
    for (int32_t t = 1; t <= static_cast<int32_t>(m_db.GetFileTypeCount()); ++t) {
      const VTessarkFile* other = m_db.GetFileType(t);
      if (other == nullptr || type == nullptr || other->GetImageIndex() != type->GetImageIndex())
        continue;
      const std::string pattern =
          other->GetType() == "avi" ? stem + ".*.avi" : stem + "." + other->GetType();
      for (const plat::files::FolderEntry& entry : plat::files::list_folder(pattern))
        files.insert(folder + entry.name);
    }
    if (files.empty()) {
      plat::prompt::message_box(ids::kFileNotOnDisk, {paths::FileName(path)}, plat::prompt::kOk,
                                plat::prompt::kIconWarning);
      return;
    }
    int answer = plat::prompt::kAnswerNo;
    if (files.size() == 1) {
      answer = plat::prompt::message_box(ids::kConfirmTrashFile, {paths::FileName(*files.begin())},
                                         plat::prompt::kYesNo, plat::prompt::kIconQuestion);
    } else {
      std::string question = plat::res::load_string(ids::kConfirmTrashFiles);
      for (const std::string& f : files) question += "\n     " + paths::FileName(f);
      answer =
          plat::prompt::message_box(question, plat::prompt::kYesNo, plat::prompt::kIconQuestion);
    }
    if (answer != plat::prompt::kAnswerYes) return;
    plat::files::Trash trash;
    for (const std::string& f : files) {
      if (!trash.move_to_trash(f))
        plat::prompt::message_box(ids::kTrashFileFailed, {paths::FileName(f)}, plat::prompt::kOk,
                                  plat::prompt::kIconWarning);
    }
    m_columnText.erase(node->id);
    InvalidateNode(node->treeItem);
  }
}
