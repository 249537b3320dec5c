#pragma once
// The bound the threading and process tests put on a wait that should end far sooner: long
// enough for a loaded machine, short enough that a hang fails the test instead of the run.

#include <cstdint>

namespace plat::sys::test {

inline constexpr uint32_t kLong = 10000;  // milliseconds

}  // namespace plat::sys::test
