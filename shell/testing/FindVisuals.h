#pragma once
// Every visual of a kind in or below a visual, the visual itself first, then its children's in
// their order.

#include <cstdint>
#include <vector>

#include "datamodel/VVisual.h"

namespace shell::testing {

template <typename T>
void CollectVisuals(VVisual* visual, std::vector<T*>& found) {
  if (auto* wanted = dynamic_cast<T*>(visual)) found.push_back(wanted);
  for (int32_t i = 0; i < visual->GetChildCount(); ++i) CollectVisuals(visual->ChildAt(i), found);
}

template <typename T>
std::vector<T*> AllVisuals(VVisual* visual) {
  std::vector<T*> found;
  CollectVisuals(visual, found);
  return found;
}

}  // namespace shell::testing
