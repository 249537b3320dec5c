#include "resources/strings/FileioStrings.h"
#include "resources/strings/StringTables.h"

namespace resources {

namespace {
constexpr plat::res::StringEntry kStrings[] = {
    {51426, "Could not open Excel template: "},
    {51427, "Sheet not found in template!\nSheet name: "},
    {51428, "Can't find parameter in Excel template!"},
    {51429, "Could not write data to Excel!"},
    {51400, "Error in GCD mapping file!\nUnable to map variable: "},
    {51423, "File Error!\nIncompatible file format."},
    {51700, "3D Mesh files (*.OBJ)"},
    {51701, "Quelm movie files (*.MPG)"},
    {51702, "Import File"},
    {51703, "Rich Text Format files (*.RTF)"},
    {51705, "Quelm marker set files (*.MKR)"},
    {51706, "All files (*.*)"},
    {51707, "Quelm files (*.c3d)"},
    {51708, "ZQT report files (*.GCD)"},
    {51711, "Valdrin External Data (*.vdx)"},
    {51712, "Multimedia Files (*.htm; *.jpg;  *.gif)"},
    {51714, "Quelm AVI movies (*.AVI)"},
    {52005, "Importing file"},
    {52200, "Forceplate"},
    {52201, "< Unlabelled >"},
    {52535, "%s\nFile has been modified! Reload?"},
    {52550, "Cannot import data file - no active report."},
    {52561, "Could not match field %s, Tessark value is %s, template value %s\n"},
    {52562, "\nPlaceholder match operation failed!\nThe file will be added to the end."},
    {52563,
     "The file names %d force plates but describes only %d of them.\nThe others are not "
     "imported."},
};
}  // namespace

std::span<const plat::res::StringEntry> fileio_strings() { return kStrings; }

}  // namespace resources
