/*
 * Routes the report views' questions about the running program to one replaceable object. The
 * pointer starts at a built-in object whose answers are false, zero, null or empty and whose
 * requests do nothing, so callers can use Get before a shell has installed anything. Install swaps
 * the pointer without taking ownership, and the scoped class does so for the length of a block.
 */
#include "views/VReportServices.h"

#include "datamodel/VTreeNode.h"
#include "views/VHyperlink.h"

namespace {
VReportServices g_default_report_services;
VReportServices* g_report_services = &g_default_report_services;
}  // namespace

IReportDocument* VReportServices::GetActiveReport() const { return nullptr; }
bool VReportServices::VisualiseInActiveFrame(VDataBarElement*, int32_t) { return false; }
VObservationNode* VReportServices::GetActiveFrameTracker() const { return nullptr; }
IReportDocument* VReportServices::GetReportOfFrame(VPanedWndFrame*) const { return nullptr; }
void VReportServices::SetActiveDataModified() {}
VFileManager* VReportServices::GetFileManager() const { return nullptr; }
bool VReportServices::HasMainFrame() const { return false; }
plat::Handle VReportServices::GetMainWindow() const { return plat::kNullHandle; }
VProgressStatusBar* VReportServices::GetStatusBar() const { return nullptr; }
void VReportServices::SetViewMenu(int32_t) {}
void VReportServices::SetFrameViewMenu(plat::fw::Wnd*, int32_t) {}
bool VReportServices::AssignToArmedScript(IStreamView*) { return false; }
uint32_t VReportServices::GetClipboardHyperlinkId() const { return 0; }
bool VReportServices::HasClipboardHyperlink() const { return false; }
void VReportServices::SetClipboardHyperlink(VHyperlink*) {}
// The unique_ptr's deleter needs the complete VHyperlink type, hence its include above.
std::unique_ptr<VHyperlink> VReportServices::GetClipboardHyperlink(IReportDocument*) {
  return nullptr;
}
bool VReportServices::CanPasteNodes() const { return false; }
bool VReportServices::CopyNodeToClipboard(VRef<VTreeNode>) { return false; }
VRef<VTreeNode> VReportServices::PasteNodes() { return {}; }
bool VReportServices::CanPasteDataBarLink() const { return false; }
void VReportServices::PasteDataBarLink() {}
VTessark* VReportServices::GetTessarkControl() const { return nullptr; }
bool VReportServices::HasTimeBar() const { return false; }
void VReportServices::ShowEventContextInTimeBar(VEventContext&) {}

VReportServices& VReportServices::Get() { return *g_report_services; }

// Null is turned into the default object, so the pointer is never null and Get can dereference it
// unchecked.
void VReportServices::Install(VReportServices* services) {
  g_report_services = services ? services : &g_default_report_services;
}

// The previous services are remembered before the new ones go in; the object passed must outlive
// this scope, as only its address is kept.
ScopedReportServices::ScopedReportServices(VReportServices& services)
    : previous_(&VReportServices::Get()) {
  VReportServices::Install(&services);
}

// Puts back exactly what the constructor found, so nested scopes have to end in reverse order.
ScopedReportServices::~ScopedReportServices() { VReportServices::Install(previous_); }
