/*
 * Lends the text to a modal dialog through a field map keyed by the edit's id.
 */
#include "tessark/VEnterText.h"

#include <string_view>

#include "platform/prompt/Prompt.h"
#include "resources/control/ControlDialogs.h"

namespace ids = resources::control_ids;

int VEnterText::DoModal() {
  const std::string edit = std::to_string(ids::kEnterTextEdit);
  plat::prompt::FieldMap fields{{edit, m_text}};
  // The window title is the caption given (OnInitDialog).
  const int result = plat::prompt::run_dialog(ids::kDialogEnterText, &fields, m_caption);
  // Any result but OK leaves m_text unchanged, as does a missing field.
  if (result == plat::prompt::kDialogOk) m_text = fields.get(edit).value_or(m_text);
  return result;
}
