// The value list's commands on a report's text objects in the running authoring program:
// "Insert RTF Text" shows the selected text in the report's text pane; "New RTF Name" renames a
// text and its file, warning first when a link names the text; "Create Copy" copies a text and
// its file beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "databar/tests/DataBarFixture.h"
#include "datamodel/VData.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/strings/ShellStrings.h"
#include "resources/strings/TextObjectStrings.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
#include "views/VViewText.h"

namespace databar::test {
namespace {

namespace ui = plat::ui;

class TextObjectCommandsTest : public DataBarFixture {
 protected:
  // A report whose "Text Files" hold its own text and "Notes.rtf" (with its file), the notes'
  // row selected in the value list with the keyboard in the list.
  VDataRTF* OpenReportWithNotes() {
    report_ = OpenReport(home().path() + "/reports/Walk");
    if (report_ == nullptr) return nullptr;
    texts_ = report_->GetReportTextData()->GetParent();
    VRef<VDataRTF> notes = MakeRef<VDataRTF>();
    notes->SetName("Notes.rtf");
    notes->SetTitle("Notes.rtf");
    texts_->AddData(notes.get());
    std::ofstream(report_->GetReportFolder() + "/Notes.rtf") << "{\\rtf1 notes}";
    SelectText("Notes.rtf");
    return notes.get();
  }
  void SelectText(const std::string& name) {
    Bar()->UpdateSource(report_, texts_, false);
    VData* text = texts_->FindData(name, false, false);
    ASSERT_NE(text, nullptr) << name;
    SelectRows({text});
  }

  VValdrinViewerDoc* report_ = nullptr;
  VTreeNode* texts_ = nullptr;
};

TEST_F(TextObjectCommandsTest, InsertRtfTextShowsTheSelectedTextInTheTextPane) {
  StartAuthoring();
  VDataRTF* notes = OpenReportWithNotes();
  ASSERT_NE(notes, nullptr);

  // The text's own menu has the item as its default; choosing it shows the text.
  const plat::menu::MenuSnapshot menu = BarMenu();
  ASSERT_NE(menu.find(VData::kCommandInsertRtf), nullptr) << menu.to_string();
  EXPECT_TRUE(menu.find(VData::kCommandInsertRtf)->is_default()) << menu.to_string();
  BarCommand(VData::kCommandInsertRtf);
  ASSERT_NE(report_->GetTextView(), nullptr);
  EXPECT_EQ(report_->GetTextView()->GetTextData(), notes);
  EXPECT_EQ(report_->GetTextView()->GetWindowTitle(), "Notes.rtf");
  EXPECT_EQ(texts_->GetDataCount(), 2) << "a text of the report is not added twice";
}

// "Insert RTF Text" on a text whose file holds no rich text the pane can read (written over by
// another program) says so and leaves the file as it is: the pane's empty text was written over
// it at once, before any save and whatever the later answer to saving the report.
TEST_F(TextObjectCommandsTest, InsertRtfTextKeepsAFileThePaneCannotRead) {
  StartAuthoring();
  VDataRTF* notes = OpenReportWithNotes();
  ASSERT_NE(notes, nullptr);
  const std::string path = report_->GetReportFolder() + "/Notes.rtf";
  // Rich text another program wrote that no rich-edit control reads (its groups nest too deep).
  const std::string typed_elsewhere =
      "{\\rtf1 Notes typed in another program" + std::string(100000, '{') + "}";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << typed_elsewhere;
  const int32_t modified = report_->GetModified();

  prompts().expect_message_box(resources::ids::kShellTextFileUnreadable).with_text(path);
  BarCommand(VData::kCommandInsertRtf);
  ui::pump_pending();
  ASSERT_TRUE(prompts().verify());
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            typed_elsewhere);
  EXPECT_EQ(report_->GetModified(), modified);
}

// A plain text written under the text's name by another program is shown as it stands by "Insert
// RTF Text", and its file is left as it is.
TEST_F(TextObjectCommandsTest, InsertRtfTextShowsAPlainTextAsItStands) {
  StartAuthoring();
  ASSERT_NE(OpenReportWithNotes(), nullptr);
  const std::string path = report_->GetReportFolder() + "/Notes.rtf";
  const std::string plain = "Notes typed in a plain editor";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << plain;
  BarCommand(VData::kCommandInsertRtf);
  ui::pump_pending();
  ASSERT_NE(report_->GetTextView(), nullptr);
  EXPECT_EQ(ui::window_text(report_->GetTextView()->GetRichEditCtrl2()->handle()), plain);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            plain);
}

TEST_F(TextObjectCommandsTest, NewRtfNameRenamesTheTextAndItsFileAfterAskingWhenLinked) {
  namespace fs = std::filesystem;
  StartAuthoring();
  VDataRTF* notes = OpenReportWithNotes();
  ASSERT_NE(notes, nullptr);
  const std::string folder = report_->GetReportFolder();
  // A slide of the layout with the notes in the text pane names them.
  BarCommand(VData::kCommandInsertRtf);
  ASSERT_EQ(report_->GetTextView()->GetTextData(), notes);
  report_->GetHyperlinkRegister()->AddToPresentation(
      std::make_unique<VHyperlinkPanedWnd>(report_, false, false, false), "Notes shown");

  // No keeps the name.
  SelectText("Notes.rtf");
  prompts()
      .expect_message_box(resources::ids::kTextRenameReferenced)
      .answer(plat::prompt::kAnswerNo);
  BarCommand(VData::kCommandNewRtfName);
  EXPECT_EQ(notes->GetTitle(), "Notes.rtf");

  // Yes, then a name in another folder is asked again; a plain name moves the file.
  SelectText("Notes.rtf");
  prompts()
      .expect_message_box(resources::ids::kTextRenameReferenced)
      .answer(plat::prompt::kAnswerYes);
  prompts()
      .expect_dialog(152)
      .with_caption("New RTF Name")
      .set_field("1026", "../Minutes")
      .answer(plat::prompt::kDialogOk);
  prompts().expect_dialog(152).set_field("1026", "Minutes").answer(plat::prompt::kDialogOk);
  BarCommand(VData::kCommandNewRtfName);
  EXPECT_EQ(notes->GetTitle(), "Minutes.rtf");
  EXPECT_EQ(notes->GetDisplayName(), "Minutes.rtf");
  EXPECT_TRUE(fs::exists(folder + "/Minutes.rtf"));
  EXPECT_FALSE(fs::exists(folder + "/Notes.rtf"));
  EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "Minutes.rtf"));
  EXPECT_GE(Bar()->FindRow("Minutes.rtf"), 0);
}

TEST_F(TextObjectCommandsTest, CreateCopyCopiesTheTextsFileUnderANewNameBesideIt) {
  namespace fs = std::filesystem;
  StartAuthoring();
  VDataRTF* notes = OpenReportWithNotes();
  ASSERT_NE(notes, nullptr);
  const std::string folder = report_->GetReportFolder();
  std::ofstream(folder + "/Taken.rtf") << "{\\rtf1 taken}";
  const std::string edit = std::to_string(resources::ids::kEnterTextEditControl);

  // A name in another folder, or of a file there already, is refused and asked again.
  prompts()
      .expect_dialog(152)
      .with_caption("Enter New Name:")
      .set_field(edit, "../Copy")
      .answer(plat::prompt::kDialogOk);
  prompts().expect_message_box(resources::ids::kTextNameNotAllowed);
  prompts().expect_dialog(152).set_field(edit, "Taken").answer(plat::prompt::kDialogOk);
  prompts().expect_message_box(resources::ids::kTextNameNotAllowed);
  prompts().expect_dialog(152).set_field(edit, "Notes 2").answer(plat::prompt::kDialogOk);
  BarCommand(VData::kCommandCreateCopy);

  EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "Copy.rtf"));
  std::ifstream taken(folder + "/Taken.rtf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "{\\rtf1 taken}");
  std::ifstream copied(folder + "/Notes 2.rtf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "{\\rtf1 notes}");
  EXPECT_EQ(texts_->GetDataCount(), 3);
  EXPECT_GE(Bar()->FindRow("Notes 2.rtf"), 0);
  EXPECT_EQ(notes->GetTitle(), "Notes.rtf") << "the old text stays as it was";

  // Cancel copies nothing.
  SelectText("Notes.rtf");
  prompts().expect_dialog(152).answer(plat::prompt::kDialogCancel);
  BarCommand(VData::kCommandCreateCopy);
  EXPECT_EQ(texts_->GetDataCount(), 3);
}

// A text is never renamed to the name of another text of the report, or of a file beside it: the
// two would share one file and a save would write one over the other.
TEST_F(TextObjectCommandsTest, NewRtfNameNeverTakesTheFileOfAnotherText) {
  namespace fs = std::filesystem;
  StartAuthoring();
  VDataRTF* notes = OpenReportWithNotes();
  ASSERT_NE(notes, nullptr);
  const std::string folder = report_->GetReportFolder();
  VRef<VDataRTF> summary = MakeRef<VDataRTF>();
  summary->SetName("Summary.rtf");
  summary->SetTitle("Summary.rtf");
  texts_->AddData(summary.get());
  std::ofstream(folder + "/Summary.rtf") << "{\\rtf1 summary}";
  std::ofstream(folder + "/Taken.rtf") << "{\\rtf1 taken}";
  const auto bytes = [&](const std::string& name) {
    std::ifstream in(folder + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  SelectText("Notes.rtf");
  for (const char* taken : {"Summary", "Summary.rtf", "Taken"}) {
    prompts()
        .expect_dialog(152)
        .with_caption("New RTF Name")
        .set_field("1026", taken)
        .answer(plat::prompt::kDialogOk);
    prompts().expect_message_box(resources::ids::kTextNameNotAllowed);
  }
  prompts().expect_dialog(152).set_field("1026", "Minutes").answer(plat::prompt::kDialogOk);
  BarCommand(VData::kCommandNewRtfName);

  EXPECT_EQ(notes->GetTitle(), "Minutes.rtf");
  EXPECT_EQ(summary->GetTitle(), "Summary.rtf");
  EXPECT_EQ(bytes("Minutes.rtf"), "{\\rtf1 notes}");
  EXPECT_EQ(bytes("Summary.rtf"), "{\\rtf1 summary}");
  EXPECT_EQ(bytes("Taken.rtf"), "{\\rtf1 taken}");
  EXPECT_FALSE(fs::exists(folder + "/Notes.rtf"));
}

}  // namespace
}  // namespace databar::test
