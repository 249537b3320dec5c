#pragma once
// String ids of a report frame's pane window: the prompt shown while a pane is moved or removed.

#include <cstdint>

namespace resources::ids {

inline constexpr uint32_t kPanePickDelete = 52250;
inline constexpr uint32_t kPanePickMove = 52251;
inline constexpr uint32_t kPanePickTarget = 52252;
inline constexpr uint32_t kPaneMovingCaption = 52253;
inline constexpr uint32_t kPaneDeletingCaption = 52254;
inline constexpr uint32_t kPaneCannotRemove = 52255;
inline constexpr uint32_t kPaneCannotInsert = 52256;

}  // namespace resources::ids
