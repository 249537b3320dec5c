/*
 * Lists names with check boxes beside a destination folder and, on OK, reduces the names to the
 * ticked ones. A row number equals an index into m_names from on_init_dialog until on_ok, so
 * neither may be reordered while the dialog is open. The folder goes from the preferences into the
 * edit and returns to them on OK; Cancel changes neither names nor preference.
 */
#include "shell/VDlgTrialsToExport.h"

#include "platform/ctl/ListView.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "shell/VDlgDirectory.h"

namespace ids = resources::ids;
namespace lv = plat::ctl;

VDlgTrialsToExport::VDlgTrialsToExport(plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent) {}

bool VDlgTrialsToExport::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle list = item(ids::kTrialsToExportList);
  // The style bit is passed as mask and as value, so other extended styles stay as they are.
  plat::ui::send_message(list, lv::lvm::kSetExtendedStyle, lv::lvs::kExCheckBoxes,
                         lv::lvs::kExCheckBoxes);
  lv::ListColumn column;
  column.mask = lv::lvcf::kWidth;
  column.width = plat::ui::client_rect(list).width();
  plat::ui::send_message(list, lv::lvm::kInsertColumn, 0,
                         reinterpret_cast<plat::ui::LParam>(&column));
  for (size_t row = 0; row < m_names.size(); ++row) {
    // The record takes a writable character pointer, so each row lends it a local copy.
    std::string name = m_names[row];
    lv::ListItemRecord record;
    record.mask = lv::lvif::kText | lv::lvif::kState;
    record.item = static_cast<int32_t>(row);
    record.text = name.data();
    record.state = kUnchecked;
    record.state_mask = lv::lvis::kStateImageMask;
    plat::ui::send_message(list, lv::lvm::kInsertItem, 0,
                           reinterpret_cast<plat::ui::LParam>(&record));
  }
  plat::ui::set_window_text(item(ids::kTrialsToExportFolder),
                            VPreferences::Instance().excel_export_folder);
  return true;
}

bool VDlgTrialsToExport::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (id != static_cast<uint32_t>(ids::kTrialsToExportBrowse))
    return plat::dlg::Dialog::on_command(id, code, control);
  const plat::Handle edit = item(ids::kTrialsToExportFolder);
  const std::string folder = plat::ui::window_text(edit);
  VDlgDirectory dialog(true, folder.empty(), handle());
  dialog.m_path = folder;
  if (dialog.DoModal() == plat::dlg::kIdOk) plat::ui::set_window_text(edit, dialog.m_path);
  return true;
}

void VDlgTrialsToExport::on_ok() {
  const plat::Handle list = item(ids::kTrialsToExportList);
  // Collected apart because m_names is still being read by row. With four names and rows 1 and 3
  // ticked, m_rows becomes 1, 3 and m_names keeps those two.
  std::vector<std::string> ticked;
  m_rows.clear();
  for (size_t row = 0; row < m_names.size(); ++row) {
    const auto state = static_cast<uint32_t>(
        plat::ui::send_message(list, lv::lvm::kGetItemState, row, lv::lvis::kStateImageMask));
    if (state == kChecked) {
      ticked.push_back(m_names[row]);
      m_rows.push_back(row);
    }
  }
  m_names = std::move(ticked);
  m_folder = plat::ui::window_text(item(ids::kTrialsToExportFolder));
  VPreferences::Instance().excel_export_folder = m_folder;
  VPreferences::Instance().Save(VPreferences::kExcelExportFolderKey);
  end_dialog(plat::dlg::kIdOk);
}
