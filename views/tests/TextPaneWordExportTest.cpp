// "Export To Word..." in the running authoring program: a report whose text links two movie
// panes exports its text and a picture of each pane (the frame of the report's time) into a Word
// document, each picture where its link says, with its caption; the settings dialog's scale box
// switches the scale factors; the person's selection in the text is theirs again before anything
// is asked; a report without a text pane cannot export.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/VDataMovie.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/media/MoviePlayer.h"
#include "platform/office/Package.h"
#include "platform/office/XmlScan.h"
#include "platform/prompt/Provider.h"
#include "platform/testkit/MovieClip.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/VirtualTime.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/OfficeExportResources.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/MoviePane.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/ReportAppFixture.h"
#include "shell/testing/TextPoints.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperBase.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSource.h"
#include "views/VViewStreamServices.h"
#include "views/VViewText.h"
#include "views/VViewVideo.h"
#include "views/tests/MovieTestSupport.h"

namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;
namespace xml = plat::office::xml;

class TextPaneWordExportTest : public ReportAppFixture {
 protected:
  // A new report made with "New", which gives it its text pane.
  VValdrinViewerDoc* NewReport(const std::string& name) {
    VPreferences::Instance().report_root_directory = home().path() + "/reports";
    shell::testing::AnswerNewReport(prompts(), name);
    EXPECT_TRUE(Choose(plat::fw::cmd::kFileNew));
    VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
    if (report && report->GetFrame()) {
      for (plat::Handle window = report->GetFrame()->handle(); window != plat::kNullHandle;
           window = plat::ui::parent_of(window)) {
        plat::ui::show_window(window, plat::ui::sw::kShow);
      }
    }
    return report;
  }

  template <class View>
  static std::vector<View*> Panes(VValdrinViewerDoc& report) {
    std::vector<View*> panes;
    for (plat::fw::View* view : report.views()) {
      if (auto* pane = dynamic_cast<View*>(view)) panes.push_back(pane);
    }
    return panes;
  }

  // A movie pane of a clip written beside the report, shown as a person shows it.
  VViewVideo* ShowClip(VValdrinViewerDoc& report, const std::string& name) {
    const std::string clip = report.GetReportFolder() + "/" + name;
    plat::testkit::ClipSpec format;
    format.width = 80;
    format.height = 40;
    format.codec = "mjpeg";
    EXPECT_TRUE(plat::testkit::write_movie_clip(clip, format));
    // Data > Import File, then "Show" on the movie's row of the data bar.
    if (movietest::ImportAndShowMovie(Input(), prompts(), *app_, report, clip) == nullptr)
      return nullptr;
    std::vector<VViewVideo*> panes = Panes<VViewVideo>(report);
    if (panes.empty()) return nullptr;
    VViewVideo* pane = panes.back();
    shell::testing::SettleMoviePane(*pane);
    return pane;
  }

  // Anchors a link of the pane on the text's first `word`, as the person does: select the
  // word, then "Create Hyperlink" of the menu a right click on the pane opens.
  VHyperBase* Link(VValdrinViewerDoc& report, VViewText& text, VViewVideo& pane,
                   const std::string& word) {
    EXPECT_TRUE(shell::testing::SelectWord(*text.GetRichEditCtrl2(), word)) << word;
    const size_t before = report.GetHyperlinkRegister()->GetTextList().size();
    shell::testing::ChooseAt(Input(), prompts(), pane.handle(), {10, 10},
                             VHyperlinkSource::kCommandCreateHyperlink);
    plat::ui::pump_pending();
    const auto& list = report.GetHyperlinkRegister()->GetTextList();
    return list.size() == before + 1 ? list.back().get() : nullptr;
  }

  // The command chosen from the menu bar with the mouse.
  bool Run(uint32_t command) { return Choose(command); }
};

// Answers through the test's scripted prompts, and looks first at what the person sees while
// each question is asked.
class WatchingPrompts : public plat::prompt::Provider {
 public:
  WatchingPrompts(plat::prompt::Provider& answers, std::function<void()> look)
      : answers_(answers), look_(std::move(look)) {}
  int message_box(const plat::prompt::MessageBoxRequest& request) override {
    look_();
    return answers_.message_box(request);
  }
  plat::prompt::FileAnswer choose_file(const plat::prompt::FileRequest& request) override {
    look_();
    return answers_.choose_file(request);
  }
  std::optional<std::string> choose_folder(const plat::prompt::FolderRequest& request) override {
    return answers_.choose_folder(request);
  }
  std::optional<plat::Color> choose_color(const plat::prompt::ColorRequest& request) override {
    return answers_.choose_color(request);
  }
  std::optional<plat::prompt::FontChoice> choose_font(
      const plat::prompt::FontRequest& request) override {
    return answers_.choose_font(request);
  }
  uint32_t track_popup_menu(const plat::prompt::PopupMenuRequest& request) override {
    return answers_.track_popup_menu(request);
  }
  int run_dialog(const plat::prompt::DialogRequest& request) override {
    return answers_.run_dialog(request);
  }

 private:
  plat::prompt::Provider& answers_;
  std::function<void()> look_;
};

TEST_F(TextPaneWordExportTest, TheTextAndThePicturesOfTwoLinkedPanesGoIntoADocument) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  std::vector<VViewText*> texts = Panes<VViewText>(*report);
  ASSERT_EQ(texts.size(), 1u);
  VViewText& text = *texts.front();
  text.InsertText("Gait report\nThe knee flexes early: [KNEE]\nThe hip extends late.");

  // A link of the side camera's pane on "knee", then of the front camera's on "hip".
  VViewVideo* side = ShowClip(*report, "Side.avi");
  ASSERT_NE(side, nullptr);
  auto* knee = dynamic_cast<VHyperlink*>(Link(*report, text, *side, "knee"));
  VViewVideo* front = ShowClip(*report, "Front.avi");
  ASSERT_NE(front, nullptr);
  auto* hip = dynamic_cast<VHyperlink*>(Link(*report, text, *front, "hip"));
  ASSERT_NE(knee, nullptr);
  ASSERT_NE(hip, nullptr);
  knee->SetExportLocation("[KNEE]");
  knee->SetCaption("Knee in the sagittal plane");
  hip->SetCaption("Hip");
  hip->SetPageBreakBefore(true);

  // The settings: the sizes start from the text pane's; unticking the scale box greys the scale
  // factors. Movie pictures 60 pixels wide, at 50 percent.
  const std::string path = report->GetReportFolder() + "/Walk.docx";
  app_->GetMainFrame()->query_state(VValdrinViewerDoc::kCmdExportToWord);
  prompts()
      .expect_dialog(ids::kDialogExportToWord)
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.is_enabled(ids::kWordMovieScale));
        dialog.click(ids::kWordScaleBitmaps);
        EXPECT_FALSE(dialog.is_enabled(ids::kWordMovieScale));
        EXPECT_FALSE(dialog.is_enabled(ids::kWordScaleHeading));
        dialog.click(ids::kWordScaleBitmaps);
        EXPECT_TRUE(dialog.is_enabled(ids::kWordMovieScale));
        EXPECT_NE(dialog.text(ids::kWordThumbnailWidth), "-1");
        dialog.set_text(ids::kWordMovieWidth, "60");
        dialog.set_text(ids::kWordMovieHeight, "60");
        dialog.set_text(ids::kWordMovieScale, "50");
        dialog.set_text(ids::kWordHeaderText, "Gait laboratory");
      })
      .answer(plat::dlg::kIdOk);
  prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(path);
  EXPECT_TRUE(Run(VValdrinViewerDoc::kCmdExportToWord));
  EXPECT_EQ(report->GetExportSettings().movie_width, 60);
  EXPECT_EQ(report->GetExportSettings().header_text, "Gait laboratory");
  EXPECT_NE(report->GetModified(), 0);

  ASSERT_TRUE(fs::exists(path));
  plat::office::Package package = plat::office::Package::read(path);
  const std::string body = *package.find("word/document.xml");
  // The text, the knee's picture in place of its keyword, the hip's after its paragraph (which
  // starts a new page, the link's text being kept), each with its caption.
  std::vector<std::string> paragraphs;
  size_t pos = 0;
  xml::Tag tag;
  while (xml::next_tag(body, pos, tag)) {
    if (tag.name == "w:p" && tag.kind == xml::Tag::Open) paragraphs.emplace_back();
    if (tag.name == "w:pageBreakBefore") paragraphs.back() += "<page>";
    if (tag.name == "w:drawing" && tag.kind == xml::Tag::Open) paragraphs.back() += "<picture>";
    if (tag.name == "w:t" && tag.kind == xml::Tag::Open) {
      const size_t close = body.find("</w:t>", tag.end);
      paragraphs.back() +=
          xml::decode_text(std::string_view(body).substr(tag.end, close - tag.end));
    }
  }
  EXPECT_EQ(paragraphs, (std::vector<std::string>{
                            "Gait report", "The knee flexes early: ", "<picture>",
                            "Figure 1: Knee in the sagittal plane", "<page>The hip extends late.",
                            "<picture>", "Figure 2: Hip"}));

  // Two pictures, each a frame of its clip, 60 by 30 pixels (the movie's shape) at half size.
  std::vector<std::string> extents;
  pos = 0;
  while (xml::next_tag(body, pos, tag)) {
    if (tag.local() == "extent")
      extents.push_back(*xml::attribute(tag.attrs, "cx") + "x" + *xml::attribute(tag.attrs, "cy"));
  }
  EXPECT_EQ(extents, (std::vector<std::string>{"285750x142875", "285750x142875"}));
  int pictures = 0;
  for (const auto& part : package.parts()) {
    if (!part.name.starts_with("word/media/")) continue;
    ++pictures;
    const std::vector<uint8_t> bytes(part.data.begin(), part.data.end());
    auto picture = plat::gfx::decode_png(bytes);
    ASSERT_TRUE(picture) << part.name;
    EXPECT_EQ(picture->width(), 60);
    EXPECT_EQ(picture->height(), 30);
    EXPECT_EQ(plat::testkit::clip_frame_number(*picture), 0);
  }
  EXPECT_EQ(pictures, 2);
  EXPECT_NE(package.find("word/header1.xml")->find(">Gait laboratory<"), std::string::npos);
}

TEST_F(TextPaneWordExportTest, ThePersonsSelectionIsBackBeforeAnythingIsAsked) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  std::vector<VViewText*> texts = Panes<VViewText>(*report);
  ASSERT_EQ(texts.size(), 1u);
  VViewText& text = *texts.front();
  text.InsertText("Gait report\nThe knee flexes early.\nThe hip extends late.");
  VViewVideo* side = ShowClip(*report, "Side.avi");
  ASSERT_NE(side, nullptr);
  auto* hip = dynamic_cast<VHyperlink*>(Link(*report, text, *side, "hip"));
  ASSERT_NE(hip, nullptr);
  // A place the document lacks: the export says so while it runs.
  hip->SetExportLocation("[HIP]");

  // The person selects "knee" with the keyboard in the text pane.
  const plat::Handle control = text.GetRichEditCtrl2()->handle();
  Input().click(control, {5, 5});
  Input().chord(plat::ui::vk::kControl, plat::ui::vk::kHome);
  Input().key(plat::ui::vk::kDown);
  for (int i = 0; i < 4; ++i) Input().key(plat::ui::vk::kRight);
  for (int i = 0; i < 4; ++i) Input().chord(plat::ui::vk::kShift, plat::ui::vk::kRight);
  ASSERT_EQ(text.GetRichEditCtrl2()->GetSelText(), "knee");
  const plat::richtext::CharRange chosen = text.GetRichEditCtrl2()->GetSel();
  plat::ui::update_window(control);
  const std::shared_ptr<plat::gfx::Bitmap> before = plat::ui::window_surface(control)->clone();

  // What the pane shows while the person is asked something: each question's look.
  std::vector<std::string> seen;
  WatchingPrompts watching(prompts(), [&] {
    plat::ui::update_window(control);
    const plat::richtext::CharRange shown = text.GetRichEditCtrl2()->GetSel();
    const bool same = plat::ui::window_surface(control)->same_pixels(*before);
    seen.push_back(std::to_string(shown.min) + ".." + std::to_string(shown.max) +
                   (same ? " as left" : " changed"));
  });
  plat::prompt::ScopedProvider scoped(watching);
  // The report's text names a place the document lacks too.
  prompts()
      .expect_dialog(ids::kDialogExportToWord)
      .drive(
          [](plat::dlg::DialogDriver& dialog) { dialog.set_text(ids::kWordTextKeyword, "[TEXT]"); })
      .answer(plat::dlg::kIdOk);
  prompts().expect_message_box().answer(plat::prompt::kAnswerOk);
  prompts().expect_message_box().answer(plat::prompt::kAnswerOk);
  const std::string path = report->GetReportFolder() + "/Walk.docx";
  prompts().expect_file_save().pick_file(path);
  EXPECT_TRUE(Run(VValdrinViewerDoc::kCmdExportToWord));
  ASSERT_TRUE(fs::exists(path));

  const std::string left = std::to_string(chosen.min) + ".." + std::to_string(chosen.max);
  EXPECT_EQ(seen, (std::vector<std::string>(3, left + " as left")));
  EXPECT_EQ(text.GetRichEditCtrl2()->GetSelText(), "knee");
  plat::ui::update_window(control);
  EXPECT_TRUE(plat::ui::window_surface(control)->same_pixels(*before));
}

TEST_F(TextPaneWordExportTest, EachExportWritesTheReportAsItIsThen) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  std::vector<VViewText*> texts = Panes<VViewText>(*report);
  ASSERT_EQ(texts.size(), 1u);
  VViewText& text = *texts.front();
  text.InsertText("The knee flexes erly.");
  const std::string first = report->GetReportFolder() + "/First.docx";
  prompts().expect_dialog(ids::kDialogExportToWord).answer(plat::dlg::kIdOk);
  prompts().expect_file_save().pick_file(first);
  EXPECT_TRUE(Run(VValdrinViewerDoc::kCmdExportToWord));

  // The person mends the text and exports again, over the same file and into a new one.
  const plat::Handle control = text.GetRichEditCtrl2()->handle();
  Input().click(control, {5, 5});
  Input().chord(plat::ui::vk::kControl, plat::ui::vk::kHome);
  for (int i = 0; i < 17; ++i) Input().key(plat::ui::vk::kRight);
  Input().type("a");
  ASSERT_EQ(plat::ui::window_text(control), "The knee flexes early.");
  const std::string second = report->GetReportFolder() + "/Second.docx";
  for (const std::string& path : {first, second}) {
    prompts().expect_dialog(ids::kDialogExportToWord).answer(plat::dlg::kIdOk);
    prompts().expect_file_save().pick_file(path);
    if (path == first)
      prompts().expect_message_box().with_text(path).answer(plat::prompt::kAnswerYes);
    EXPECT_TRUE(Run(VValdrinViewerDoc::kCmdExportToWord));
  }

  // Each file holds the text as it was when it was written, once.
  for (const std::string& path : {first, second}) {
    const std::string body = *plat::office::Package::read(path).find("word/document.xml");
    std::string shown;
    size_t pos = 0;
    xml::Tag tag;
    while (xml::next_tag(body, pos, tag)) {
      if (tag.name == "w:p" && tag.kind == xml::Tag::Open && !shown.empty()) shown += "|";
      if (tag.name == "w:t" && tag.kind == xml::Tag::Open) {
        const size_t close = body.find("</w:t>", tag.end);
        shown += xml::decode_text(std::string_view(body).substr(tag.end, close - tag.end));
      }
    }
    EXPECT_EQ(shown, "The knee flexes early.") << path;
  }
}

TEST_F(TextPaneWordExportTest, WhatThePersonCutIsStillThereToPasteAfterAnExport) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  std::vector<VViewText*> texts = Panes<VViewText>(*report);
  ASSERT_EQ(texts.size(), 1u);
  VViewText& text = *texts.front();
  text.InsertText("Gait report\nThe hip extends late.");
  VViewVideo* side = ShowClip(*report, "Side.avi");
  ASSERT_NE(side, nullptr);
  ASSERT_NE(Link(*report, text, *side, "hip"), nullptr);
  ASSERT_EQ(report->GetHyperlinkRegister()->GetTextList().size(), 1u);

  // The person cuts the second line, link and all, from the Edit menu.
  const plat::Handle control = text.GetRichEditCtrl2()->handle();
  Input().click(control, {5, 5});
  Input().chord(plat::ui::vk::kControl, plat::ui::vk::kEnd);
  Input().chord(plat::ui::vk::kShift, plat::ui::vk::kHome);
  EXPECT_TRUE(Run(VViewText::kCommandCut));
  ASSERT_EQ(plat::ui::window_text(control), "Gait report\r");
  EXPECT_TRUE(report->GetHyperlinkRegister()->GetTextList().empty());

  // An export in between.
  prompts().expect_dialog(ids::kDialogExportToWord).answer(plat::dlg::kIdOk);
  prompts().expect_file_save().pick_file(report->GetReportFolder() + "/Walk.docx");
  EXPECT_TRUE(Run(VValdrinViewerDoc::kCmdExportToWord));

  // Pasted at the top, the line comes back with its link.
  Input().click(control, {5, 5});
  Input().chord(plat::ui::vk::kControl, plat::ui::vk::kHome);
  EXPECT_TRUE(Run(VViewText::kCommandPaste));
  EXPECT_EQ(plat::ui::window_text(control), "The hip extends late.Gait report\r");
  EXPECT_EQ(report->GetHyperlinkRegister()->GetTextList().size(), 1u);
}

TEST_F(TextPaneWordExportTest, AReportWithoutATextPaneCannotExport) {
  VValdrinViewerDoc* report = NewReport("Bare");
  ASSERT_NE(report, nullptr);
  for (VViewText* text : Panes<VViewText>(*report)) report->remove_view(text);
  prompts().expect_message_box(ids::kWordNeedsTextView).answer(plat::prompt::kAnswerOk);
  report->OnExportToWord();
}

}  // namespace
