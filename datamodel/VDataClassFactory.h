#pragma once
// Empty folders and data objects made from the class name stored before their records, so that
// they can read themselves. The data-class registry installs itself here when it is built;
// until then only "VTreeNode" folders are made.
//
// User-interface thread only.

#include <cstddef>
#include <string>

#include "datamodel/VRef.h"

class VData;
class VTreeNode;

class VDataClassFactory {
 public:
  virtual ~VDataClassFactory() = default;

  // A new empty folder of the class, or null when the name is not that of a folder class.
  virtual VRef<VTreeNode> CreateTreeNode(const std::string& class_name) const;
  // A new empty data object of the class, or null when the name is not that of a data class.
  virtual VRef<VData> CreateData(const std::string& class_name) const;

  // The factory in force.
  static const VDataClassFactory& Get();
  // Installs a factory (not owned); null restores the default.
  static void Install(const VDataClassFactory* factory);
};

// Installs a factory for a scope and restores the previous one after it.
class ScopedDataClassFactory {
 public:
  explicit ScopedDataClassFactory(const VDataClassFactory& factory);
  ~ScopedDataClassFactory();
  ScopedDataClassFactory(const ScopedDataClassFactory&) = delete;
  ScopedDataClassFactory& operator=(const ScopedDataClassFactory&) = delete;

 private:
  const VDataClassFactory* previous_;
};

// Storage for the objects of one data class made in batches: a report of thousands of series
// reads thousands of objects of one class in a row, and each one taken from a block of many
// costs no call to the allocator of its own. A class uses it through its own operator new and
// delete; a block goes back to the allocator when its last object has gone, so that a closed
// report keeps no memory (but one empty block, for the next objects). Objects of another size (a
// derived class) are left to the allocator.
//
// User-interface thread only, as the data objects are.
class VObjectBatches {
 public:
  // Storage for one object of `object_size` bytes, aligned for any object.
  VObjectBatches(size_t object_size, size_t objects_per_block);
  ~VObjectBatches();
  VObjectBatches(const VObjectBatches&) = delete;
  VObjectBatches& operator=(const VObjectBatches&) = delete;

  void* Allocate(size_t size);
  void Free(void* object, size_t size) noexcept;
  // Blocks held now (for the tests).
  size_t GetBlockCount() const { return block_count_; }

 private:
  struct Block;
  struct Slot;
  Block* NewBlock();
  void Unlink(Block* block) noexcept;

  size_t object_size_;
  size_t slot_size_;
  size_t objects_per_block_;
  // Blocks with a free slot, the one objects are taken from first.
  Block* open_ = nullptr;
  Block* empty_ = nullptr;  // the one empty block kept
  size_t block_count_ = 0;
};
