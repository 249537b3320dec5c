/*
 * Records form an unbroken chain through the block: each one's header, payload and slack end where
 * the next header starts, and the last ends at block_end_. Reserve finds a record with enough
 * slack, or makes it by merging the records that follow, and carves the pending record from it.
 * Commit turns that record into newest_, which Acquire hands out; Cancel merges it back into its
 * parent. After construction the chain changes only under lock_, while the producer fills the
 * payload between Reserve and Commit without it.
 */
#include "realtime/VRtFieldMemoryManager.h"

#include <cstring>
#include <new>

namespace {

constexpr uint64_t kHeader = sizeof(VRtField);
constexpr uintptr_t kAlign = alignof(VRtField);

// Rounds up to a multiple of kAlign, which is a power of two: with 8, 13 becomes 16 and 16 stays
// 16.
uintptr_t AlignUp(uintptr_t address) { return (address + kAlign - 1) & ~(kAlign - 1); }

using LockScope = VLockScope;

uint32_t ReadUInt32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

bool VRtField::Parse() {
  const uint8_t* payload = GetPayload();
  uint32_t offset = 0;
  // A size is accepted only up to the bytes left, so offset never passes the payload's end and the
  // unsigned difference cannot wrap. With 24 bytes and a first field of 16, the remaining 8 end
  // the scan.
  while (payload_length_ - offset > 8) {
    const uint32_t size = ReadUInt32(payload + offset);
    const uint32_t kind = ReadUInt32(payload + offset + 4);
    // A field smaller than its own header would never move the scan on.
    if (size < 8 || size > payload_length_ - offset) break;
    if (kind == 0) type0_ = payload + offset;
    if (kind == 1) type1_ = payload + offset;
    if (kind == 2) type2_ = payload + offset;
    offset += size;
  }
  parsed_ = true;
  return true;
}

VRtFieldMemoryManager::VRtFieldMemoryManager(uint32_t block_size, void* block)
    : block_size_(block_size), new_record_(true, false) {
  if (block == nullptr) {
    owned_block_.reset(new (std::nothrow) uint8_t[block_size]);
    block = owned_block_.get();
  }
  if (block == nullptr) return;
  const uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(block));
  block_end_ = static_cast<uint8_t*>(block) + block_size;
  const uintptr_t end = reinterpret_cast<uintptr_t>(block_end_);
  // A block too small for one header holds no record at all.
  if (end < start || end - start < kHeader) {
    block_end_ = nullptr;
    return;
  }
  // The root has no payload and starts with the rest of the block as slack. Gather only walks
  // forward, so the root is never merged away and writing can always wrap to it.
  root_ = new (reinterpret_cast<void*>(start))
      VRtField(0, static_cast<uint32_t>(end - start - kHeader));
}

VRtFieldMemoryManager::~VRtFieldMemoryManager() = default;

VRtField* VRtFieldMemoryManager::Next(VRtField* record) const {
  return reinterpret_cast<VRtField*>(reinterpret_cast<uint8_t*>(record) + record->GetTotalSize());
}

uint64_t VRtFieldMemoryManager::PaddingAfter(const VRtField* record) const {
  const uintptr_t payload_end =
      reinterpret_cast<uintptr_t>(record->GetPayload()) + record->payload_length_;
  return AlignUp(payload_end) - payload_end;
}

// The sum is 64-bit, so a huge n cannot wrap around and seem to fit.
bool VRtFieldMemoryManager::Fits(const VRtField* record, uint32_t n) const {
  return uint64_t{record->slack_} >= PaddingAfter(record) + kHeader + n;
}

// The new record goes right after the record's payload (aligned); the record keeps only the
// alignment bytes as its slack.
VRtField* VRtFieldMemoryManager::Carve(VRtField* record, uint32_t n) {
  const uint64_t padding = PaddingAfter(record);
  uint8_t* at = record->GetPayload() + record->payload_length_ + padding;
  // Computed before slack_ shrinks below, and only after Fits or Gather has succeeded, or it would
  // wrap. With slack 1000, padding 4 and n 100, the new record's slack is 896 less the header
  // size.
  const uint32_t slack = static_cast<uint32_t>(record->slack_ - padding - kHeader - n);
  record->slack_ = static_cast<uint32_t>(padding);
  return new (at) VRtField(n, slack);
}

// Takes the records after `record` into its slack until it has room for n bytes. The walk never
// takes the newest or the acquired record and stops at the block's end; nothing is taken unless
// the walk gathers enough.
VRtFieldMemoryManager::EStop VRtFieldMemoryManager::Gather(VRtField* record, uint32_t n) {
  const uint64_t needed = PaddingAfter(record) + kHeader + n;
  uint64_t gathered = record->slack_;
  VRtField* next = Next(record);
  VRtField* first = next;
  while (gathered < needed) {
    // This test comes first because at block_end_ there is no header left to read.
    if (reinterpret_cast<uint8_t*>(next) >= block_end_) return EStop::kBlockEnd;
    if (next == acquired_) return EStop::kAcquired;
    if (next == newest_) return EStop::kNewest;
    gathered += next->GetTotalSize();
    next = Next(next);
  }
  for (VRtField* taken = first; taken != next;) {
    VRtField* after = Next(taken);
    std::memset(static_cast<void*>(taken), 0, sizeof(VRtField));
    taken = after;
  }
  record->slack_ = static_cast<uint32_t>(gathered);
  return EStop::kEnough;
}

VRtField* VRtFieldMemoryManager::TryFrom(VRtField* record, uint32_t n, EStop* stop) {
  if (Fits(record, n)) return Carve(record, n);
  const EStop result = Gather(record, n);
  if (stop != nullptr) *stop = result;
  return result == EStop::kEnough ? Carve(record, n) : nullptr;
}

VRtField* VRtFieldMemoryManager::MakeRoom(uint32_t n) {
  EStop stop = EStop::kEnough;
  if (VRtField* made = TryFrom(newest_, n, &stop)) {
    pending_parent_ = newest_;
    return made;
  }
  // The acquired record may be held as const by the consumer, but the manager owns its slack.
  VRtField* acquired = const_cast<VRtField*>(acquired_);
  VRtField* order[2] = {root_, acquired};
  // If the walk from newest_ hit the block's end, writing wraps to the root first. If the acquired
  // record stopped it, room behind that record is tried first, so writing jumps over it.
  if (stop != EStop::kBlockEnd) std::swap(order[0], order[1]);
  for (VRtField* from : order) {
    if (from == nullptr) continue;
    if (VRtField* made = TryFrom(from, n, nullptr)) {
      pending_parent_ = from;
      return made;
    }
  }
  return nullptr;
}

bool VRtFieldMemoryManager::Reserve(uint8_t*& payload, uint32_t n) {
  LockScope guard(lock_);
  if (pending_ != nullptr || root_ == nullptr) return false;
  VRtField* made = nullptr;
  if (newest_ == nullptr) {
    if (Fits(root_, n)) {
      made = Carve(root_, n);
      pending_parent_ = root_;
    }
  } else {
    made = MakeRoom(n);
  }
  if (made == nullptr) return false;
  pending_ = made;
  payload = made->GetPayload();
  return true;
}

bool VRtFieldMemoryManager::Cancel(uint8_t*& payload) {
  LockScope guard(lock_);
  if (pending_ == nullptr || payload != pending_->GetPayload()) return false;
  // The record's bytes go back to the slack of the record it was carved from.
  pending_parent_->slack_ =
      static_cast<uint32_t>(reinterpret_cast<uint8_t*>(Next(pending_)) -
                            (pending_parent_->GetPayload() + pending_parent_->payload_length_));
  // Next(pending_) above needs the sizes in this header, so it is wiped only after the parent's
  // slack is set.
  std::memset(static_cast<void*>(pending_), 0, sizeof(VRtField));
  pending_ = nullptr;
  pending_parent_ = nullptr;
  payload = nullptr;
  return true;
}

bool VRtFieldMemoryManager::Commit(uint8_t*& payload) {
  LockScope guard(lock_);
  if (pending_ == nullptr || payload != pending_->GetPayload()) return false;
  newest_ = pending_;
  pending_ = nullptr;
  pending_parent_ = nullptr;
  payload = nullptr;
  // Parsing under the lock and before the event is set means the consumer never gets a record
  // whose fields are still unscanned.
  newest_->Parse();
  new_record_.Set();
  return true;
}

bool VRtFieldMemoryManager::Acquire(const VRtField*& record) {
  lock_.Lock();
  // A consumer that passes the record it holds may move straight on to a newer one without calling
  // Release.
  if (acquired_ != nullptr && acquired_ != record) {
    lock_.Unlock();
    return false;
  }
  if (newest_ == nullptr || record == newest_) {
    // Reset while the lock is still held: a commit that slips in between Unlock and Wait sets the
    // event again, so its record is not missed.
    new_record_.Reset();
    lock_.Unlock();
    new_record_.Wait(acquire_wait_ms_);
    lock_.Lock();
    // The lock was free during the wait, so the state is checked afresh; it decides the answer,
    // not the wait's result.
    if (newest_ == nullptr || record == newest_ || (acquired_ != nullptr && acquired_ != record)) {
      lock_.Unlock();
      return false;
    }
  }
  acquired_ = newest_;
  record = newest_;
  lock_.Unlock();
  return true;
}

bool VRtFieldMemoryManager::Release(const VRtField*& record) {
  LockScope guard(lock_);
  if (acquired_ != nullptr && acquired_ != record) return false;
  acquired_ = nullptr;
  record = nullptr;
  return true;
}
