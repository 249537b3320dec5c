#pragma once
// Dialog templates of the data-management control, by the ids its code asks for.

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"

namespace resources {

std::span<const plat::res::DialogResource> control_dialogs();

}  // namespace resources

namespace resources::control_ids {

// The property page: an empty child page.
inline constexpr uint32_t kDialogPropPage = 6;

// "Enter text": one multi-line edit with OK and Cancel.
inline constexpr uint32_t kDialogEnterText = 152;
inline constexpr uint32_t kEnterTextEdit = 1026;

// "About Tessark Control".
inline constexpr uint32_t kDialogAbout = 1;
inline constexpr int32_t kAboutVersion = 584;
inline constexpr int32_t kAboutBuild = 585;
inline constexpr int32_t kAboutNotice = 586;

// The database dialogs: "Open Database", "New Database", "Archive" and the zip comment.
inline constexpr uint32_t kDialogOpenDatabase = 19;
inline constexpr uint32_t kDialogNewDatabase = 20;
inline constexpr uint32_t kDialogArchive = 24;
inline constexpr uint32_t kDialogZipComment = 46;
inline constexpr int32_t kNewDatabaseButton = 3;
inline constexpr int32_t kBrowseButton = 508;
inline constexpr int32_t kDatabaseList = 509;
inline constexpr int32_t kRemoveDatabaseButton = 510;
inline constexpr int32_t kDatabaseLocation = 511;
inline constexpr int32_t kTemplateList = 514;
inline constexpr int32_t kDatabaseName = 515;
inline constexpr int32_t kDescription = 516;
inline constexpr int32_t kArchiveDestination = 526;
inline constexpr int32_t kArchiveCaptionLine = 528;
inline constexpr int32_t kLeaveSubnodes = 529;
inline constexpr int32_t kRemoveDataFiles = 530;
inline constexpr int32_t kIgnoreAvi = 582;
inline constexpr int32_t kZipComment = 583;

// The search: its criteria page, its results page and its progress window.
inline constexpr uint32_t kDialogSearch = 25;
inline constexpr uint32_t kDialogResults = 26;
inline constexpr uint32_t kDialogProgress = 28;
inline constexpr int32_t kSearchName = 515;
inline constexpr int32_t kSearchCounter = 524;
inline constexpr int32_t kSearchNodeType = 531;
inline constexpr int32_t kFieldList = 532;
inline constexpr int32_t kLowValue = 533;
inline constexpr int32_t kHighValue = 534;
inline constexpr int32_t kContainingText = 535;
inline constexpr int32_t kScopeWhole = 536;
inline constexpr int32_t kScopeSubtree = 537;
inline constexpr int32_t kFieldBetween = 538;
inline constexpr int32_t kFieldText = 539;
inline constexpr int32_t kResultList = 541;
inline constexpr int32_t kScopeResults = 542;
inline constexpr int32_t kFieldNone = 547;
inline constexpr int32_t kMatchCase = 555;
inline constexpr int32_t kContinueSearch = 556;

// The protocol dialogs.
inline constexpr uint32_t kDialogSelectProtocol = 36;
inline constexpr uint32_t kDialogProtocolSelection = 37;
inline constexpr uint32_t kDialogProceedProtocol = 41;
inline constexpr int32_t kProtocolList = 561;
inline constexpr int32_t kExitProtocol = 567;
inline constexpr int32_t kProtocolSteps = 569;
inline constexpr int32_t kChooseStep = 571;
inline constexpr int32_t kNextStep = 572;
inline constexpr int32_t kCompletedStep = 573;
inline constexpr int32_t kValueLabel = 575;
inline constexpr int32_t kValueChoice = 576;
inline constexpr int32_t kStepPage = 581;

}  // namespace resources::control_ids
