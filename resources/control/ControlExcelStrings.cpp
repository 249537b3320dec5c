/*
 * Supplies the texts for exporting to Excel as one constant table, which control_module() adds to
 * the control's module after its main strings.
 */
#include "resources/control/ControlExcelStrings.h"

namespace resources {

namespace {
// The failure text takes one string argument for its %s.
constexpr plat::res::StringEntry kStrings[] = {
    {control_ids::kExcelExportFailed, "ERROR! Export to Excel Failed!\n%s"},
    {control_ids::kExcelWorkbookFilter, "Excel Workbooks (*.xlsx)|*.xlsx||"},
    {control_ids::kExcelExportTitle, "Export To Excel"},
};
}  // namespace

std::span<const plat::res::StringEntry> control_excel_strings() { return kStrings; }

}  // namespace resources
