/*
 * Fills the parser's About box from string resources as it opens, adding the parser's version to
 * one of them.
 */
#include "shell/VDlgAboutXerces.h"

#include <xercesc/util/XercesVersion.hpp>

#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Window.h"
#include "resources/strings/ShellStrings.h"

VDlgAboutXerces::VDlgAboutXerces(plat::Handle parent) : plat::dlg::Dialog(kTemplateId, parent) {}

// The macro comes from the parser's headers, so the text is fixed when this code is compiled.
std::string VDlgAboutXerces::ParserVersion() { return XERCES_FULLVERSIONDOT; }

bool VDlgAboutXerces::on_init_dialog() {
  const bool focus = plat::dlg::Dialog::on_init_dialog();
  namespace ids = resources::ids;
  plat::ui::set_window_text(item(kNameControl), plat::res::load_string(ids::kShellParserName));
  plat::ui::set_window_text(item(kNoticeControl),
                            plat::res::load_string(ids::kShellParserLegalNotice));
  // Here the resource is itself the format string, with the version as its one argument.
  plat::ui::set_window_text(
      item(kVersionControl),
      plat::res::format_message(plat::res::load_string(ids::kShellParserVersion),
                                {ParserVersion()}));
  return focus;
}
