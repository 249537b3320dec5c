/*
 * Keeps one countdown per call, all zero at the start: fail_next sets a count rather than adding
 * to it, and should_fail uses up one per failure.
 */
#include "platform/rm3d/FailureSeam.h"

#include <array>
#include <cstddef>

namespace plat::rm3d::seam {

namespace {
std::array<uint32_t, static_cast<std::size_t>(Call::kCount)> g_armed{};
}  // namespace

void fail_next(Call call, uint32_t times) { g_armed[static_cast<std::size_t>(call)] = times; }

void reset() { g_armed.fill(0); }

bool should_fail(Call call) {
  uint32_t& left = g_armed[static_cast<std::size_t>(call)];
  if (left == 0) return false;
  --left;
  return true;
}

}  // namespace plat::rm3d::seam
