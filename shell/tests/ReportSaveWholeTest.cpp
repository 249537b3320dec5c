// A report's files belong to one save: the layout, the data and the texts of its text panes. A
// report closed with "No" to saving its changes leaves every file as the last save wrote it, its
// text file too; a save cut short at any step (the program ended there) opens, in both programs,
// as the old save or as the new one, never as a mix, and leaves nothing of itself in the folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VEventContext.h"
#include "drawing/IVisualClock.h"
#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/BothProgramsFixture.h"
#include "shell/tests/ReportSaveReadBack.h"
#include "shell/tests/ShellTest.h"
#include "views/CRichEditCtrl2.h"
#include "views/VViewText.h"

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui;

// The report's files by name, with their bytes.
std::map<std::string, std::string> FilesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == ".report.lock") continue;
    files[name] = shell::test::read_file(entry.path().string());
  }
  return files;
}

class ReportSaveWholeTest : public shell::test::BothProgramsFixture {
 protected:
  void TearDown() override {
    VValdrinViewerDoc::SetSaveInterruptionForTest(nullptr);
    BothProgramsFixture::TearDown();
  }
  // Typed at the end of the report's text pane, which has the keyboard; a report without one
  // gets one as "Add Text Pane" makes it first.
  void Type(VValdrinViewerDoc* report, const std::string& chars) {
    if (shell::test::TextPaneOf(report) == nullptr) {
      report->NewTextData(true);
      Pump();
    }
    VViewText* pane = shell::test::TextPaneOf(report);
    ASSERT_NE(pane, nullptr);
    const plat::Handle control = pane->GetRichEditCtrl2()->handle();
    ui::set_focus(control);
    pane->GetRichEditCtrl2()->SetSel(-1, -1);
    for (char c : chars) ui::inject_char(static_cast<unsigned char>(c));
    Pump();
  }
  // File > Close, with the answer to "Save changes?".
  void CloseAnswering(int answer) {
    prompts().expect_message_box(plat::fw::kIdAskToSave).answer(answer);
    ui::send_message(app_->GetMainFrame()->handle(), ui::msg::kCommand, plat::fw::cmd::kFileClose,
                     0);
    Pump();
  }
  // A foot contact placed from the event bar, named in its question.
  void AddContact(VEventContext& context, const std::string& name, double time) {
    prompts()
        .expect_dialog(kEnterTextDialog)
        .with_caption("Enter Event Name")
        .set_field(kEnterTextEdit, name)
        .answer(plat::prompt::kDialogOk);
    ASSERT_TRUE(VDrawingServices::Get().AddEvent(context, time, VDataEventInstant::kFootContact));
  }
};

TEST_F(ReportSaveWholeTest, NoToSavingChangesLeavesEveryFileAsTheLastSaveWroteIt) {
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  Type(report, "Saved words");
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  const std::map<std::string, std::string> saved = FilesOf(folder);
  bool with_text_file = false;
  for (const auto& [name, bytes] : saved) with_text_file = with_text_file || name.ends_with(".rtf");
  ASSERT_TRUE(with_text_file);

  Type(report, " not kept");
  CloseAnswering(plat::prompt::kAnswerNo);
  ASSERT_EQ(ActiveReport(), nullptr);
  EXPECT_EQ(FilesOf(folder), saved) << "a file of the report was written after No";
  StopProgram();

  for (const bool viewer : {false, true}) {
    SCOPED_TRACE(viewer ? "viewer" : "authoring");
    if (viewer) {
      StartViewer(folder);
    } else {
      StartAuthoring();
      OpenReport(folder);
    }
    EXPECT_EQ(shell::test::TextShownIn(ActiveReport()), "Saved words");
    StopProgram();
  }
}

TEST_F(ReportSaveWholeTest, ASaveCutShortOpensAsOneSaveInBothPrograms) {
  // Where the program ends, and which save the report is then: the new one once the first of its
  // files has taken its place, the old one before (the record of the switch is on the disk from
  // the start, and every new file whole before any moves).
  const struct {
    const char* step;
    const char* opens_as;
  } cases[] = {
      {"written", "old"}, {"marked", "old"},  {"moved 1", "new"},
      {"moved 2", "new"}, {"moved 3", "new"}, {"moved all", "new"},
  };
  int number = 0;
  for (const auto& cut : cases) {
    SCOPED_TRACE(cut.step);
    const std::string folder = home().path() + "/reports/Walk" + std::to_string(++number);
    StartAuthoring();
    VValdrinViewerDoc* report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    VEventContext* right = ImportSampleWithContext("Right");
    ASSERT_NE(right, nullptr);
    Type(report, "Before");
    ASSERT_TRUE(report->OnSaveDocument(std::string()));

    // The text and the data change, and the save is cut short.
    Type(report, " and after");
    AddContact(*right, "FC1", 1.0);
    bool reached = false;
    VValdrinViewerDoc::SetSaveInterruptionForTest([&](const std::string& step) {
      reached = reached || step == cut.step;
      return step == cut.step;
    });
    EXPECT_FALSE(report->OnSaveDocument(std::string()));
    VValdrinViewerDoc::SetSaveInterruptionForTest(nullptr);
    ASSERT_TRUE(reached) << "the save has no such step";
    CloseAnswering(plat::prompt::kAnswerNo);
    StopProgram();

    // The viewer comes first: it finds the cut save as the program left it.
    for (const bool viewer : {true, false}) {
      SCOPED_TRACE(viewer ? "viewer" : "authoring");
      if (viewer) {
        StartViewer(folder);
      } else {
        StartAuthoring();
        OpenReport(folder);
      }
      EXPECT_EQ(shell::test::WhichSave(ActiveReport()), cut.opens_as);
      StopProgram();
    }
    // Nothing of the cut save is left beside the report's files.
    for (const auto& [name, bytes] : FilesOf(folder)) {
      EXPECT_FALSE(name.starts_with("tmp") || name == ".report.save") << name;
    }
  }
}

}  // namespace
