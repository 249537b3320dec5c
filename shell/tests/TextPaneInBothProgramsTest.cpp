// The report's text pane as a person works it in the authoring program and finds it again in the
// viewer: clicks and keys enter through the desktop's input; what the pane shows is read back
// after the report is saved and opened in either program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichFormats.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "resources/ViewDialogs.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/tests/BothProgramsFixture.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkRegister.h"
#include "views/VViewText.h"
#include "views/VVisualiseData.h"

namespace shell::test {
namespace {

namespace em = plat::richtext::em;
namespace cfe = plat::richtext::cfe;
namespace ids = resources::ids;
using plat::richtext::CharFormat2;
using plat::richtext::CharRange;

class TextPaneInBothProgramsTest : public BothProgramsFixture {
 protected:
  std::string Folder() const { return home().path() + "/reports/Walk"; }

  VViewText* TextView() {
    VValdrinViewerDoc* report = ActiveReport();
    if (report == nullptr) return nullptr;
    for (plat::fw::View* view : report->views()) {
      if (auto* text = dynamic_cast<VViewText*>(view)) return text;
    }
    return nullptr;
  }
  CRichEditCtrl2& Control() { return *TextView()->GetRichEditCtrl2(); }
  plat::richtext::RichEdit& Edit() {
    return *plat::richtext::RichEdit::from_handle(Control().handle());
  }
  std::string Text() { return plat::ui::window_text(Control().handle()); }
  VHyperlinkRegister& Links() { return *ActiveReport()->GetHyperlinkRegister(); }

  // A click on the text pane's control at the point of its client area, through the desktop's
  // input; far apart in time from the one before, so that no two make a double click.
  void ClickAt(plat::Point point) {
    clock().advance(2000);
    plat::ui::inject_click(plat::ui::MouseButton::Left,
                           plat::ui::client_to_screen(Control().handle(), point));
    plat::ui::pump_pending();
  }
  // A point inside the character at the position on the text's first line.
  plat::Point PointIn(int32_t position) {
    for (int32_t x = 0; x < 600; ++x) {
      plat::Point p{x, 5};
      if (Control().send(em::kCharFromPos, 0, reinterpret_cast<plat::ui::LParam>(&p)) ==
          position + 1)
        return {x - 1, 5};
    }
    ADD_FAILURE() << "no point shows character " << position;
    return {0, 5};
  }
  void Type(std::string_view chars) {
    for (char c : chars) plat::ui::inject_char(static_cast<uint8_t>(c));
    plat::ui::pump_pending();
  }
  uint32_t IdAt(int32_t position) {
    const CharRange saved = Control().GetSel();
    Control().SetSel(position, position + 1);
    const uint32_t id = Control().GetSelectionCharFormat().lcid;
    Control().SetSel(saved.min, saved.max);
    return id;
  }
  CharFormat2 FormatAt(int32_t position) {
    const CharRange saved = Control().GetSel();
    Control().SetSel(position, position + 1);
    const CharFormat2 format = Control().GetSelectionCharFormat();
    Control().SetSel(saved.min, saved.max);
    return format;
  }
  // "Hyperlink" (the whole layout) placed at the caret under the name.
  void PlaceLayoutLink(const std::string& name) {
    prompts()
        .expect_dialog(ids::kDialogNewHyperlink)
        .set_field(std::to_string(ids::kNewHyperlinkTextControl), name)
        .answer(plat::prompt::kDialogOk);
    EXPECT_TRUE(Command(VValdrinViewerDoc::kCommandGlobalHyperlink));
    plat::ui::pump_pending();
  }
  // The authoring program with the report open (made through File > New when it is not there
  // yet) and the person's keyboard in its text pane.
  void OpenInAuthoring() {
    StartAuthoring();
    if (std::filesystem::exists(Folder())) {
      ASSERT_NE(OpenReport(Folder()), nullptr);
    } else {
      VPreferences::Instance().report_root_directory = home().path() + "/reports";
      prompts()
          .expect_dialog(VDlgDirectory::kTemplateId)
          .with_caption("New Report")
          .drive([](plat::dlg::DialogDriver& dialog) {
            EXPECT_TRUE(dialog.set_text(VDlgDirectory::kNewFolderControl, "Walk"));
          })
          .answer(plat::dlg::kIdOk);
      prompts()
          .expect_message_box(resources::ids::kShellCreateFolderQuestion)
          .answer(plat::prompt::kAnswerYes);
      ASSERT_TRUE(Command(plat::fw::cmd::kFileNew));
      plat::ui::pump_pending();
      ASSERT_NE(ActiveReport(), nullptr);
      ShowUpwards(ActiveReport()->GetFrame()->handle());
    }
    ASSERT_NE(TextView(), nullptr);
    plat::ui::set_focus(Control().handle());
  }
  void OpenInViewer() {
    StartViewer(Folder());
    ASSERT_NE(ActiveReport(), nullptr);
    ShowUpwards(ActiveReport()->GetFrame()->handle());
    ASSERT_NE(TextView(), nullptr);
  }
  void SaveAndStop() {
    ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
    plat::ui::pump_pending();
    StopProgram();
  }
};

// A text that ends with a link: a click in the empty space below the text follows nothing, in
// either program; a click on the link's characters follows it.
TEST_F(TextPaneInBothProgramsTest, AClickBelowALinkThatEndsTheTextFollowsNothing) {
  OpenInAuthoring();
  Type("Walk summary: ");
  PlaceLayoutLink("Layout");
  ASSERT_EQ(Text(), "Walk summary: Layout");
  ASSERT_NE(IdAt(16), 0u);
  const plat::Point on_link = PointIn(16);
  const plat::Rect client = plat::ui::client_rect(Control().handle());
  ASSERT_GT(client.height(), 60);

  for (int program = 0; program < 2; ++program) {
    SCOPED_TRACE(program == 0 ? "authoring program" : "viewer");
    for (const plat::Point below :
         {plat::Point{on_link.x, on_link.y + 30}, plat::Point{on_link.x, client.height() - 5}}) {
      ClickAt(below);
      EXPECT_TRUE(Links().GetHistory().empty()) << below.y;
    }
    ClickAt(on_link);
    EXPECT_EQ(Links().GetHistory().size(), 1u);
    if (program == 0) {
      SaveAndStop();
      OpenInViewer();
    }
  }
}

// A text of several lines saved with the caret on its last line opens, in either program, with
// its first line at the top of the pane.
TEST_F(TextPaneInBothProgramsTest, AReopenedTextPaneShowsItsTextFromTheTop) {
  OpenInAuthoring();
  for (int line = 1; line <= 12; ++line) Type("Observation " + std::to_string(line) + "\r");
  Type("Last observation");
  ASSERT_EQ(Edit().first_visible_line(), 0);  // the pane holds all of it
  SaveAndStop();

  StartAuthoring();
  ASSERT_NE(OpenReport(Folder()), nullptr);
  ASSERT_NE(TextView(), nullptr);
  EXPECT_EQ(Edit().first_visible_line(), 0);
  ASSERT_EQ(Text().substr(0, 13), "Observation 1");
  StopProgram();

  OpenInViewer();
  EXPECT_EQ(Edit().first_visible_line(), 0);
}

// Text typed after a link that ends the text, in a new paragraph, and a text field placed there
// stay apart from the link, also once the report is opened again.
TEST_F(TextPaneInBothProgramsTest, TextAndAFieldAfterALinkAtTheEndStayApartFromTheLink) {
  OpenInAuthoring();
  Type("See ");
  PlaceLayoutLink("Layout");
  ASSERT_EQ(Text(), "See Layout");
  SaveAndStop();

  OpenInAuthoring();
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  plat::ui::pump_pending();
  const uint32_t link = IdAt(5);
  ASSERT_NE(link, 0u);
  // The person clicks past the end of the text and starts a new paragraph.
  ClickAt({plat::ui::client_rect(Control().handle()).width() - 10, 5});
  ASSERT_EQ(Control().GetSel().min, 10);
  Type("\rTrial ");
  ASSERT_EQ(Text(), "See Layout\rTrial ");
  for (int32_t at = 10; at < 17; ++at) {
    EXPECT_EQ(IdAt(at), 0u) << at;
    EXPECT_EQ(FormatAt(at).effects & (cfe::kUnderline | cfe::kLink), 0u) << at;
  }
  EXPECT_EQ(IdAt(9), link);

  // The trial's name as a text field at the end of the new paragraph.
  VVisualiseDataText().Visualise(VVisualiseDataText::kInsertName, {trial});
  plat::ui::pump_pending();
  const uint32_t field = IdAt(18);
  ASSERT_NE(field, 0u);
  ASSERT_NE(field, link);
  SaveAndStop();

  OpenInViewer();
  ASSERT_EQ(IdAt(18), field);
  EXPECT_EQ(FormatAt(18).effects & (cfe::kUnderline | cfe::kLink), 0u);
  EXPECT_NE(FormatAt(18).effects & cfe::kProtected, 0u);
  EXPECT_EQ(IdAt(12), 0u);
  EXPECT_EQ(IdAt(5), link);
}

}  // namespace
}  // namespace shell::test
