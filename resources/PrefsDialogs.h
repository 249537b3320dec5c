#pragma once
// The dialog templates of the preferences: the four pages of the "Preferences" sheet (System
// 166, Workspace 172, Text & Graphs 176, Average Within Trial 291), the right-aligned "Enter
// text" (208), "Variable Ranges" (173), "Variable Properties" (174), "Axis Properties" (175),
// "Normalization Properties" (238), "Normalization Entry" (239), "Parameter Setup" (249), "Gait
// Cycle Parameter Generation Options" (180), "Average Within Trial" (290) and "Add Tree Node"
// (229).
//
// On the pages a control's id is the key id of the preference item it shows.

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"

namespace resources {

namespace ids {
inline constexpr uint32_t kDialogPrefsSystem = 166;
inline constexpr uint32_t kDialogPrefsWorkspace = 172;
inline constexpr uint32_t kDialogPrefsTextGraphs = 176;
inline constexpr uint32_t kDialogPrefsAveraging = 291;
inline constexpr uint32_t kDialogEnterTextRight = 208;
inline constexpr uint32_t kDialogVariableRanges = 173;
inline constexpr uint32_t kDialogVariableProperties = 174;
inline constexpr uint32_t kDialogAxisProperties = 175;
inline constexpr uint32_t kDialogNormalisationProperties = 238;
inline constexpr uint32_t kDialogNormalisationEntry = 239;
inline constexpr uint32_t kDialogParameterSetup = 249;
inline constexpr uint32_t kDialogTemporalOptions = 180;
inline constexpr uint32_t kDialogAverageWithinTrial = 290;
inline constexpr uint32_t kDialogAddTreeNode = 229;
}  // namespace ids

std::span<const plat::res::DialogResource> prefs_dialogs();

}  // namespace resources
