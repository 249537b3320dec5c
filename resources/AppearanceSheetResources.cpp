/*
 * Builds, at compile time, the dialog templates and the one string that the two functions at the
 * end hand out as spans. Small constexpr helpers turn an id, a text and a position into a control
 * entry with the right window class and styles. The control arrays made from them are referenced
 * by the dialog table, so each array has to be defined before it. Positions and sizes are in
 * dialog units, and the order of entries in an array is also the tab order.
 */
#include "resources/AppearanceSheetResources.h"

#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

namespace style = plat::res::style;
using plat::res::DialogControlEntry;

constexpr uint32_t kShown = style::kChild | style::kVisible;
constexpr uint32_t kPageStyle = style::kChild | style::kCaption | style::kDialogSetFont;
constexpr uint32_t kModalStyle = style::kPopup | style::kCaption | style::kSysMenu |
                                 style::kDialogModalFrame | style::kDialogSetFont;
constexpr uint32_t kComboSort = 0x100u;

constexpr DialogControlEntry Label(const char* text, int16_t x, int16_t y, int16_t cx) {
  return {"Static", text, -1, kShown | style::kStaticLeft, x, y, cx, 8};
}
constexpr DialogControlEntry EditBox(int32_t id, int16_t x, int16_t y, int16_t cx) {
  return {"Edit", "", id, kShown | style::kBorder | style::kTabStop | style::kEditAutoHScroll,
          x,      y,  cx, 12};
}
constexpr DialogControlEntry Radio(int32_t id, const char* text, int16_t x, int16_t y,
                                   uint32_t extra = 0) {
  return {"Button", text, id, kShown | style::kTabStop | style::kAutoRadioButton | extra,
          x,        y,    90, 10};
}
constexpr DialogControlEntry Group(const char* text, int16_t x, int16_t y, int16_t cx, int16_t cy) {
  return {"Button", text, -1, kShown | style::kGroupBox, x, y, cx, cy};
}
// The height of 80 includes the dropped-down list, not just the closed box.
constexpr DialogControlEntry Combo(int32_t id, int16_t x, int16_t y, int16_t cx,
                                   uint32_t extra = 0) {
  return {
      "ComboBox", "",
      id,         kShown | style::kTabStop | style::kVScroll | style::kComboDropDownList | extra,
      x,          y,
      cx,         80};
}
// Here extra replaces the button type instead of adding to it, so a default button passes
// kDefPushButton alone.
constexpr DialogControlEntry Push(int32_t id, const char* text, int16_t x, int16_t y,
                                  uint32_t extra = style::kPushButton) {
  return {"Button", text, id, kShown | style::kTabStop | extra, x, y, 50, 14};
}

// kGroup on 1018 and 1016 splits the radio buttons into two independent sets. Without it on 1016,
// choosing a width would clear the chosen type. A radio button added to a set must stand before
// the next kGroup entry.
constexpr DialogControlEntry kSticksControls[] = {
    Label("Type", 7, 7, 60),
    Radio(1018, "Cylinders", 7, 19, style::kGroup),
    Radio(1019, "Ovoids", 7, 31),
    Radio(1401, "Lines", 7, 43),
    Label("Width", 105, 7, 60),
    Radio(1016, "Constant Width", 105, 19, style::kGroup),
    Radio(1017, "Proportional Width", 105, 31),
    EditBox(1022, 200, 17, 30),
    Label("millimetres", 234, 19, 45),
    EditBox(1021, 200, 31, 30),
    Label("% of length", 234, 33, 45),
    Label("Length (% of marker separation)", 7, 67, 120),
    EditBox(1020, 130, 65, 30),
};

constexpr DialogControlEntry kSegmentsControls[] = {
    Radio(1031, "Box", 7, 7, style::kGroup), Radio(1030, "Diamond", 7, 19),
    Radio(1028, "Truncated Cone", 7, 31),    Radio(1029, "Mesh", 7, 43),
    Combo(1122, 20, 57, 160, kComboSort),
};

// Ids 1 and 2 are the standard OK and Cancel ids, which the dialog manager also sends for Enter
// and Escape.
constexpr DialogControlEntry kSelectEventsControls[] = {
    Label("Event triggering start of cycle:", 7, 9, 110), Combo(1227, 120, 7, 110),
    Label("Event triggering end of cycle:", 7, 29, 110),  Combo(1228, 120, 27, 110),
    Push(1, "OK", 126, 50, style::kDefPushButton),        Push(2, "Cancel", 180, 50),
};

constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogAppearanceSticks,
     {kPageStyle, 0, 0, 0, 282, 90, "Sticks", 8, "MS Sans Serif", kSticksControls, 0}},
    {ids::kDialogAppearanceSegments,
     {kPageStyle, 0, 0, 0, 282, 90, "Segments", 8, "MS Sans Serif", kSegmentsControls, 0}},
    {ids::kDialogSelectEvents,
     {kModalStyle, 0, 0, 0, 237, 71, "Select events for Normalization", 8, "MS Sans Serif",
      kSelectEventsControls, 0}},
};

constexpr plat::res::StringEntry kStrings[] = {
    {ids::kNoEventText, "<none>"},
};

}  // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const plat::res::DialogResource> appearance_sheet_dialogs() { return kDialogs; }
std::span<const plat::res::StringEntry> appearance_sheet_strings() { return kStrings; }

}  // namespace resources
