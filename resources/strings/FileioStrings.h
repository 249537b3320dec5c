#pragma once
// String ids of file import and Office export.

#include <cstdint>

namespace resources::ids {

inline constexpr uint32_t kExcelCannotOpenTemplate = 51426;
inline constexpr uint32_t kExcelSheetNotFound = 51427;
inline constexpr uint32_t kExcelParameterNotFound = 51428;
inline constexpr uint32_t kExcelCannotWriteData = 51429;

}  // namespace resources::ids
