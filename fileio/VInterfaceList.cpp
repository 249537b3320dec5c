/*
 * Keeps one instance of each importer and hands out new importers by type tag. The first Instance
 * call fills the list and registers a lookup with VInterface, through which code that knows only a
 * tag gets to CreateInterface. Walks share one cursor, so a walk begins with ResetCursor and two
 * walks cannot run at the same time.
 */
#include "fileio/VInterfaceList.h"

#include <typeinfo>
#include <utility>

#include "datamodel/VInterface.h"
#include "fileio/VInterfaceFile.h"
#include "fileio/VInterfaceFileC3D.h"
#include "fileio/VInterfaceFileDocuments.h"
#include "fileio/VInterfaceFileGCD.h"
#include "fileio/VInterfaceFileMKR.h"
#include "fileio/VInterfaceFileMesh.h"
#include "fileio/VInterfaceFileVDF.h"

namespace {
VInterfaceList* g_list = nullptr;
}  // namespace

VInterfaceList& VInterfaceList::Instance() {
  if (!g_list) {
    g_list = new VInterfaceList();
    VInterface::SetTagLookup(
        [](const std::string& tag) { return g_list ? g_list->CreateInterface(tag) : nullptr; });
  }
  return *g_list;
}

void VInterfaceList::DeleteInstance() {
  // The lookup goes first, so that no tag is looked up in a list that is being destroyed.
  VInterface::SetTagLookup(nullptr);
  delete g_list;
  g_list = nullptr;
}

bool VInterfaceList::Exists() { return g_list != nullptr; }

VInterfaceList::VInterfaceList() {
  AddPrototype(std::make_unique<VInterfaceFileC3D>());
  AddPrototype(std::make_unique<VInterfaceFileVDF>());
  AddPrototype(std::make_unique<VInterfaceFileGCD>());
  AddPrototype(std::make_unique<VInterfaceFileMesh>());
  AddPrototype(std::make_unique<VInterfaceFileMKR>());
  AddPrototype(std::make_unique<VInterfaceFileMovie>());
  AddPrototype(std::make_unique<VInterfaceFileAVI>());
  AddPrototype(std::make_unique<VInterfaceAllTrialMovies>());
  AddPrototype(std::make_unique<VInterfaceFileRTF>());
  AddPrototype(std::make_unique<VInterfaceFileHTML>());
  AddPrototype(std::make_unique<VInterfaceFile>());
}

// Defined here because the header only declares VInterface, and deleting the prototypes needs the
// complete type.
VInterfaceList::~VInterfaceList() = default;

void VInterfaceList::AddPrototype(std::unique_ptr<VInterface> prototype) {
  if (prototype) prototypes_.push_back(std::move(prototype));
}

VInterface* VInterfaceList::NextInterface() {
  if (cursor_ >= prototypes_.size()) return nullptr;
  return prototypes_[cursor_++].get();
}

VInterfaceFile* VInterfaceList::NextFileInterface() {
  // The cursor also moves past the prototypes skipped here, so the next call goes on behind the
  // one returned.
  while (VInterface* next = NextInterface()) {
    if (auto* file = dynamic_cast<VInterfaceFile*>(next)) return file;
  }
  return nullptr;
}

std::unique_ptr<VInterface> VInterfaceList::CreateInterface(const std::string& tag) const {
  for (const std::unique_ptr<VInterface>& prototype : prototypes_) {
    if (prototype->GetTypeTag() != tag) continue;
    // The plain importer clones to nothing, but a folder stored with it must still read back.
    if (typeid(*prototype) == typeid(VInterfaceFile)) return std::make_unique<VInterfaceFile>();
    return prototype->Clone();
  }
  return nullptr;
}
