#pragma once
// Maps 32-bit handles to objects. Handles handed across the component boundary and stored by
// callers are these ids, never pointers. Handle 0 is never issued, and a freed handle is not
// issued again until the 32-bit counter wraps, so a stale handle finds nothing instead of a
// stranger's object.
//
// Thread-safe: any thread may insert, find and remove. A pointer returned by find() stays valid
// only while the entry is not removed; the owner of the entry decides when that happens.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace plat {

using Handle = uint32_t;
constexpr Handle kNullHandle = 0;

template <typename T>
class HandleTable {
 public:
  explicit HandleTable(Handle first = 1) : next_(first == kNullHandle ? 1 : first) {}
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  Handle insert(T value) {
    std::lock_guard lock(mutex_);
    Handle h = next_;
    while (h == kNullHandle || entries_.count(h) != 0) ++h;
    next_ = h + 1;
    entries_.emplace(h, std::move(value));
    return h;
  }

  T* find(Handle h) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(h);
    return it == entries_.end() ? nullptr : &it->second;
  }

  bool contains(Handle h) const {
    std::lock_guard lock(mutex_);
    return entries_.count(h) != 0;
  }

  // Takes the entry out of the table and hands it back; nothing when the handle is unknown.
  std::optional<T> remove(Handle h) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(h);
    if (it == entries_.end()) return std::nullopt;
    std::optional<T> out(std::move(it->second));
    entries_.erase(it);
    return out;
  }

  size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

  // Calls fn(handle, value) for each entry until fn returns false. fn must not change the table.
  template <typename Fn>
  void for_each(Fn&& fn) {
    std::lock_guard lock(mutex_);
    for (auto& [h, v] : entries_) {
      if (!fn(h, v)) return;
    }
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<Handle, T> entries_;
  Handle next_;
};

}  // namespace plat
