// "Export To Word..." of a report whose text holds a link of the whole pane layout: two graph
// panes of a trial's markers and a 3-D workspace pane. Every pane the link shows gives its picture
// at the size the report's settings give its kind, after the link's paragraph, in the order of the
// layout; a document missing pictures is never written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/office/Package.h"
#include "platform/office/XmlScan.h"
#include "platform/testkit/OfficeSuite.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/OfficeExportResources.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/VReportFrame.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/ReportAppFixture.h"
#include "shell/testing/TextPoints.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkPanedWnd.h"
#include "views/VHyperlinkRegister.h"
#include "views/VViewText.h"
#include "views/VVisualTarget.h"
#include "workspace/VViewWorkspace.h"

namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;
namespace xml = plat::office::xml;

VTreeNode* FolderOfType(VTreeNode* folder, uint32_t type) {
  if (folder->GetElementType() == type) return folder;
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VTreeNode* found = FolderOfType(folder->GetChild(i), type)) return found;
  }
  return nullptr;
}

// What the document's body holds, paragraph by paragraph: its text, "<picture WxH>" for a
// picture (its size in pixels) and "<page>" for a page break before it.
std::vector<std::string> Paragraphs(const plat::office::Package& package) {
  const std::string body = *package.find("word/document.xml");
  std::vector<std::string> paragraphs;
  size_t pos = 0;
  xml::Tag tag;
  while (xml::next_tag(body, pos, tag)) {
    if (tag.name == "w:p" && tag.kind == xml::Tag::Open) paragraphs.emplace_back();
    if (paragraphs.empty()) continue;
    if (tag.name == "w:pageBreakBefore") paragraphs.back() += "<page>";
    if (tag.local() == "extent") {
      // 9525 units a pixel at 100 percent.
      paragraphs.back() +=
          "<picture " + std::to_string(std::stol(*xml::attribute(tag.attrs, "cx")) / 9525) + "x" +
          std::to_string(std::stol(*xml::attribute(tag.attrs, "cy")) / 9525) + ">";
    }
    if (tag.name == "w:t" && tag.kind == xml::Tag::Open) {
      const size_t close = body.find("</w:t>", tag.end);
      paragraphs.back() +=
          xml::decode_text(std::string_view(body).substr(tag.end, close - tag.end));
    }
  }
  return paragraphs;
}

class LinkedPanesWordExportTest : public ReportAppFixture {
 protected:
  // A new report made with "New", which gives it its text pane.
  VValdrinViewerDoc* NewTextReport(const std::string& name) {
    VPreferences::Instance().report_root_directory = ReportsFolder();
    shell::testing::AnswerNewReport(prompts(), name);
    EXPECT_TRUE(Run(plat::fw::cmd::kFileNew));
    VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
    if (report && report->GetFrame()) ShowUpwards(report->GetFrame()->handle());
    return report;
  }

  bool Run(uint32_t command) {
    const bool done = Choose(command);
    plat::ui::pump_pending();
    return done;
  }

  template <class View>
  static int Count(VValdrinViewerDoc& report) {
    int count = 0;
    for (plat::fw::View* view : report.views()) count += dynamic_cast<View*>(view) ? 1 : 0;
    return count;
  }

  // The report's text, two graph panes of markers and a workspace pane of the markers, all
  // linked from the word "results" as one layout.
  VValdrinViewerDoc* LinkedReport() {
    VValdrinViewerDoc* report = NewTextReport("Walk");
    if (report == nullptr) return nullptr;
    VViewText* text = report->GetTextView();
    if (text == nullptr) return nullptr;
    text->InsertText("Gait report\nSee the results here.\nSigned");
    VTreeNode* trial = ImportTrial();
    VTreeNode* markers = trial ? FolderOfType(trial, element_type::kTrajectories) : nullptr;
    if (markers == nullptr || markers->GetDataCount() < 2) return nullptr;
    VPanedWndFrame* frame = report->GetFrame();
    EXPECT_TRUE(frame->VisualiseData(markers->GetData(0), VVisualTarget::kKindGraph));
    // A second graph pane beside the first, which the person has locked ("Lock View").
    for (plat::fw::View* view : report->views()) {
      if (auto* graph = dynamic_cast<VViewGraph*>(view)) graph->SetLocked(true);
    }
    plat::fw::View* second =
        frame->CreateView(*VVisualTarget::GetViewClassByKind(VVisualTarget::kKindGraph));
    EXPECT_TRUE(second != nullptr && frame->AddView(second));
    if (auto* target = dynamic_cast<VVisualTarget*>(second))
      target->DropAsEdit(markers->GetData(1));
    EXPECT_TRUE(frame->VisualiseData(markers, VVisualTarget::kKindWorkspace));
    plat::ui::pump_pending();
    EXPECT_EQ(Count<VViewGraph>(*report), 2);
    EXPECT_EQ(Count<VViewWorkspace>(*report), 1);

    // "Hyperlink" with "results" selected in the text: the whole layout as one link.
    EXPECT_TRUE(shell::testing::SelectWord(*text->GetRichEditCtrl2(), "results"));
    const size_t before = report->GetHyperlinkRegister()->GetTextList().size();
    Run(VValdrinViewerDoc::kCommandGlobalHyperlink);
    const auto& links = report->GetHyperlinkRegister()->GetTextList();
    if (links.size() != before + 1) return nullptr;
    link_ = dynamic_cast<VHyperlinkPanedWnd*>(links.back().get());
    return link_ != nullptr ? report : nullptr;
  }

  // "Export To Word..." with graph pictures of 200 by 100 and workspace pictures of 120 by 80
  // pixels, as bitmaps at full size.
  void ExpectSettings(const char* graph_width = "200", const char* graph_height = "100") {
    VPreferences::Instance().export_bitmaps_to_word = 1;
    app_->GetMainFrame()->query_state(VValdrinViewerDoc::kCmdExportToWord);
    prompts()
        .expect_dialog(ids::kDialogExportToWord)
        .drive([graph_width, graph_height](plat::dlg::DialogDriver& dialog) {
          dialog.set_text(ids::kWordGraphWidth, graph_width);
          dialog.set_text(ids::kWordGraphHeight, graph_height);
          dialog.set_text(ids::kWordGraphScale, "100");
          dialog.set_text(ids::kWordWorkspaceWidth, "120");
          dialog.set_text(ids::kWordWorkspaceHeight, "80");
          dialog.set_text(ids::kWordWorkspaceScale, "100");
        })
        .answer(plat::dlg::kIdOk);
  }

  VHyperlinkPanedWnd* link_ = nullptr;
};

TEST_F(LinkedPanesWordExportTest, EveryPaneOfALinkedLayoutGivesItsPicture) {
  VValdrinViewerDoc* report = LinkedReport();
  ASSERT_NE(report, nullptr);
  link_->SetCaption("Markers");
  const std::string path = report->GetReportFolder() + "/Walk.docx";
  ExpectSettings();
  prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(path);
  EXPECT_TRUE(Run(VValdrinViewerDoc::kCmdExportToWord));

  ASSERT_TRUE(fs::exists(path));
  const plat::office::Package package = plat::office::Package::read(path);
  // The text, then after the link's paragraph the pictures of the layout's panes in order, the
  // caption after the first; the text pane of the layout gives no picture.
  const std::vector<std::string> paragraphs = Paragraphs(package);
  std::vector<std::string> pictures;
  std::vector<std::string> texts;
  for (const std::string& paragraph : paragraphs)
    (paragraph.starts_with("<picture") ? pictures : texts).push_back(paragraph);
  std::sort(pictures.begin(), pictures.end());
  EXPECT_EQ(pictures, (std::vector<std::string>{"<picture 120x80>", "<picture 200x100>",
                                                "<picture 200x100>"}));
  ASSERT_GE(paragraphs.size(), 7u);
  EXPECT_EQ(paragraphs[0], "Gait report");
  EXPECT_EQ(paragraphs[1], "See the results here.");
  EXPECT_TRUE(paragraphs[2].starts_with("<picture")) << paragraphs[2];
  EXPECT_EQ(paragraphs.back(), "Signed");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Figure 1: Markers"), 1);

  // Each picture is a drawn pane, not a blank: more than one colour in it.
  int media = 0;
  for (const auto& part : package.parts()) {
    if (!part.name.starts_with("word/media/")) continue;
    ++media;
    const std::vector<uint8_t> bytes(part.data.begin(), part.data.end());
    auto picture = plat::gfx::decode_png(bytes);
    ASSERT_TRUE(picture) << part.name;
    const uint32_t corner = picture->pixel(0, 0) & 0xFFFFFF;
    int other = 0;
    for (int32_t y = 0; y < picture->height(); ++y) {
      for (int32_t x = 0; x < picture->width(); ++x)
        other += (picture->pixel(x, y) & 0xFFFFFF) != corner ? 1 : 0;
    }
    EXPECT_GT(other, 20) << part.name;
  }
  EXPECT_EQ(media, 3);
}

// Graph pictures 7.66 inches wide (735 pixels) on an A4 page with one-inch margins, whose text
// is 6.27 inches wide: each is made smaller to fit the text, keeping its shape; a smaller
// picture keeps its size. The office suite opens the document with the report's text in order.
TEST_F(LinkedPanesWordExportTest, PicturesWiderThanThePageFitItsText) {
  VValdrinViewerDoc* report = LinkedReport();
  ASSERT_NE(report, nullptr);
  const std::string path = report->GetReportFolder() + "/Walk.docx";
  ExpectSettings("735", "300");
  prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(path);
  EXPECT_TRUE(Run(VValdrinViewerDoc::kCmdExportToWord));
  ASSERT_TRUE(fs::exists(path));

  const plat::office::Package package = plat::office::Package::read(path);
  const std::string body = *package.find("word/document.xml");
  // The text's width from the page the document gives: its width less both margins.
  xml::Tag tag;
  size_t pos = 0;
  long page = 0;
  long margins = 0;
  std::vector<std::pair<long, long>> extents;
  while (xml::next_tag(body, pos, tag)) {
    if (tag.name == "w:pgSz") page = std::stol(*xml::attribute(tag.attrs, "w:w"));
    if (tag.name == "w:pgMar")
      margins = std::stol(*xml::attribute(tag.attrs, "w:left")) +
                std::stol(*xml::attribute(tag.attrs, "w:right"));
    if (tag.local() == "extent")
      extents.emplace_back(std::stol(*xml::attribute(tag.attrs, "cx")),
                           std::stol(*xml::attribute(tag.attrs, "cy")));
  }
  const long text_width = (page - margins) * 635;  // a twentieth of a point is 635 units
  EXPECT_NEAR(text_width / 914400.0, 6.27, 0.01);
  ASSERT_EQ(extents.size(), 3u);
  int fitted = 0;
  for (const auto& [cx, cy] : extents) {
    EXPECT_LE(cx, text_width);
    if (cy == 80 * 9525) {
      EXPECT_EQ(cx, 120 * 9525) << "the workspace picture keeps its size";
    } else {
      ++fitted;
      EXPECT_GE(cx, text_width - 1);
      EXPECT_NEAR(static_cast<double>(cx) / cy, 735.0 / 300.0, 0.01);
    }
  }
  EXPECT_EQ(fitted, 2);

  if (plat::testkit::office_suite_installed()) {
    const std::optional<std::string> text = plat::testkit::document_as_text(path);
    ASSERT_TRUE(text.has_value());
    const size_t title = text->find("Gait report");
    const size_t link = text->find("See the results here.");
    const size_t end = text->find("Signed");
    EXPECT_TRUE(title != std::string::npos && title < link && link < end &&
                end != std::string::npos)
        << *text;
  }
}

// An export writes a file and changes nothing in the report: a saved report stays unmodified,
// so closing it asks nothing, when the settings are taken as they are. Changed settings are the
// report's own (stored with it) and mark it modified.
TEST_F(LinkedPanesWordExportTest, ExportingLeavesASavedReportUnmodified) {
  VValdrinViewerDoc* report = LinkedReport();
  ASSERT_NE(report, nullptr);
  const std::string folder = report->GetReportFolder();
  const std::string path = folder + "/Walk.docx";
  ExpectSettings();
  prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(path);
  EXPECT_TRUE(Run(VValdrinViewerDoc::kCmdExportToWord));
  ASSERT_TRUE(Run(plat::fw::cmd::kFileSave));
  ASSERT_TRUE(Run(plat::fw::cmd::kFileClose));
  fs::remove(path);

  report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->GetModified(), 0);
  ASSERT_FALSE(report->IsTextModified());
  prompts().expect_dialog(ids::kDialogExportToWord).answer(plat::dlg::kIdOk);
  prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(path);
  EXPECT_TRUE(Run(VValdrinViewerDoc::kCmdExportToWord));
  ASSERT_TRUE(fs::exists(path));
  {
    // The link showed its panes for their pictures.
    const plat::office::Package package = plat::office::Package::read(path);
    int media = 0;
    for (const auto& part : package.parts()) media += part.name.starts_with("word/media/") ? 1 : 0;
    EXPECT_EQ(media, 3);
  }
  fs::remove(path);
  EXPECT_EQ(report->GetModified(), 0);
  EXPECT_FALSE(report->IsTextModified());

  // A changed setting is stored with the report.
  prompts()
      .expect_dialog(ids::kDialogExportToWord)
      .drive([](plat::dlg::DialogDriver& dialog) {
        EXPECT_TRUE(dialog.set_text(ids::kWordHeaderText, "Gait laboratory"));
      })
      .answer(plat::dlg::kIdOk);
  prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(path);
  EXPECT_TRUE(Run(VValdrinViewerDoc::kCmdExportToWord));
  EXPECT_NE(report->GetModified(), 0);
  ASSERT_TRUE(Run(plat::fw::cmd::kFileSave));
  fs::remove(path);

  // Closing the report exported with its settings as they were asks nothing (a question would
  // be a prompt nobody expects).
  prompts().expect_dialog(ids::kDialogExportToWord).answer(plat::dlg::kIdOk);
  prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(path);
  EXPECT_TRUE(Run(VValdrinViewerDoc::kCmdExportToWord));
  EXPECT_TRUE(Run(plat::fw::cmd::kFileClose));
  EXPECT_EQ(GetActiveFrameResource().GetActiveDocument(), nullptr);
}

}  // namespace
