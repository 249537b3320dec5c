/*
 * Creates datalink objects from a ProgID and adapts their dispatch interface to IDatalinkDispatch.
 * A registry key under the class id marks a class as a datalink; registering, unregistering and
 * checking all build its path with CategoryKey, so they agree on the place. The adapter converts
 * arguments and results between the two variant types on each call.
 */
#include "tessark/VDatalinkObjects.h"

#include <stdexcept>

#include "platform/com/Dispatch.h"
#include "platform/com/InprocServer.h"
#include "platform/com/Ptr.h"
#include "platform/store/Registry.h"
#include "tessark/IDatalinkDispatch.h"
#include "tessark/VTessarkCtrlArgs.h"

namespace tessark {

namespace {

using plat::store::Hive;

std::string CategoryKey(const plat::com::Guid& class_id) {
  return "CLSID\\" + class_id.to_string() + "\\Implemented Categories\\" +
         kDatalinkCategory.to_string();
}

// A datalink reached through its dispatch interface.
class DispatchDatalink : public IDatalinkDispatch {
 public:
  explicit DispatchDatalink(plat::com::ComPtr<plat::com::Dispatch> object)
      : m_object(std::move(object)) {}

  bool ResolveName(std::string_view name, int32_t& id) override {
    // Anything but kOk counts as not found, and VDatalink then reports the method as missing.
    return m_object->get_id_of_name(name, id) == plat::kOk;
  }
  VTessarkVariant Invoke(int32_t id, std::vector<VTessarkVariant>& args) override {
    std::vector<plat::com::Variant> passed;
    passed.reserve(args.size());
    for (const VTessarkVariant& arg : args) passed.push_back(ToVariant(arg));
    plat::com::Variant result;
    const plat::HResult hr =
        m_object->invoke(id, plat::com::dispatch_flags::kMethod, passed, &result);
    // Thrown before the copy back, so args stay unchanged when a call fails; VDatalink::Call
    // catches this and shows its text.
    if (hr != plat::kOk) throw std::runtime_error("The datalink refused a call.");
    // Arguments passed by reference come back changed.
    for (size_t i = 0; i < args.size() && i < passed.size(); ++i) args[i] = FromVariant(passed[i]);
    return FromVariant(result);
  }

 private:
  plat::com::ComPtr<plat::com::Dispatch> m_object;
};

}  // namespace

bool RegisterDatalinkClass(const plat::com::Guid& class_id) {
  // The key's presence is the whole mark; no value is written under it.
  return plat::store::Registry::current().create_key(Hive::ClassesRoot, CategoryKey(class_id));
}

bool UnregisterDatalinkClass(const plat::com::Guid& class_id) {
  return plat::store::Registry::current().delete_key(Hive::ClassesRoot, CategoryKey(class_id));
}

bool IsDatalinkClass(const plat::com::Guid& class_id) {
  return plat::store::Registry::current().key_exists(Hive::ClassesRoot, CategoryKey(class_id));
}

std::unique_ptr<IDatalinkDispatch> CreateRegisteredDatalink(const std::string& prog_id) {
  const std::optional<plat::com::Guid> class_id = plat::com::class_id_from_prog_id(prog_id);
  // The check comes before create_instance, so the code of a class outside the category is not
  // started from here.
  if (!class_id || !IsDatalinkClass(*class_id)) return nullptr;
  plat::com::ComPtr<plat::com::Dispatch> object;
  // A reported success without an interface pointer is refused too, since the adapter uses its
  // pointer unchecked.
  if (plat::com::create_instance(*class_id, plat::com::kIidDispatch, object.put()) != plat::kOk ||
      !object) {
    return nullptr;
  }
  return std::make_unique<DispatchDatalink>(std::move(object));
}

}  // namespace tessark
