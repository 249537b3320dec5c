/*
 * Defines two dialogs for export options, one a reduced form of the other, and returns both in one
 * span over static data. Named styles keep the long control tables readable, and the two tables
 * share the ids of the options they have in common. In Win32 the order of rows in a table is also
 * the tab order, so a moved row changes how the keyboard walks through the dialog.
 */
#include "resources/WordExportDialogs.h"

#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

namespace style = plat::res::style;

// The set-font flag is what makes Win32 read the font size and face given in the template; dialog
// units are measured in that font.
constexpr uint32_t kDialogStyle = style::kPopup | style::kCaption | style::kSysMenu |
                                  style::kDialogModalFrame | style::kDialogSetFont;
constexpr uint32_t kCheck =
    style::kChild | style::kVisible | style::kTabStop | style::kAutoCheckBox;
constexpr uint32_t kEdit =
    style::kChild | style::kVisible | style::kBorder | style::kTabStop | style::kEditAutoHScroll;
// Has no tab stop, so the keyboard passes over it.
constexpr uint32_t kLabel = style::kChild | style::kVisible | style::kStaticLeft;
constexpr uint32_t kOkButton =
    style::kChild | style::kVisible | style::kTabStop | style::kDefPushButton;
constexpr uint32_t kButton = style::kChild | style::kVisible | style::kTabStop | style::kPushButton;

// Each pane kind has one label for two edits, the width at x 80 and the height at x 125. Their ids
// do not follow that order throughout: the graph height is 1256 and the graph width 1257. The
// edits accept any characters, not just digits.
constexpr plat::res::DialogControlEntry kHyperlinkControls[] = {
    {"Button", "Export this Hyperlink to Word", ids::kExportToWordControl, kCheck, 7, 7, 200, 10},
    {"Button", "Erase hyperlink text from Exported Report", ids::kEraseOnExportControl, kCheck, 7,
     20, 200, 10},
    {"Button", "Insert Page Break before the exported link", ids::kPageBreakBeforeControl, kCheck,
     7, 33, 200, 10},
    {"Static", "Export Location:", -1, kLabel, 7, 49, 70, 8},
    {"Edit", "", ids::kExportLocationControl, kEdit, 80, 47, 160, 12},
    {"Static", "Figure Caption Text:", -1, kLabel, 7, 65, 70, 8},
    {"Edit", "", ids::kCaptionControl, kEdit, 80, 63, 160, 12},
    {"Static", "Graph Panes:", -1, kLabel, 7, 83, 70, 8},
    {"Edit", "", ids::kGraphWidthControl, kEdit, 80, 81, 40, 12},
    {"Edit", "", ids::kGraphHeightControl, kEdit, 125, 81, 40, 12},
    {"Button", "Size refers to Individual Graphs rather than Whole Pane", ids::kSizePerGraphControl,
     kCheck, 7, 97, 233, 10},
    {"Button", "Apply Settings to ALL Graph Panes", ids::kAllGraphsControl, kCheck, 7, 110, 233,
     10},
    {"Static", "Workspace Panes:", -1, kLabel, 7, 128, 70, 8},
    {"Edit", "", ids::kWorkspaceWidthControl, kEdit, 80, 126, 40, 12},
    {"Edit", "", ids::kWorkspaceHeightControl, kEdit, 125, 126, 40, 12},
    {"Button", "Apply Settings to ALL Workspace Panes", ids::kAllWorkspacesControl, kCheck, 7, 142,
     233, 10},
    {"Static", "Movie Panes:", -1, kLabel, 7, 160, 70, 8},
    {"Edit", "", ids::kMovieWidthControl, kEdit, 80, 158, 40, 12},
    {"Edit", "", ids::kMovieHeightControl, kEdit, 125, 158, 40, 12},
    {"Button", "Apply Settings to ALL Movie Panes", ids::kAllMoviesControl, kCheck, 7, 174, 233,
     10},
    {"Button", "OK", 1, kOkButton, 136, 192, 50, 14},
    {"Button", "Cancel", 2, kButton, 190, 192, 50, 14},
};

// Reuses three control ids of the hyperlink table. They cannot clash, because a control is looked
// up within its own dialog.
constexpr plat::res::DialogControlEntry kTextFieldControls[] = {
    {"Button", "Export this Text Field to Word", ids::kExportToWordControl, kCheck, 7, 7, 200, 10},
    {"Button", "Erase Text Field from Exported Report", ids::kEraseOnExportControl, kCheck, 7, 20,
     200, 10},
    {"Static", "Export Location:", -1, kLabel, 7, 36, 70, 8},
    {"Edit", "", ids::kExportLocationControl, kEdit, 80, 34, 160, 12},
    {"Button", "OK", 1, kOkButton, 136, 54, 50, 14},
    {"Button", "Cancel", 2, kButton, 190, 54, 50, 14},
};

// Heights follow from the last row of buttons: 192 + 14 + 7 gives 213, and 54 + 14 + 7 gives 75.
constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogHyperlinkExportOptions,
     {kDialogStyle, 0, 0, 0, 247, 213, "Hyperlink Export Options", 8, "MS Sans Serif",
      kHyperlinkControls, 0}},
    {ids::kDialogTextFieldExportOptions,
     {kDialogStyle, 0, 0, 0, 247, 75, "Text Field Export Options", 8, "MS Sans Serif",
      kTextFieldControls, 0}},
};

}  // namespace

std::span<const plat::res::DialogResource> word_export_dialogs() { return kDialogs; }

}  // namespace resources
