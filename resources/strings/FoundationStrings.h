#pragma once
// String ids of the foundation libraries.

#include <cstdint>

namespace resources::ids {}  // namespace resources::ids
