/*
 * Holds the two menu texts of the marked-data swap and its refusal, exposed as a span over a
 * constant table.
 */
#include "resources/strings/MarkedSwapStrings.h"

namespace resources {

namespace {

// The refusal takes two integers in this order: the marked count, then the selected count.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kMarkForSwap, "Mark for Swap"},
    {ids::kSwapWithMarkedData, "Swap with marked data"},
    {ids::kSwapCountsDiffer,
     "There are %d object marked for replacement, but %d currently selected.\n"
     "Operation unsuccessful.\""},
};

}  // namespace

std::span<const plat::res::StringEntry> marked_swap_strings() { return kStrings; }

}  // namespace resources
