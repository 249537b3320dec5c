#pragma once
// The entries of the dynamic submenus on a node's files and data: Open (10100+n), Edit
// (10200+n), Set Status (10300+n) and Delete File (10400+n). VEditNode lists the node's data
// files from its file status text; VEditData lists its editable discrete data. The tree's
// shortcut menu fills the submenus with them; the commands fill them again, without a menu, to
// find their entry.
//
// VEditNode's lists (file suffixes, status names, the shown file type) are one set for the
// process, rebuilt at each Fill. User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace plat::menu {
class Menu;
}
class VHierarchyDatabase;
class VTessarkFile;
struct SItemInfo;

class VNodeBase {
 public:
  virtual ~VNodeBase() = default;
  // Appends the entries to the menu (when given) with ids from `base`; the number of entries.
  virtual int32_t Fill(plat::menu::Menu* menu, uint32_t base);
};

class VEditData : public VNodeBase {
 public:
  VEditData(VHierarchyDatabase& database, SItemInfo* node) : m_db(database), m_node(node) {}
  // Ids base + 0, base + 1, ...
  int32_t Fill(plat::menu::Menu* menu, uint32_t base) override;
  // The n-th entry (0-based) as the section type, attribute and key type a host edits; false
  // when no definition matches it.
  bool GetEntry(int32_t n, std::string& section_type, std::string& attribute,
                std::string& key_type);
  const std::vector<std::string>& Entries() const { return m_entries; }

 private:
  VHierarchyDatabase& m_db;
  SItemInfo* m_node;
  std::vector<std::string> m_entries;
};

class VEditNode : public VNodeBase {
 public:
  VEditNode(VHierarchyDatabase& database, SItemInfo* node) : m_db(database), m_node(node) {}
  // Ids base + 1, base + 2, ... (one per file suffix).
  int32_t Fill(plat::menu::Menu* menu, uint32_t base) override;

  // ".c3d" or ".2.c3d" per Open / Delete File entry, in menu order; empty where a file type is
  // not defined.
  static std::vector<std::string>& FileSuffixes();
  // The status names of the shown file type.
  static std::vector<std::string>& StatusNames();
  static const VTessarkFile*& ShownFileType();

 private:
  VHierarchyDatabase& m_db;
  SItemInfo* m_node;
};
