#pragma once
// Internal to the window module: the process-wide tables (windows, classes, registered names,
// thread queues), guarded by one mutex.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/UiState.h"

namespace plat::ui::detail {

struct Registry {
  std::mutex mutex;
  std::unordered_map<Handle, std::shared_ptr<WindowData>> windows;
  Handle next_handle = 0x00010002;
  std::vector<std::shared_ptr<const ClassData>> classes;
  std::vector<std::string> names;  // registered names: number 0xC000 + index
  std::unordered_map<uint32_t, std::weak_ptr<ThreadQueue>> queues;
  std::atomic<size_t> timer_count{0};
};

Registry& registry();
// The registered number of a name, made when new; the caller holds the registry's mutex.
uint32_t register_name_locked(Registry& r, std::string_view name);
std::shared_ptr<const ClassData> find_class_data(std::string_view name);
std::optional<std::string> registered_name(uint32_t number);

}  // namespace plat::ui::detail
