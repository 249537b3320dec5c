#pragma once
// The holder of the two root objects every 3-D view draws through: the display (surfaces and
// clippers) and the retained scene's engine (frames, meshes, lights, devices, viewports). It is
// counted: each successful Instance call holds one reference, each Release drops one, and the
// holder and its objects go when the count comes back to 0. The application takes the first
// reference among its singletons at start-up and drops it at exit.
//
// When either root object cannot be made the holder stays in place without counting, and every
// later Instance answers null: the 3-D views then show nothing for the rest of the run.
//
// User-interface thread only.

#include <cstdint>

#include "platform/rm3d/Object.h"

namespace plat::rm3d {
class Display;
class Engine;
}  // namespace plat::rm3d

class S3dSingleton {
 public:
  // The holder with one more reference, or null when the platform's objects are missing.
  static S3dSingleton* Instance();
  // Drops one reference; at zero releases the root objects and frees the holder. False without
  // a holder.
  static bool Release();
  // The holder's objects, null without a holder; neither makes the holder nor counts.
  static plat::rm3d::Display* GetDirectDraw();
  static plat::rm3d::Engine* GetRetainedMode();
  // Whether the holder exists, and how many references it has (0 without one).
  static bool Exists();
  static int32_t GetReferenceCount();

  S3dSingleton(const S3dSingleton&) = delete;
  S3dSingleton& operator=(const S3dSingleton&) = delete;

 private:
  S3dSingleton();
  ~S3dSingleton();

  uint32_t references_ = 0;
  plat::rm3d::Ref<plat::rm3d::Display> display_;
  plat::rm3d::Ref<plat::rm3d::Engine> engine_;
};
