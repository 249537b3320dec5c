#pragma once
// String and command ids of the display sets (a subject model's group of segments, markers and
// sticks, and a marker set's group) and of the segments they hold: the "Display Set" pop-up, the
// segment items and the information texts of segments, markers and sticks.

#include <cstdint>
#include <span>

#include "platform/res/ResourceModule.h"

namespace resources {

std::span<const plat::res::StringEntry> display_set_strings();

namespace ids {

// The "Display Set" pop-up (its title is the string "Display Set", 52929).
inline constexpr uint32_t kDisplaySetSelectAll = 32819;  // text "Color..." (workspace edit)
inline constexpr uint32_t kDisplaySetAppearance = 32820;
inline constexpr uint32_t kDisplaySetRemove = 32821;
inline constexpr uint32_t kDisplaySetContextColour = 33083;
inline constexpr uint32_t kDisplaySetShowMassCentre = 33358;
// The segments' items; the text of "Show Axes" has its own id (33228 names "Euler Order").
inline constexpr uint32_t kSegmentShowAxes = 33228;
inline constexpr uint32_t kSegmentShowAxesText = 51790;
inline constexpr uint32_t kSegmentAppearance = 32835;
// The Euler orders of "Show Angles" between two segments.
inline constexpr uint32_t kShowAnglesXYZ = 33368;
inline constexpr uint32_t kShowAnglesXZY = 33369;
inline constexpr uint32_t kShowAnglesYZX = 33370;
inline constexpr uint32_t kShowAnglesYXZ = 33371;
inline constexpr uint32_t kShowAnglesZXY = 33372;
inline constexpr uint32_t kShowAnglesZYX = 33373;
// The segments' information texts.
inline constexpr uint32_t kSegmentName = 52911;
inline constexpr uint32_t kSegmentMarkers = 52912;
inline constexpr uint32_t kSegmentOrigin = 52913;
inline constexpr uint32_t kSegmentLateral = 52914;
inline constexpr uint32_t kSegmentAnterior = 52915;
inline constexpr uint32_t kSegmentProximal = 52916;
inline constexpr uint32_t kSegmentCoordinateSystem = 52939;
inline constexpr uint32_t kSegmentXAxis = 52940;
inline constexpr uint32_t kSegmentYAxis = 52941;
inline constexpr uint32_t kSegmentZAxis = 52942;
// The markers' and sticks' information texts.
inline constexpr uint32_t kMarkerName = 52909;
inline constexpr uint32_t kMarkerValue = 52935;
inline constexpr uint32_t kStickLength = 52936;
inline constexpr uint32_t kStickStartMarker = 52937;
inline constexpr uint32_t kStickEndMarker = 52938;

}  // namespace ids
}  // namespace resources
