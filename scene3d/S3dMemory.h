#pragma once
// Allocation of the scene library's working arrays without throwing: a builder that cannot get
// its memory makes the out-of-memory report and carries on without the shape, as the library's
// callers expect of it.
//
// Tests make the next allocations fail through the named seam; programs never arm it.
//
// User-interface thread only.

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

namespace s3d_memory_seam {
// The next `times` allocations made through S3dAllocate fail.
void FailNext(uint32_t times = 1);
void Reset();
// True when this allocation must fail now (and counts it down).
bool ShouldFail();
}  // namespace s3d_memory_seam

// Sizes the array to `count` default items; false (the array emptied) when the memory is not
// there.
template <typename T>
bool S3dAllocate(std::vector<T>& array, size_t count) noexcept {
  array.clear();
  if (s3d_memory_seam::ShouldFail()) return false;
  try {
    array.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}
