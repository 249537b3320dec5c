#pragma once
// String ids of the report views: the views' display names, the items every view adds to its
// context menu, and the view title prompt. (The text view's name, 52017, is the foundation's
// kTextEditor.)

#include <cstdint>

namespace resources::ids {

// Display names of the views that can be the target of a hyperlink.
inline constexpr uint32_t kMovieViewName = 52014;
inline constexpr uint32_t kWorkspaceViewName = 52015;
inline constexpr uint32_t kGraphViewName = 52016;
inline constexpr uint32_t kHtmlViewName = 52019;
inline constexpr uint32_t kRichEditViewName = 52077;

// Context-menu items and prompts of the views (command ids equal the string ids where shared).
inline constexpr uint32_t kEnterViewTitle = 33163;
inline constexpr uint32_t kLockView = 33216;
inline constexpr uint32_t kCopyToClipboard = 52076;
inline constexpr uint32_t kCreateHyperlink = 52306;

// Descriptions of hyperlinks and text fields.
inline constexpr uint32_t kDataNotPresent = 52567;
inline constexpr uint32_t kDataFilesUsed = 52568;
inline constexpr uint32_t kGlobalLinkFormat = 52917;
inline constexpr uint32_t kSinglePaneLinkFormat = 52918;
inline constexpr uint32_t kTextFieldName = 52927;

// The hyperlink register and naming a link.
inline constexpr uint32_t kReplaceCurrentLink = 52513;
inline constexpr uint32_t kReplaceGlobalLink = 52551;
inline constexpr uint32_t kRemoveUnmappedLink = 52724;
inline constexpr uint32_t kNoLinkFound = 52924;

}  // namespace resources::ids
