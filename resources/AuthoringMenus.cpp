#include "resources/AuthoringMenus.h"

#include "platform/menu/MenuFlags.h"

namespace resources {

namespace {

using plat::res::kTemplateEnd;

constexpr uint32_t kPopup = plat::menu::kPopup;
constexpr uint32_t kItem = plat::menu::kString;
constexpr uint32_t kSeparator = plat::menu::kSeparator;

// Seven pop-ups: the main frame gives the one at position 5 to the focused view, and looks at
// position 6 instead when the bar holds more than seven items (a maximised report frame puts its
// own item at the left), so the bar must not grow past seven. The report's panes are listed at
// the end of the Window pop-up (from 36600 on).
// clang-format off
constexpr plat::res::MenuTemplateEntry kAuthoringMenu[] = {
    {kPopup, 0, "&File"},
      {kItem, 57600, "&New... (Blank)\tCtrl+N"},
      {kItem, 32859, "Ne&w... (Template)\tCtrl-T"},
      {kItem, 57601, "&Open...\tCtrl+O"},
      {kItem, 57602, "&Close"},
      {kSeparator},
      {kItem, 57603, "Save"},
      {kItem, 57604, "Save &As..."},
      {kItem, 32858, "Save As &Template..."},
      {kSeparator},
      {kItem, 33863, "Load Subject Model..."},
      {kItem, 33864, "Save Subject Model"},
      {kItem, 33360, "Save Subject Model As..."},
      {kSeparator},
      {kPopup, 0, "&Export"},
        {kItem, 33032, "&Compressed..."},
        {kItem, 33033, "&Uncompressed..."},
        {kSeparator},
        {kItem, 33280, "Protect Exported Report"},
        {kItem, 33338, "Automatic Tessark Name..."},
        {kSeparator},
        {kItem, 33145, "&Export To Word...\tCtrl-W"},
        {kItem, 33396, "Send Trials to Excel..."},
      {kTemplateEnd},
      {kPopup, 0, "Real Time"},
        {kItem, 33181, "Connect"},
        {kItem, 33182, "IP Address"},
        {kItem, 33183, "Frequency"},
        {kSeparator},
        {kItem, 33310, "Connect Analogue"},
        {kItem, 33311, "Kernwick IP"},
      {kTemplateEnd},
      {kSeparator},
      {kItem, 57606, "P&rint Setup..."},
      {kItem, 32856, "&Preferences..."},
      {kItem, 33251, "Template Setup"},
      {kSeparator},
      {kItem | plat::menu::kGrayed, 57616, "Recent File"},
      {kSeparator},
      {kItem, 57665, "E&xit"},
    {kTemplateEnd},
    {kPopup, 0, "&Edit"},
      {kItem, 57643, "&Undo\tCtrl+Z"},
      {kItem, 57644, "Redo\tCtrl+Y"},
      {kSeparator},
      {kItem, 57635, "Cu&t\tCtrl+X"},
      {kItem, 57634, "&Copy\tCtrl+C"},
      {kItem, 57637, "&Paste\tCtrl+V"},
      {kItem, 32845, "&Delete"},
      {kSeparator},
      {kPopup, 0, "&Hyperlinks"},
        {kItem, 32837, "Hyperlink"},
        {kItem, 32817, "&Create Local Link..."},
        {kItem, 33037, "Create Text Link..."},
        {kItem, 33286, "Link to other Report..."},
      {kTemplateEnd},
      {kPopup, 0, "Te&xt"},
        {kItem, 33013, "Add Text Pane"},
        {kItem, 33248, "Text Caret"},
        {kItem, 33171, "Update Fields"},
      {kTemplateEnd},
    {kTemplateEnd},
    {kPopup, 0, "&View"},
      {kItem, 33010, "Title Bar\tF5"},
      {kItem | plat::menu::kChecked, 33011, "Menu Bar\tF6"},
      {kItem, 32838, "Data Bar\tF7"},
      {kItem, 32839, "Time Bar\tF8"},
      {kItem, 32818, "Format Bar\tF9"},
      {kItem, 59392, "&Toolbar\tF10"},
      {kItem, 59393, "&Status Bar\tF11"},
      {kSeparator},
      {kItem, 33168, "Toggle All\tCtrl-F5"},
      {kSeparator},
      {kItem, 33126, "Data Manager\tF2"},
      {kItem, 33216, "Lock View"},
      {kSeparator},
      {kItem, 33012, "Presentation Mode"},
      {kItem, 33014, "Presentation..."},
      {kItem, 32779, "Go Back"},
      {kItem, 32778, "Go Forward"},
    {kTemplateEnd},
    {kPopup, 0, "&Data"},
      {kItem, 32782, "&Import File...\tCtrl-Q"},
      {kItem, 33005, "Save &Data..."},
      {kSeparator},
      {kItem, 33170, "Insert From DB"},
      {kItem, 33222, "Add Tree Node..."},
      {kItem, 33144, "Insert Web Page..."},
      {kItem, 33004, "Average..."},
      {kSeparator},
      {kItem, 33002, "&Variable Ranges..."},
      {kItem, 33284, "Default Parameter Setup..."},
      {kItem, 33253, "Normalization Info..."},
      {kSeparator},
      {kItem, 33147, "Last Error"},
    {kTemplateEnd},
    {kPopup, 0, "&Window"},
      {kItem, 57650, "&Cascade"},
      {kItem, 57651, "&Tile"},
      {kItem, 57649, "&Arrange Icons"},
      {kSeparator},
      {kItem, 32775, "Move...\tCtrl-M"},
      {kItem, 32777, "Remove...\tCtrl-E"},
      {kSeparator},
      {kItem, 36600, "<No Panes>"},
    {kTemplateEnd},
    // The focused view's own pop-up; its title and items are the view's, the graph view's first.
    {kPopup, 0, "&Graph View"},
    {kTemplateEnd},
    {kPopup, 0, "&Help"},
      {kItem, 57664, "&About..."},
    {kTemplateEnd},
};
// clang-format on

constexpr plat::res::MenuResource kMenus[] = {{ids::kAuthoringTemplate, kAuthoringMenu}};

using plat::res::kAccelAlt;
using plat::res::kAccelControl;
using plat::res::kAccelShift;
constexpr uint8_t kKey = plat::res::kAccelVirtualKey;

// The keys the menu texts name, Ctrl+S for Save, Ctrl+Alt+Shift+A, which has no item, and the
// time bar's keys. Cut, Copy, Paste and Delete have their keys here too, for the panes and the data
// bar; a text box that has the keyboard keeps those keys for its own text (the application's
// pre_translate_message).
constexpr plat::res::AcceleratorEntry kAuthoringAccelerators[] = {
    {kKey | kAccelControl, 'X', 57635},
    {kKey | kAccelShift, 0x2E, 57635},  // Shift+Delete
    {kKey | kAccelControl, 'C', 57634},
    {kKey | kAccelControl, 0x2D, 57634},  // Ctrl+Insert
    {kKey | kAccelControl, 'V', 57637},
    {kKey | kAccelShift, 0x2D, 57637},  // Shift+Insert
    {kKey, 0x2E, 32845},                // Delete
    {kKey | kAccelControl, 'N', 57600},
    {kKey | kAccelControl, 'T', 32859},
    {kKey | kAccelControl, 'O', 57601},
    {kKey | kAccelControl, 'S', 57603},
    {kKey | kAccelControl, 'Z', 57643},
    {kKey | kAccelControl, 'Y', 57644},
    {kKey | kAccelControl, 'Q', 32782},
    {kKey | kAccelControl, 'W', 33145},
    {kKey | kAccelControl, 'D', 33170},
    {kKey | kAccelControl, 'M', 32775},
    {kKey | kAccelControl, 'E', 32777},
    {kKey | kAccelControl | kAccelAlt | kAccelShift, 'A', 33167},
    {kKey, 0x71, 33126},                  // F2
    {kKey, 0x72, 32779},                  // F3
    {kKey, 0x21, 32779},                  // Page Up
    {kKey, 0x73, 32778},                  // F4
    {kKey, 0x22, 32778},                  // Page Down
    {kKey, 0x74, 33010},                  // F5
    {kKey | kAccelControl, 0x74, 33168},  // Ctrl+F5
    {kKey, 0x75, 33011},                  // F6
    {kKey, 0x76, 32838},                  // F7
    {kKey, 0x77, 32839},                  // F8
    {kKey, 0x78, 32818},                  // F9
    {kKey, 0x79, 59392},                  // F10
    {kKey, 0x7A, 59393},                  // F11
    // The time bar's buttons: play either way, a frame's step, the next event, the speed.
    {kKey, 0x26, 32781},                  // Up: forward play
    {kKey, 0x28, 32780},                  // Down: backward play
    {kKey, 0x27, 32783},                  // Right: a step forward
    {kKey, 0x25, 32785},                  // Left: a step backward
    {kKey | kAccelShift, 0x27, 1023},     // Shift+Right: next event
    {kKey | kAccelShift, 0x25, 1002},     // Shift+Left: previous event
    {kKey | kAccelControl, 0x27, 33007},  // Ctrl+Right: faster
    {kKey | kAccelControl, 0x25, 33008},  // Ctrl+Left: slower
};

constexpr plat::res::AcceleratorResource kAccelerators[] = {
    {ids::kAuthoringTemplate, kAuthoringAccelerators}};

}  // namespace

std::span<const plat::res::MenuResource> authoring_menus() { return kMenus; }
std::span<const plat::res::AcceleratorResource> authoring_accelerators() { return kAccelerators; }

}  // namespace resources
