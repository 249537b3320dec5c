/*
 * Keeps one process-wide pointer to the installed services and falls back to do-nothing defaults
 * while it is null, so callers of Get need no null check.
 */
#include "fileio/VImportServices.h"

namespace {
VImportServices g_defaults;
VImportServices* g_installed = nullptr;
}  // namespace

void VImportServices::BeginProgress(const std::string&) {}
void VImportServices::SetProgress(int32_t) {}
void VImportServices::EndProgress() {}
void VImportServices::UpdateTextFields() {}
void VImportServices::SetLastMessages(const std::string&) {}
// The path is left as the caller passed it.
bool VImportServices::GetSubjectModelFile(VTreeNode&, int32_t, std::string&) { return false; }
void VImportServices::SetSubjectModelFile(VTreeNode&, int32_t, const std::string&) {}

VImportServices& VImportServices::Get() { return g_installed ? *g_installed : g_defaults; }

void VImportServices::Install(VImportServices* services) { g_installed = services; }

// Saves the raw pointer before the body replaces it, so null is restored as null; nested scopes
// must end in reverse order.
ScopedImportServices::ScopedImportServices(VImportServices& services) : previous_(g_installed) {
  VImportServices::Install(&services);
}

ScopedImportServices::~ScopedImportServices() { VImportServices::Install(previous_); }
