#pragma once
// A block of memory managed as a ring of variable-sized records, so that the hardware unit's
// receiver reads each packet straight into place and hands it on without copying. The producer
// reserves room for the next packet, fills it and commits it (or cancels it); the consumer
// acquires the newest committed record, works on it and releases it. When room runs out, the
// oldest records are overwritten, never the newest one nor the one the consumer holds; writing
// goes on after the newest record and wraps to the start of the block at its end.
//
// Every record starts with a VRtField header on an 8-byte boundary; the few bytes that keep the
// next header aligned count as the previous record's slack.
//
// Threads: one producer and one consumer, which may be different threads; every operation takes
// the manager's lock, and Acquire waits for a new record outside it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/VEvent.h"
#include "foundation/VMutex.h"
#include "realtime/VRtField.h"

class VRtFieldMemoryManager {
 public:
  static constexpr uint32_t kDefaultBlockSize = 0x800000;
  static constexpr uint32_t kAcquireWaitMs = 5000;

  // Allocates and owns a block of block_size bytes when none is given; a given block stays the
  // caller's and must outlive the manager.
  explicit VRtFieldMemoryManager(uint32_t block_size = kDefaultBlockSize, void* block = nullptr);
  virtual ~VRtFieldMemoryManager();
  VRtFieldMemoryManager(const VRtFieldMemoryManager&) = delete;
  VRtFieldMemoryManager& operator=(const VRtFieldMemoryManager&) = delete;

  // Room for a payload of n bytes: the payload's start, or false when a reservation is pending or
  // no room can be made without touching the newest or the acquired record.
  bool Reserve(uint8_t*& payload, uint32_t n);
  // Drops the pending reservation whose payload this is; false for any other pointer.
  bool Cancel(uint8_t*& payload);
  // Makes the pending record the newest, scans its fields and wakes a waiting consumer; false
  // for any other pointer.
  bool Commit(uint8_t*& payload);

  // Gives the consumer the newest record. When there is none, or the consumer already holds it,
  // waits for a newer one (up to the acquire wait); false when none came, or when another record
  // than the consumer's is acquired.
  bool Acquire(const VRtField*& record);
  // False when another record than the consumer's is acquired.
  bool Release(const VRtField*& record);

  // How long Acquire waits for a new record (5000 ms unless set).
  void SetAcquireWait(uint32_t milliseconds) { acquire_wait_ms_ = milliseconds; }
  uint32_t GetBlockSize() const { return block_size_; }
  // The bytes a record of n payload bytes takes at most beside its payload.
  static constexpr uint32_t kRecordOverhead = sizeof(VRtField) + alignof(VRtField) - 1;

 private:
  enum class EStop : uint8_t { kEnough, kBlockEnd, kAcquired, kNewest };

  VRtField* Next(VRtField* record) const;
  uint64_t PaddingAfter(const VRtField* record) const;
  bool Fits(const VRtField* record, uint32_t n) const;
  VRtField* Carve(VRtField* record, uint32_t n);
  EStop Gather(VRtField* record, uint32_t n);
  VRtField* TryFrom(VRtField* record, uint32_t n, EStop* stop);
  VRtField* MakeRoom(uint32_t n);

  uint32_t block_size_;
  std::unique_ptr<uint8_t[]> owned_block_;
  VRtField* root_ = nullptr;
  uint8_t* block_end_ = nullptr;
  VRtField* newest_ = nullptr;
  const VRtField* acquired_ = nullptr;
  VRtField* pending_ = nullptr;
  VRtField* pending_parent_ = nullptr;  // the record whose slack the pending one was carved from
  VMutex lock_;
  VEvent new_record_;
  uint32_t acquire_wait_ms_ = kAcquireWaitMs;
};
