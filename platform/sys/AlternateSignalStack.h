#pragma once
// A signal stack for the calling thread, so that the crash handler still runs when the fault is
// a stack overflow. Linux keeps one such stack per thread: threads started by Thread get one
// each, install_crash_handler() gives one to the thread that installs it, and any other thread
// that wants one makes an AlternateSignalStack on itself.
//
// Where the thread already has an alternate stack at least as large, that one is kept.

#include <cstddef>
#include <memory>

namespace plat::sys {

class AlternateSignalStack {
 public:
  static constexpr size_t kMinimumSize = 64 * 1024;

  // Installs on the calling thread.
  AlternateSignalStack();
  // Removes the stack from the calling thread if it is still this one. Destroy it on the thread
  // that made it.
  ~AlternateSignalStack();
  AlternateSignalStack(const AlternateSignalStack&) = delete;
  AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

  // True when the thread has a usable alternate stack (this one or one it had before).
  bool active() const { return active_; }
  // True when the address lies on this object's stack.
  bool contains(const void* address) const;

 private:
  std::unique_ptr<char[]> memory_;
  size_t size_ = 0;
  bool active_ = false;
};

}  // namespace plat::sys
