#pragma once
// Ownership in the report tree.
//
// Every element of a data tree (folders and data objects) carries its own count of owners
// (VRefCounted), and VRef<T> is the only thing that holds a count. An element is deleted when
// the last VRef lets go, and only then: its destructor is protected, so no code can delete it by
// hand or keep it on the stack, and a double deletion cannot be written.
//
// - A folder holds its child folders and its data objects through VRef; a data object in two
//   folders therefore lives until both have let go, and dies with the last one.
// - Taking an element out of the tree hands the caller a VRef: the caller decides its fate, and
//   the element goes when that VRef goes.
// - Raw pointers to elements never own: a child's parent, a data object's list of folders, the
//   observers and dependents of a node. The holder's own bookkeeping clears them before the
//   element goes (a folder forgets its children and releases its data when it dies; a dying
//   node tells its observers and unlinks itself from every list, VObservationNode.h).
// - While an element is being destroyed its count is parked far below zero: a VRef taken to it
//   during its destruction notices (by a receiver of the destruction code) neither keeps it
//   alive nor deletes it a second time.
//
// Counts are plain integers: elements belong to the user-interface thread.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

class VRefCounted {
 public:
  VRefCounted(const VRefCounted&) = delete;
  VRefCounted& operator=(const VRefCounted&) = delete;

  // The number of VRefs holding the element (negative while it is being destroyed).
  int32_t GetRefCount() const { return ref_count_; }
  bool IsDying() const { return ref_count_ < 0; }

 protected:
  VRefCounted() = default;
  virtual ~VRefCounted() = default;

 private:
  template <typename T>
  friend class VRef;

  static constexpr int32_t kDying = INT32_MIN / 2;

  void AddRef() { ++ref_count_; }
  void Release() {
    if (--ref_count_ == 0) {
      ref_count_ = kDying;
      delete this;
    }
  }

  int32_t ref_count_ = 0;
};

// A counted reference to an element. Copying takes a count, moving passes it on, destruction or
// reset gives it back. A VRef may be made from any raw pointer to a live element (the count
// lives in the element), so a reference can be taken to an element reached through the tree.
template <typename T>
class VRef {
 public:
  VRef() = default;
  VRef(std::nullptr_t) {}
  explicit VRef(T* element) : p_(element) {
    if (p_) Counted()->AddRef();
  }
  VRef(const VRef& other) : VRef(other.p_) {}
  VRef(VRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  // From a reference to a derived kind (a downcast goes through DynamicRefCast).
  template <typename U>
  requires std::is_convertible_v<U*, T*> VRef(const VRef<U>& other) : VRef(other.get()) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> VRef(VRef<U>&& other)
  noexcept : p_(other.release_to_raw()) {}
  ~VRef() { reset(); }

  VRef& operator=(VRef other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) static_cast<VRefCounted*>(p)->Release();
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  friend bool operator==(const VRef& a, const VRef& b) { return a.p_ == b.p_; }
  friend bool operator==(const VRef& a, const T* b) { return a.p_ == b; }
  friend bool operator==(const VRef& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  template <typename U>
  friend class VRef;

  VRefCounted* Counted() const { return static_cast<VRefCounted*>(p_); }
  // Gives up the count without releasing it, for a move between VRef types.
  T* release_to_raw() { return std::exchange(p_, nullptr); }

  T* p_ = nullptr;
};

// A new element held by its first VRef.
template <typename T, typename... Args>
VRef<T> MakeRef(Args&&... args) {
  return VRef<T>(new T(std::forward<Args>(args)...));
}

// A VRef of a derived kind when the element is one, else null.
template <typename T, typename U>
VRef<T> DynamicRefCast(const VRef<U>& ref) {
  return VRef<T>(dynamic_cast<T*>(ref.get()));
}
