/*
 * Lists the normalisation schemes of a vector owned by the caller and lets the user add, edit and
 * nominate them. Each list row carries a raw pointer to its scheme, so a selected row leads
 * straight back to the object to edit. Adding and editing both run a modal VDlgNormEntry on copies
 * of the fields and touch the vector or the scheme only after OK, then rebuild the rows through
 * FillList. The default is kept as a name, not as a pointer or an index.
 */
#include "prefs/dialogs/VDlgNormalisationProperties.h"

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/CustomDraw.h"
#include "platform/ctl/ListView.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgNormEntry.h"
#include "prefs/dialogs/VPreferenceDialogs.h"
#include "prefstore/SNormInfo.h"
#include "resources/strings/PrefsDialogStrings.h"
#include "resources/strings/PrefsStrings.h"

using namespace prefs_dialogs;

namespace {

namespace ids = resources::ids;

// A new scheme's colours: red, green and blue.
constexpr plat::Color kNewLeft = 192;
// The three colours are the same strength, 192, in successive bytes with red lowest: 192 * 256 =
// 49152 for green and 192 * 65536 = 12582912 for blue.
constexpr plat::Color kNewRight = 49152;
constexpr plat::Color kNewDefault = 12582912;

}  // namespace

// Only a reference to the vector is kept, so the vector must outlive the dialog. m_default_scheme
// is not a parameter: the caller assigns it before opening, because on_init_dialog displays it.
VDlgNormalisationProperties::VDlgNormalisationProperties(
    std::vector<std::unique_ptr<SNormInfo>>& schemes, plat::Handle parent)
    : plat::dlg::Dialog(kTemplateId, parent), schemes_(schemes) {}

bool VDlgNormalisationProperties::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle list = item(kListControl);
  PrepareReportList(list);
  // Four equal columns; the division drops the remainder, so a client width of 402 gives columns
  // of 100 and leaves 2 pixels over.
  const int32_t width = plat::ui::client_rect(list).width() / 4;
  int32_t column = 0;
  for (uint32_t title : {ids::kPrefsColumnName, ids::kPrefsColumnStartEvent,
                         ids::kPrefsColumnEndEvent, ids::kPrefsColumnNextCycle})
    AddColumn(list, column++, plat::res::load_string(title), width);
  FillList();
  plat::ui::set_window_text(item(kDefaultText), m_default_scheme);
  return true;
}

void VDlgNormalisationProperties::FillList() {
  const plat::Handle list = item(kListControl);
  // FillList also runs after each accepted add or edit, so the old rows must go first or the
  // schemes would appear twice.
  plat::ui::send_message(list, plat::ctl::lvm::kDeleteAllItems, 0, 0);
  int32_t row = 0;
  for (const auto& scheme : schemes_) {
    // The row value is the scheme's address. The vector holds unique_ptrs, so its growth moves the
    // pointers but not the schemes, and the addresses stay good while the schemes exist.
    InsertRow(list, row++,
              {scheme->name, VDlgNormEntry::KindText(scheme->start_event),
               VDlgNormEntry::KindText(scheme->end_event), scheme->next_cycle},
              reinterpret_cast<intptr_t>(scheme.get()));
  }
}

// Gives the names in list order, without dropping duplicates; during an edit the scheme's own name
// is among them.
std::vector<std::string> VDlgNormalisationProperties::SchemeNames() const {
  std::vector<std::string> names;
  for (const auto& scheme : schemes_) names.push_back(scheme->name);
  return names;
}

void VDlgNormalisationProperties::AddScheme() {
  VDlgNormEntry dialog(handle());
  dialog.m_start = SNormInfo::kGeneral;
  dialog.m_end = SNormInfo::kGeneral;
  dialog.m_left = kNewLeft;
  dialog.m_right = kNewRight;
  dialog.m_default = kNewDefault;
  dialog.m_choices = SchemeNames();
  if (dialog.do_modal() != plat::dlg::kIdOk) return;
  // The scheme is created only after OK, so a cancelled dialog leaves the list untouched.
  auto scheme = std::make_unique<SNormInfo>();
  scheme->name = dialog.m_name;
  scheme->start_event = dialog.m_start;
  scheme->end_event = dialog.m_end;
  scheme->left_colour = dialog.m_left;
  scheme->right_colour = dialog.m_right;
  scheme->default_colour = dialog.m_default;
  scheme->next_cycle = dialog.m_next_cycle;
  schemes_.push_back(std::move(scheme));
  FillList();
}

void VDlgNormalisationProperties::EditSelected() {
  const plat::Handle list = item(kListControl);
  const int32_t row = SelectedRow(list);
  // A double click can arrive with no row selected, which shows here as a negative row.
  if (row < 0) return;
  auto* scheme = reinterpret_cast<SNormInfo*>(RowValue(list, row));
  if (scheme == nullptr) return;
  VDlgNormEntry dialog(handle());
  dialog.m_name = scheme->name;
  dialog.m_start = scheme->start_event;
  dialog.m_end = scheme->end_event;
  dialog.m_left = scheme->left_colour;
  dialog.m_right = scheme->right_colour;
  dialog.m_default = scheme->default_colour;
  dialog.m_next_cycle = scheme->next_cycle;
  dialog.m_choices = SchemeNames();
  if (dialog.do_modal() != plat::dlg::kIdOk) return;
  scheme->name = dialog.m_name;
  scheme->start_event = dialog.m_start;
  scheme->end_event = dialog.m_end;
  scheme->left_colour = dialog.m_left;
  scheme->right_colour = dialog.m_right;
  scheme->default_colour = dialog.m_default;
  scheme->next_cycle = dialog.m_next_cycle;
  FillList();
  // Rebuilding the rows loses the selection. An edit does not change the scheme's place in the
  // vector, so the same row number still belongs to it.
  SelectRow(list, row);
}

void VDlgNormalisationProperties::SetDefault() {
  const plat::Handle list = item(kListControl);
  const int32_t row = SelectedRow(list);
  if (row < 0) return;
  // Column 0 holds the name, as laid out in FillList; moving the name column would change what is
  // stored here.
  m_default_scheme = RowText(list, row, 0);
  plat::ui::set_window_text(item(kDefaultText), m_default_scheme);
}

bool VDlgNormalisationProperties::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (code == plat::ctl::bn::kClicked) {
    switch (static_cast<int32_t>(id)) {
      case kAddButton:
        AddScheme();
        return true;
      case kEditButton:
        EditSelected();
        return true;
      case kSetDefaultButton:
        SetDefault();
        return true;
      default:
        break;
    }
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

plat::ui::LResult VDlgNormalisationProperties::on_message(uint32_t message, plat::ui::WParam wparam,
                                                          plat::ui::LParam lparam) {
  // For a notification wparam is the sending control's id and lparam points to the header, so
  // lparam is tested before the header is read.
  if (message == plat::ui::msg::kNotify && lparam != 0 &&
      static_cast<int32_t>(wparam) == kListControl &&
      reinterpret_cast<const plat::ctl::NotifyHeader*>(lparam)->code == plat::ctl::nm::kDblClk) {
    EditSelected();
    return 0;
  }
  return plat::dlg::Dialog::on_message(message, wparam, lparam);
}
