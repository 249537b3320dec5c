#pragma once
// A counting semaphore: signalled while its count is above zero; each acquisition takes one count.
// The count never exceeds the maximum given at creation.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/sys/Waitable.h"

namespace plat::sys {

class Semaphore : public Waitable {
 public:
  // Invalid unless 0 <= initial_count <= maximum_count and maximum_count > 0.
  Semaphore(int32_t initial_count, int32_t maximum_count, std::string_view name = {});

  // Adds count (> 0) to the count; false, and nothing added, when that would pass the maximum.
  // previous_count, when given, receives the count before the release.
  bool release(int32_t count = 1, int32_t* previous_count = nullptr);

  Semaphore duplicate() const;

 private:
  explicit Semaphore(std::shared_ptr<detail::SyncObject> object)
      : Waitable(std::move(object), false) {}
};

}  // namespace plat::sys
