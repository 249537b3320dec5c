/*
 * Answers requests through one process-wide pointer to the installed services. While it is null,
 * Get falls back to a default object whose methods store nothing and make nothing. The scoped
 * installer swaps the pointer and puts the former one back, so nested scopes must end in reverse
 * order of their start.
 */
#include "datamodel/VDocumentDataServices.h"

namespace {

VDocumentDataServices& Defaults() {
  static VDocumentDataServices defaults;
  return defaults;
}

VDocumentDataServices* g_services = nullptr;

}  // namespace

bool VDocumentDataServices::GetMeshTransform(const std::string&, const std::string&, C3Matrix&) {
  return false;
}

void VDocumentDataServices::SetMeshTransform(const std::string&, const std::string&,
                                             const C3Matrix&) {}

VTreeNode* VDocumentDataServices::GetMeshNode(const std::string&) { return nullptr; }

VVisual* VDocumentDataServices::CreateMeshVisual(VDataMesh&, VVisual*) { return nullptr; }

VVisual* VDocumentDataServices::CreateMarkerVisual(VData&, VVisual*) { return nullptr; }

VVisual* VDocumentDataServices::CreateForcePlateVisual(VDataTimeForcePlate&, VVisual*) {
  return nullptr;
}

VDocumentDataServices& VDocumentDataServices::Get() {
  return g_services ? *g_services : Defaults();
}

void VDocumentDataServices::Install(VDocumentDataServices* services) { g_services = services; }

// The initialiser saves the pointer before the body replaces it; a saved null brings the defaults
// back.
ScopedDocumentDataServices::ScopedDocumentDataServices(VDocumentDataServices& services)
    : previous_(g_services) {
  VDocumentDataServices::Install(&services);
}

ScopedDocumentDataServices::~ScopedDocumentDataServices() {
  VDocumentDataServices::Install(previous_);
}
