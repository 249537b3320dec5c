#include "resources/GraphMenus.h"

#include "platform/menu/MenuFlags.h"

namespace resources {

namespace {

using plat::res::kTemplateEnd;

constexpr uint32_t kPopup = plat::menu::kPopup;
constexpr uint32_t kItem = plat::menu::kString;
constexpr uint32_t kSeparator = plat::menu::kSeparator;

// Menu 142: the pop-ups the graph furniture puts into a pane's context menu, at the positions
// named in GraphStrings.h.
// clang-format off
constexpr plat::res::MenuTemplateEntry kGraphContextMenu[] = {
    {kPopup, 0, "Ruler"},
      {kItem, 32800, "Zoom In"},
      {kItem, 32801, "Zoom Out"},
      {kItem, 32802, "Full Range"},
      {kItem, 33392, "Normalized"},
      {kSeparator},
      {kItem, 33003, "Axis Properties..."},
      {kSeparator},
      {kItem, 32846, "Set Replay Loop"},
      {kItem, 32849, "Stick to Replay Loop"},
    {kTemplateEnd},
    {kPopup, 0, "Trace"},
      {kItem, 32792, "Expand"},
      {kItem, 32855, "Choose Context"},
      {kItem, 33064, "Context Setting"},
      {kItem, 33224, "Context Appearance"},
      {kSeparator},
      {kItem, 33192, "Use All Kinematic Cycles"},
      {kItem, 33193, "Use Only Kinetic Cycles"},
      {kSeparator},
      {kItem, 32793, "Add Numeric Label"},
      {kItem, 32814, "Add Key Label"},
      {kItem, 32834, "Add Text Label"},
      {kSeparator},
      {kItem, 32833, "Appearance..."},
      {kItem, 32795, "Shade Stdev Area"},
      {kItem, 33109, "Apply filter twice"},
      {kItem, 33161, "Increase Trace Width\t+"},
      {kItem, 33160, "Decrease Trace Width\t-"},
      {kSeparator},
      {kItem, 32845, "Remove"},
    {kTemplateEnd},
    {kPopup, 0, "Traces"},
      {kItem, 32833, "Appearance..."},
      {kItem, 33161, "Increase Trace Width\t+"},
      {kItem, 33160, "Decrease Trace Width\t-"},
      {kItem, 32845, "Remove"},
    {kTemplateEnd},
    {kPopup, 0, "Ruler2"},
      {kItem, 32802, "Full Size"},
    {kTemplateEnd},
    {kPopup, 0, "Grid"},
      {kItem, 32787, "No Grid"},
      {kItem, 32789, "Coarse Grid"},
      {kItem, 32788, "Fine Grid"},
    {kTemplateEnd},
    {kPopup, 0, "Context"},
      {kItem, 33065, "Current"},
      {kItem, 33066, "All Overlaid"},
      {kItem, 33067, "Average"},
      {kItem, 33223, "Side By Side"},
    {kTemplateEnd},
};

// Menu 141: the graph page's pop-ups; the one at position 7 holds the label commands.
constexpr plat::res::MenuTemplateEntry kGraphPageMenu[] = {
    {kPopup, 0, "Page"}, {kTemplateEnd},
    {kPopup, 0, "Graph"}, {kTemplateEnd},
    {kPopup, 0, "Pane"}, {kTemplateEnd},
    {kPopup, 0, "Data"}, {kTemplateEnd},
    {kPopup, 0, "Cursor"}, {kTemplateEnd},
    {kPopup, 0, "Event"}, {kTemplateEnd},
    {kPopup, 0, "Key"}, {kTemplateEnd},
    {kPopup, 0, "Labels"},
      {kItem, 33238, "Page Title"},
      {kItem, 33239, "Key"},
      {kSeparator},
      {kItem, 33240, "Graph Title"},
      {kItem, 33241, "Graph Axis"},
      {kItem, 33242, "Bottom Label"},
    {kTemplateEnd},
};
// clang-format on

constexpr plat::res::MenuResource kMenus[] = {{ids::kGraphContextMenu, kGraphContextMenu},
                                              {ids::kGraphPageMenu, kGraphPageMenu}};

constexpr plat::res::StringEntry kStrings[] = {
    {52100, "red"},
    {52101, "green"},
    {52102, "blue"},
    {52103, "yellow"},
    {52104, "magenta"},
    {52105, "cyan"},
    {52106, "dark red"},
    {52107, "dark green"},
    {52108, "dark blue"},
    {52109, "dark yellow"},
    {52110, "dark magenta"},
    {52111, "dark cyan"},
    {52112, "current color"},
    {52113, "black"},
    {52130, "Label Text:"},
    {52137, "<QUANTITY AND UNIT>"},
    {52138, "Top String:"},
    {52139, "Middle String:"},
    {52140, "Bottom String:"},
    {52141, "Label:"},
    {52150, "Solid"},
    {52151, "Dashed"},
    {52152, "Dotted"},
    {52153, "Dash - dot"},
    {52154, "Dash - dot - dot"},
    {52511, "Multiple picking: no info available"},
    {52904, "Trace name"},
};

}  // namespace

std::span<const plat::res::MenuResource> graph_menus() { return kMenus; }
std::span<const plat::res::StringEntry> graph_strings() { return kStrings; }

}  // namespace resources
