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

}  // namespace resources::ids
