/*
 * Shows the titles in a list box and keeps the text of the selected one when the dialog is
 * confirmed. A selection arrives by two routes: typed characters are caught in dialog_message, and
 * other changes are notified to on_command. Both update the OK button, and on_ok asks the list
 * itself for the selection.
 */
#include "viewer/VDlgOpenReport.h"

#include "platform/ctl/ControlMessages.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

VDlgOpenReport::VDlgOpenReport(const std::vector<std::string>& titles, plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent), titles_(titles) {}

bool VDlgOpenReport::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  list_ = item(kListControl);
  // Inserted by index, so the list keeps the order it was given.
  plat::ui::WParam index = 0;
  for (const std::string& title : titles_) {
    plat::ui::send_message(list_, plat::ctl::lb::kInsertString, index++,
                           reinterpret_cast<plat::ui::LParam>(title.c_str()));
  }
  plat::ui::enable_window(item(plat::dlg::kIdOk), false);
  return true;
}

bool VDlgOpenReport::dialog_message(const plat::ui::Message& m) {
  // Control characters such as Tab, Enter and Escape lie below 0x20 and stay with the base dialog,
  // as do messages for other windows.
  if (m.message != plat::ui::msg::kChar || list_ == plat::kNullHandle || m.window != list_ ||
      m.wparam < 0x20) {
    return plat::dlg::Dialog::dialog_message(m);
  }
  const plat::ui::LResult current = plat::ui::send_message(list_, plat::ctl::lb::kGetCurSel, 0, 0);
  // The index found in titles_ is used directly as a list row, which holds only while the rows
  // keep the order of titles_. -1 stands for no selection.
  const int32_t picked =
      type_ahead_.type(static_cast<uint32_t>(m.wparam), m.time, titles_,
                       current == plat::ctl::kLbErr ? -1 : static_cast<int32_t>(current));
  if (picked >= 0) {
    plat::ui::send_message(list_, plat::ctl::lb::kSetCurSel, static_cast<plat::ui::WParam>(picked),
                           0);
    plat::ui::enable_window(item(plat::dlg::kIdOk), true);
  }
  // The character counts as handled even when no title matches.
  return true;
}

bool VDlgOpenReport::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (id == static_cast<uint32_t>(kListControl) && code == plat::ctl::lbn::kSelChange) {
    const plat::ui::LResult current =
        plat::ui::send_message(list_, plat::ctl::lb::kGetCurSel, 0, 0);
    plat::ui::enable_window(item(plat::dlg::kIdOk), current != plat::ctl::kLbErr);
    return true;
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

void VDlgOpenReport::on_ok() {
  const plat::ui::LResult current = plat::ui::send_message(list_, plat::ctl::lb::kGetCurSel, 0, 0);
  // Without a selection the title stays empty although the dialog still ends with OK, so callers
  // must check the text too.
  if (current != plat::ctl::kLbErr) {
    const plat::ui::LResult length = plat::ui::send_message(
        list_, plat::ctl::lb::kGetTextLen, static_cast<plat::ui::WParam>(current), 0);
    if (length >= 0) {
      // The extra byte is for the terminating null: a title of 6 characters needs 7, and the
      // resize below drops the last one again.
      std::string text(static_cast<size_t>(length) + 1, '\0');
      plat::ui::send_message(list_, plat::ctl::lb::kGetText, static_cast<plat::ui::WParam>(current),
                             reinterpret_cast<plat::ui::LParam>(text.data()));
      text.resize(static_cast<size_t>(length));
      chosen_title_ = std::move(text);
    }
  }
  end_dialog(plat::dlg::kIdOk);
}
