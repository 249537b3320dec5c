// The report's text in a presentation: slides made in presentation mode name the text pane's
// text, never keep an older copy of it over what the person typed since. Lines typed after the
// slides stay in the pane while the presentation shows its slides and after it ends; closing
// saves them into the report's own .rtf, and both programs show them with the slides.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datamodel/VTreeNode.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/TextViewResources.h"
#include "resources/ViewDialogs.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TextPoints.h"
#include "shell/tests/BothProgramsFixture.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkRegister.h"
#include "views/VViewText.h"

namespace {

namespace ui = plat::ui;
namespace ids = resources::ids;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PresentationTextTest : public shell::test::BothProgramsFixture {
 protected:
  static std::string TextOf(VValdrinViewerDoc* report) {
    VViewText* text = report != nullptr ? report->GetTextView() : nullptr;
    return text != nullptr ? ui::window_text(text->GetRichEditCtrl2()->handle()) : std::string();
  }
  // A click at the end of the text pane's text, where the person goes on typing.
  void ClickTextEnd(VValdrinViewerDoc* report) {
    VViewText* text = report->GetTextView();
    ShowUpwards(text->handle());
    CRichEditCtrl2& control = *text->GetRichEditCtrl2();
    Input().click(control.handle(), shell::testing::PointAtCharacter(control, 0));
    Input().chord(ui::vk::kControl, ui::vk::kEnd);
    Pump();
  }
  // Insert > Hyperlink in presentation mode: the layout becomes a slide of the name typed.
  void MakeSlide(const std::string& name) {
    prompts()
        .expect_dialog(ids::kDialogNewHyperlink)
        .set_field(std::to_string(ids::kNewHyperlinkTextControl), name)
        .answer(plat::prompt::kDialogOk);
    ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandGlobalHyperlink));
  }
  // A line typed at the end of the text, its last word made a link of the layout.
  void TypeLineWithLink(VValdrinViewerDoc* report, const std::string& line,
                        const std::string& word) {
    ClickTextEnd(report);
    Input().key(ui::vk::kReturn);
    Input().type(line);
    CRichEditCtrl2& control = *report->GetTextView()->GetRichEditCtrl2();
    const int32_t end = control.GetTextLength();
    control.SetSel(end - static_cast<int32_t>(word.size()), end);
    ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandGlobalHyperlink));
  }
  // View > Presentation Mode (in the authoring program, when it is off), then Presentation... >
  // Start on the first slide.
  void StartPresentation(VValdrinViewerDoc* report, bool authoring = true) {
    if (authoring && !report->IsPresentationMode()) {
      ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandPresentationMode));
    }
    prompts().expect_dialog(ids::kDialogPresentation).drive([](plat::dlg::DialogDriver& dialog) {
      EXPECT_TRUE(dialog.select(ids::kPresentationList, 0));
      dialog.click(ids::kPresentationStart);
    });
    ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandPresentation));
    EXPECT_EQ(report->GetHyperlinkRegister()->GetCurrentPresentationIndex(), 0);
  }
};

TEST_F(PresentationTextTest, LinesTypedAfterTheSlidesStayThroughThePresentationAndItsSave) {
  StartAuthoring();
  VValdrinViewerDoc* report = NewReportThroughMenu("Talk");
  ASSERT_NE(report, nullptr);
  const std::string folder = report->GetReportFolder();
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  Pump();
  SelectRow(FindSeries(trial, "RSK3"));
  BarCommand(kAllComponents);
  ClickTextEnd(report);
  Input().type("Opening words");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));

  // Two slides in presentation mode, then back to writing.
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandPresentationMode));
  ASSERT_TRUE(report->IsPresentationMode());
  MakeSlide("Knee");
  SelectRow(FindSeries(trial, "RFT1"));
  BarCommand(kAllComponents);
  MakeSlide("Foot");
  ASSERT_EQ(report->GetHyperlinkRegister()->GetPresentationList().size(), 2u);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandPresentationMode));
  ASSERT_FALSE(report->IsPresentationMode());

  TypeLineWithLink(report, "Line one", "one");
  TypeLineWithLink(report, "Line two", "two");
  TypeLineWithLink(report, "Line three", "three");
  ASSERT_EQ(report->GetHyperlinkRegister()->GetTextList().size(), 3u);
  const std::string typed = TextOf(report);
  ASSERT_NE(typed.find("Line three"), std::string::npos) << typed;

  // View > Presentation Mode, Presentation... > Start, and on to the second slide.
  StartPresentation(report);
  EXPECT_EQ(TextOf(report), typed) << "the first slide";
  ASSERT_TRUE(Command(VHyperlinkRegister::kGoForwardCommand));
  EXPECT_EQ(report->GetHyperlinkRegister()->GetCurrentPresentationIndex(), 1);
  EXPECT_EQ(TextOf(report), typed) << "the second slide";
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandPresentationMode));
  EXPECT_EQ(TextOf(report), typed) << "the presentation ended";

  // File > Close asks to save, and nothing more: every link is still in the text.
  prompts().expect_message_box(plat::fw::kIdAskToSave).answer(plat::prompt::kAnswerYes);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileClose));
  EXPECT_TRUE(prompts().verify());
  EXPECT_NE(FileText(folder + "/Talk.rtf").find("three"), std::string::npos)
      << "the report's text is written to its own file";
  StopProgram();

  StartAuthoring();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(TextOf(report), typed) << "korvath";
  EXPECT_EQ(report->GetHyperlinkRegister()->GetTextList().size(), 3u);
  EXPECT_EQ(report->GetHyperlinkRegister()->GetPresentationList().size(), 2u);
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  EXPECT_EQ(TextOf(ActiveReport()), typed) << "valdrinviewer";
}

// A report an earlier build saved: its slide kept a copy of the text from before three lines
// were typed, and the text itself went into the report's data file. Opened, its slide shows
// and the three lines stay, in the presentation, after it and after a save, in both programs.
TEST_F(PresentationTextTest, AStoredSlidesCopyOfTheTextNeverReplacesTheReportsText) {
  const std::string folder = home().path() + "/reports/Slides";
  std::filesystem::copy(plat::testkit::test_data_path("reports/SlidesWithTextCopy"), folder);
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  const std::string stored = TextOf(report);
  ASSERT_NE(stored.find("Line three"), std::string::npos) << stored;
  ASSERT_EQ(report->GetHyperlinkRegister()->GetPresentationList().size(), 1u);

  StartPresentation(report);
  EXPECT_EQ(TextOf(report), stored) << "the slide";
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandPresentationMode));
  EXPECT_EQ(TextOf(report), stored) << "the presentation ended";
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();

  StartAuthoring();
  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(TextOf(report), stored) << "korvath";
  StopProgram();
  RemoveOpenReportFolder(folder);
  StartViewer(folder);
  report = ActiveReport();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(TextOf(report), stored) << "valdrinviewer";
  StartPresentation(report, false);
  EXPECT_EQ(TextOf(report), stored) << "valdrinviewer, the slide";
}

}  // namespace
