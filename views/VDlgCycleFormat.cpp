/*
 * Runs the dialog on copies of the two strings held in a field map, and takes them back only on
 * OK. The example is computed once, from the strings as they stand when the dialog opens.
 */
#include "views/VDlgCycleFormat.h"

#include "platform/prompt/DialogFields.h"
#include "platform/prompt/Prompt.h"
#include "resources/GraphPageDialogs.h"

namespace {
constexpr const char* kFrontControl = "1280";
constexpr const char* kMiddleControl = "1281";
constexpr const char* kExampleControl = "1282";
}  // namespace

std::string VDlgCycleFormat::Example(const std::string& front, const std::string& middle) {
  return front + "1" + middle + "3";
}

int VDlgCycleFormat::DoModal() {
  plat::prompt::FieldMap fields{{kFrontControl, front_string},
                                {kMiddleControl, middle_string},
                                {kExampleControl, Example(front_string, middle_string)}};
  const int result = plat::prompt::run_dialog(resources::ids::kDialogCycleFormat, &fields);
  // Any other result leaves both strings untouched.
  if (result != plat::prompt::kDialogOk) return result;
  // A field missing from the map keeps its old string.
  front_string = fields.get(kFrontControl).value_or(front_string);
  middle_string = fields.get(kMiddleControl).value_or(middle_string);
  return result;
}
