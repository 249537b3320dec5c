/*
 * Supplies the fallback behaviour of every drawing service and keeps one process-wide pointer to
 * the installed object, which Get reads on each call and the scope guard swaps.
 */
#include "drawing/IVisualClock.h"

namespace {
VDrawingServices g_defaults;
// Null stands for the defaults, so Get has an object to return even before start-up.
VDrawingServices* g_installed = nullptr;
}  // namespace

VObservationNode* VDrawingServices::GetActiveFrameResource() { return nullptr; }
IVisualClock* VDrawingServices::GetActiveClock() { return nullptr; }
void VDrawingServices::SetSelectedData(VDataBarElement*) {}
VVisual* VDrawingServices::GetTimeBarEventBar(bool) { return nullptr; }
void VDrawingServices::CopyDataToClipboard(VDataBarElement*) {}
bool VDrawingServices::ChooseDataField(VTreeNode*, std::string&) { return false; }
bool VDrawingServices::AddEvent(VEventContext&, double, uint32_t) { return false; }
bool VDrawingServices::MoveEvent(VDataEventInstant&, const VDouble&) { return false; }
bool VDrawingServices::DeleteEvent(VDataEventInstant&) { return false; }
const plat::gfx::ImageList* VDrawingServices::GetElementImages() { return nullptr; }
bool VDrawingServices::GetRealTimeFrame(int32_t&, int32_t&) { return false; }

VDrawingServices& VDrawingServices::Get() { return g_installed ? *g_installed : g_defaults; }
void VDrawingServices::Install(VDrawingServices* services) { g_installed = services; }

// Saves the raw pointer rather than Get's answer, so that null is put back as null.
ScopedDrawingServices::ScopedDrawingServices(VDrawingServices& services) : previous_(g_installed) {
  VDrawingServices::Install(&services);
}
// Scopes must end in reverse order: were an outer one to end first, the inner would reinstall the
// outer's services afterwards.
ScopedDrawingServices::~ScopedDrawingServices() { VDrawingServices::Install(previous_); }
