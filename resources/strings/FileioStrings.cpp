/*
 * Supplies the texts of file import and Office export: file type names, progress and error
 * messages, and the questions asked when a file has changed. Some rows are keyed by plain numbers
 * and others by the header's constants; for the plain ones, the header and this table have to be
 * changed together. The texts expect their details in three ways: appended after a closing colon,
 * through %s and %d in order, or through %1 in the MKR messages. A caller has to use the way its
 * text was written for.
 */
#include "resources/strings/FileioStrings.h"

#include "resources/strings/StringTables.h"

namespace resources {

namespace {
// Some rows are parts of others. A kC3DSection reason fills the second %s of
// kC3DParameterSectionRefused, so it starts in lower case and has no full stop.
// kImportMergedCameBack has no line break before its %s, so the list must bring its own;
// kReimportLostContent supplies one. kC3DAnalogRateCorrected takes text, integer, text, text: 10
// samples in each frame at 100 Hz give 1000 Hz. The wording of kImportNotImportedLine also closes
// several longer messages, so keep them identical. The 199 in kMKRLineTooLong is fixed text and
// must follow the reader's limit.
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
    {ids::kImportNotImportedLine, "The trial is not imported."},
    {ids::kReimportKeepsData, "The trial keeps the data it had."},
    {52550, "Cannot import data file - no active report."},
    {52561, "Could not match field %s, Tessark value is %s, template value %s\n"},
    {52562, "\nPlaceholder match operation failed!\nThe file will be added to the end."},
    {52563,
     "The file names %d force plates but describes only %d of them.\nThe others are not "
     "imported."},
    {2020, "MKR line contained an invalid segment name:\n%1"},
    {2021, "MKR line contained an unrecognized marker label:\n%1"},
    {2022, "MKR line contained an unrecognized segment name:\n%1"},
    {2023, "At least two marker labels are required in this MKR link line:\n%1"},
    {2024, "At least two segment names are required in this MKR link line:\n%1"},
    {2025, "At least one marker label is required in this MKR segment definition line:\n%1"},
    {2026, "MKR line contained an invalid marker set name:\n%1"},
    {2027,
     "This MKR line could not be recognized:\n%1\n\n It may contain labels or segments that have "
     "not been defined."},
    {ids::kMKRLineTooLong,
     "MKR line is longer than 199 characters:\n%1\n\nThe marker set file is not read."},
    {2050, "No error"},
    {2051, "Bad data stream - missing data?"},
    {2052, "Incorrect file type"},
    {2053, "Unknown version number"},
    {2054, "Incorrect camera identifier"},
    {2055, "Unable to read data structure"},
    {2056, "Out of memory"},
    {52546, "No Subject Node selected!\nPlease highlight one in the data bar."},
    {ids::kImportBesideTrialFailed,
     "The trial %s names files that could not be imported with it:\n%s"},
    {ids::kImportDataSectionFailed,
     "The data of the trial %s could not be read; the trial is not imported."},
    {ids::kReimportEventsEdited,
     "The gait events of the trial %s in the report differ from those of its file.\n"
     "Keep the events of the report? (No takes the events of the file.)"},
    {ids::kReimportLostContent,
     "The trial %s was read again from its changed file. These are no longer in the "
     "report:\n%s"},
    {ids::kImportMergedAgain,
     "The trial %s was merged with its file %s again: the file's data took the place of the "
     "trial's data of the same names."},
    {ids::kImportMergedCameBack,
     "These came back from the file, which the trial no longer held:%s"},
    {ids::kGCDNothingMapped,
     "No variable of the trial %s could be read through the GCD mapping file %s.\n"
     "The trial is not imported."},
    {ids::kSaveDataFailed, "The data could not be written to %s.\nThe node keeps its name."},
    {ids::kC3DReadWithCorrections, "The trial %s was read with these corrections:\n%s"},
    {ids::kC3DPointCountCorrected,
     "POINT:USED names %d points, but the frames hold %d: %d points were read."},
    {ids::kC3DAnalogRateCorrected,
     "ANALOG:RATE says %s Hz, but the frames hold %d analogue samples each at %s Hz: the "
     "analogue rate of %s Hz was used."},
    {ids::kC3DParameterSectionRefused,
     "The parameter section of the trial %s cannot be read: %s.\nThe trial is not imported."},
    {ids::kC3DSectionBadFile,
     "the file is too short, a key byte is wrong or the processor type is unknown"},
    {ids::kC3DSectionBadRecord, "a record is cut short or malformed"},
    {ids::kC3DSectionNoMemory, "there is not enough memory for a record"},
    {ids::kC3DDataCutShort,
     "The file of the trial %s is cut short: it holds %d whole frames of the %d it names.\n"
     "The trial is not imported."},
};
}  // namespace

// Returns a view of the table, not a copy; the array lives as long as the program, so the caller
// may keep the span.
std::span<const plat::res::StringEntry> fileio_strings() { return kStrings; }

}  // namespace resources
