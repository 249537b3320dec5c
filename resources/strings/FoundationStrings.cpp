#include "resources/strings/FoundationStrings.h"
#include "resources/strings/StringTables.h"

namespace resources {

namespace {
constexpr plat::res::StringEntry kStrings[] = {
    {0, ""},
};
}  // namespace

std::span<const plat::res::StringEntry> foundation_strings() { return kStrings; }

}  // namespace resources
