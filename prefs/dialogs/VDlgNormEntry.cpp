/*
 * Edits one scheme: its name, start and end events, next cycle and three colours. The dialog works
 * on its controls, with each colour kept as text inside its button, and on_ok copies everything to
 * the members at the end, so Cancel leaves them as they were. While the user types, NameChanged
 * keeps the scheme's own name as the first row of the next-cycle list, using shown_name_ to know
 * what that row holds.
 */
#include "prefs/dialogs/VDlgNormEntry.h"

#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VCustomButton.h"
#include "prefs/dialogs/VPreferenceDialogs.h"
#include "prefstore/SNormInfo.h"
#include "prefstore/SPreference.h"
#include "resources/strings/PrefsDialogStrings.h"
#include "resources/strings/PrefsStrings.h"

using namespace prefs_dialogs;

namespace {

namespace ids = resources::ids;

}  // namespace

VDlgNormEntry::VDlgNormEntry(plat::Handle parent) : plat::dlg::Dialog(kTemplateId, parent) {}

VDlgNormEntry::~VDlgNormEntry() = default;

// A kind outside the three named ones reads as foot contact, the same fallback that KindFromText
// uses.
std::string VDlgNormEntry::KindText(int32_t kind) {
  switch (kind) {
    case SNormInfo::kGeneral:
      return plat::res::load_string(ids::kEventGeneral);
    case SNormInfo::kFootOff:
      return plat::res::load_string(ids::kEventFootOff);
    default:
      return plat::res::load_string(ids::kEventFootContact);
  }
}

// Compares with the same string resources that filled the lists, so it reverses KindText whatever
// wording they hold. Empty or unknown text gives foot contact.
int32_t VDlgNormEntry::KindFromText(const std::string& text) {
  if (text == plat::res::load_string(ids::kEventFootOff)) return SNormInfo::kFootOff;
  if (text == plat::res::load_string(ids::kEventGeneral)) return SNormInfo::kGeneral;
  return SNormInfo::kFootContact;
}

bool VDlgNormEntry::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  // Showing the name is no typing: the next-cycle choices stay as offered.
  shown_name_ = m_name;
  // Setting the text can raise an edit change at once; NameChanged then finds the name equal to
  // shown_name_ and returns.
  plat::ui::set_window_text(item(kNameControl), m_name);
  for (int32_t id : {kStartControl, kEndControl}) {
    const plat::Handle events = item(id);
    for (uint32_t text : {ids::kEventFootContact, ids::kEventFootOff, ids::kEventGeneral})
      AddItem(events, plat::res::load_string(text));
    SelectComboItem(events, FindItemExact(events, KindText(id == kStartControl ? m_start : m_end)));
  }
  const plat::Handle next = item(kNextCycleControl);
  // When m_name is not empty, its entry must be the first of m_choices, because NameChanged
  // replaces or deletes row 0 as the scheme's own name.
  for (const std::string& choice : m_choices) AddItem(next, choice);
  SelectComboItem(next, FindItemExact(next, m_next_cycle));
  const std::pair<int32_t, plat::Color> colours[] = {{kLeftColourButton, m_left},
                                                     {kRightColourButton, m_right},
                                                     {kDefaultColourButton, m_default}};
  for (const auto& [id, colour] : colours) {
    auto button = std::make_unique<VColourButton>();
    // A button that cannot be adopted is left out of buttons_; its colour then keeps the caller's
    // value through OK.
    if (!AdoptControl(*button, item(id))) continue;
    button->SetValueText(SPreference::IntToText(static_cast<int32_t>(colour)));
    buttons_.push_back(std::move(button));
  }
  return true;
}

// Null means the id belongs to none of the colour buttons, which is how on_command tells their
// clicks from others.
VColourButton* VDlgNormEntry::FindButton(int32_t id) const {
  const plat::Handle control = item(id);
  for (const auto& button : buttons_) {
    if (button->handle() == control) return button.get();
  }
  return nullptr;
}

// Mirrors the typed name in row 0 of the next-cycle list. A first character inserts the row,
// clearing the name deletes it, and any other edit replaces it. Typing "A", then "AB", then
// clearing the box runs insert, replace and delete in turn.
void VDlgNormEntry::NameChanged() {
  const std::string name = ControlText(item(kNameControl));
  if (name == shown_name_) return;
  const plat::Handle next = item(kNextCycleControl);
  const std::string copy = name;
  if (shown_name_.empty()) {
    plat::ui::send_message(next, plat::ctl::cb::kInsertString, 0,
                           reinterpret_cast<plat::ui::LParam>(copy.c_str()));
  } else if (name.empty()) {
    plat::ui::send_message(next, plat::ctl::cb::kDeleteString, 0, 0);
  } else {
    // Deleting the selected row drops the selection, so its index is taken first. The replacement
    // restores the row count, and the same index again means the same choice.
    const int32_t selected = ComboSelection(next);
    plat::ui::send_message(next, plat::ctl::cb::kDeleteString, 0, 0);
    plat::ui::send_message(next, plat::ctl::cb::kInsertString, 0,
                           reinterpret_cast<plat::ui::LParam>(copy.c_str()));
    if (selected >= 0) SelectComboItem(next, selected);
  }
  shown_name_ = name;
}

bool VDlgNormEntry::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  const auto control_id = static_cast<int32_t>(id);
  if (control_id == kNameControl && code == plat::ctl::en::kChange) {
    NameChanged();
    return true;
  }
  if (code == plat::ctl::bn::kClicked) {
    // Other clicks, such as those on OK and Cancel, fall through to the base class.
    if (VColourButton* button = FindButton(control_id)) {
      std::string text;
      button->GetValueText(text);
      plat::prompt::ColorRequest request;
      request.initial = static_cast<plat::Color>(SPreference::TextToInt(text));
      // No value comes back when the chooser is cancelled; the button then keeps its colour and is
      // not redrawn.
      if (std::optional<plat::Color> colour = plat::prompt::choose_color(request)) {
        button->SetValueText(SPreference::IntToText(static_cast<int32_t>(*colour)));
        plat::ui::invalidate_rect(button->handle(), nullptr, true);
      }
      return true;
    }
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

plat::ui::LResult VDlgNormEntry::on_message(uint32_t message, plat::ui::WParam wparam,
                                            plat::ui::LParam lparam) {
  // The lambda finds the button object behind the window to be drawn. If nothing was drawn here,
  // the message goes on to the base class.
  if (message == plat::ctl::msg::kDrawItem &&
      prefs_dialogs::DrawOwnedButton(lparam, [this](plat::Handle window) -> VCustomButton* {
        for (const auto& button : buttons_) {
          if (button->handle() == window) return button.get();
        }
        return nullptr;
      })) {
    return 1;
  }
  return plat::dlg::Dialog::on_message(message, wparam, lparam);
}

void VDlgNormEntry::on_ok() {
  const std::string name = ControlText(item(kNameControl));
  // ";" parts the fields of the schemes' file: such a name would not come back.
  if (name.find(';') != std::string::npos) {
    plat::prompt::message_box(ids::kPrefsSchemeNameSeparator, plat::prompt::kOk,
                              plat::prompt::kIconWarning);
    plat::ui::set_focus(item(kNameControl));
    return;
  }
  // Members are written only from here on, after the name has passed, so a refused OK changes none
  // of them.
  m_name = name;
  const std::pair<int32_t, plat::Color*> colours[] = {{kLeftColourButton, &m_left},
                                                      {kRightColourButton, &m_right},
                                                      {kDefaultColourButton, &m_default}};
  for (const auto& [id, colour] : colours) {
    if (VColourButton* button = FindButton(id)) {
      std::string text;
      button->GetValueText(text);
      *colour = static_cast<plat::Color>(SPreference::TextToInt(text));
    }
  }
  // With no event selected the text is empty, which KindFromText turns into foot contact.
  for (const auto& [id, kind] : {std::pair<int32_t, int32_t*>{kStartControl, &m_start},
                                 std::pair<int32_t, int32_t*>{kEndControl, &m_end}}) {
    const plat::Handle events = item(id);
    const int32_t index = ComboSelection(events);
    *kind = KindFromText(index >= 0 ? ItemText(events, index) : std::string());
  }
  const plat::Handle next = item(kNextCycleControl);
  const int32_t index = ComboSelection(next);
  // Without a selection, for instance after the selected own name was cleared, the former next
  // cycle stays.
  if (index >= 0) m_next_cycle = ItemText(next, index);
  end_dialog(plat::dlg::kIdOk);
}
