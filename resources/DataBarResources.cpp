#include "resources/DataBarResources.h"

#include "platform/menu/MenuFlags.h"
#include "resources/strings/DataBarStrings.h"

namespace resources {

namespace {

using plat::res::kTemplateEnd;

constexpr uint32_t kPopup = plat::menu::kPopup;
constexpr uint32_t kItem = plat::menu::kString;
constexpr uint32_t kSeparator = plat::menu::kSeparator;

constexpr plat::res::StringEntry kStrings[] = {
    {ids::kDataBarCannotPaste, "Error! Could not paste."},
    {ids::kDataBarCannotDelete, "Cannot delete data!\nData has dependencies."},
    {ids::kDataBarEnterContextName, "Enter Context Name"},
};

// Pop-ups 2 to 7 belong to other parts of the program and are empty here.
// clang-format off
constexpr plat::res::MenuTemplateEntry kDataBarMenu[] = {
    {kPopup, 0, "ListView"},
      {kItem, 57635, "Cu&t"},
      {kItem, 57634, "&Copy"},
      {kItem, 57637, "&Paste"},
      {kItem, 32845, "&Delete"},
    {kTemplateEnd},
    {kPopup, 0, "TreeView"},
      {kItem, 57635, "Cu&t"},
      {kItem, 57634, "&Copy"},
      {kItem, 57637, "&Paste"},
      {kItem, 57639, "Paste Special"},
      {kItem, 32845, "&Delete"},
      {kSeparator},
      {kItem, 33200, "Update"},
      {kItem, 33227, "Insert DB fields"},
    {kTemplateEnd},
    {kPopup, 0, "2"}, {kTemplateEnd},
    {kPopup, 0, "3"}, {kTemplateEnd},
    {kPopup, 0, "4"}, {kTemplateEnd},
    {kPopup, 0, "5"}, {kTemplateEnd},
    {kPopup, 0, "6"}, {kTemplateEnd},
    {kPopup, 0, "7"}, {kTemplateEnd},
    {kPopup, 0, "Presentation"},
      {kItem, 33264, "Activate"},
      {kSeparator},
      {kItem, 33265, "Copy"},
      {kItem, 33267, "Paste"},
      {kItem, 33266, "Delete"},
      {kSeparator},
      {kItem, 33151, "Update Slide"},
      {kItem, 33337, "Slide Sets Time"},
    {kTemplateEnd},
    {kPopup, 0, "Link"},
      {kItem, 33291, "Locate"},
      {kItem, 33292, "Activate"},
      {kSeparator},
      {kItem, 33293, "Copy link"},
      {kItem, 33294, "Paste link"},
      {kItem, 33295, "Delete link"},
    {kTemplateEnd},
};
// clang-format on

constexpr plat::res::MenuResource kMenus[] = {{ids::kDataBarMenu, kDataBarMenu}};

}  // namespace

std::span<const plat::res::StringEntry> data_bar_strings() { return kStrings; }
std::span<const plat::res::MenuResource> data_bar_menus() { return kMenus; }

}  // namespace resources
