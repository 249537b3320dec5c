/*
 * Keeps one pointer to the services in force, which starts at a built-in object whose queries
 * answer false, null or kOther and whose requests do nothing. Install swaps the pointer, Get reads
 * it at each call, and the scoped class puts back what it found.
 */
#include "views/VPlaybackClockServices.h"

namespace {
VPlaybackClockServices g_default_clock_services;
VPlaybackClockServices* g_clock_services = &g_default_clock_services;
}  // namespace

bool VPlaybackClockServices::IsReportActive() const { return false; }
void VPlaybackClockServices::UpdateFrameBars() {}
VEventContext* VPlaybackClockServices::GetTimeBarContext(int) const { return nullptr; }
void VPlaybackClockServices::ShowInTimeBar(int, VEventContext&) {}
void VPlaybackClockServices::HideTimeBarEventBars() {}
VPlaybackClockServices::ObserverRole VPlaybackClockServices::GetObserverRole(
    const VObservationNode&) const {
  return ObserverRole::kOther;
}

VPlaybackClockServices& VPlaybackClockServices::Get() { return *g_clock_services; }

void VPlaybackClockServices::Install(VPlaybackClockServices* services) {
  g_clock_services = services ? services : &g_default_clock_services;
}

// The services in force are read before the body replaces them, so nested scopes must end in
// reverse order.
ScopedPlaybackClockServices::ScopedPlaybackClockServices(VPlaybackClockServices& services)
    : previous_(&VPlaybackClockServices::Get()) {
  VPlaybackClockServices::Install(&services);
}

ScopedPlaybackClockServices::~ScopedPlaybackClockServices() {
  VPlaybackClockServices::Install(previous_);
}
