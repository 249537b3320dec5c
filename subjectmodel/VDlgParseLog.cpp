#include "subjectmodel/VDlgParseLog.h"

#include "platform/prompt/Prompt.h"
#include "resources/strings/SubjectModelStrings.h"

namespace ids = resources::ids;

int VDlgParseLog::DoModal() {
  std::string shown;
  shown.reserve(log_.size());
  for (char c : log_) {
    if (c == '\n') {
      shown += "\r\r\n";
    } else {
      shown += c;
    }
  }
  log_ = shown;
  plat::prompt::FieldMap fields{{std::to_string(ids::kParseLogText), log_}};
  return plat::prompt::run_dialog(ids::kDialogParseLog, &fields);
}
