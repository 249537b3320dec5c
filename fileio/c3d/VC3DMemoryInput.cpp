/*
 * Serves reads by copying from the string it owns.
 */
#include "fileio/c3d/VC3DMemoryInput.h"

#include <algorithm>
#include <cstring>

bool VC3DMemoryInput::Seek(uint64_t position) {
  position_ = position;
  return true;
}

size_t VC3DMemoryInput::Read(void* buffer, size_t count) {
  // Without this test the subtraction below would wrap for a position past the end.
  if (position_ >= bytes_.size()) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(count, bytes_.size() - position_));
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}
