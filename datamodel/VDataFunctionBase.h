#pragma once
// What a data object needs of an attached derived-data function: its 16-bit use count and its
// evaluation. The data functions of the derived-data subsystem derive from this.
//
// A new function's count is 0. A data object handed a function takes over the caller's
// reference without raising the count; when it lets the function go it lowers the count and
// deletes the function when the count is 0 or less (VData::SetFunction, ReleaseFunction).
//
// The count is 16 bits wide. A function whose count reaches the top is pinned: the count
// stays there and the function is never deleted by Release, so a count that could not follow
// its holders never deletes it under one of them.
//
// User-interface thread only.

#include <cstdint>

class VData;
class VType;

class VDataFunctionBase {
 public:
  virtual ~VDataFunctionBase() = default;

  // The value of the function applied to the data at the frame (its deviation when asked for);
  // the function keeps the value: callers copy it and never delete it.
  virtual const VType* Evaluate(VData& data, int32_t frame, bool deviation) = 0;

  int16_t GetUseCount() const { return use_count_; }
  bool IsPinned() const { return pinned_; }
  void AddUse() {
    if (use_count_ == INT16_MAX) {
      pinned_ = true;
      return;
    }
    ++use_count_;
  }
  // Lowers the count and deletes the function at 0 or below; a pinned function stays.
  static void Release(VDataFunctionBase* function) {
    if (!function || function->pinned_) return;
    if (--function->use_count_ <= 0) delete function;
  }

 protected:
  VDataFunctionBase() = default;

 private:
  int16_t use_count_ = 0;
  bool pinned_ = false;
};
