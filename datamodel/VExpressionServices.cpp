/*
 * Routes requests about expressions through three file-level pointers: the installed services, the
 * parser and the editor opener. Get falls back to a static default object when no services are
 * installed, so callers always receive a usable reference. The parser and the opener are kept
 * apart from the services, so a derived services object that leaves those methods alone still
 * reaches them. The pointers are not owned and have no lock, so an installed object must outlive
 * its installation.
 */
#include "datamodel/VExpressionServices.h"

namespace {

VExpressionServices g_defaults;
VExpressionServices* g_installed = nullptr;
VExpressionParser* g_parser = nullptr;
VExpressionEditorOpener* g_editor_opener = nullptr;

}  // namespace

std::unique_ptr<VExpressionChain> VExpressionServices::ParseExpression(const std::string& text,
                                                                       VTreeNode& subject) {
  return g_parser ? g_parser->Parse(text, subject) : nullptr;
}

void VExpressionServices::FreePrototypes() {
  if (g_parser) g_parser->FreePrototypes();
}

std::optional<double> VExpressionServices::GetActiveCurrentTime() const { return std::nullopt; }

void VExpressionServices::TickActiveClock() {}

IElementEditor* VExpressionServices::OpenExpressionEditor(
    const SExpressionEditorSetup& setup, VDataExpressionValue& value, VTreeNode& subject,
    const std::string& name, const std::string& expression, intptr_t extra) {
  VExpressionEditorOpener* opener = GetEditorOpener();
  return opener ? opener->Open(setup, value, subject, name, expression, extra) : nullptr;
}

void VExpressionServices::InstallEditorOpener(VExpressionEditorOpener* opener) {
  g_editor_opener = opener;
}

VExpressionEditorOpener* VExpressionServices::GetEditorOpener() { return g_editor_opener; }

VVisual* VExpressionServices::CreateWorkspaceVisual(EExpressionVisual, VData*) { return nullptr; }

VExpressionServices& VExpressionServices::Get() { return g_installed ? *g_installed : g_defaults; }

void VExpressionServices::Install(VExpressionServices* services) { g_installed = services; }

void VExpressionServices::InstallParser(VExpressionParser* parser) { g_parser = parser; }

VExpressionParser* VExpressionServices::GetParser() { return g_parser; }

// The initialiser saves the old pointer before the body replaces it; the other way round, the
// scope would restore itself.
ScopedExpressionServices::ScopedExpressionServices(VExpressionServices& services)
    : previous_(g_installed) {
  VExpressionServices::Install(&services);
}

// Scopes must end in reverse order: with A installed and then B inside it, B's end brings back A,
// and A's end brings back what came before, where null means the defaults.
ScopedExpressionServices::~ScopedExpressionServices() { VExpressionServices::Install(previous_); }
