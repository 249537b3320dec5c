#pragma once
// String ids of the shell: the report's undoable edits.

#include <cstdint>

namespace resources::ids {

// Descriptions of the undoable event edits.
inline constexpr uint32_t kOperationMoveEvent = 52454;
inline constexpr uint32_t kOperationRemoveEvent = 52458;
inline constexpr uint32_t kOperationAddEvent = 52459;
// The question for a new event's name, and its refusal.
inline constexpr uint32_t kEnterEventName = 52537;
inline constexpr uint32_t kEventNameNotUnique = 52538;

}  // namespace resources::ids
