#pragma once
// The first time series in or below a report folder whose name holds a text (or the first force
// plate), the folder's own data before its sub-folders'; null when none. And the first folder of
// a type and name, the folder itself or below it.

#include <cstdint>
#include <string>

#include "datamodel/VDataTimeForcePlate.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"

namespace shell::testing {

inline VDataTimeSeries* FindSeries(VTreeNode* folder, const std::string& name) {
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    auto* series = dynamic_cast<VDataTimeSeries*>(folder->GetData(i));
    if (series && series->GetName(false).find(name) != std::string::npos) return series;
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VDataTimeSeries* found = FindSeries(folder->GetChild(i), name)) return found;
  }
  return nullptr;
}

inline VDataTimeSeries* FirstPlate(VTreeNode* folder) {
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    if (auto* plate = dynamic_cast<VDataTimeForcePlate*>(folder->GetData(i))) return plate;
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VDataTimeSeries* found = FirstPlate(folder->GetChild(i))) return found;
  }
  return nullptr;
}

inline VTreeNode* FolderNamed(VTreeNode* folder, uint32_t type, const std::string& name) {
  if (folder->GetElementType() == type && folder->GetDisplayName() == name) return folder;
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VTreeNode* found = FolderNamed(folder->GetChild(i), type, name)) return found;
  }
  return nullptr;
}

}  // namespace shell::testing
