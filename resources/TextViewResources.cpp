/*
 * Holds two independent sets of constant data, message texts and dialog templates, and hands each
 * out as a span. A dialog is put together in layers: style constants feed the control tables, and
 * the control tables feed the dialog table, so each must be declared before its user. The find and
 * replace templates take their own ids and most of their control ids from the shared find/replace
 * dialog class, which ties them to that class rather than to the ids of this module.
 */
#include "resources/TextViewResources.h"

#include "platform/dlg/CommonDialogs.h"
#include "platform/menu/MenuFlags.h"
#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

namespace style = plat::res::style;
using plat::res::kTemplateEnd;

constexpr uint32_t kPopup = plat::menu::kPopup;
constexpr uint32_t kItem = plat::menu::kString;
constexpr uint32_t kSeparator = plat::menu::kSeparator;

// Three texts are formats: the count of replacements takes an integer for "%d", and the two
// keyword texts take one string each for "%s". A changed placeholder must be matched where the
// text is filled in. The entry "Times New Roman" is a typeface name, not a message, so it must
// stay a font's exact name.
constexpr plat::res::StringEntry kStrings[] = {
    {ids::kCursorInsideLink, "Cannot add hyperlink because\ncursor is inside another link!"},
    {ids::kLinkInSelection, "Cannot create link because there is\nanother link in the selection!"},
    {ids::kSelectionSplitsLink,
     "Error! Selected range intersects hyperlink.\nPlease select another range."},
    {ids::kNoDocumentForStream, "Streaming error! No available document."},
    {ids::kTextFaceName, "Times New Roman"},
    {ids::kTextWriteFailed, "Failed to write - changes to text will not be saved."},
    {ids::kTextPaneModified, "Text pane modfied. Save changes?"},
    {ids::kUpdatingHyperlinks, "Updating hyperlinks"},
    {ids::kSearchFailed, "Search failed!"},
    {ids::kReplacedOccurrences, "Replaced %d occurrences"},
    {ids::kApplyToAllGraphs, "Are you sure you want to apply the\nsize settings to ALL graphs?"},
    {ids::kKeywordNotUnique,
     "Warning! Keyword \"%s\" not unique.\nLink will not remember the keyword."},
    {ids::kUseKeyword,
     "Would you like to use the keyword\n\"%s\"\nfor the text position of the link?"},
    {ids::kApplyToAllWorkspaces,
     "Are you sure you want to apply the\nsize settings to ALL workspaces?"},

    {ids::kTextObjectCorrupted, "File corrupted!!!"},
};

// Lacks a button kind, so each use adds exactly one. In Win32 the kind is a number in the low
// bits, not a set of flags, so two kinds joined by "or" would give a third kind or hide one of
// them.
constexpr uint32_t kButton = style::kChild | style::kVisible | style::kTabStop;

// Start is the default button, so Return pressed in the list means Start, while OK keeps id 1. The
// list has no sort style, so its rows stay in the order they are added. The empty text beside
// "Moving:" has an id of its own so that it can be filled at run time.
constexpr plat::res::DialogControlEntry kPresentationControls[] = {
    {"ListBox", "", ids::kPresentationList,
     style::kChild | style::kVisible | style::kTabStop | style::kBorder | style::kVScroll |
         style::kListNotify,
     7, 7, 170, 120},
    {"Button", "Delete", ids::kPresentationDelete, kButton | style::kPushButton, 184, 7, 50, 14},
    {"Button", "Move", ids::kPresentationMove, kButton | style::kPushButton, 184, 25, 50, 14},
    {"Button", "Insert", ids::kPresentationInsert, kButton | style::kPushButton, 184, 43, 50, 14},
    {"Static", "Moving:", -1, style::kChild | style::kVisible | style::kStaticLeft, 7, 134, 30, 8},
    {"Static", "", ids::kPresentationMoving, style::kChild | style::kVisible | style::kStaticLeft,
     40, 134, 137, 8},
    {"Button", "Cancel", 2, kButton | style::kPushButton, 184, 77, 50, 14},
    {"Button", "OK", 1, kButton | style::kPushButton, 184, 95, 50, 14},
    {"Button", "Start", ids::kPresentationStart, kButton | style::kDefPushButton, 184, 113, 50, 14},
};

// The find and replace dialogs of the text views (the controls' ids are the find/replace
// dialog's own): one question per press of Find Next, Replace or Replace All.
using Find = plat::dlg::FindReplaceDialog;
constexpr uint32_t kShownControl = style::kChild | style::kVisible;
// Horizontal auto-scroll lets a search text grow longer than the box; without it typing stops at
// the right edge.
constexpr uint32_t kEditStyle =
    kShownControl | style::kBorder | style::kTabStop | style::kEditAutoHScroll;
constexpr uint32_t kCheck = kButton | style::kAutoCheckBox;

// Each label must stay directly before its edit, as the label's mnemonic (Alt+N here) moves the
// focus to the next control. The group style on Up opens a group that Down joins, and the frame
// opens the next one, so choosing Up clears Down and the reverse.
constexpr plat::res::DialogControlEntry kFindControls[] = {
    {"Static", "Fi&nd what:", -1, kShownControl | style::kStaticLeft, 6, 9, 44, 8},
    {"Edit", "", Find::kFindWhatId, kEditStyle | style::kGroup, 52, 7, 120, 12},
    {"Button", "Match &whole word only", Find::kWholeWordId, kCheck | style::kGroup, 6, 26, 100,
     10},
    {"Button", "Match &case", Find::kMatchCaseId, kCheck, 6, 40, 100, 10},
    {"Button", "&Up", Find::kUpId, kButton | style::kAutoRadioButton | style::kGroup, 114, 37, 26,
     10},
    {"Button", "&Down", Find::kDownId, kShownControl | style::kAutoRadioButton, 142, 37, 32, 10},
    // After the buttons it frames, so that it lies below them and leaves their clicks to them.
    {"Button", "Direction", -1, kShownControl | style::kGroupBox | style::kGroup, 108, 24, 68, 30},
    {"Button", "&Find Next", 1, kButton | style::kDefPushButton | style::kGroup, 180, 6, 50, 14},
    {"Button", "Cancel", 2, kButton | style::kPushButton, 180, 24, 50, 14},
};

// Has no direction buttons, unlike the find table. The wider labels move the edits to x 60, yet
// they still end at 172 (60 + 112), as the find dialog's edit does (52 + 120).
constexpr plat::res::DialogControlEntry kReplaceControls[] = {
    {"Static", "Fi&nd what:", -1, kShownControl | style::kStaticLeft, 6, 9, 52, 8},
    {"Edit", "", Find::kFindWhatId, kEditStyle | style::kGroup, 60, 7, 112, 12},
    {"Static", "Re&place with:", -1, kShownControl | style::kStaticLeft, 6, 27, 52, 8},
    {"Edit", "", Find::kReplaceWithId, kEditStyle | style::kGroup, 60, 25, 112, 12},
    {"Button", "Match &whole word only", Find::kWholeWordId, kCheck | style::kGroup, 6, 46, 110,
     10},
    {"Button", "Match &case", Find::kMatchCaseId, kCheck, 6, 60, 110, 10},
    {"Button", "&Find Next", 1, kButton | style::kDefPushButton | style::kGroup, 180, 6, 50, 14},
    {"Button", "&Replace", Find::kReplaceId, kButton | style::kPushButton, 180, 23, 50, 14},
    {"Button", "Replace &All", Find::kReplaceAllId, kButton | style::kPushButton, 180, 40, 50, 14},
    {"Button", "Cancel", 2, kButton | style::kPushButton, 180, 57, 50, 14},
};

constexpr uint32_t kFindFrame = style::kPopup | style::kCaption | style::kSysMenu |
                                style::kDialogModalFrame | style::kDialogSetFont;

constexpr plat::res::DialogResource kDialogs[] = {
    {Find::kFindTemplate,
     {kFindFrame, 0, 0, 0, 236, 60, "Find", 8, "MS Sans Serif", kFindControls, 0}},
    {Find::kReplaceTemplate,
     {kFindFrame, 0, 0, 0, 236, 78, "Replace", 8, "MS Sans Serif", kReplaceControls, 0}},
    {ids::kDialogPresentation,
     {style::kPopup | style::kCaption | style::kSysMenu | style::kDialogModalFrame |
          style::kDialogSetFont,
      0, 0, 0, 241, 148, "Edit Presentation", 8, "MS Sans Serif", kPresentationControls, 0}},
};

}  // namespace

std::span<const plat::res::StringEntry> text_view_strings() { return kStrings; }
std::span<const plat::res::DialogResource> text_view_dialogs() { return kDialogs; }

}  // namespace resources
