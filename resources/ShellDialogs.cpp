/*
 * Describes the shell's two dialog bars and six pop-up dialogs as constant templates. The bars are
 * child windows without a caption, built by small functions that set fields by name; the pop-ups
 * are written out in place in the dialog table, each pointing to its own control table.
 * shell_dialogs() returns that table, and install_program_resources() registers it once, so that a
 * window can later be created from its id. Within a control table the order of the entries
 * matters, since it is also the order in which Tab visits them.
 */
#include "resources/ShellDialogs.h"

#include "platform/res/WindowStyles.h"
#include "resources/strings/ShellStrings.h"

namespace resources {

namespace {

// The bars live inside another window, hence kChild in place of the pop-ups' kPopup and caption.
// kDialogControl lets the keyboard move between the controls of the nested dialog and those around
// it, as if they were one dialog.
constexpr uint32_t kBarStyle = plat::res::style::kChild | plat::res::style::kDialogControl;

namespace bar_style = plat::res::style;
// Leaves out the kind of button on purpose: each entry adds either kPushButton or kDefPushButton.
// In the time bar only ">" takes the latter.
constexpr uint32_t kBarButton = bar_style::kChild | bar_style::kVisible | bar_style::kTabStop;

// The playback bar: play buttons, steps and events on the left, the time and speed displays,
// and the placeholder 1009 that the time line takes over.
constexpr plat::res::DialogControlEntry kTimeBarControls[] = {
    {"Button", "<", 32780, kBarButton | bar_style::kPushButton, 4, 4, 18, 14},
    {"Button", ">", 32781, kBarButton | bar_style::kDefPushButton, 24, 4, 18, 14},
    {"Button", "|<", 32785, kBarButton | bar_style::kPushButton, 44, 4, 18, 14},
    {"Button", ">|", 32783, kBarButton | bar_style::kPushButton, 64, 4, 18, 14},
    {"Button", "<<", 1002, kBarButton | bar_style::kPushButton, 84, 4, 18, 14},
    {"Button", ">>", 1023, kBarButton | bar_style::kPushButton, 104, 4, 18, 14},
    {"Button", "00:00:00.00", 1001, kBarButton | bar_style::kPushButton, 4, 20, 64, 14},
    {"msctls_trackbar32", "", 1011, bar_style::kChild | bar_style::kVisible | bar_style::kTabStop,
     4, 36, 96, 12},
    {"Static", "1.0", 1013, bar_style::kChild | bar_style::kVisible | bar_style::kStaticLeft, 104,
     38, 20, 10},
    {"Static", "", 1009, bar_style::kChild | bar_style::kStaticLeft, 128, 2, 262, 46},
};

// Fields not set here keep the defaults of DialogEntry. They need such defaults, because the
// result goes into a constexpr table and a member without a value would not compile there.
constexpr plat::res::DialogEntry time_bar() {
  plat::res::DialogEntry entry;
  entry.style = kBarStyle;
  // The width is that of the controls plus a margin: the placeholder 1009 starts at 128 and is 262
  // wide, which gives 390, and 4 more make 394. The placeholder has no kVisible, so it marks out
  // the area without being drawn itself.
  entry.cx = 394;
  entry.cy = 50;
  entry.controls = kTimeBarControls;
  return entry;
}

// Only a frame of 130 by 240: no control table is assigned, as the bar fills in its own controls
// when it runs. Code that looks for a control right after creating the dialog from this template
// will find none.
constexpr plat::res::DialogEntry data_bar() {
  plat::res::DialogEntry entry;
  entry.style = kBarStyle;
  entry.cx = 130;
  entry.cy = 240;
  return entry;
}

namespace style = plat::res::style;

constexpr plat::res::DialogControlEntry kEnterTextControls[] = {
    {"Static", "", ids::kEnterTextPromptControl,
     style::kChild | style::kVisible | style::kStaticLeft, 7, 7, 186, 8},
    {"Edit", "", ids::kEnterTextEditControl,
     style::kChild | style::kVisible | style::kBorder | style::kTabStop | style::kEditAutoHScroll,
     7, 18, 186, 14},
    {"Button", "OK", 1, style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton,
     89, 40, 50, 14},
    {"Button", "Cancel", 2, style::kChild | style::kVisible | style::kTabStop | style::kPushButton,
     143, 40, 50, 14},
};

// The label has the id -1 because nothing needs to find it, while the field has an id so that its
// text can be read. It is a plain edit control that takes any characters, so the template itself
// puts no limit on the form of the address.
constexpr plat::res::DialogControlEntry kRealTimeAddressControls[] = {
    {"Static", "IP Address:", -1, style::kChild | style::kVisible | style::kStaticLeft, 7, 9, 44,
     8},
    {"Edit", "", ids::kRealTimeAddressEditControl,
     style::kChild | style::kVisible | style::kBorder | style::kTabStop | style::kEditAutoHScroll,
     54, 7, 110, 14},
    {"Button", "OK", 1, style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton,
     60, 30, 50, 14},
    {"Button", "Cancel", 2, style::kChild | style::kVisible | style::kTabStop | style::kPushButton,
     114, 30, 50, 14},
};

// "Choose Folder": the folder tree, the chosen path and a new sub-folder's name.
constexpr plat::res::DialogControlEntry kChooseFolderControls[] = {
    {"SysTreeView32", "", 1034,
     style::kChild | style::kVisible | style::kBorder | style::kTabStop | 0x0007u, 7, 7, 266, 92},
    {"Static", "Current Folder:", 1045, style::kChild | style::kVisible | style::kStaticLeft, 7,
     104, 60, 8},
    {"Static", "New Folder Name:", 1044, style::kChild | style::kVisible | style::kStaticLeft, 7,
     123, 60, 8},
    {"Edit", "", 1043,
     style::kChild | style::kVisible | style::kBorder | style::kTabStop | style::kEditAutoHScroll,
     70, 121, 203, 14},
    // The path line after the new folder's name: Tab from the tree reaches the name first.
    {"Edit", "", 1042,
     style::kChild | style::kVisible | style::kBorder | style::kTabStop | style::kEditAutoHScroll,
     70, 102, 203, 14},
    {"Button", "OK", 1, style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton,
     169, 143, 50, 14},
    {"Button", "Cancel", 2, style::kChild | style::kVisible | style::kTabStop | style::kPushButton,
     223, 143, 50, 14},
};

// "About Valdrin": the program's version texts and the two About buttons.
constexpr plat::res::DialogControlEntry kAboutControls[] = {
    {"Static", "", 1003, style::kChild | style::kVisible | style::kStaticLeft, 40, 10, 190, 8},
    {"Static", "", 1004, style::kChild | style::kVisible | style::kStaticLeft, 40, 22, 190, 8},
    {"Static", "", 1007, style::kChild | style::kVisible | style::kStaticLeft, 40, 34, 190, 8},
    {"Static", "", 1008, style::kChild | style::kVisible | style::kStaticLeft, 40, 46, 190, 8},
    {"Static", "", 1005, style::kChild | style::kVisible | style::kStaticLeft, 40, 58, 190, 8},
    {"Static", "", 1006, style::kChild | style::kVisible | style::kStaticLeft, 40, 70, 190, 8},
    {"Static", "", 1136, style::kChild | style::kVisible | style::kStaticLeft, 40, 82, 190, 8},
    {"Button", "OK", 1,
     style::kChild | style::kVisible | style::kTabStop | style::kGroup | style::kDefPushButton, 180,
     100, 50, 14},
    {"Button", "Tessark...", 1170,
     style::kChild | style::kVisible | style::kTabStop | style::kPushButton, 70, 100, 50, 14},
    {"Button", "About...", 1171,
     style::kChild | style::kVisible | style::kTabStop | style::kPushButton, 125, 100, 50, 14},
};

// "Apache Software": the XML parser's name, version and legal notice.
constexpr plat::res::DialogControlEntry kAboutParserControls[] = {
    {"Static", "#262", 1398, style::kChild | style::kVisible | style::kStaticBitmap, 10, 10, 40,
     40},
    {"Static", "", 1395, style::kChild | style::kVisible | style::kStaticLeft, 60, 10, 170, 8},
    {"Static", "", 1396, style::kChild | style::kVisible | style::kStaticLeft, 60, 22, 170, 8},
    {"Static", "", 1397, style::kChild | style::kVisible | style::kStaticLeft, 60, 36, 170, 40},
    {"Button", "OK", 1, style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton,
     180, 82, 50, 14},
};

// "Select Window": every open report, the one in front selected.
constexpr plat::res::DialogControlEntry kSelectWindowControls[] = {
    {"Static", "&Select Window:", -1, style::kChild | style::kVisible | style::kStaticLeft, 7, 7,
     180, 8},
    {"ListBox", "", ids::kSelectWindowList,
     style::kChild | style::kVisible | style::kBorder | style::kVScroll | style::kTabStop |
         style::kListNotify,
     7, 18, 180, 110},
    {"Button", "OK", 1, style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton,
     193, 18, 50, 14},
    {"Button", "Cancel", 2, style::kChild | style::kVisible | style::kTabStop | style::kPushButton,
     193, 36, 50, 14},
};

// Stands after the control tables because it refers to them. The pop-ups are filled by position:
// style, three zeros, width, height, title, font size, font name, controls and a last 0, so a
// value added or dropped in the middle shifts all that follow. The sizes come from the controls:
// in "Select Window" OK ends at 193 + 50 = 243, and 7 more make 250; the list ends at 18 + 110 =
// 128, and 7 more make 135. The two About dialogs have no Cancel button, but under Win32 Esc still
// sends the command 2.
constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogTimeBar, time_bar()},
    {ids::kDialogDataBar, data_bar()},
    {ids::kDialogEnterText,
     {style::kPopup | style::kCaption | style::kSysMenu | style::kDialogModalFrame |
          style::kDialogSetFont,
      0, 0, 0, 200, 61, "Enter text", 8, "MS Sans Serif", kEnterTextControls, 0}},
    {ids::kDialogRealTimeAddress,
     {style::kPopup | style::kCaption | style::kSysMenu | style::kDialogModalFrame |
          style::kDialogSetFont,
      0, 0, 0, 171, 51, "Set Real Time Engine IP Address", 8, "MS Sans Serif",
      kRealTimeAddressControls, 0}},
    {ids::kDialogChooseFolder,
     {style::kPopup | style::kCaption | style::kSysMenu | style::kDialogModalFrame |
          style::kDialogSetFont,
      0, 0, 0, 280, 164, "Choose Folder", 8, "MS Sans Serif", kChooseFolderControls, 0}},
    {ids::kDialogAbout,
     {style::kPopup | style::kCaption | style::kSysMenu | style::kDialogModalFrame |
          style::kDialogSetFont,
      0, 0, 0, 240, 122, "About Valdrin", 8, "MS Sans Serif", kAboutControls, 0}},
    {ids::kDialogAboutParser,
     {style::kPopup | style::kCaption | style::kSysMenu | style::kDialogModalFrame |
          style::kDialogSetFont,
      0, 0, 0, 240, 104, "Apache Software", 8, "MS Sans Serif", kAboutParserControls, 0}},
    {ids::kDialogSelectWindow,
     {style::kPopup | style::kCaption | style::kSysMenu | style::kDialogModalFrame |
          style::kDialogSetFont,
      0, 0, 0, 250, 135, "Select Window", 8, "MS Sans Serif", kSelectWindowControls, 0}},
};

}  // namespace

// A view of the static table, not a copy: it remains valid until the program ends. A dialog added
// to the table is registered without any change here.
std::span<const plat::res::DialogResource> shell_dialogs() { return kDialogs; }

}  // namespace resources
