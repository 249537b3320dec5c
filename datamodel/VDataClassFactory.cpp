#include "datamodel/VDataClassFactory.h"

#include "datamodel/VData.h"
#include "datamodel/VTreeNode.h"

namespace {
const VDataClassFactory g_default_factory;
const VDataClassFactory* g_installed_factory = nullptr;
}  // namespace

VRef<VTreeNode> VDataClassFactory::CreateTreeNode(const std::string& class_name) const {
  if (class_name == "VTreeNode") return MakeRef<VTreeNode>();
  return nullptr;
}

VRef<VData> VDataClassFactory::CreateData(const std::string&) const { return nullptr; }

const VDataClassFactory& VDataClassFactory::Get() {
  return g_installed_factory ? *g_installed_factory : g_default_factory;
}

void VDataClassFactory::Install(const VDataClassFactory* factory) { g_installed_factory = factory; }

ScopedDataClassFactory::ScopedDataClassFactory(const VDataClassFactory& factory)
    : previous_(g_installed_factory) {
  VDataClassFactory::Install(&factory);
}

ScopedDataClassFactory::~ScopedDataClassFactory() { VDataClassFactory::Install(previous_); }
