#pragma once
// The root interface of the component runtime: interfaces asked for by identifier, and a
// reference count that destroys the object at its last release. Objects handed across a module
// boundary are reached only through such interfaces; ComPtr (Ptr.h) and RefCounted keep the
// counting in one place.
//
// Objects of an in-process server belong to the thread that made them (apartment threading);
// the counts themselves are atomic.

#include <atomic>
#include <cstdint>

#include "platform/base/Result.h"
#include "platform/com/Guid.h"

namespace plat::com {

using ::plat::HResult;

// {00000000-0000-0000-C000-000000000046}
inline constexpr Guid kIidUnknown{
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class Unknown {
 public:
  // The interface `iid` of the object, counted, in `*out`; kNoInterface (and null) when the
  // object has none.
  virtual HResult query_interface(const Guid& iid, void** out) = 0;
  virtual uint32_t add_ref() = 0;
  virtual uint32_t release() = 0;

 protected:
  virtual ~Unknown() = default;
};

// The counting of an object with one or more interfaces: starts at 0, deletes the object when a
// release brings it back to 0. `Base` is the object's first interface (Unknown or one derived
// from it).
template <typename Base>
class RefCounted : public Base {
 public:
  uint32_t add_ref() override { return ++count_; }
  uint32_t release() override {
    const uint32_t left = --count_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  RefCounted() = default;
  ~RefCounted() override = default;

 private:
  std::atomic<uint32_t> count_{0};
};

}  // namespace plat::com
