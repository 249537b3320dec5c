#pragma once
// The dialog templates and texts of the data dialogs of the authoring program: "Average Data"
// (177), "Select field from" (223, the data-management control's discrete-data fields), "Paste
// to New Data Object" (228) and "Add Tessark Rule" (285), with their messages.

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"
#include "platform/res/ResourceModule.h"

namespace resources {

namespace ids {
inline constexpr uint32_t kDialogAverageData = 177;
inline constexpr uint32_t kDialogDiscreteDataField = 223;
inline constexpr uint32_t kDialogNewDataObject = 228;
inline constexpr uint32_t kDialogTessarkRule = 285;

// "Average Data".
inline constexpr uint32_t kAverageNotEnoughData = 51443;
inline constexpr uint32_t kAverageSelectTwoFiles = 51446;
inline constexpr uint32_t kAverageEnterNodeName = 52542;
inline constexpr uint32_t kAverageNameExists = 52543;
inline constexpr uint32_t kAverageNoSelectedNode = 52544;
// The averaging command of the authoring program.
inline constexpr uint32_t kAverageSourcesMissing = 52090;
inline constexpr uint32_t kAverageCannotRemove = 52545;
// The status bar's text while a trial goes into an average.
inline constexpr uint32_t kAverageProgress = 53981;
// The data bar's "Insert Web Page..." prompt.
inline constexpr uint32_t kDataBarEnterWebPage = 33144;
// "Select placeholders": the folders that must be placeholders, the placeholder names and the
// import rules.
inline constexpr uint32_t kPlaceholderMissing = 51434;
inline constexpr uint32_t kPlaceholderEnterValue = 52718;
inline constexpr uint32_t kPlaceholderNameInUse = 52720;
inline constexpr uint32_t kPlaceholderNameEmpty = 52721;
inline constexpr uint32_t kPlaceholderEditField = 52722;
// "Add Tessark Rule".
inline constexpr uint32_t kTessarkRuleIncomplete = 52719;
}  // namespace ids

std::span<const plat::res::DialogResource> data_dialogs();
std::span<const plat::res::StringEntry> data_dialog_strings();

}  // namespace resources
