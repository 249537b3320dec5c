/*
 * Keeps one countdown of forced failures, which FailNext overwrites and each true ShouldFail
 * lowers by one.
 */
#include "scene3d/S3dMemory.h"

namespace {
uint32_t g_failures = 0;
}

namespace s3d_memory_seam {
void FailNext(uint32_t times) { g_failures = times; }
void Reset() { g_failures = 0; }
bool ShouldFail() {
  if (g_failures == 0) return false;
  --g_failures;
  return true;
}
}  // namespace s3d_memory_seam
