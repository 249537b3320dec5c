#pragma once
// String ids of the data-management control's own table. The control loads its user texts and
// also the section and key names of its definition, root and node files from it by number.

#include <cstdint>
#include <span>

#include "platform/res/ResourceModule.h"

namespace resources {

std::span<const plat::res::StringEntry> control_strings();

}  // namespace resources

namespace resources::control_ids {

// The module's classes.
inline constexpr uint32_t kControlTypeName = 1000;
inline constexpr uint32_t kPropPageTypeName = 1001;
inline constexpr uint32_t kPropPageCaption = 1002;

// Control preferences (registry values).
inline constexpr uint32_t kLastTniPath = 1004;
inline constexpr uint32_t kNodePathFormat = 1042;
inline constexpr uint32_t kFenwrightIniFile = 1149;

// Keys of the hierarchy definition file.
inline constexpr uint32_t kKeyType = 1014;
inline constexpr uint32_t kKeyDescription = 1015;
inline constexpr uint32_t kKeyImageIndex = 1016;
inline constexpr uint32_t kKeyChildNodes = 1018;
inline constexpr uint32_t kKeyHasFolder = 1019;
inline constexpr uint32_t kUnknownType = 1020;
inline constexpr uint32_t kKeyInformation = 1021;
inline constexpr uint32_t kKeyParent = 1023;
inline constexpr uint32_t kKeyStereotype = 1027;
inline constexpr uint32_t kKeyData = 1030;
inline constexpr uint32_t kKeyFontProperty = 1031;
inline constexpr uint32_t kKeyDbReference = 1040;
inline constexpr uint32_t kKeySortBy = 1043;
inline constexpr uint32_t kKeyStatusDesc = 1046;
inline constexpr uint32_t kKeyLaunch = 1054;
inline constexpr uint32_t kKeyValues = 1060;
inline constexpr uint32_t kKeyCreateSesFile = 1069;
inline constexpr uint32_t kKeyInvalidString = 1075;
inline constexpr uint32_t kKeyLeftValidString = 1076;
inline constexpr uint32_t kKeyRightValidString = 1077;
inline constexpr uint32_t kKeyAutomaticString = 1078;
inline constexpr uint32_t kKeyFileIdentifiers = 1079;
inline constexpr uint32_t kKeyMinimumSizeRefNumber = 1081;
inline constexpr uint32_t kKeyNodeLockOn = 1083;
inline constexpr uint32_t kKeyPositionIndex = 1085;
inline constexpr uint32_t kKeyUseProtocol = 1086;
inline constexpr uint32_t kKeyInfoHeader = 1091;
inline constexpr uint32_t kTrue = 1106;
inline constexpr uint32_t kFalse = 1107;

// Root file keys.
inline constexpr uint32_t kKeyDatalinkPath = 1035;
inline constexpr uint32_t kSectionDatabase = 1036;
inline constexpr uint32_t kKeyDatalink = 1039;
inline constexpr uint32_t kKeyDatalinkObject = 1041;
inline constexpr uint32_t kKeyMapFile = 1052;
inline constexpr uint32_t kKeyProcessId = 1055;
inline constexpr uint32_t kKeyOpenNode = 1056;
inline constexpr uint32_t kKeyTniFile = 1061;

// Node files.
inline constexpr uint32_t kKeyCurrentUser = 1082;
inline constexpr uint32_t kSectionLockInfo = 1084;
inline constexpr uint32_t kSectionNodeInformation = 1207;
inline constexpr uint32_t kSectionChildCount = 1213;

// Messages.
inline constexpr uint32_t kIllegalNodeName = 1102;
inline constexpr uint32_t kNoDefinitionFile = 1120;
inline constexpr uint32_t kCannotOpenInitFile = 1121;
inline constexpr uint32_t kDatalinkFunctionMissing = 1125;
inline constexpr uint32_t kConfirmRemoveDatabase = 1126;
inline constexpr uint32_t kConfirmRemoveDatabaseTitle = 1127;
inline constexpr uint32_t kInitFileReadOnly = 1132;
inline constexpr uint32_t kForcePlateStereotype = 1163;
inline constexpr uint32_t kNameInUse = 1301;
inline constexpr uint32_t kNodeLockedBy = 1324;
inline constexpr uint32_t kRootParseFailed = 1327;
inline constexpr uint32_t kRootFileAccessFailed = 1328;
inline constexpr uint32_t kRootPathNotFound = 1329;
inline constexpr uint32_t kRenameFileFailed = 1411;
// Tree building without a folder to read (the level stays empty).
inline constexpr uint32_t kBuildTreeNoFolder = 1990;
inline constexpr uint32_t kBuildTreeFolderLost = 1991;
// Choosing a root file when the current one cannot be opened.
inline constexpr uint32_t kOpenDatabaseTitle = 1992;
inline constexpr uint32_t kRootFileFilter = 1993;

// The tree in use: moves, renames, marks, deletion, the clipboard and the search.
inline constexpr uint32_t kNodeCannotBeImported = 1066;
inline constexpr uint32_t kNoTemplates = 1129;
inline constexpr uint32_t kEnterNameAndLocation = 1130;
inline constexpr uint32_t kCreateDatabaseFailed = 1131;
inline constexpr uint32_t kConfirmMove = 1133;
inline constexpr uint32_t kNodeFileFilter = 1139;
inline constexpr uint32_t kAllTypes = 1147;
inline constexpr uint32_t kCannotCreateRootFile = 1160;
inline constexpr uint32_t kConfirmPaste = 1161;
inline constexpr uint32_t kTotalMatches = 1164;
inline constexpr uint32_t kDeleteCountLine = 1168;
inline constexpr uint32_t kDeleteWarning = 1169;
inline constexpr uint32_t kDeleteProceed = 1170;
inline constexpr uint32_t kCopyMixedTypes = 1172;
inline constexpr uint32_t kMoveNodeFailed = 1310;
inline constexpr uint32_t kPasteNameClash = 1320;
inline constexpr uint32_t kCalibrationMissing = 1321;
inline constexpr uint32_t kMarkerFileMissing = 1322;
inline constexpr uint32_t kNotRootFile = 1323;
inline constexpr uint32_t kMarkLocked = 1326;
inline constexpr uint32_t kConfirmRenameActive = 1412;
inline constexpr uint32_t kFileAlreadyExists = 1413;
// Node files and data files of a node: status copies and deletion.
inline constexpr uint32_t kConfirmTrashFile = 1166;
inline constexpr uint32_t kTrashFileFailed = 1167;
inline constexpr uint32_t kFileNotOnDisk = 1175;
inline constexpr uint32_t kConfirmTrashFiles = 1176;
inline constexpr uint32_t kConfirmReplaceStatus = 1312;
inline constexpr uint32_t kOperationFailed = 1313;
// A failed file operation, by its cause.
inline constexpr uint32_t kFileNotFound = 1970;
inline constexpr uint32_t kTooManyOpenFiles = 1971;
inline constexpr uint32_t kAccessDenied = 1972;
inline constexpr uint32_t kFileInvalid = 1973;
inline constexpr uint32_t kCannotRemoveDirectory = 1974;
inline constexpr uint32_t kDirectoryFull = 1975;
inline constexpr uint32_t kCannotSeek = 1976;
inline constexpr uint32_t kHardwareError = 1977;
inline constexpr uint32_t kSharingViolation = 1978;
inline constexpr uint32_t kFileLocked = 1979;
inline constexpr uint32_t kDiskFull = 1980;
inline constexpr uint32_t kEndOfFile = 1981;
inline constexpr uint32_t kFileError = 1982;
inline constexpr uint32_t kTrashFailed = 1994;
inline constexpr uint32_t kPasteFailed = 1995;
inline constexpr uint32_t kSourceNotRemoved = 1996;
inline constexpr uint32_t kSearchValueUnreadable = 1997;
inline constexpr uint32_t kOpenDatabaseFolderTitle = 1998;
// The Open Database list's column titles.
inline constexpr uint32_t kDatabaseColumnName = 1960;
inline constexpr uint32_t kDatabaseColumnPath = 1961;
// What Auto Import tells when it imported nothing, or not all it found.
inline constexpr uint32_t kAutoImportNothing = 1962;
inline constexpr uint32_t kAutoImportFailed = 1963;
// A node whose report is open is neither moved nor renamed.
inline constexpr uint32_t kReportOpenInNode = 1964;
// The rename question for an active node other than a trial, with the node's type.
inline constexpr uint32_t kConfirmRenameActiveNode = 1965;
// Archive refused for a node without a folder, naming the node's type and name.
inline constexpr uint32_t kArchiveFolderlessNode = 1966;
// A protocol's step that no program here takes.
inline constexpr uint32_t kProtocolStepNotTaken = 1967;
// The question of a paste after a cut: the nodes are moved, not copied.
inline constexpr uint32_t kConfirmPasteMove = 1930;
// A node file whose bytes are no node file's text, by its path: nothing is written into it.
inline constexpr uint32_t kNodeFileUnreadable = 1931;
// A node that another program renamed or deleted while it was edited here: its type, its name and
// what was entered, which is not saved.
inline constexpr uint32_t kNodeGoneWhileEdited = 1932;
// A node that another program renamed or deleted, by its type and name: nothing is changed.
inline constexpr uint32_t kNodeGone = 1933;
// A cut or copied node that is no longer where it was when the paste comes, by its path.
inline constexpr uint32_t kPasteNodeGone = 1934;

// Archives, protocols, session files and opening nodes in their host programs.
inline constexpr uint32_t kSesFileExists = 1103;
inline constexpr uint32_t kRestoreFolderless = 1140;
inline constexpr uint32_t kRestoreArchiveRootTitle = 1141;
inline constexpr uint32_t kRestoreInvalid = 1142;
inline constexpr uint32_t kRestoreFailed = 1143;
// Restore finds files newer than the archive's copies: how many, the folder, the first one.
inline constexpr uint32_t kRestoreNewerFiles = 1968;
// Restore refused: a folder of the restored tree is a link that leads out of the database.
inline constexpr uint32_t kRestoreThroughLink = 1969;
inline constexpr uint32_t kArchiveCaption = 1208;
inline constexpr uint32_t kArchiveFolderless = 1209;
inline constexpr uint32_t kCannotOpenArchive = 1217;
inline constexpr uint32_t kArchiveFolderExists = 1218;
inline constexpr uint32_t kArchiveCommentTitle = 1219;
inline constexpr uint32_t kProtocolNotCompleted = 1331;
inline constexpr uint32_t kArchiveDestinationTitle = 1950;
inline constexpr uint32_t kZipEntryOutside = 1951;
inline constexpr uint32_t kZipFolderInvalid = 1952;
inline constexpr uint32_t kZipEntryTooLarge = 1953;
inline constexpr uint32_t kZipEntryDamaged = 1954;
inline constexpr uint32_t kZipEntryNotWritten = 1955;
inline constexpr uint32_t kZipVerifyFailed = 1956;
inline constexpr uint32_t kArchiveVerifyFailed = 1957;
inline constexpr uint32_t kHostNotStarted = 1958;
inline constexpr uint32_t kProtocolBadCount = 1959;

}  // namespace resources::control_ids
