// A link of the report that becomes a template goes with the template: the authoring program
// shows two markers of the sample walk in a 3-D pane, makes a link of the whole layout in the
// text pane, saves the report as a template with the walk as its placeholder and makes a report
// from the template. Once a walk fills the placeholder, the link followed shows that walk's
// markers in its 3-D pane, and so after a save, in both programs.

#include <gtest/gtest.h>

#include <filesystem>
#include <source_location>
#include <string>
#include <vector>

#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "scene3d/VVisualS3d.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/FindVisuals.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/TemplateAnswers.h"
#include "shell/testing/TextPoints.h"
#include "shell/tests/BothProgramsFixture.h"
#include "shell/tests/TemplateReportFixture.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkRegister.h"
#include "views/VViewText.h"
#include "workspace/VViewWorkspace.h"

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui;
using shell::testing::AllVisuals;

class TemplateLinkTest : public shell::test::TemplateReportFixture {
 protected:
  // The markers RSK3 and RFT1 the report's 3-D panes show, each "drawn" while it has data, else
  // "none"; "no 3-D pane" without one.
  static std::string ThreeD(VValdrinViewerDoc* report) {
    std::string shown;
    for (plat::fw::View* view : report->views()) {
      auto* workspace = dynamic_cast<VViewWorkspace*>(view);
      if (workspace == nullptr) continue;
      shown += "3-D:";
      for (VVisualS3d* visual : AllVisuals<VVisualS3d>(workspace->GetRootVisual())) {
        if (visual->GetName() == "RSK3" || visual->GetName() == "RFT1")
          shown += " " + visual->GetName() + (visual->GetData() != nullptr ? " drawn" : " none");
      }
    }
    return shown.empty() ? "no 3-D pane" : shown;
  }

  // The walk's report: RSK3 and RFT1 shown in a 3-D pane (Show Objects on both rows), and the
  // word "results" of its text pane made a link of the whole layout. The walk's trial.
  VTreeNode* WalkWithLink() {
    VTreeNode* trial = NewReportWithWalk("Walk");
    if (trial == nullptr) return nullptr;
    VValdrinViewerDoc* report = ActiveReport();
    EXPECT_TRUE(shell::testing::SelectBarRows(
        Input(), *Bar(), {FindSeries(trial, "RSK3"), FindSeries(trial, "RFT1")}));
    BarCommand(kShowObjects);
    ui::pump_pending();
    EXPECT_EQ(ThreeD(report), "3-D: RFT1 drawn RSK3 drawn");
    VViewText* text = report->GetTextView();
    if (text == nullptr) return nullptr;
    text->InsertText("See the results here.");
    if (!shell::testing::SelectWord(*text->GetRichEditCtrl2(), "results")) return nullptr;
    EXPECT_TRUE(Command(VValdrinViewerDoc::kCommandGlobalHyperlink));
    EXPECT_EQ(report->GetHyperlinkRegister()->GetTextList().size(), 1u);
    return trial;
  }

  // Data > Import File, the walk picked, then the report's placeholder as its destination.
  void ApplyWalkToThePlaceholder(VValdrinViewerDoc& report) {
    std::string placeholder;
    for (int32_t i = 0; i < report.GetRoot()->GetChildCount(); ++i) {
      if (report.GetRoot()->GetChild(i)->IsPlaceholder(true))
        placeholder = report.GetRoot()->GetChild(i)->GetDisplayName();
    }
    ASSERT_FALSE(placeholder.empty());
    const std::string walk = plat::testkit::test_data_path("c3d/Eb015si.c3d");
    shell::testing::AnswerImportToPlaceholder(prompts(), walk, placeholder);
    ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
    ui::pump_pending();
    ASSERT_NE(shell::testing::ImportedTrial(walk, std::source_location::current()), nullptr);
    ui::pump_pending();
  }

  // A click on the link's word in the report's text pane.
  void FollowTheLink(VValdrinViewerDoc& report) {
    VViewText* pane = report.GetTextView();
    ASSERT_NE(pane, nullptr);
    ShowUpwards(pane->handle());
    CRichEditCtrl2& control = *pane->GetRichEditCtrl2();
    const std::string words = ui::window_text(control.handle());
    const size_t at = words.find("results");
    ASSERT_NE(at, std::string::npos);
    Input().click(control.handle(),
                  shell::testing::PointAtCharacter(control, static_cast<int32_t>(at) + 2));
    ui::pump_pending();
  }
};

TEST_F(TemplateLinkTest, ALinkOfTheTemplateShowsTheWalkThatFillsThePlaceholder) {
  StartAuthoringHere();
  VTreeNode* trial = WalkWithLink();
  ASSERT_NE(trial, nullptr);
  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial);

  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->GetHyperlinkRegister()->GetTextList().size(), 1u);
  ApplyWalkToThePlaceholder(*made);
  EXPECT_EQ(ThreeD(made), "3-D: RFT1 drawn RSK3 drawn") << "the template's own panes";
  // A new graph pane in place of the template's panes, then the link followed.
  ASSERT_NE(NewGraphPane(made), nullptr);
  FollowTheLink(*made);
  EXPECT_EQ(ThreeD(made), "3-D: RFT1 drawn RSK3 drawn") << "the link followed";

  // Saved, and opened again in the authoring program, then in the viewer: the link followed
  // there shows the walk too.
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  const std::string folder = home().path() + "/reports/Run";
  StopProgram();
  StartAuthoringHere();
  VValdrinViewerDoc* reopened = OpenReport(folder);
  ASSERT_NE(reopened, nullptr);
  ASSERT_NE(NewGraphPane(reopened), nullptr);
  FollowTheLink(*reopened);
  EXPECT_EQ(ThreeD(reopened), "3-D: RFT1 drawn RSK3 drawn") << "korvath";
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  ASSERT_NE(ActiveReport(), nullptr);
  FollowTheLink(*ActiveReport());
  EXPECT_EQ(ThreeD(ActiveReport()), "3-D: RFT1 drawn RSK3 drawn") << "valdrinviewer";
}

}  // namespace
