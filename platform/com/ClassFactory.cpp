/*
 * Answers interface requests for a class factory and makes objects through its function, with lock
 * calls passed on to the module's shared count.
 */
#include "platform/com/ClassFactory.h"

#include "platform/com/Ptr.h"

namespace plat::com {

HResult ObjectFactory::query_interface(const Guid& iid, void** out) {
  if (out == nullptr) return kBadPointer;
  if (iid == kIidUnknown || iid == kIidClassFactory) {
    *out = static_cast<ClassFactory*>(this);
    // No reference is added, because the factory is a static object whose counts are fixed.
    return kOk;
  }
  *out = nullptr;
  return kNoInterface;
}

HResult ObjectFactory::create_instance(Unknown* outer, const Guid& iid, void** out) {
  if (out == nullptr) return kBadPointer;
  *out = nullptr;
  // `*out` is already null here, so a refused caller is not left with an old pointer.
  if (outer != nullptr) return kNoAggregation;
  // Held by a counted pointer, so that an object without the interface goes again.
  ComPtr<Unknown> object(make_ ? make_() : nullptr);
  if (!object) return kOutOfMemory;
  return object->query_interface(iid, out);
}

HResult ObjectFactory::lock_server(bool lock) {
  if (lock) {
    lock_.add();
  } else {
    lock_.remove();
  }
  return kOk;
}

}  // namespace plat::com
