#pragma once
// Class factories: the object an in-process server hands out per class (through its exported
// DllGetClassObject), which makes instances of that class. ObjectFactory is the common one: it
// makes objects through a function and counts the module's live objects and locks, so that the
// module can answer whether it may be unloaded.

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/com/Unknown.h"

namespace plat::com {

// {00000001-0000-0000-C000-000000000046}
inline constexpr Guid kIidClassFactory{
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class ClassFactory : public Unknown {
 public:
  // A new object's interface `iid` in `*out`. Aggregation is not offered: an outer object gives
  // kNoAggregation.
  virtual HResult create_instance(Unknown* outer, const Guid& iid, void** out) = 0;
  // Keeps the server loaded while locked.
  virtual HResult lock_server(bool lock) = 0;
};

// The count of a module's live objects and server locks; the module may be unloaded at 0.
class ModuleLock {
 public:
  void add() { ++count_; }
  void remove() { --count_; }
  bool in_use() const { return count_.load() != 0; }

 private:
  std::atomic<int32_t> count_{0};
};

// A factory of one class: `make` returns a new object with no reference taken yet (null when it
// cannot be made). The factory itself is a static object of its module and is not counted.
class ObjectFactory : public ClassFactory {
 public:
  using Make = std::function<Unknown*()>;
  ObjectFactory(const Guid& class_id, Make make, ModuleLock& lock)
      : class_id_(class_id), make_(std::move(make)), lock_(lock) {}

  const Guid& class_id() const { return class_id_; }

  HResult query_interface(const Guid& iid, void** out) override;
  uint32_t add_ref() override { return 2; }
  uint32_t release() override { return 1; }
  HResult create_instance(Unknown* outer, const Guid& iid, void** out) override;
  HResult lock_server(bool lock) override;

 private:
  Guid class_id_;
  Make make_;
  ModuleLock& lock_;
};

}  // namespace plat::com
