/*
 * Supplies the English texts for display sets, segments, markers and sticks as one constant table,
 * handed out as a read-only span. Each row takes its number from the header, so renumbering a
 * constant moves its text along with it.
 */
#include "resources/strings/DisplaySetStrings.h"

namespace resources {

namespace {
// The rows are not sorted by id (51790 is followed by 32835), so a binary search over them would
// fail. The six angle rows are all the orderings of X, Y and Z.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kDisplaySetAppearance, "Appearence Settings..."},
    {ids::kDisplaySetRemove, "Remove"},
    {ids::kDisplaySetContextColour, "Context Colour"},
    {ids::kDisplaySetShowMassCentre, "Show Center of Mass"},
    {ids::kSegmentShowAxesText, "Show Axes"},
    {ids::kSegmentAppearance, "Appearence Settings..."},
    {ids::kShowAnglesXYZ, "XYZ"},
    {ids::kShowAnglesXZY, "XZY"},
    {ids::kShowAnglesYZX, "YZX"},
    {ids::kShowAnglesYXZ, "YXZ"},
    {ids::kShowAnglesZXY, "ZXY"},
    {ids::kShowAnglesZYX, "ZYX"},
    {ids::kSegmentName, "Segment Name"},
    {ids::kSegmentMarkers, "Segment Markers"},
    {ids::kSegmentOrigin, "Origin: "},
    {ids::kSegmentLateral, "Lateral: "},
    {ids::kSegmentAnterior, "Anterior: "},
    {ids::kSegmentProximal, "Proximal: "},
    {ids::kSegmentCoordinateSystem, "Local Coordinate System:"},
    {ids::kSegmentXAxis, "X Axis: "},
    {ids::kSegmentYAxis, "Y Axis: "},
    {ids::kSegmentZAxis, "Z Axis: "},
    {ids::kMarkerName, "Marker name"},
    {ids::kMarkerValue, "Value = "},
    {ids::kStickLength, "Length = "},
    {ids::kStickStartMarker, "Start Marker:"},
    {ids::kStickEndMarker, "End Marker:"},
};
}  // namespace

// The span views static storage and takes its length from the array, so a new row needs no count
// changed.
std::span<const plat::res::StringEntry> display_set_strings() { return kStrings; }

}  // namespace resources
