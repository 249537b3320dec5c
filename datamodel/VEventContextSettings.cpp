// The appearance dialog of an event context: colour, pen style and normalisation scheme.

#include <cstdlib>
#include <string>

#include "datamodel/VDataModelServices.h"
#include "datamodel/VElementType.h"
#include "datamodel/VEventContext.h"
#include "platform/prompt/DialogFields.h"
#include "platform/prompt/Prompt.h"
#include "platform/res/MessageFormat.h"
#include "platform/res/ResourceModule.h"
#include "resources/strings/DatamodelStrings.h"

namespace {

// The trace-appearance dialog: a colour choice, a pen-style choice and a scheme name.
constexpr uint32_t kTraceAppearanceDialog = 151;
constexpr int kDialogOk = 1;

// A number the dialog shows; the current one when the text does not read as a whole number.
uint32_t ReadNumber(const std::optional<std::string>& text, uint32_t current) {
  if (!text || text->empty()) return current;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text->c_str(), &end, 0);
  if (*end != 0 || value > 0xFFFFFFFFull) return current;
  return static_cast<uint32_t>(value);
}

}  // namespace

void VEventContext::EditSettings() {
  std::string title = GetDisplayName();
  if (VTreeNode* parent = GetParent()) {
    if (VTreeNode* trial = parent->FindAncestorOfType(element_type::kFile))
      title = trial->GetDisplayName() + " (" + GetDisplayName() + ")";
  }
  const plat::res::FormatArg title_arg[] = {title};
  const std::string caption = plat::res::format_message(
      plat::res::load_string(resources::ids::kContextAppearanceCaption), title_arg);

  plat::prompt::FieldMap fields{{"colour", std::to_string(colour_)},
                                {"style", std::to_string(display_style_)},
                                {"scheme", scheme_name_}};
  if (plat::prompt::run_dialog(kTraceAppearanceDialog, &fields, caption) != kDialogOk) return;

  const std::string scheme = fields.get("scheme").value_or(std::string());
  if (!scheme.empty()) {
    // A scheme chosen brings its own side colours with the renamed cycles.
    SelectNormScheme(scheme);
    return;
  }
  scheme_name_.clear();
  SetColour(ReadNumber(fields.get("colour"), colour_), true);
  const uint32_t style = ReadNumber(fields.get("style"), display_style_);
  if (style != display_style_) {
    display_style_ = style;
    Changed(kCodeColourChanged);
    SetActiveDataModified();
  }
}
