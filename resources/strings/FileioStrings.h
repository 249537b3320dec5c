#pragma once
// String ids of file import and Office export.

#include <cstdint>

namespace resources::ids {

inline constexpr uint32_t kExcelCannotOpenTemplate = 51426;
inline constexpr uint32_t kExcelSheetNotFound = 51427;
inline constexpr uint32_t kExcelParameterNotFound = 51428;
inline constexpr uint32_t kExcelCannotWriteData = 51429;

// Importers and the file manager.
inline constexpr uint32_t kGCDMapperUnmappable = 51400;
inline constexpr uint32_t kImportIncompatibleFile = 51423;
inline constexpr uint32_t kFilterMesh = 51700;
inline constexpr uint32_t kFilterMovie = 51701;
inline constexpr uint32_t kImportFileTitle = 51702;
inline constexpr uint32_t kFilterRichText = 51703;
inline constexpr uint32_t kFilterMarkerSet = 51705;
inline constexpr uint32_t kFilterAllFiles = 51706;
inline constexpr uint32_t kFilterC3D = 51707;
inline constexpr uint32_t kFilterGCD = 51708;
inline constexpr uint32_t kFilterExternalData = 51711;
inline constexpr uint32_t kFilterMultimedia = 51712;
inline constexpr uint32_t kFilterAviMovie = 51714;
inline constexpr uint32_t kImportProgress = 52005;
inline constexpr uint32_t kC3DForcePlateName = 52200;
inline constexpr uint32_t kC3DUnlabelled = 52201;
inline constexpr uint32_t kImportFileModified = 52535;
inline constexpr uint32_t kImportNoActiveReport = 52550;
inline constexpr uint32_t kImportFieldMismatch = 52561;
inline constexpr uint32_t kImportPlaceholderMatchFailed = 52562;
// A C3D file whose FORCE_PLATFORM:USED counts more plates than the file describes.
inline constexpr uint32_t kC3DPlatesNotDescribed = 52563;
// The dialog that chooses the placeholder an imported trial fills.
inline constexpr uint32_t kDialogDataDestination = 207;
inline constexpr int32_t kDataDestinationList = 1178;

// MKR marker-set files: the grammar messages (%1 is the line number and the line), the status
// texts of the header check, and the import's request for a subject.
inline constexpr uint32_t kMKRBadSegmentName = 2020;
inline constexpr uint32_t kMKRUnknownLabel = 2021;
inline constexpr uint32_t kMKRUnknownSegment = 2022;
inline constexpr uint32_t kMKRLinkNeedsLabels = 2023;
inline constexpr uint32_t kMKRLinkNeedsSegments = 2024;
inline constexpr uint32_t kMKRSegmentNeedsLabel = 2025;
inline constexpr uint32_t kMKRBadSetName = 2026;
inline constexpr uint32_t kMKRLineNotRecognised = 2027;
// A line longer than a marker-set file's lines may be (%1 as above, the line's start).
inline constexpr uint32_t kMKRLineTooLong = 53690;
inline constexpr uint32_t kQuelmStatusNoError = 2050;
inline constexpr uint32_t kMKRNoSubjectSelected = 52546;
// Files beside a trial that could not be imported with it.
inline constexpr uint32_t kImportBesideTrialFailed = 53113;
// A trial whose data section could not be read.
inline constexpr uint32_t kImportDataSectionFailed = 53114;
// The last line of a refused import's message, and what a refused reload says in its place.
inline constexpr uint32_t kImportNotImportedLine = 53692;
inline constexpr uint32_t kReimportKeepsData = 53693;
// A trial read again from its changed file no longer holds these (the trial, the list).
inline constexpr uint32_t kReimportLostContent = 53116;
// The gait events of a trial read again from its file differ from those the report held (the
// trial): whether the report's events stay.
inline constexpr uint32_t kReimportEventsEdited = 53117;
// A trial imported again into the trial of its name (the trial, the file), and what the file
// brought back that the trial no longer held (the list, one a line).
inline constexpr uint32_t kImportMergedAgain = 53782;
inline constexpr uint32_t kImportMergedCameBack = 53783;
// A gait cycle file of which no variable could be read through the mapping file (the trial, the
// mapping file).
inline constexpr uint32_t kGCDNothingMapped = 53740;
// Save Data could not write the external data file.
inline constexpr uint32_t kSaveDataFailed = 53115;
// A C3D trial read with corrections (the list of them, one line each), and the corrections.
inline constexpr uint32_t kC3DReadWithCorrections = 53680;
inline constexpr uint32_t kC3DPointCountCorrected = 53681;
inline constexpr uint32_t kC3DAnalogRateCorrected = 53682;
// A C3D trial whose parameter section cannot be read, with the reason.
inline constexpr uint32_t kC3DParameterSectionRefused = 53683;
inline constexpr uint32_t kC3DSectionBadFile = 53684;
inline constexpr uint32_t kC3DSectionBadRecord = 53685;
inline constexpr uint32_t kC3DSectionNoMemory = 53686;
// A C3D trial whose file ends before its last frame (the trial, the whole frames it holds, the
// frames it names).
inline constexpr uint32_t kC3DDataCutShort = 53687;

}  // namespace resources::ids
