// Links in the report's text while the person edits it in the running authoring program: text
// holding a link copied or cut and pasted again gives each pasted run a link of its own, so that
// deleting one run leaves the other followable, and the report opened again finds every link
// where its text is; the data bar's Links page lists a link as soon as it is made or pasted; a
// trial's name placed in the text shows its description as the data bar does; text copied from
// another report's text pastes without that report's link numbers, which name other links here.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "databar/VListCtrl.h"
#include "databar/VTreeDialogbar.h"
#include "datamodel/VTreeNode.h"
#include "platform/ctl/TabControl.h"
#include "platform/fw/Application.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichFormats.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/TextViewResources.h"
#include "resources/ViewDialogs.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/ReportAppFixture.h"
#include "shell/testing/TextPoints.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperBase.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSource.h"
#include "views/VViewText.h"
#include "views/VVisualiseData.h"

namespace {

namespace ids = resources::ids;
using plat::richtext::CharRange;

class TextLinksEditingTest : public ReportAppFixture {
 protected:
  // A new report made with File > New, which gives it its text pane.
  VValdrinViewerDoc* MakeReport(const std::string& name) {
    VPreferences::Instance().report_root_directory = ReportsFolder();
    shell::testing::AnswerNewReport(prompts(), name);
    EXPECT_TRUE(Choose(plat::fw::cmd::kFileNew));
    VValdrinViewerDoc* report = ActiveReport();
    if (report != nullptr && report->GetFrame() != nullptr)
      ShowUpwards(report->GetFrame()->handle());
    return report;
  }
  static VViewText* TextPane() {
    VValdrinViewerDoc* report = ActiveReport();
    if (report == nullptr) return nullptr;
    for (plat::fw::View* view : report->views()) {
      if (auto* text = dynamic_cast<VViewText*>(view)) return text;
    }
    return nullptr;
  }
  static CRichEditCtrl2& Control() { return *TextPane()->GetRichEditCtrl2(); }
  static std::string Text() { return plat::ui::window_text(Control().handle()); }

  // A point of the text pane where a click lands at the character position.
  plat::Point PointAt(int32_t position) {
    return shell::testing::PointAtCharacter(Control(), position);
  }
  // The person clicks into the text at the character position and types there.
  void TypeAt(int32_t position, std::string_view chars) {
    Input().click(Control().handle(), PointAt(position));
    Input().type(chars);
    plat::ui::pump_pending();
  }
  // The person clicks into the text and selects the characters.
  void Select(int32_t start, int32_t end) {
    Input().click(Control().handle(), PointAt(start));
    Control().SetSel(start, end);
  }
  // Ctrl+End: the caret to the end of the text.
  void ToEnd() { ControlKey(plat::ui::vk::kEnd); }
  void Key(uint32_t key) {
    Input().key(key);
    plat::ui::pump_pending();
  }
  void ControlKey(uint32_t key) {
    Input().chord(plat::ui::vk::kControl, key);
    plat::ui::pump_pending();
  }
  // The id the text's character at the position carries.
  static uint32_t IdAt(int32_t position) {
    const CharRange saved = Control().GetSel();
    Control().SetSel(position, position + 1);
    const uint32_t id = Control().GetSelectionCharFormat().lcid;
    Control().SetSel(saved.min, saved.max);
    return id;
  }
  // "Create Local Link..." of the menu bar, the link named in "New Hyperlink".
  uint32_t CreateLink(const std::string& name) {
    prompts()
        .expect_dialog(ids::kDialogNewHyperlink)
        .set_field(std::to_string(ids::kNewHyperlinkTextControl), name)
        .answer(plat::prompt::kDialogOk);
    const int32_t at = Control().GetSel().min;
    EXPECT_TRUE(Choose(VHyperlinkSource::kCommandCreateHyperlink));
    return IdAt(at);
  }
  // The data bar's Links page, opened with a click on its tab.
  void ShowLinksPage() {
    VTreeDialogbar* bar = app_->GetMainFrame()->GetTreeDialogbar();
    const plat::Handle tabs = plat::ui::child_by_id(bar->handle(), VTreeDialogbar::kTabControlId);
    ASSERT_NE(tabs, plat::kNullHandle);
    ShowUpwards(tabs);
    plat::ui::pump_pending();
    plat::Rect tab{};
    plat::ui::send_message(tabs, plat::ctl::tcm::kGetItemRect, 1,
                           reinterpret_cast<plat::ui::LParam>(&tab));
    ASSERT_FALSE(tab.is_empty());
    Input().click(tabs, tab.center());
    plat::ui::pump_pending();
  }
  // The rows of the data bar's list, as it shows them.
  std::vector<std::string> ListRows() {
    VListCtrl& list = *app_->GetMainFrame()->GetTreeDialogbar()->GetValueList();
    std::vector<std::string> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) rows.push_back(list.GetItemText(row, 0));
    return rows;
  }
  // The report's window brought to the front, and a click into its text.
  void BringToFront(VValdrinViewerDoc& report, CRichEditCtrl2& text) {
    report.GetFrame()->activate_frame(plat::ui::sw::kShow);
    plat::ui::pump_pending();
    Input().click(text.handle(), {4, 4});
    plat::ui::pump_pending();
    ASSERT_EQ(ActiveReport(), &report);
    ASSERT_EQ(plat::ui::focus_window(), text.handle());
  }
  // The colour the text's character at the position is drawn in.
  static plat::Color ColourAt(int32_t position) {
    const CharRange saved = Control().GetSel();
    Control().SetSel(position, position + 1);
    const plat::Color colour = Control().GetSelectionCharFormat().text_color;
    Control().SetSel(saved.min, saved.max);
    return colour;
  }
  // The ids of the links the report's register holds in its text.
  static std::set<uint32_t> Registered() {
    std::set<uint32_t> found;
    for (const auto& object : ActiveReport()->GetHyperlinkRegister()->GetTextList())
      found.insert(object->GetId());
    return found;
  }
};

TEST_F(TextLinksEditingTest, TextCopiedWithItsLinkPastesALinkOfItsOwn) {
  ASSERT_NE(MakeReport("Walk"), nullptr);
  ASSERT_NE(TextPane(), nullptr);
  const VHyperlinkRegister& hyperlinks = *ActiveReport()->GetHyperlinkRegister();
  TypeAt(0, "See ");
  const uint32_t first = CreateLink("Knee");
  ASSERT_NE(first, 0u);
  Input().type(". ");
  plat::ui::pump_pending();
  ASSERT_EQ(Text(), "See Knee. ");

  // The sentence, link and all, copied with Ctrl+C and pasted at the end with Ctrl+V.
  Select(0, 9);
  ControlKey('C');
  ToEnd();
  ControlKey('V');
  ASSERT_EQ(Text(), "See Knee. See Knee.");
  const uint32_t second = IdAt(15);
  EXPECT_EQ(IdAt(5), first);
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_EQ(Registered(), (std::set<uint32_t>{first, second}));
  ASSERT_NE(hyperlinks.FindById(second), nullptr);
  EXPECT_EQ(hyperlinks.FindById(second)->GetKind(), hyperlinks.FindById(first)->GetKind());

  // Saved, closed and opened again: each run is its own link still.
  const std::string folder = ActiveReport()->GetReportFolder();
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Choose(plat::fw::cmd::kFileClose));
  ASSERT_EQ(ActiveReport(), nullptr);
  ASSERT_NE(OpenReport(folder), nullptr);
  ASSERT_NE(TextPane(), nullptr);
  ASSERT_EQ(Text(), "See Knee. See Knee.");
  EXPECT_EQ(IdAt(5), first);
  EXPECT_EQ(IdAt(15), second);
  EXPECT_EQ(Registered(), (std::set<uint32_t>{first, second}));

  // The first sentence deleted: the pasted one keeps its link, and it is the register's.
  Select(0, 10);
  Key(plat::ui::vk::kDelete);
  ASSERT_EQ(Text(), "See Knee.");
  EXPECT_EQ(IdAt(5), second);
  EXPECT_EQ(Registered(), (std::set<uint32_t>{second}));
}

TEST_F(TextLinksEditingTest, TheLinksPageListsALinkAsSoonAsItIsMadeOrPasted) {
  ASSERT_NE(MakeReport("Walk"), nullptr);
  ASSERT_NE(TextPane(), nullptr);
  ShowLinksPage();
  EXPECT_TRUE(ListRows().empty());
  TypeAt(0, "See ");
  ASSERT_NE(CreateLink("Knee"), 0u);
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"Knee"}));

  // The sentence copied and pasted after itself: the pasted link is listed too.
  Input().type(". ");
  plat::ui::pump_pending();
  Select(0, 9);
  ControlKey('C');
  ToEnd();
  ControlKey('V');
  ASSERT_EQ(Text(), "See Knee. See Knee.");
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"Knee", "Knee"}));
}

TEST_F(TextLinksEditingTest, TextCutWithItsLinkAndPastedTwiceKeepsOneLinkPerRun) {
  ASSERT_NE(MakeReport("Walk"), nullptr);
  ASSERT_NE(TextPane(), nullptr);
  VHyperlinkRegister& hyperlinks = *ActiveReport()->GetHyperlinkRegister();
  TypeAt(0, "See ");
  const uint32_t id = CreateLink("Knee");
  ASSERT_NE(id, 0u);
  Input().type(".");
  plat::ui::pump_pending();
  ASSERT_EQ(Text(), "See Knee.");

  // Cut, then pasted back where it was and once more after it.
  Select(0, 9);
  ControlKey('X');
  EXPECT_EQ(Text(), "");
  EXPECT_TRUE(Registered().empty());
  ControlKey('V');
  ControlKey('V');
  ASSERT_EQ(Text(), "See Knee.See Knee.");
  // The cut link is back with its id where it was pasted first; the second run has its own.
  EXPECT_EQ(IdAt(5), id);
  const uint32_t second = IdAt(14);
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, id);
  EXPECT_EQ(Registered(), (std::set<uint32_t>{id, second}));
  ASSERT_NE(hyperlinks.FindById(second), nullptr);

  // Undo takes the second paste back, and with it its link.
  ControlKey('Z');
  ASSERT_EQ(Text(), "See Knee.");
  EXPECT_EQ(Registered(), (std::set<uint32_t>{id}));
}

TEST_F(TextLinksEditingTest, ATrialsNameInTheTextShowsItsDescriptionAndCopiesAsAFieldOfItsOwn) {
  ASSERT_NE(MakeReport("Walk"), nullptr);
  ASSERT_NE(TextPane(), nullptr);
  VTreeNode* trial = ImportTrial();
  ASSERT_NE(trial, nullptr);
  ASSERT_FALSE(trial->GetDescriptionText().empty());
  const std::string named = trial->GetDisplayName() + " (" + trial->GetDescriptionText() + ")";
  TypeAt(0, "Trial: ");

  // "Insert Name in Text" on the trial, chosen from the menu a right click on it opens.
  VTreeDialogbar& bar = *app_->GetMainFrame()->GetTreeDialogbar();
  VPreferences::Instance().show_description = 1;
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), bar, trial));
  shell::testing::ChooseOnBarSelection(Input(), prompts(), bar, VVisualiseDataText::kInsertName);
  EXPECT_EQ(Text(), "Trial: " + named);
  ASSERT_EQ(ActiveReport()->GetHyperlinkRegister()->GetTextList().size(), 1u);

  // Brought up to date, the field shows the same.
  ASSERT_TRUE(Choose(VValdrinViewerDoc::kCommandUpdateFields));
  EXPECT_EQ(Text(), "Trial: " + named);

  // Without descriptions the name alone.
  VPreferences::Instance().show_description = 0;
  ASSERT_TRUE(Choose(VValdrinViewerDoc::kCommandUpdateFields));
  EXPECT_EQ(Text(), "Trial: " + trial->GetDisplayName());

  // The line copied and pasted after itself: the pasted field is a field of its own on the same
  // trial, and both are brought up to date.
  const std::string line = Text();
  Select(0, static_cast<int32_t>(line.size()));
  ControlKey('C');
  ToEnd();
  Input().type(" ");
  ControlKey('V');
  ASSERT_EQ(Text(), line + " " + line);
  const VHyperlinkRegister& hyperlinks = *ActiveReport()->GetHyperlinkRegister();
  ASSERT_EQ(hyperlinks.GetTextList().size(), 2u);
  const VHyperBase* first = hyperlinks.GetTextList()[0].get();
  const VHyperBase* second = hyperlinks.GetTextList()[1].get();
  EXPECT_NE(first->GetId(), second->GetId());
  EXPECT_EQ(second->GetKind(), VHyperBase::kKindTextField);
  EXPECT_EQ(IdAt(static_cast<int32_t>(line.size()) + 9), second->GetId());
  VPreferences::Instance().show_description = 1;
  ASSERT_TRUE(Choose(VValdrinViewerDoc::kCommandUpdateFields));
  EXPECT_EQ(Text(), "Trial: " + named + " Trial: " + named);
}

TEST_F(TextLinksEditingTest, TextCopiedWithItsLinkIntoAnotherReportTakesNoneOfThatReportsLinks) {
  VValdrinViewerDoc* walk = MakeReport("Walk");
  ASSERT_NE(walk, nullptr);
  TypeAt(0, "See ");
  const uint32_t knee = CreateLink("Knee");
  ASSERT_NE(knee, 0u);
  CRichEditCtrl2& walk_text = Control();

  // A second report, whose first link has the same number as the first report's.
  VValdrinViewerDoc* run = MakeReport("Run");
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(ActiveReport(), run);
  TypeAt(0, "See ");
  const uint32_t hip = CreateLink("Hip");
  ASSERT_EQ(hip, knee);
  Input().type(". ");
  plat::ui::pump_pending();
  CRichEditCtrl2& run_text = Control();

  // "See Knee" copied in the first report and pasted at the end of the second.
  BringToFront(*walk, walk_text);
  walk_text.SetSel(0, 8);
  ControlKey('C');
  BringToFront(*run, run_text);
  ToEnd();
  ControlKey('V');
  ASSERT_EQ(Text(), "See Hip. See Knee");
  // The pasted word is no run of the second report's link "Hip", nor of any other.
  EXPECT_EQ(IdAt(5), hip);
  EXPECT_EQ(IdAt(14), 0u);
  // Nor does it keep a link's colour: it reads as the words around it.
  EXPECT_NE(ColourAt(5), ColourAt(0));
  EXPECT_EQ(ColourAt(14), ColourAt(0));
  EXPECT_EQ(Registered(), (std::set<uint32_t>{hip}));
  EXPECT_EQ(run->GetHyperlinkRegister()->FindById(hip)->GetAnchorText(), "Hip");

  // "Copy Link" on the first report's link brings the link itself across: a new link of the
  // second report.
  BringToFront(*walk, walk_text);
  shell::testing::ChooseAt(Input(), prompts(), walk_text.handle(), PointAt(5),
                           VViewText::kCommandCopyLink);
  plat::ui::pump_pending();
  BringToFront(*run, run_text);
  ToEnd();
  Input().type(" ");
  ControlKey('V');
  ASSERT_EQ(Text(), "See Hip. See Knee Knee");
  const uint32_t brought = IdAt(19);
  EXPECT_NE(brought, 0u);
  EXPECT_NE(brought, hip);
  EXPECT_EQ(Registered(), (std::set<uint32_t>{hip, brought}));

  // Within the first report the same text pastes with its link, as a link of its own.
  BringToFront(*walk, walk_text);
  Select(0, 8);
  ControlKey('C');
  ToEnd();
  Input().type(". ");
  ControlKey('V');
  ASSERT_EQ(Text(), "See Knee. See Knee");
  EXPECT_NE(IdAt(15), 0u);
  EXPECT_NE(IdAt(15), knee);
  EXPECT_EQ(Registered().size(), 2u);
}

}  // namespace
