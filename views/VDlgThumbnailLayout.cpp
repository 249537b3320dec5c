/*
 * Runs the thumbnail layout dialog over a map of texts, checks what was typed and converts it back
 * to numbers. EditLayout copies the page's layout into the dialog object, DoModal repeats the
 * dialog until the entries pass or the person leaves it, and EditLayout then copies the result
 * back. The object's members are written only after the last check, so a cancelled dialog leaves
 * both them and the page's layout as they were. The other two editor methods hand the cycle-number
 * strings and the default parameters to dialogs of their own.
 */
#include "views/VDlgThumbnailLayout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/prompt/DialogFields.h"
#include "platform/prompt/Prompt.h"
#include "prefs/dialogs/VPreferencesEdit.h"
#include "resources/GraphPageDialogs.h"
#include "views/VDlgCycleFormat.h"

namespace {

// Texts rather than numbers, because the field map is keyed by strings. The same constant fills a
// field, finds it for the check and reads it back, so the uses cannot drift apart.
constexpr const char* kColumnsControl = "1278";
constexpr const char* kRowsControl = "1279";
constexpr const char* kTopBottomMarginControl = "1268";
constexpr const char* kLeftRightMarginControl = "1269";
constexpr const char* kTopSpaceControl = "1271";
constexpr const char* kSideSpaceControl = "1273";
constexpr const char* kBottomSpaceControl = "1274";
constexpr const char* kTopAutoControl = "1275";
constexpr const char* kSideAutoControl = "1276";
constexpr const char* kBottomAutoControl = "1277";
constexpr const char* kThicknessControl = "1297";
constexpr const char* kFixedAspectControl = "1299";
constexpr const char* kAspectRatioControl = "1300";

// The page's grid and its pixel sizes are kept in 16 bits; these limits keep them sensible.
constexpr int32_t kMostCells = 100;
constexpr int32_t kMostPixels = 1000;

// A whole number typed by a person within its limits; nullopt otherwise.
std::optional<int32_t> Integer(const std::string& text, int32_t low, int32_t high) {
  char* end = nullptr;
  // strtol skips leading blanks and the loop below skips trailing ones: "12 " gives 12, while
  // "12a" stops at the letter and is refused. A number too large for long comes back as the
  // largest long and fails the range test.
  const long value = std::strtol(text.c_str(), &end, 10);
  while (end && *end == ' ') ++end;
  if (end == text.c_str() || (end && *end != '\0') || value < low || value > high)
    return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<double> NumberWithin(const std::string& text, double low, double high) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  while (end && *end == ' ') ++end;
  // The range test is written as a negated "inside" so that a typed "nan" is refused too: each
  // comparison with it is false.
  if (end == text.c_str() || (end && *end != '\0') || !(value >= low && value <= high))
    return std::nullopt;
  return value;
}

// Six significant digits hide the tail of a widened float: 0.3f is about 0.300000012 as a double
// and shows as "0.3".
std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

int VDlgThumbnailLayout::DoModal() {
  // Built once, outside the loop: after a refusal the dialog opens again over the same map and so
  // shows the person's entries, not the stored members.
  plat::prompt::FieldMap fields{{kColumnsControl, std::to_string(columns)},
                                {kRowsControl, std::to_string(rows)},
                                {kTopBottomMarginControl, std::to_string(top_bottom_margin)},
                                {kLeftRightMarginControl, std::to_string(left_right_margin)},
                                {kTopSpaceControl, std::to_string(top_label_space)},
                                {kSideSpaceControl, std::to_string(side_label_space)},
                                {kBottomSpaceControl, std::to_string(bottom_label_space)},
                                {kTopAutoControl, top_auto},
                                {kSideAutoControl, side_auto},
                                {kBottomAutoControl, bottom_auto},
                                {kThicknessControl, std::to_string(boundary_thickness)},
                                {kFixedAspectControl, fixed_aspect ? "1" : "0"},
                                {kAspectRatioControl, Shown(aspect_ratio)}};
  for (;;) {
    const int result = plat::prompt::run_dialog(resources::ids::kDialogThumbnailLayout, &fields);
    // Leaving without OK returns before any member is written.
    if (result != plat::prompt::kDialogOk) return result;
    // A field missing from the map reads as an empty text, which Integer and NumberWithin refuse.
    const auto text = [&](const char* name) { return fields.get(name).value_or(""); };
    // The ratio's field is open only while the box is ticked: it is checked only then.
    const bool fixed = text(kFixedAspectControl) == "1";
    // With the box unticked the stored ratio takes the place of the typed one, so it passes
    // whatever its value and is written back unchanged below.
    const std::optional<double> ratio = fixed ? NumberWithin(text(kAspectRatioControl), 0.1, 10.0)
                                              : std::optional<double>(aspect_ratio);
    if (!ratio) {
      plat::prompt::message_box(resources::ids::kNumberOutsideRange, {"0.1", "10"});
      continue;
    }
    const std::optional<int32_t> thickness = Integer(text(kThicknessControl), 1, 10);
    if (!thickness) {
      plat::prompt::message_box(resources::ids::kIntegerOutsideRange, {"1", "10"});
      continue;
    }
    const char* const cells[] = {kColumnsControl, kRowsControl};
    const char* const pixels[] = {kTopBottomMarginControl, kLeftRightMarginControl,
                                  kTopSpaceControl, kSideSpaceControl, kBottomSpaceControl};
    // A continue inside the two loops below only moves on to the next field, so this flag carries
    // the refusal out to the dialog loop. It also keeps a second bad field from raising a second
    // message.
    bool refused = false;
    for (const char* name : cells) {
      if (refused || Integer(text(name), 0, kMostCells)) continue;
      plat::prompt::message_box(resources::ids::kIntegerOutsideRange,
                                {"0", std::to_string(kMostCells)});
      refused = true;
    }
    for (const char* name : pixels) {
      if (refused || Integer(text(name), 0, kMostPixels)) continue;
      plat::prompt::message_box(resources::ids::kIntegerOutsideRange,
                                {"0", std::to_string(kMostPixels)});
      refused = true;
    }
    if (refused) continue;
    // The results are dereferenced without a test because the loops above accepted the same texts
    // with the same limits. A field added here must also be added to the cells or pixels list.
    columns = *Integer(text(kColumnsControl), 0, kMostCells);
    rows = *Integer(text(kRowsControl), 0, kMostCells);
    top_bottom_margin = *Integer(text(kTopBottomMarginControl), 0, kMostPixels);
    left_right_margin = *Integer(text(kLeftRightMarginControl), 0, kMostPixels);
    top_label_space = *Integer(text(kTopSpaceControl), 0, kMostPixels);
    side_label_space = *Integer(text(kSideSpaceControl), 0, kMostPixels);
    bottom_label_space = *Integer(text(kBottomSpaceControl), 0, kMostPixels);
    boundary_thickness = *thickness;
    fixed_aspect = fixed;
    aspect_ratio = static_cast<float>(*ratio);
    return result;
  }
}

bool VGraphPageEditor::EditLayout(Layout& layout) {
  VDlgThumbnailLayout dialog;
  dialog.columns = layout.columns;
  dialog.rows = layout.rows;
  dialog.top_bottom_margin = layout.top_bottom_margin;
  dialog.left_right_margin = layout.left_right_margin;
  dialog.top_label_space = layout.top_label_space;
  dialog.side_label_space = layout.side_label_space;
  dialog.bottom_label_space = layout.bottom_label_space;
  dialog.top_auto = layout.top_auto;
  dialog.side_auto = layout.side_auto;
  dialog.bottom_auto = layout.bottom_auto;
  dialog.boundary_thickness = layout.boundary_thickness;
  dialog.fixed_aspect = layout.fixed_aspect;
  // Narrowing to float here is the reason for the rounding on the way back: 0.3 returns as about
  // 0.300000012, times 1e6 rounds to 300000, and the division gives 0.3 again.
  dialog.aspect_ratio = static_cast<float>(layout.aspect_ratio);
  if (dialog.DoModal() != plat::prompt::kDialogOk) return false;
  // The three automatic label sizes are not copied back: DoModal puts them into the map for
  // display but does not read them out.
  layout.columns = dialog.columns;
  layout.rows = dialog.rows;
  layout.top_bottom_margin = dialog.top_bottom_margin;
  layout.left_right_margin = dialog.left_right_margin;
  layout.top_label_space = dialog.top_label_space;
  layout.side_label_space = dialog.side_label_space;
  layout.bottom_label_space = dialog.bottom_label_space;
  layout.boundary_thickness = dialog.boundary_thickness;
  layout.fixed_aspect = dialog.fixed_aspect;
  // The ratio as the dialog keeps it, without the float's tail ("0.3" stays 0.3).
  layout.aspect_ratio = std::round(static_cast<double>(dialog.aspect_ratio) * 1e6) / 1e6;
  return true;
}

// Both strings are edited as copies and replaced together, only after OK.
bool VGraphPageEditor::EditCycleFormat(std::string& front, std::string& middle) {
  VDlgCycleFormat dialog;
  dialog.front_string = front;
  dialog.middle_string = middle;
  if (dialog.DoModal() != plat::prompt::kDialogOk) return false;
  front = dialog.front_string;
  middle = dialog.middle_string;
  return true;
}

// The dialog gets pointers to the caller's own lists; no copy is made here, and its result is
// passed on as it is.
bool VGraphPageEditor::EditParameters(std::vector<std::string>& names,
                                      std::vector<std::string>& texts) {
  return VPreferencesEdit::EditDefaultParameters(&names, &texts);
}
