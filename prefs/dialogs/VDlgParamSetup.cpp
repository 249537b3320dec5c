/*
 * Lets the user build an ordered list of parameter names with a caption for each, using two list
 * boxes in which row i of one belongs to row i of the other. While the dialog is open the list
 * boxes hold the working state; the member vectors are read when it opens and rewritten only on
 * OK, so cancelling leaves them as they were. Rows are added, removed and moved through InsertPair
 * and RemovePair, which change both boxes at the same index and so keep them aligned.
 */
#include "prefs/dialogs/VDlgParamSetup.h"

#include <algorithm>

#include "platform/base/AsciiCase.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/MessageQueue.h"
#include "prefs/dialogs/VDlgEnterText.h"
#include "prefs/dialogs/VPreferenceDialogs.h"
#include "resources/strings/PrefsDialogStrings.h"

using namespace prefs_dialogs;

namespace {

namespace lb = plat::ctl::lb;
using plat::ui::LParam;
using plat::ui::WParam;

// The length test comes first, so a text shorter than the start fails at once. "Foot Off Left"
// begins with "foot off"; an empty start matches any text.
bool BeginsWithIgnoringCase(const std::string& text, const std::string& start) {
  return text.size() >= start.size() &&
         plat::ascii_equal_ignoring_case(std::string_view(text).substr(0, start.size()), start);
}

}  // namespace

VDlgParamSetup::VDlgParamSetup(plat::Handle parent) : plat::dlg::Dialog(kTemplateId, parent) {}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& VDlgParamSetup::AvailableParameters() {
  static const std::vector<std::string> kParameters = {
      "Cadence",       "Stride Time",    "Opposite Foot Off", "Opposite Foot Contact",
      "Step Time",     "Single Support", "Double Support",    "Foot Off",
      "Stride Length", "Step Length",    "Walking Speed",     "Step Width",
      "Limp Index"};
  return kParameters;
}

bool VDlgParamSetup::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  const plat::Handle available = item(kAvailableList);
  for (const std::string& name : AvailableParameters()) AddItem(available, name);
  for (size_t i = 0; i < m_names.size(); ++i) {
    // The caption vector may be shorter than the names: with three names and one caption, rows 1
    // and 2 show their own names. Captions beyond the last name are ignored.
    const std::string& translation =
        i < m_translations.size() && !m_translations[i].empty() ? m_translations[i] : m_names[i];
    InsertPair(ItemCount(item(kSelectedList)), m_names[i], translation);
  }
  return true;
}

// Asks the list box about each row in turn, so the result is in ascending order. RemoveChosen and
// Move rely on that order.
std::vector<int32_t> VDlgParamSetup::SelectedRows(int32_t list_id) const {
  const plat::Handle list = item(list_id);
  std::vector<int32_t> rows;
  const int32_t count = ItemCount(list);
  for (int32_t i = 0; i < count; ++i) {
    if (plat::ui::send_message(list, lb::kGetSel, static_cast<WParam>(i), 0) > 0) rows.push_back(i);
  }
  return rows;
}

// The position must lie between 0 and the row count; the count itself appends. Inserting by index
// does not sort, which keeps the user's order and the pairing.
void VDlgParamSetup::InsertPair(int32_t at, const std::string& name,
                                const std::string& translation) {
  plat::ui::send_message(item(kSelectedList), lb::kInsertString, static_cast<WParam>(at),
                         reinterpret_cast<LParam>(name.c_str()));
  plat::ui::send_message(item(kTranslationList), lb::kInsertString, static_cast<WParam>(at),
                         reinterpret_cast<LParam>(translation.c_str()));
}

void VDlgParamSetup::RemovePair(int32_t at) {
  plat::ui::send_message(item(kSelectedList), lb::kDeleteString, static_cast<WParam>(at), 0);
  plat::ui::send_message(item(kTranslationList), lb::kDeleteString, static_cast<WParam>(at), 0);
}

void VDlgParamSetup::AddChosen() {
  const plat::Handle available = item(kAvailableList);
  const plat::Handle selected = item(kSelectedList);
  for (int32_t row : SelectedRows(kAvailableList)) {
    const std::string name = ItemText(available, row);
    bool present = false;
    // The rows are counted afresh for each chosen name, so names added earlier in this call are
    // compared too. The test is by prefix: a selected row "Foot Off Left" would keep "Foot Off"
    // from being added.
    for (int32_t i = 0, count = ItemCount(selected); i < count && !present; ++i)
      present = BeginsWithIgnoringCase(ItemText(selected, i), name);
    if (!present) InsertPair(ItemCount(selected), name, name);
  }
}

void VDlgParamSetup::RemoveChosen() {
  const std::vector<int32_t> rows = SelectedRows(kSelectedList);
  // Removal runs from the bottom up so that the remaining indexes stay valid. With rows 1 and 3
  // chosen, removing 1 first would turn row 3 into row 2.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) RemovePair(*row);
}

void VDlgParamSetup::Move(bool up) {
  const plat::Handle selected = item(kSelectedList);
  const plat::Handle translations = item(kTranslationList);
  std::vector<int32_t> rows = SelectedRows(kSelectedList);
  const int32_t last = ItemCount(selected) - 1;
  // The row nearest the destination must move first, so that each step leaves the indexes still to
  // come unchanged. Moving rows 1 and 2 of A B C D up gives B A C D, then B C A D; moving down
  // needs the reverse order.
  if (!up) std::reverse(rows.begin(), rows.end());
  for (int32_t row : rows) {
    const int32_t to = up ? row - 1 : row + 1;
    if (to < 0 || to > last) continue;
    const std::string name = ItemText(selected, row);
    const std::string translation = ItemText(translations, row);
    // Both texts are read before the row goes. The target index also fits the shortened list:
    // moving row 1 down removes it, the old row 2 becomes 1, and inserting at 2 lands just after
    // it.
    RemovePair(row);
    InsertPair(to, name, translation);
    // The reinserted row starts unselected; selecting it again lets a further press of the button
    // move the same rows.
    plat::ui::send_message(selected, lb::kSetSel, 1, static_cast<LParam>(to));
  }
}

void VDlgParamSetup::EditTranslation() {
  const plat::Handle translations = item(kTranslationList);
  const auto row = static_cast<int32_t>(plat::ui::send_message(translations, lb::kGetCurSel, 0, 0));
  // The list box answers with a negative value when no row is current.
  if (row < 0) return;
  VDlgEnterText dialog;
  dialog.m_prompt = plat::res::load_string(resources::ids::kPrefsEnterTranslation);
  dialog.m_text = ItemText(translations, row);
  if (dialog.DoModal() != plat::dlg::kIdOk) return;
  // A list box item's text is replaced by deleting it and inserting the new one at the same index.
  // The name list needs no change, as the row count ends up the same.
  plat::ui::send_message(translations, lb::kDeleteString, static_cast<WParam>(row), 0);
  plat::ui::send_message(translations, lb::kInsertString, static_cast<WParam>(row),
                         reinterpret_cast<LParam>(dialog.m_text.c_str()));
  plat::ui::send_message(translations, lb::kSetCurSel, static_cast<WParam>(row), 0);
}

bool VDlgParamSetup::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  const auto control_id = static_cast<int32_t>(id);
  if (code == plat::ctl::lbn::kDblClk) {
    if (control_id == kAvailableList) AddChosen();
    if (control_id == kSelectedList) RemoveChosen();
    if (control_id == kTranslationList) EditTranslation();
    // A double-click notification counts as handled whichever control sent it.
    return true;
  }
  if (code == plat::ctl::bn::kClicked) {
    switch (control_id) {
      case kAddButton:
        AddChosen();
        return true;
      case kRemoveButton:
        RemoveChosen();
        return true;
      case kUpButton:
        Move(true);
        return true;
      case kDownButton:
        Move(false);
        return true;
      default:
        break;
    }
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

void VDlgParamSetup::on_ok() {
  const plat::Handle selected = item(kSelectedList);
  const plat::Handle translations = item(kTranslationList);
  m_names.clear();
  m_translations.clear();
  for (int32_t i = 0, count = ItemCount(selected); i < count; ++i) {
    std::string name = ItemText(selected, i);
    std::string translation = ItemText(translations, i);
    // The name must be copied into an empty caption before it is moved into m_names below.
    if (translation.empty()) translation = name;
    m_names.push_back(std::move(name));
    m_translations.push_back(std::move(translation));
  }
  end_dialog(plat::dlg::kIdOk);
}
