#pragma once
// A counted reference to an interface: takes a reference when it is made from a raw pointer or
// copied, gives it back when it goes. attach() adopts a reference already counted (what
// query_interface and create_instance hand out).

#include <utility>

namespace plat::com {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(T* object) : object_(object) {
    if (object_ != nullptr) object_->add_ref();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { reset(); }

  static ComPtr attach(T* counted) {
    ComPtr p;
    p.object_ = counted;
    return p;
  }
  void reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->release();
  }
  // Gives up the reference without releasing it.
  T* detach() { return std::exchange(object_, nullptr); }
  // For calls that hand out a counted reference: `void** out`.
  void** put() {
    reset();
    return reinterpret_cast<void**>(&object_);
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace plat::com
