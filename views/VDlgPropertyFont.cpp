/*
 * Edits a label's font, colour, strings and options in a modal dialog, and connects the label and
 * range editor interfaces to their dialogs. VLabelAreaEditor copies a request into the dialog's
 * members, runs it and copies the members back; in between, on_init_dialog moves the members to
 * the controls and on_ok reads them again. The grid settings take another path: RunGridSettings
 * runs a nested dialog and writes the grid members as soon as that one is confirmed, without
 * waiting for the outer OK. VAxisRangeEditor uses a separate range dialog and replaces the
 * caller's range only after OK.
 */
#include "views/VDlgPropertyFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "datamodel/VRange.h"
#include "platform/ctl/ControlMessages.h"
#include "platform/ctl/OwnerDraw.h"
#include "platform/gfx/FontFamilies.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgEditRange.h"
#include "prefstore/SRange.h"
#include "resources/PrefsDialogs.h"
#include "resources/strings/GraphStrings.h"
#include "units/VUnit.h"
#include "views/VColourButtonControl.h"
#include "views/VDlgPropertiesGrid.h"

namespace {

constexpr uint32_t kSizeControl = 1014;
constexpr uint32_t kFaceControl = 1241;
// Captions and strings are reached by adding the row, 0 to 2, to the first id: 1249 to 1251 and
// 1252 to 1254. The ids of each group must therefore stay consecutive in the template.
constexpr uint32_t kFirstCaptionControl = 1249;
constexpr uint32_t kFirstStringControl = 1252;
constexpr uint32_t kVerticalControl = 1243;
constexpr uint32_t kSaveAsDefaultsControl = 1244;
constexpr uint32_t kApplyFontControl = 1245;
constexpr uint32_t kApplyStringsControl = 1246;

// A number typed by a person; the fallback when the text holds none.
double NumberOr(const std::string& text, double fallback) {
  // Text after a leading number is ignored: "12 pt" gives 12. Infinity and NaN can come through,
  // so the caller has to check the range.
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? fallback : value;
}

}  // namespace

std::vector<std::string> VDlgPropertyFont::OfferedPlaceholders() const {
  // A combo box finds an entry by the start of its text, ignoring case: a placeholder that an
  // entry already begins with is not offered again.
  const auto begins_with = [](const std::string& entry, const std::string& start) {
    // Equal length is allowed, so an exact repeat counts as already offered.
    if (start.size() > entry.size()) return false;
    for (size_t i = 0; i < start.size(); ++i) {
      // The cast keeps characters above 127 from reaching tolower as negative values, for which it
      // is undefined.
      if (std::tolower(static_cast<unsigned char>(entry[i])) !=
          std::tolower(static_cast<unsigned char>(start[i])))
        return false;
    }
    return true;
  };
  std::vector<std::string> offered;
  for (const std::string& placeholder : placeholders) {
    // The order of the placeholders decides: after "Name", "na" is left out, but after "na",
    // "Name" is still offered, since the shorter entry cannot begin with the longer one. An empty
    // placeholder is dropped as soon as the list has an entry.
    const bool found = std::any_of(offered.begin(), offered.end(), [&](const std::string& entry) {
      return begins_with(entry, placeholder);
    });
    if (!found) offered.push_back(placeholder);
  }
  return offered;
}

namespace {

void AddComboText(plat::Handle combo, const std::string& text) {
  plat::ui::send_message(combo, plat::ctl::cb::kAddString, 0,
                         reinterpret_cast<plat::ui::LParam>(text.c_str()));
}

void SetCheck(plat::Handle box, bool on) {
  plat::ui::send_message(box, plat::ctl::bm::kSetCheck, on ? 1 : 0, 0);
}
bool IsChecked(plat::Handle box, bool fallback) {
  // A box that the template lacks gives the caller's value back instead of reading as unchecked.
  if (box == plat::kNullHandle) return fallback;
  return plat::ui::send_message(box, plat::ctl::bm::kGetCheck, 0, 0) == 1;
}

}  // namespace

VDlgPropertyFont::VDlgPropertyFont(plat::Handle parent)
    : plat::dlg::Dialog(resources::ids::kDialogLabelArea, parent) {}

int VDlgPropertyFont::DoModal() {
  return do_modal() == plat::dlg::kIdOk ? plat::prompt::kDialogOk : plat::prompt::kDialogCancel;
}

bool VDlgPropertyFont::on_init_dialog() {
  plat::dlg::Dialog::on_init_dialog();
  // An empty title leaves the caption as the template has it.
  if (!title.empty()) plat::ui::set_window_text(handle(), title);
  plat::ui::set_window_text(item(kSizeControl), std::to_string(font_size));
  // The face combo lists the installed font families; each row's combo its placeholders, and a
  // row without a caption is not offered.
  const plat::Handle faces = item(kFaceControl);
  for (const std::string& face : plat::gfx::installed_font_families()) AddComboText(faces, face);
  plat::ui::set_window_text(faces, font_face);
  // Worked out once, because the three rows share one list.
  const std::vector<std::string> offered = OfferedPlaceholders();
  for (uint32_t row = 0; row < 3; ++row) {
    const plat::Handle combo = item(static_cast<int32_t>(kFirstStringControl + row));
    // on_ok skips rows by the same test, so the string of a disabled row comes back unchanged. The
    // two tests must stay alike.
    if (row_captions[row].empty()) {
      plat::ui::enable_window(combo, false);
      continue;
    }
    plat::ui::set_window_text(item(static_cast<int32_t>(kFirstCaptionControl + row)),
                              row_captions[row]);
    for (const std::string& placeholder : offered) AddComboText(combo, placeholder);
    plat::ui::set_window_text(combo, row_strings[row]);
  }
  colour_button::Show(item(kColourButton), colour);
  // Each entry pairs a control with whether it is offered and whether it is checked. A box that is
  // not offered still shows its value, only greyed.
  const std::pair<uint32_t, std::pair<bool, bool>> checks[] = {
      {kVerticalControl, {enable_vertical, vertical}},
      {kSaveAsDefaultsControl, {enable_save_as_defaults, save_as_defaults}},
      {kApplyFontControl, {enable_apply_font_to_page, apply_font_to_page}},
      {kApplyStringsControl, {enable_apply_strings_to_page, apply_strings_to_page}}};
  for (const auto& [id, state] : checks) {
    const plat::Handle box = item(static_cast<int32_t>(id));
    SetCheck(box, state.second);
    plat::ui::enable_window(box, state.first);
  }
  plat::ui::enable_window(item(kGridButton), enable_grid_button);
  return true;
}

void VDlgPropertyFont::on_ok() {
  // The range is tested before the fraction is cut off: "12.7" gives 12, while "0.5" is refused
  // and cannot become 0. "250", and text without a number, keep the old size; NaN fails both
  // comparisons and does the same.
  const double size = NumberOr(plat::ui::window_text(item(kSizeControl)), font_size);
  // A size a font can have: 1 to 200 points.
  font_size = size >= 1 && size <= 200 ? static_cast<int32_t>(size) : font_size;
  // A missing control leaves the face as it was, where reading it regardless could replace the
  // name with an empty text.
  if (const plat::Handle faces = item(kFaceControl)) font_face = plat::ui::window_text(faces);
  colour = colour_button::Read(item(kColourButton), colour);
  for (uint32_t row = 0; row < 3; ++row) {
    if (row_captions[row].empty()) continue;
    if (const plat::Handle combo = item(static_cast<int32_t>(kFirstStringControl + row)))
      row_strings[row] = plat::ui::window_text(combo);
  }
  // An option not offered keeps its value.
  if (enable_vertical) vertical = IsChecked(item(kVerticalControl), vertical);
  if (enable_save_as_defaults)
    save_as_defaults = IsChecked(item(kSaveAsDefaultsControl), save_as_defaults);
  if (enable_apply_font_to_page)
    apply_font_to_page = IsChecked(item(kApplyFontControl), apply_font_to_page);
  if (enable_apply_strings_to_page)
    apply_strings_to_page = IsChecked(item(kApplyStringsControl), apply_strings_to_page);
  // The controls are read before the base handles OK, so the members are complete by then.
  plat::dlg::Dialog::on_ok();
}

// The nested dialog works on its own copies, so its Cancel changes nothing here. Its OK takes
// effect at once, and a later Cancel of this dialog does not take the grid values back.
void VDlgPropertyFont::RunGridSettings() {
  VDlgPropertiesGrid grid(handle());
  grid.spacing = grid_spacing;
  grid.mark_size = grid_mark_size;
  grid.primary_colour = grid_primary_colour;
  grid.secondary_colour = grid_secondary_colour;
  grid.background_colour = grid_background_colour;
  // All five values are taken together or not at all.
  if (grid.DoModal() != plat::prompt::kDialogOk) return;
  grid_spacing = grid.spacing;
  grid_mark_size = grid.mark_size;
  grid_primary_colour = grid.primary_colour;
  grid_secondary_colour = grid.secondary_colour;
  grid_background_colour = grid.background_colour;
}

bool VDlgPropertyFont::on_command(uint32_t id, uint16_t code, plat::Handle control) {
  if (code == plat::ctl::bn::kClicked && static_cast<int32_t>(id) == kColourButton) {
    colour_button::Choose(item(kColourButton));
    return true;
  }
  if (code == plat::ctl::bn::kClicked && static_cast<int32_t>(id) == kGridButton) {
    // The option is tested again here, so a click command opens the settings only when the opener
    // offered them. The command counts as handled either way.
    if (enable_grid_button) RunGridSettings();
    return true;
  }
  return plat::dlg::Dialog::on_command(id, code, control);
}

plat::dlg::LResult VDlgPropertyFont::on_message(uint32_t message, plat::dlg::WParam wparam,
                                                plat::dlg::LParam lparam) {
  if (message == plat::ctl::msg::kDrawItem && lparam != 0) {
    const auto& request = *reinterpret_cast<const plat::ctl::DrawItemRequest*>(lparam);
    // Only the colour button is painted here; draw requests of other controls go to the base.
    if (request.control_id == static_cast<uint32_t>(kColourButton)) {
      colour_button::Draw(request);
      return 1;
    }
  }
  return plat::dlg::Dialog::on_message(message, wparam, lparam);
}

bool VLabelAreaEditor::EditLabel(Request& request) {
  // The dialog is made with the default parent, so it gets no owner window from here.
  VDlgPropertyFont dialog;
  dialog.font_size = request.size_points;
  dialog.font_face = request.face;
  dialog.colour = request.colour;
  dialog.row_captions = request.captions;
  dialog.row_strings = request.strings;
  dialog.placeholders = request.placeholders;
  dialog.title = request.title;
  dialog.vertical = request.vertical;
  dialog.save_as_defaults = request.save_as_defaults;
  dialog.apply_font_to_page = request.apply_font_to_page;
  dialog.apply_strings_to_page = request.apply_strings_to_page;
  dialog.enable_vertical = request.offer_vertical;
  dialog.enable_save_as_defaults = request.offer_save_as_defaults;
  dialog.enable_apply_font_to_page = request.offer_apply_font_to_page;
  dialog.enable_apply_strings_to_page = request.offer_apply_strings_to_page;
  dialog.enable_grid_button = request.offer_grid;
  dialog.grid_spacing = request.grid.spacing;
  dialog.grid_mark_size = request.grid.mark_size;
  dialog.grid_primary_colour = request.grid.primary_colour;
  dialog.grid_secondary_colour = request.grid.secondary_colour;
  dialog.grid_background_colour = request.grid.background_colour;
  const bool ok = dialog.DoModal() == plat::prompt::kDialogOk;
  // The copy back runs after Cancel too. The fields that on_ok writes then still hold the
  // request's own values, but a grid confirmed in the nested dialog reaches the request even when
  // the answer is false.
  request.size_points = dialog.font_size;
  request.face = dialog.font_face;
  request.colour = dialog.colour;
  request.strings = dialog.row_strings;
  request.vertical = dialog.vertical;
  request.save_as_defaults = dialog.save_as_defaults;
  request.apply_font_to_page = dialog.apply_font_to_page;
  request.apply_strings_to_page = dialog.apply_strings_to_page;
  request.grid = {dialog.grid_spacing, dialog.grid_mark_size, dialog.grid_primary_colour,
                  dialog.grid_secondary_colour, dialog.grid_background_colour};
  return ok;
}

bool VAxisRangeEditor::EditRange(VRange& range) {
  // The range dialog of the preferences: the limits, and the quantity and unit to show them in.
  VDlgEditRange dialog(SRange::Between(range.GetMinimum(), range.GetMaximum(), range.GetUnit()),
                       plat::ui::active_window());
  // Cancel leaves before the caller's range has been touched.
  if (dialog.do_modal() != plat::dlg::kIdOk) return false;
  // Starting from a copy carries over whatever else the range holds, and the caller's range is
  // replaced in a single step once unit and limits are both set.
  VRange edited = range;
  // The dialog's range holds its unit as a pointer to const, while SetUnit takes a plain pointer.
  edited.SetUnit(const_cast<VUnit*>(dialog.m_range.unit));
  edited.Set(dialog.m_range.minimum, dialog.m_range.maximum);
  range = edited;
  return true;
}
