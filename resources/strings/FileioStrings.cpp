#include "resources/strings/FileioStrings.h"
#include "resources/strings/StringTables.h"

namespace resources {

namespace {
constexpr plat::res::StringEntry kStrings[] = {
    {51426, "Could not open Excel template: "},
    {51427, "Sheet not found in template!\nSheet name: "},
    {51428, "Can't find parameter in Excel template!"},
    {51429, "Could not write data to Excel!"},
};
}  // namespace

std::span<const plat::res::StringEntry> fileio_strings() { return kStrings; }

}  // namespace resources
