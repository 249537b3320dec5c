/*
 * Runs a modal dialog seeded with m_text, keyed by the control's id written as decimal text.
 */
#include "views/VHyperlinkCreate.h"

#include "platform/prompt/Prompt.h"
#include "resources/ViewDialogs.h"

int VHyperlinkCreate::DoModal() {
  const std::string edit = std::to_string(resources::ids::kNewHyperlinkTextControl);
  plat::prompt::FieldMap fields{{edit, m_text}};
  const int result = plat::prompt::run_dialog(resources::ids::kDialogNewHyperlink, &fields);
  // A field missing from the map leaves m_text as it was.
  if (result == plat::prompt::kDialogOk) m_text = fields.get(edit).value_or(m_text);
  return result;
}
