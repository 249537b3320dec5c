#pragma once
// The frame index that asks segment, joint and model-marker nodes for the pose given by the
// model alone, without measured data.

#include <cstdint>
#include <limits>

inline constexpr int32_t kModelFrame = std::numeric_limits<int32_t>::min();
