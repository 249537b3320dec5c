/*
 * Gives the calling thread a signal stack unless it already has one large enough. memory_ is set
 * only while this object owns a stack, and the destructor and contains() go by that.
 */
#include "platform/sys/AlternateSignalStack.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace plat::sys {

AlternateSignalStack::AlternateSignalStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
      current.ss_size >= kMinimumSize) {
    active_ = true;
    return;
  }
  // sysconf returns -1 when it has no value; cast to size_t that would be enormous, so it counts
  // as 0.
  const long system_size = sysconf(_SC_SIGSTKSZ);
  size_ = std::max(kMinimumSize, system_size > 0 ? static_cast<size_t>(system_size) : size_t{0});
  memory_ = std::make_unique<char[]>(size_);
  stack_t ours{};
  ours.ss_sp = memory_.get();
  ours.ss_size = size_;
  ours.ss_flags = 0;
  if (sigaltstack(&ours, nullptr) == 0) {
    active_ = true;
  } else {
    memory_.reset();
    size_ = 0;
  }
}

AlternateSignalStack::~AlternateSignalStack() {
  if (!memory_) return;
  stack_t current{};
  // A different stack installed since then is not this object's to switch off.
  if (sigaltstack(nullptr, &current) != 0 || current.ss_sp != memory_.get()) return;
  if (current.ss_flags & SS_ONSTACK) {
    // Still in use: keep the memory rather than pull the stack from under the running handler.
    static_cast<void>(memory_.release());
    return;
  }
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  sigaltstack(&off, nullptr);
}

bool AlternateSignalStack::contains(const void* address) const {
  const char* p = static_cast<const char*>(address);
  return memory_ && p >= memory_.get() && p < memory_.get() + size_;
}

}  // namespace plat::sys
