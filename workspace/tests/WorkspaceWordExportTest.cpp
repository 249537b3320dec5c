// "Export To Word..." of a report whose text links the 3-D pane that shows a walking subject: the
// public CGM 2.4 walk imported with its marker set beside it, its model file loaded, the skeleton
// and the markers shown in a workspace pane, the report's clock stopped within the walk. Whether
// the link shows the whole pane layout or the pane alone, the document holds the report's text
// once and the pane's picture as the pane shows it at the report's time: its segments and markers
// at their places in their own colours (the pane's "Copy to Clipboard" is the person's picture of
// it), on the export background, white for a page, beside which every point that would fade into
// it is rimmed. The document is read from the file and through the office suite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "datamodel/VDouble.h"
#include "platform/base/Color.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/office/Package.h"
#include "platform/office/XmlScan.h"
#include "platform/testkit/MenuChoice.h"
#include "platform/testkit/OfficeSuite.h"
#include "platform/testkit/TempDir.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MessageQueue.h"
#include "resources/OfficeExportResources.h"
#include "resources/strings/SubjectModelStrings.h"
#include "shell/testing/TextPoints.h"
#include "views/CRichEditCtrl2.h"
#include "views/VHyperlinkSource.h"
#include "views/VViewText.h"
#include "workspace/tests/WorkspaceReportFixture.h"

namespace {

using namespace workspace_testing;
namespace ids = resources::ids;
namespace et = element_type;
namespace xml = plat::office::xml;

using Image = std::shared_ptr<plat::gfx::Bitmap>;

int32_t Lightness(plat::Color c) {
  return (299 * plat::red_of(c) + 587 * plat::green_of(c) + 114 * plat::blue_of(c)) / 1000;
}

// A segment's colour: green well above red and blue, as the model's boxes are drawn.
bool IsSegmentColour(plat::Color c) {
  return plat::green_of(c) > plat::red_of(c) + 40 && plat::green_of(c) > plat::blue_of(c) + 40;
}

// A marker's colour: the white of a marker, shaded grey by the lights.
bool IsMarkerColour(plat::Color c) {
  return plat::red_of(c) == plat::green_of(c) && plat::green_of(c) == plat::blue_of(c) &&
         plat::red_of(c) > 0x40;
}

// The texts of the document's body, one a paragraph.
std::vector<std::string> Paragraphs(const plat::office::Package& package) {
  const std::string body = *package.find("word/document.xml");
  std::vector<std::string> paragraphs;
  size_t pos = 0;
  xml::Tag tag;
  while (xml::next_tag(body, pos, tag)) {
    if (tag.name == "w:p" && tag.kind == xml::Tag::Open) paragraphs.emplace_back();
    if (paragraphs.empty() || tag.name != "w:t" || tag.kind != xml::Tag::Open) continue;
    const size_t close = body.find("</w:t>", tag.end);
    paragraphs.back() += xml::decode_text(std::string_view(body).substr(tag.end, close - tag.end));
  }
  return paragraphs;
}

// The pictures a package holds below `folder`, decoded.
std::vector<Image> PicturesIn(const plat::office::Package& package, const std::string& folder) {
  std::vector<Image> pictures;
  for (const auto& part : package.parts()) {
    if (!part.name.starts_with(folder)) continue;
    const std::vector<uint8_t> bytes(part.data.begin(), part.data.end());
    if (Image picture = plat::gfx::decode_png(bytes)) pictures.push_back(picture);
  }
  return pictures;
}

size_t Occurrences(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

// The document as the office suite saves it in its own format: the package it writes, or
// nullopt when it could not read the document.
std::optional<plat::office::Package> AsOfficeSuiteSavesIt(const std::string& document) {
  plat::testkit::TempDir out("word-export");
  const std::string command =
      "soffice --headless --norestore --nolockcheck '-env:UserInstallation=file://" +
      out.file("profile") + "' --convert-to odt --outdir '" + out.file("out") + "' '" + document +
      "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  const std::string converted = out.file("out/" + fs::path(document).stem().string() + ".odt");
  if (!fs::exists(converted)) return std::nullopt;
  return plat::office::Package::read(converted);
}

// Whether the link shows the whole pane layout (else the workspace pane alone).
class WorkspaceWordExportTest : public WorkspaceReportFixture,
                                public testing::WithParamInterface<bool> {
 protected:
  // The report "Walk": its text, the walk with its model, the skeleton and the markers in a
  // workspace pane, the clock stopped at 40 percent of the walk; saved, so that its text is the
  // report's own file.
  VValdrinViewerDoc* WalkReport() {
    const std::string trials = home().path() + "/trials";
    fs::create_directories(trials);
    fs::copy_file(plat::testkit::test_data_path("c3d/CGM24_Walking01.c3d"),
                  trials + "/CGM24_Walking01.c3d");
    for (const char* name : {"pyCGM2-LowerLimb_CGM24.mkr", "cgm24.qsk"}) {
      fs::copy_file(plat::testkit::test_data_path(std::string("model/cgm24/") + name),
                    trials + "/" + name);
    }
    VValdrinViewerDoc* report = NewReportFromMenu("Walk");
    if (report == nullptr || report->GetTextView() == nullptr) return nullptr;
    ShowUpwards(report->GetFrame()->handle());
    report->GetTextView()->InsertText("Gait report\nSee the walk here.\nSigned");
    VTreeNode* trial = ImportTrialAt(trials + "/CGM24_Walking01.c3d");
    VTreeNode* subject = trial != nullptr ? trial->FindNodeOfType(et::kSubjectData) : nullptr;
    if (subject == nullptr || !ClickFolder(subject)) return nullptr;
    // File > Load Subject Model: the model file, not scaled.
    prompts().expect_file_open().pick_file(trials + "/cgm24.qsk");
    for (const auto type : {et::kSkeleton, et::kMuscleSet}) {
      if (subject->FindNodeOfType(type) != nullptr)
        prompts().expect_message_box(ids::kModelReplaceFolder).answer(plat::prompt::kAnswerYes);
    }
    prompts().expect_message_box(ids::kModelScaleQuestion).answer(plat::prompt::kAnswerNo);
    if (!Choose(VFileManager::kCommandLoadSubjectModel) || !prompts().verify()) return nullptr;
    pane_ = ShowObjects(*report, subject->FindNodeOfType(et::kSkeleton));
    if (pane_ == nullptr ||
        ShowObjects(*report, FindFolderOfType(trial, et::kTrajectories)) != pane_)
      return nullptr;
    VValdrinTimeManager* clock = report->GetTimeManager();
    clock->Stop();
    const double start = clock->GetStartTime().AsDouble();
    const double end = clock->GetEndTime().AsDouble();
    if (!clock->SetTime(VDouble(start + (end - start) * 0.4, clock->GetStartTime().GetUnit())))
      return nullptr;
    if (!Choose(plat::fw::cmd::kFileSave)) return nullptr;
    return report;
  }

  // The word "walk" of the text linked: to the whole layout with the report's "Hyperlink"
  // command, or to the pane alone with "Create Hyperlink" of the menu a right click on it opens.
  bool LinkTheWalk(VValdrinViewerDoc& report, bool whole_layout) {
    VViewText& text = *report.GetTextView();
    if (!shell::testing::SelectWord(*text.GetRichEditCtrl2(), "walk")) return false;
    const size_t before = report.GetHyperlinkRegister()->GetTextList().size();
    if (whole_layout) {
      Choose(VValdrinViewerDoc::kCommandGlobalHyperlink);
    } else {
      plat::testkit::ChooseAt(Input(), prompts(), pane_->handle(), EmptySpot(),
                              VHyperlinkSource::kCommandCreateHyperlink);
    }
    plat::ui::pump_pending();
    return report.GetHyperlinkRegister()->GetTextList().size() == before + 1;
  }

  // "Export To Word..." with workspace pictures at the pane's own size and scale, saved under the
  // name in the report's folder; its path.
  std::string ExportToWord(VValdrinViewerDoc& report, const std::string& name) {
    const std::string width = std::to_string(pane_->client_rect().width());
    const std::string height = std::to_string(pane_->client_rect().height());
    VPreferences::Instance().export_bitmaps_to_word = 1;
    prompts()
        .expect_dialog(ids::kDialogExportToWord)
        .drive([&](plat::dlg::DialogDriver& dialog) {
          EXPECT_TRUE(dialog.set_text(ids::kWordWorkspaceWidth, width));
          EXPECT_TRUE(dialog.set_text(ids::kWordWorkspaceHeight, height));
          EXPECT_TRUE(dialog.set_text(ids::kWordWorkspaceScale, "100"));
        })
        .answer(plat::dlg::kIdOk);
    const std::string path = report.GetReportFolder() + "/" + name;
    prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(path);
    EXPECT_TRUE(Choose(VValdrinViewerDoc::kCmdExportToWord));
    plat::ui::pump_pending();
    return path;
  }

  // The pane's picture as "Copy to Clipboard" of the menu a right click on it opens gives it.
  Image CopyToClipboard() {
    plat::testkit::ChooseAt(Input(), prompts(), pane_->handle(), EmptySpot(),
                            VViewWorkspace::kCommandCopy);
    Image copied;
    if (plat::ui::open_clipboard(pane_->handle())) {
      plat::ui::ClipboardData data = plat::ui::get_clipboard_data(plat::ui::cf::kBitmap);
      if (auto* bitmap = std::get_if<Image>(&data)) copied = *bitmap;
      plat::ui::close_clipboard();
    }
    return copied;
  }

  VViewWorkspace* pane_ = nullptr;
};

TEST_P(WorkspaceWordExportTest, TheDocumentShowsTheWalkAsThePaneDoesAndTheTextOnce) {
  const bool whole_layout = GetParam();
  VValdrinViewerDoc* report = WalkReport();
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(LinkTheWalk(*report, whole_layout));
  const std::string path = ExportToWord(*report, "Walk.docx");
  ASSERT_TRUE(fs::exists(path));
  const Image shown = CopyToClipboard();
  ASSERT_TRUE(shown);

  const plat::office::Package package = plat::office::Package::read(path);
  const std::vector<std::string> paragraphs = Paragraphs(package);
  std::string text;
  for (const std::string& paragraph : paragraphs) text += paragraph + "\n";
  EXPECT_EQ(Occurrences(text, "Gait report"), 1u) << text;
  EXPECT_EQ(Occurrences(text, "Signed"), 1u) << text;
  const std::vector<Image> pictures = PicturesIn(package, "word/media/");
  ASSERT_EQ(pictures.size(), 1u);
  const Image& exported = pictures.front();
  ASSERT_EQ(exported->width(), shown->width());
  ASSERT_EQ(exported->height(), shown->height());

  // What the pane draws over its background is in the picture, point for point, in its colours.
  const plat::Color pane_background = VPreferences::Instance().workspace_background_colour;
  const plat::Color page = VPreferences::Instance().workspace_export_background_colour;
  int32_t drawn = 0;
  int32_t same = 0;
  int32_t segment_points = 0;
  int32_t segment_points_kept = 0;
  int32_t marker_points = 0;
  int32_t marker_points_kept = 0;
  // Drawn points at the edge of what the pane shows that fade into the page with nothing beside
  // them that stands out from it.
  int32_t faded = 0;
  const auto faint = [&](plat::Color c) { return std::abs(Lightness(c) - Lightness(page)) < 64; };
  for (int32_t y = 0; y < shown->height(); ++y) {
    for (int32_t x = 0; x < shown->width(); ++x) {
      const plat::Color c = shown->pixel(x, y);
      if (c == pane_background) continue;
      ++drawn;
      const bool kept = exported->pixel(x, y) == c;
      same += kept ? 1 : 0;
      if (IsSegmentColour(c)) {
        ++segment_points;
        segment_points_kept += kept ? 1 : 0;
      }
      if (IsMarkerColour(c)) {
        ++marker_points;
        marker_points_kept += kept ? 1 : 0;
      }
      if (!faint(exported->pixel(x, y))) continue;
      for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const plat::Color beside = shown->pixel(x + dx, y + dy);
          if (beside == pane_background && faint(exported->pixel(x + dx, y + dy))) ++faded;
        }
      }
    }
  }
  EXPECT_GT(segment_points, 1000) << "the pane shows the skeleton";
  EXPECT_GT(marker_points, 200) << "the pane shows the markers";
  EXPECT_EQ(segment_points_kept, segment_points);
  EXPECT_EQ(marker_points_kept, marker_points);
  EXPECT_EQ(same, drawn);
  EXPECT_EQ(faded, 0);
  // The picture stands on the page's colour.
  EXPECT_EQ(exported->pixel(0, 0), page);

  // With the pane's own background for the export, the picture is the pane's, point for point.
  VPreferences::Instance().workspace_export_background_colour = pane_background;
  const std::string dark = ExportToWord(*report, "Walk on the pane's background.docx");
  ASSERT_TRUE(fs::exists(dark));
  const std::vector<Image> dark_pictures =
      PicturesIn(plat::office::Package::read(dark), "word/media/");
  ASSERT_EQ(dark_pictures.size(), 1u);
  EXPECT_TRUE(dark_pictures.front()->same_pixels(*shown));

  if (!plat::testkit::office_suite_installed()) return;
  // The office suite reads the text once and the picture whole.
  const std::optional<std::string> suite_text = plat::testkit::document_as_text(path);
  ASSERT_TRUE(suite_text.has_value());
  EXPECT_EQ(Occurrences(*suite_text, "Gait report"), 1u) << *suite_text;
  const std::optional<plat::office::Package> saved = AsOfficeSuiteSavesIt(path);
  ASSERT_TRUE(saved.has_value());
  const std::vector<Image> suite_pictures = PicturesIn(*saved, "Pictures/");
  ASSERT_EQ(suite_pictures.size(), 1u);
  EXPECT_TRUE(suite_pictures.front()->same_pixels(*exported));
}

INSTANTIATE_TEST_SUITE_P(LinkKinds, WorkspaceWordExportTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "WholeLayout" : "PaneAlone";
                         });

}  // namespace
