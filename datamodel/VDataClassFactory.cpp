#include "datamodel/VDataClassFactory.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "datamodel/VData.h"
#include "datamodel/VTreeNode.h"

namespace {
const VDataClassFactory g_default_factory;
const VDataClassFactory* g_installed_factory = nullptr;
}  // namespace

VRef<VTreeNode> VDataClassFactory::CreateTreeNode(const std::string& class_name) const {
  if (class_name == "VTreeNode") return MakeRef<VTreeNode>();
  return nullptr;
}

VRef<VData> VDataClassFactory::CreateData(const std::string&) const { return nullptr; }

const VDataClassFactory& VDataClassFactory::Get() {
  return g_installed_factory ? *g_installed_factory : g_default_factory;
}

void VDataClassFactory::Install(const VDataClassFactory* factory) { g_installed_factory = factory; }

ScopedDataClassFactory::ScopedDataClassFactory(const VDataClassFactory& factory)
    : previous_(g_installed_factory) {
  VDataClassFactory::Install(&factory);
}

ScopedDataClassFactory::~ScopedDataClassFactory() { VDataClassFactory::Install(previous_); }

// A block: its header, then its slots; a slot is the block it belongs to and the object's
// storage. Free slots of a block are chained through their storage; slots never used lie past
// `fresh`, so that a new block touches its memory only as it is used.
struct VObjectBatches::Block {
  Block* previous = nullptr;  // among the blocks with a free slot
  Block* next = nullptr;
  Slot* free = nullptr;
  size_t fresh = 0;  // slots taken from the start of the block so far
  size_t live = 0;
  bool open = false;  // in the list of blocks with a free slot
};

struct VObjectBatches::Slot {
  Block* block;
  Slot* next_free;  // while free: overlays the object's storage
};

namespace {

constexpr size_t kSlotAlign = alignof(std::max_align_t);

constexpr size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

constexpr size_t kHeaderBytes = RoundUp(sizeof(void*), kSlotAlign);

}  // namespace

VObjectBatches::VObjectBatches(size_t object_size, size_t objects_per_block)
    : object_size_(object_size),
      slot_size_(kHeaderBytes + RoundUp(std::max(object_size, sizeof(void*)), kSlotAlign)),
      objects_per_block_(objects_per_block < 1 ? 1 : objects_per_block) {}

VObjectBatches::~VObjectBatches() {
  if (empty_) {
    Unlink(empty_);
    empty_->~Block();
    ::operator delete(empty_);
  }
}

VObjectBatches::Block* VObjectBatches::NewBlock() {
  void* memory =
      ::operator new(RoundUp(sizeof(Block), kSlotAlign) + slot_size_ * objects_per_block_);
  Block* block = new (memory) Block();
  ++block_count_;
  block->open = true;
  block->next = open_;
  if (open_) open_->previous = block;
  open_ = block;
  return block;
}

void VObjectBatches::Unlink(Block* block) noexcept {
  if (block->previous) block->previous->next = block->next;
  if (block->next) block->next->previous = block->previous;
  if (open_ == block) open_ = block->next;
  block->previous = block->next = nullptr;
  block->open = false;
}

void* VObjectBatches::Allocate(size_t size) {
  if (size != object_size_) return ::operator new(size);
  Block* block = open_ ? open_ : NewBlock();
  char* slots = reinterpret_cast<char*>(block) + RoundUp(sizeof(Block), kSlotAlign);
  Slot* slot;
  if (block->free) {
    slot = block->free;
    block->free = slot->next_free;
  } else {
    slot = reinterpret_cast<Slot*>(slots + block->fresh * slot_size_);
    ++block->fresh;
    slot->block = block;
  }
  ++block->live;
  if (block == empty_) empty_ = nullptr;
  if (!block->free && block->fresh == objects_per_block_) Unlink(block);
  return reinterpret_cast<char*>(slot) + kHeaderBytes;
}

void VObjectBatches::Free(void* object, size_t size) noexcept {
  if (!object) return;
  if (size != object_size_) return ::operator delete(object);
  Slot* slot = reinterpret_cast<Slot*>(static_cast<char*>(object) - kHeaderBytes);
  Block* block = slot->block;
  slot->next_free = block->free;
  block->free = slot;
  --block->live;
  if (block->live == 0 && empty_ == nullptr) {
    // One empty block is kept for the next objects, so that making and dropping one object
    // after another does not take and give back a block each time.
    empty_ = block;
  } else if (block->live == 0) {
    // The last object of the block has gone: the block goes back to the allocator.
    if (block->open) Unlink(block);
    block->~Block();
    ::operator delete(block);
    --block_count_;
    return;
  }
  if (!block->open) {
    block->open = true;
    block->next = open_;
    if (open_) open_->previous = block;
    open_ = block;
  }
}
