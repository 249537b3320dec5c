/*
 * Rewrites the caller's error text in place, then hands it to the modal dialog as its one field.
 */
#include "subjectmodel/VDlgParseLog.h"

#include "platform/prompt/Prompt.h"
#include "resources/strings/SubjectModelStrings.h"

namespace ids = resources::ids;

std::string VDlgParseLog::WithBoxLineBreaks(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      shown += "\r\r\n";
    } else {
      shown += c;
    }
  }
  return shown;
}

int VDlgParseLog::DoModal() {
  // Every call converts again, so show a given text once.
  log_ = WithBoxLineBreaks(log_);
  plat::prompt::FieldMap fields{{std::to_string(ids::kParseLogText), log_}};
  return plat::prompt::run_dialog(ids::kDialogParseLog, &fields);
}
