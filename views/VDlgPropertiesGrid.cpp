#include "views/VDlgPropertiesGrid.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/prompt/DialogFields.h"
#include "platform/prompt/Prompt.h"
#include "resources/GraphPageDialogs.h"

namespace {

constexpr const char* kSpacingControl = "1265";
constexpr const char* kMarkSizeControl = "1266";
constexpr const char* kPrimaryControl = "1264";
constexpr const char* kSecondaryControl = "1256";
constexpr const char* kBackgroundControl = "1257";

// A number typed by a person; the fallback when the text holds none or is not finite.
double BoundedNumber(const std::string& text, double fallback) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !(value == value) || value > 1e10 || value < -1e10) return fallback;
  return value;
}

uint32_t Colour(const std::string& text, uint32_t fallback) {
  const double value = BoundedNumber(text, -1.0);
  return value >= 0 && value <= 4294967295.0 ? static_cast<uint32_t>(value) : fallback;
}

}  // namespace

int VDlgPropertiesGrid::DoModal() {
  char spacing_text[64];
  std::snprintf(spacing_text, sizeof spacing_text, "%g", spacing);
  plat::prompt::FieldMap fields{{kSpacingControl, spacing_text},
                                {kMarkSizeControl, std::to_string(mark_size)},
                                {kPrimaryControl, std::to_string(primary_colour)},
                                {kSecondaryControl, std::to_string(secondary_colour)},
                                {kBackgroundControl, std::to_string(background_colour)}};
  const int result = plat::prompt::run_dialog(resources::ids::kDialogGridSettings, &fields);
  if (result != plat::prompt::kDialogOk) return result;
  spacing = BoundedNumber(fields.get(kSpacingControl).value_or(""), spacing);
  mark_size =
      static_cast<int32_t>(BoundedNumber(fields.get(kMarkSizeControl).value_or(""), mark_size));
  primary_colour = Colour(fields.get(kPrimaryControl).value_or(""), primary_colour);
  secondary_colour = Colour(fields.get(kSecondaryControl).value_or(""), secondary_colour);
  background_colour = Colour(fields.get(kBackgroundControl).value_or(""), background_colour);
  return result;
}
