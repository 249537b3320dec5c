#include "resources/strings/DataFunctionStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
constexpr plat::res::StringEntry kStrings[] = {
    // The "Euler Order" pop-up of an Euler angle's trace.
    {33228, "Euler Order"},
    {33229, "XYZ"},
    {33230, "XZY"},
    {33231, "YXZ"},
    {33232, "YZX"},
    {33233, "ZXY"},
    {33235, "ZYX"},
    {33236, "Flip"},

    // The derivatives the Woltring filter puts out.
    {52455, "Position"},
    {52456, "Velocity"},
    {52457, "Acceleration"},

    // Parameter texts of the envelope and the filter, shown in a trace's information.
    {52930, "Enveloped Data, parameter %f"},
    {52931, "Filtered data, %d. derivative"},
    {52932, "Used GCV filter"},
    {52933, "Used MSE filter, smoothing parameter %d"},
};
}  // namespace

std::span<const plat::res::StringEntry> data_function_strings() { return kStrings; }

}  // namespace resources
