// A report made from a template keeps the template's panes: the authoring program builds a
// report of a text pane and a graph pane of several graphs over an imported walk, saves it as a
// template with the walk as its placeholder and makes a new report from it. The new report shows
// the template's graphs, keeps them through a save and a reopening in both programs, and draws
// the trial that is later applied to its placeholder.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualGraphCache.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualPolarTrace.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/files/FileSystem.h"
#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgNewDataObject.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/FoundationStrings.h"
#include "scene3d/VVisualS3d.h"
#include "shell/VDlgDirectory.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TemplateAnswers.h"
#include "shell/testing/TextPoints.h"
#include "shell/tests/BothProgramsFixture.h"
#include "shell/tests/ShellTest.h"
#include "shell/tests/TemplateReportFixture.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkRegister.h"
#include "views/VValdrinTimeManager.h"
#include "views/VViewText.h"
#include "workspace/VViewWorkspace.h"

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui;
using shell::testing::AllVisuals;

// The trace's data: its trial's and its own name, or "none" while it draws nothing.
std::string TraceDataOf(VVisualGraphTrace& trace) {
  VData* data = trace.GetData();
  if (data == nullptr) return "none";
  VTreeNode* trial = data->GetParent();
  while (trial != nullptr && trial->GetParent() != nullptr &&
         trial->GetParent()->GetParent() != nullptr)
    trial = trial->GetParent();
  return (trial != nullptr ? trial->GetDisplayName() : std::string()) + "/" +
         data->GetDisplayName();
}

class TemplatePanesTest : public shell::test::TemplateReportFixture {
 protected:
  // File > Save, the program ended and started again, and the report of the name opened: the
  // trajectories of its first trial, or null.
  VTreeNode* SavedAndReopenedTrajectories(const std::string& name) {
    if (!Command(plat::fw::cmd::kFileSave)) return nullptr;
    StopProgram();
    StartAuthoringHere();
    VValdrinViewerDoc* reopened = OpenReport(home().path() + "/reports/" + name);
    if (reopened == nullptr || reopened->GetRoot()->GetChildCount() == 0) return nullptr;
    return reopened->GetRoot()->GetChild(0)->FindNodeOfType(element_type::kTrajectories);
  }

  // The graph views of the report.
  static std::vector<VViewGraph*> GraphViews(VValdrinViewerDoc* report) {
    std::vector<VViewGraph*> graphs;
    if (report == nullptr) return graphs;
    for (plat::fw::View* view : report->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) graphs.push_back(graph);
    }
    return graphs;
  }

  // Each graph tab of the report's graph panes: its title and what its traces draw.
  static std::vector<std::string> Tabs(VValdrinViewerDoc* report) {
    std::vector<std::string> tabs;
    for (VViewGraph* view : GraphViews(report)) {
      for (VVisualGraphCache* graph : AllVisuals<VVisualGraphCache>(view->GetRootVisual())) {
        std::string tab = graph->GetName() + ":";
        // A marker's three components are three traces of one series: it is named once.
        std::string last;
        for (VVisualGraphTrace* trace : AllVisuals<VVisualGraphTrace>(graph)) {
          if (TraceDataOf(*trace) != last) tab += " " + TraceDataOf(*trace);
          last = TraceDataOf(*trace);
        }
        for (VVisualPolarTrace* polar : AllVisuals<VVisualPolarTrace>(graph))
          tab += std::string(" polar ") + (polar->GetXData() != nullptr ? "drawn" : "none");
        tabs.push_back(tab);
      }
    }
    // The 3-D panes: the markers they show, and how many of them have data.
    for (plat::fw::View* view :
         report != nullptr ? report->views() : std::vector<plat::fw::View*>()) {
      auto* workspace = dynamic_cast<VViewWorkspace*>(view);
      if (workspace == nullptr) continue;
      std::string shown = "3-D:";
      for (VVisualS3d* visual : AllVisuals<VVisualS3d>(workspace->GetRootVisual())) {
        if (visual->GetName() == "RSK3" || visual->GetName() == "RFT1")
          shown += " " + visual->GetName() + (visual->GetData() != nullptr ? " drawn" : " none");
      }
      tabs.push_back(shown);
    }
    return tabs;
  }

  // The walk imported through Data > Import File, with a graph pane of three graphs of its
  // markers (each Components > All from the data bar) and a phase plot of two of them.
  VTreeNode* ReportWithGraphs(const std::string& name) {
    // File > New gives the report its text pane.
    VTreeNode* trial = NewReportWithWalk(name);
    if (trial == nullptr) return nullptr;
    VValdrinViewerDoc* report = ActiveReport();
    for (const char* marker : {"RSK3", "RFT1", "RSK1"}) {
      VDataTimeSeries* series = FindSeries(trial, marker);
      EXPECT_NE(series, nullptr) << marker;
      if (series == nullptr) return nullptr;
      SelectRow(series);
      BarCommand(kAllComponents);
    }
    std::vector<VViewGraph*> views = GraphViews(report);
    EXPECT_EQ(views.size(), 1u);
    if (views.size() != 1) return nullptr;
    EXPECT_EQ(views[0]->AddPolarGraph(FindSeries(trial, "RSK3"), FindSeries(trial, "RFT1")), 1);
    // A 3-D pane of two markers: Show Objects on both rows.
    EXPECT_TRUE(shell::testing::SelectBarRows(
        Input(), *Bar(), {FindSeries(trial, "RSK3"), FindSeries(trial, "RFT1")}));
    BarCommand(kShowObjects);
    ui::pump_pending();
    return trial;
  }

  // File > Save, then the program ended; the report opened again in the authoring program, then
  // in the viewer, each time its tabs compared with the expected ones.
  void ExpectTabsAfterReopening(const std::string& folder, const std::vector<std::string>& tabs) {
    ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
    StopProgram();
    StartAuthoringHere();
    VValdrinViewerDoc* reopened = OpenReport(folder);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Tabs(reopened), tabs) << "korvath";
    StopProgram();
    RemoveOpenReportFolder(folder);
    StartViewer(folder);
    EXPECT_EQ(Tabs(ActiveReport()), tabs) << "valdrinviewer";
  }

  // Data > Import File, the walk picked, then its destination: the report's first trial, the
  // placeholder ("Choose Destination for Imported Data", Apply To Placeholder).
  void ApplyWalkToThePlaceholder(VValdrinViewerDoc* report) {
    const std::string placeholder = report->GetRoot()->GetChild(0)->GetDisplayName();
    const std::string walk = plat::testkit::test_data_path("c3d/Eb015si.c3d");
    shell::testing::AnswerImportToPlaceholder(prompts(), walk, placeholder);
    ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
    ui::pump_pending();
    ASSERT_NE(shell::testing::ImportedTrial(walk, std::source_location::current()), nullptr);
    ui::pump_pending();
  }

  // The graphs and the 3-D pane draw the walk, and the time bar takes its time.
  static void ExpectTheWalkDrawn(VValdrinViewerDoc* report, const std::vector<std::string>& tabs) {
    for (const std::string& tab : tabs) {
      EXPECT_EQ(tab.find("none"), std::string::npos) << tab;
      EXPECT_TRUE(tab.find("Eb015si.c3d") != std::string::npos ||
                  tab.find("drawn") != std::string::npos)
          << tab;
    }
    const VRange time = report->GetTimeManager()->GetFullRange();
    EXPECT_GT(time.GetMaximum() - time.GetMinimum(), 1.0) << "the time bar takes the walk's time";
  }

  // The authoring program started here and the walk's template made (WalkTemplate).
  std::string StartWithWalkTemplate(std::vector<std::string>& shown) {
    StartAuthoringHere();
    return WalkTemplate(shown);
  }
  // The walk's report (ReportWithGraphs) saved as a template: the template's path, empty (the
  // test failed) when the report could not be made; the walk's tabs in `shown`.
  std::string WalkTemplate(std::vector<std::string>& shown) {
    VTreeNode* trial = ReportWithGraphs("Walk");
    if (trial == nullptr) {
      ADD_FAILURE() << "the walk's report was not made";
      return {};
    }
    shown = Tabs(ActiveReport());
    const std::string path = templates_ + "/Walk.tpl";
    SaveAsTemplate(path, *trial);
    return path;
  }

  // The walk applied to the placeholder of a report made from the walk's template (its one
  // trial): the template's tabs draw it, the 3-D pane both markers, and so after a save, in both
  // programs.
  void ExpectTheWalkAppliedDrawn(VValdrinViewerDoc* report, size_t tab_count,
                                 const std::string& folder) {
    ASSERT_EQ(report->GetRoot()->GetChildCount(), 2);
    ApplyWalkToThePlaceholder(report);
    const std::vector<std::string> tabs = Tabs(report);
    ASSERT_EQ(tabs.size(), tab_count);
    EXPECT_EQ(tabs.back(), "3-D: RFT1 drawn RSK3 drawn");
    ExpectTheWalkDrawn(report, tabs);
    ExpectTabsAfterReopening(folder, tabs);
  }
};

// The template's graphs stay with the new report through its first save, empty while its
// placeholder is.
TEST_F(TemplatePanesTest, AReportFromATemplateKeepsItsGraphTabsThroughASave) {
  StartAuthoringHere();
  VTreeNode* trial = ReportWithGraphs("Walk");
  ASSERT_NE(trial, nullptr);
  const std::vector<std::string> shown = Tabs(ActiveReport());
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown.back(), "3-D: RFT1 drawn RSK3 drawn");
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial);

  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  const std::vector<std::string> tabs = Tabs(made);
  ASSERT_EQ(tabs.size(), shown.size());
  for (size_t i = 0; i < tabs.size(); ++i) {
    // The same graphs, each waiting for the placeholder's data.
    EXPECT_EQ(tabs[i].substr(0, tabs[i].find(':')), shown[i].substr(0, shown[i].find(':')));
    EXPECT_EQ(tabs[i].find("drawn"), std::string::npos) << tabs[i];
  }
  EXPECT_EQ(tabs.back(), "3-D: RFT1 none RSK3 none");
  ExpectTabsAfterReopening(home().path() + "/reports/Run", tabs);
}

// A walk applied to the placeholder ("Choose Destination for Imported Data": the placeholder,
// Apply To Placeholder) is what the template's graphs and 3-D pane draw, and the time bar takes
// its time; so after a save, in both programs.
TEST_F(TemplatePanesTest, AWalkAppliedToThePlaceholderIsDrawnByTheTemplatesPanes) {
  std::vector<std::string> shown;
  const std::string path = StartWithWalkTemplate(shown);
  ASSERT_FALSE(path.empty());
  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  ExpectTheWalkAppliedDrawn(made, shown.size(), home().path() + "/reports/Run");
}

// The same in a report saved and opened again before the walk is applied to its placeholder.
TEST_F(TemplatePanesTest, AWalkAppliedAfterAReopeningIsDrawnByTheTemplatesPanes) {
  std::vector<std::string> shown;
  const std::string path = StartWithWalkTemplate(shown);
  ASSERT_FALSE(path.empty());
  ASSERT_NE(NewFromTemplate(path, "Run"), nullptr);
  const std::string folder = home().path() + "/reports/Run";
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();
  StartAuthoringHere();
  VValdrinViewerDoc* reopened = OpenReport(folder);
  ASSERT_NE(reopened, nullptr);
  ExpectTheWalkAppliedDrawn(reopened, shown.size(), folder);
}

// A template made from a report that shows a picture beside its walk: a report made from it has
// the picture, found where the template's report keeps it, and takes it into its own folder at
// its save, so that it opens with the picture once the template's report is gone.
TEST_F(TemplatePanesTest, APictureOfTheTemplatesReportComesIntoTheReportsMadeFromIt) {
  StartAuthoringHere();
  const std::string picture = plat::testkit::test_data_path("pictures/two-colours.jpg");
  shell::testing::AnswerNewReport(prompts(), "Walk");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileNew));
  ASSERT_NE(ActiveReport(), nullptr);
  ShowUpwards(ActiveReport()->GetFrame()->handle());
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  ASSERT_NE(ImportTrialAt(picture), nullptr);
  // Words typed into the report's text pane.
  for (plat::fw::View* view : ActiveReport()->views()) {
    if (auto* text = dynamic_cast<VViewText*>(view)) {
      const plat::Handle control = text->GetRichEditCtrl2()->handle();
      ShowUpwards(control);
      Input().click(control, {4, 4});
      Input().type("Gait");
      ui::pump_pending();
    }
  }
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial);
  // The report's texts keep their names.
  VTreeNode* texts = ActiveReport()->GetRoot()->FindNodeOfType(element_type::kTextFiles);
  ASSERT_NE(texts, nullptr);
  ASSERT_EQ(texts->GetDataCount(), 1);
  EXPECT_EQ(texts->GetData(0)->GetDisplayName(), "Walk.rtf");

  // The picture folder of a report, and the file it shows.
  auto picture_of = [](VValdrinViewerDoc* report) {
    VTreeNode* root = report != nullptr ? report->GetRoot() : nullptr;
    for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
      VTreeNode* folder = root->GetChild(i);
      for (int32_t d = 0; d < folder->GetDataCount(); ++d) {
        if (dynamic_cast<VDataHTML*>(folder->GetData(d)) != nullptr) {
          const fs::path shown(plat::files::native_path(folder->GetData(d)->GetDisplayName()));
          return shown.is_absolute() ? shown : fs::path(report->GetReportFolder()) / shown;
        }
      }
    }
    return fs::path();
  };
  const std::string bytes = shell::test::read_file(picture);
  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(shell::test::read_file(picture_of(made)) == bytes)
      << "the new report's picture is not found at " << picture_of(made);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();
  fs::remove_all(home().path() + "/reports/Walk");
  StartAuthoringHere();
  VValdrinViewerDoc* reopened = OpenReport(home().path() + "/reports/Run");
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(shell::test::read_file(picture_of(reopened)) == bytes)
      << "the reopened report's picture is not found at " << picture_of(reopened);
}

// A report made from a template and closed without a save leaves nothing of itself in its folder:
// a report of the same name is made from the template again.
TEST_F(TemplatePanesTest, AReportFromATemplateClosedUnsavedCanBeMadeAgain) {
  std::vector<std::string> shown;
  const std::string path = StartWithWalkTemplate(shown);
  ASSERT_FALSE(path.empty());
  const std::string folder = home().path() + "/reports/Run";
  ASSERT_NE(NewFromTemplate(path, "Run"), nullptr);
  prompts()
      .expect_message_box(plat::fw::kIdAskToSave)
      .with_text("Run")
      .answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileClose));
  EXPECT_FALSE(fs::exists(folder + "/Run.rtf")) << "the unsaved report's text stays behind";

  // The folder is there now: the folder dialog takes the name without asking to make it.
  prompts().expect_file_open().pick_file(path);
  prompts()
      .expect_dialog(VDlgDirectory::kTemplateId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.set_text(VDlgDirectory::kNewFolderControl, "Run"));
      })
      .answer(plat::dlg::kIdOk);
  ASSERT_TRUE(Command(VValdrinAuthorApp::kCmdNewFromTemplate));
  VValdrinViewerDoc* again = ActiveReport();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetReportFolder(), folder);
  EXPECT_EQ(Tabs(again).size(), shown.size());
}

// A marker of the template's report, copied there and pasted into the placeholder's trajectories
// of a report made from the template (brought in front through the Window menu), is the
// report's own: it is saved and comes back when the report is opened again.
TEST_F(TemplatePanesTest, AMarkerPastedIntoAPlaceholderIsSavedWithTheReport) {
  StartAuthoringHere();
  VTreeNode* trial = ReportWithGraphs("Walk");
  ASSERT_NE(trial, nullptr);
  VValdrinViewerDoc* walk = ActiveReport();
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial);
  VValdrinViewerDoc* run = NewFromTemplate(path, "Run");
  ASSERT_NE(run, nullptr);
  BringToFront(*walk);
  VDataTimeSeries* marker = FindSeries(trial, "RSK3");
  ASSERT_NE(marker, nullptr);
  const int32_t samples = marker->GetValueCount();
  ASSERT_GT(samples, 1);
  SelectRow(marker);
  BarCommand(VTreeDialogbar::kCmdCopy);
  BringToFront(*run);
  VTreeNode* trajectories =
      run->GetRoot()->GetChild(0)->FindNodeOfType(element_type::kTrajectories);
  ASSERT_NE(trajectories, nullptr);
  ASSERT_TRUE(trajectories->IsPlaceholder());
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), trajectories));
  BarCommand(VTreeDialogbar::kCmdPaste);
  ASSERT_EQ(trajectories->GetDataCount(), 1);
  VTreeNode* kept = SavedAndReopenedTrajectories("Run");
  ASSERT_NE(kept, nullptr);
  VDataTimeSeries* pasted = FindSeries(kept, "RSK3");
  ASSERT_NE(pasted, nullptr) << "the pasted marker is gone";
  EXPECT_EQ(pasted->GetValueCount(), samples);
}

// Numbers another program put on the clipboard, pasted with the data bar's Paste Special into the
// placeholder's trajectories of a report made from a template, make a series of the report's
// own: it is saved and comes back when the report is opened again.
TEST_F(TemplatePanesTest, ASeriesPastedSpeciallyIntoAPlaceholderIsSavedWithTheReport) {
  StartAuthoringHere();
  shell::testing::AnswerNewReport(prompts(), "Walk");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileNew));
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial);
  VValdrinViewerDoc* run = NewFromTemplate(path, "Run");
  ASSERT_NE(run, nullptr);
  VTreeNode* trajectories =
      run->GetRoot()->GetChild(0)->FindNodeOfType(element_type::kTrajectories);
  ASSERT_NE(trajectories, nullptr);
  ASSERT_TRUE(trajectories->IsPlaceholder());

  ASSERT_TRUE(ui::open_clipboard(plat::kNullHandle));
  ui::empty_clipboard();
  ui::set_clipboard_text("0.5\n1.5\n2.5\n");
  ui::close_clipboard();
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), trajectories));
  prompts()
      .expect_dialog(VDlgNewDataObject::kTemplateId)
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.set_text(VDlgNewDataObject::kNameControl, "Pasted"));
        EXPECT_TRUE(dialog.click(plat::dlg::kIdOk));
      });
  BarCommand(VTreeDialogbar::kCmdPasteSpecial);
  ASSERT_NE(trajectories->FindData("Pasted", false, false), nullptr);
  VTreeNode* kept = SavedAndReopenedTrajectories("Run");
  ASSERT_NE(kept, nullptr);
  auto* pasted = dynamic_cast<VData*>(kept->FindData("Pasted", false, false));
  ASSERT_NE(pasted, nullptr) << "the pasted series is gone";
  EXPECT_EQ(pasted->GetValueCount(), 3);
}

// Two reports made from one template are open at once, and the template's file is written over
// meanwhile: each report keeps the template's panes as it was made from them, a walk applied to
// one placeholder is drawn by that report only, and Exit, answered Yes for each, saves each with
// what it shows.
TEST_F(TemplatePanesTest, TwoReportsFromOneTemplateKeepTheirOwnPanesAndTrials) {
  std::vector<std::string> shown;
  const std::string path = StartWithWalkTemplate(shown);
  ASSERT_FALSE(path.empty());
  VValdrinViewerDoc* run = NewFromTemplate(path, "Run");
  ASSERT_NE(run, nullptr);
  const std::vector<std::string> waiting = Tabs(run);
  ASSERT_EQ(waiting.size(), shown.size());
  VValdrinViewerDoc* jog = NewFromTemplate(path, "Jog");
  ASSERT_NE(jog, nullptr);
  ASSERT_NE(jog, run);
  EXPECT_EQ(Tabs(jog), waiting);
  shell::test::write_file(path, "not a template any more");

  ApplyWalkToThePlaceholder(jog);
  const std::vector<std::string> drawn = Tabs(jog);
  ExpectTheWalkDrawn(jog, drawn);
  BringToFront(*run);
  EXPECT_EQ(Tabs(run), waiting) << "the walk applied to the other report is drawn here";

  ExitSavingEach({"Run", "Jog"});
  for (const auto& [name, tabs] :
       {std::pair<std::string, std::vector<std::string>>{"Run", waiting}, {"Jog", drawn}}) {
    StartAuthoringHere();
    VValdrinViewerDoc* reopened = OpenReport(home().path() + "/reports/" + name);
    ASSERT_NE(reopened, nullptr) << name;
    EXPECT_EQ(Tabs(reopened), tabs) << name;
    StopProgram();
  }
}

// A link of the whole layout made in a report made from a template, and followed, before a walk
// is applied to its placeholder: the jump taken back afterwards (Edit > Undo) and the link
// followed again show the walk in the 3-D pane, which names the trial by its shown path, and so
// after a save.
TEST_F(TemplatePanesTest, LayoutsKeptBeforeTheWalkIsAppliedShowItInTheirThreeDPanes) {
  std::vector<std::string> shown;
  const std::string path = StartWithWalkTemplate(shown);
  ASSERT_FALSE(path.empty());
  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  // "Hyperlink" with "results" selected: the whole layout as one link.
  VViewText* text = made->GetTextView();
  ASSERT_NE(text, nullptr);
  text->InsertText("See the results here.");
  const std::string words = ui::window_text(text->GetRichEditCtrl2()->handle());
  const auto at = static_cast<int32_t>(words.find("results"));
  text->GetRichEditCtrl2()->SetSel(at, at + 7);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandGlobalHyperlink));
  ASSERT_EQ(made->GetHyperlinkRegister()->GetTextList().size(), 1u);
  // A new graph pane in place of the template's graphs, then a click on the link: the jump is
  // one of the report's edits.
  ASSERT_NE(NewGraphPane(made), nullptr);
  std::vector<std::string> before = Tabs(made);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(before.back(), "3-D: RFT1 none RSK3 none");
  auto click_link = [&] {
    VViewText* pane = made->GetTextView();
    ASSERT_NE(pane, nullptr);
    ShowUpwards(pane->handle());
    CRichEditCtrl2& control = *pane->GetRichEditCtrl2();
    Input().click(control.handle(), shell::testing::PointAtCharacter(control, at + 2));
    ui::pump_pending();
  };
  click_link();
  ASSERT_EQ(Tabs(made).size(), shown.size());

  ApplyWalkToThePlaceholder(made);
  const std::vector<std::string> drawn = Tabs(made);
  ASSERT_EQ(drawn.back(), "3-D: RFT1 drawn RSK3 drawn");
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUndo));
  before.back() = drawn.back();
  EXPECT_EQ(Tabs(made), before) << "the jump taken back";
  click_link();
  EXPECT_EQ(Tabs(made), drawn) << "the link followed again";
  ExpectTabsAfterReopening(home().path() + "/reports/Run", drawn);
}

// The session's walk the data-management control holds, whose data match the placeholder's rule,
// fills the placeholder as the report is made from the template: the template's graphs and its
// 3-D pane draw it, and so after a save.
TEST_F(TemplatePanesTest, ASessionsWalkFillingThePlaceholderIsDrawnByTheTemplatesPanes) {
  // Session 10 holds trial 11, the walk, whose side is Left.
  class Session : public IDataManagementControl {
   public:
    std::string folder;
    std::optional<std::string> GetDiscreteDataFromPath(const std::string& node_file,
                                                       const std::string& section,
                                                       const std::string& field) override {
      if (node_file == GetTNFNodePath(11) && section == "TRIAL_INFO" && field == "SIDE")
        return std::string("Left");
      return std::nullopt;
    }
    int32_t GetActiveNode() override { return 11; }
    std::string GetTNFNodePath(int32_t node) override { return GetNodePath(node) + ".tnf"; }
    std::string GetNodePath(int32_t node) override {
      return node == 11 ? folder + "/Eb015si" : folder;
    }
    std::string GetNodeType(int32_t node) override { return node == 10 ? "SESSION" : "TRIAL"; }
    int32_t GetParentNodeOfType(int32_t node, const std::string& type) override {
      return type == "SESSION" && node == 11 ? 10 : 0;
    }
    int32_t FindFirstChild(int32_t node, const std::string& type) override {
      return node == 10 && type == "TRIAL" ? 11 : 0;
    }
  } session;
  session.folder = home().path() + "/db/Session";
  fs::create_directories(session.folder);
  fs::copy_file(plat::testkit::test_data_path("c3d/Eb015si.c3d"), session.folder + "/Eb015si.c3d");

  StartAuthoringHere();
  VTreeNode* trial = ReportWithGraphs("Walk");
  ASSERT_NE(trial, nullptr);
  const std::vector<std::string> shown = Tabs(ActiveReport());
  trial->SetInfoAttribute("SIDE", "Left");
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial);
  ScopedDataManagementControl installed(session);
  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->GetRoot()->GetChildCount(), 2);
  const std::vector<std::string> tabs = Tabs(made);
  ASSERT_EQ(tabs.size(), shown.size());
  EXPECT_EQ(tabs.back(), "3-D: RFT1 drawn RSK3 drawn");
  ExpectTheWalkDrawn(made, tabs);
  ExpectTabsAfterReopening(home().path() + "/reports/Run", tabs);
}

// A template whose panes were cut away, in their middle or whole, is said to be so: the report
// made from it starts with its text pane, and keeps the template's trials and text.
TEST_F(TemplatePanesTest, ATemplateWhosePanesAreCutAwaySaysSoAndKeepsTheRest) {
  std::vector<std::string> shown;
  const std::string path = StartWithWalkTemplate(shown);
  ASSERT_FALSE(path.empty());
  const std::string whole = shell::test::read_file(path);
  // Where the panes begin: the first stream's length, in its head.
  uint32_t first = 0;
  for (size_t i = 0; i < 4; ++i)
    first |= static_cast<uint32_t>(static_cast<uint8_t>(whole[2 + i])) << (8 * i);
  ASSERT_GT(first, 6u);
  ASSERT_LT(first, whole.size());
  const struct {
    const char* name;
    size_t kept;
  } cuts[] = {{"Middle", whole.size() - 40}, {"Whole", first}};
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.name);
    const std::string damaged = templates_ + "/" + cut.name + ".tpl";
    shell::test::write_file(damaged, whole.substr(0, cut.kept));
    VValdrinViewerDoc* made = NewFromTemplate(damaged, cut.name, [&] {
      prompts()
          .expect_message_box(resources::ids::kTemplatePanesUnreadable)
          .with_text(damaged)
          .answer(plat::prompt::kAnswerOk);
    });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetReportFolder(), home().path() + "/reports/" + cut.name);
    EXPECT_TRUE(Tabs(made).empty());
    ASSERT_NE(made->GetTextView(), nullptr);
    EXPECT_EQ(made->GetTextView()->GetTextData(), made->GetReportTextData());
    ASSERT_GE(made->GetRoot()->GetChildCount(), 1);
    EXPECT_TRUE(made->GetRoot()->GetChild(0)->IsPlaceholder(true));
  }
}

// A template made from a report that shows a picture, whose report and picture are gone when a
// report is made from it: the new report says which file is not there and keeps the rest.
TEST_F(TemplatePanesTest, APictureTheTemplateNamesThatIsGoneIsSaid) {
  StartAuthoringHere();
  const std::string picture = home().path() + "/reports/Walk/two-colours.jpg";
  shell::testing::AnswerNewReport(prompts(), "Walk");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileNew));
  ShowUpwards(ActiveReport()->GetFrame()->handle());
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  fs::copy_file(plat::testkit::test_data_path("pictures/two-colours.jpg"), picture);
  ASSERT_NE(ImportTrialAt(picture), nullptr);
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial);
  StopProgram();
  fs::remove(picture);
  StartAuthoringHere();
  VValdrinViewerDoc* made = NewFromTemplate(path, "Run", [&] {
    prompts()
        .expect_message_box(resources::ids::kTemplateFilesMissing)
        .with_text(picture)
        .answer(plat::prompt::kAnswerOk);
  });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetReportFolder(), home().path() + "/reports/Run");
  EXPECT_TRUE(made->GetRoot()->GetChild(0)->IsPlaceholder(true));
  ASSERT_NE(made->GetTextView(), nullptr);
  EXPECT_TRUE(fs::exists(home().path() + "/reports/Run/Run.rtf"));
  // Its save says nothing more of the picture: the person knows.
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
}

// The picture is there when the report is made from the template, and gone before its first save,
// which cannot take it into the report's folder: the save says which file it could not find.
TEST_F(TemplatePanesTest, APictureGoneBeforeTheFirstSaveIsSaidAtTheSave) {
  StartAuthoringHere();
  const std::string picture = home().path() + "/reports/Walk/two-colours.jpg";
  shell::testing::AnswerNewReport(prompts(), "Walk");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileNew));
  ShowUpwards(ActiveReport()->GetFrame()->handle());
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  fs::copy_file(plat::testkit::test_data_path("pictures/two-colours.jpg"), picture);
  ASSERT_NE(ImportTrialAt(picture), nullptr);
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial);
  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->GetReportFolder(), home().path() + "/reports/Run");
  fs::remove(picture);
  prompts()
      .expect_message_box(resources::ids::kCouldNotLocateFile)
      .with_text(picture)
      .answer(plat::prompt::kAnswerOk);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  EXPECT_FALSE(made->is_modified());
  // A second save says nothing more: the person knows.
  made->SetModified(1);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
}

}  // namespace
