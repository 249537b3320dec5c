// The report's text pane in the authoring program, through its real frames and documents: text
// typed and formatted, saved into the report folder and read back after the report is opened
// again; a save that cannot write keeps the old text; a hyperlink inserted in the text survives
// cut, paste, delete and undo, follows when it is clicked, and Back and Forward step through
// the history; the presentation dialog orders the presentation and starts it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VTreeNode.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/files/FileSystem.h"
#include "platform/fw/Application.h"
#include "platform/fw/Document.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/prompt/Prompt.h"
#include "platform/richtext/RichFormats.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/TextViewResources.h"
#include "resources/ViewDialogs.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/MenuChoice.h"
#include "shell/tests/ShellTest.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VRichEditView.h"
#include "views/VViewText.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace em = plat::richtext::em;
namespace ids = resources::ids;
using plat::richtext::CharFormat2;
using plat::richtext::CharRange;

class TextPaneTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    start_app();
    folder_ = home().path() + "/reports/Walk";
    fs::create_directories(folder_);
  }
  void TearDown() override {
    if (app_) stop_app();
    ShellTest::TearDown();
  }

  VMainFrame& Main() { return *app_->GetMainFrame(); }
  VValdrinViewerDoc* Report() { return GetActiveFrameResource().GetActiveDocument(); }
  VViewText* TextView() {
    VValdrinViewerDoc* report = Report();
    if (report == nullptr) return nullptr;
    for (plat::fw::View* view : report->views()) {
      if (auto* text = dynamic_cast<VViewText*>(view)) return text;
    }
    return nullptr;
  }
  VRichEditView* RichView() {
    for (plat::fw::View* view : Report()->views()) {
      if (auto* rich = dynamic_cast<VRichEditView*>(view)) return rich;
    }
    return nullptr;
  }

  void NewReport() {
    expect_folder_dialog(folder_, "New Report", true);
    ASSERT_TRUE(choose(plat::fw::cmd::kFileNew));
    plat::ui::pump_pending();
    ASSERT_NE(Report(), nullptr);
    ASSERT_NE(TextView(), nullptr);
  }
  void Command(uint32_t id) {
    EXPECT_TRUE(choose(id)) << id;
    plat::ui::pump_pending();
  }

  CRichEditCtrl2& Control() { return *TextView()->GetRichEditCtrl2(); }
  std::string Text() { return plat::ui::window_text(Control().handle()); }
  void Type(std::string_view chars) {
    plat::ui::set_focus(Control().handle());
    for (char c : chars) {
      Control().send(plat::ui::msg::kChar, static_cast<uint8_t>(c), 0);
    }
  }
  // The person selects in the text pane, which takes the focus.
  void Select(int32_t start, int32_t end) {
    plat::ui::set_focus(Control().handle());
    Control().SetSel(start, end);
  }
  uint32_t IdAt(int32_t position) {
    const CharRange saved = Control().GetSel();
    Control().SetSel(position, position + 1);
    const uint32_t id = Control().GetSelectionCharFormat().lcid;
    Control().SetSel(saved.min, saved.max);
    return id;
  }
  // Clicks the control at the character, as the person's mouse does.
  void Click(CRichEditCtrl2& control, int32_t position) {
    int32_t x = -1;
    for (int32_t at = 0; at < 400; ++at) {
      plat::Point p{at, 5};
      if (control.send(em::kCharFromPos, 0, reinterpret_cast<plat::ui::LParam>(&p)) == position)
        x = at;
    }
    ASSERT_GE(x, 0);
    control.send(plat::ui::msg::kLButtonDown, 0, plat::ui::make_lparam(x, 5));
    control.send(plat::ui::msg::kLButtonUp, 0, plat::ui::make_lparam(x, 5));
    plat::ui::pump_pending();
  }

  // A rich text held inside the report, beside the report's own text.
  VDataRTF* AddHeldText(const std::string& name, const std::string& words) {
    VDataRTF* own = Report()->GetReportTextData();
    VRef<VDataRTF> text = MakeRef<VDataRTF>();
    text->SetName(name);
    const std::string rtf = "{\\rtf1\\ansi " + words + "}";
    text->SetText(std::vector<uint8_t>(rtf.begin(), rtf.end()));
    own->GetParent()->AddData(text.get());
    return text.get();
  }

  std::string folder_;
};

TEST_F(TextPaneTest, TextIsTypedFormattedSavedAndReadBackWhenTheReportOpensAgain) {
  NewReport();
  // The text pane's own pop-up stands in the menu bar while it has the focus.
  plat::ui::send_message(TextView()->handle(), plat::ui::msg::kSetFocus, 0, 0);
  plat::menu::Menu* bar = plat::ui::window_menu(Main().handle());
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(bar->find(VViewText::kCommandBold).menu, nullptr);

  plat::ui::set_focus(Control().handle());
  Type("Gait summary");
  EXPECT_EQ(Text(), "Gait summary");
  Select(0, 4);
  Command(VViewText::kCommandBold);
  Select(5, 12);
  Command(VViewText::kCommandItalic);
  Command(VViewText::kCommandParaCenter);
  EXPECT_TRUE(Report()->IsTextModified());

  Command(plat::fw::cmd::kFileSave);
  const std::string text_file = folder_ + "/Walk.rtf";
  ASSERT_TRUE(fs::exists(text_file));
  const std::string rtf = read_file(text_file);
  EXPECT_NE(rtf.find("Gait"), std::string::npos);
  EXPECT_NE(rtf.find("\\b"), std::string::npos);
  EXPECT_FALSE(Report()->IsTextModified());

  Command(plat::fw::cmd::kFileClose);
  EXPECT_EQ(Report(), nullptr);
  expect_folder_dialog(folder_, "Open Report", false);
  Command(plat::fw::cmd::kFileOpen);
  ASSERT_NE(Report(), nullptr);
  ASSERT_NE(TextView(), nullptr);
  EXPECT_EQ(Text(), "Gait summary");
  Select(0, 4);
  CharFormat2 bold = Control().GetSelectionCharFormat();
  EXPECT_NE(bold.effects & plat::richtext::cfe::kBold, 0u);
  Select(5, 12);
  CharFormat2 italic = Control().GetSelectionCharFormat();
  EXPECT_NE(italic.effects & plat::richtext::cfe::kItalic, 0u);
  EXPECT_EQ(italic.effects & plat::richtext::cfe::kBold, 0u);
  EXPECT_FALSE(Report()->IsTextModified());
}

TEST_F(TextPaneTest, ASaveThatCannotWriteTheTextKeepsTheOldText) {
  NewReport();
  Type("First words");
  Command(plat::fw::cmd::kFileSave);
  const std::string text_file = folder_ + "/Walk.rtf";
  const std::string first = read_file(text_file);
  ASSERT_NE(first.find("First words"), std::string::npos);

  // A read-only text file is not replaced; the person is told and the old text stays.
  Type(" and more");
  fs::permissions(text_file, fs::perms::owner_read | fs::perms::group_read);
  prompts().expect_message_box();
  Command(plat::fw::cmd::kFileSave);
  EXPECT_EQ(read_file(text_file), first);
  fs::permissions(text_file, fs::perms::owner_read | fs::perms::owner_write);

  // A disk without room for the save leaves the old file whole: the text goes with the rest of
  // the save, or not at all.
  VValdrinViewerDoc::SetFreeSpaceQueryForTest(
      [](const std::string&) { return std::optional<uint64_t>(8); });
  prompts().expect_message_box();
  Command(plat::fw::cmd::kFileSave);
  VValdrinViewerDoc::SetFreeSpaceQueryForTest(nullptr);
  EXPECT_EQ(read_file(text_file), first);

  // With room again the new text goes in.
  Report()->SetModified(1);
  TextView()->SetModified(true);
  Command(plat::fw::cmd::kFileSave);
  EXPECT_NE(read_file(text_file).find("First words and more"), std::string::npos);
}

TEST_F(TextPaneTest, ATextFileNameFromTheReportStaysInsideTheReportFolder) {
  NewReport();
  VDataRTF* text = Report()->GetReportTextData();
  const std::string outside = home().path() + "/reports/escaped.rtf";
  for (const std::string& stored : {std::string("..\\escaped.rtf"), outside}) {
    text->SetName(stored);
    TextView()->SetTextData(text);
    Type("x");
    ASSERT_TRUE(TextView()->LoadSaveTextData(text, true, false, false)) << stored;
    EXPECT_FALSE(fs::exists(outside)) << stored;
    EXPECT_TRUE(fs::exists(folder_ + "/escaped.rtf")) << stored;
    fs::remove(folder_ + "/escaped.rtf");
  }
}

// "Save Text as RTF file" on the pane that shows the report's own text: the report keeps its
// own text, and the pane goes on with a text object of its own in "Text Files", whose file holds
// the pane's words.
TEST_F(TextPaneTest, SavingTheReportsOwnTextAsAFileGivesThePaneATextOfItsOwn) {
  NewReport();
  VDataRTF* own = Report()->GetReportTextData();
  // The pane shows the report's own text, as it does once the report was opened again.
  TextView()->SetTextData(own);
  Type("Gait notes");

  Command(VViewText::kCommandSaveAsRtfFile);
  VDataRTF* made = TextView()->GetTextData();
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, own);
  EXPECT_EQ(made->GetName(false), "Text Pane 1.rtf");
  EXPECT_EQ(made->GetParent(), own->GetParent());
  EXPECT_FALSE(made->IsTextHeld());
  std::ifstream file(folder_ + "/Text Pane 1.rtf");
  const std::string written((std::istreambuf_iterator<char>(file)), {});
  EXPECT_NE(written.find("Gait notes"), std::string::npos);
  EXPECT_EQ(Report()->GetReportTextData(), own);
}

// A text file of the report that someone made a link to a file elsewhere: the save puts the pane's
// words in a file of the report's own in the link's place, and the file elsewhere stays as it was.
// A folder on the way to a text file that is a link to a folder elsewhere is not written through.
TEST_F(TextPaneTest, ASaveNeverWritesThroughALinkOutOfTheReportFolder) {
  NewReport();
  TextView()->SetTextData(Report()->GetReportTextData());
  Type("Gait");
  Command(VViewText::kCommandSaveAsRtfFile);
  const std::string text_file = folder_ + "/Text Pane 1.rtf";
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(text_file)));
  Command(plat::fw::cmd::kFileSave);

  const std::string outside = home().path() + "/elsewhere.rtf";
  std::ofstream(outside) << "{\\rtf1\\ansi Lab records}";
  fs::remove(text_file);
  fs::create_symlink(outside, text_file);
  Type(" notes");
  Report()->SetModified(1);
  Command(plat::fw::cmd::kFileSave);
  EXPECT_EQ(read_file(outside), "{\\rtf1\\ansi Lab records}");
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(text_file)));
  EXPECT_NE(read_file(text_file).find("Gait notes"), std::string::npos);

  Command(plat::fw::cmd::kFileClose);
  expect_folder_dialog(folder_, "Open Report", false);
  Command(plat::fw::cmd::kFileOpen);
  ASSERT_NE(TextView(), nullptr);
  EXPECT_EQ(Text(), "Gait notes");

  // A text kept in a subfolder that is a link out of the report.
  const std::string outside_folder = home().path() + "/elsewhere";
  fs::create_directories(outside_folder);
  fs::create_directory_symlink(outside_folder, folder_ + "/linked");
  VDataRTF* notes = AddHeldText("linked/Notes.rtf", "Knee notes");
  notes->SetTextHeld(false);
  TextView()->SetTextData(notes);
  Type("x");
  Report()->SetModified(1);
  prompts().expect_message_box();
  Command(plat::fw::cmd::kFileSave);
  EXPECT_FALSE(fs::exists(outside_folder + "/Notes.rtf"));
  // The words the save refused are let go, so that closing asks nothing.
  TextView()->SetModified(false);
  Report()->SetModified(0);
}

// A text given back to its file keeps the words it held until they are replaced; when its file
// cannot be read, those words are no source for the pane: "File corrupted!!!" and the pane keeps
// what it shows.
TEST_F(TextPaneTest, ATextGivenBackToAFileThatCannotBeReadIsSaidToBeCorrupted) {
  NewReport();
  VDataRTF* notes = AddHeldText("Notes.rtf", "Knee notes");
  TextView()->SetTextData(notes);
  ASSERT_TRUE(TextView()->LoadSaveTextData(notes, false, false, false));
  EXPECT_EQ(Text(), "Knee notes");

  input().click(Control().handle(), {2, 2});  // the text pane in front
  Command(VViewText::kCommandSaveAsRtfFile);
  EXPECT_FALSE(notes->IsTextHeld());
  const std::string file = folder_ + "/Notes.rtf";
  ASSERT_TRUE(fs::exists(file));
  ASSERT_FALSE(notes->GetText().empty());

  // Read from its file while the file is there.
  Type(" typed");
  ASSERT_TRUE(TextView()->LoadSaveTextData(notes, false, false, false));
  EXPECT_EQ(Text(), "Knee notes");

  fs::remove(file);
  Type("Kept ");
  const std::string shown = Text();
  ASSERT_NE(shown.find("Kept"), std::string::npos);
  prompts().expect_message_box(ids::kTextObjectCorrupted).with_text("File corrupted!!!");
  EXPECT_FALSE(TextView()->LoadSaveTextData(notes, false, true, false));
  EXPECT_EQ(Text(), shown);
}

// The report's own text, which no save has written yet, shown read-only from its row in the data
// bar beside the text pane: the read-only pane holds the text as every pane that shows an object
// does, so Delete is greyed on the row (a text deleted under the pane left it pointing at nothing),
// and the report closes with both panes.
TEST_F(TextPaneTest, AReadOnlyPaneHoldsTheUnwrittenReportTextUntilTheReportCloses) {
  NewReport();
  VValdrinViewerDoc* report = Report();
  VDataRTF* own = report->GetReportTextData();
  const std::string name = own->GetName(false);
  ASSERT_FALSE(fs::exists(folder_ + "/" + name));
  VTreeDialogbar& bar = *Main().GetTreeDialogbar();
  // The text's row chosen as a person chooses it: a click on its folder in the bar's tree, then
  // on the row.
  const auto select_row = [&] { ASSERT_TRUE(testing::SelectBarRows(input(), bar, {own})); };
  select_row();
  testing::ChooseFromShortcutMenu(input(), prompts(), bar.GetCurrentTree()->handle(),
                                  bar.GetValueList()->handle(), VData::kCommandInsertReadOnly);
  plat::ui::pump_pending();
  ASSERT_NE(RichView(), nullptr);
  EXPECT_EQ(RichView()->GetData(), own);

  select_row();
  const plat::menu::MenuSnapshot menu = testing::ShowShortcutMenu(
      input(), prompts(), bar.GetCurrentTree()->handle(), bar.GetValueList()->handle());
  ASSERT_NE(menu.find(VTreeDialogbar::kCmdDelete), nullptr) << menu.to_string();
  EXPECT_TRUE(menu.find(VTreeDialogbar::kCmdDelete)->is_greyed())
      << "a text a pane shows cannot be deleted under it";
  EXPECT_FALSE(Main().query_state(VTreeDialogbar::kCmdDelete).enabled());

  Type("Notes");
  prompts().expect_message_box(plat::fw::kIdAskToSave).answer(plat::prompt::kAnswerNo);
  Command(plat::fw::cmd::kFileClose);
  EXPECT_EQ(Report(), nullptr);
  EXPECT_FALSE(fs::exists(folder_ + "/" + name));
}

TEST_F(TextPaneTest, ALinkInTheTextSurvivesEditingAndFollowsWhenClicked) {
  NewReport();
  VValdrinViewerDoc* report = Report();
  VHyperlinkRegister& hyperlinks = *report->GetHyperlinkRegister();
  VDataRTF* notes = AddHeldText("Notes.rtf", "Knee notes");
  VDataRTF* other = AddHeldText("Other.rtf", "Hip notes");
  VPanedWndFrame* frame = report->GetFrame();
  ASSERT_TRUE(frame->VisualiseData(notes, VVisualTarget::kKindRichText));
  VRichEditView* rich = RichView();
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->GetData(), notes);
  EXPECT_EQ(plat::ui::window_text(rich->GetRichEditCtrl2()->handle()), "Knee notes");

  // The link of the rich-text pane goes in at the text pane's caret, named in "New Hyperlink".
  Type("See: ");
  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "Knee")
      .answer(plat::prompt::kDialogOk);
  auto made = std::make_unique<VHyperlinkSinglePane>(report, rich, true, "", false);
  ASSERT_TRUE(made->IsAdopted());
  const uint32_t id = made.release()->GetId();
  EXPECT_EQ(Text(), "See: Knee");
  EXPECT_EQ(IdAt(6), id);
  EXPECT_EQ(hyperlinks.FindById(id)->GetAnchorText(), "Knee");

  // An empty name makes no link.
  Select(0, 0);
  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "")
      .answer(plat::prompt::kDialogOk);
  {
    VHyperlinkSinglePane unnamed(report, rich, true, "", false);
    EXPECT_FALSE(unnamed.IsValid());
    EXPECT_FALSE(unnamed.IsAdopted());
  }
  EXPECT_EQ(Text(), "See: Knee");

  // Cut takes the link out of the register; Paste brings it back with its id.
  Select(0, -1);
  Command(VViewText::kCommandCut);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(hyperlinks.FindById(id), nullptr);
  EXPECT_EQ(TextView()->GetDeletedLinks().count(id), 1u);
  Command(VViewText::kCommandPaste);
  EXPECT_EQ(Text(), "See: Knee");
  EXPECT_NE(hyperlinks.FindById(id), nullptr);
  EXPECT_EQ(IdAt(6), id);

  // Delete takes it out again, and Undo puts it back.
  Select(5, 9);
  Command(VViewText::kCommandDelete);
  EXPECT_EQ(Text(), "See: ");
  EXPECT_EQ(hyperlinks.FindById(id), nullptr);
  Command(VViewText::kCommandUndo);
  EXPECT_EQ(Text(), "See: Knee");
  EXPECT_NE(hyperlinks.FindById(id), nullptr);
  EXPECT_TRUE(TextView()->GetDeletedLinks().empty());

  // The pane shows other text; a click on the link shows the linked text again.
  rich->DropData(other);
  EXPECT_EQ(rich->GetData(), other);
  Select(0, 0);
  Click(Control(), 6);
  rich = RichView();
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->GetData(), notes);
  ASSERT_EQ(hyperlinks.GetHistory().size(), 1u);

  // Back brings the pane as it was before the link; Forward follows the link again.
  EXPECT_TRUE(Main().query_state(VHyperlinkRegister::kGoBackCommand).enabled());
  EXPECT_FALSE(Main().query_state(VHyperlinkRegister::kGoForwardCommand).enabled());
  Command(VHyperlinkRegister::kGoBackCommand);
  ASSERT_NE(RichView(), nullptr);
  EXPECT_EQ(RichView()->GetData(), other);
  EXPECT_TRUE(Main().query_state(VHyperlinkRegister::kGoForwardCommand).enabled());
  Command(VHyperlinkRegister::kGoForwardCommand);
  ASSERT_NE(RichView(), nullptr);
  EXPECT_EQ(RichView()->GetData(), notes);

  // A link deleted from the text is the pane's; the report closes with it there, and the link
  // goes with the pane without reaching back into the report.
  Select(5, 9);
  Command(VViewText::kCommandDelete);
  EXPECT_EQ(TextView()->GetDeletedLinks().count(id), 1u);
  EXPECT_TRUE(hyperlinks.GetHistory().empty());
  TextView()->SetModified(false);
  report->SetModified(0);
  Command(plat::fw::cmd::kFileClose);
  EXPECT_EQ(Report(), nullptr);
}

TEST_F(TextPaneTest, ThePresentationIsOrderedInItsDialogAndSteppedThrough) {
  NewReport();
  VValdrinViewerDoc* report = Report();
  VHyperlinkRegister& hyperlinks = *report->GetHyperlinkRegister();
  VDataRTF* notes = AddHeldText("Notes.rtf", "Knee notes");
  VDataRTF* other = AddHeldText("Other.rtf", "Hip notes");
  ASSERT_TRUE(report->GetFrame()->VisualiseData(notes, VVisualTarget::kKindRichText));
  auto first = std::make_unique<VHyperlinkPanedWnd>(report, false, false, false);
  RichView()->DropData(other);
  auto second = std::make_unique<VHyperlinkPanedWnd>(report, false, false, false);
  hyperlinks.AddToPresentation(std::move(first), "Knee");
  hyperlinks.AddToPresentation(std::move(second), "Hip");

  // The person moves "Hip" before "Knee" and starts the presentation on it.
  prompts().expect_dialog(ids::kDialogPresentation).drive([](plat::dlg::DialogDriver& d) {
    ASSERT_EQ(d.item_count(ids::kPresentationList), 2);
    EXPECT_EQ(d.selection(ids::kPresentationList), 0);
    EXPECT_FALSE(d.is_enabled(ids::kPresentationInsert));
    EXPECT_TRUE(d.select(ids::kPresentationList, 1));
    d.click(ids::kPresentationMove);
    EXPECT_EQ(d.text(ids::kPresentationMoving), "Hip");
    EXPECT_TRUE(d.select(ids::kPresentationList, 0));
    d.click(ids::kPresentationInsert);
    EXPECT_EQ(d.text(ids::kPresentationMoving), "");
    EXPECT_TRUE(d.select(ids::kPresentationList, 0));
    d.click(ids::kPresentationStart);
  });
  Command(VValdrinViewerDoc::kCommandPresentation);
  ASSERT_EQ(hyperlinks.GetPresentationList().size(), 2u);
  EXPECT_EQ(hyperlinks.GetPresentationList()[0]->GetAnchorText(), "Hip");
  EXPECT_TRUE(hyperlinks.IsPresentationMode());
  EXPECT_EQ(hyperlinks.GetCurrentPresentationIndex(), 0);
  EXPECT_EQ(RichView()->GetData(), other);

  // Forward and Back step through the presentation's links, and stop at its ends.
  EXPECT_FALSE(Main().query_state(VHyperlinkRegister::kGoBackCommand).enabled());
  Command(VHyperlinkRegister::kGoForwardCommand);
  EXPECT_EQ(hyperlinks.GetCurrentPresentationIndex(), 1);
  EXPECT_EQ(RichView()->GetData(), notes);
  EXPECT_FALSE(Main().query_state(VHyperlinkRegister::kGoForwardCommand).enabled());
  Command(VHyperlinkRegister::kGoBackCommand);
  EXPECT_EQ(RichView()->GetData(), other);

  // "Presentation Mode" leaves the presentation, and is ticked while on.
  EXPECT_EQ(Main().query_state(VValdrinViewerDoc::kCommandPresentationMode).check(), 1);
  Command(VValdrinViewerDoc::kCommandPresentationMode);
  EXPECT_FALSE(hyperlinks.IsPresentationMode());
  EXPECT_EQ(VPreferences::Instance().presentation_mode, 0);
}

}  // namespace
}  // namespace shell::test
