/*
 * Holds the one pointer through which the program reaches its stream services, and the default
 * answers behind it. The pointer starts at a static default object and returns there on a null
 * install, so Get has an object to return before anything is installed.
 */
#include "foundation/VStreamServices.h"

#include "foundation/IStreamPersistent.h"
#include "foundation/IStreamView.h"

namespace {
constexpr uint16_t kBuildNumber = 65151;

VStreamServices g_defaults;
VStreamServices* g_services = &g_defaults;
}  // namespace

uint16_t VStreamServices::GetAppBuildNumber() const { return kBuildNumber; }
IStreamDocument* VStreamServices::GetActiveDocument() const { return nullptr; }
bool VStreamServices::IsMainWindowFrame() const { return false; }

std::optional<std::string> VStreamServices::GetViewClassByName(const std::string&) const {
  return std::nullopt;
}

std::unique_ptr<IStreamView> VStreamServices::CreateViewObject(const std::string&) const {
  return nullptr;
}

std::unique_ptr<IStreamPersistent> VStreamServices::CreateHyperBaseFromTag(
    const std::string&) const {
  return nullptr;
}

VStreamServices& VStreamServices::Get() { return *g_services; }

void VStreamServices::Install(VStreamServices* services) {
  g_services = services ? services : &g_defaults;
}

// Reads the services in force before the body replaces them; nested scopes must therefore end in
// reverse order.
ScopedStreamServices::ScopedStreamServices(VStreamServices& services)
    : previous_(&VStreamServices::Get()) {
  VStreamServices::Install(&services);
}

ScopedStreamServices::~ScopedStreamServices() { VStreamServices::Install(previous_); }
