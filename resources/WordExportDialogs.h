#pragma once
// The dialog templates of the Word export options of hyperlinks (232) and text fields (286),
// with the ids of their controls.

#include <cstdint>
#include <span>

#include "platform/res/DialogTemplate.h"

namespace resources {

namespace ids {
inline constexpr uint32_t kDialogHyperlinkExportOptions = 232;
inline constexpr uint32_t kDialogTextFieldExportOptions = 286;
inline constexpr int32_t kGraphHeightControl = 1256;
inline constexpr int32_t kGraphWidthControl = 1257;
inline constexpr int32_t kWorkspaceWidthControl = 1258;
inline constexpr int32_t kCaptionControl = 1259;
inline constexpr int32_t kEraseOnExportControl = 1260;
inline constexpr int32_t kPageBreakBeforeControl = 1261;
inline constexpr int32_t kExportToWordControl = 1262;
inline constexpr int32_t kWorkspaceHeightControl = 1263;
inline constexpr int32_t kMovieWidthControl = 1264;
inline constexpr int32_t kMovieHeightControl = 1265;
inline constexpr int32_t kExportLocationControl = 1306;
inline constexpr int32_t kSizePerGraphControl = 1310;
inline constexpr int32_t kAllGraphsControl = 1313;
inline constexpr int32_t kAllWorkspacesControl = 1314;
inline constexpr int32_t kAllMoviesControl = 1315;
}  // namespace ids

std::span<const plat::res::DialogResource> word_export_dialogs();

}  // namespace resources
