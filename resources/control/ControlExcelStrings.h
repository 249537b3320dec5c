#pragma once
// The control's texts of exporting the hierarchy to a workbook.

#include <cstdint>
#include <span>

#include "platform/res/ResourceModule.h"

namespace resources {

namespace control_ids {
inline constexpr uint32_t kExcelExportFailed = 2960;
inline constexpr uint32_t kExcelWorkbookFilter = 2961;
inline constexpr uint32_t kExcelExportTitle = 2962;
}  // namespace control_ids

std::span<const plat::res::StringEntry> control_excel_strings();

}  // namespace resources
