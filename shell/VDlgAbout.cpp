/*
 * Fills the About dialog's text controls when it opens and leads two of its buttons to further
 * About boxes. on_init_dialog fetches the version texts in one call, then writes each into its
 * control, with the version and build lines put together from a string resource and a value.
 * on_command handles the two clicks and leaves the rest to the base dialog.
 */
#include "shell/VDlgAbout.h"

#include <string>

#include "datamodel/IDataManagementControl.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Window.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgAboutXerces.h"
#include "shell/VDlgSplashScreen.h"

// The control is looked up at each call; a null answer makes this do nothing.
void ShowDataManagementAbout() {
  if (IDataManagementControl* control = IDataManagementControl::Get()) control->ShowAboutBox();
}

VDlgAbout::VDlgAbout(plat::Handle parent) : plat::dlg::Dialog(kTemplateId, parent) {}

bool VDlgAbout::on_init_dialog() {
  // The base set-up runs before the texts are written, and its answer is handed back unchanged as
  // this method's own.
  const bool focus = plat::dlg::Dialog::on_init_dialog();
  namespace ids = resources::ids;
  std::string description, product, company, legal, file_version, product_version;
  GetModuleVersionInfo(description, product, company, legal, file_version, product_version);
  const auto set = [this](int32_t id, const std::string& text) {
    plat::ui::set_window_text(item(id), text);
  };
  set(kFileDescriptionControl, description);
  set(kProductNameControl, product);
  set(kCompanyControl, company);
  set(kLegalControl, legal);
  set(kVersionControl,
      plat::res::format_message(
          "%s %s", {plat::res::load_string(ids::kShellVersion), GetReleaseVersionText()}));
  set(kBuildControl,
      plat::res::format_message("%s %u", {plat::res::load_string(ids::kShellRevision),
                                          static_cast<uint32_t>(VDlgSplashScreen::kBuildNumber)}));
  set(kGraphicsControl, plat::res::load_string(ids::kShellUsesDirect3D));
  return focus;
}

bool VDlgAbout::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (code == plat::ctl::bn::kClicked && static_cast<int32_t>(id) == kTessarkAboutButton) {
    ShowDataManagementAbout();
    return true;
  }
  if (code == plat::ctl::bn::kClicked && static_cast<int32_t>(id) == kParserAboutButton) {
    // The temporary dialog object lives until do_modal returns, with this dialog as its parent.
    VDlgAboutXerces(handle()).do_modal();
    return true;
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}
