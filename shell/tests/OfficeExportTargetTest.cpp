// Where "Send Trials to Excel..." writes, and what it will not write over: each chosen trial gets
// a workbook of its own in the chosen folder, also when trials share a name or have one that
// holds a folder separator; a workbook that is there and read-only, or open in the office suite,
// is not replaced (not even after the replace question): the person is told why, the other
// trials' workbooks are written, and the report is left as it was. The Word export and the data
// bar's "Send To Excel" keep such a file too.
// The Word export writes the text's lines and bullets as the text pane shows them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VTreeNode.h"
#include "office/VExcelExport.h"
#include "platform/ctl/ListView.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/fw/ToolBar.h"
#include "platform/office/Package.h"
#include "platform/office/XlsxWorkbook.h"
#include "platform/testkit/OfficeSuite.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/templates/VDlgPlaceholder.h"
#include "prefstore/VPreferences.h"
#include "resources/OfficeExportResources.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/VDlgTrialsToExport.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/ReportAppFixture.h"
#include "views/CRichEditCtrl2.h"
#include "views/VViewText.h"

namespace office_export_target_test {
namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;
using plat::office::XlsxWorkbook;

constexpr int32_t kNameRow = 2;
constexpr int32_t kFirstDataRow = 5;

std::string ShippedTemplate() {
  return (fs::path(plat::testkit::test_data_dir()) / ".." / "resources" / "data" /
          "ValdrinGaitReport.xlsx")
      .lexically_normal()
      .string();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below the folder, by its path relative to it.
std::set<std::string> FilesBelow(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
  }
  return files;
}

class OfficeExportTargetTest : public ReportAppFixture {
 protected:
  void SetUp() override {
    ReportAppFixture::SetUp();
    ASSERT_NE(NewReportFromMenu("Walk"), nullptr);
    workbooks_ = home().path() + "/workbooks";
    fs::create_directories(workbooks_);
    VPreferences& preferences = VPreferences::Instance();
    preferences.excel_export_folder = workbooks_;
    preferences.assume_enveloped_emg = 1;
    // The template names the walk's knee angle and the plate sample's channel 16: each trial's
    // workbook shows which trial wrote it.
    std::unique_ptr<XlsxWorkbook> book = XlsxWorkbook::open(ShippedTemplate());
    plat::office::Worksheet* data = VExcelExport::GetWorksheet(*book, "Data");
    int32_t column = 1;
    while (!plat::office::is_empty(data->cell(kNameRow, column))) ++column;
    knee_column_ = column;
    data->set_cell(kNameRow, column++, "LKneeAngles (1)");
    channel_column_ = column;
    data->set_cell(kNameRow, column, "CH16");
    preferences.excel_template_file = home().path() + "/program/Curves.xlsx";
    book->save_as(preferences.excel_template_file);
  }

  VTreeNode* ImportWalk(const std::string& name) {
    VTreeNode* trial = shell::testing::ImportTrialLackingFilesThroughMenu(
        Input(), prompts(), app_->GetMainFrame()->handle(),
        plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d"), std::source_location::current());
    if (trial != nullptr) trial->SetName(name);
    return trial;
  }
  VTreeNode* ImportPlates(const std::string& name, const char* file = "c3d/Eb015pi.c3d") {
    VTreeNode* trial = ImportTrial(file);
    if (trial != nullptr) trial->SetName(name);
    return trial;
  }

  // "Send Trials to Excel..." with the rows ticked; `then` expects what it says after the choice.
  void Send(std::vector<int32_t> rows, const std::function<void()>& then = {}) {
    prompts()
        .expect_dialog(VDlgTrialsToExport::kTemplateId)
        .drive([rows](plat::dlg::DialogDriver& dialog) {
          namespace lv = plat::ctl;
          for (int32_t row : rows) {
            lv::ListItemRecord state;
            state.state = VDlgTrialsToExport::kChecked;
            state.state_mask = lv::lvis::kStateImageMask;
            plat::ui::send_message(dialog.control(ids::kTrialsToExportList), lv::lvm::kSetItemState,
                                   static_cast<plat::ui::WParam>(row),
                                   reinterpret_cast<plat::ui::LParam>(&state));
          }
        })
        .answer(plat::dlg::kIdOk);
    if (then) then();
    ASSERT_TRUE(Choose(VValdrinViewerDoc::kCmdSendTrialsToExcel));
    plat::ui::pump_pending();
    EXPECT_TRUE(prompts().verify());
  }

  // Which trial wrote the workbook: "walk" (its knee angle is there), "plates" (its channel),
  // or what is wrong.
  std::string WrittenBy(const std::string& path) {
    if (!fs::exists(path)) return "no workbook";
    std::unique_ptr<XlsxWorkbook> book = XlsxWorkbook::open(path);
    plat::office::Worksheet* data = VExcelExport::GetWorksheet(*book, "Data");
    const bool knee = !plat::office::to_text(data->cell(kFirstDataRow, knee_column_)).empty();
    const bool channel = !plat::office::to_text(data->cell(kFirstDataRow, channel_column_)).empty();
    return knee && !channel ? "walk" : channel && !knee ? "plates" : "both or neither";
  }

  std::string workbooks_;
  int32_t knee_column_ = 0;
  int32_t channel_column_ = 0;
};

// Trials of one name each get a workbook (the later ones numbered), each holding its own
// trial's data; a name with a folder separator in it gives a workbook in the chosen folder.
TEST_F(OfficeExportTargetTest, EveryTrialGetsAWorkbookOfItsOwnInTheChosenFolder) {
  ASSERT_NE(ImportWalk("Walk"), nullptr);
  ASSERT_NE(ImportPlates("Walk"), nullptr);
  ASSERT_NE(ImportPlates("Turn 1/2", "c3d/Eb015pr.c3d"), nullptr);
  Send({0, 1, 2});
  EXPECT_EQ(FilesBelow(workbooks_),
            (std::set<std::string>{"Walk.xlsx", "Walk (2).xlsx", "Turn 1_2.xlsx"}));
  EXPECT_EQ(WrittenBy(workbooks_ + "/Walk.xlsx"), "walk");
  EXPECT_EQ(WrittenBy(workbooks_ + "/Walk (2).xlsx"), "plates");
  EXPECT_EQ(WrittenBy(workbooks_ + "/Turn 1_2.xlsx"), "plates");

  // A long name the folder can hold (250 characters with the extension) gives its workbook; one
  // it cannot hold is said, and the trials after it are still written.
  for (const std::string& file : FilesBelow(workbooks_)) fs::remove(workbooks_ + "/" + file);
  const std::string longest(245, 'L');
  const std::string too_long(300, 'T');
  ASSERT_NE(ImportPlates(longest, "c3d/TESTAPI.c3d"), nullptr);
  ASSERT_NE(ImportPlates(too_long, "c3d/TESTBPI.c3d"), nullptr);
  Send({3, 4, 0}, [&] {
    prompts().expect_message_box().with_text(too_long).answer(plat::prompt::kAnswerOk);
    prompts()
        .expect_message_box(ids::kExcelTrialsNotWritten)
        .with_text(too_long)
        .answer(plat::prompt::kAnswerOk);
  });
  EXPECT_EQ(FilesBelow(workbooks_), (std::set<std::string>{longest + ".xlsx", "Walk.xlsx"}));
  EXPECT_EQ(WrittenBy(workbooks_ + "/" + longest + ".xlsx"), "plates");
}

// A workbook that is there and may not be replaced keeps what it holds; the person is told why
// (and not asked whether to replace it), the next trial's workbook is written, and the report
// is not changed.
TEST_F(OfficeExportTargetTest, AWorkbookThatIsReadOnlyOrOpenElsewhereIsKept) {
  struct Case {
    const char* why;
    const char* said;
  };
  const Case cases[] = {
      {"read-only", "is read-only"},
      {"open in the office suite", "is open in another program (Ann Smith on lab-2)"},
  };
  VTreeNode* walk = ImportWalk("Walk");
  ASSERT_NE(walk, nullptr);
  ASSERT_NE(ImportPlates("Plates"), nullptr);
  VValdrinViewerDoc* report = ActiveReport();
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  ASSERT_EQ(report->GetModified(), 0);
  const std::string kept = workbooks_ + "/Walk.xlsx";
  const std::string lock = workbooks_ + "/.~lock.Walk.xlsx#";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove(workbooks_ + "/Plates.xlsx");
    std::ofstream(kept) << "the person's workbook";
    if (std::string(c.why) == "read-only") {
      fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    } else {
      std::ofstream(lock) << ",Ann Smith,lab-2,17.12.2026 07:40,file:///home/ann/.config/"
                             "libreoffice/4;";
    }
    Send({0, 1}, [&] {
      prompts()
          .expect_message_box(ids::kOfficeFileNotReplaceable)
          .with_text(kept)
          .with_text(c.said)
          .answer(plat::prompt::kAnswerOk);
      prompts()
          .expect_message_box(ids::kExcelTrialsNotWritten)
          .with_text("No workbook was written for these trials:\nWalk")
          .answer(plat::prompt::kAnswerOk);
    });
    EXPECT_TRUE(ReadFile(kept) == "the person's workbook") << "replaced";
    EXPECT_EQ(WrittenBy(workbooks_ + "/Plates.xlsx"), "plates");
    EXPECT_EQ(report->GetModified(), 0);

    // The data bar's "Send To Excel" onto it, the replace question of the save dialog answered
    // Yes: the same.
    VTreeDialogbar& bar = *app_->GetMainFrame()->GetTreeDialogbar();
    ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), bar, walk));
    prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(kept);
    prompts().expect_message_box().with_text("already exists").answer(plat::prompt::kAnswerYes);
    prompts().expect_message_box().with_text(kept).with_text(c.said).answer(
        plat::prompt::kAnswerOk);
    shell::testing::ChooseOnBarSelection(Input(), prompts(), bar, VTreeNode::kCommandSendToExcel);
    EXPECT_TRUE(prompts().verify());
    EXPECT_TRUE(ReadFile(kept) == "the person's workbook") << "replaced";
    EXPECT_EQ(report->GetModified(), 0);
    fs::permissions(kept, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(lock);
  }
}

// Two reports open, the one behind brought in front from the Window menu with typing it has not
// saved: "Export To Word..." writes that report's text as it shows it. The person picks a
// document that is read-only, then one open in the office suite: each is kept, the person is
// told why and asked again, and the document goes where they then choose; the report keeps its
// typing, unsaved.
TEST_F(OfficeExportTargetTest, TheWordExportIsTheFrontReportsTextAndKeepsAProtectedDocument) {
  VValdrinViewerDoc* walk = ActiveReport();
  ASSERT_NE(walk->GetTextView(), nullptr);
  walk->GetTextView()->InsertText("Walk report: knee flexion late in swing");
  shell::testing::AnswerNewReport(prompts(), "Run");
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileNew));
  VValdrinViewerDoc* run = ActiveReport();
  ASSERT_NE(run, walk);
  ASSERT_NE(run->GetTextView(), nullptr);
  run->GetTextView()->InsertText("Run report: nothing to note");
  const uint32_t entry = shell::testing::WindowMenuEntry(
      Input(), prompts(), app_->GetMainFrame()->handle(), walk->title());
  ASSERT_NE(entry, 0u);
  ASSERT_TRUE(Choose(entry));
  ASSERT_EQ(ActiveReport(), walk);
  ASSERT_NE(walk->GetModified() | static_cast<int>(walk->IsTextModified()), 0);

  const std::string protected_path = home().path() + "/Walk.docx";
  const std::string open_path = home().path() + "/Walk notes.docx";
  const std::string chosen = home().path() + "/Walk 2.docx";
  std::ofstream(protected_path) << "the person's document";
  fs::permissions(protected_path, fs::perms::owner_read);
  std::ofstream(open_path) << "the person's notes";
  std::ofstream(home().path() + "/.~lock.Walk notes.docx#") << ",Ann Smith,lab-2,17.12.2026;";
  prompts().expect_dialog(ids::kDialogExportToWord).answer(plat::dlg::kIdOk);
  for (const auto& [path, said] :
       {std::pair<std::string, std::string>{protected_path, "is read-only"},
        {open_path, "is open in another program (Ann Smith on lab-2)"}}) {
    prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(path);
    prompts().expect_message_box().with_text("already exists").answer(plat::prompt::kAnswerYes);
    prompts().expect_message_box().with_text(path).with_text(said).answer(plat::prompt::kAnswerOk);
  }
  prompts().expect_file_save().pick_file(chosen);
  ASSERT_TRUE(Choose(VValdrinViewerDoc::kCmdExportToWord));
  EXPECT_TRUE(prompts().verify());

  EXPECT_TRUE(ReadFile(protected_path) == "the person's document") << "replaced";
  EXPECT_TRUE(ReadFile(open_path) == "the person's notes") << "replaced";
  ASSERT_TRUE(fs::exists(chosen));
  if (plat::testkit::office_suite_installed()) {
    const std::optional<std::string> text = plat::testkit::document_as_text(chosen);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("Walk report: knee flexion late in swing"), std::string::npos) << *text;
    EXPECT_EQ(text->find("Run report"), std::string::npos) << *text;
  }
  EXPECT_NE(walk->GetModified() | static_cast<int>(walk->IsTextModified()), 0);
  fs::permissions(protected_path, fs::perms::owner_write, fs::perm_options::add);
}

// The report's text as a person writes it: a paragraph with lines of its own, pasted from a
// word processor's copy, and a list with the pane's bullets. The document, as the office suite
// reads it, shows every line on a line of its own and each item after its bullet, in the text's
// order, where it ran lines together and lost the bullets.
TEST_F(OfficeExportTargetTest, TheWordExportKeepsTheTextsLineBreaksAndBullets) {
  if (!plat::testkit::office_suite_installed()) GTEST_SKIP() << "no office suite to read it";
  VViewText* text = ActiveReport()->GetTextView();
  ASSERT_NE(text, nullptr);
  const plat::Handle pane = text->GetRichEditCtrl2()->handle();
  Input().click(pane, {20, 10});
  Input().type("Gait notes");
  Input().key(plat::ui::vk::kReturn);
  // The word processor's copy of a paragraph of two lines.
  const std::string rtf = "{\\rtf1\\ansi Cadence 112 steps/min\\line Speed 1.21 m/s\\par}";
  ASSERT_TRUE(plat::ui::open_clipboard(plat::kNullHandle));
  plat::ui::empty_clipboard();
  plat::ui::set_clipboard_data(plat::ui::register_clipboard_format("Rich Text Format"),
                               std::vector<uint8_t>(rtf.begin(), rtf.end()));
  plat::ui::set_clipboard_text("Cadence 112 steps/min\nSpeed 1.21 m/s\n");
  plat::ui::close_clipboard();
  Input().chord(plat::ui::vk::kControl, 'V');
  // A list: two items typed, both taken with Shift+Up and made bullets with Text View >
  // Inserts Bullet.
  Input().type("Knee flexion late in swing");
  Input().key(plat::ui::vk::kReturn);
  Input().type("Foot off early");
  Input().chord(plat::ui::vk::kShift, plat::ui::vk::kUp);
  ASSERT_TRUE(Choose(VViewText::kCommandBullet));
  const std::string chosen = home().path() + "/Walk notes.docx";
  prompts().expect_dialog(ids::kDialogExportToWord).answer(plat::dlg::kIdOk);
  prompts().expect_file_save().pick_file(chosen);
  ASSERT_TRUE(Choose(VValdrinViewerDoc::kCmdExportToWord));
  EXPECT_TRUE(prompts().verify());
  const std::optional<std::string> written = plat::testkit::document_as_text(chosen);
  ASSERT_TRUE(written.has_value());
  std::string lines = *written;
  if (lines.starts_with("\xEF\xBB\xBF")) lines.erase(0, 3);
  lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
  // The text's rich-text copy puts a space before the words of a bulleted paragraph that ends
  // in a paragraph mark; it is not the export's, and not looked at here.
  for (size_t at = lines.find("\t "); at != std::string::npos; at = lines.find("\t ", at))
    lines.erase(at + 1, 1);
  EXPECT_EQ(lines,
            "Gait notes\nCadence 112 steps/min\nSpeed 1.21 m/s\n"
            "\xE2\x80\xA2\tKnee flexion late in swing\n\xE2\x80\xA2\tFoot off early\n");
}

// A report made from a template: the trial the template carries goes out with its own data, and
// the Word export of the new report keeps the template's header and footer.
TEST_F(OfficeExportTargetTest, AReportMadeFromATemplateExportsWhatTheTemplateCarries) {
  ASSERT_NE(ImportWalk("Walk"), nullptr);
  // The Word settings set in "Export Report to Word"; the document itself not saved.
  prompts()
      .expect_dialog(ids::kDialogExportToWord)
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.set_text(ids::kWordHeaderText, "Gait laboratory"));
        EXPECT_TRUE(dialog.set_text(ids::kWordFooterText, "Confidential"));
      })
      .answer(plat::dlg::kIdOk);
  prompts().expect_file_save().cancel();
  ASSERT_TRUE(Choose(VValdrinViewerDoc::kCmdExportToWord));
  const std::string path = home().path() + "/Gait.tpl";
  prompts().expect_file_save().pick_file(path);
  prompts().expect_dialog(VDlgPlaceholder::kTemplateId).answer(plat::dlg::kIdOk);
  ASSERT_TRUE(Choose(VValdrinViewerDoc::kCmdSaveAsTemplate));
  ASSERT_TRUE(fs::exists(path));

  prompts().expect_file_open().pick_file(path);
  shell::testing::AnswerNewReport(prompts(), "Run");
  ASSERT_TRUE(Choose(VValdrinAuthorApp::kCmdNewFromTemplate));
  VValdrinViewerDoc* made = ActiveReport();
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->GetReportName(), "Run");
  Send({0});
  EXPECT_EQ(WrittenBy(workbooks_ + "/Walk.xlsx"), "walk");

  const std::string document = home().path() + "/Run.docx";
  prompts().expect_dialog(ids::kDialogExportToWord).answer(plat::dlg::kIdOk);
  prompts().expect_file_save().pick_file(document);
  ASSERT_TRUE(Choose(VValdrinViewerDoc::kCmdExportToWord));
  ASSERT_TRUE(fs::exists(document));
  const plat::office::Package package = plat::office::Package::read(document);
  std::string headers;
  std::string footers;
  for (const auto& part : package.parts()) {
    if (part.name.starts_with("word/header")) headers += part.data;
    if (part.name.starts_with("word/footer")) footers += part.data;
  }
  EXPECT_NE(headers.find("Gait laboratory"), std::string::npos) << headers;
  EXPECT_NE(footers.find("Confidential"), std::string::npos) << footers;
}

}  // namespace
}  // namespace office_export_target_test
