// A graph pane linked from a report's text goes into the Word export as a picture of the pane,
// at the size the report's settings give graph panes; a script button waiting for a link takes
// the pane instead of a new link.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/VDataTimeSeries.h"
#include "datamodel/VTreeNode.h"
#include "derived/VDataFunctionGetComponent.h"
#include "drawing/VVisualGraphTrace.h"
#include "drawing/VVisualSelectionBar.h"
#include "fileio/VFileManager.h"
#include "graphview/VViewGraph.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/office/Package.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/Fixture.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Message.h"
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
#include "shell/testing/EndProgram.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/testing/TextPoints.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperBase.h"
#include "views/VHyperlink.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSource.h"
#include "views/VViewStreamServices.h"
#include "views/VViewText.h"
#include "views/VVisualTarget.h"

namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;

VDataTimeSeries* FindMarker(VTreeNode* folder) {
  for (int32_t i = 0; i < folder->GetDataCount(); ++i) {
    auto* series = dynamic_cast<VDataTimeSeries*>(folder->GetData(i));
    if (series && series->GetName(false).find("RFT1") != std::string::npos) return series;
  }
  for (int32_t i = 0; i < folder->GetChildCount(); ++i) {
    if (VDataTimeSeries* found = FindMarker(folder->GetChild(i))) return found;
  }
  return nullptr;
}

class GraphWordExportTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    time_ = std::make_unique<plat::ui::VirtualTime>(clock());
    saved_folder_ = fs::current_path();
    const std::string program = home().path() + "/program";
    fs::create_directories(program);
    fs::create_directories(home().path() + "/reports");
    fs::current_path(program);
    VPreferences::SetProgramFolder(program);
    // Two script buttons on the main frame.
    const std::vector<uint8_t> images =
        plat::gfx::encode_bmp(*plat::gfx::Bitmap::create_filled({64, 32}, 0xFFFFFF));
    std::ofstream(program + "/ValdrinScriptImages.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(images.data()),
               static_cast<std::streamsize>(images.size()));
    view_scope_ = std::make_unique<ScopedStreamServices>(view_services_);
    app_ = std::make_unique<VValdrinAuthorApp>();
    ASSERT_TRUE(app_->init_instance());
    VPreferences::Instance().automatically_normalize = 0;
  }
  void TearDown() override {
    shell::testing::EndProgram(app_);
    VPreferences::DeleteInstance();
    VPreferences::SetProgramFolder(std::string());
    fs::current_path(saved_folder_);
    time_.reset();
    view_scope_.reset();
    Fixture::TearDown();
  }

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

  // A graph pane of a marker of the C3D sample, made as the data bar's "Visualise" makes one.
  VViewGraph* ShowMarker(VValdrinViewerDoc& report) {
    VTreeNode* trial = app_->GetFileManager()->ImportFile(
        plat::testkit::test_data_path("c3d/Eb015pi.c3d"), {}, false);
    VDataTimeSeries* marker = trial ? FindMarker(trial) : nullptr;
    if (!marker) return nullptr;
    marker->SetFunction(std::make_unique<VDataFunctionGetComponent>(2).release());
    EXPECT_TRUE(report.GetFrame()->VisualiseData(marker, VVisualTarget::kKindGraph));
    std::vector<VViewGraph*> panes = Panes<VViewGraph>(report);
    return panes.empty() ? nullptr : panes.back();
  }

  // A link of the graph pane on the word of the text pane, made with "Create Hyperlink" of the
  // menu a right click on the pane opens; false when the report holds no new link.
  bool LinkOnWord(VValdrinViewerDoc& report, VViewText& text, VViewGraph& graph,
                  const std::string& word) {
    if (!shell::testing::SelectWord(*text.GetRichEditCtrl2(), word)) return false;
    const size_t before = report.GetHyperlinkRegister()->GetTextList().size();
    plat::ui::update_window(graph.handle());
    shell::testing::ChooseAt(input_, prompts(), graph.handle(),
                             plat::ui::client_rect(graph.handle()).center(),
                             VHyperlinkSource::kCommandCreateHyperlink);
    plat::ui::pump_pending();
    return report.GetHyperlinkRegister()->GetTextList().size() == before + 1;
  }

  // The command chosen from the main frame's menu bar with the person's mouse, and what it
  // brings handled; false when no menu of the bar holds it.
  bool Choose(uint32_t id, std::source_location where = std::source_location::current()) {
    const bool chosen = shell::testing::ChooseFromMenuBar(
        input_, prompts(), app_->GetMainFrame()->handle(), id, where);
    plat::ui::pump_pending();
    return chosen;
  }

  VViewStreamServices view_services_;
  std::unique_ptr<ScopedStreamServices> view_scope_;
  std::unique_ptr<plat::ui::VirtualTime> time_;
  std::unique_ptr<VValdrinAuthorApp> app_;
  fs::path saved_folder_;
  // The person's mouse and keys, through the program's own look at each message.
  plat::testkit::DesktopInput input_{
      clock(), [this](plat::ui::Message& m) { return app_ && app_->pre_translate_message(m); }};
};

TEST_F(GraphWordExportTest, ALinkedGraphPaneGoesIntoTheDocumentAsAPictureOfThePane) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  std::vector<VViewText*> texts = Panes<VViewText>(*report);
  ASSERT_EQ(texts.size(), 1u);
  VViewText& text = *texts.front();
  text.InsertText("Gait report\nThe knee flexes early.");
  VViewGraph* graph = ShowMarker(*report);
  ASSERT_NE(graph, nullptr);
  ASSERT_NE(graph->GetRoot(), nullptr);

  ASSERT_TRUE(LinkOnWord(*report, text, *graph, "knee"));

  // Graph pictures 300 by 200 pixels, as bitmaps.
  VPreferences::Instance().export_bitmaps_to_word = 1;
  const std::string path = report->GetReportFolder() + "/Walk.docx";
  prompts()
      .expect_dialog(ids::kDialogExportToWord)
      .drive([](plat::dlg::DialogDriver& dialog) {
        dialog.set_text(ids::kWordGraphWidth, "300");
        dialog.set_text(ids::kWordGraphHeight, "200");
        dialog.set_text(ids::kWordGraphScale, "100");
      })
      .answer(plat::dlg::kIdOk);
  prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(path);
  EXPECT_TRUE(Choose(VValdrinViewerDoc::kCmdExportToWord));
  EXPECT_EQ(report->GetExportSettings().graph_width, 300);

  ASSERT_TRUE(fs::exists(path));
  plat::office::Package package = plat::office::Package::read(path);
  int pictures = 0;
  for (const auto& part : package.parts()) {
    if (!part.name.starts_with("word/media/")) continue;
    ++pictures;
    const std::vector<uint8_t> bytes(part.data.begin(), part.data.end());
    auto picture = plat::gfx::decode_png(bytes);
    ASSERT_TRUE(picture) << part.name;
    EXPECT_EQ(picture->width(), 300);
    EXPECT_EQ(picture->height(), 200);
    // The pane's background and a curve of the trace's colour are both there.
    const uint32_t background = graph->GetBackgroundColour();
    int plain = 0;
    int other = 0;
    for (int32_t y = 0; y < picture->height(); ++y) {
      for (int32_t x = 0; x < picture->width(); ++x) {
        if ((picture->pixel(x, y) & 0xFFFFFF) == background) {
          ++plain;
        } else {
          ++other;
        }
      }
    }
    EXPECT_GT(plain, 300 * 200 / 2);
    EXPECT_GT(other, 200);
  }
  EXPECT_EQ(pictures, 1);
}

// The graph pane's size that "Export Report to Word" shows is the size of the picture the
// document gets, also as a recorded picture (the default), whose frame is kept in hundredths of a
// millimetre: 849 by 848 pixels stay 849 by 848.
TEST_F(GraphWordExportTest, TheGraphPictureHasTheSizeTheExportDialogShows) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  std::vector<VViewText*> texts = Panes<VViewText>(*report);
  ASSERT_EQ(texts.size(), 1u);
  texts.front()->InsertText("Gait report\nThe knee flexes early.");
  VViewGraph* graph = ShowMarker(*report);
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(LinkOnWord(*report, *texts.front(), *graph, "knee"));

  VPreferences::Instance().export_bitmaps_to_word = 0;
  std::string shown_width;
  std::string shown_height;
  const std::string path = report->GetReportFolder() + "/Walk.docx";
  prompts()
      .expect_dialog(ids::kDialogExportToWord)
      .drive([&](plat::dlg::DialogDriver& dialog) {
        dialog.set_text(ids::kWordGraphWidth, "849");
        dialog.set_text(ids::kWordGraphHeight, "848");
        dialog.set_text(ids::kWordGraphScale, "100");
        shown_width = dialog.text(ids::kWordGraphWidth);
        shown_height = dialog.text(ids::kWordGraphHeight);
      })
      .answer(plat::dlg::kIdOk);
  prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(path);
  EXPECT_TRUE(Choose(VValdrinViewerDoc::kCmdExportToWord));
  ASSERT_EQ(shown_width, "849");
  ASSERT_EQ(shown_height, "848");

  ASSERT_TRUE(fs::exists(path));
  plat::office::Package package = plat::office::Package::read(path);
  std::vector<std::pair<int32_t, int32_t>> sizes;
  std::string body;
  for (const auto& part : package.parts()) {
    if (part.name == "word/document.xml") body.assign(part.data.begin(), part.data.end());
    if (!part.name.starts_with("word/media/")) continue;
    auto picture = plat::gfx::decode_png(std::vector<uint8_t>(part.data.begin(), part.data.end()));
    ASSERT_TRUE(picture) << part.name;
    sizes.emplace_back(picture->width(), picture->height());
  }
  EXPECT_EQ(sizes, (std::vector<std::pair<int32_t, int32_t>>{{849, 848}}));
  // Made smaller to fit the page, the picture keeps its shape in the document.
  const std::regex extent("<wp:extent cx=\"([0-9]+)\" cy=\"([0-9]+)\"");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(body, found, extent)) << body;
  const double cx = std::stod(found[1].str());
  const double cy = std::stod(found[2].str());
  EXPECT_NEAR(cx / cy, 849.0 / 848.0, 1e-5);
}

TEST_F(GraphWordExportTest, AnArmedScriptButtonTakesTheGraphPaneInsteadOfANewLink) {
  VValdrinViewerDoc* report = NewReport("Walk");
  ASSERT_NE(report, nullptr);
  VViewGraph* graph = ShowMarker(*report);
  ASSERT_NE(graph, nullptr);
  VMainFrame& main = *app_->GetMainFrame();
  ASSERT_GT(main.GetScriptCount(), 0);
  main.RunScript(0);
  ASSERT_EQ(main.GetArmedScript(), 0);
  const size_t before = report->GetHyperlinkRegister()->GetTextList().size();
  prompts()
      .expect_dialog(152)
      .set_field(std::to_string(ids::kEnterTextEditControl), "Knee")
      .answer(1);
  EXPECT_EQ(graph->CreateHyperlink(), nullptr);
  EXPECT_EQ(main.GetArmedScript(), -1);
  EXPECT_NE(main.GetScriptLink(0), nullptr);
  EXPECT_EQ(main.GetScriptTitle(0), "Knee");
  EXPECT_EQ(report->GetHyperlinkRegister()->GetTextList().size(), before);
}

}  // namespace
