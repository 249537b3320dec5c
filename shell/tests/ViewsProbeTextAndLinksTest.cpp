// The text pane's words, links and fields as a person finds them again: text outside ASCII, with
// the characters rich text uses for its own marks, a long text and a link over all of it, saved
// and opened again in either program; a template whose text holds fields and a link, and the
// report made from it once another walk fills its placeholder; two reports open, each with a
// link of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/VData.h"
#include "datamodel/VEventContext.h"
#include "datamodel/VTreeNode.h"
#include "drawing/VVisualTrace.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/C3DSampleFile.h"
#include "graphview/VViewGraph.h"
#include "platform/dlg/Dialog.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/OfficeSuite.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/OfficeExportResources.h"
#include "resources/ViewDialogs.h"
#include "resources/strings/FileioStrings.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TemplateAnswers.h"
#include "shell/testing/TextPoints.h"
#include "shell/tests/C3DFileEvents.h"
#include "shell/tests/TemplateReportFixture.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperBase.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSource.h"
#include "views/VViewText.h"
#include "views/VVisualiseData.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui;
namespace ids = resources::ids;

// The code points of a UTF-8 text.
std::u32string CodePoints(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

class ViewsProbeTextAndLinksTest : public TemplateReportFixture {
 protected:
  static VViewText* Pane(VValdrinViewerDoc* report) {
    return report != nullptr ? report->GetTextView() : nullptr;
  }
  static std::string Text(VValdrinViewerDoc* report) {
    return ui::window_text(TextControl(report).handle());
  }
  static VHyperlinkRegister& Links(VValdrinViewerDoc* report) {
    return *report->GetHyperlinkRegister();
  }
  static uint32_t IdAt(VValdrinViewerDoc* report, int32_t position) {
    CRichEditCtrl2& control = TextControl(report);
    const auto saved = control.GetSel();
    control.SetSel(position, position + 1);
    const uint32_t id = control.GetSelectionCharFormat().lcid;
    control.SetSel(saved.min, saved.max);
    return id;
  }
  // The characters typed as keys into the pane that has the keyboard, each as the character the
  // desktop gives for its key.
  static void Type(std::string_view utf8) {
    for (char32_t c : CodePoints(utf8)) ui::inject_char(static_cast<uint32_t>(c));
    ui::pump_pending();
  }
  // The text put on the clipboard by another program and pasted with Ctrl+V.
  void Paste(const std::string& utf8, plat::Handle window) {
    ASSERT_TRUE(ui::open_clipboard(window));
    ui::empty_clipboard();
    ASSERT_TRUE(ui::set_clipboard_text(utf8));
    ui::close_clipboard();
    Input().chord(ui::vk::kControl, 'V');
  }
  // File > New with the report named, its frame shown, the keyboard in its text pane.
  VValdrinViewerDoc* NewReport(const std::string& name) {
    shell::testing::AnswerNewReport(prompts(), name);
    EXPECT_TRUE(Command(plat::fw::cmd::kFileNew));
    VValdrinViewerDoc* report = ActiveReport();
    if (report == nullptr || report->GetFrame() == nullptr || Pane(report) == nullptr)
      return nullptr;
    ShowUpwards(report->GetFrame()->handle());
    ui::set_focus(TextControl(report).handle());
    return report;
  }
  // "Hyperlink" (the whole layout) placed at the caret under the name, or made on the selected
  // text without a question.
  void LayoutLink(const std::string& name) {
    if (!name.empty()) {
      prompts()
          .expect_dialog(ids::kDialogNewHyperlink)
          .set_field(std::to_string(ids::kNewHyperlinkTextControl), name)
          .answer(plat::prompt::kDialogOk);
    }
    EXPECT_TRUE(Command(VValdrinViewerDoc::kCommandGlobalHyperlink));
    ui::pump_pending();
  }
  std::string Folder(const std::string& name) const { return home().path() + "/reports/" + name; }
};

// Words outside ASCII (in the code page and beyond it), the characters rich text uses for its
// own marks typed as text, a link named outside ASCII and a long text pasted after them: the
// pane shows all of it again, the link at its place and followed on a click, once the report is
// saved and opened again in the authoring program and in the viewer. A link made on the whole
// long text lets the report be saved, and comes back over all of it.
TEST_F(ViewsProbeTextAndLinksTest, TextOutsideAsciiRtfMarksAndLongTextComeBackWithTheirLinks) {
  StartAuthoringHere();
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  const std::string typed = "Gång över 5° – knee {flexion} \\par\\b0 C:\\data\\x ü€ Ωμ ? end";
  Type(typed);
  ASSERT_EQ(Text(report), typed);
  Type(" ");
  LayoutLink("Knä Ω");
  ASSERT_EQ(Links(report).GetTextList().size(), 1u);
  const uint32_t link = Links(report).GetTextList().front()->GetId();
  const auto link_at = static_cast<int32_t>(CodePoints(typed).size()) + 1;
  ASSERT_EQ(IdAt(report, link_at), link);
  // A long text (some seventy thousand characters, more than a stored name holds) pasted after the
  // link, on lines of its own.
  std::string lines;
  for (int i = 0; i < 1500; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "\rRow %05d: hip %d.%d°, knee – {%d} \\ 𝔊 end of row", i,
                  i % 90, i % 10, i);
    lines += line;
  }
  TextControl(report).SetSel(-1, -1);
  Paste(lines, TextControl(report).handle());
  const std::string whole = typed + " Knä Ω" + lines;
  ASSERT_GT(CodePoints(lines).size(), 70000u) << "more characters than a stored name holds";
  std::string shown = Text(report);
  std::erase(shown, '\n');
  ASSERT_EQ(shown.size(), whole.size());
  ASSERT_EQ(shown, whole);
  // The pasted text is the person's own, not part of the link before it.
  EXPECT_EQ(IdAt(report, link_at + 4), link);
  EXPECT_EQ(IdAt(report, link_at + 5), 0u);
  EXPECT_EQ(IdAt(report, link_at + 6), 0u);

  const auto check = [&](VValdrinViewerDoc* opened, const char* program) {
    SCOPED_TRACE(program);
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(Pane(opened), nullptr);
    std::string text = Text(opened);
    std::erase(text, '\n');
    EXPECT_EQ(text.size(), whole.size());
    EXPECT_TRUE(text == whole) << text.substr(0, 200);
    ASSERT_EQ(Links(opened).GetTextList().size(), 1u);
    EXPECT_EQ(IdAt(opened, link_at), link);
    EXPECT_EQ(IdAt(opened, link_at - 1), 0u);
    EXPECT_EQ(IdAt(opened, link_at + 5), 0u);
    EXPECT_EQ(Links(opened).GetTextList().front()->GetAnchorText(), "Knä Ω");
    ClickTextAt(opened, link_at + 1);
    EXPECT_EQ(Links(opened).GetHistory().size(), 1u) << "the link is followed";
  };

  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  EXPECT_EQ(report->GetModified(), 0);
  StopProgram();
  StartAuthoringHere();
  check(OpenReport(Folder("Walk")), "authoring program");
  StopProgram();
  RemoveOpenReportFolder(Folder("Walk"));
  StartViewer(Folder("Walk"));
  check(ActiveReport(), "viewer");
  StopProgram();

  // A link over the whole text: the report is saved, and the link comes back over every
  // character of it.
  StartAuthoringHere();
  report = OpenReport(Folder("Walk"));
  ASSERT_NE(report, nullptr);
  ui::set_focus(TextControl(report).handle());
  TextControl(report).SetSel(link_at + 5, -1);
  LayoutLink(std::string());
  ASSERT_EQ(Links(report).GetTextList().size(), 2u);
  const uint32_t long_link = Links(report).GetTextList().back()->GetId();
  ASSERT_EQ(IdAt(report, link_at + 6), long_link);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  EXPECT_EQ(report->GetModified(), 0) << "the save is done";
  StopProgram();
  RemoveOpenReportFolder(Folder("Walk"));
  StartViewer(Folder("Walk"));
  report = ActiveReport();
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(Links(report).GetTextList().size(), 2u);
  const auto length = static_cast<int32_t>(CodePoints(whole).size());
  // (The line break that starts the selection stays out of the link, as a link never starts
  // with one.)
  for (int32_t at : {link_at + 6, link_at + 7, length / 2, length - 1})
    EXPECT_EQ(IdAt(report, at), long_link) << at;
  EXPECT_EQ(IdAt(report, link_at + 1), link);
}

// A report whose text names its walk and two of its left foot's events in fields, with a link of
// the layout, saved as a template with the walk as its placeholder; a report made from it, and
// another walk put into the placeholder: the fields show that walk's name and the event times its
// file holds, in the authoring program and, after a save, in the viewer, and the link follows.
TEST_F(ViewsProbeTextAndLinksTest, FieldsOfATemplateShowTheWalkThatFillsThePlaceholder) {
  const std::string cgm_path = plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d");
  const c3dsample::C3DSampleFile cgm(cgm_path);
  StartAuthoringHere();
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), cgm_path,
      std::source_location::current());
  ASSERT_NE(trial, nullptr);
  auto* left = dynamic_cast<VEventContext*>(trial->FindNode("Left", true));
  ASSERT_NE(left, nullptr);
  std::vector<VData*> events;
  for (int32_t i = 0; i < left->GetDataCount() && events.size() < 2; ++i)
    events.push_back(left->GetData(i));
  ASSERT_EQ(events.size(), 2u);

  ui::set_focus(TextControl(report).handle());
  Type("Trial ");
  ASSERT_TRUE(testing::ClickBarFolder(Input(), *Bar(), trial));
  testing::ChooseOnBarSelection(Input(), prompts(), *Bar(), VVisualiseDataText::kInsertName);
  ui::set_focus(TextControl(report).handle());
  TextControl(report).SetSel(-1, -1);
  Type(" strikes ");
  ASSERT_TRUE(testing::SelectBarRows(Input(), *Bar(), events));
  BarCommand(VData::kCommandDisplayText);
  ui::set_focus(TextControl(report).handle());
  TextControl(report).SetSel(-1, -1);
  Type(" see ");
  LayoutLink("Layout");
  ASSERT_EQ(Links(report).GetTextList().size(), 4u);

  std::set<std::string> left_times;
  for (double seconds : FileEventTimes(cgm, "Left")) {
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", seconds);
    left_times.insert(time);
  }
  const auto fields = [](VValdrinViewerDoc* shown_in) {
    std::map<uint32_t, std::string> texts;
    Links(shown_in).CollectTextFieldTexts(texts, false);
    std::vector<std::string> in_order;
    for (const auto& [id, text] : texts) in_order.push_back(text);
    return in_order;
  };
  std::vector<std::string> shown = fields(report);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(left_times.count(shown[1]), 1u) << shown[1];
  EXPECT_EQ(left_times.count(shown[2]), 1u) << shown[2];
  const std::vector<std::string> times(shown.begin() + 1, shown.end());

  const std::string path = templates_ + "/Walk.tpl";
  SaveAsTemplate(path, *trial);

  // The same walk under another name fills the made report's placeholder.
  const std::string second = home().path() + "/Second.c3d";
  fs::copy_file(cgm_path, second);
  VValdrinViewerDoc* made = NewFromTemplate(path, "Run");
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(Links(made).GetTextList().size(), 4u);
  std::string placeholder;
  for (int32_t i = 0; i < made->GetRoot()->GetChildCount(); ++i) {
    if (made->GetRoot()->GetChild(i)->IsPlaceholder(true))
      placeholder = made->GetRoot()->GetChild(i)->GetDisplayName();
  }
  ASSERT_FALSE(placeholder.empty());
  prompts().expect_file_open().pick_files({second});
  prompts()
      .expect_message_box(resources::ids::kImportBesideTrialFailed)
      .answer(plat::prompt::kAnswerOk);
  prompts()
      .expect_dialog(VDlgDataDestination::kTemplateId)
      .drive([placeholder](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.select_text(VDlgDataDestination::kListBox, placeholder));
      })
      .answer(plat::prompt::kDialogOk);
  ASSERT_TRUE(Command(VFileManager::kCommandImportFile));
  ui::pump_pending();
  VTreeNode* filled = testing::ImportedTrial(second, std::source_location::current());
  ASSERT_NE(filled, nullptr);
  const std::string name = filled->GetDisplayName();
  ASSERT_EQ(name, "Second.c3d");

  const auto check = [&](VValdrinViewerDoc* opened, const char* program) {
    SCOPED_TRACE(program);
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(Pane(opened), nullptr);
    const std::vector<std::string> now = fields(opened);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0].substr(0, name.size()), name);
    EXPECT_EQ(std::vector<std::string>(now.begin() + 1, now.end()), times);
    // (The trial's description beside its name, which the data bar gives the trial once it
    // shows it, is not looked at.)
    const std::string shown = Text(opened);
    EXPECT_EQ(shown.substr(0, 6 + name.size()), "Trial " + name) << shown;
    const std::string rest = " strikes " + times[0] + times[1] + " see Layout";
    ASSERT_GT(shown.size(), rest.size());
    EXPECT_EQ(shown.substr(shown.size() - rest.size()), rest) << shown;
    const size_t at = CodePoints(shown).size() - 4;
    ClickTextAt(opened, static_cast<int32_t>(at));
    EXPECT_EQ(Links(opened).GetHistory().size(), 1u) << "the link is followed";
  };
  check(made, "made from the template");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();
  StartAuthoringHere();
  check(OpenReport(Folder("Run")), "authoring program");
  StopProgram();
  RemoveOpenReportFolder(Folder("Run"));
  StartViewer(Folder("Run"));
  check(ActiveReport(), "viewer");
}

// Two reports open, each with a link of its layout under the same number: a click on a report's
// link lays out that report alone, Go Back gives it back its panes, and so again once both are
// saved and opened together.
TEST_F(ViewsProbeTextAndLinksTest, TwoReportsEachFollowTheirOwnLink) {
  const auto graphs = [](VValdrinViewerDoc* report) {
    int count = 0;
    for (plat::fw::View* view : report->views()) count += dynamic_cast<VViewGraph*>(view) ? 1 : 0;
    return count;
  };
  StartAuthoringHere();
  VValdrinViewerDoc* walk = NewReport("Walk");
  ASSERT_NE(walk, nullptr);
  Type("Walk: ");
  LayoutLink("one pane");
  ASSERT_NE(NewGraphPane(walk), nullptr);
  VValdrinViewerDoc* run = NewReport("Run");
  ASSERT_NE(run, nullptr);
  ASSERT_NE(run, walk);
  ui::set_focus(TextControl(run).handle());
  Type("Run: ");
  LayoutLink("text alone");
  ASSERT_NE(NewGraphPane(run), nullptr);
  ASSERT_EQ(Links(walk).GetTextList().front()->GetId(), Links(run).GetTextList().front()->GetId());

  const auto follow_both = [&](VValdrinViewerDoc* first, VValdrinViewerDoc* second,
                               const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(graphs(first), 1);
    ASSERT_EQ(graphs(second), 1);
    BringToFront(*second);
    ClickTextAt(second, 7);
    EXPECT_EQ(graphs(second), 0) << "run's link followed";
    EXPECT_EQ(graphs(first), 1) << "walk untouched";
    BringToFront(*first);
    ClickTextAt(first, 7);
    EXPECT_EQ(graphs(first), 0) << "walk's link followed";
    EXPECT_EQ(graphs(second), 0) << "run untouched";
    EXPECT_EQ(Links(first).GetHistory().size(), 1u);
    EXPECT_EQ(Links(second).GetHistory().size(), 1u);
    ASSERT_TRUE(Command(VHyperlinkRegister::kGoBackCommand));
    EXPECT_EQ(graphs(first), 1) << "walk's panes back";
    EXPECT_EQ(graphs(second), 0) << "run untouched by walk's Go Back";
    BringToFront(*second);
    ASSERT_TRUE(Command(VHyperlinkRegister::kGoBackCommand));
    EXPECT_EQ(graphs(second), 1) << "run's panes back";
    EXPECT_EQ(graphs(first), 1);
  };
  follow_both(walk, run, "both made");
  ExitSavingEach({"Run", "Walk"});

  StartAuthoringHere();
  walk = OpenReport(Folder("Walk"));
  run = OpenReport(Folder("Run"));
  ASSERT_NE(walk, nullptr);
  ASSERT_NE(run, nullptr);
  follow_both(walk, run, "both opened again");
}

// Export To Word of a text outside ASCII, with the characters rich text uses for its own marks,
// a tab, and a field of one of the walk's events: the document, read back by the office suite,
// holds the text as the pane shows it and the event's time as the walk's file holds it.
TEST_F(ViewsProbeTextAndLinksTest, TheWordExportOfTheTextReadsBackAsThePaneShowsIt) {
  if (!plat::testkit::office_suite_installed()) GTEST_SKIP() << "no office suite to read it back";
  const std::string cgm_path = plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d");
  const c3dsample::C3DSampleFile cgm(cgm_path);
  StartAuthoringHere();
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VTreeNode* trial = testing::ImportTrialLackingFilesThroughMenu(
      Input(), prompts(), app_->GetMainFrame()->handle(), cgm_path,
      std::source_location::current());
  ASSERT_NE(trial, nullptr);
  auto* left = dynamic_cast<VEventContext*>(trial->FindNode("Left", true));
  ASSERT_NE(left, nullptr);
  ASSERT_GT(left->GetDataCount(), 0);

  ui::set_focus(TextControl(report).handle());
  const std::string first = "Gång över 5° – knee {flexion} \\par\\b0 C:\\data ü€ Ωμ";
  Type(first + "\r\tStrike: ");
  ASSERT_TRUE(testing::SelectBarRows(Input(), *Bar(), {left->GetData(0)}));
  BarCommand(VData::kCommandDisplayText);
  ui::set_focus(TextControl(report).handle());
  TextControl(report).SetSel(-1, -1);
  Type("\rEnd «ok»");
  std::map<uint32_t, std::string> texts;
  Links(report).CollectTextFieldTexts(texts, false);
  ASSERT_EQ(texts.size(), 1u);
  const std::string time = texts.begin()->second;
  char from_file[32];
  std::snprintf(from_file, sizeof from_file, "%.2f s", FileEventTimes(cgm, "Left").front());
  std::set<std::string> left_times;
  for (double seconds : FileEventTimes(cgm, "Left")) {
    std::snprintf(from_file, sizeof from_file, "%.2f s", seconds);
    left_times.insert(from_file);
  }
  ASSERT_EQ(left_times.count(time), 1u) << time;

  const std::string document = home().path() + "/Walk.docx";
  prompts().expect_dialog(ids::kDialogExportToWord).answer(plat::dlg::kIdOk);
  prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(document);
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdExportToWord));
  ASSERT_TRUE(fs::exists(document));
  const std::optional<std::string> read = plat::testkit::document_as_text(document);
  ASSERT_TRUE(read.has_value());
  std::string lines = *read;
  std::erase(lines, '\r');
  EXPECT_NE(lines.find(first + "\n\tStrike: " + time + "\nEnd «ok»"), std::string::npos) << lines;
}

// A link of a graph pane of the walk's foot marker, the walk then deleted from the data bar:
// the link says the walk is not present, and a click on it leaves the report's panes working,
// in the authoring program and, after a save, in the viewer.
TEST_F(ViewsProbeTextAndLinksTest, ALinkToAGraphOfADeletedTrialSaysSoAndFollowsSafely) {
  StartAuthoringHere();
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  // A link of the layout of the text alone, at the end of the text.
  Type("Foot marker, text ");
  LayoutLink("alone");
  VTreeNode* trial = ImportTrialAt();
  ASSERT_NE(trial, nullptr);
  ui::pump_pending();
  SelectRow(FindSeries(trial, "RFT1"));
  BarCommand(kAllComponents);
  const auto traces = [](VValdrinViewerDoc* shown_in) {
    std::vector<std::string> found;
    for (plat::fw::View* view : shown_in->views()) {
      auto* graph = dynamic_cast<VViewGraph*>(view);
      if (graph == nullptr) continue;
      std::vector<VVisualTrace*> all;
      CollectVisuals(graph->GetRootVisual(), all);
      for (VVisualTrace* trace : all)
        found.push_back(trace->GetData() != nullptr ? trace->GetData()->GetName(false) : "none");
    }
    return found;
  };
  ASSERT_EQ(traces(report).size(), 3u);
  VViewGraph* graph = nullptr;
  for (plat::fw::View* view : report->views())
    if (auto* g = dynamic_cast<VViewGraph*>(view)) graph = g;
  ASSERT_NE(graph, nullptr);

  ui::set_focus(TextControl(report).handle());
  TextControl(report).SetSel(0, 4);
  shell::testing::ChooseAt(Input(), prompts(), graph->handle(),
                           ui::client_rect(graph->handle()).center(),
                           VHyperlinkSource::kCommandCreateHyperlink);
  ui::pump_pending();
  ASSERT_EQ(Links(report).GetTextList().size(), 2u);
  const uint32_t link = Links(report).GetTextList().back()->GetId();
  ASSERT_EQ(IdAt(report, 1), link);

  // The text alone shown again, so that nothing shows the walk, which is then deleted.
  ClickTextAt(report, 20);
  ASSERT_TRUE(traces(report).empty());
  for (plat::fw::View* view : report->views()) ASSERT_EQ(dynamic_cast<VViewGraph*>(view), nullptr);
  ASSERT_TRUE(testing::ClickBarFolder(Input(), *Bar(), trial));
  BarCommand(VTreeDialogbar::kCmdDelete);
  ASSERT_EQ(report->GetRoot()->GetChildCount(), 0);
  EXPECT_NE(Links(report).DescribeById(link).find("Not Present"), std::string::npos)
      << Links(report).DescribeById(link);

  const auto follow = [&](VValdrinViewerDoc* in, const char* program) {
    SCOPED_TRACE(program);
    const auto graph_panes = [in] {
      int count = 0;
      for (plat::fw::View* view : in->views()) count += dynamic_cast<VViewGraph*>(view) ? 1 : 0;
      return count;
    };
    ClickTextAt(in, 2);
    EXPECT_EQ(graph_panes(), 1) << "the link is followed";
    for (const std::string& shown : traces(in)) EXPECT_EQ(shown, "none");
    EXPECT_NE(Pane(in), nullptr);
  };
  follow(report, "authoring program");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();
  RemoveOpenReportFolder(Folder("Walk"));
  StartViewer(Folder("Walk"));
  ASSERT_NE(ActiveReport(), nullptr);
  EXPECT_NE(Links(ActiveReport()).DescribeById(link).find("Not Present"), std::string::npos);
  follow(ActiveReport(), "viewer");
}

// A link to another report: followed once it opens that report; followed again from the first
// report while the other is open, it brings the other in front; once the other's folder is gone,
// a click says so and leaves the first report as it was.
TEST_F(ViewsProbeTextAndLinksTest, ALinkToAnotherReportOpenOrGone) {
  StartAuthoringHere();
  VValdrinViewerDoc* run = NewReport("Run");
  ASSERT_NE(run, nullptr);
  Type("The run");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();

  StartAuthoringHere();
  VValdrinViewerDoc* walk = NewReport("Walk");
  ASSERT_NE(walk, nullptr);
  Type("Compare with the run.");
  TextControl(walk).SetSel(17, 20);
  prompts().expect_file_open().pick_file(Folder("Run") + "/Run.dat");
  ASSERT_TRUE(Command(VValdrinViewerDoc::kCommandLinkToOtherReport));
  ASSERT_NE(IdAt(walk, 18), 0u);
  ClickTextAt(walk, 18);
  run = ActiveReport();
  ASSERT_NE(run, walk);
  ASSERT_EQ(fs::path(run->GetReportFolder()).filename(), "Run");
  BringToFront(*walk);
  ClickTextAt(walk, 18);
  EXPECT_EQ(ActiveReport(), run) << "the open report in front";
  BringToFront(*walk);
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  StopProgram();

  // The other report's folder renamed by the person: the link says so, in either program.
  fs::rename(Folder("Run"), Folder("Run old"));
  for (int program = 0; program < 2; ++program) {
    SCOPED_TRACE(program == 0 ? "authoring program" : "viewer");
    if (program == 0) {
      StartAuthoringHere();
      walk = OpenReport(Folder("Walk"));
    } else {
      RemoveOpenReportFolder(Folder("Walk"));
      StartViewer(Folder("Walk"));
      walk = ActiveReport();
    }
    ASSERT_NE(walk, nullptr);
    prompts().expect_message_box().answer(plat::prompt::kAnswerOk);
    ClickTextAt(walk, 18);
    EXPECT_TRUE(prompts().verify());
    EXPECT_EQ(ActiveReport(), walk);
    EXPECT_EQ(Text(walk), "Compare with the run.");
    EXPECT_NE(IdAt(walk, 18), 0u);
    EXPECT_FALSE(fs::exists(Folder("Run"))) << "no report made in the link's place";
    StopProgram();
  }
}

}  // namespace
}  // namespace shell::test
