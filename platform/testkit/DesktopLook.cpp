/*
 * Hands each dialog's driver to the look callback, then presses Escape if the look left the dialog
 * open, before the base provider takes the request.
 */
#include "platform/testkit/DesktopLook.h"

#include <utility>

#include "platform/dlg/DialogDriver.h"
#include "platform/ui/Keys.h"

namespace plat::testkit {

DesktopLook::DesktopLook(Look look) : look_(std::move(look)), scope_(*this) {}

int DesktopLook::run_dialog(const prompt::DialogRequest& request) {
  // Other requests pass through uncounted.
  if (auto* driver = dynamic_cast<dlg::DialogDriver*>(request.fields)) {
    ++looked_;
    if (look_) look_(*driver);
    if (driver->is_open()) driver->press_key(ui::vk::kEscape);
  }
  return present::DesktopProvider::run_dialog(request);
}

}  // namespace plat::testkit
