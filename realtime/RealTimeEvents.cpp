/*
 * Keeps at most one event per kind and manager waiting, through a program-wide table from that
 * pair to a lock and a pointer. CanSubmit claims the entry, and BeginDispatch frees it before the
 * handlers run, so a worker can queue the next event meanwhile. ForgetManager frees a manager's
 * entries.
 */
#include "realtime/RealTimeEvents.h"

#include <map>
#include <mutex>
#include <typeindex>
#include <utility>

namespace {

// The event of one kind waiting at one manager, or null.
struct QueuedEntry {
  std::recursive_mutex lock;
  const IEvent* queued = nullptr;
};

using EntryKey = std::pair<std::type_index, const VEventManager*>;

struct QueuedTable {
  std::mutex lock;  // guards the map itself; each entry has its own lock
  std::map<EntryKey, std::unique_ptr<QueuedEntry>> entries;
};

QueuedTable& Table() {
  static QueuedTable table;
  return table;
}

QueuedEntry& EntryFor(const IEvent& event, const VEventManager* manager) {
  QueuedTable& table = Table();
  std::lock_guard guard(table.lock);
  // typeid gives the object's dynamic type, so each derived kind has its own entry.
  std::unique_ptr<QueuedEntry>& entry = table.entries[{std::type_index(typeid(event)), manager}];
  if (!entry) entry = std::make_unique<QueuedEntry>();
  return *entry;
}

}  // namespace

bool VDontSubmitIfAnotherQueuedEvent::CanSubmit(VEventManager* manager) {
  if (manager == nullptr) return false;
  QueuedEntry& entry = EntryFor(*this, manager);
  std::lock_guard guard(entry.lock);
  if (entry.queued != nullptr) return false;
  // The pointer is only compared with null, never followed.
  entry.queued = this;
  return true;
}

bool VDontSubmitIfAnotherQueuedEvent::BeginDispatch(VEventManager* manager) {
  if (manager == nullptr) return false;
  QueuedEntry& entry = EntryFor(*this, manager);
  std::lock_guard guard(entry.lock);
  entry.queued = nullptr;
  return true;
}

void VDontSubmitIfAnotherQueuedEvent::ForgetManager(const VEventManager* manager) {
  QueuedTable& table = Table();
  // EntryFor releases the table's lock before its callers lock an entry, so taking both here
  // cannot deadlock.
  std::lock_guard guard(table.lock);
  for (auto& [key, entry] : table.entries) {
    if (key.second != manager) continue;
    std::lock_guard entry_guard(entry->lock);
    entry->queued = nullptr;
  }
}
