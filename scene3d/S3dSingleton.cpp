/*
 * Makes the display and the engine on the first Instance call, lends them to callers without
 * counting and frees them when the last reference is released. Instance also gives the mesh
 * importer its OBJ reader, on each call and before any test, so the reader is in place even when
 * the display cannot be made.
 */
#include "scene3d/S3dSingleton.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "datamodel/VMesh.h"
#include "fileio/VInterfaceFileMesh.h"
#include "platform/rm3d/Engine.h"
#include "scene3d/S3dReport.h"
#include "scene3d/VMeshReader.h"
#include "scene3d/VSegmentedMesh.h"

namespace {
// The destructor is private, so the holder carries its own deleter, a lambda written inside a
// member function where delete is allowed.
std::unique_ptr<S3dSingleton, void (*)(S3dSingleton*)> g_holder{nullptr, nullptr};

// The mesh importer's reading of OBJ files.
bool ReadMeshesForImport(const std::string& path, std::vector<std::unique_ptr<VMesh>>& meshes) {
  VSegmentedMesh segmented;
  // A failed read leaves meshes as it was; a good one appends to what it holds.
  if (!S3dImportMeshFile(path, nullptr, segmented)) return false;
  while (std::unique_ptr<VMesh> mesh = segmented.TakeFirstMesh()) meshes.push_back(std::move(mesh));
  return true;
}
}  // namespace

S3dSingleton::S3dSingleton() = default;
S3dSingleton::~S3dSingleton() = default;

S3dSingleton* S3dSingleton::Instance() {
  // The mesh importer reads OBJ files through the scene's reader.
  VInterfaceFileMesh::InstallMeshReader(&ReadMeshesForImport);
  if (!g_holder) {
    S3dSingleton* made = new (std::nothrow) S3dSingleton();
    if (!made) {
      S3dReportOutOfMemory("S3dSingleton::Instance()");
      return nullptr;
    }
    g_holder = {made, [](S3dSingleton* s) { delete s; }};
    made->display_ = plat::rm3d::Display::create();
    made->engine_ = plat::rm3d::Engine::create();
  }
  if (!g_holder->display_ || !g_holder->engine_) return nullptr;
  ++g_holder->references_;
  return g_holder.get();
}

bool S3dSingleton::Release() {
  if (!g_holder) return false;
  // A holder that never counted already stands at 0, so one Release frees it.
  if (g_holder->references_ > 0) --g_holder->references_;
  if (g_holder->references_ == 0) g_holder.reset();
  return true;
}

plat::rm3d::Display* S3dSingleton::GetDirectDraw() {
  return g_holder ? g_holder->display_.get() : nullptr;
}

plat::rm3d::Engine* S3dSingleton::GetRetainedMode() {
  return g_holder ? g_holder->engine_.get() : nullptr;
}

bool S3dSingleton::Exists() { return g_holder != nullptr; }

int32_t S3dSingleton::GetReferenceCount() {
  return g_holder ? static_cast<int32_t>(g_holder->references_) : 0;
}
