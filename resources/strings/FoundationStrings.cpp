/*
 * Supplies the messages of the basic libraries: failed conversions and lookups, file errors, and
 * problems in the object stream. The numbers are written out here and named only in part by the
 * header, so a row without a constant may still be reached by a computed id.
 */
#include "resources/strings/FoundationStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// The rows from 51903 to 51914 must keep their numbers, because a file error's cause is added to
// 51900: cause 3 gives "Bad file path!" and cause 13 gives "Disk full!". Texts ending in a colon
// expect the offending value after them, while those with %s or %d need it formatted in. 52403
// takes the file's build number first and the program's second; swapped, the warning would still
// read well but be false.
constexpr plat::res::StringEntry kStrings[] = {
    {51408, "Out of memory! Buy more RAM or close other applications."},

    {51800, "Error:"},
    {51801, "Cannot cast to integer: "},
    {51802, "Unknown unit: "},
    {51803, "Cannot cast to double:"},
    {51804, "Cannot cast to vector: "},
    {51805, "Cannot cast to matrix: "},
    {51806, "Cannot cast to string: "},
    {51807, "Illegal conversion! Cannot convert: "},
    {51808, "Cannot extract from string: "},
    {51809, "Cannot assign unit to string: "},
    {51810, "Array out of bounds!"},
    {51811, "Error! Could not create data object\n\"%s\"!"},
    {51812, "Uknown data type. Cannot create: "},
    {51813, "Operation illegal - incompatible units: "},
    {51814, "Error in GCD mapping file!\nCould not find node "},
    {51815, "Could not find the node named \"%s\" in the data tree!"},
    {51816, "Error! Value already set in variable. Cannot add to this: "},
    {51817, "Error! Cannot decode: "},
    {51818, "Error in file!\nExpected following character: "},
    {51819, "Cannot cast to range: "},
    {51820, "Cannot cast to bounding box: "},
    {51821, "Cannot cast to vector triple: "},
    {51822, "Error! File not found:\n%s,"},
    {51823, "Error in MKR file! Could not find display set."},
    {51824, "Unknown structure of data tree!"},
    {51825, "Could not find mesh file!"},
    {51826, "Could not find RTF file!"},
    {51827, "Data object\n\"%s\"\nhas wrong type!\\Should be %s."},

    {51900, "File not found: "},
    {51901, "Error in file: "},
    {51902, "File error!"},
    {51903, "Bad file path!"},
    {51904, "Too many open files!"},
    {51905, "Access denied!"},
    {51906, "File invalid!"},
    {51907, "Cannot remove directory!"},
    {51908, "Directory full!"},
    {51909, "Could not seek in file!"},
    {51910, "Error in hardware!"},
    {51911, "Sharing violation!"},
    {51912, "File already locked!"},
    {51913, "Disk full!"},
    {51914, "End of file reached!"},

    {52017, "Text Editor"},
    {52081, "Could not locate the following file:\n%s\nParts of report may not work!"},

    {52400, "Streaming error - unknown format!"},
    {52401, "Unknown version number %d found!"},
    {52402, "Streaming error - a text of %d bytes is too long to be stored!"},
    {52403,
     "Warning! The data file was generated using build number %d\nbut the executable is build "
     "number %d!\nThe report or template may not load properly."},
};
}  // namespace

// The length comes from the array itself, so rows can be added without touching this function.
std::span<const plat::res::StringEntry> foundation_strings() { return kStrings; }

}  // namespace resources
