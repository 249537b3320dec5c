#pragma once
// The automation object behind a datalink, reduced to what the control uses of it: names
// resolved to dispatch ids, and calls by id with positional arguments. Arguments passed by
// reference come back changed in `args`. A failing object throws; the driver (VDatalink) guards
// every call.
//
// The object is made by the datalink factory from the ProgID that the root file names.
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessark/VTessarkVariant.h"

class IDatalinkDispatch {
 public:
  virtual ~IDatalinkDispatch() = default;
  // The dispatch id of a method name; false when the object has no such method.
  virtual bool ResolveName(std::string_view name, int32_t& id) = 0;
  virtual VTessarkVariant Invoke(int32_t id, std::vector<VTessarkVariant>& args) = 0;
};

// Makes the automation object of a ProgID, or null when it cannot be created. Without a factory
// set, the component runtime makes it, for a class registered as a datalink only
// (VDatalinkObjects.h); tests set doubles.
using DatalinkFactory =
    std::function<std::unique_ptr<IDatalinkDispatch>(const std::string& prog_id)>;
void SetDatalinkFactory(DatalinkFactory factory);
std::unique_ptr<IDatalinkDispatch> CreateDatalinkObject(const std::string& prog_id);
