#pragma once
// The answer of a pick: the pickable primitives hit, in the platform's pick order (nearest
// first), with the platform's pick array they were found from. The primitives are not owned.
//
// User-interface thread only.

#include <cstdint>
#include <vector>

#include "platform/rm3d/Object.h"

namespace plat::rm3d {
class PickedArray;
}

class CS3dPrimitive;

class CS3dObjectList {
 public:
  CS3dObjectList();
  ~CS3dObjectList();
  CS3dObjectList(const CS3dObjectList&) = delete;
  CS3dObjectList& operator=(const CS3dObjectList&) = delete;

  // Empties the list without releasing anything (right after it is made).
  void Clear();
  // Releases the pick array and forgets every entry.
  void FreeAll();
  bool Append(CS3dPrimitive* primitive);
  // The entry at the index; null outside the list.
  CS3dPrimitive* GetAt(int32_t index) const;
  int32_t GetCount() const { return static_cast<int32_t>(entries_.size()); }

  void SetPickArray(plat::rm3d::Ref<plat::rm3d::PickedArray> picks);
  plat::rm3d::PickedArray* GetPickArray() const { return picks_.get(); }

 private:
  plat::rm3d::Ref<plat::rm3d::PickedArray> picks_;
  std::vector<CS3dPrimitive*> entries_;
};
