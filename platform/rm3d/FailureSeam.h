#pragma once
// The test seam of the retained scene: a test names a call and how many times it fails next, and
// that call then answers failure without doing anything, as a driver that ran out of resources
// would. Programs never arm it; every call that can fail checks it once.
//
// User-interface thread only, like the rest of the scene.

#include <cstdint>

namespace plat::rm3d {

enum class Call : uint8_t {
  kCreateEngine,
  kCreateDisplay,
  kCreateClipper,
  kCreateFrame,
  kCreateMeshBuilder,
  kCreateMaterial,
  kCreateLight,
  kCreateViewport,
  kCreateDevice,
  kCreateSurface,
  kCreateFace,
  kReserveSpace,
  kAddChild,
  kAddLight,
  kAddVertexAndNormal,
  kSetVertex,
  kSetNormal,
  kGetVertices,
  kGetFaces,
  kSetLightColor,
  kSetAttenuation,
  kPick,
  kBlt,
  kCount
};

namespace seam {
// The next `times` calls of `call` fail.
void fail_next(Call call, uint32_t times = 1);
// Disarms every call.
void reset();
// True when this call must fail now (and counts it down).
bool should_fail(Call call);
}  // namespace seam

}  // namespace plat::rm3d
