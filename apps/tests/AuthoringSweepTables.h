#pragma once
// The authoring program's menu sweep tables: the items that rightly have no handler or change
// nothing a person can tell in the sweep's setting, each with why, and the items each menu must
// hold.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "apps/tests/MenuSweep.h"

namespace sweep::test {

// Presentation mode, which hides the menu bar until it is chosen again.
inline constexpr uint32_t kPresentationMode = 33012;

// Delete, Cut and Close take away what the menu acts on: chosen after the rest of their menu.
inline const std::set<uint32_t> kTakesTheObjectAway = {32845, 57635, 57602};

// Items that copy: their effect shows on a clipboard emptied first.
inline const std::set<uint32_t> kCopies = {57634, 33293, 33265};

inline const std::map<uint32_t, std::string> kNotChosen = {
    {57665, "Exit ends the program the sweep runs in"},
    {kPresentationMode, "takes the menu bar away, so that the rest of the bar cannot be swept"},
};

inline const std::vector<QuietItem> kAuthoringUnhandled = {
    {"menu bar", 32817, "the active pane makes the link: greyed while no report is open"},
    // A selected trace copies its data and has its graph remove it, then leaves the command to
    // the rest of the routing, where nothing takes it.
    {"report menu bar, graph", 57635, "the traces cut themselves and leave the command unanswered"},
    // The report frames open maximised, one at a time in front; nothing arranges them yet.
    {"", 57650, "the report frames are not arranged yet: the item stays greyed"},
    {"", 57651, "the report frames are not arranged yet: the item stays greyed"},
    {"", 57649, "the report frames are not arranged yet: the item stays greyed"},
    // The graph answers these only while they apply; the bar shows them greyed otherwise.
    {"", 33121, "the graph normalises only a graph that shows an event context"},
    {"", 33128, "the graph averages only two traces or more"},
    {"", 33160, "a trace at the thinnest width cannot be thinner"},
};

inline const std::vector<QuietItem> kAuthoringNoEffect = {
    {"report menu bar, text", 32817, "asks for the link's name; the sweep names none: no link"},
    {"", 33181, "connects to the real-time engine; with no engine listening nothing shows"},
    {"", 33200, "reads the folder's file again; the file has not changed, nor does the tree"},
    {"", 33349, "notes the series for a later swap; nothing shows until the swap"},
    {"", 33216, "locks the pane against replacement; only the item's check shows it"},
    {"", 33175, "the play mode shows only in the item's check and when the report plays"},
    {"", 33045, "overlay editing shows only once an object in the workspace is picked"},
    {"", 33248, "the text caret blinks on a timer; the pictures hold no caret"},
    {"", 33171, "the report's text holds no fields to bring up to date"},
    {"", 57616, "the first recent report is the open one: opening it again leaves it in front"},
    {"graph pane", 32787, "a new graph has no grid to take away"},
    {"time bar", 37100, "the context uses the only normalisation scheme there is already"},
    {"object VDataTimeDoubles", 36750,
     "the channel takes the context; the report is marked changed already, no pane shows it"},
    {"folder VTreeNode 27", 33195,
     "the trial's Display Contexts, chosen before, shows the folder's two contexts already"},
    {"folder VEventContext 28", 32850,
     "the trial's Display Contexts, chosen before, shows the context in the time bar already"},
    {"object VDataRTF", 32844,
     "the report's own text, its only one, shows in the text pane already"},
    {"menu bar", 33004, "with no report open there is nothing to average"},
    {"folder VTreeNode 48", 33330,
     "the sweep's segment folder is its skeleton's root already: the tree stays as it stands"},
    {"folder VTreeNode 10", 33304,
     "only the Calculated folder writes the script; on a folder inside it the item writes nothing"},
    {"", 33312, "the graph shows no event context: the colours' source shows only in the check"},
    {"", 33353, "the graph shows no event context: the colours' source shows only in the check"},
    {"report menu bar, graph", 33276,
     "the graph pane's own Select All selected every trace already"},
    {"", 33037,
     "the first use keeps the link pending: only the item's check shows it until the next"},
    {"", 33281,
     "the pane's text (the one Add Text Pane made) is kept in the report from now on: only the "
     "item's check shows it"},
    {"", 33280, "the export's protection shows only in the item's check and the next export"},
    {"", 33335, "the link choice shows only in the item's check and the next viewpoint link"},
    {"", 32822, "an empty selection takes the format for the next typed text only"},
    {"", 32824, "an empty selection takes the format for the next typed text only"},
    {"", 32825, "an empty selection takes the format for the next typed text only"},
    {"", 32827, "the text pane's paragraph is left aligned already"},
    {"folder VTreeNodeAveraged 36", 33268,
     "Delete Average Data, chosen just before, let the average forget its trials: there is "
     "nothing to work out again"},
};

// Menus by the folder's class and element type, or the object's class.
inline const std::vector<ExpectedItems> kAuthoringExpected = {
    // A trial: Edit Description, Insert Name in Text, Send To Excel, Add Context, Display
    // Contexts, Average Within Trial..., Mark Node, Add %s variables to Graphs.
    {"folder VTreeNode 1", {33178, 33179, 32857, 33115, 33195, 33393, 33274, 33140}},
    {"folder VTreeNode 27", {33115, 33195, 33393}},  // Events
    {"folder VTreeNode 5", {33136, 33137}},          // Analysis: Generate Params, Properties
    {"folder VTreeNode 42", {33304, 33305}},         // Calculated: Export and Import Script
    {"folder VTreeNode 10", {33304, 33305, 33140}},  // Scalars inside Calculated
    {"folder VTreeNode 48", {33330, 33331}},         // Segment: Set As Root, Set Parent
    {"folder VTreeNode 30", {33140}},                // Analogue Data
    // Averaged: Delete Average Data, Recalculate, Ignore Stdev.
    {"folder VTreeNodeAveraged 36", {33199, 33268, 33288}},
    // A context: Show Context Events, Context Appearance, Context Name.
    {"folder VEventContext 28", {32850, 33123, 33124}},
    {"object VDataRTF", {32844, 33155, 33250, 33162}},
    {"object VDataHTML", {33020}},
    {"object VDataMovie", {32810}},
    {"object VDataTimeDoubles", {32786, 33031}},  // Graph Variable, Enveloped Graph
    // The report's menu bar: New, Open, Close, Save, Save As, Exit, the bars' items.
    {"report menu bar, text",
     {57600, 57601, 57602, 57603, 57604, 57665, 33010, 33011, 32838, 32839}},
};

// Ids the code asks the resources for that rightly are not there ("<module> <kind> <id>"), and
// why.
inline const std::map<std::string, std::string> kAuthoringMissedLookups = {
    {"program dialog 1540", "Find: its template is being made elsewhere"},
    {"program dialog 1541", "Replace: its template is being made elsewhere"},
    {"program string 0",
     "a holder folder of no type (the clipboard's) has no type name for its objects' keys"},
};

}  // namespace sweep::test
