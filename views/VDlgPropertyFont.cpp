#include "views/VDlgPropertyFont.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "datamodel/VRange.h"
#include "datamodel/VUnit.h"
#include "platform/prompt/DialogFields.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/ResourceModule.h"
#include "resources/PrefsDialogs.h"
#include "resources/strings/GraphStrings.h"

namespace {

constexpr uint32_t kSizeControl = 1014;
constexpr uint32_t kFaceControl = 1241;
constexpr uint32_t kColourControl = 1255;
constexpr uint32_t kFirstCaptionControl = 1249;
constexpr uint32_t kFirstStringControl = 1252;
constexpr uint32_t kMinimumControl = 1073;
constexpr uint32_t kMaximumControl = 1074;

std::string Name(uint32_t id) { return std::to_string(id); }

// A number typed by a person; the fallback when the text holds none.
double Number(const std::string& text, double fallback) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? fallback : value;
}

}  // namespace

int VDlgPropertyFont::DoModal() {
  plat::prompt::FieldMap fields{{Name(kSizeControl), std::to_string(font_size)},
                                {Name(kFaceControl), font_face},
                                {Name(kColourControl), std::to_string(colour)}};
  for (uint32_t row = 0; row < 3; ++row) {
    if (row_captions[row].empty()) continue;
    fields.add(Name(kFirstCaptionControl + row), row_captions[row]);
    fields.add(Name(kFirstStringControl + row), row_strings[row]);
  }
  const int result = plat::prompt::run_dialog(resources::ids::kDialogLabelArea, &fields, title);
  if (result != plat::prompt::kDialogOk) return result;
  const double size = Number(fields.get(Name(kSizeControl)).value_or(""), font_size);
  // A size a font can have: 1 to 200 points.
  font_size = size >= 1 && size <= 200 ? static_cast<int32_t>(size) : font_size;
  font_face = fields.get(Name(kFaceControl)).value_or(font_face);
  colour = static_cast<uint32_t>(Number(fields.get(Name(kColourControl)).value_or(""), colour)) &
           0xFFFFFFu;
  for (uint32_t row = 0; row < 3; ++row) {
    if (row_captions[row].empty()) continue;
    row_strings[row] = fields.get(Name(kFirstStringControl + row)).value_or(row_strings[row]);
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
  const bool ok = dialog.DoModal() == plat::prompt::kDialogOk;
  request.size_points = dialog.font_size;
  request.face = dialog.font_face;
  request.colour = dialog.colour;
  request.strings = dialog.row_strings;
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
    const double low = Number(minimum, std::nan(""));
    const double high = Number(maximum, std::nan(""));
    if (low < high) {
      VRange edited = range;
      edited.Set(base(low), base(high));
      range = edited;
      return true;
    }
    plat::prompt::message_box(plat::res::load_string(resources::ids::kIllegalRange));
  }
}
