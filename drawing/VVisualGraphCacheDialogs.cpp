// A graph pane's label dialogs: its title, its value axis and its bottom label, each the label
// dialog with the band's font, colour and texts and, for the axis and the bottom label, the
// grid. "Apply to whole page" sends the font (and grid) or the strings to every graph of the
// page through the root; the choice is remembered for the whole program.

#include <cmath>
#include <string>

#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "datamodel/VString.h"
#include "drawing/ILabelEditor.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VisualCodes.h"
#include "drawing/VisualHelpers.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferenceStorage.h"
#include "resources/GraphPageDialogs.h"
#include "resources/strings/DrawingStrings.h"
#include "resources/strings/GraphStrings.h"

namespace {

using drawing::Text;

// The apply-to-whole-page choices, kept for the whole program.
bool g_font_to_page = false;
bool g_strings_to_page = false;

// The 64-bit parameter takes signed and unsigned 32-bit arguments alike; the value is then cut to
// the 32 bits an integer property carries, and it has no unit.
VInteger Integer(int64_t value) { return VInteger(static_cast<int32_t>(value), nullptr); }

// The overload is chosen by the type of the value: a font face is stored as a string, a size or
// flag as an integer. Pass an int32_t for numbers, as a double would have to be narrowed on the
// way.
void SaveDefault(const char* name, const std::string& value) {
  VPreferenceStorage::WriteString("", kPreferencesSection, name, value);
}
void SaveDefault(const char* name, int32_t value) {
  VPreferenceStorage::WriteInt("", kPreferencesSection, name, value);
}

}  // namespace

// Shows the editor on the caller's request, which is edited in place, and picks who receives the
// results. On false (no editor, or the dialog was cancelled) the targets are left as they were,
// null in the callers here, so a caller must return before using them.
bool VVisualGraphCache::RunLabelDialog(ILabelEditor::Request& request, VVisual*& font_target,
                                       VVisual*& strings_target) {
  ILabelEditor* editor = ILabelEditor::Get();
  if (!editor) return false;
  request.offer_apply_font_to_page = true;
  request.apply_font_to_page = g_font_to_page;
  request.offer_save_as_defaults = true;
  request.apply_strings_to_page = g_strings_to_page;
  if (!editor->EditLabel(request)) return false;
  // The choices are remembered after the dialog was confirmed, so a cancelled dialog leaves them
  // as they were.
  g_font_to_page = request.apply_font_to_page;
  // A dialog that does not offer the strings choice must not overwrite what was chosen in one that
  // does.
  if (request.offer_apply_strings_to_page) g_strings_to_page = request.apply_strings_to_page;
  VVisual* root = GetRoot();
  // Without a root the pane itself is the target, so both targets are non-null whenever true is
  // returned.
  font_target = request.apply_font_to_page && root ? root : this;
  strings_target =
      request.offer_apply_strings_to_page && request.apply_strings_to_page && root ? root : this;
  return true;
}

void VVisualGraphCache::TitleDialog() {
  ILabelEditor::Request request;
  // Sizes are held in fiftieths of a point and edited in whole points: 525 is shown as 10, and
  // confirming the dialog then stores 500 even when nothing was changed.
  request.size_points = static_cast<int32_t>(top_label_size_ / 50);
  request.face = top_font_;
  request.colour = top_label_colour_;
  request.captions[0] = Text(resources::ids::kLabelTextCaption);
  request.strings[0] = GetName();
  VVisual* target = nullptr;
  VVisual* strings_target = nullptr;
  if (!RunLabelDialog(request, target, strings_target)) return;
  // An entry of 0 or less becomes one point, that is 50, which is also the smallest size
  // BandFontSize lets through when the pane is drawn.
  const int32_t size = std::max(1, request.size_points) * 50;
  target->SetProperty(kPropertyTopFont, VString(request.face));
  target->SetProperty(kPropertyTopSize, Integer(size));
  target->SetProperty(kPropertyTopColour, Integer(request.colour));
  // The title goes to this pane alone, whatever was chosen for the page. An unchanged one is left
  // alone, so that confirming a new font does not mark the title as fixed.
  if (request.strings[0] != GetName()) {
    SetName(MakeNameUnique(request.strings[0]));
    title_fixed_ = 1;
  }
  if (request.save_as_defaults) {
    SaveDefault("Top Label", request.face);
    SaveDefault("Top Label Size", size);
  }
  Invalidate(kStateContent);
}

void VVisualGraphCache::AxisDialog() {
  ILabelEditor::Request request;
  request.size_points = static_cast<int32_t>(side_label_size_ / 50);
  request.face = side_font_;
  request.colour = side_label_colour_;
  request.offer_vertical = true;
  request.vertical = vertical_side_label_ != 0;
  request.captions = {Text(resources::ids::kTopStringCaption),
                      Text(resources::ids::kMiddleStringCaption),
                      Text(resources::ids::kBottomStringCaption)};
  request.strings = {top_string_, middle_string_, bottom_string_};
  // The loop runs over string ids, so every id between the two ends must have a text; one more
  // placeholder is appended after that run.
  for (uint32_t id = resources::ids::kAxisEmpty; id <= resources::ids::kAxisUnitSymbol; ++id)
    request.placeholders.push_back(Text(id));
  request.placeholders.push_back(Text(resources::ids::kAxisUnitSymbolAndNumbers));
  request.offer_apply_strings_to_page = true;
  request.offer_grid = true;
  // The values are given by position: spacing, mark size, primary, secondary and background
  // colour. They are read back by name below, so a swapped pair would compile and exchange two
  // settings.
  request.grid = {value_step_, value_line_length_, coarse_grid_colour_, fine_grid_colour_,
                  background_colour_};
  VVisual* target = nullptr;
  VVisual* strings_target = nullptr;
  if (!RunLabelDialog(request, target, strings_target)) return;
  const int32_t size = std::max(1, request.size_points) * 50;
  target->SetProperty(kPropertySideFont, VString(request.face));
  target->SetProperty(kPropertySideSize, Integer(size));
  target->SetProperty(kPropertySideColour, Integer(request.colour));
  target->SetProperty(kPropertyVerticalSide, Integer(request.vertical ? 1 : 0));
  target->SetProperty(kPropertyCoarseGrid, Integer(request.grid.primary_colour));
  target->SetProperty(kPropertyFineGrid, Integer(request.grid.secondary_colour));
  target->SetProperty(kPropertyBackground, Integer(request.grid.background_colour));
  target->SetProperty(kPropertyValueLineLength, Integer(request.grid.mark_size));
  // A step is a positive number of display units; anything else is automatic.
  const double step = request.grid.spacing;
  // NaN, infinity, 0 and negative entries all become 0.0, for which Layout calls
  // AutomaticValueStep. The step is set on this pane directly, not through the target as the other
  // grid settings are.
  value_step_ = std::isfinite(step) && step > 0.0 ? step : 0.0;
  // The indexes follow the order in which the strings were put into the request: top, middle,
  // bottom.
  strings_target->SetProperty(kPropertyTopString, VString(request.strings[0]));
  strings_target->SetProperty(kPropertyMiddleString, VString(request.strings[1]));
  strings_target->SetProperty(kPropertyBottomString, VString(request.strings[2]));
  if (request.save_as_defaults) {
    SaveDefault("Side Label", request.face);
    SaveDefault("Side Label Size", size);
    SaveDefault("Vertical Side Label", request.vertical ? 1 : 0);
    SaveDefault("Vertical Mark Size", request.grid.mark_size);
  }
  Invalidate(kStateContent);
}

void VVisualGraphCache::BottomLabelDialog() {
  ILabelEditor::Request request;
  request.size_points = static_cast<int32_t>(bottom_label_size_ / 50);
  request.face = bottom_font_;
  request.colour = bottom_label_colour_;
  // The third caption and string are empty because this dialog edits two texts.
  request.captions = {Text(resources::ids::kBottomLabelCaption),
                      Text(resources::ids::kSecondBottomLabelCaption), std::string()};
  request.strings = {bottom_label_, second_bottom_label_, std::string()};
  // Layout compares the bottom label with these same two texts. A label equal to one of them is
  // not drawn as text but turns on the numbers at the time marks, the second with the unit's
  // symbol.
  request.placeholders = {Text(resources::ids::kTickMarkValues),
                          Text(resources::ids::kTickMarkValuesAndUnit)};
  request.offer_apply_strings_to_page = true;
  request.offer_grid = true;
  request.grid = {time_mark_spacing_, time_mark_length_, coarse_grid_colour_, fine_grid_colour_,
                  background_colour_};
  VVisual* target = nullptr;
  VVisual* strings_target = nullptr;
  if (!RunLabelDialog(request, target, strings_target)) return;
  const int32_t size = std::max(1, request.size_points) * 50;
  target->SetProperty(kPropertyBottomFont, VString(request.face));
  target->SetProperty(kPropertyBottomSize, Integer(size));
  target->SetProperty(kPropertyBottomColour, Integer(request.colour));
  target->SetProperty(kPropertyCoarseGrid, Integer(request.grid.primary_colour));
  target->SetProperty(kPropertyFineGrid, Integer(request.grid.secondary_colour));
  target->SetProperty(kPropertyBackground, Integer(request.grid.background_colour));
  target->SetProperty(kPropertyTimeMarkLength, Integer(request.grid.mark_size));
  // A spacing that is not finite becomes 0, and Layout draws time marks for a spacing above 0.
  const double spacing = std::isfinite(request.grid.spacing) ? request.grid.spacing : 0.0;
  target->SetProperty(kPropertyTimeMarkSpacing, VDouble(spacing));
  strings_target->SetProperty(kPropertyBottomLabel, VString(request.strings[0]));
  // The second label is set on this pane directly, while the first goes through the strings
  // target.
  second_bottom_label_ = request.strings[1];
  if (request.save_as_defaults) {
    SaveDefault("Bottom Label", request.face);
    SaveDefault("Bottom Label Size", size);
    SaveDefault("Horizontal Mark Size", request.grid.mark_size);
    // The default is a whole number from 0 to 100: a spacing of 12.5 is saved as 12 and one of 250
    // as 100, while the graph itself is given the exact value.
    SaveDefault("Horizontal Tick Spacing", static_cast<int32_t>(std::clamp(spacing, 0.0, 100.0)));
  }
  Invalidate(kStateContent);
}
