#include "tessark/VNodeRegistry.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/base/HandleTable.h"
#include "tessark/SItemInfo.h"

namespace {

plat::HandleTable<SItemInfo*>& Table() {
  static plat::HandleTable<SItemInfo*> table;
  return table;
}

// Records come and go by the thousand as a database's folders open and the database closes: they
// are kept in blocks of their own, and a record that goes leaves its place to the next one made,
// instead of going through the general heap each time. The blocks stay for the process's life.
// Under the address sanitizer each record has its own allocation, so that a use after its end is
// still seen.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

class RecordPool {
 public:
  void* take() {
    std::lock_guard hold(lock_);
    if (free_ == nullptr) grow();
    Place* place = free_;
    free_ = place->next;
    return place;
  }
  void give_back(void* record) {
    std::lock_guard hold(lock_);
    free_ = new (record) Place{free_};
  }

 private:
  struct Place {
    Place* next;
  };
  static constexpr size_t kPerBlock = 256;
  static_assert(sizeof(SItemInfo) >= sizeof(Place) && alignof(SItemInfo) <= alignof(max_align_t));

  void grow() {
    // Not zeroed: each place is made into a record as it is taken.
    std::unique_ptr<std::byte[]> block(new std::byte[sizeof(SItemInfo) * kPerBlock]);
    for (size_t i = kPerBlock; i-- > 0;)
      free_ = new (block.get() + i * sizeof(SItemInfo)) Place{free_};
    blocks_.push_back(std::move(block));
  }

  std::mutex lock_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  Place* free_ = nullptr;
};

RecordPool& Pool() {
  static RecordPool* pool = new RecordPool;  // never destroyed: records may outlive statics
  return *pool;
}

}  // namespace

void* SItemInfo::operator new(size_t size) {
  // A class derived from the record has a size of its own and takes its place from the heap.
  if (!kPooled || size != sizeof(SItemInfo)) return ::operator new(size);
  return Pool().take();
}

void SItemInfo::operator delete(void* block, size_t size) noexcept {
  if (block == nullptr) return;
  if (!kPooled || size != sizeof(SItemInfo)) return ::operator delete(block);
  Pool().give_back(block);
}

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
