/*
 * Shows a log text and writes it to a file the user picks. The text is converted for display when
 * the dialog opens, while Save writes the stored text with its line ends untouched. Save can also
 * be called directly, and a successful one changes the name offered next time.
 */
#include "fileio/VDlgLogResult.h"

#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AtomicFile.h"
#include "platform/ui/Window.h"
#include "resources/OfficeExportResources.h"

namespace ids = resources::ids;

VDlgLogResult::VDlgLogResult(std::string log, std::string folder, std::string file_name,
                             plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent),
      log_(std::move(log)),
      folder_(std::move(folder)),
      file_name_(std::move(file_name)) {}

bool VDlgLogResult::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  // The box shows its lines as the log has them, with CR LF line ends.
  std::string shown;
  for (size_t i = 0; i < log_.size(); ++i) {
    // A CR is added only before a bare LF, so existing pairs are not doubled: "a\nb\r\nc" becomes
    // "a\r\nb\r\nc".
    if (log_[i] == '\n' && (i == 0 || log_[i - 1] != '\r')) shown += '\r';
    shown += log_[i];
  }
  plat::ui::set_window_text(item(ids::kLogText), shown);
  return true;
}

bool VDlgLogResult::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (id != static_cast<uint32_t>(ids::kLogSave))
    return plat::dlg::Dialog::on_command(id, code, control);
  Save();
  return true;
}

bool VDlgLogResult::Save() {
  plat::prompt::FileRequest request;
  request.save = true;
  request.filter = plat::res::load_string(ids::kLogFileFilter);
  request.default_extension = "log";
  request.initial_folder = folder_;
  request.initial_name = file_name_;
  request.flags = plat::prompt::kFileHideReadOnly | plat::prompt::kFileOverwritePrompt;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  // Cancelling is not an error, so it returns false without a message, unlike a failed write.
  if (!answer.confirmed || answer.path().empty()) return false;
  if (!plat::store::replace_file_contents(answer.path(), log_)) {
    plat::prompt::message_box(plat::res::format_string(ids::kLogSaveFailed, {answer.path()}),
                              plat::prompt::kOk, plat::prompt::kIconWarning);
    return false;
  }
  // Reached only after a successful write, so a cancelled or failed save keeps the earlier name.
  file_name_ = answer.path();
  return true;
}
