/*
 * Keeps a process-wide list of named count functions under one mutex and calls them all for a
 * snapshot.
 */
#include "platform/base/LiveCounters.h"

#include <mutex>

namespace plat {

namespace {
struct Registry {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::function<size_t()>>> counters;
};
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

void register_live_counter(std::string name, std::function<size_t()> count) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // A name registered again replaces its function in place, so names stay unique and keep their
  // first position.
  for (auto& entry : r.counters) {
    if (entry.first == name) {
      entry.second = std::move(count);
      return;
    }
  }
  r.counters.emplace_back(std::move(name), std::move(count));
}

std::vector<std::pair<std::string, size_t>> live_counts() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::pair<std::string, size_t>> out;
  out.reserve(r.counters.size());
  // A count function must not register or read counters itself, because the mutex is held while it
  // runs.
  for (auto& [name, count] : r.counters) out.emplace_back(name, count());
  return out;
}

}  // namespace plat
