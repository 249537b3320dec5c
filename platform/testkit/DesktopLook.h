#pragma once
// The desktop's answer provider with a look at each dialog it shows: while it is installed, a
// test sees each dialog's controls as the desktop filled them, through the same driver a person's
// scripted answers go through, and the dialog is then closed with Escape as a person closes it.
//
//   testkit::DesktopLook look([&](dlg::DialogDriver& d) { shown = d.text(1026); });
//   VDlgParseLog(text).DoModal();

#include <functional>

#include "platform/present/DesktopProvider.h"
#include "platform/prompt/Provider.h"

namespace plat::dlg {
class DialogDriver;
}

namespace plat::testkit {

class DesktopLook : public present::DesktopProvider {
 public:
  using Look = std::function<void(dlg::DialogDriver&)>;

  // Installs itself as the provider of the process for its lifetime.
  explicit DesktopLook(Look look);

  // How many dialogs were looked at.
  int looked() const { return looked_; }

  int run_dialog(const prompt::DialogRequest& request) override;

 private:
  Look look_;
  int looked_ = 0;
  prompt::ScopedProvider scope_;
};

}  // namespace plat::testkit
