/*
 * Shows the three export settings of a text field in a modal dialog, as text keyed by control
 * number, and reads them back only after OK, so another result leaves the fields as they were.
 */
#include "fileio/VDlgWordExportOptionsText.h"

#include "platform/prompt/Prompt.h"
#include "resources/WordExportDialogs.h"

namespace {
namespace ids = resources::ids;
std::string ControlField(int32_t control) { return std::to_string(control); }
}  // namespace

int VDlgWordExportOptionsText::DoModal() {
  plat::prompt::FieldMap fields{
      {ControlField(ids::kExportToWordControl), m_export_to_word ? "1" : "0"},
      {ControlField(ids::kEraseOnExportControl), m_erase_on_export ? "1" : "0"},
      {ControlField(ids::kExportLocationControl), m_export_location}};
  const int result = plat::prompt::run_dialog(kTemplateId, &fields);
  if (result != plat::prompt::kDialogOk) return result;
  // A missing entry keeps the flag; text other than exactly "0" sets it.
  if (auto text = fields.get(ControlField(ids::kExportToWordControl)))
    m_export_to_word = *text != "0";
  if (auto text = fields.get(ControlField(ids::kEraseOnExportControl)))
    m_erase_on_export = *text != "0";
  m_export_location =
      fields.get(ControlField(ids::kExportLocationControl)).value_or(m_export_location);
  return result;
}
