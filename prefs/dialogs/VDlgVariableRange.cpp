/*
 * Shows the entries of a range list owned by the caller, one kind at a time, and edits them in
 * place. The tab control alone holds the current kind: ActiveKind asks it, and FillList rebuilds
 * columns and rows from the answer after a tab change or an accepted dialog. Rows carry pointers
 * to their entries, because their sorted order differs from that of the vector. Editing and adding
 * go through VDlgEditRange and take effect only on OK, which also records the range that the next
 * new entry starts from.
 */
#include "prefs/dialogs/VDlgVariableRange.h"

#include <string>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/ctl/TabControl.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgEditRange.h"
#include "prefs/dialogs/VPreferenceDialogs.h"
#include "prefstore/SVarRange.h"
#include "resources/strings/PrefsDialogStrings.h"
#include "units/VUnit.h"

using namespace prefs_dialogs;

namespace {

namespace ids = resources::ids;

// Limits are held in base units and converted to the range's own unit for display; without a unit
// the base value is shown as it is.
std::string Limit(const SRange& range, double base) {
  return FormatLimit(range.unit != nullptr ? range.unit->FromBase(base) : base);
}

std::string Symbol(const SRange& range) {
  return range.unit != nullptr ? range.unit->GetSymbol() : std::string();
}

}  // namespace

// The vector is held by reference and must outlive the dialog. Until an edit or an add is
// accepted, new entries start from the empty range.
VDlgVariableRange::VDlgVariableRange(std::vector<std::unique_ptr<SVarRange>>& ranges,
                                     plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent), ranges_(ranges), last_range_(SRange::Empty()) {}

bool VDlgVariableRange::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle tabs = item(kTabControl);
  int32_t index = 0;
  // The order matters: the tab's index, 0 or 1, is the value compared with subject_measurement.
  for (uint32_t title : {ids::kPrefsVariablesTab, ids::kPrefsMeasurementsTab}) {
    plat::ctl::TabItem tab;
    tab.text = plat::res::load_string(title);
    plat::ui::send_message(tabs, plat::ctl::tcm::kInsertItem,
                           static_cast<plat::ui::WParam>(index++),
                           reinterpret_cast<plat::ui::LParam>(&tab));
  }
  PrepareReportList(item(kListControl));
  // The tabs must exist by now, since FillList asks the tab control which kind to show.
  FillList();
  return true;
}

// Any answer other than 1, including the negative one for no selected tab, counts as the variables
// tab.
int32_t VDlgVariableRange::ActiveKind() const {
  return plat::ui::send_message(item(kTabControl), plat::ctl::tcm::kGetCurSel, 0, 0) == 1 ? 1 : 0;
}

void VDlgVariableRange::FillList() {
  const plat::Handle list = item(kListControl);
  // The two tabs have different columns, so the columns are built anew along with the rows.
  ResetReportList(list);
  const int32_t width = plat::ui::client_rect(list).width();
  const bool variables = ActiveKind() == 0;
  int32_t column = 0;
  // The variables columns add up to more than the list: at a width of 1200 they take 400, 300,
  // 200, three times 100 and 400, which is 1600. The measurements columns take 700.
  AddColumn(list, column++, plat::res::load_string(ids::kPrefsColumnVariableName), width / 3);
  if (variables) {
    AddColumn(list, column++, plat::res::load_string(ids::kPrefsColumnComponent), width / 4);
    AddColumn(list, column++, plat::res::load_string(ids::kPrefsColumnPosNeg), width / 6);
  }
  for (uint32_t title : {ids::kPrefsColumnFrom, ids::kPrefsColumnTo, ids::kPrefsColumnUnit})
    AddColumn(list, column++, plat::res::load_string(title), width / 12, true);
  if (variables)
    AddColumn(list, column++, plat::res::load_string(ids::kPrefsColumnGraphTitle), width / 3);

  for (const auto& entry : ranges_) {
    if (entry->subject_measurement != ActiveKind()) continue;
    // The cells must follow the order in which the columns were added above, with the same parts
    // left out for measurements.
    std::vector<std::string> cells{entry->name};
    if (variables) {
      cells.push_back(entry->component_description);
      cells.push_back(entry->pos_neg);
    }
    cells.push_back(Limit(entry->range, entry->range.minimum));
    cells.push_back(Limit(entry->range, entry->range.maximum));
    cells.push_back(Symbol(entry->range));
    if (variables) cells.push_back(entry->default_graph_title);
    // The rows stay sorted by name.
    int32_t at = 0;
    while (at < RowCount(list) && RowText(list, at, 0) <= entry->name) ++at;
    // Equal names are passed over, so duplicates keep their order in the vector: a second "Hip"
    // goes below the first. The comparison is case-sensitive, with capitals before small letters,
    // so "Z" sorts above "a".
    InsertRow(list, at, cells, reinterpret_cast<intptr_t>(entry.get()));
  }
}

void VDlgVariableRange::EditSelected() {
  const plat::Handle list = item(kListControl);
  const int32_t row = SelectedRow(list);
  if (row < 0) return;
  auto* entry = reinterpret_cast<SVarRange*>(RowValue(list, row));
  if (entry == nullptr) return;
  VDlgEditRange dialog(entry->name, entry->component_description, entry->pos_neg, entry->range,
                       entry->default_graph_title, entry->subject_measurement, handle());
  if (dialog.do_modal() != plat::dlg::kIdOk) return;
  // The kind is not written back, so an edited entry stays on its tab.
  entry->name = dialog.m_name;
  entry->component_description = dialog.m_component;
  entry->range = dialog.m_range;
  entry->pos_neg = dialog.GetPosNeg();
  entry->default_graph_title = dialog.m_title;
  last_range_ = dialog.m_range;
  // A changed name can alter the row's place in the sorting, so the whole list is rebuilt.
  FillList();
}

void VDlgVariableRange::AddEntry() {
  // The kind is read once, so the dialog and the new entry are given the same one.
  const int32_t kind = ActiveKind();
  VDlgEditRange dialog("", "", "", last_range_, "", kind, handle());
  if (dialog.do_modal() != plat::dlg::kIdOk) return;
  auto entry = std::make_unique<SVarRange>();
  entry->name = dialog.m_name;
  entry->component_description = dialog.m_component;
  entry->pos_neg = dialog.GetPosNeg();
  entry->range = dialog.m_range;
  entry->default_graph_title = dialog.m_title;
  entry->subject_measurement = kind;
  last_range_ = dialog.m_range;
  // The vector may reallocate here, but the entries themselves stay put, so the pointers held by
  // existing rows remain good.
  ranges_.push_back(std::move(entry));
  FillList();
}

bool VDlgVariableRange::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (code == plat::ctl::bn::kClicked) {
    switch (static_cast<int32_t>(id)) {
      case kEditButton:
        EditSelected();
        return true;
      case kAddButton:
        AddEntry();
        return true;
      case kCloseButton:
        end_dialog(plat::dlg::kIdOk);
        return true;
      default:
        break;
    }
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

plat::ui::LResult VDlgVariableRange::on_message(uint32_t message, plat::ui::WParam wparam,
                                                plat::ui::LParam lparam) {
  if (message == plat::ui::msg::kNotify && lparam != 0) {
    const auto* header = reinterpret_cast<const plat::ctl::NotifyHeader*>(lparam);
    // The tab control sends this after the switch, so ActiveKind already reports the new tab when
    // FillList runs.
    if (static_cast<int32_t>(wparam) == kTabControl && header->code == plat::ctl::tcn::kSelChange) {
      FillList();
      return 0;
    }
    if (static_cast<int32_t>(wparam) == kListControl && header->code == plat::ctl::nm::kDblClk) {
      EditSelected();
      return 0;
    }
  }
  return plat::dlg::Dialog::on_message(message, wparam, lparam);
}
