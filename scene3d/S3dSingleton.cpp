#include "scene3d/S3dSingleton.h"

#include <memory>

namespace {
std::unique_ptr<S3dSingleton, void (*)(S3dSingleton *)> g_holder{nullptr, nullptr};
}  // namespace

S3dSingleton &S3dSingleton::Instance() {
  if (!g_holder) g_holder = {new S3dSingleton(), [](S3dSingleton *s) { delete s; }};
  ++g_holder->references_;
  return *g_holder;
}

void S3dSingleton::Release() {
  if (!g_holder) return;
  if (--g_holder->references_ > 0) return;
  g_holder.reset();
}

bool S3dSingleton::Exists() { return g_holder != nullptr; }

int32_t S3dSingleton::GetReferenceCount() { return g_holder ? g_holder->references_ : 0; }
