#pragma once
// String ids of the expression language (derived data).

#include <cstdint>

namespace resources::ids {

inline constexpr uint32_t kExpressionArgumentCount = 52584;
inline constexpr uint32_t kExpressionInvalidArgument = 52585;
inline constexpr uint32_t kExpressionUnmatchedBracket = 52589;
inline constexpr uint32_t kExpressionTooFewArguments = 52590;
inline constexpr uint32_t kExpressionAxesOrderNotLast = 52591;

}  // namespace resources::ids
