#pragma once
// A pool of reusable objects handed out by shared pointer: the pointer's last owner gives the
// object back to the pool instead of deleting it. Objects come back as they were used; whoever
// acquires one resets it.
//
// The free list lives as long as any handed-out object does, so an object may outlive the pool
// that made it: it is then deleted with the last of them.
//
// Threads: any thread may acquire and release.

#include <memory>
#include <mutex>
#include <vector>

template <class T>
class VObjectPool {
 public:
  VObjectPool() : state_(std::make_shared<State>()) {}
  virtual ~VObjectPool() = default;
  VObjectPool(const VObjectPool&) = delete;
  VObjectPool& operator=(const VObjectPool&) = delete;

  std::shared_ptr<T> Acquire() {
    std::unique_ptr<T> object;
    {
      std::lock_guard guard(state_->lock);
      if (!state_->free.empty()) {
        object = std::move(state_->free.back());
        state_->free.pop_back();
      }
    }
    if (!object) object = std::make_unique<T>();
    std::shared_ptr<State> state = state_;
    return std::shared_ptr<T>(object.release(), [state](T* returned) {
      std::lock_guard guard(state->lock);
      state->free.emplace_back(returned);
    });
  }

  size_t GetFreeCount() const {
    std::lock_guard guard(state_->lock);
    return state_->free.size();
  }

 private:
  struct State {
    std::mutex lock;
    std::vector<std::unique_ptr<T>> free;
  };
  std::shared_ptr<State> state_;
};
