#include "fileio/VInterfaceList.h"

#include <memory>

namespace {
std::unique_ptr<VInterfaceList, void (*)(VInterfaceList *)> g_list{nullptr, nullptr};
}  // namespace

VInterfaceList &VInterfaceList::Instance() {
  if (!g_list) g_list = {new VInterfaceList(), [](VInterfaceList *l) { delete l; }};
  return *g_list;
}

void VInterfaceList::DeleteInstance() { g_list.reset(); }

bool VInterfaceList::Exists() { return g_list != nullptr; }
