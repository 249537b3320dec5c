#include "tessark/VNodeRegistry.h"

#include <utility>

#include "platform/base/HandleTable.h"
#include "tessark/SItemInfo.h"

namespace {

plat::HandleTable<SItemInfo*>& Table() {
  static plat::HandleTable<SItemInfo*> table;
  return table;
}

}  // namespace

uint32_t VNodeRegistry::Add(SItemInfo* node) { return Table().insert(node); }

void VNodeRegistry::Remove(uint32_t id) { Table().remove(id); }

SItemInfo* VNodeRegistry::IsLiveNode(uint32_t id) {
  if (id == plat::kNullHandle) return nullptr;
  SItemInfo** found = Table().find(id);
  return found ? *found : nullptr;
}

size_t VNodeRegistry::LiveCount() { return Table().size(); }

SItemInfo::SItemInfo(bool new_node, size_t type_count) {
  childCounts.assign(type_count + 1, new_node ? int16_t{0} : int16_t{-1});
  changed = new_node;
  id = VNodeRegistry::Add(this);
}

SItemInfo::SItemInfo(SItemInfo&& other) noexcept
    : SItemFields(std::move(other)), id(std::exchange(other.id, 0)) {
  if (SItemInfo** entry = Table().find(id)) *entry = this;
}

SItemInfo::~SItemInfo() { VNodeRegistry::Remove(id); }
