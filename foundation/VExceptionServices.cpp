/*
 * Holds the one services object in force: the built-in defaults until Install replaces them, and
 * again once Install is given null.
 */
#include "foundation/VExceptionServices.h"

namespace {
VExceptionServices g_defaults;
VExceptionServices* g_services = &g_defaults;
}  // namespace

int32_t VExceptionServices::GetNotifyFileNotFound() const { return 1; }
bool VExceptionServices::IsViewer() const { return false; }

VExceptionServices& VExceptionServices::Get() { return *g_services; }

void VExceptionServices::Install(VExceptionServices* services) {
  g_services = services ? services : &g_defaults;
}
