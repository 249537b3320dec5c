// The authoring program's menus, swept: the menu bar without and with a report, the data bar's
// menus of every kind of folder and data object a walking trial brings (and of the event
// contexts, averaged folders and links made from it), the menus of each kind of pane, and the
// time bar's. See MenuSweep.h for what is checked of each item.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "apps/tests/AuthoringSweepTables.h"
#include "apps/tests/MenuSweep.h"
#include "apps/tests/SweepFixture.h"
#include "apps/tests/SweepSupport.h"
#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VData.h"
#include "datamodel/VDataBarElement.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "graphview/VViewTimebar.h"
#include "platform/fw/DocTemplate.h"
#include "platform/fw/Document.h"
#include "platform/fw/View.h"
#include "platform/menu/Menu.h"
#include "platform/prompt/Provider.h"
#include "platform/testkit/MovieClip.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/VHtmlView.h"
#include "views/VViewText.h"
#include "views/VViewVideo.h"
#include "views/VVisualTarget.h"
#include "workspace/VViewWorkspace.h"

namespace sweep::test {
namespace {

namespace ui = plat::ui;

class AuthoringMenuSweepTest : public SweepFixture {};

// After the sweep the program ends, and no window of its own is left behind: the editors the
// data bar opened, the About box and the pane prompts all go with it.
TEST_F(AuthoringMenuSweepTest, EveryMenuItemIsAnsweredAndDoesWhatItSays) {
  plat::prompt::ScopedProvider answers(provider_);
  MissedLookups missed;
  StartAuthoring();
  // The walking trial's foot markers, for its temporal parameters.
  VPreferences::Instance().left_foot_marker = "LFT1";
  VPreferences::Instance().right_foot_marker = "RFT1";
  MenuSweep sweep(provider_, {home().path()}, [this] { return ReportsPrint(*app_); });
  sweep.set_quiet(kAuthoringUnhandled, kAuthoringNoEffect);
  sweep.set_expected(kAuthoringExpected);
  sweep.set_last(kTakesTheObjectAway);
  sweep.set_not_chosen(kNotChosen);
  sweep.set_empty_clipboard_first(kCopies);
  VMainFrame& frame = *app_->GetMainFrame();
  const FrameFinder main = [&frame]() { return &frame; };
  sweep.set_probe([&frame](uint32_t id) { return frame.has_command_handler(id); });

  // The menu bar before any report is open: what needs a report is greyed, rightly.
  SweepTarget bare = MenuBarTarget("menu bar", main);
  bare.routed = nullptr;
  sweep.run(bare);

  ASSERT_TRUE(OpenReportWithTrial());

  // The data bar: one folder of each kind and one object of each class.
  const ElementFinder find = [this](const std::string& path) { return Find(path); };
  std::vector<std::pair<std::string, std::string>> folders;
  for (VTreeNode* folder : FoldersByKind(Root())) {
    folders.emplace_back(FolderMenuName(*folder), folder->GetPath(false, 0));
  }
  for (const auto& [name, path] : folders) {
    sweep.run(FolderTarget(name, main, path, find, Input(), provider_));
  }
  std::vector<std::pair<std::string, std::string>> objects;
  for (VData* object : ObjectsByClass(Root())) {
    objects.emplace_back("object " + object->GetClassName(), object->GetPath(false, 0));
  }
  for (const auto& [name, path] : objects) {
    sweep.run(ObjectTarget(name, main, path, find, Input(), provider_));
  }

  // The panes: the graph empty and with a marker, the text pane, and the time bar.
  ASSERT_NE(Find(trial_path_), nullptr);
  sweep.run(PaneTarget(
      "graph pane", [this] { return PaneOf<VViewGraph>(); }, Input(), provider_));
  sweep.run(PaneTarget(
      "text pane", [this] { return PaneOf<VViewText>(); }, Input(), provider_));
  sweep.run(PaneTarget(
      "workspace pane", [this] { return PaneOf<VViewWorkspace>(); }, Input(), provider_));
  sweep.run(PaneTarget(
      "HTML pane", [this] { return PaneOf<VHtmlView>(); }, Input(), provider_));
  sweep.run(PaneTarget(
      "movie pane", [this] { return PaneOf<VViewVideo>(); }, Input(), provider_));
  if (VTimeDialogBar* time_bar = frame.GetTimeDialogBar()) {
    sweep.run(PaneTarget(
        "time bar", [time_bar]() -> plat::fw::Wnd* { return time_bar->GetTimebarView(); }, Input(),
        provider_));
  }

  // The menu bar with the report open, with the focus in each kind of pane in turn (the bar's
  // view pop-up is the focused pane's); Close is chosen last and the report opened again.
  for (const auto& [name, pane] :
       std::vector<std::pair<std::string, std::function<plat::fw::Wnd*()>>>{
           {"report menu bar, graph", [this] { return PaneOf<VViewGraph>(); }},
           {"report menu bar, workspace", [this] { return PaneOf<VViewWorkspace>(); }},
           {"report menu bar, text", [this] { return PaneOf<VViewText>(); }}}) {
    SweepTarget bar_target = MenuBarTarget(name, main);
    const auto focus = [this, pane = pane]() {
      if (Find(trial_path_) == nullptr) return false;
      plat::fw::Wnd* window = pane();
      if (window == nullptr) return false;
      if (!RestoreMenuBar(app_->GetMainFrame())) return false;
      if (auto* view = dynamic_cast<plat::fw::View*>(window)) {
        ActiveReport()->GetFrame()->set_active_view(view);
      }
      ui::set_focus(window->handle());
      ui::pump_pending();
      return true;
    };
    bar_target.open = [focus, open = bar_target.open]() -> std::optional<plat::menu::MenuSnapshot> {
      if (!focus()) return std::nullopt;
      return open();
    };
    bar_target.choose = [focus, choose = bar_target.choose](uint32_t id) {
      return focus() && choose(id);
    };
    bar_target.restore = focus;
    sweep.run(bar_target);
  }

  // The reports go unsaved: the person says No to saving them.
  for (const auto& doc_template : app_->doc_templates()) {
    for (const auto& document : doc_template->documents()) document->set_modified(false);
  }
  provider_.answer_no();
  StopProgram();

  // Every window the program made is gone with it: one left behind is a window a person sees.
  std::map<std::string, int> left;
  for (plat::Handle window : ui::top_level_windows()) {
    ++left[ui::window_class_name(window) + " \"" + ui::window_text(window) + "\""];
  }
  for (const auto& [window, count] : left) {
    ADD_FAILURE() << count << " left after the program ended: " << window;
  }

  // Find and Replace get their templates elsewhere.
  ExpectSweptClean(sweep, missed, kAuthoringMissedLookups, {1540, 1541});
}

}  // namespace
}  // namespace sweep::test

namespace sweep::test {
namespace {

// A File New that the person cancels leaves the report that was in front the active one, so
// that the data bar's and the menus' commands still find it.
TEST_F(AuthoringMenuSweepTest, ACancelledNewReportLeavesTheOpenReportActive) {
  plat::prompt::ScopedProvider answers(provider_);
  StartAuthoring();
  ASSERT_NE(OpenReportWithGraph(report_folder()), nullptr);
  VValdrinViewerDoc* report = ActiveReport();
  const int asked = provider_.asked();
  Command(57600);
  // The folder of the new report is asked for, and the person cancels.
  EXPECT_EQ(provider_.asked(), asked + 1);
  EXPECT_EQ(ActiveReport(), report);
  ActiveReport()->set_modified(false);
  app_->close_all_documents();
  EXPECT_EQ(ActiveReport(), nullptr);
  EXPECT_NE(app_->open_document_file(report_folder()), nullptr);
}

}  // namespace
}  // namespace sweep::test
