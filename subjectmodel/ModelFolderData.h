#pragma once
// The data objects of one kind held in a folder of the model and every folder below it, in the
// order the tree holds them (the folder's own data before its sub-folders').

#include <cstdint>
#include <vector>

#include "datamodel/VTreeNode.h"

namespace subject_model {

template <typename T>
void CollectData(VTreeNode& folder, std::vector<T*>& out) {
  for (int32_t i = 0; i < folder.GetDataCount(); ++i) {
    if (auto* data = dynamic_cast<T*>(folder.GetData(i))) out.push_back(data);
  }
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) CollectData(*folder.GetChild(i), out);
}

}  // namespace subject_model
