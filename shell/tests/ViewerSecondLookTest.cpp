// The viewer beside the authoring program, as a person meets the two: a report exported as one
// packed file and saved again since, read in the viewer from its folder; a report the authoring
// program is saving at the moment the viewer reads it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "datamodel/VDataEventInstant.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "drawing/IVisualClock.h"
#include "platform/fw/Document.h"
#include "platform/prompt/Prompt.h"
#include "platform/sys/Process.h"
#include "platform/testkit/DamagedCopies.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Input.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/ShellStrings.h"
#include "resources/strings/ViewerStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/VReportFolderLock.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/tests/BothProgramsFixture.h"
#include "shell/tests/ReportSaveReadBack.h"
#include "shell/tests/ShellTest.h"
#include "views/CRichEditCtrl2.h"
#include "views/VViewText.h"

namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;
namespace ui = plat::ui;

// The report folder's files by name with their bytes, its lock file left out.
std::map<std::string, std::string> FilesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != shell::kReportLockFileName) files[name] = shell::test::read_file(entry.path());
  }
  return files;
}

// The authoring program's hold on a report folder, as that program, still running, keeps it:
// its lock file, locked through a descriptor of its own.
class AuthorHold {
 public:
  explicit AuthorHold(const std::string& folder)
      : descriptor_(::open((folder + "/" + shell::kReportLockFileName).c_str(),
                           O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    const std::string owner =
        std::to_string(plat::sys::current_process_id()) + "\nlab-2\nKorvath\n";
    EXPECT_EQ(::write(descriptor_, owner.data(), owner.size()), static_cast<ssize_t>(owner.size()));
    EXPECT_EQ(::flock(descriptor_, LOCK_EX | LOCK_NB), 0);
  }
  ~AuthorHold() { ::close(descriptor_); }
  AuthorHold(const AuthorHold&) = delete;
  AuthorHold& operator=(const AuthorHold&) = delete;

 private:
  int descriptor_;
};

class ViewerSecondLookTest : public shell::test::BothProgramsFixture {
 protected:
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  // File > New with the report's name typed into its folder dialog, under the reports folder:
  // the new report, with its text pane, in front.
  VValdrinViewerDoc* NewReport(const std::string& name) {
    VPreferences::Instance().report_root_directory = home().path() + "/reports";
    shell::testing::AnswerNewReport(prompts(), name);
    EXPECT_TRUE(Command(plat::fw::cmd::kFileNew));
    VValdrinViewerDoc* report = ActiveReport();
    if (report == nullptr || report->GetFrame() == nullptr) return nullptr;
    ShowUpwards(report->GetFrame()->handle());
    return report;
  }
  void TearDown() override {
    VValdrinViewerDoc::SetSaveInterruptionForTest(nullptr);
    BothProgramsFixture::TearDown();
  }
  // Typed at the end of the report's text pane.
  void Type(VValdrinViewerDoc& report, const std::string& chars) {
    VViewText* pane = shell::test::TextPaneOf(&report);
    ASSERT_NE(pane, nullptr);
    ui::set_focus(pane->GetRichEditCtrl2()->handle());
    pane->GetRichEditCtrl2()->SetSel(-1, -1);
    for (char c : chars) ui::inject_char(static_cast<unsigned char>(c));
    Pump();
  }
  // The names of the folders under the report's root, in order.
  static std::vector<std::string> Trials(VValdrinViewerDoc& report) {
    std::vector<std::string> names;
    VTreeNode* root = report.GetRoot();
    for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i)
      names.push_back(root->GetChild(i)->GetName(false));
    return names;
  }
};

// A protected export leaves the packed file in the report's folder beside the report's own pair.
// The person goes on with the report in the authoring program and saves it: the viewer, given the
// report's folder, shows that save, not the packed file of the export before it.
TEST_F(ViewerSecondLookTest, AReportSavedAfterAProtectedExportOpensInTheViewerAsLastSaved) {
  const std::string program = VPreferences::Instance().GetProgramFolder();
  WriteFile(program + "/valdrinviewer", "viewer program");
  const std::string exports = home().path() + "/exports";
  fs::create_directories(exports);
  const std::string folder = home().path() + "/reports/Walk";

  StartAuthoring();
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->GetReportFolder(), folder);
  ASSERT_NE(ImportTrialAt(), nullptr);
  // The report's text kept inside the report, as a protected export asks.
  VViewText* text = shell::test::TextPaneOf(report);
  ASSERT_NE(text, nullptr);
  PaneCommand(*text, VViewText::kCommandSaveAsRtfFile);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdProtectExportedReport));
  ASSERT_NE(VPreferences::Instance().protect_exported_report, 0);
  VPreferences::Instance().default_import_folder = exports;
  prompts()
      .expect_dialog(VDlgDirectory::kTemplateId)
      .with_caption("Export Report to Directory")
      .answer(plat::dlg::kIdOk);
  prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdExportUncompressed));
  ASSERT_TRUE(fs::exists(folder + "/Walk.vd"));
  ASSERT_TRUE(fs::exists(exports + "/Walk/Walk.vd"));
  const std::vector<std::string> exported = Trials(*report);
  ASSERT_FALSE(exported.empty());

  // A second walk, and the report saved.
  ASSERT_NE(ImportTrialAt(plat::testkit::test_data_path("c3d/Eb015pr.c3d")), nullptr);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  const std::vector<std::string> saved = Trials(*report);
  ASSERT_EQ(saved.size(), exported.size() + 1) << ::testing::PrintToString(saved);
  StopProgram();

  StartViewer(folder);
  VValdrinViewerDoc* shown = ActiveReport();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(Trials(*shown), saved);
  StopProgram();

  // The export itself is the packed file, as it was exported.
  StartViewer(exports + "/Walk");
  shown = ActiveReport();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(Trials(*shown), exported);
}

// The authoring program saves the report while the viewer opens it: the viewer, coming at any
// step of the save's switch to its new files, shows one save whole (the new one once the first of
// its files has taken its place), and moves none of the files the authoring program is putting in
// place.
TEST_F(ViewerSecondLookTest, AReportBeingSavedInTheAuthoringProgramOpensAsOneSave) {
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
    const std::string name = "Walk" + std::to_string(++number);
    const std::string folder = home().path() + "/reports/" + name;
    StartAuthoring();
    VValdrinViewerDoc* report = NewReport(name);
    ASSERT_NE(report, nullptr);
    VEventContext* right = ImportSampleWithContext("Right");
    ASSERT_NE(right, nullptr);
    Type(*report, "Before");
    ASSERT_TRUE(report->OnSaveDocument(std::string()));
    Type(*report, " and after");
    prompts()
        .expect_dialog(kEnterTextDialog)
        .with_caption("Enter Event Name")
        .set_field(kEnterTextEdit, "FC1")
        .answer(plat::prompt::kDialogOk);
    ASSERT_TRUE(VDrawingServices::Get().AddEvent(*right, 1.0, VDataEventInstant::kFootContact));
    // The save stands still at the step, its program holding the report, while the viewer opens.
    VValdrinViewerDoc::SetSaveInterruptionForTest(
        [&](const std::string& step) { return step == cut.step; });
    EXPECT_FALSE(report->OnSaveDocument(std::string()));
    VValdrinViewerDoc::SetSaveInterruptionForTest(nullptr);
    prompts().expect_message_box(plat::fw::kIdAskToSave).answer(plat::prompt::kAnswerNo);
    ui::send_message(app_->GetMainFrame()->handle(), ui::msg::kCommand, plat::fw::cmd::kFileClose,
                     0);
    Pump();
    StopProgram();

    const AuthorHold hold(folder);
    const std::map<std::string, std::string> before = FilesOf(folder);
    prompts().expect_message_box(ids::kViewerReportOpenInAuthor);
    StartViewer(folder);
    EXPECT_EQ(shell::test::WhichSave(ActiveReport()), cut.opens_as);
    StopProgram();
    EXPECT_EQ(FilesOf(folder), before);
  }
}

// Damaged copies of a report's files as the authoring program saved and exported them, opened
// in the viewer with File Open: each opens, or is refused with a message, leaving no report open.
TEST_F(ViewerSecondLookTest, DamagedReportFilesAreRefusedWithAMessageAndTheViewerGoesOn) {
  const std::string program = VPreferences::Instance().GetProgramFolder();
  WriteFile(program + "/valdrinviewer", "viewer program");
  const std::string exports = home().path() + "/exports";
  fs::create_directories(exports);
  const std::string folder = home().path() + "/reports/Walk";
  StartAuthoring();
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  ASSERT_NE(ImportSampleWithContext("Right"), nullptr);
  PaneCommand(*shell::test::TextPaneOf(report), VViewText::kCommandSaveAsRtfFile);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdProtectExportedReport));
  VPreferences::Instance().default_import_folder = exports;
  prompts()
      .expect_dialog(VDlgDirectory::kTemplateId)
      .with_caption("Export Report to Directory")
      .answer(plat::dlg::kIdOk);
  prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdExportUncompressed));
  StopProgram();
  fs::remove(folder + "/Walk.vd");

  StartViewer(std::string());
  plat::testkit::DecliningAnswers declining;
  plat::prompt::ScopedProvider scope(declining);
  plat::testkit::DamageOptions options;
  options.flips = 6;
  options.cuts = 4;
  options.field_bytes = 0;
  for (const std::string& file :
       {folder + "/Walk.vrf", folder + "/Walk.dat", exports + "/Walk/Walk.vd"}) {
    const std::string good = shell::test::read_file(file);
    const std::string opened_as = fs::path(file).parent_path().string();
    for (const plat::testkit::DamagedCopy& copy : plat::testkit::damaged_copies(good, options)) {
      SCOPED_TRACE(file + ": " + copy.name);
      WriteFile(file, copy.bytes);
      const int messages = declining.messages;
      plat::fw::Document* opened = app_->open_document_file(opened_as);
      Pump();
      if (opened != nullptr) {
        app_->close_all_documents();
        Pump();
      } else {
        EXPECT_GT(declining.messages, messages) << "a refused report says why";
      }
      EXPECT_EQ(ActiveReport(), nullptr);
      EXPECT_TRUE(GetOpenReportFolders().empty());
    }
    WriteFile(file, good);
  }
  EXPECT_NE(app_->open_document_file(folder), nullptr) << "the mended report opens";
}

// A report named in File > New as a report file is ("Walk.dat", "Run.vrf"): its folder of that
// name holds the report, saved, opened again from the File menu's list in the authoring program
// and shown in the viewer, where the report's files went into the reports folder itself under
// the name without its ending.
TEST_F(ViewerSecondLookTest, AReportNamedLikeAReportFileKeepsItsOwnFolder) {
  for (const std::string name : {"Walk.dat", "Run.vrf"}) {
    SCOPED_TRACE(name);
    const std::string reports = home().path() + "/reports";
    const std::string folder = reports + "/" + name;
    StartAuthoring();
    VValdrinViewerDoc* report = NewReport(name);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetReportFolder(), folder);
    EXPECT_EQ(report->GetReportName(), name);
    ASSERT_NE(ImportTrialAt(), nullptr);
    ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
    const std::vector<std::string> saved = Trials(*report);
    EXPECT_TRUE(fs::exists(folder + "/" + name + ".vrf"));
    EXPECT_TRUE(fs::exists(folder + "/" + name + ".dat"));
    for (const auto& entry : fs::directory_iterator(reports))
      EXPECT_TRUE(entry.is_directory()) << "a report file in the reports folder itself: " << entry;
    ASSERT_TRUE(Command(plat::fw::cmd::kFileClose));
    ASSERT_TRUE(Command(plat::fw::cmd::kFileMruFirst));
    report = ActiveReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetReportFolder(), folder);
    EXPECT_EQ(Trials(*report), saved);
    StopProgram();

    StartViewer(folder);
    VValdrinViewerDoc* shown = ActiveReport();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Trials(*shown), saved);
    StopProgram();
  }
}

}  // namespace
