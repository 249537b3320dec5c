#pragma once
// String ids of the data functions: the derivative names of the Woltring filter, the parameter
// texts that traces show, and the "Euler Order" pop-up of the Euler angle (its items under
// their command ids).

#include <cstdint>

namespace resources::ids {

inline constexpr uint32_t kDerivativePosition = 52455;
inline constexpr uint32_t kDerivativeVelocity = 52456;
inline constexpr uint32_t kDerivativeAcceleration = 52457;

inline constexpr uint32_t kEnvelopeParameter = 52930;
inline constexpr uint32_t kFilterDerivative = 52931;
inline constexpr uint32_t kFilterUsedGcv = 52932;
inline constexpr uint32_t kFilterUsedMse = 52933;

inline constexpr uint32_t kMenuEulerOrder = 33228;
inline constexpr uint32_t kMenuEulerXYZ = 33229;
inline constexpr uint32_t kMenuEulerXZY = 33230;
inline constexpr uint32_t kMenuEulerYXZ = 33231;
inline constexpr uint32_t kMenuEulerYZX = 33232;
inline constexpr uint32_t kMenuEulerZXY = 33233;
inline constexpr uint32_t kMenuEulerZYX = 33235;
inline constexpr uint32_t kMenuEulerFlip = 33236;

}  // namespace resources::ids
