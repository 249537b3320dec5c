#include "resources/strings/ShellStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
constexpr plat::res::StringEntry kStrings[] = {
    {52454, "Move Event"},
    {52458, "Remove Event"},
    {52459, "Add Event"},
    {52537, "Enter Event Name"},
    {52538, "Name is not unique! Please try again."},
};
}  // namespace

std::span<const plat::res::StringEntry> shell_strings() { return kStrings; }

}  // namespace resources
