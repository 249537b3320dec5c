#pragma once
// A counted hold on a data function, so that no holder counts by hand: taking a function adds
// one use, letting go (reset, reassignment, destruction) releases it, and the function is
// deleted with its last use. Holders are the traces and the functions that keep inner
// functions (a muscle moment keeps its force and moment-arm functions).
//
// User-interface thread only, like the functions.

#include <memory>
#include <utility>

#include "datamodel/VDataFunctionBase.h"

template <typename T = VDataFunctionBase>
class VDataFunctionRef {
 public:
  VDataFunctionRef() = default;
  // Adds a use to a function already counted elsewhere (or a new one, count 0).
  explicit VDataFunctionRef(T* function) : function_(function) {
    if (function_) function_->AddUse();
  }
  // Takes a new function that nothing counts yet.
  explicit VDataFunctionRef(std::unique_ptr<T> function) : VDataFunctionRef(function.release()) {}
  VDataFunctionRef(const VDataFunctionRef& other) : VDataFunctionRef(other.function_) {}
  VDataFunctionRef(VDataFunctionRef&& other) noexcept
      : function_(std::exchange(other.function_, nullptr)) {}
  VDataFunctionRef& operator=(VDataFunctionRef other) noexcept {
    std::swap(function_, other.function_);
    return *this;
  }
  ~VDataFunctionRef() { reset(); }

  void reset() { VDataFunctionBase::Release(std::exchange(function_, nullptr)); }

  T* get() const { return function_; }
  T* operator->() const { return function_; }
  T& operator*() const { return *function_; }
  explicit operator bool() const { return function_ != nullptr; }

 private:
  T* function_ = nullptr;
};
