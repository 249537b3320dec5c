#include "prefs/dialogs/VDlgPreference.h"

#include <string>

#include "platform/ctl/ControlMessages.h"
#include "platform/res/ResourceModule.h"
#include "prefs/dialogs/VPropertyPage.h"
#include "prefstore/SPreference.h"
#include "prefstore/VPreferences.h"
#include "resources/PrefsDialogs.h"
#include "resources/strings/PrefsStrings.h"

namespace {

namespace ids = resources::ids;

constexpr uint32_t kPageTemplates[VDlgPreference::kPageCount] = {
    ids::kDialogPrefsSystem, ids::kDialogPrefsWorkspace, ids::kDialogPrefsTextGraphs,
    ids::kDialogPrefsAveraging};

}  // namespace

VDlgPreference::VDlgPreference(const std::vector<std::unique_ptr<SPreference>>& items,
                               int32_t start_page, plat::Handle parent)
    : plat::dlg::PropertySheet(plat::res::load_string(ids::kPrefsSection), kSheetId, parent,
                               start_page),
      items_(items) {
  for (size_t i = 0; i < pages_.size(); ++i) {
    pages_[i] = std::make_unique<VPropertyPage>(kPageTemplates[i], items_);
    add_page(*pages_[i]);
  }
}

VDlgPreference::~VDlgPreference() = default;

void VDlgPreference::ApplyPages() {
  for (const auto& preference : items_) {
    for (const auto& page : pages_) {
      std::string value;
      if (page->GetControlValue(preference->GetKeyId(), value)) {
        preference->SetText(value);
        break;
      }
    }
  }
}

bool VDlgPreference::ShownPageChecksOut() {
  plat::dlg::PropertyPage* shown = page(active_index());
  return shown == nullptr || !shown->created() || shown->update_data(true);
}

void VDlgPreference::on_ok() {
  // A number refused on the shown page keeps the sheet open with nothing taken; the pages left
  // before were checked as they were left.
  if (!ShownPageChecksOut()) return;
  ApplyPages();
  plat::dlg::PropertySheet::on_ok();
}

bool VDlgPreference::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (static_cast<int32_t>(id) == kApplyId && code == plat::ctl::bn::kClicked) {
    // The shown page's numbers are checked first: one refused keeps the sheet as it is.
    if (!ShownPageChecksOut()) return true;
    ApplyPages();
    VPreferences::Instance().Save(0);
  }
  return plat::dlg::PropertySheet::on_command(id, code, control);
}
