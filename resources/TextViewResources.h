#pragma once
// The rich-text views' strings, the places of their view menus in menu 205 (the "&Text View"
// pop-up at 3 and the "Read-Only Text" pop-up at 5, which the main frame shows while such a view
// has the focus) and the presentation dialog (179 "Edit Presentation").

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"
#include "platform/res/MenuTemplate.h"
#include "platform/res/ResourceModule.h"
#include "resources/ViewMenus.h"

namespace resources {

namespace ids {
// Menus.
inline constexpr int32_t kTextViewMenuIndex = 3;
inline constexpr int32_t kReadOnlyTextMenuIndex = 5;
inline constexpr uint32_t kContextMenus = 141;
inline constexpr int32_t kTextContextMenuIndex = 2;
inline constexpr int32_t kLinkContextMenuIndex = 6;

// The presentation dialog and its controls.
inline constexpr uint32_t kDialogPresentation = 179;
inline constexpr int32_t kPresentationList = 1095;
inline constexpr int32_t kPresentationMoving = 1098;
inline constexpr int32_t kPresentationDelete = 1099;
inline constexpr int32_t kPresentationMove = 1100;
inline constexpr int32_t kPresentationInsert = 1101;
inline constexpr int32_t kPresentationStart = 1166;

// Texts of the text views.
inline constexpr uint32_t kCursorInsideLink = 51439;
inline constexpr uint32_t kLinkInSelection = 51440;
inline constexpr uint32_t kSelectionSplitsLink = 51442;
inline constexpr uint32_t kNoDocumentForStream = 51461;
inline constexpr uint32_t kTextFaceName = 52006;
inline constexpr uint32_t kTextWriteFailed = 52075;
inline constexpr uint32_t kTextPaneModified = 52097;
inline constexpr uint32_t kUpdatingHyperlinks = 52510;
inline constexpr uint32_t kSearchFailed = 52540;
inline constexpr uint32_t kReplacedOccurrences = 52541;
inline constexpr uint32_t kApplyToAllGraphs = 52571;
inline constexpr uint32_t kKeywordNotUnique = 52572;
inline constexpr uint32_t kUseKeyword = 52574;
inline constexpr uint32_t kApplyToAllWorkspaces = 52717;

// A text object that does not hold its text used as the source or target of a rich-text view's
// stream.
inline constexpr uint32_t kTextObjectCorrupted = 0xF0C0;
}  // namespace ids

std::span<const plat::res::StringEntry> text_view_strings();
std::span<const plat::res::DialogResource> text_view_dialogs();

}  // namespace resources
