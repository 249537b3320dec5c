/*
 * Edits a grid's spacing, mark size and three colours in a modal dialog whose public members are
 * both input and result. on_init_dialog copies the members to the controls and on_ok reads them
 * back, handing each reader the old value as its fallback. Since only on_ok writes the members,
 * Cancel leaves them as the opener set them. In between, clicks and draw requests of the colour
 * buttons are passed on to the colour_button helpers.
 */
#include "views/VDlgPropertiesGrid.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/prompt/Requests.h"
#include "platform/ui/Window.h"
#include "resources/GraphPageDialogs.h"
#include "views/VColourButtonControl.h"

namespace {

// A number typed by a person; the fallback when the text holds none or is not finite.
double BoundedNumber(const std::string& text, double fallback) {
  // A leading number is enough: "12 mm" gives 12, while "abc" leaves end at the start and gives
  // the fallback. NaN fails the comparison with itself, and the limits of 1e10 also turn infinity
  // away.
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !(value == value) || value > 1e10 || value < -1e10) return fallback;
  return value;
}

// Clicks and draw requests both go through this test, so a further colour button has to be listed
// here to be opened and painted.
bool IsGridColourButton(int32_t id) {
  return id == VDlgPropertiesGrid::kPrimaryButton || id == VDlgPropertiesGrid::kSecondaryButton ||
         id == VDlgPropertiesGrid::kBackgroundButton;
}

}  // namespace

VDlgPropertiesGrid::VDlgPropertiesGrid(plat::Handle parent)
    : plat::dlg::Dialog(resources::ids::kDialogGridSettings, parent) {}

int VDlgPropertiesGrid::DoModal() {
  return do_modal() == plat::dlg::kIdOk ? plat::prompt::kDialogOk : plat::prompt::kDialogCancel;
}

bool VDlgPropertiesGrid::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  char spacing_text[64];
  std::snprintf(spacing_text, sizeof spacing_text, "%g", spacing);
  plat::ui::set_window_text(item(kSpacingControl), spacing_text);
  plat::ui::set_window_text(item(kMarkSizeControl), std::to_string(mark_size));
  colour_button::Show(item(kPrimaryButton), primary_colour);
  colour_button::Show(item(kSecondaryButton), secondary_colour);
  colour_button::Show(item(kBackgroundButton), background_colour);
  return true;
}

void VDlgPropertiesGrid::on_ok() {
  spacing = BoundedNumber(plat::ui::window_text(item(kSpacingControl)), spacing);
  mark_size =
      static_cast<int32_t>(BoundedNumber(plat::ui::window_text(item(kMarkSizeControl)), mark_size));
  primary_colour = colour_button::Read(item(kPrimaryButton), primary_colour);
  secondary_colour = colour_button::Read(item(kSecondaryButton), secondary_colour);
  background_colour = colour_button::Read(item(kBackgroundButton), background_colour);
  // The base takes over only after every control has been read.
  plat::dlg::Dialog::on_ok();
}

bool VDlgPropertiesGrid::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (code == plat::ctl::bn::kClicked && IsGridColourButton(static_cast<int32_t>(id))) {
    colour_button::Choose(item(static_cast<int32_t>(id)));
    return true;
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

plat::dlg::LResult VDlgPropertiesGrid::on_message(uint32_t message, plat::dlg::WParam wparam,
                                                  plat::dlg::LParam lparam) {
  if (message == plat::ctl::msg::kDrawItem && lparam != 0) {
    const auto& request = *reinterpret_cast<const plat::ctl::DrawItemRequest*>(lparam);
    if (IsGridColourButton(static_cast<int32_t>(request.control_id))) {
      colour_button::Draw(request);
      // A result of 1 says that the request was handled; other controls' requests go on to the
      // base.
      return 1;
    }
  }
  return plat::dlg::Dialog::on_message(message, wparam, lparam);
}
