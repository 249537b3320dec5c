// The report's text pane as a person works it in the authoring program and finds it again in the
// viewer: clicks and keys enter through the desktop's input; what the pane shows is read back
// after the report is saved and opened in either program.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichFormats.h"
#include "platform/richtext/Rtf.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "resources/ViewDialogs.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/tests/BothProgramsFixture.h"
#include "shell/tests/C3DFileEvents.h"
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
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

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
  // The numbering of the paragraph that holds the position (0: none).
  uint16_t NumberingAt(int32_t position) {
    const CharRange saved = Control().GetSel();
    Control().SetSel(position, position);
    plat::richtext::ParaFormat2 format;
    Control().send(em::kGetParaFormat, 0, reinterpret_cast<plat::ui::LParam>(&format));
    Control().SetSel(saved.min, saved.max);
    return format.numbering;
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

// A trial's name and four of its events as text fields, the report saved; the trial deleted, the
// report saved and opened again, and a trial without events imported in its place: the name
// field follows the new trial, and each event field says it holds no data instead of the times
// of the trial that is gone, in the pane, in the text file the report keeps and in the viewer.
TEST_F(TextPaneInBothProgramsTest, AFieldWhoseDataIsGoneSaysSoInEitherProgramAndItsFile) {
  const std::string cgm_path = plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d");
  const c3dsample::C3DSampleFile cgm(cgm_path);
  OpenInAuthoring();
  // Data > Import File...: the trial names a marker set file that does not come with it.
  VTreeNode* trial = testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), cgm_path,
      std::source_location::current());
  ASSERT_NE(trial, nullptr);
  auto* left = dynamic_cast<VEventContext*>(trial->FindNode("Left", true));
  ASSERT_NE(left, nullptr);
  std::vector<VData*> events;
  for (int32_t i = 0; i < left->GetDataCount() && events.size() < 4; ++i)
    events.push_back(left->GetData(i));
  ASSERT_EQ(events.size(), 4u);

  plat::ui::set_focus(Control().handle());
  Type("Trial ");
  ASSERT_TRUE(testing::ClickBarFolder(Input(), *Bar(), trial));
  testing::ChooseOnBarSelection(Input(), prompts(), *Bar(), VVisualiseDataText::kInsertName);
  plat::ui::set_focus(Control().handle());
  Control().SetSel(-1, -1);
  Type(" events ");
  ASSERT_TRUE(testing::SelectBarRows(Input(), *Bar(), events));
  BarCommand(VData::kCommandDisplayText);

  // The fields: the trial's name, then four of the left side's event times as the file holds
  // them (EVENT:TIMES in minutes and seconds), to the hundredth.
  std::set<std::string> left_times;
  for (double seconds : FileEventTimes(cgm, "Left")) {
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    left_times.insert(time);
  }
  const auto fields = [this] {
    std::map<uint32_t, std::string> texts;
    Links().CollectTextFieldTexts(texts, false);
    std::vector<std::string> in_order;
    for (const auto& [id, text] : texts) in_order.push_back(text);
    return in_order;
  };
  std::vector<std::string> shown = fields();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], "CGM24_Walking01.c3d (File 1)");
  std::string times;
  for (size_t i = 1; i < 5; ++i) {
    EXPECT_EQ(left_times.count(shown[i]), 1u) << shown[i];
    times += shown[i];
  }
  EXPECT_EQ(Text(), "Trial " + shown[0] + " events " + times);
  SaveAndStop();

  // The trial deleted from the data bar, the report saved and opened again, a walk without
  // events imported.
  OpenInAuthoring();
  trial = ActiveReport()->GetRoot()->FindNode("CGM24_Walking01.c3d", false);
  ASSERT_NE(trial, nullptr);
  ASSERT_TRUE(testing::ClickBarFolder(Input(), *Bar(), trial));
  BarCommand(VTreeDialogbar::kCmdDelete);
  ASSERT_EQ(ActiveReport()->GetRoot()->FindNode("CGM24_Walking01.c3d", false), nullptr);
  // At once, not only after a reopen: the event fields say their data is gone, and the save
  // writes no time of the trial gone.
  shown = fields();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
            std::vector<std::string>(4, "No data"));
  SaveAndStop();
  const auto saved_text = [this] {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
      if (entry.path().extension() != ".rtf") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
  };
  for (const std::string& time : left_times)
    EXPECT_EQ(saved_text().find(time), std::string::npos) << time << " saved after the delete";
  OpenInAuthoring();
  VTreeNode* walk = ImportTrialAt();
  ASSERT_NE(walk, nullptr);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandUpdateFields));
  const std::string name = walk->GetDisplayName() + " (" + walk->GetDescriptionText() + ")";
  const std::vector<std::string> gone(4, "No data");
  shown = fields();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], name);
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()), gone);
  const std::string expected = "Trial " + name + " events No dataNo dataNo dataNo data";
  EXPECT_EQ(Text(), expected);
  SaveAndStop();

  // The text file the report keeps holds what the pane showed, no time of the trial gone.
  const std::string file_text = saved_text();
  ASSERT_FALSE(file_text.empty()) << "the report keeps its text in an .rtf file";
  EXPECT_NE(file_text.find("No data"), std::string::npos) << file_text;
  for (const std::string& time : left_times)
    EXPECT_EQ(file_text.find(time), std::string::npos) << time << " in " << file_text;

  OpenInViewer();
  EXPECT_EQ(Text(), expected);
  shown = fields();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()), gone);
}

// A bulleted line saved and opened again, round after round, in the authoring program and in the
// viewer: the pane and the text's file keep its words as typed. Each save had put one more space
// before them.
TEST_F(TextPaneInBothProgramsTest, ABulletedLineKeepsItsWordsThroughEachSaveAndReopen) {
  OpenInAuthoring();
  Type("Knee flexion");
  ASSERT_TRUE(Command(VViewText::kCommandBullet));
  const std::string file = Folder() + "/Walk.rtf";
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    SaveAndStop();
    EXPECT_EQ(plat::richtext::read_rtf(ReadFile(file)).text(), U"Knee flexion");
    OpenInViewer();
    EXPECT_EQ(Text(), "Knee flexion");
    EXPECT_EQ(NumberingAt(0), plat::richtext::kNumberingBullet);
    StopProgram();
    OpenInAuthoring();
    EXPECT_EQ(Text(), "Knee flexion");
  }
  StopProgram();
}

// A list made as a person makes one: "Inserts Bullet" chosen on the fresh line after a heading,
// then the first item typed and Enter at its end for the next. Saved, the viewer shows both
// items bulleted and the heading without.
TEST_F(TextPaneInBothProgramsTest, AListStartedOnAFreshLineGoesOnAtEachEnter) {
  OpenInAuthoring();
  Type("Gait\r");
  ASSERT_TRUE(Command(VViewText::kCommandBullet));
  Type("Knee\rHip");
  SaveAndStop();

  OpenInViewer();
  ASSERT_EQ(Text(), "Gait\rKnee\rHip");
  EXPECT_EQ(NumberingAt(0), 0);
  EXPECT_EQ(NumberingAt(5), plat::richtext::kNumberingBullet);
  EXPECT_EQ(NumberingAt(10), plat::richtext::kNumberingBullet);
}

// A picture another program put into the report's text (a word processor's, with the picture it
// writes for older readers): the pane shows it as one mark between the words, and a line typed
// in the authoring program and saved keeps the picture in the text's file as it came; the viewer
// shows it there again. The pane read the text without it, and the save wrote the file anew
// without the picture.
TEST_F(TextPaneInBothProgramsTest, APictureInTheTextIsKeptThroughTypingAndSaving) {
  OpenInAuthoring();
  Type("Gait summary");
  SaveAndStop();

  const std::string file = Folder() + "/Walk.rtf";
  const std::string png = "89504e470d0a1a0a0000000d4948445200000001000000010802000000";
  const std::string picture = "{\\*\\shppict{\\pict{\\*\\picprop}\\pngblip\\picw1\\pich1 " + png +
                              "}}{\\nonshppict{\\pict\\wmetafile8\\picw1\\pich1 0100090000}}";
  std::string rtf = ReadFile(file);
  const size_t words = rtf.find("Gait summary");
  ASSERT_NE(words, std::string::npos) << rtf;
  rtf.insert(words + 12, " " + picture + " for the left side");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << rtf;
  }

  OpenInAuthoring();
  const std::string mark = "\xEF\xBF\xBC";  // the object mark, as UTF-8
  EXPECT_EQ(Text(), "Gait summary " + mark + " for the left side");
  // Ctrl+Home: the caret to the text's start.
  plat::ui::inject_key_down(plat::ui::vk::kControl);
  plat::ui::inject_key_down(plat::ui::vk::kHome);
  plat::ui::inject_key_up(plat::ui::vk::kHome);
  plat::ui::inject_key_up(plat::ui::vk::kControl);
  Type("Walk 3. ");
  SaveAndStop();
  const std::string saved = ReadFile(file);
  EXPECT_NE(saved.find(picture), std::string::npos) << saved;
  EXPECT_NE(saved.find("Walk 3. "), std::string::npos) << saved;

  OpenInViewer();
  EXPECT_EQ(Text(), "Walk 3. Gait summary " + mark + " for the left side");
}

}  // namespace
}  // namespace shell::test
