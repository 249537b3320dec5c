/*
 * Builds the entry lists behind a node's data and file submenus and turns a chosen entry back into
 * what it stands for. Both lists follow one pattern: Fill rebuilds the list from the node and the
 * database and appends menu items only when it is given a menu, so ids and list positions agree
 * whether or not a menu is shown. VEditData keeps its entries in the object, and GetEntry fills
 * them on demand. VEditNode writes to process-wide lists instead, so a Fill for one node replaces
 * what the previous node left there.
 */
#include "tessark/VNodeActions.h"

#include "platform/menu/Menu.h"
#include "platform/res/MessageFormat.h"
#include "platform/store/IniFile.h"
#include "tessark/SItemInfo.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkBase.h"

int32_t VNodeBase::Fill(plat::menu::Menu*, uint32_t) { return 0; }

// ---------------------------------------------------------------------------------------------
// Editable data

int32_t VEditData::Fill(plat::menu::Menu* menu, uint32_t base) {
  m_entries.clear();
  if (m_node == nullptr || m_node->type == nullptr) return 0;
  // Section names are read from the node's own file once, before the loop; a node without a file
  // offers just the bare descriptions.
  const std::vector<std::string> sections =
      m_node->HasFile() ? plat::store::IniFile(m_node->FilePath()).section_names()
                        : std::vector<std::string>();
  std::string list = m_node->type->GetData();
  while (!list.empty()) {
    const std::string name = TakeToken(list, ";");
    // A separator still at the front is dropped here, so that the next pass starts at a name.
    if (!list.empty() && list.front() == ';') list.erase(0, 1);
    if (name.empty()) continue;
    const VTessarkDDV* definition = m_db.FindDiscreteDataForKey(name, {});
    if (definition == nullptr) continue;
    const std::string& description = definition->GetDescription();
    const std::string& stereotype = definition->GetStereotype();
    if (description.empty()) continue;
    bool any = false;
    for (const std::string& section : sections) {
      // The description is tried first and such a section is listed unchanged. One that begins
      // with the stereotype gets that prefix replaced by the description: with description "Trial"
      // and stereotype "TR", section "TR 2" is listed as "Trial 2".
      if (section.starts_with(description)) {
        m_entries.push_back(section);
        any = true;
      } else if (!stereotype.empty() && section.starts_with(stereotype)) {
        m_entries.push_back(description + section.substr(stereotype.size()));
        any = true;
      }
    }
    // With no matching section the description itself becomes the entry, so the data can still be
    // chosen.
    if (!any) m_entries.push_back(description);
  }
  if (menu != nullptr) {
    for (size_t i = 0; i < m_entries.size(); ++i)
      menu->append(plat::menu::kString, base + static_cast<uint32_t>(i), m_entries[i]);
  }
  return static_cast<int32_t>(m_entries.size());
}

bool VEditData::GetEntry(int32_t n, std::string& section_type, std::string& attribute,
                         std::string& key_type) {
  // A fresh object has no entries yet, so they are built without a menu; n then counts in the same
  // order as the menu ids, provided the node's data is unchanged.
  if (m_entries.empty()) Fill(nullptr, 0);
  if (n < 0 || static_cast<size_t>(n) >= m_entries.size()) return false;
  std::string suffix;
  const VTessarkDDV* definition =
      m_db.FindDiscreteDataForKey(m_entries[static_cast<size_t>(n)], {}, &suffix);
  if (definition == nullptr) return false;
  attribute = TrimmedText(suffix);
  const VTessarkDDV* parent = definition->GetParent().empty()
                                  ? nullptr
                                  : m_db.FindDiscreteDataForKey(definition->GetParent(), {});
  // A definition with a known parent is a key inside the parent's section, so the parent gives the
  // section type and the definition the key type. Without one the definition is itself the
  // section, and the key type is left empty.
  if (parent != nullptr) {
    section_type = parent->GetType();
    key_type = definition->GetType();
  } else {
    section_type = definition->GetType();
    key_type.clear();
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Files

std::vector<std::string>& VEditNode::FileSuffixes() {
  static std::vector<std::string> list;
  return list;
}

std::vector<std::string>& VEditNode::StatusNames() {
  static std::vector<std::string> list;
  return list;
}

const VTessarkFile*& VEditNode::ShownFileType() {
  static const VTessarkFile* type = nullptr;
  return type;
}

int32_t VEditNode::Fill(plat::menu::Menu* menu, uint32_t base) {
  FileSuffixes().clear();
  StatusNames().clear();
  ShownFileType() = nullptr;
  if (m_node == nullptr) return 0;
  const std::string status = m_db.GetNodeFileStatus(m_node);
  // Starts at 1 and advances with each suffix stored, so the item with id base + k belongs to
  // FileSuffixes()[k - 1].
  uint32_t counter = 1;
  // The status text is read as byte pairs, an image index and a bit mask, each stored with 0x80
  // added. The bytes 0x83 0x85 give image 3 and mask 5, that is bits 0 and 2. An odd last byte is
  // ignored.
  for (size_t i = 0; i + 1 < status.size(); i += 2) {
    const int32_t image = static_cast<unsigned char>(status[i]) - 0x80;
    const uint32_t mask = static_cast<unsigned char>(status[i + 1]) - 0x80u;
    const VTessarkFile* type = nullptr;
    for (int32_t t = 1; t <= static_cast<int32_t>(m_db.GetFileTypeCount()); ++t) {
      const VTessarkFile* candidate = m_db.GetFileType(t);
      // The search runs on after a match, so the last file type with this image index is taken.
      if (candidate != nullptr && candidate->GetImageIndex() == image) type = candidate;
    }
    if (type == nullptr) {
      // An empty suffix holds the place and its id is skipped, though no menu item is added;
      // otherwise later ids would no longer match their suffixes.
      FileSuffixes().emplace_back();
      ++counter;
      continue;
    }
    // A type counts as having statuses when its name 1 is set. If several types in the status text
    // do, the last one is kept as the shown type.
    if (!type->GetStatusName(1).empty()) {
      StatusNames() = type->GetStatusNames();
      ShownFileType() = type;
    }
    for (int32_t s = 0; s < 8; ++s) {
      if ((mask & (1u << s)) == 0) continue;
      // Bit 0 is the plain file and a higher bit s the file with that number: for type "c3d", mask
      // 5 yields ".c3d" and ".2.c3d".
      const std::string suffix = s == 0 ? "." + type->GetType()
                                        : plat::res::format_message(".%d.%s", {s, type->GetType()});
      const std::string text = s == 0 ? type->GetDescription() : type->GetStatusName(s);
      if (menu != nullptr) menu->append(plat::menu::kString, base + counter, text);
      FileSuffixes().push_back(suffix);
      ++counter;
    }
  }
  return static_cast<int32_t>(FileSuffixes().size());
}
