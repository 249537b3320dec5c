#include "views/VDlgPropertyTrace.h"

#include "platform/prompt/DialogFields.h"
#include "platform/prompt/Prompt.h"
#include "resources/strings/GraphStrings.h"
#include "views/VComboBox.h"
#include "views/VDlgPropertyFont.h"
#include "views/VDlgSelectEvents.h"
#include "views/VDlgThumbnailLayout.h"

int VDlgPropertyTrace::DoModal() {
  VComboBox colours = VComboBox::ColourList(colour);
  VComboBox styles = VComboBox::PenStyleList();
  colours.SetCurrent(colours.GetItem(colours.FindValue(colour)));
  const int32_t style_index = styles.FindValue(static_cast<uint32_t>(pen_style));
  // A style outside the list shows as the first, "Solid".
  const SComboItem shown_style = styles.GetItem(style_index < 0 ? 0 : style_index);
  const std::string colour_field = std::to_string(resources::ids::kTraceColourControl);
  const std::string style_field = std::to_string(resources::ids::kTracePenStyleControl);
  plat::prompt::FieldMap fields{{colour_field, colours.GetCurrent().text},
                                {style_field, shown_style.text}};
  const int result =
      plat::prompt::run_dialog(resources::ids::kDialogTraceAppearance, &fields, caption);
  if (result != plat::prompt::kDialogOk) return result;
  const std::string chosen_colour = fields.get(colour_field).value_or(colours.GetCurrent().text);
  const int32_t colour_index = colours.FindText(chosen_colour);
  if (colour_index >= 0) {
    const uint32_t value = colours.GetItem(colour_index).value;
    if (value != colour) colour_untouched = false;
    colour = value;
  }
  const int32_t chosen_style = styles.FindText(fields.get(style_field).value_or(shown_style.text));
  pen_style = static_cast<int32_t>(styles.GetItem(chosen_style < 0 ? 0 : chosen_style).value);
  return result;
}

bool VTraceAppearanceEditor::EditAppearance(uint32_t& colour, int32_t& pen_style) {
  VDlgPropertyTrace dialog;
  dialog.colour = colour;
  dialog.pen_style = pen_style;
  if (dialog.DoModal() != plat::prompt::kDialogOk) return false;
  colour = dialog.colour;
  pen_style = dialog.pen_style;
  return true;
}

void InstallGraphDialogs() {
  static VTraceAppearanceEditor appearance;
  static VLabelAreaEditor labels;
  static VAxisRangeEditor ranges;
  ITraceAppearanceEditor::Install(&appearance);
  ILabelEditor::Install(&labels);
  IRangeEditor::Install(&ranges);
  static VGraphPageEditor pages;
  IGraphPageEditor::Install(&pages);
  static VEventSelector events;
  IEventSelector::Install(&events);
}
