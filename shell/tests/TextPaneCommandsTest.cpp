// The text pane's commands beyond typing, through the authoring program's real frames and
// report document: the format bar's boxes, keys the pane keeps from the frame's accelerators,
// "Paste link", new text panes, the text caret, links to a place in the text, the Panes menu and
// the script buttons.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/VDataRTF.h"
#include "datamodel/VTreeNode.h"
#include "platform/dlg/Dialog.h"
#include "platform/files/WholeFile.h"
#include "platform/fw/Application.h"
#include "platform/fw/ToolBar.h"
#include "platform/menu/Menu.h"
#include "platform/menu/MenuFlags.h"
#include "platform/richtext/RichFormats.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/AuthoringMenus.h"
#include "resources/TextLinkResources.h"
#include "resources/ViewDialogs.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/TextPoints.h"
#include "shell/tests/ShellTest.h"
#include "views/CRichEditCtrl2.h"
#include "views/IHyperlinkTextTarget.h"
#include "views/VFormatBar.h"
#include "views/VHyperBase.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VHyperlinkSource.h"
#include "views/VRichEditView.h"
#include "views/VViewText.h"
#include "views/VVisualTarget.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;
using plat::richtext::CharRange;

constexpr uint32_t kF5 = plat::ui::vk::kF1 + 4;

class TextPaneCommandsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    folder_ = home().path() + "/reports/Walk";
    fs::create_directories(folder_);
  }
  void TearDown() override {
    if (app_) stop_app();
    ShellTest::TearDown();
  }

  VMainFrame& Main() { return *app_->GetMainFrame(); }
  VValdrinViewerDoc* Report() { return GetActiveFrameResource().GetActiveDocument(); }
  std::vector<VViewText*> TextViews() {
    std::vector<VViewText*> found;
    for (plat::fw::View* view : Report()->views()) {
      if (auto* text = dynamic_cast<VViewText*>(view)) found.push_back(text);
    }
    return found;
  }
  VViewText* TextView() { return TextViews().empty() ? nullptr : TextViews().front(); }
  VRichEditView* RichView() {
    for (plat::fw::View* view : Report()->views()) {
      if (auto* rich = dynamic_cast<VRichEditView*>(view)) return rich;
    }
    return nullptr;
  }
  void NewReport() {
    start_app();
    expect_folder_dialog(folder_, "New Report", true);
    ASSERT_TRUE(choose(plat::fw::cmd::kFileNew));
    plat::ui::pump_pending();
    ASSERT_NE(Report(), nullptr);
    ASSERT_NE(TextView(), nullptr);
    Report()->GetFrame()->set_active_view(TextView(), true);
  }
  void Command(uint32_t id) {
    EXPECT_TRUE(choose(id)) << id;
    plat::ui::pump_pending();
  }
  CRichEditCtrl2& Control() { return *TextView()->GetRichEditCtrl2(); }
  // A point of the text pane where a click lands at the character position.
  plat::Point PointAt(int32_t position) {
    return shell::testing::PointAtCharacter(Control(), position);
  }
  // The command chosen from the menu a right click at the character position opens.
  void ChooseInText(int32_t position, uint32_t id) {
    testing::ChooseAt(input(), prompts(), Control().handle(), PointAt(position), id);
    plat::ui::pump_pending();
  }
  // The toolbar's button for the command, clicked.
  void ClickToolbarButton(uint32_t id) {
    plat::fw::ToolBar& bar = *Main().GetToolBar();
    const int32_t index = bar.command_to_index(id);
    ASSERT_GE(index, 0) << id;
    input().click(bar.handle(), bar.item_rect(index).center());
    plat::ui::pump_pending();
  }
  // The key with Ctrl held, as the person presses it with the text pane in front.
  void ControlKey(uint32_t key) {
    input().chord(plat::ui::vk::kControl, key);
    plat::ui::pump_pending();
  }
  std::string Text() { return plat::ui::window_text(Control().handle()); }
  void Type(std::string_view chars) {
    plat::ui::set_focus(Control().handle());
    for (char c : chars) Control().send(plat::ui::msg::kChar, static_cast<uint8_t>(c), 0);
  }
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
  VDataRTF* AddHeldText(const std::string& name, const std::string& words) {
    VDataRTF* own = Report()->GetReportTextData();
    VRef<VDataRTF> text = MakeRef<VDataRTF>();
    text->SetName(name);
    const std::string rtf = "{\\rtf1\\ansi " + words + "}";
    text->SetText(std::vector<uint8_t>(rtf.begin(), rtf.end()));
    text->SetTextHeld(true);
    own->GetParent()->AddData(text.get());
    return text.get();
  }
  // A link to a rich-text pane showing the text, placed at the text pane's caret under a name.
  uint32_t PlaceLink(VDataRTF* shown, const std::string& name) {
    EXPECT_TRUE(Report()->GetFrame()->VisualiseData(shown, VVisualTarget::kKindRichText));
    prompts()
        .expect_dialog(ids::kDialogNewHyperlink)
        .set_field(std::to_string(ids::kNewHyperlinkTextControl), name)
        .answer(plat::prompt::kDialogOk);
    auto made = std::make_unique<VHyperlinkSinglePane>(Report(), RichView(), true, "", false);
    EXPECT_TRUE(made->IsAdopted());
    return made.release()->GetId();
  }

  std::string folder_;
};

TEST_F(TextPaneCommandsTest, TheFormatBarShowsAndSetsTheSelectionsFaceAndSize) {
  NewReport();
  VFormatBar* boxes = Main().GetFormatBoxes();
  ASSERT_NE(boxes, nullptr);
  Type("Cadence");
  Select(0, 7);
  boxes->SyncToView();
  EXPECT_EQ(boxes->FontBox().CurrentText(), "Times New Roman");
  EXPECT_EQ(boxes->SizeBox().CurrentText(), "10");

  boxes->FontBox().SelectFont("Arial", 0);
  boxes->ApplyFont();
  boxes->SizeBox().set_text("14");
  boxes->ApplySize();
  Select(2, 5);
  const plat::richtext::CharFormat2 format = Control().GetSelectionCharFormat();
  EXPECT_STREQ(format.face_name.data(), "Arial");
  EXPECT_EQ(format.height, 280);
  EXPECT_TRUE(TextView()->IsTextModified());
  // The boxes report where the keyboard is; leaving them clears it.
  EXPECT_FALSE(TextView()->HasFormatBarFocus());
}

TEST_F(TextPaneCommandsTest, KeysTypedInTheTextPaneStayInTheText) {
  NewReport();
  Type("1");
  for (const plat::ui::WParam key : {plat::ui::WParam{0x6B}, plat::ui::WParam{0x6D}}) {
    plat::ui::Message press{Control().handle(), plat::ui::msg::kKeyDown, key, 0, 0, {}};
    EXPECT_TRUE(app_->pre_translate_message(press)) << key;
    plat::ui::pump_pending();
  }
  EXPECT_EQ(Text(), "1+-");
  // Page Down moves in the text: the pane takes it before the frame's "Go Forward".
  plat::ui::Message page{Control().handle(), plat::ui::msg::kKeyDown, 0x22, 0, 0, {}};
  EXPECT_TRUE(app_->pre_translate_message(page));
  // A key typed elsewhere goes on to the frame.
  plat::ui::Message elsewhere{Main().handle(), plat::ui::msg::kKeyDown, 0x6B, 0, 0, {}};
  EXPECT_FALSE(app_->pre_translate_message(elsewhere));
}

TEST_F(TextPaneCommandsTest, ACopiedLinkIsPastedAtTheCaretUnderANewId) {
  NewReport();
  VHyperlinkRegister& hyperlinks = *Report()->GetHyperlinkRegister();
  VDataRTF* notes = AddHeldText("Notes.rtf", "Knee notes");
  Type("See ");
  const uint32_t id = PlaceLink(notes, "Knee");
  EXPECT_EQ(Text(), "See Knee");
  EXPECT_FALSE(Main().query_state(VViewText::kCommandPasteLink).enabled());

  // Copy Link offers the text the link shows; it goes with the link.
  Select(5, 5);
  prompts().expect_message_box(ids::kShellCopyLinkText).answer(plat::prompt::kAnswerYes);
  ChooseInText(5, VViewText::kCommandCopyLink);
  EXPECT_EQ(Main().GetClipboardHyperlinkId(), id);
  EXPECT_TRUE(Main().query_state(VViewText::kCommandPasteLink).enabled());

  // "Paste link" at the end of the text: the text of that name is there already and stays;
  // the link is named again and gets an id of its own.
  Select(8, 8);
  Type(" and ");
  prompts().expect_message_box(ids::kShellLinkTextExists);
  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "again")
      .answer(plat::prompt::kDialogOk);
  ChooseInText(13, VViewText::kCommandPasteLink);
  EXPECT_EQ(Text(), "See Knee and again");
  const uint32_t pasted = IdAt(15);
  EXPECT_NE(pasted, 0u);
  EXPECT_NE(pasted, id);
  ASSERT_NE(hyperlinks.FindById(pasted), nullptr);
  EXPECT_EQ(hyperlinks.FindById(pasted)->GetAnchorText(), "again");
  EXPECT_NE(hyperlinks.FindById(id), nullptr);
}

TEST_F(TextPaneCommandsTest, TextPanesAreAddedAndTheirCaretSwitched) {
  NewReport();
  Type("First");
  EXPECT_TRUE(Main().query_state(VValdrinViewerDoc::kCommandAddTextPane).enabled());
  // A new text takes the text pane's place.
  Command(VValdrinViewerDoc::kCommandAddTextPane);
  ASSERT_EQ(TextViews().size(), 1u);
  ASSERT_NE(TextView()->GetTextData(), nullptr);
  EXPECT_EQ(TextView()->GetTextData()->GetName(false), "Text Pane 1.rtf");
  EXPECT_EQ(TextView()->GetWindowTitle(), "Text Pane 1.rtf");
  Command(VValdrinViewerDoc::kCommandAddTextPane);
  EXPECT_EQ(TextView()->GetTextData()->GetName(false), "Text Pane 2.rtf");
  EXPECT_EQ(Report()->NextTextDataName(), "Text Pane 3.rtf");
  // A text already in the report is shown again, not added twice.
  VDataRTF* first = Report()->FindTextData("Text Pane 1.rtf");
  ASSERT_NE(first, nullptr);
  const int32_t count = first->GetParent()->GetDataCount();
  EXPECT_EQ(Report()->AddTextData(VRef<VDataRTF>(first), true), first);
  EXPECT_EQ(TextView()->GetTextData(), first);
  EXPECT_EQ(first->GetParent()->GetDataCount(), count);

  EXPECT_EQ(Main().query_state(VValdrinViewerDoc::kCommandTextCaret).check(), 1);
  Command(VValdrinViewerDoc::kCommandTextCaret);
  EXPECT_EQ(Main().query_state(VValdrinViewerDoc::kCommandTextCaret).check(), 0);
  for (VViewText* pane : TextViews()) EXPECT_FALSE(pane->GetRichEditCtrl2()->caret_shown());
  Command(VValdrinViewerDoc::kCommandTextCaret);
  for (VViewText* pane : TextViews()) EXPECT_TRUE(pane->GetRichEditCtrl2()->caret_shown());
  EXPECT_TRUE(Main().query_state(VValdrinViewerDoc::kCommandUpdateFields).enabled());
}

// Words typed into the report's own text, and then Add Text Pane, whose new text takes the pane's
// place: the words are the report's text still, shown when it is shown again and saved with the
// report.
TEST_F(TextPaneCommandsTest, AddTextPaneKeepsTheWordsTypedInTheTextItReplaces) {
  NewReport();
  VDataRTF* own = Report()->GetReportTextData();
  ASSERT_NE(own, nullptr);
  Type("First words");
  Command(VValdrinViewerDoc::kCommandAddTextPane);
  ASSERT_NE(TextView()->GetTextData(), own);
  EXPECT_EQ(Text(), "");
  Type("Second words");
  Command(plat::fw::cmd::kFileSave);
  const std::string own_file = folder_ + "/" + own->GetName(false);
  const std::optional<std::string> saved = plat::files::read_whole_file(own_file, 1 << 20);
  ASSERT_TRUE(saved.has_value()) << "the report's own text was not written";
  EXPECT_NE(saved->find("First words"), std::string::npos) << *saved;
  Report()->AddTextData(VRef<VDataRTF>(own), true);
  EXPECT_EQ(Text(), "First words");
}

TEST_F(TextPaneCommandsTest, ToggleAllHidesAPresentationsCaretsAndShowsThemAgain) {
  NewReport();
  Type("Gait summary");
  Select(0, 4);
  // Outside a presentation the carets stay as they are when the frame goes full screen.
  Command(VMainFrame::kCmdToggleAll);
  ASSERT_TRUE(Main().IsFullScreen());
  EXPECT_TRUE(Control().caret_shown());
  // Full screen has no menu bar: Ctrl+F5 toggles back.
  ControlKey(kF5);
  ASSERT_FALSE(Main().IsFullScreen());

  Command(VValdrinViewerDoc::kCommandPresentationMode);
  ASSERT_TRUE(Report()->IsPresentationMode());
  Command(VMainFrame::kCmdToggleAll);
  EXPECT_FALSE(Control().caret_shown());
  // The selection collapses to the end of the text.
  EXPECT_EQ(Control().GetSel().min, 12);
  EXPECT_EQ(Control().GetSel().max, 12);
  // A text pane made while full screen (by a script or a link) follows the choice.
  Report()->NewTextData(true);
  EXPECT_FALSE(Control().caret_shown());
  ControlKey(kF5);
  EXPECT_FALSE(Main().IsFullScreen());
  for (VViewText* pane : TextViews()) EXPECT_TRUE(pane->GetRichEditCtrl2()->caret_shown());
}

// "Create Local Link..." makes a link of the pane that has the keyboard, the text pane too; the
// menu bar shows the pop-up of the pane in front, and no pane's pop-up once no report is open.
TEST_F(TextPaneCommandsTest, CreateLocalLinkLinksTheActivePaneAndTheMenuBarFollowsThePanes) {
  NewReport();
  VHyperlinkRegister& hyperlinks = *Report()->GetHyperlinkRegister();
  plat::menu::Menu* bar = plat::ui::window_menu(Main().handle());
  ASSERT_NE(bar, nullptr);
  const int view_menu = resources::kAuthoringViewMenuPosition + Main().menu_offset();
  auto view_menu_title = [&] {
    return bar->text(static_cast<uint32_t>(view_menu), plat::menu::kByPosition).value_or("");
  };
  // The text pane: the link keeps its place in the text and stands at the caret under its name.
  Type("Intro. ");
  EXPECT_EQ(view_menu_title(), "&Text View");
  EXPECT_TRUE(Main().query_state(VHyperlinkSource::kCommandCreateHyperlink).enabled());
  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "Top")
      .answer(plat::prompt::kDialogOk);
  Command(VHyperlinkSource::kCommandCreateHyperlink);
  EXPECT_EQ(Text(), "Intro. Top");
  const uint32_t id = IdAt(8);
  ASSERT_NE(id, 0u);
  EXPECT_NE(dynamic_cast<VHyperlinkSinglePane*>(hyperlinks.FindById(id)), nullptr);

  // The read-only text pane makes a link of itself.
  VDataRTF* notes = AddHeldText("Notes.rtf", "Knee notes");
  ASSERT_TRUE(Report()->GetFrame()->VisualiseData(notes, VVisualTarget::kKindRichText));
  ASSERT_NE(RichView(), nullptr);
  plat::ui::set_focus(RichView()->GetRichEditCtrl2()->handle());
  EXPECT_EQ(view_menu_title(), "Read-Only Text");
  EXPECT_TRUE(Main().query_state(VHyperlinkSource::kCommandCreateHyperlink).enabled());
  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "Notes")
      .answer(plat::prompt::kDialogOk);
  const size_t before = hyperlinks.GetTextList().size();
  Command(VHyperlinkSource::kCommandCreateHyperlink);
  EXPECT_EQ(hyperlinks.GetTextList().size(), before + 1);

  // A new report of text alone shows its text pane's pop-up.
  const std::string second = home().path() + "/reports/Run";
  fs::create_directories(second);
  expect_folder_dialog(second, "New Report", true);
  Command(plat::fw::cmd::kFileNew);
  ASSERT_NE(Report(), nullptr);
  ASSERT_EQ(Report()->GetReportFolder(), second);
  EXPECT_EQ(view_menu_title(), "&Text View");

  // With every report closed no pane's commands stay in the menu bar.
  for (int open = 0; open < 2 && Report() != nullptr; ++open) {
    Report()->SetModified(0);
    for (VViewText* pane : TextViews()) pane->SetModified(false);
    Command(plat::fw::cmd::kFileClose);
  }
  ASSERT_EQ(Report(), nullptr);
  bar = plat::ui::window_menu(Main().handle());
  ASSERT_NE(bar, nullptr);
  const int no_report_view_menu = resources::kAuthoringViewMenuPosition + Main().menu_offset();
  EXPECT_EQ(bar->text(static_cast<uint32_t>(no_report_view_menu), plat::menu::kByPosition),
            "&Graph View");
  ASSERT_NE(bar->sub_menu(no_report_view_menu), nullptr);
  EXPECT_EQ(bar->sub_menu(no_report_view_menu)->count(), 0);
  EXPECT_FALSE(Main().query_state(VHyperlinkSource::kCommandCreateHyperlink).enabled());
}

TEST_F(TextPaneCommandsTest, ALinkToAnotherReportIsStoredBesideTheReportAndOpensIt) {
  NewReport();
  const std::string other = home().path() + "/reports/Run";
  write_report(other);
  Type("Compare with the run.");
  Select(17, 20);
  EXPECT_TRUE(Main().query_state(VValdrinViewerDoc::kCommandLinkToOtherReport).enabled());
  // A cancelled choice leaves no link.
  prompts().expect_file_open().cancel();
  Command(VValdrinViewerDoc::kCommandLinkToOtherReport);
  EXPECT_EQ(IdAt(18), 0u);

  // The selected words become the link's text.
  prompts().expect_file_open().pick_file(other + "/Run.dat");
  Command(VValdrinViewerDoc::kCommandLinkToOtherReport);
  const uint32_t id = IdAt(18);
  ASSERT_NE(id, 0u);
  auto* link = dynamic_cast<VHyperlinkSinglePane*>(Report()->GetHyperlinkRegister()->FindById(id));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetReportPath(), "\\..\\Run\\Run.dat");
  EXPECT_EQ(Text(), "Compare with the run.");

  // Following it opens the other report.
  VValdrinViewerDoc* walk = Report();
  walk->GetHyperlinkRegister()->FollowById(id);
  plat::ui::pump_pending();
  ASSERT_NE(Report(), nullptr);
  EXPECT_NE(Report(), walk);
  EXPECT_EQ(fs::path(Report()->GetReportFolder()).filename(), "Run");
}

TEST_F(TextPaneCommandsTest, LinkedReportPathsAreRelativeInsideAndBesideTheReportFolder) {
  NewReport();
  const std::string parent = fs::path(folder_).parent_path().string();
  // A folder beside the report's parent whose name differs from it only in case is another
  // folder.
  std::string other_case = parent;
  for (size_t i = other_case.find_last_of('/') + 1; i < other_case.size(); ++i)
    other_case[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(other_case[i])));
  ASSERT_NE(other_case, parent);
  const struct {
    std::string chosen;
    std::string stored;
  } cases[] = {
      {folder_ + "/Sub/Inner.vrf", "\\Sub\\Inner.vrf"},
      {parent + "/Run/Run.dat", "\\..\\Run\\Run.dat"},
      // A folder whose name only begins with the report's is not inside it.
      {folder_ + "ing/Walking.dat", "\\..\\Walking\\Walking.dat"},
      {"/elsewhere/Trial/Trial.vd", "/elsewhere/Trial/Trial.vd"},
      {other_case + "/Run/Run.dat", other_case + "/Run/Run.dat"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Report()->MakeLinkedReportPath(c.chosen), c.stored) << c.chosen;
    // What is stored opens the folder that was chosen.
    EXPECT_EQ(Report()->ResolveLinkedReportPath(c.stored),
              fs::path(c.chosen).parent_path().string())
        << c.stored;
  }
  // Without a text pane holding the place, the person is told to pick one.
  VDataRTF* notes = AddHeldText("Notes.rtf", "Knee notes");
  ASSERT_TRUE(Report()->GetFrame()->VisualiseData(notes, VVisualTarget::kKindRichText));
  Report()->GetFrame()->set_active_view(RichView(), true);
  prompts().expect_message_box(ids::kHighlightLinkPosition);
  Command(VValdrinViewerDoc::kCommandLinkToOtherReport);
}

TEST_F(TextPaneCommandsTest, ALinkIsLocatedInTheTextThatHoldsIt) {
  NewReport();
  Command(VValdrinViewerDoc::kCommandAddTextPane);
  VDataRTF* notes = AddHeldText("Notes.rtf", "Knee notes");
  Type("See the ");
  const uint32_t id = PlaceLink(notes, "knee");
  Type(".");
  VHyperBase* link = Report()->GetHyperlinkRegister()->FindById(id);
  ASSERT_NE(link, nullptr);
  // The text changes before the link: its stored place is stale but the run is found.
  Select(0, 0);
  Type("Please ");
  Select(0, 0);
  EXPECT_TRUE(Report()->LocateTextLink(link));
  EXPECT_EQ(Control().GetSel().min, 15);
  EXPECT_EQ(Control().GetSel().max, 19);
  EXPECT_EQ(link->GetAnchorStart(), 15);
  EXPECT_EQ(link->GetAnchorEnd(), 19);

  // A link another text holds is named, not searched for.
  VDataRTF* other = AddHeldText("Other.rtf", "elsewhere");
  VDataRTF* shown = TextView()->GetTextData();
  ASSERT_NE(shown, nullptr);
  shown->ClearReferences();
  other->AddReference(id);
  prompts().expect_message_box(ids::kLinkInOtherTextPane).with_text("Other.rtf");
  EXPECT_FALSE(Report()->LocateTextLink(link));
  other->ClearReferences();
  // A link the text no longer marks is reported not found.
  Select(15, 19);
  Command(VViewText::kCommandDelete);
  prompts().expect_message_box(ids::kCannotLocateLink);
  EXPECT_FALSE(Report()->LocateTextLink(link));
}

TEST_F(TextPaneCommandsTest, ALinkToTheTextBeingExportedCopiesTheTextForTheExport) {
  NewReport();
  Command(VValdrinViewerDoc::kCommandAddTextPane);
  Type("Intro. Results follow.");
  Select(7, 14);
  Command(VValdrinViewerDoc::kCommandCreateTextLink);
  Select(0, 0);
  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "Go")
      .answer(plat::prompt::kDialogOk);
  Command(VValdrinViewerDoc::kCommandCreateTextLink);
  auto* link = dynamic_cast<VHyperlink*>(Report()->GetHyperlinkRegister()->FindById(IdAt(1)));
  ASSERT_NE(link, nullptr);
  VViewText* pane = TextView();
  ASSERT_TRUE(pane->LoadSaveTextData(pane->GetTextData(), true, false, false));
  const size_t views = Report()->views().size();
  const std::string text = Text();

  // Outside an export the snapshot's text pane leaves the clipboard alone.
  ASSERT_TRUE(plat::ui::open_clipboard(Main().handle()));
  plat::ui::empty_clipboard();
  plat::ui::close_clipboard();
  Report()->GetExportPictures().clear();
  link->PrepareExport();
  EXPECT_TRUE(Report()->GetExportPictures().empty());

  // While its text exports, the text goes to the clipboard and the link gives a text picture.
  VViewText::SetExportedText(pane->GetTextData());
  link->PrepareExport();
  VViewText::SetExportedText(nullptr);
  ASSERT_EQ(Report()->GetExportPictures().size(), 1u);
  EXPECT_EQ(Report()->GetExportPictures()[0].kind, 3);
  EXPECT_EQ(Report()->GetExportPictures()[0].format, 1);
  ASSERT_TRUE(plat::ui::open_clipboard(Main().handle()));
  EXPECT_EQ(plat::ui::clipboard_text().value_or(""), text);
  plat::ui::close_clipboard();
  // The pane made for the export is gone; the report's own pane still takes new links.
  EXPECT_EQ(Report()->views().size(), views);
  EXPECT_EQ(Report()->GetHyperlinkTextTarget(), static_cast<IHyperlinkTextTarget*>(pane));
  EXPECT_EQ(Report()->GetTextView(), pane);
}

TEST_F(TextPaneCommandsTest, ATextLinkIsTakenAtTheSelectionAndPlacedAtTheCaret) {
  NewReport();
  VHyperlinkRegister& hyperlinks = *Report()->GetHyperlinkRegister();
  Type("Intro. Results follow.");
  Select(7, 14);
  EXPECT_TRUE(Main().query_state(VValdrinViewerDoc::kCommandCreateTextLink).enabled());
  Command(VValdrinViewerDoc::kCommandCreateTextLink);
  EXPECT_TRUE(Report()->HasPendingTextLink());
  EXPECT_EQ(Main().query_state(VValdrinViewerDoc::kCommandCreateTextLink).check(), 1);

  Select(0, 0);
  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "Go")
      .answer(plat::prompt::kDialogOk);
  Command(VValdrinViewerDoc::kCommandCreateTextLink);
  EXPECT_FALSE(Report()->HasPendingTextLink());
  // A link never starts the text: a blank goes before it.
  EXPECT_EQ(Text(), " GoIntro. Results follow.");
  EXPECT_EQ(IdAt(0), 0u);
  const uint32_t id = IdAt(1);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(IdAt(2), id);
  EXPECT_NE(dynamic_cast<VHyperlinkSinglePane*>(hyperlinks.FindById(id)), nullptr);

  // "Hyperlink" places the whole layout as a link at the caret.
  Select(3, 3);
  Type(" ");
  prompts()
      .expect_dialog(ids::kDialogNewHyperlink)
      .set_field(std::to_string(ids::kNewHyperlinkTextControl), "All")
      .answer(plat::prompt::kDialogOk);
  Command(VValdrinViewerDoc::kCommandGlobalHyperlink);
  EXPECT_FALSE(Report()->HasPendingLayoutLink());
  EXPECT_EQ(Text(), " Go AllIntro. Results follow.");
  const uint32_t global = IdAt(5);
  EXPECT_NE(dynamic_cast<VHyperlinkPanedWnd*>(hyperlinks.FindById(global)), nullptr);
}

TEST_F(TextPaneCommandsTest, ThePanesMenuListsTheVisualViewsAndTogglesTheirFollowing) {
  NewReport();
  VDataRTF* notes = AddHeldText("Notes.rtf", "Knee notes");
  ASSERT_TRUE(Report()->GetFrame()->VisualiseData(notes, VVisualTarget::kKindRichText));
  VRichEditView* rich = RichView();
  ASSERT_NE(rich, nullptr);
  plat::menu::Menu* bar = plat::ui::window_menu(Main().handle());
  ASSERT_NE(bar, nullptr);
  Main().send(plat::ui::msg::kInitMenu, reinterpret_cast<plat::ui::WParam>(bar), 0);
  plat::menu::Menu::Location item = bar->find(VMainFrame::kFirstPaneCommand);
  ASSERT_TRUE(item);
  EXPECT_EQ(item.menu->text(VMainFrame::kFirstPaneCommand, plat::menu::kByCommand),
            rich->GetWindowTitle());
  EXPECT_EQ(item.menu->position_of(VMainFrame::kFirstPaneCommand + 1), -1);
  EXPECT_TRUE(Main().query_state(VMainFrame::kFirstPaneCommand).enabled());
  EXPECT_TRUE(rich->IsFollowing());
  Command(VMainFrame::kFirstPaneCommand);
  EXPECT_FALSE(rich->IsFollowing());
}

TEST_F(TextPaneCommandsTest, AnArmedScriptRecordsTheLayoutAndFollowsItInTheActiveReport) {
  write_bitmap(start_folder() + "/ValdrinScriptImages.bmp", 64, 32);
  NewReport();
  ASSERT_EQ(Main().GetScriptCount(), 2);
  const uint32_t button = VMainFrame::kFirstScriptCommand + 1;
  EXPECT_TRUE(Main().query_state(button).enabled());
  ClickToolbarButton(button);
  EXPECT_EQ(Main().query_state(button).check(), 1);

  prompts()
      .expect_dialog(152)
      .with_caption("Enter Script Title:")
      .set_field(std::to_string(ids::kEnterTextEditControl), "Layout")
      .answer(1);
  EXPECT_TRUE(Main().AssignScriptHyperlink(nullptr));
  EXPECT_EQ(Main().GetArmedScript(), -1);
  EXPECT_EQ(Main().GetScriptTitle(1), "Layout");
  auto* link = dynamic_cast<VHyperlinkPanedWnd*>(Main().GetScriptLink(1));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetDocument(), nullptr);

  // The layout changes; the script brings back the one it recorded.
  VDataRTF* notes = AddHeldText("Notes.rtf", "Knee notes");
  ASSERT_TRUE(Report()->GetFrame()->VisualiseData(notes, VVisualTarget::kKindRichText));
  ASSERT_NE(RichView(), nullptr);
  ClickToolbarButton(button);
  EXPECT_EQ(RichView(), nullptr);
  EXPECT_EQ(link->GetDocument(), nullptr);
}

}  // namespace
}  // namespace shell::test
