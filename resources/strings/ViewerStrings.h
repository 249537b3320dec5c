#pragma once
// Resource ids of the viewer: its document template (menu, accelerators, toolbar and document
// string share the number), the Open Report dialog and the viewer's own messages.

#include <cstdint>

namespace resources::ids {

// The viewer's document template; the authoring program's is 129.
inline constexpr uint32_t kViewerTemplate = 130;

// The Open Report dialog and its list of report titles.
inline constexpr uint32_t kDialogOpenReport = 183;
inline constexpr int32_t kOpenReportList = 1109;

// Told when a report the viewer opens is open in the authoring program at the same time.
inline constexpr uint32_t kViewerReportOpenInAuthor = 52594;

}  // namespace resources::ids
