#pragma once
// The records of the nodes alive in the process. A record enters when it is made and leaves when
// it is destroyed; ids handed to hosts and stored as tree item data are the registry's 32-bit
// ids, and every id that comes back is looked up here before use.
//
// Thread-safe: the registry's lock guards every insertion, removal and lookup. A record found
// stays valid only on the user-interface thread, which alone destroys records.

#include <cstddef>
#include <cstdint>

struct SItemInfo;

namespace VNodeRegistry {

uint32_t Add(SItemInfo* node);
void Remove(uint32_t id);
// The record of a live id; null for 0 or an id of no live record.
SItemInfo* IsLiveNode(uint32_t id);
size_t LiveCount();

}  // namespace VNodeRegistry
