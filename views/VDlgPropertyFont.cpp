#include "views/VDlgPropertyFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "datamodel/VRange.h"
#include "platform/gfx/FontFamilies.h"
#include "platform/prompt/DialogFieldNames.h"
#include "platform/prompt/DialogFields.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/PrefsDialogs.h"
#include "resources/strings/GraphStrings.h"
#include "units/VUnit.h"
#include "views/VDlgPropertiesGrid.h"

namespace {

constexpr uint32_t kSizeControl = 1014;
constexpr uint32_t kFaceControl = 1241;
constexpr uint32_t kColourControl = 1255;
constexpr uint32_t kFirstCaptionControl = 1249;
constexpr uint32_t kFirstStringControl = 1252;
constexpr uint32_t kVerticalControl = 1243;
constexpr uint32_t kSaveAsDefaultsControl = 1244;
constexpr uint32_t kApplyFontControl = 1245;
constexpr uint32_t kApplyStringsControl = 1246;
constexpr uint32_t kGridButton = 1258;
constexpr uint32_t kMinimumControl = 1073;
constexpr uint32_t kMaximumControl = 1074;

std::string Name(uint32_t id) { return std::to_string(id); }

const char* Check(bool on) { return on ? "1" : "0"; }
bool Checked(const plat::prompt::FieldMap& fields, uint32_t id, bool fallback) {
  const std::optional<std::string> value = fields.get(Name(id));
  return value ? *value == "1" : fallback;
}

// A number typed by a person; the fallback when the text holds none.
double NumberOr(const std::string& text, double fallback) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? fallback : value;
}

}  // namespace

std::vector<std::string> VDlgPropertyFont::OfferedPlaceholders() const {
  // A combo box finds an entry by the start of its text, ignoring case: a placeholder that an
  // entry already begins with is not offered again.
  const auto begins_with = [](const std::string& entry, const std::string& start) {
    if (start.size() > entry.size()) return false;
    for (size_t i = 0; i < start.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(entry[i])) !=
          std::tolower(static_cast<unsigned char>(start[i])))
        return false;
    }
    return true;
  };
  std::vector<std::string> offered;
  for (const std::string& placeholder : placeholders) {
    const bool found = std::any_of(offered.begin(), offered.end(), [&](const std::string& entry) {
      return begins_with(entry, placeholder);
    });
    if (!found) offered.push_back(placeholder);
  }
  return offered;
}

namespace {

std::string Lines(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) {
    if (!joined.empty()) joined += '\n';
    joined += item;
  }
  return joined;
}

}  // namespace

int VDlgPropertyFont::DoModal() {
  plat::prompt::FieldMap fields{{Name(kSizeControl), std::to_string(font_size)},
                                {Name(kFaceControl), font_face},
                                {Name(kColourControl), std::to_string(colour)}};
  // The face combo lists the installed font families; each row's combo its placeholders, and a
  // row without a caption is not offered.
  fields.add(plat::prompt::items_field(kFaceControl), Lines(plat::gfx::installed_font_families()));
  const std::string offered = Lines(OfferedPlaceholders());
  for (uint32_t row = 0; row < 3; ++row) {
    const auto control = static_cast<int>(kFirstStringControl + row);
    if (row_captions[row].empty()) {
      fields.add(plat::prompt::enabled_field(control), "0");
      continue;
    }
    fields.add(Name(kFirstCaptionControl + row), row_captions[row]);
    fields.add(plat::prompt::items_field(control), offered);
    fields.add(Name(kFirstStringControl + row), row_strings[row]);
  }
  if (enable_vertical) fields.add(Name(kVerticalControl), Check(vertical));
  if (enable_save_as_defaults) fields.add(Name(kSaveAsDefaultsControl), Check(save_as_defaults));
  if (enable_apply_font_to_page) fields.add(Name(kApplyFontControl), Check(apply_font_to_page));
  if (enable_apply_strings_to_page)
    fields.add(Name(kApplyStringsControl), Check(apply_strings_to_page));
  if (enable_grid_button) fields.add(Name(kGridButton), "0");
  const int result = plat::prompt::run_dialog(resources::ids::kDialogLabelArea, &fields, title);
  if (result != plat::prompt::kDialogOk) return result;
  const double size = NumberOr(fields.get(Name(kSizeControl)).value_or(""), font_size);
  // A size a font can have: 1 to 200 points.
  font_size = size >= 1 && size <= 200 ? static_cast<int32_t>(size) : font_size;
  font_face = fields.get(Name(kFaceControl)).value_or(font_face);
  colour = static_cast<uint32_t>(NumberOr(fields.get(Name(kColourControl)).value_or(""), colour)) &
           0xFFFFFFu;
  for (uint32_t row = 0; row < 3; ++row) {
    if (row_captions[row].empty()) continue;
    row_strings[row] = fields.get(Name(kFirstStringControl + row)).value_or(row_strings[row]);
  }
  if (enable_vertical) vertical = Checked(fields, kVerticalControl, vertical);
  if (enable_save_as_defaults)
    save_as_defaults = Checked(fields, kSaveAsDefaultsControl, save_as_defaults);
  if (enable_apply_font_to_page)
    apply_font_to_page = Checked(fields, kApplyFontControl, apply_font_to_page);
  if (enable_apply_strings_to_page)
    apply_strings_to_page = Checked(fields, kApplyStringsControl, apply_strings_to_page);
  if (enable_grid_button && Checked(fields, kGridButton, false)) {
    VDlgPropertiesGrid grid;
    grid.spacing = grid_spacing;
    grid.mark_size = grid_mark_size;
    grid.primary_colour = grid_primary_colour;
    grid.secondary_colour = grid_secondary_colour;
    grid.background_colour = grid_background_colour;
    if (grid.DoModal() == plat::prompt::kDialogOk) {
      grid_spacing = grid.spacing;
      grid_mark_size = grid.mark_size;
      grid_primary_colour = grid.primary_colour;
      grid_secondary_colour = grid.secondary_colour;
      grid_background_colour = grid.background_colour;
    }
  }
  return result;
}

bool VLabelAreaEditor::EditLabel(Request& request) {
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
  const VUnit* unit = range.GetUnit();
  const auto shown = [&](double base) { return unit ? unit->FromBase(base) : base; };
  const auto base = [&](double value) { return unit ? unit->ToBase(value) : value; };
  char text[64];
  std::snprintf(text, sizeof text, "%g", shown(range.GetMinimum()));
  std::string minimum = text;
  std::snprintf(text, sizeof text, "%g", shown(range.GetMaximum()));
  std::string maximum = text;
  for (;;) {
    plat::prompt::FieldMap fields{{Name(kMinimumControl), minimum},
                                  {Name(kMaximumControl), maximum}};
    if (plat::prompt::run_dialog(resources::ids::kDialogAxisProperties, &fields) !=
        plat::prompt::kDialogOk)
      return false;
    minimum = fields.get(Name(kMinimumControl)).value_or(minimum);
    maximum = fields.get(Name(kMaximumControl)).value_or(maximum);
    const double low = NumberOr(minimum, std::nan(""));
    const double high = NumberOr(maximum, std::nan(""));
    if (low < high) {
      VRange edited = range;
      edited.Set(base(low), base(high));
      range = edited;
      return true;
    }
    plat::prompt::message_box(plat::res::load_string(resources::ids::kIllegalRange));
  }
}
