#include "views/VPlaybackClockServices.h"

namespace {
VPlaybackClockServices g_defaults;
VPlaybackClockServices* g_services = &g_defaults;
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

VPlaybackClockServices& VPlaybackClockServices::Get() { return *g_services; }

void VPlaybackClockServices::Install(VPlaybackClockServices* services) {
  g_services = services ? services : &g_defaults;
}

ScopedPlaybackClockServices::ScopedPlaybackClockServices(VPlaybackClockServices& services)
    : previous_(&VPlaybackClockServices::Get()) {
  VPlaybackClockServices::Install(&services);
}

ScopedPlaybackClockServices::~ScopedPlaybackClockServices() {
  VPlaybackClockServices::Install(previous_);
}
