#pragma once
// String ids of live data: the names the real-time tree gives its nodes, and its messages.

#include <cstdint>

namespace resources::ids {

// The subject that holds the stream's time.
inline constexpr uint32_t kRealTimeAnonymousSubject = 52082;
// The character data object of a live subject's skeleton.
inline constexpr uint32_t kRealTimeDisplaySet = 52929;
// The connection to the motion-capture server ended without the user asking.
inline constexpr uint32_t kRealTimeConnectionLost = 51467;
// No connection could be made to the motion-capture server: its address and port.
inline constexpr uint32_t kRealTimeCannotConnect = 51466;

}  // namespace resources::ids
