// The viewer's menus, swept: the menu bar, the data bar's menus of every kind of folder and data
// object of a saved report with a walking trial, a picture and a movie, the menus of each kind of
// pane, and the time bar's. The report is made and saved by the authoring program first, as a
// person hands one on. See MenuSweep.h for what is checked of each item.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/tests/AuthoringSweepTables.h"
#include "apps/tests/MenuSweep.h"
#include "apps/tests/SweepFixture.h"
#include "apps/tests/SweepSupport.h"
#include "databar/VTreeDialogbar.h"
#include "graphview/VViewTimebar.h"
#include "platform/prompt/Provider.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "shell/VMainFrame.h"
#include "shell/VTimeDialogBar.h"

namespace sweep::test {
namespace {

namespace ui = plat::ui;

// The viewer's items that rightly change nothing in the sweep's setting, and why.
const std::vector<QuietItem> kViewerNoEffect = {
    {"", 33216, "locks the pane against replacement; only the item's check shows it"},
    {"", 33175, "the play mode shows only in the item's check and when the report plays"},
    {"", 57616, "the first recent report is the open one: opening it again leaves it in front"},
    {"", 33045, "overlay editing shows only once an object in the workspace is picked"},
    {"graph pane", 32787, "a new graph has no grid to take away"},
    {"time bar", 37100, "the context uses the only normalisation scheme there is already"},
    {"object VDataTimeDoubles", 36750,
     "the channel is in this context already (its item is checked): taking it again changes "
     "nothing; another context moves it in the list"},
    {"folder VEventContext 28", 32850,
     "the trial's Display Contexts, chosen before, shows the context in the time bar already"},
    // The report's text pane has the keys from the open, so its own menu is on the bar; the
    // report saved for the sweep has no words in its text.
    {"", 32822, "an empty selection takes the format for the next typed text only"},
    {"", 32824, "an empty selection takes the format for the next typed text only"},
    {"", 32825, "an empty selection takes the format for the next typed text only"},
    {"", 32827, "the text pane's paragraph is left aligned already"},
    {"", 32828, "the report's text has no words: a paragraph's alignment shows on none"},
    {"", 32829, "the report's text has no words: a paragraph's alignment shows on none"},
    {"", 32830, "the report's text has no words: a bullet shows before the first typed word"},
    {"", 33118, "the report's text has no words: an indent shows on none"},
    {"", 33119, "the report's text has no words: an indent shows on none"},
    {"", 33143, "the report's text has no words: there is nothing to select"},
    {"", 33296,
     "the pane goes on with a text of its own beside the report's; the viewer keeps no changes "
     "and no window shows the new text's name"},
};

const std::vector<QuietItem> kViewerUnhandled = {
    {"viewer menu bar", 33182, "the viewer keeps no engine address of its own: greyed"},
    {"viewer menu bar", 33183, "the viewer keeps no stream rate of its own: greyed"},
    {"", 57650, "the report frames are not arranged yet: the item stays greyed"},
    {"", 57651, "the report frames are not arranged yet: the item stays greyed"},
    {"", 57649, "the report frames are not arranged yet: the item stays greyed"},
    {"", 33121, "the graph normalises only a graph that shows an event context"},
    {"", 33128, "the graph averages only two traces or more"},
    {"", 33160, "a trace at the thinnest width cannot be thinner"},
};

class ViewerMenuSweepTest : public SweepFixture {
 protected:
  // The viewer on the saved report, its data bar shown; started again when a command closed the
  // report.
  bool StartViewerOnReport() {
    StopProgram();
    StartViewer(report_folder());
    if (ActiveReport() == nullptr) return false;
    if (!Bar()->is_visible()) {
      ui::send_message(app_->GetMainFrame()->handle(), ui::msg::kCommand,
                       VMainFrame::kCmdToggleDataBar, 0);
    }
    ui::pump_pending();
    return Bar()->is_visible();
  }
  VDataBarElement* FindInViewer(const std::string& path) {
    if (ActiveReport() != nullptr) {
      if (VDataBarElement* found = FindElement(Root(), path)) return found;
    }
    if (!StartViewerOnReport()) return nullptr;
    return FindElement(Root(), path);
  }
};

TEST_F(ViewerMenuSweepTest, EveryMenuItemIsAnsweredAndDoesWhatItSays) {
  plat::prompt::ScopedProvider answers(provider_);
  MissedLookups missed;
  StartAuthoring();
  ASSERT_TRUE(OpenReportWithTrial());
  ASSERT_TRUE(ActiveReport()->do_file_save());
  StopProgram();
  ASSERT_TRUE(StartViewerOnReport());

  MenuSweep sweep(provider_, {home().path()}, [this] { return ReportsPrint(*app_); });
  sweep.set_quiet(kViewerUnhandled, kViewerNoEffect);
  // In the viewer a trial's menu holds only Mark Node and Add %s variables to Graphs (with Apply
  // to Template while a template report is active).
  sweep.set_expected({{"folder VTreeNode 1", {33274, 33140}}});
  sweep.set_last(kTakesTheObjectAway);
  sweep.set_not_chosen(kNotChosen);
  sweep.set_empty_clipboard_first(kCopies);
  sweep.set_probe([this](uint32_t id) { return app_->GetMainFrame()->has_command_handler(id); });

  // The frame and the bar are made again when a command closes the report: each target asks for
  // them afresh.
  const FrameFinder main = [this]() -> VMainFrame* {
    return app_ ? app_->GetMainFrame() : nullptr;
  };
  const ElementFinder find = [this](const std::string& path) { return FindInViewer(path); };
  std::vector<std::pair<std::string, std::string>> folders;
  for (VTreeNode* folder : FoldersByKind(Root())) {
    folders.emplace_back(FolderMenuName(*folder), folder->GetPath(false, 0));
  }
  std::vector<std::pair<std::string, std::string>> objects;
  for (VData* object : ObjectsByClass(Root())) {
    objects.emplace_back("object " + object->GetClassName(), object->GetPath(false, 0));
  }
  for (const auto& [name, path] : folders) {
    ASSERT_NE(FindInViewer(path), nullptr) << path;
    sweep.run(FolderTarget(name, main, path, find, Input(), provider_));
  }
  for (const auto& [name, path] : objects) {
    ASSERT_NE(FindInViewer(path), nullptr) << path;
    sweep.run(ObjectTarget(name, main, path, find, Input(), provider_));
  }

  ASSERT_TRUE(StartViewerOnReport());
  sweep.run(PaneTarget(
      "graph pane", [this] { return PaneOf<VViewGraph>(); }, Input(), provider_));
  // The viewer's text pane offers no menu on the right button.
  EXPECT_FALSE(PaneTarget(
                   "text pane", [this] { return PaneOf<VViewText>(); }, Input(), provider_)
                   .open()
                   .has_value());
  sweep.run(PaneTarget(
      "workspace pane", [this] { return PaneOf<VViewWorkspace>(); }, Input(), provider_));
  sweep.run(PaneTarget(
      "HTML pane", [this] { return PaneOf<VHtmlView>(); }, Input(), provider_));
  sweep.run(PaneTarget(
      "movie pane", [this] { return PaneOf<VViewVideo>(); }, Input(), provider_));
  const SweepTarget time_bar = PaneTarget(
      "time bar",
      [this]() -> plat::fw::Wnd* {
        VTimeDialogBar* bar = app_ ? app_->GetMainFrame()->GetTimeDialogBar() : nullptr;
        return bar != nullptr ? bar->GetTimebarView() : nullptr;
      },
      Input(), provider_);
  // The viewer edits no events: "Add Event" shows its kinds greyed.
  if (const std::optional<plat::menu::MenuSnapshot> shown = time_bar.open()) {
    for (uint32_t id : {33112u, 33113u, 33114u}) {
      EXPECT_NE(shown->find(id), nullptr) << id;
      EXPECT_FALSE(shown->can_choose(id)) << id;
    }
  }
  sweep.run(time_bar);

  // The menu bar with the focus in the graph pane, last: Close ends the sweep's report.
  ASSERT_TRUE(StartViewerOnReport());
  SweepTarget menu_bar = MenuBarTarget("viewer menu bar", main);
  sweep.run(menu_bar);

  ExpectSweptClean(sweep, missed, kAuthoringMissedLookups);
}

}  // namespace
}  // namespace sweep::test
