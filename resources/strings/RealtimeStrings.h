#pragma once
// String ids of live data: the names the real-time tree gives its nodes.

#include <cstdint>

namespace resources::ids {

// The subject that holds the stream's time.
inline constexpr uint32_t kRealTimeAnonymousSubject = 52082;
// The character data object of a live subject's skeleton.
inline constexpr uint32_t kRealTimeDisplaySet = 52929;

}  // namespace resources::ids
