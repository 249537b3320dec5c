#pragma once
// Shared by the tests that play a report's movies.

#include <cstdint>

#include "datamodel/VDataMovie.h"
#include "datamodel/VTreeNode.h"

namespace movietest {

// Milliseconds of real time a healthy movie worker never comes near.
constexpr uint32_t kRealWait = 20000;

// The first movie held by the folder or one below it; none when there is none.
inline VDataMovie* FindMovie(VTreeNode* folder) {
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    if (auto* movie = dynamic_cast<VDataMovie*>(folder->GetData(i))) return movie;
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VDataMovie* movie = FindMovie(folder->GetChild(i))) return movie;
  }
  return nullptr;
}

}  // namespace movietest
