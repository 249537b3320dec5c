/*
 * Shows a list of titles and turns the selected row into an index for the caller. Row numbers
 * double as indexes into the titles, so the list must keep the order in which they are added. OK
 * and a double click both end in on_ok, which records the row before the base class closes the
 * dialog.
 */
#include "shell/VDlgSelectWindow.h"

#include <utility>

#include "platform/ctl/ControlMessages.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace {

namespace lb = plat::ctl::lb;
using plat::ui::LParam;
using plat::ui::WParam;

}  // namespace

VDlgSelectWindow::VDlgSelectWindow(std::vector<std::string> titles, int32_t current,
                                   plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent), titles_(std::move(titles)), current_(current) {}

bool VDlgSelectWindow::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  // Only on_ok writes this later, so leaving by Cancel reports -1.
  chosen_ = -1;
  const plat::Handle list = item(kList);
  for (const std::string& title : titles_)
    plat::ui::send_message(list, lb::kAddString, 0, reinterpret_cast<LParam>(title.c_str()));
  // With three titles 0 to 2 select a row; -1 or 3 leaves none selected.
  if (current_ >= 0 && current_ < static_cast<int32_t>(titles_.size()))
    plat::ui::send_message(list, lb::kSetCurSel, static_cast<WParam>(current_), 0);
  return true;
}

int32_t VDlgSelectWindow::Selection() const {
  const plat::ui::LResult row = plat::ui::send_message(item(kList), lb::kGetCurSel, 0, 0);
  if (row < 0 || row >= static_cast<plat::ui::LResult>(titles_.size())) return -1;
  return static_cast<int32_t>(row);
}

bool VDlgSelectWindow::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (static_cast<int32_t>(id) == kList && code == plat::ctl::lbn::kDblClk) {
    if (Selection() >= 0) on_ok();
    return true;
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

void VDlgSelectWindow::on_ok() {
  chosen_ = Selection();
  // Without a row there is nothing to bring to the front: OK waits for one.
  if (chosen_ < 0) return;
  plat::dlg::Dialog::on_ok();
}
