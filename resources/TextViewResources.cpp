#include "resources/TextViewResources.h"

#include "platform/menu/MenuFlags.h"
#include "platform/res/WindowStyles.h"

namespace resources {

namespace {

namespace style = plat::res::style;
using plat::res::kTemplateEnd;

constexpr uint32_t kPopup = plat::menu::kPopup;
constexpr uint32_t kItem = plat::menu::kString;
constexpr uint32_t kSeparator = plat::menu::kSeparator;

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

constexpr uint32_t kButton = style::kChild | style::kVisible | style::kTabStop;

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

constexpr plat::res::DialogResource kDialogs[] = {
    {ids::kDialogPresentation,
     {style::kPopup | style::kCaption | style::kSysMenu | style::kDialogModalFrame |
          style::kDialogSetFont,
      0, 0, 0, 241, 148, "Edit Presentation", 8, "MS Sans Serif", kPresentationControls, 0}},
};

}  // namespace

std::span<const plat::res::StringEntry> text_view_strings() { return kStrings; }
std::span<const plat::res::DialogResource> text_view_dialogs() { return kDialogs; }

}  // namespace resources
