/*
 * Runs the two archive dialogs: one for archiving a subtree to a folder, one for exporting to a
 * zip file. Both carry their values to and from the template as text fields named by control id,
 * with "1" and "0" for the boxes. The folder dialog is shown in a loop, since browsing or a
 * missing destination brings it back, while the zip export asks for a file name first and for its
 * options second.
 */
#include "tessark/VDlgArchive.h"

#include "platform/ctl/ControlMessages.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/store/AppProfile.h"
#include "platform/ui/MessageQueue.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VControlDialog.h"
#include "tessark/VTessarkPreferences.h"

namespace {

namespace ids = resources::control_ids;

// These texts are the names under which the choices are stored, so changing one loses the saved
// setting. "Delete Subtree" holds removeDataFiles.
constexpr const char* kSection = "Archive Settings";
constexpr const char* kLeaveSubnodes = "Leave Subnodes";
constexpr const char* kDeleteSubtree = "Delete Subtree";

const char* Box(bool ticked) { return ticked ? "1" : "0"; }

}  // namespace

void VDlgArchive::Normalise(bool leave_subnodes, bool& remove_data) {
  // Only ever turns removal on: with subnodes not left, false becomes true; with subnodes left,
  // either value stays.
  if (!leave_subnodes) remove_data = true;
}

int VDlgArchive::DoModal() {
  plat::store::AppProfile& profile = VTessarkPreferences::Profile();
  leaveSubnodes = profile.get_int(kSection, kLeaveSubnodes, 0) != 0;
  removeDataFiles = profile.get_int(kSection, kDeleteSubtree, 1) != 0;
  // A stored pair may break the rule: 0 and 0 is shown as 0 and 1.
  Normalise(leaveSubnodes, removeDataFiles);
  for (;;) {
    plat::prompt::FieldMap fields{{"528", caption},
                                  {"526", destination},
                                  {"529", Box(leaveSubnodes)},
                                  {"530", Box(removeDataFiles)}};
    // The data files can only be kept while the subnodes stay: a click on either box that
    // leaves "Leave subnodes in tree" clear ticks "Remove all data files" again.
    const auto keep_rule = [](plat::dlg::Dialog& dialog, int32_t, int32_t) {
      // Reads the box itself instead of the passed id and state, so one rule serves clicks on
      // either box.
      const plat::Handle leave = dialog.item(kLeaveSubnodesBox);
      if (plat::ui::send_message(leave, plat::ctl::bm::kGetCheck, 0, 0) != plat::ctl::kChecked)
        plat::ui::send_message(dialog.item(kRemoveDataBox), plat::ctl::bm::kSetCheck,
                               plat::ctl::kChecked, 0);
    };
    const int result = tessark::RunControlDialog(kDialogId, fields, {}, keep_rule);
    // Copied back before the result is looked at, so the next pass shows what was typed. After
    // Browse and then Cancel the members keep those values, so callers must go by the return
    // value.
    destination = fields.get("526").value_or("");
    leaveSubnodes = fields.get("529").value_or("0") == "1";
    removeDataFiles = fields.get("530").value_or("1") == "1";
    Normalise(leaveSubnodes, removeDataFiles);
    if (result == kBrowse) {
      plat::prompt::FolderRequest request;
      request.prompt = plat::res::load_string(ids::kArchiveDestinationTitle);
      // The chooser's title says what it asks for (the prompt without its closing colon).
      request.caption = request.prompt.substr(0, request.prompt.find_last_not_of(": ") + 1);
      if (const std::optional<std::string> folder = plat::prompt::choose_folder(request))
        destination = *folder;
      continue;
    }
    if (result != plat::prompt::kDialogOk) return plat::prompt::kDialogCancel;
    // Archive does nothing while there is no destination.
    if (destination.empty()) continue;
    // Saved only on OK with a destination, and after Normalise, so the stored pair keeps the rule.
    profile.write_int(kSection, kLeaveSubnodes, leaveSubnodes ? 1 : 0);
    profile.write_int(kSection, kDeleteSubtree, removeDataFiles ? 1 : 0);
    return result;
  }
}

int CSaveArchiveDlg::DoModal() {
  plat::prompt::FileRequest request;
  request.save = true;
  request.default_extension = "zip";
  request.initial_name = initialName;
  request.filter = "*.zip|*.zip||";
  request.flags = plat::prompt::kFileHideReadOnly | plat::prompt::kFileOverwritePrompt |
                  plat::prompt::kFileExplorer;
  const plat::prompt::FileAnswer answer = plat::prompt::choose_file(request);
  if (!answer.confirmed || answer.path().empty()) return plat::prompt::kDialogCancel;
  // Set before the options are asked, so path has changed even if the second dialog is cancelled.
  path = answer.path();
  plat::prompt::FieldMap fields{{"583", comment}, {"582", ignoreAvi ? "1" : "0"}};
  if (tessark::RunControlDialog(kTemplateId, fields) != plat::prompt::kDialogOk)
    return plat::prompt::kDialogCancel;
  comment = fields.get("583").value_or("");
  ignoreAvi = fields.get("582").value_or("1") == "1";
  return plat::prompt::kDialogOk;
}
