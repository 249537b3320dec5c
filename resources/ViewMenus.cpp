/*
 * Describes the menus of the report's views and the keys that trigger their commands. The six
 * pop-ups sit in one flat list, where a pop-up entry opens a level and an end entry closes it, and
 * other code picks a pop-up by its position, such as 3 for text and 5 for read-only text. A new
 * pop-up therefore belongs at the end, or those positions shift. Menu items and keys meet only in
 * the command number, so a number changed in one table must be changed in the other as well.
 */
#include "resources/ViewMenus.h"

#include "platform/menu/MenuFlags.h"

namespace resources {

namespace {

using plat::res::kTemplateEnd;

// Opens a nested level that runs to the next end entry. The pop-up's own id is 0 because opening
// it sends no command.
constexpr uint32_t kPopup = plat::menu::kPopup;
// The part of an item's text after the tab is only shown at the right edge of the menu; the key
// itself works through the accelerator tables below.
constexpr uint32_t kItem = plat::menu::kString;
// A separator entry gives nothing but this flag, and its id and text take their default values.
constexpr uint32_t kSeparator = plat::menu::kSeparator;

// The views that have no commands of their own here yet keep an empty pop-up, so that every
// view's pop-up stays at its index.
// clang-format off
constexpr plat::res::MenuTemplateEntry kViewMenu[] = {
    {kPopup, 0, "&Graph View"},
      {kItem, 57643, "&Undo\tCtrl+Z"},
      {kItem, 57644, "Redo\tCtrl+Y"},
      {kSeparator},
      {kItem, 57634, "&Copy to Clipboard"},
      {kItem, 33166, "ASCII to Clipboard\tCtrl-K"},
      {kItem, 33142, "Set Clipboard Scale"},
      {kItem, 33163, "Set View Title..."},
      {kSeparator},
      {kItem, 33121, "&Normalize Graph\tSPACE"},
      {kItem, 33128, "&Average Traces\tCtrl-A"},
      {kItem, 33120, "Hide Selection Bar"},
      {kItem, 33161, "Increase Trace Width\t+"},
      {kItem, 33160, "Decrease Trace Width\t-"},
      {kItem, 32795, "Shade Stdev Area"},
      {kItem, 33269, "Show Stdev Lines"},
      {kItem, 33270, "Show Avg Line"},
      {kItem, 33271, "Stdev Lines Appearance"},
      {kItem, 33272, "Stdev Shade Color"},
      {kItem, 33306, "Set Context Color for All"},
      {kItem, 33312, "Use Norm Scheme Colours"},
      {kItem, 33353, "Norm Scheme Override"},
      {kItem, 33276, "Select All"},
      {kItem, 33006, "Information"},
      {kSeparator},
      // The page of thumbnails and its furniture.
      {kItem, 33084, "&Thumbnail View"},
      {kItem, 33172, "Thumbnail Layout..."},
      {kItem, 33173, "Show Key"},
      {kItem, 33225, "Fixed Aspect Ratio"},
      {kItem, 33226, "Thumbnail Tick Marks..."},
      {kItem, 33354, "Apply Variable Ranges"},
      {kItem, 33192, "Use All Kinematic Cycles"},
      {kItem, 33193, "Use Only Kinetic Cycles"},
      {kItem, 33194, "Use Default Cycle"},
      {kSeparator},
      {kItem, 33015, "&Background Color..."},
      {kItem, 33156, "Axis Color..."},
      {kItem, 33157, "Label Color..."},
    {kTemplateEnd},
    {kPopup, 0, "&Workspace View"},
      {kItem, 33001, "&Detach Camera"},
      {kItem, 33023, "&Perspective"},
      {kItem, 33045, "Overlay Mode"},
      {kItem, 57634, "&Copy to Clipboard"},
      {kItem, 33177, "Create Viewpoint Link..."},
      {kItem, 33335, "Link Replaces Viewpoint"},
      {kItem, 32817, "&Create Local Link..."},
      {kItem, 33163, "Set View Title..."},
      {kItem, 33216, "Lock View"},
    {kTemplateEnd},
    {kPopup, 0, "&Movie View"},
      {kItem, 32817, "Create Hyperlink"},
      {kItem, 57634, "&Copy to Clipboard"},
      {kSeparator},
      {kItem, 33015, "&Background Color..."},
      {kItem, 33131, "&Fill View"},
      {kItem, 33132, "&Keep Aspect Ratio"},
      {kSeparator},
      {kItem, 33216, "Lock View"},
    {kTemplateEnd},
    {kPopup, 0, "&Text View"},
      {kItem, 57643, "&Undo\tCtrl+Z"},
      {kItem, 57644, "Redo\tCtrl+Y"},
      {kSeparator},
      {kItem, 32822, "&Bold\tCtrl-B"},
      {kItem, 32824, "&Italics\tCtrl-I"},
      {kItem, 32825, "&Underline\tCtrl-U"},
      {kItem, 32826, "C&olour..."},
      {kSeparator},
      {kItem, 32827, "Para Left"},
      {kItem, 32828, "Para Center"},
      {kItem, 32829, "Para Right"},
      {kItem, 32830, "Inserts Bullet"},
      {kItem, 33118, "Increase Indent"},
      {kItem, 33119, "Descrease Indent"},
      {kSeparator},
      {kItem, 33143, "Select All\tCtrl-A"},
      {kItem, 57636, "Find\tCtrl+F"},
      {kItem, 57641, "Replace\tCtrl+R"},
      {kSeparator},
      {kItem, 33015, "&Background Color..."},
      {kItem, 33281, "Save Text as RTF file"},
      {kItem, 33296, "Save Text with Link"},
    {kTemplateEnd},
    {kPopup, 0, "&Multimedia View"},
      {kItem, 32817, "&Create Local Link..."},
      {kItem, 33015, "&Background Color..."},
      {kItem, 33134, "C&entre"},
      {kItem, 33174, "PowerPoint"},
      {kSeparator},
      {kItem, 32779, "&Back\tAlt+Left"},
    {kTemplateEnd},
    {kPopup, 0, "Read-Only Text"},
      {kItem, 32817, "&Create Local Link..."},
      {kItem, 33015, "&Background Color..."},
      {kItem, 33281, "Save Text as RTF file"},
    {kTemplateEnd},
};
// clang-format on

constexpr plat::res::MenuResource kMenus[] = {{ids::kViewMenus, kViewMenu}};

using plat::res::kAccelControl;
// Marks the code as a virtual key rather than a character. Letters must then be written in upper
// case, whose character codes equal their key codes: 'K' is 0x4B, the K key, while 'k' would be
// 0x6B, which is the keypad's plus.
constexpr uint8_t kKey = plat::res::kAccelVirtualKey;

// The keys the "Graph View" pop-up names; + and - are the numeric keypad's.
constexpr plat::res::AcceleratorEntry kGraphPaneKeys[] = {
    {kKey | kAccelControl, 'Z', 57643},
    {kKey | kAccelControl, 'Y', 57644},
    {kKey | kAccelControl, 'K', 33166},
    {kKey, 0x20, 33121},  // Space
    {kKey | kAccelControl, 'A', 33128},
    {kKey, 0x6B, 33161},  // keypad +
    {kKey, 0x6D, 33160},  // keypad -
};

// The keys the "Text View" pop-up names. Ctrl+A gives 33128, which the text pane takes as Select
// All (the graph pane takes the same key as Average Traces).
constexpr plat::res::AcceleratorEntry kTextPaneKeys[] = {
    {kKey | kAccelControl, 'Z', 57643}, {kKey | kAccelControl, 'Y', 57644},
    {kKey | kAccelControl, 'B', 32822}, {kKey | kAccelControl, 'I', 32824},
    {kKey | kAccelControl, 'U', 32825}, {kKey | kAccelControl, 'A', 33128},
    {kKey | kAccelControl, 'F', 57636}, {kKey | kAccelControl, 'R', 57641},
};

// The workspace pane's Space shows or hides its title.
constexpr plat::res::AcceleratorEntry kWorkspacePaneKeys[] = {
    {kKey, 0x20, 33121},  // Space
};

// The multimedia pane goes back to the page a link was followed from, as a browser does.
constexpr plat::res::AcceleratorEntry kMultimediaPaneKeys[] = {
    {kKey | plat::res::kAccelAlt, 0x25, 32779},  // Alt+Left
    {kKey, 0x08, 32779},                         // BackSpace
};

// One table per kind of pane, since the same key can serve different ends. Space sends 33121 from
// the graph and workspace tables but is missing from the text table, where it has to remain a
// typed character. BackSpace is bound for the multimedia pane alone, for the same reason. Two keys
// may share a command, as Alt+Left and BackSpace both send 32779.
constexpr plat::res::AcceleratorResource kAccelerators[] = {
    {ids::kGraphPaneKeys, kGraphPaneKeys},
    {ids::kTextPaneKeys, kTextPaneKeys},
    {ids::kWorkspacePaneKeys, kWorkspacePaneKeys},
    {ids::kMultimediaPaneKeys, kMultimediaPaneKeys}};

}  // namespace

// Yields a single menu resource that holds all six pop-ups, not one resource per view.
std::span<const plat::res::MenuResource> view_menus() { return kMenus; }
std::span<const plat::res::AcceleratorResource> view_accelerators() { return kAccelerators; }

}  // namespace resources
