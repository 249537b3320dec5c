/*
 * Builds the list of a node's editable data and resolves an entry back to its definition. Collect
 * matches the sections of the node's file with the definitions its type names; Fill puts the
 * resulting texts in a menu, and GetEntry takes a position in that same list. Fill collects
 * afresh, whereas GetEntry does so only when the list is empty, so positions keep their meaning
 * between the two calls.
 */
#include "tessark/VEditData.h"

#include <string_view>

#include "platform/menu/Menu.h"
#include "platform/store/IniFile.h"
#include "tessark/SItemInfo.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkBase.h"
#include "tessark/VTessarkDDV.h"
#include "tessark/VTessarkNode.h"

namespace {

// An empty prefix matches nothing; otherwise a definition without a description would claim every
// section.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}
}  // namespace

VEditData::VEditData(VHierarchyDatabase& database, SItemInfo* node)
    : m_db(database), m_node(node) {}

void VEditData::Collect() {
  m_entries.clear();
  if (m_node == nullptr || m_node->type == nullptr) return;
  std::vector<std::string> sections;
  // Without a file there are no sections, and the definitions are listed by description alone.
  if (m_node->HasFile()) sections = plat::store::IniFile(m_node->FilePath()).section_names();
  std::string_view names = m_node->type->GetData();
  while (!names.empty()) {
    const size_t semicolon = names.find(';');
    const std::string name = TrimmedText(names.substr(0, semicolon));
    // "PLATE; WELL" yields PLATE, then WELL. Without a further semicolon the rest is emptied,
    // which ends the loop.
    names = semicolon == std::string_view::npos ? std::string_view() : names.substr(semicolon + 1);
    if (name.empty()) continue;
    const VTessarkDDV* data = m_db.FindDiscreteData(name);
    if (data == nullptr || data->GetStereotype().empty()) continue;
    const std::string& description = data->GetDescription();
    const std::string& stereotype = data->GetStereotype();
    bool found = false;
    for (const std::string& section : sections) {
      if (StartsWith(section, description)) {
        m_entries.push_back(section);
        found = true;
      } else if (!description.empty() && StartsWith(section, stereotype)) {
        // Swaps the stereotype for the description and keeps the remainder: with stereotype "PLT"
        // and description "Plate", section "PLT 3" is shown as "Plate 3".
        m_entries.push_back(description + section.substr(stereotype.size()));
        found = true;
      }
    }
    if (!found && !description.empty()) m_entries.push_back(description);
  }
}

int32_t VEditData::Fill(plat::menu::Menu* menu, uint32_t base) {
  Collect();
  // A null menu is allowed and just gives the count.
  if (menu != nullptr) {
    for (size_t i = 0; i < m_entries.size(); ++i)
      menu->append(plat::menu::kString, base + static_cast<uint32_t>(i), m_entries[i]);
  }
  return static_cast<int32_t>(m_entries.size());
}

bool VEditData::GetEntry(int32_t n, Entry& entry) {
  if (m_entries.empty()) Collect();
  if (n < 0 || static_cast<size_t>(n) >= m_entries.size()) return false;
  std::string suffix;
  const VTessarkDDV* data = m_db.FindDiscreteDataForKey(m_entries[n], {}, &suffix);
  if (data == nullptr) return false;
  entry.attribute = suffix;
  if (!data->GetParent().empty()) {
    const VTessarkDDV* parent = m_db.FindDiscreteData(data->GetParent());
    // If the parent is not defined, its name stands in for the section type.
    entry.sectionType = parent != nullptr ? parent->GetType() : data->GetParent();
    entry.keyType = data->GetType();
  } else {
    entry.sectionType = data->GetType();
    entry.keyType.clear();
  }
  return true;
}
