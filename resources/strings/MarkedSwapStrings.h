#pragma once
// Texts of the swaps of marked data: the data bar's "Mark for Swap" and "Swap with marked data"
// items and the report's message when the marked and the selected counts differ.

#include <cstdint>
#include <span>

#include "platform/res/ResourceModule.h"

namespace resources {

namespace ids {
inline constexpr uint32_t kMarkForSwap = 33349;
inline constexpr uint32_t kSwapWithMarkedData = 33350;
inline constexpr uint32_t kSwapCountsDiffer = 53112;
}  // namespace ids

std::span<const plat::res::StringEntry> marked_swap_strings();

}  // namespace resources
