/*
 * Gives the subject model one process-wide set of services that do nothing until others are
 * installed. Get hands out the installed object or, failing that, the static defaults, so callers
 * need no null test. The two appearance editors pass their settings on to a separately installed
 * opener. Neither pointer is owned, so whatever is installed must stay alive until it is replaced.
 */
#include "subjectmodel/VSubjectModelServices.h"

namespace {

VSubjectModelServices g_defaults;
VSubjectModelServices* g_installed = nullptr;
VModelEditorOpener* g_editor_opener = nullptr;

}  // namespace

VVisual* VSubjectModelServices::CreateCharacterVisual(VDataCharacter&, VVisual*) { return nullptr; }

VVisual* VSubjectModelServices::CreateMuscleVisual(VDataMuscle&, VVisual*) { return nullptr; }

VVisual* VSubjectModelServices::CreateWrapObjectVisual(VDataWrapObject&, VVisual*) {
  return nullptr;
}

VVisual* VSubjectModelServices::CreateCentreOfMassVisual(VData&, VVisual*) { return nullptr; }

VVisual* VSubjectModelServices::CreateSegmentVisual(VDataSegment&, VVisual*) { return nullptr; }

void VSubjectModelServices::RefreshCharacterVisual(VDataCharacter&) {}

VVisual* VSubjectModelServices::CreateMarkerSetVisual(VDataTimeMKRDisplaySet&, VVisual*) {
  return nullptr;
}

// Without an opener the && stops early: the answer is false and the settings stay as they were.
bool VSubjectModelServices::EditDisplaySetAppearance(SDisplaySetAppearance& settings) {
  return g_editor_opener && g_editor_opener->EditDisplaySetAppearance(settings);
}

bool VSubjectModelServices::EditSegmentAppearance(SSegmentAppearance& settings) {
  return g_editor_opener && g_editor_opener->EditSegmentAppearance(settings);
}

void VSubjectModelServices::NotifyActiveTimeChanged() {}

SRange VSubjectModelServices::EditMeasurementRange(const std::string&, double) {
  return SRange::Empty();
}

VSubjectModelServices& VSubjectModelServices::Get() {
  return g_installed ? *g_installed : g_defaults;
}

void VSubjectModelServices::Install(VSubjectModelServices* services) { g_installed = services; }

void VSubjectModelServices::InstallEditorOpener(VModelEditorOpener* opener) {
  g_editor_opener = opener;
}

VModelEditorOpener* VSubjectModelServices::GetEditorOpener() { return g_editor_opener; }

// Get runs before Install, so previous_ is never null: with nothing installed it holds the address
// of the defaults. Nested scopes must end in reverse order.
ScopedSubjectModelServices::ScopedSubjectModelServices(VSubjectModelServices& services)
    : previous_(&VSubjectModelServices::Get()) {
  VSubjectModelServices::Install(&services);
}

ScopedSubjectModelServices::~ScopedSubjectModelServices() {
  VSubjectModelServices::Install(previous_);
}
