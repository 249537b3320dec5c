/*
 * Lays out the print set-up dialog and holds its texts, as tables fixed at compile time. Small
 * makers turn ids and positions into control entries, one dialog entry gathers them, and two
 * accessors hand the tables as spans to install_program_resources().
 */
#include "resources/PrintSetupResources.h"

#include "resources/DialogMakers.h"

namespace resources {

namespace {

using namespace dialog;
namespace style = plat::res::style;

// A frame gets no kTabStop and the id -1, so Tab passes it by and it has no id of its own to be
// found by.
constexpr plat::res::DialogControlEntry Group(const char* text, int16_t x, int16_t y, int16_t cx,
                                              int16_t cy) {
  return {"Button", text, -1, kShown | style::kGroupBox, x, y, cx, cy};
}

constexpr plat::res::DialogControlEntry DropList(int32_t id, int16_t x, int16_t y, int16_t cx) {
  // For a drop-down list Win32 counts the unfolded part in the height, so 80 is room for the
  // entries, not the height of the closed box.
  return {
      "ComboBox", "", id, kShown | style::kTabStop | style::kVScroll | style::kComboDropDownList,
      x,          y,  cx, 80};
}

// The first button of a set passes kGroup as extra. Landscape leaves it at 0 and so joins
// Portrait's group, where choosing one clears the other.
constexpr plat::res::DialogControlEntry Radio(int32_t id, const char* text, int16_t x, int16_t y,
                                              uint32_t extra = 0) {
  return {"Button", text, id, kShown | style::kTabStop | style::kAutoRadioButton | extra,
          x,        y,    60, 10};
}

// Printer, paper and orientation over OK and Cancel. The frames come last, below the controls
// they frame, so that a click inside one reaches the control under it.
constexpr plat::res::DialogControlEntry kPrintSetupControls[] = {
    Label("&Name:", 14, 18, 30),
    DropList(ids::kPrintSetupPrinterList, 48, 16, 218),
    Label("Si&ze:", 14, 54, 30),
    DropList(ids::kPrintSetupPaperList, 48, 52, 112),
    Radio(ids::kPrintSetupPortrait, "P&ortrait", 180, 50, style::kGroup),
    Radio(ids::kPrintSetupLandscape, "L&andscape", 180, 60),
    Ok(169, 80),
    Cancel(223, 80),
    Group("Printer", 7, 4, 266, 32),
    Group("Paper", 7, 40, 160, 32),
    Group("Orientation", 173, 40, 100, 32),
};

constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kPrintSetupDialog, Modal("Print Setup", 280, 100, kPrintSetupControls)},
};

constexpr plat::res::StringEntry kStrings[] = {
    {ids::kPaperLetter, "Letter"}, {ids::kPaperLegal, "Legal"},
    {ids::kPaperA3, "A3"},         {ids::kPaperA4, "A4"},
    {ids::kPaperA5, "A5"},         {ids::kNoPrinter, "(no printer installed)"},
};

}  // namespace

std::span<const plat::res::DialogResource> print_setup_dialogs() { return kDialogs; }
std::span<const plat::res::StringEntry> print_setup_strings() { return kStrings; }

}  // namespace resources
