#include "datamodel/VExpressionServices.h"

namespace {

VExpressionServices g_defaults;
VExpressionServices* g_installed = nullptr;

}  // namespace

std::unique_ptr<VExpressionChain> VExpressionServices::ParseExpression(const std::string&,
                                                                       VTreeNode&) {
  return nullptr;
}

void VExpressionServices::FreePrototypes() {}

std::optional<double> VExpressionServices::GetActiveCurrentTime() const { return std::nullopt; }

void VExpressionServices::TickActiveClock() {}

IElementEditor* VExpressionServices::OpenExpressionEditor(const SExpressionEditorSetup&,
                                                          VDataExpressionValue&, VTreeNode&,
                                                          const std::string&, const std::string&,
                                                          intptr_t) {
  return nullptr;
}

VVisual* VExpressionServices::CreateWorkspaceVisual(EExpressionVisual, VData*) { return nullptr; }

VExpressionServices& VExpressionServices::Get() { return g_installed ? *g_installed : g_defaults; }

void VExpressionServices::Install(VExpressionServices* services) { g_installed = services; }

ScopedExpressionServices::ScopedExpressionServices(VExpressionServices& services)
    : previous_(g_installed) {
  VExpressionServices::Install(&services);
}

ScopedExpressionServices::~ScopedExpressionServices() { VExpressionServices::Install(previous_); }
