#pragma once
// String ids of report drawing: the placeholders of thumbnail-page titles and keys and of graph
// axes, and the commands of the thumbnail page.

#include <cstdint>

namespace resources::ids {

// Placeholders a page title or key string may start with.
inline constexpr uint32_t kPlaceholderContext = 52118;
inline constexpr uint32_t kPlaceholderCycleNumber = 52119;
inline constexpr uint32_t kPlaceholderFilename = 52120;
inline constexpr uint32_t kPlaceholderFileDescription = 52121;
inline constexpr uint32_t kPlaceholderDataField = 52122;
inline constexpr uint32_t kPlaceholderEmpty = 52123;

// Placeholders of a graph's axis strings.
inline constexpr uint32_t kAxisEmpty = 52132;
inline constexpr uint32_t kAxisPositiveDescriptor = 52133;
inline constexpr uint32_t kAxisNegativeDescriptor = 52134;
inline constexpr uint32_t kAxisUnit = 52135;
inline constexpr uint32_t kAxisUnitSymbol = 52136;
inline constexpr uint32_t kAxisUnitSymbolAndNumbers = 52146;

// The focus rectangle's menu item.
inline constexpr uint32_t kFocusZoom = 52307;

// A graph pane's menu items.
inline constexpr uint32_t kCommandRestoreLayout = 33263;
inline constexpr uint32_t kCommandShowTemporalParams = 33282;
inline constexpr uint32_t kCommandAddParameter = 33283;
inline constexpr uint32_t kCommandDisplayUnits = 33285;

// Commands of the thumbnail page (prompt, line break, menu text).
inline constexpr uint32_t kCommandThumbnailLayout = 33172;
inline constexpr uint32_t kCommandPageTitle = 33238;
inline constexpr uint32_t kCommandKey = 33239;

}  // namespace resources::ids
