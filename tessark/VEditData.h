#pragma once
// The editable data of a node: one entry per data section of its node file that belongs to a
// discrete data definition its type lists in DATA, shown by the definition's description (or
// the description alone when the file has no such section yet).
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "tessark/VNodeBase.h"

class VHierarchyDatabase;
struct SItemInfo;

class VEditData : public VNodeBase {
 public:
  VEditData(VHierarchyDatabase& database, SItemInfo* node);

  // Items base + 0, base + 1, ... in entry order.
  int32_t Fill(plat::menu::Menu* menu, uint32_t base) override;

  struct Entry {
    std::string sectionType;  // the definition's TYPE, or its parent's for a key definition
    std::string attribute;    // what follows the definition's name in the entry (a plate number)
    std::string keyType;      // the key definition's TYPE; empty for a section definition
  };
  // The n-th entry (0-based) resolved to its definition; false when none matches.
  bool GetEntry(int32_t n, Entry& entry);

  const std::vector<std::string>& Entries() const { return m_entries; }

 private:
  void Collect();

  VHierarchyDatabase& m_db;
  SItemInfo* m_node;
  std::vector<std::string> m_entries;
};
