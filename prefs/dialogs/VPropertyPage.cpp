#include "prefs/dialogs/VPropertyPage.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/dlg/DataExchange.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VCustomButton.h"
#include "prefs/dialogs/VDlgPreference.h"
#include "prefs/dialogs/VPreferenceDialogs.h"
#include "prefstore/SPreference.h"
#include "prefstore/SPreferenceInteger.h"
#include "prefstore/VPreferences.h"

namespace {

// The value buttons of each page; a page is known by a control it alone has.
struct PageButtons {
  int32_t marker;
  std::initializer_list<int32_t> colours;
  std::initializer_list<int32_t> checks;
};

const PageButtons kPages[] = {
    {VPropertyPage::kBrowseButton,
     {},
     {1088, 1149, 1173, 1203, 1207, 1208, 1229, 1232, 1209, 1151, 1152}},
    {1055,
     {1055, 1057, 1058, 1056, 1059, 1054, 1060, 1061, 1156, 1157, 1153, 1154, 1070, 1071},
     {1139, 1202, 1150}},
    {1083,
     {1083, 1082, 1085, 1087, 1089, 1091, 1096, 1097, 1084, 1110, 1111, 1112, 1113, 1114, 1115},
     {1141, 1142, 1144, 1147, 1167, 1172, 1191, 1192, 1204}},
    {3, {}, {3, 4, 2, 6, 10, 30, 5, 1090, 1174}},
};

bool IsViewer() { return VPreferences::GetRole() == VPreferences::Role::kViewer; }

// The numbers the program can use of the items whose users cannot take every number: each
// takes another in its place (a default, a nearest one), so the sheet would show a value that
// is not the one in effect.
struct NumberLimits {
  int32_t key;
  int32_t least;
  int32_t most;
};
constexpr int32_t kNoMost = INT32_MAX;
const NumberLimits kNumberLimits[] = {
    {1092, 2, kNoMost},  // sample points of an average: its 0 and its 100 percent at least
    {1065, 1, kNoMost},  // floor tiles, in millimetres
    {1062, 1, kNoMost},
    {1064, 1, kNoMost},  // marker diameter
    {1158, 1, kNoMost},  // graph label sizes
    {1159, 1, kNoMost},
    {1146, 1, kNoMost},  // text indentation step and table column width, in millimetres
    {1176, 1, kNoMost},
    {1168, 0, 9},  // decimals shown
};
// The thumbnails' height to width, a decimal number.
constexpr int32_t kAspectRatioKey = 1143;
constexpr double kLeastAspectRatio = 0.01;
constexpr double kMostAspectRatio = 100.0;

// Whether the text starts with a number, after blanks: the items take its leading digits.
bool StartsWithNumber(const std::string& text) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return false;
  if (text[i] == '-' || text[i] == '+') ++i;
  return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

}  // namespace

VPropertyPage::VPropertyPage(uint32_t template_id,
                             const std::vector<std::unique_ptr<SPreference>>& items)
    : plat::dlg::PropertyPage(template_id), items_(items) {}

VPropertyPage::~VPropertyPage() = default;

bool VPropertyPage::on_init_dialog() {
  CreateButtons();
  Fill();
  // The viewer has none of the authoring program's items and neither loads nor saves a
  // preference file: their controls are greyed, so that nothing typed there is dropped unseen.
  if (IsViewer()) {
    for (const plat::Handle button : {item(kLoadButton), item(kSaveButton)}) {
      if (button != plat::kNullHandle) plat::ui::enable_window(button, false);
    }
    bool holds_own_item = false;
    for (const plat::Handle child : plat::ui::children_of(handle())) {
      const auto id = static_cast<int32_t>(plat::ui::window_id(child));
      if (id > 0 && VPreferences::IsAuthoringOnly(id)) plat::ui::enable_window(child, false);
      holds_own_item |= std::any_of(items_.begin(), items_.end(), [id](const auto& preference) {
        return preference->GetKeyId() == id;
      });
    }
    // A page left with none of the viewer's items has nothing to browse for.
    if (!holds_own_item && item(kBrowseButton) != plat::kNullHandle)
      plat::ui::enable_window(item(kBrowseButton), false);
  }
  return true;
}

void VPropertyPage::CreateButtons() {
  if (!buttons_.empty()) return;
  for (const PageButtons& page : kPages) {
    if (item(page.marker) == plat::kNullHandle) continue;
    auto adopt = [this](std::unique_ptr<VCustomButton> button, int32_t id) {
      if (prefs_dialogs::AdoptControl(*button, item(id))) buttons_.push_back(std::move(button));
    };
    if (page.marker == kBrowseButton) adopt(std::make_unique<VBrowseButton>(), kBrowseButton);
    for (int32_t id : page.colours) adopt(std::make_unique<VColourButton>(), id);
    for (int32_t id : page.checks) adopt(std::make_unique<VCheckButton>(), id);
    return;
  }
}

void VPropertyPage::Fill() {
  // Showing the stored values changes nothing the sheet would apply.
  filling_ = true;
  for (const auto& preference : items_) {
    const int32_t id = preference->GetKeyId();
    const plat::Handle control = item(id);
    if (control == plat::kNullHandle) continue;
    if (VCustomButton* button = FindButton(id)) {
      button->SetValueText(preference->GetText());
    } else {
      plat::ui::set_window_text(control, preference->GetText());
    }
  }
  filling_ = false;
}

void VPropertyPage::do_data_exchange(plat::dlg::DataExchange& dx) {
  // The page fills itself from the items; only its numbers are checked here.
  if (!dx.saving()) return;
  for (const auto& preference : items_) {
    const int32_t id = preference->GetKeyId();
    const plat::Handle control = item(id);
    // Swatches and boxes give numbers of their own; a greyed edit is not the person's.
    if (control == plat::kNullHandle || FindButton(id) != nullptr ||
        !plat::ui::is_window_enabled(control))
      continue;
    if (id == kAspectRatioKey) {
      double ratio = 0.0;
      dx.number(id, ratio);
      dx.range(ratio, kLeastAspectRatio, kMostAspectRatio);
      continue;
    }
    if (dynamic_cast<const SPreferenceInteger*>(preference.get()) == nullptr) continue;
    std::string text;
    dx.text(id, text);
    if (!StartsWithNumber(text)) dx.fail(plat::dlg::kIdParseInt);
    const int32_t value = SPreference::TextToInt(text);
    for (const NumberLimits& limits : kNumberLimits) {
      if (limits.key == id) dx.range(value, limits.least, limits.most);
    }
  }
}

VCustomButton* VPropertyPage::FindButton(int32_t id) const {
  const plat::Handle control = item(id);
  if (control == plat::kNullHandle) return nullptr;
  auto found = std::find_if(buttons_.begin(), buttons_.end(),
                            [control](const auto& button) { return button->handle() == control; });
  return found == buttons_.end() ? nullptr : found->get();
}

bool VPropertyPage::GetControlValue(int32_t id, std::string& value) const {
  if (!created()) return false;
  const plat::Handle control = plat::ui::child_by_id(handle(), static_cast<uintptr_t>(id));
  if (control == plat::kNullHandle) return false;
  if (VCustomButton* button = FindButton(id)) {
    button->GetValueText(value);
  } else {
    value = plat::ui::window_text(control);
  }
  return true;
}

void VPropertyPage::BrowseFor(int32_t control_id) {
  const plat::Handle control = item(control_id);
  if (control == plat::kNullHandle) return;
  auto found = std::find_if(items_.begin(), items_.end(), [control_id](const auto& preference) {
    return preference->GetKeyId() == control_id;
  });
  if (found != items_.end()) {
    std::string text;
    GetControlValue(control_id, text);
    if ((*found)->Browse(text)) {
      set_modified(true);
      if (VCustomButton* button = FindButton(control_id)) {
        button->SetValueText(text);
        plat::ui::invalidate_rect(control, nullptr, true);
      } else {
        plat::ui::set_window_text(control, text);
      }
    }
  }
  plat::ui::set_focus(control);
}

bool VPropertyPage::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  const auto control_id = static_cast<int32_t>(id);
  if (code == plat::ctl::en::kChange && !filling_) set_modified(true);
  if (code != plat::ctl::bn::kClicked)
    return plat::dlg::PropertyPage::on_command(id, code, control);
  if (control_id == kLoadButton) {
    if (!IsViewer() && VPreferences::Instance().ImportFromFile() && sheet() != nullptr) {
      // The pages show the old values; they must not be applied over the imported ones.
      sheet()->end_dialog(plat::dlg::kIdCancel);
    }
    return true;
  }
  if (control_id == kSaveButton) {
    if (IsViewer()) return true;
    if (auto* preferences = dynamic_cast<VDlgPreference*>(sheet())) preferences->ApplyPages();
    VPreferences::Instance().ExportToFile();
    return true;
  }
  if (VCustomButton* button = FindButton(control_id)) {
    if (auto* browse = dynamic_cast<VBrowseButton*>(button)) {
      BrowseFor(static_cast<int32_t>(browse->PreviousFocusId()));
      return true;
    }
    if (dynamic_cast<VColourButton*>(button) != nullptr) {
      BrowseFor(control_id);
      return true;
    }
    set_modified(true);
  }
  return plat::dlg::PropertyPage::on_command(id, code, control);
}

plat::ui::LResult VPropertyPage::on_message(uint32_t message, plat::ui::WParam wparam,
                                            plat::ui::LParam lparam) {
  if (message == plat::ctl::msg::kDrawItem &&
      prefs_dialogs::DrawOwnedButton(lparam, [this](plat::Handle window) -> VCustomButton* {
        for (const auto& button : buttons_) {
          if (button->handle() == window) return button.get();
        }
        return nullptr;
      })) {
    return 1;
  }
  return plat::dlg::PropertyPage::on_message(message, wparam, lparam);
}
