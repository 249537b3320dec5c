/*
 * Turns a node's file status text into menu items and into process-wide lists that later commands
 * read by item number. Fill clears and rebuilds those lists, so they describe the node filled
 * last, whichever VEditNode object did it. Item base + n belongs to Suffix(n), which holds only
 * while the counter and the suffix list grow together.
 */
#include "tessark/VEditNode.h"

#include <cstdio>

#include "platform/menu/Menu.h"
#include "tessark/VHierarchyDatabase.h"
#include "tessark/VTessarkFile.h"

namespace {

struct FileLists {
  std::vector<std::string> suffixes;
  std::vector<std::string> statusNames;
  const VTessarkFile* shownType = nullptr;
};

FileLists& Lists() {
  static FileLists lists;
  return lists;
}

}  // namespace

VEditNode::VEditNode(VHierarchyDatabase& database, SItemInfo* node)
    : m_db(database), m_node(node) {}

const std::vector<std::string>& VEditNode::Suffixes() { return Lists().suffixes; }
const std::vector<std::string>& VEditNode::StatusNames() { return Lists().statusNames; }
const VTessarkFile* VEditNode::ShownFileType() { return Lists().shownType; }

std::string VEditNode::Suffix(int32_t n) {
  const std::vector<std::string>& suffixes = Lists().suffixes;
  if (n < 1 || static_cast<size_t>(n) > suffixes.size()) return {};
  return suffixes[static_cast<size_t>(n) - 1];
}

int32_t VEditNode::Fill(plat::menu::Menu* menu, uint32_t base) {
  FileLists& lists = Lists();
  lists.suffixes.clear();
  lists.statusNames.clear();
  lists.shownType = nullptr;
  m_status = m_db.GetNodeFileStatus(m_node);
  uint32_t counter = 1;
  // An odd character left at the end is ignored.
  for (size_t pair = 0; pair + 1 < m_status.size(); pair += 2) {
    // The cast to unsigned char matters where char is signed: 0x85 would otherwise be read as -123
    // instead of giving 5.
    const int32_t image = static_cast<unsigned char>(m_status[pair]) - 0x80;
    const uint32_t mask = static_cast<unsigned char>(m_status[pair + 1]) - 0x80u;
    // The last file type of the symbol wins.
    const VTessarkFile* type = nullptr;
    for (size_t n = 1; n <= m_db.GetFileTypeCount(); ++n) {
      const VTessarkFile* candidate = m_db.GetFileType(static_cast<int32_t>(n));
      if (candidate != nullptr && candidate->GetImageIndex() == image) type = candidate;
    }
    if (type == nullptr) {
      // The empty suffix takes up a number without a menu item, so the entries after it still
      // match their item numbers.
      lists.suffixes.emplace_back();
      ++counter;
      continue;
    }
    // A type counts as having statuses when its first status name is set. If several do, the last
    // one in the status text stays as the shown type.
    if (!type->GetStatusName(1).empty()) {
      lists.statusNames = type->GetStatusNames();
      lists.shownType = type;
    }
    for (uint32_t s = 0; s < 8; ++s) {
      // Mask 5 has bits 0 and 2 set: for type "c3d" that gives ".c3d" with the type's description
      // and ".2.c3d" with the name of status 2.
      if ((mask & (1u << s)) == 0) continue;
      std::string suffix = "." + type->GetType();
      std::string text = type->GetDescription();
      if (s > 0) {
        char numbered[32];
        std::snprintf(numbered, sizeof numbered, ".%u", s);
        suffix = numbered + suffix;
        text = type->GetStatusName(static_cast<int32_t>(s));
      }
      if (menu != nullptr) menu->append(plat::menu::kString, base + counter, text);
      lists.suffixes.push_back(std::move(suffix));
      ++counter;
    }
  }
  return static_cast<int32_t>(lists.suffixes.size());
}
