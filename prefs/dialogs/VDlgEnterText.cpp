/*
 * Runs the prompt dialog on a field map keyed by control ids written as decimal text, and copies
 * the edit's value back to m_text only after OK.
 */
#include "prefs/dialogs/VDlgEnterText.h"

#include "platform/prompt/Prompt.h"
#include "resources/strings/ShellStrings.h"

int VDlgEnterText::DoModal() {
  const std::string prompt = std::to_string(resources::ids::kEnterTextPromptControl);
  const std::string edit = std::to_string(resources::ids::kEnterTextEditControl);
  plat::prompt::FieldMap fields{{prompt, m_prompt}, {edit, m_text}};
  const int result = plat::prompt::run_dialog(template_id_, &fields, m_caption);
  if (result == plat::prompt::kDialogOk) m_text = fields.get(edit).value_or(m_text);
  return result;
}
