// Every dialog template of the programs laid out at its real size, with the dialogs' font: no
// control a person works (buttons, boxes, lists) covers another, none stands outside its dialog,
// and the captions of check boxes, radio buttons and push buttons fit their controls.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/TextFormat.h"
#include "platform/res/DialogTemplate.h"
#include "resources/AppearanceSheetResources.h"
#include "resources/DataDialogs.h"
#include "resources/DataManagerResources.h"
#include "resources/GraphMenus.h"
#include "resources/GraphPageDialogs.h"
#include "resources/ImportLogDialogs.h"
#include "resources/ModelBuildingResources.h"
#include "resources/OfficeExportResources.h"
#include "resources/PaneDialogs.h"
#include "resources/PrefsDialogs.h"
#include "resources/ReportExportResources.h"
#include "resources/ShellDialogs.h"
#include "resources/SubjectModelDialogs.h"
#include "resources/TextViewResources.h"
#include "resources/ViewDialogs.h"
#include "resources/ViewerResources.h"
#include "resources/WordExportDialogs.h"

namespace resources {
namespace {

// The button kinds are values of the style's low four bits, not flags, so they are compared after
// masking with kTypeMask. kAutoRadio (9) shares its lowest bit with kDefPush (1), and a bit test
// would confuse them. kVisible and kMultiLine are single bits outside that mask and can be tested
// directly.
constexpr uint32_t kVisible = 0x10000000u;
constexpr uint32_t kTypeMask = 0xFu;
constexpr uint32_t kGroupBox = 0x7u;
constexpr uint32_t kCheckBox = 0x2u, kAutoCheckBox = 0x3u, k3State = 0x5u, kAuto3State = 0x6u;
constexpr uint32_t kRadio = 0x4u, kAutoRadio = 0x9u;
constexpr uint32_t kPush = 0x0u, kDefPush = 0x1u;
constexpr uint32_t kMultiLine = 0x2000u;
constexpr int32_t kMarkWidth = 17;  // a check box's or radio button's mark and its gap

// Lets class names be compared without regard to case. The cast is needed because std::tolower is
// undefined for negative values other than EOF, and a plain char may be negative.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool is_button(const plat::res::DialogControl& c) { return lower(c.class_name) == "button"; }
// Has this meaning for buttons alone; other classes use the same bits for their own styles, so
// check the class first.
uint32_t kind(const plat::res::DialogControl& c) { return c.style & kTypeMask; }

// A control a person works: not a label, a frame or a picture.
bool worked(const plat::res::DialogControl& c) {
  // Hidden controls are left out, so one may share its place with a shown one.
  if ((c.style & kVisible) == 0) return false;
  const std::string cls = lower(c.class_name);
  if (cls == "static") return false;
  if (cls == "button") return kind(c) != kGroupBox;
  // A class not named above counts as worked, so a new kind of control is tested without a change
  // here.
  return true;
}

// The pixels a caption needs on one line, its ampersands worked.
int32_t caption_width(plat::gfx::DeviceContext& dc, const std::string& text) {
  // CalcRect measures instead of drawing and writes the text's extent back into r; the starting
  // width is only ample room.
  plat::Rect r{0, 0, 4000, 100};
  dc.draw_text(text, r,
               plat::gfx::draw_text_flag::SingleLine | plat::gfx::draw_text_flag::CalcRect);
  return r.width();
}

// Turns the template into pixels, then checks each worked control against the dialog's bounds, the
// controls after it and, for buttons, its caption. Returns one line per fault; an empty list means
// none was found.
std::vector<std::string> layout_faults(const plat::res::DialogTemplate& t) {
  std::vector<std::string> faults;
  // Rounds points to pixels at 96 per inch: 8 points give (768 + 36) / 72 = 11. The minus sign
  // asks for a character height rather than a line height.
  const plat::gfx::Font font = plat::gfx::Font::named(
      t.font.face.empty() ? "MS Sans Serif" : t.font.face, -((t.font.point_size * 96 + 36) / 72));
  plat::gfx::DeviceContext dc(plat::gfx::Bitmap::create({1, 1}));
  dc.select_font(font);
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const plat::Size extent = dc.text_extent(letters);
  // The average width of the 52 letters, rounded: an extent of 290 gives 290 / 26 = 11, then (11 +
  // 1) / 2 = 6.
  const plat::Size base{(extent.cx / 26 + 1) / 2, dc.text_metrics().height};
  const plat::Rect client =
      plat::res::dialog_units_to_pixels(plat::Rect{0, 0, t.rect.width(), t.rect.height()}, base);
  // Holds the controls that are not worked too, so that rects[i] belongs to t.controls[i].
  std::vector<plat::Rect> rects;
  for (const plat::res::DialogControl& c : t.controls)
    rects.push_back(plat::res::dialog_units_to_pixels(c.rect, base));
  auto name = [&](size_t i) {
    const plat::res::DialogControl& c = t.controls[i];
    return c.class_name + " " + std::to_string(c.id) + " \"" + c.text + "\"";
  };
  for (size_t i = 0; i < t.controls.size(); ++i) {
    const plat::res::DialogControl& c = t.controls[i];
    if (!worked(c)) continue;
    const plat::Rect r = rects[i];
    // A drop-down combo box's height is its list's: only its edit line counts.
    const bool combo = lower(c.class_name) == "combobox";
    const plat::Rect shown = combo ? plat::Rect{r.left, r.top, r.right, r.top + 14} : r;
    // Clipping changes the rectangle as soon as one edge sticks out: 280 to 310 in a client 300
    // wide comes back as 280 to 300.
    if (shown.intersected(client) != shown) faults.push_back(name(i) + " stands outside");
    // Starting after i compares, and reports, a pair once.
    for (size_t j = i + 1; j < t.controls.size(); ++j) {
      const plat::res::DialogControl& o = t.controls[j];
      if (!worked(o)) continue;
      const bool other_combo = lower(o.class_name) == "combobox";
      const plat::Rect other =
          other_combo ? plat::Rect{rects[j].left, rects[j].top, rects[j].right, rects[j].top + 14}
                      : rects[j];
      // Neighbours may touch: one ending at 50 and one starting at 50 share no pixel.
      if (!shown.intersected(other).is_empty()) faults.push_back(name(i) + " covers " + name(j));
    }
    // A multi-line caption may wrap, so its width on one line proves nothing.
    if (!is_button(c) || (c.style & kMultiLine) != 0 || c.text.empty()) continue;
    const uint32_t k = kind(c);
    int32_t room = r.width();
    if (k == kCheckBox || k == kAutoCheckBox || k == k3State || k == kAuto3State || k == kRadio ||
        k == kAutoRadio) {
      room -= kMarkWidth;
    } else if (k != kPush && k != kDefPush) {
      // Other button kinds have no caption rule here; their position was already checked above.
      continue;
    }
    // An exact fit passes: a check box 77 wide leaves 77 - 17 = 60, so a caption of 60 fits and
    // one of 61 is a fault.
    if (caption_width(dc, c.text) > room) faults.push_back(name(i) + " cuts its caption");
  }
  return faults;
}

// Runs the check on the dialogs of the tables listed here; a new table is tested only once it is
// added to the list. ADD_FAILURE does not stop the test, so one run reports the faults of all
// these dialogs.
TEST(DialogLayout, NoWorkedControlCoversAnotherOrCutsItsCaption) {
  const std::span<const plat::res::DialogResource> tables[] = {appearance_sheet_dialogs(),
                                                               data_dialogs(),
                                                               data_manager_dialogs(),
                                                               graph_dialogs(),
                                                               graph_page_dialogs(),
                                                               import_log_dialogs(),
                                                               model_building_dialogs(),
                                                               office_export_dialogs(),
                                                               pane_dialogs(),
                                                               prefs_dialogs(),
                                                               report_export_dialogs(),
                                                               shell_dialogs(),
                                                               subject_model_dialogs(),
                                                               text_view_dialogs(),
                                                               view_dialogs(),
                                                               viewer_dialogs(),
                                                               word_export_dialogs()};
  for (const auto& table : tables) {
    for (const plat::res::DialogResource& resource : table) {
      const plat::res::DialogTemplate t =
          plat::res::DialogTemplate::from_entry(resource.id, resource.dialog);
      for (const std::string& fault : layout_faults(t))
        ADD_FAILURE() << "dialog " << resource.id << " \"" << t.caption << "\": " << fault;
    }
  }
}

}  // namespace
}  // namespace resources
