#pragma once
// What the graph and time-bar views share: the property codes they ask their panes for and the
// way they build their visual trees. Internal to the graph-view library.

#include <cstdint>

#include "datamodel/VVisual.h"

// Properties the views ask their panes for or set on them.
constexpr int32_t kPropertyTimeAxis = 3;
constexpr int32_t kPropertyValueAxis = 4;
constexpr int32_t kPropertyCycleChoice = 54;

namespace graphview {

// Adds a visual to a container and gives the creator's reference back.
template <typename T>
T* Adopt(VVisual* container, T* visual) {
  container->AddChild(visual);
  visual->Release();
  return visual;
}

}  // namespace graphview
