/*
 * Holds the names and connection messages of live data, exposed as a span.
 */
#include "resources/strings/RealtimeStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// Both placeholders of 51466 are text, so a numeric port must be converted before formatting.
constexpr plat::res::StringEntry kStrings[] = {
    {51467, "Real-time connection lost!"},
    {51466, "Could not connect to the real-time engine at %s, port %s!"},
    {52082, "Anonymous"},
    {52929, "Display Set"},
};
}  // namespace

std::span<const plat::res::StringEntry> realtime_strings() { return kStrings; }

}  // namespace resources
