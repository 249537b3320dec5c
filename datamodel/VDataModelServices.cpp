/*
 * Gives the report tree one place to ask for the application's services, with answers that work
 * before any are installed. Get returns the installed object or, when the pointer is null, the
 * shared default object. Since the services are virtual, an installed subclass replaces just the
 * answers it overrides. SetActiveDataModified and ScopedDataModelServices both depend on that one
 * pointer.
 */
#include "datamodel/VDataModelServices.h"

#include "datamodel/VDataSource.h"
#include "datamodel/VInterface.h"

namespace {

// The defaults are never destroyed: objects that other long-lived objects hold (the data-class
// registry's prototypes) still ask for the services while the process ends.
VDataModelServices& DefaultServices() {
  static VDataModelServices* const services = new VDataModelServices;
  return *services;
}

VDataModelServices* g_installed_services = nullptr;

}  // namespace

VDataSource* VDataModelServices::GetActiveDataSource() const { return nullptr; }
void VDataModelServices::RemoveSubjectModelFiles(VTreeNode&) {}
std::unique_ptr<VInterface> VDataModelServices::CreateInterface(const std::string& tag) const {
  return VInterface::CreateFromTag(tag);
}

VDataBarElement* VDataModelServices::FindApplicationData(const std::string& name) {
  // The virtual call lets a subclass that overrides just GetActiveDataSource use this lookup
  // unchanged.
  VDataSource* active = GetActiveDataSource();
  return active ? active->FindData(name) : nullptr;
}
void VDataModelServices::PostMainWindowCommand(uint32_t) {}

bool VDataModelServices::IsViewer() const { return false; }
void VDataModelServices::RefreshFromDataManagement(VTreeNode&) {}
void VDataModelServices::UpdateDataBarSource(VDataSource&, VTreeNode*, bool) {}
bool VDataModelServices::FillDataBarLinkList() { return false; }
void VDataModelServices::SelectDataBarLink(VHyperlink*) {}
bool VDataModelServices::IsDataBarLinksTabActive() const { return false; }
VDataBarElement* VDataModelServices::GetDataBarSelectedNode() const { return nullptr; }
void VDataModelServices::ShowEventContextInTimeBar(VEventContext&) {}
void VDataModelServices::RecalculateTemporalParameters(VTreeNode&) {}
VDataFunctionBase* VDataModelServices::CreateEnvelopeFunction() { return nullptr; }
VVisual* VDataModelServices::CreateEventMarker(VDataEventInstant&, uint32_t, VVisual*) {
  return nullptr;
}

VDataModelServices& VDataModelServices::Get() {
  return g_installed_services ? *g_installed_services : DefaultServices();
}

void VDataModelServices::Install(VDataModelServices* services) { g_installed_services = services; }

void SetActiveDataModified() {
  if (VDataSource* source = VDataModelServices::Get().GetActiveDataSource()) {
    source->SetModified(1);
  }
}

// Saves the raw pointer, not the result of Get, so that null is restored as null and the defaults
// return. The initializer saves it before the body replaces it.
ScopedDataModelServices::ScopedDataModelServices(VDataModelServices& services)
    : previous_(g_installed_services) {
  VDataModelServices::Install(&services);
}

// Nested scopes must end in reverse order: with B opened inside A, ending B reinstates A, and
// ending A reinstates what came before.
ScopedDataModelServices::~ScopedDataModelServices() { VDataModelServices::Install(previous_); }
