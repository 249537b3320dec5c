#pragma once
// The data files of a node, from its file status text (pairs of characters: 0x80 plus a file
// type's IMAGEINDEX, then 0x80 plus a mask whose bit s tells that the status-s file exists):
// one entry per existing file, the main file by the type's description, a status variant by
// its status name.
//
// Filling rebuilds the process-wide lists the Open, Set Status and Delete File commands read:
// the suffix of each entry (".c3d", ".2.c3d"; empty where a pair names no defined type), the
// status names of the shown file type, and that type.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "tessark/VNodeBase.h"

class VHierarchyDatabase;
class VTessarkFile;
struct SItemInfo;

class VEditNode : public VNodeBase {
 public:
  VEditNode(VHierarchyDatabase& database, SItemInfo* node);

  // Items base + 1, base + 2, ... for the files; the number of suffixes.
  int32_t Fill(plat::menu::Menu* menu, uint32_t base) override;

  // The process-wide lists of the last Fill.
  static const std::vector<std::string>& Suffixes();
  static const std::vector<std::string>& StatusNames();
  static const VTessarkFile* ShownFileType();
  // The n-th suffix (1-based); empty out of range.
  static std::string Suffix(int32_t n);

 private:
  VHierarchyDatabase& m_db;
  SItemInfo* m_node;
  std::string m_status;
};
