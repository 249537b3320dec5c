#pragma once
// Reference counting of the retained scene's objects. Every object starts with one reference,
// held by the Ref its creator returns; add_ref and release answer the count after the call, as
// the system's callers expect of counted interfaces. The last release deletes the object.
//
// User-interface thread only: the counts are plain integers.

#include <cstdint>
#include <utility>

namespace plat::rm3d {

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t add_ref() { return ++references_; }
  uint32_t release() {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  uint32_t reference_count() const { return references_; }

 protected:
  Object() = default;
  virtual ~Object() = default;

 private:
  uint32_t references_ = 1;
};

// One counted reference to an object; copying adds a reference, destruction drops it.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Adopts the reference the caller holds (a new object's first one).
  static Ref adopt(T* object) {
    Ref r;
    r.object_ = object;
    return r;
  }
  // Takes a further reference to an object held elsewhere.
  explicit Ref(T* object) : object_(object) {
    if (object_) object_->add_ref();
  }
  Ref(const Ref& other) : Ref(other.object_) {}
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <typename U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}
  ~Ref() { reset(); }
  Ref& operator=(Ref other) {
    std::swap(object_, other.object_);
    return *this;
  }

  void reset() {
    if (object_) std::exchange(object_, nullptr)->release();
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const Ref& other) const { return object_ == other.object_; }

 private:
  T* object_ = nullptr;
};

// A new counted object; its first reference is the returned Ref's.
template <typename T, typename... Args>
Ref<T> make_ref(Args&&... args) {
  return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace plat::rm3d
