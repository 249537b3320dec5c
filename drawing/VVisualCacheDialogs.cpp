// The thumbnail page's dialogs: its layout, its title and its key, and the data-management
// field a "<TESSARK DATA FIELD>" placeholder names.

#include <algorithm>
#include <cstdlib>

#include "datamodel/VDouble.h"
#include "datamodel/VInteger.h"
#include "drawing/IGraphPageEditor.h"
#include "drawing/ILabelEditor.h"
#include "drawing/IVisualClock.h"
#include "drawing/VVisualCache.h"
#include "drawing/VisualCodes.h"
#include "drawing/VisualHelpers.h"
#include "platform/res/ResourceModule.h"
#include "prefstore/VPreferenceStorage.h"
#include "prefstore/VPreferences.h"
#include "resources/GraphPageDialogs.h"
#include "resources/strings/DrawingStrings.h"

namespace {

using drawing::StartsWith;
using drawing::Text;

// The same names serve for reading and writing the cycle texts, so a changed name leaves texts
// stored earlier unread.
constexpr const char* kCycleFirstValue = "Cycle First String";
constexpr const char* kCycleMiddleValue = "Cycle Middle String";

// Sizes are stored at 50 units to the point and edited in whole points. The division drops the
// remainder, so 1049 shows as 20 points and OK stores it as 1000, even when the size was not
// touched.
int32_t ToPoints(int32_t fiftieths) { return fiftieths / 50; }
// At least one point is stored: an entry of 0 or below becomes 50, so the font size cannot reach
// zero.
int32_t FromPoints(int32_t points) { return std::max(1, points) * 50; }

}  // namespace

// Fills a Layout from the page, its panes and the shared settings, lets the editor change that
// copy and writes it back only on OK. Without an editor or after Cancel nothing is changed and no
// new layout is asked for.
void VVisualCache::ThumbnailLayoutDialog() {
  IGraphPageEditor* editor = IGraphPageEditor::Get();
  if (!editor) return;
  const VPreferences& prefs = VPreferences::Instance();
  IGraphPageEditor::Layout layout;
  // The preferences give the starting values. The result of GetProperty is not looked at, so the
  // dialog shows whatever the value holds after the call.
  VInteger fixed(prefs.fixed_aspect_ratio, nullptr);
  GetProperty(kPropertyFixedAspect, fixed);
  layout.fixed_aspect = fixed.AsInt() != 0;
  VDouble ratio(std::atof(prefs.aspect_ratio.c_str()));
  GetProperty(kPropertyAspectRatio, ratio);
  layout.aspect_ratio = ratio.AsDouble();
  VInteger thickness(1, nullptr);
  GetProperty(kPropertyThickness, thickness);
  layout.boundary_thickness = thickness.AsInt();

  // A reference, so the assignments after OK reach every thumbnail page, while the columns and
  // rows belong to this page alone.
  ThumbnailSettings& settings = GetThumbnailSettings();
  layout.columns = columns_;
  layout.rows = rows_;
  layout.top_bottom_margin = settings.top_margin;
  layout.left_right_margin = settings.side_margin;
  layout.top_label_space = settings.top_label_space;
  layout.side_label_space = settings.side_label_space;
  layout.bottom_label_space = settings.bottom_label_space;
  // The automatic spaces go to the dialog as text, 12 as "(12)", and are not read back.
  const auto automatic = [](uint16_t space) { return "(" + std::to_string(space) + ")"; };
  layout.top_auto = automatic(settings.auto_top_label_space);
  layout.side_auto = automatic(settings.auto_side_label_space);
  layout.bottom_auto = automatic(settings.auto_bottom_label_space);
  if (!editor->EditLayout(layout)) return;

  // Clamped before narrowing, so 40000 becomes 32767 and -1 becomes 0 instead of wrapping to
  // another number.
  columns_ = static_cast<int16_t>(std::clamp(layout.columns, 0, 0x7FFF));
  rows_ = static_cast<int16_t>(std::clamp(layout.rows, 0, 0x7FFF));
  // The unsigned settings are held in range the same way: 70000 becomes 65535, where a bare cast
  // would give 4464.
  const auto pixels = [](int32_t value) {
    return static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF));
  };
  settings.top_margin = pixels(layout.top_bottom_margin);
  settings.side_margin = pixels(layout.left_right_margin);
  settings.top_label_space = pixels(layout.top_label_space);
  settings.side_label_space = pixels(layout.side_label_space);
  settings.bottom_label_space = pixels(layout.bottom_label_space);
  SetProperty(kPropertyAspectRatio, VDouble(layout.aspect_ratio));
  SetProperty(kPropertyFixedAspect, VInteger(layout.fixed_aspect ? 1 : 0, nullptr));
  SetProperty(kPropertyThickness, VInteger(layout.boundary_thickness, nullptr));
  Invalidate(kStateLayout);
}

// Both halves edit a copy in a Request and take it over only on OK. The title's text is the root's
// own name, so that half writes to the root as well as to this cache.
void VVisualCache::KeyTitleDialog(bool title) {
  ILabelEditor* editor = ILabelEditor::Get();
  VVisual* root = GetRoot();
  if (editor && title) {
    ILabelEditor::Request request;
    request.size_points = ToPoints(title_font_size_);
    request.face = title_font_name_;
    request.colour = title_colour_;
    request.captions = {Text(resources::ids::kTitleTextCaption),
                        Text(resources::ids::kInBracketsCaption), std::string()};
    request.strings = {root->GetName(), title_brackets_, std::string()};
    request.placeholders = {Text(resources::ids::kPlaceholderDataField)};
    if (editor->EditLabel(request)) {
      title_font_size_ = FromPoints(request.size_points);
      title_font_name_ = request.face;
      title_colour_ = request.colour;
      title_brackets_ = request.strings[1];
      root->SetName(request.strings[0]);
    }
  } else if (editor) {
    ILabelEditor::Request request;
    request.title = Text(resources::ids::kKeyPropertiesTitle);
    request.size_points = ToPoints(key_font_size_);
    request.face = key_font_name_;
    request.colour = key_colour_;
    request.captions = {Text(resources::ids::kFirstStringCaption),
                        Text(resources::ids::kSecondStringCaption),
                        Text(resources::ids::kInBracketsCaption)};
    request.strings = {key_first_, key_second_, key_brackets_};
    // Relies on the placeholder ids being consecutive from the first to the last one named here.
    for (uint32_t id = resources::ids::kPlaceholderContext; id <= resources::ids::kPlaceholderEmpty;
         ++id) {
      request.placeholders.push_back(Text(id));
    }
    if (editor->EditLabel(request)) {
      key_font_size_ = FromPoints(request.size_points);
      key_font_name_ = request.face;
      key_colour_ = request.colour;
      const std::string cycle = Text(resources::ids::kPlaceholderCycleNumber);
      // Only the start of each string is tested; a cycle placeholder further inside does not
      // count.
      const auto names_cycle = [&](const std::string& a, const std::string& b,
                                   const std::string& c) {
        return StartsWith(a, cycle) || StartsWith(b, cycle) || StartsWith(c, cycle);
      };
      // Must be taken before the three strings are overwritten: the cycle texts are asked for only
      // when the key goes from having no cycle placeholder to having one.
      const bool had_cycle = names_cycle(key_first_, key_second_, key_brackets_);
      key_first_ = request.strings[0];
      key_second_ = request.strings[1];
      key_brackets_ = request.strings[2];
      IGraphPageEditor* pages = IGraphPageEditor::Get();
      if (!had_cycle && names_cycle(key_first_, key_second_, key_brackets_) && pages) {
        std::string front =
            VPreferenceStorage::ReadString("", kPreferencesSection, kCycleFirstValue, "");
        std::string middle =
            VPreferenceStorage::ReadString("", kPreferencesSection, kCycleMiddleValue, "");
        // Cancelling here keeps the new key strings and leaves the stored and the current cycle
        // texts as they were.
        if (pages->EditCycleFormat(front, middle)) {
          VPreferenceStorage::WriteString("", kPreferencesSection, kCycleFirstValue, front);
          VPreferenceStorage::WriteString("", kPreferencesSection, kCycleMiddleValue, middle);
          cycle_first_ = front;
          cycle_middle_ = middle;
        }
      }
      root->SetProperty(kPropertyKeyShown, VInteger(1, nullptr));
    }
  }
  Invalidate(kStateLayout);
}

// The reference is collected in a local string, so the text stays untouched when the choice fails
// or comes back empty.
bool VVisualCache::ChooseDataField(VTreeNode* node, std::string& text) {
  std::string reference;
  if (!VDrawingServices::Get().ChooseDataField(node, reference) || reference.empty()) return false;
  text += reference;
  return true;
}
