// The Word export's document: the report's rich text keeps its formats, the pictures of two links
// go to the places the links name (or after the link when the place is not there), each with its
// scale and caption, and the document is saved only where the person agrees. A template that
// cannot be read is said once with its cause.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "office/VWordExport.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/office/DocxDocument.h"
#include "platform/office/Package.h"
#include "platform/office/XmlScan.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/Rtf.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Clipboard.h"

namespace {

namespace ui = plat::ui;
namespace xml = plat::office::xml;
using plat::office::Package;

constexpr uint32_t kKneeLink = 7;
constexpr uint32_t kHipLink = 9;

void PutRichText(const plat::richtext::RichDocument& text) {
  const std::string rtf = plat::richtext::write_rtf(text);
  ASSERT_TRUE(ui::open_clipboard(plat::kNullHandle));
  ui::empty_clipboard();
  ui::set_clipboard_data(ui::register_clipboard_format("Rich Text Format"),
                         std::vector<uint8_t>(rtf.begin(), rtf.end()));
  ui::set_clipboard_text(text.text_utf8(0, text.length()));
  ui::close_clipboard();
}

std::shared_ptr<plat::gfx::Bitmap> PutPicture(int32_t width, int32_t height, plat::Color colour) {
  auto picture = plat::gfx::Bitmap::create_filled({width, height}, colour);
  EXPECT_TRUE(ui::open_clipboard(plat::kNullHandle));
  ui::empty_clipboard();
  ui::set_clipboard_data(ui::cf::kBitmap, picture);
  ui::close_clipboard();
  return picture;
}

std::string Png(const plat::gfx::Bitmap& picture) {
  std::vector<uint8_t> bytes = plat::gfx::encode_png(picture);
  return std::string(bytes.begin(), bytes.end());
}

// A report's text: a bold title, a paragraph with the knee link (its characters carry the link's
// id, as the text pane marks them) and the place for its picture, a paragraph with the hip link.
plat::richtext::RichDocument ReportText() {
  plat::richtext::RichDocument text;
  plat::richtext::CharStyle plain;
  plat::richtext::CharStyle bold = plain;
  bold.effects |= plat::richtext::cfe::kBold;
  plat::richtext::CharStyle knee = plain;
  knee.lcid = kKneeLink;
  plat::richtext::CharStyle hip = plain;
  hip.lcid = kHipLink;
  text.replace(0, 0, "Gait report\n", bold);
  text.replace(text.length(), text.length(), "The ", plain);
  text.replace(text.length(), text.length(), "knee", knee);
  text.replace(text.length(), text.length(), " flexes; see [KNEE PICTURE] and the knee.\n", plain);
  text.replace(text.length(), text.length(), "The ", plain);
  text.replace(text.length(), text.length(), "hip", hip);
  text.replace(text.length(), text.length(), " extends.", plain);
  return text;
}

class WordExportTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    path_ = home().file("Walk.docx");
  }
  std::string path_;
};

// A picture another program put into the report's text, which the text pane keeps as one mark:
// the document holds the words around it, and the mark is no character of it.
TEST_F(WordExportTest, APictureKeptInTheTextLeavesNoMarkInTheDocument) {
  VWordExport word;
  word.SetSaveLocation(home().path(), "Walk.docx");
  ASSERT_TRUE(word.Start());
  PutRichText(plat::richtext::read_rtf(
      "{\\rtf1\\ansi Walk report. {\\*\\shppict{\\pict\\pngblip\\picw1\\pich1 89504e47}}"
      "{\\nonshppict{\\pict\\wmetafile8 0100}} after the picture.\\par}"));
  EXPECT_GT(word.ExportAt("", 0, "", false, 0, false, "", 100.0f, false), 0);
  const plat::office::DocxDocument& document = *word.GetDocument();
  ASSERT_GE(document.paragraph_count(), 1);
  EXPECT_EQ(document.paragraph_text(0), "Walk report.  after the picture.");
}

TEST_F(WordExportTest, PutsTheTextAndTwoPicturesWhereTheLinksSay) {
  VWordExport word;
  word.SetHeaderText("Gait laboratory");
  word.SetFooterText("Walk 3");
  word.SetSaveLocation(home().path(), "Walk.docx");
  ASSERT_TRUE(word.Start());
  PutRichText(ReportText());
  EXPECT_GT(word.ExportAt("", 0, "", false, 0, false, "", 100.0f, false), 0);

  // The knee's picture replaces its export location, at half size, with a caption; the word
  // "knee" elsewhere in the text is not the link.
  std::string knee = Png(*PutPicture(40, 20, 0x0000FF));
  EXPECT_GT(word.ExportAt("knee", kKneeLink, "[KNEE PICTURE]", false, 0, false, "Knee flexion",
                          50.0f, false),
            0);
  // The hip's location is not in the text: said, and the picture follows the hip's paragraph,
  // on a new page; the link's text is erased.
  std::string hip = Png(*PutPicture(10, 30, 0x00FF00));
  prompts()
      .expect_message_box()
      .with_text("Export location \"[HIP PICTURE]\"\nin link \"hip\" not found!")
      .answer(plat::prompt::kAnswerOk);
  EXPECT_GT(word.ExportAt("hip", kHipLink, "[HIP PICTURE]", true, 0, true, "", 100.0f, false), 0);
  // A link whose text is not there is skipped.
  EXPECT_EQ(word.ExportAt("ankle", 11, "", false, 0, false, "", 100.0f, false), 0);

  const plat::office::DocxDocument& document = *word.GetDocument();
  ASSERT_EQ(document.paragraph_count(), 7);
  EXPECT_EQ(document.paragraph_text(0), "Gait report");
  EXPECT_TRUE(document.runs(0).front().style.bold);
  EXPECT_EQ(document.paragraph_text(1), "The knee flexes; see ");
  EXPECT_TRUE(document.is_picture(2));
  EXPECT_TRUE(document.is_caption(3));
  EXPECT_EQ(document.paragraph_text(4), " and the knee.");
  EXPECT_EQ(document.paragraph_text(5), "The  extends.");
  EXPECT_TRUE(document.is_picture(6));
  EXPECT_TRUE(document.page_break_before(6));

  prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).pick_file(path_);
  ASSERT_TRUE(word.ShowWord());
  EXPECT_EQ(word.GetSavedPath(), path_);

  // Read back through the zip and XML: the pictures in order at their sizes, the bold title,
  // the caption, the page break, header and footer.
  Package package = Package::read(path_);
  const std::string body = *package.find("word/document.xml");
  std::map<std::string, std::string> targets;
  const std::string rels = *package.find("word/_rels/document.xml.rels");
  size_t pos = 0;
  xml::Tag tag;
  while (xml::next_tag(rels, pos, tag)) {
    if (tag.local() == "Relationship")
      targets[*xml::attribute(tag.attrs, "Id")] = *xml::attribute(tag.attrs, "Target");
  }
  std::vector<std::string> pictures;
  std::vector<std::string> extents;
  pos = 0;
  while (xml::next_tag(body, pos, tag)) {
    if (tag.local() == "blip")
      pictures.push_back(*package.find("word/" + targets[*xml::attribute(tag.attrs, "r:embed")]));
    if (tag.local() == "extent")
      extents.push_back(*xml::attribute(tag.attrs, "cx") + "x" + *xml::attribute(tag.attrs, "cy"));
  }
  EXPECT_EQ(pictures, (std::vector<std::string>{knee, hip}));
  EXPECT_EQ(extents, (std::vector<std::string>{"190500x95250", "95250x285750"}));
  EXPECT_NE(body.find("<w:b/>"), std::string::npos);
  EXPECT_NE(body.find(">Gait report</w:t>"), std::string::npos);
  EXPECT_NE(body.find(": Knee flexion</w:t>"), std::string::npos);
  EXPECT_NE(body.find("<w:pStyle w:val=\"Caption\"/>"), std::string::npos);
  EXPECT_NE(body.find("<w:pageBreakBefore/></w:pPr><w:r><w:drawing>"), std::string::npos);
  EXPECT_EQ(body.find("[KNEE PICTURE]"), std::string::npos);
  EXPECT_NE(package.find("word/header1.xml")->find(">Gait laboratory<"), std::string::npos);
  EXPECT_NE(package.find("word/footer1.xml")->find(">Walk 3<"), std::string::npos);

  // A second export adds to the same document; the file there is replaced only after a Yes.
  PutRichText(ReportText());
  word.ExportAt("", 0, "", false, 0, false, "", 100.0f, false);
  EXPECT_EQ(word.GetDocument()->paragraph_count(), 10);
  prompts().expect_file_save().pick_file(path_);
  prompts().expect_message_box().with_text(path_).answer(plat::prompt::kAnswerNo);
  EXPECT_FALSE(word.ShowWord());
  EXPECT_EQ(Package::read(path_).find("word/document.xml")->size(), body.size());
}

// A link that shows several panes hands over one picture per pane: each follows the one before,
// after the link's paragraph, and the caption and page break are the first's alone.
TEST_F(WordExportTest, ThePicturesOfOneLinkFollowOneAnother) {
  VWordExport word;
  ASSERT_TRUE(word.Start());
  PutRichText(ReportText());
  ASSERT_GT(word.ExportAt("", 0, "", false, 0, false, "", 100.0f, false), 0);
  const std::vector<std::pair<int32_t, int32_t>> sizes = {{40, 20}, {30, 30}, {20, 40}};
  std::vector<std::string> expected;
  for (const auto& [width, height] : sizes) {
    expected.push_back(Png(*PutPicture(width, height, 0x336699)));
    EXPECT_GT(word.ExportAt("hip", kHipLink, "", false, 0, true, "", 100.0f, false), 0) << width;
  }
  const plat::office::DocxDocument& document = *word.GetDocument();
  ASSERT_EQ(document.paragraph_count(), 6);
  EXPECT_EQ(document.paragraph_text(2), "The hip extends.");
  EXPECT_TRUE(document.page_break_before(2));
  for (int32_t i = 3; i < 6; ++i) {
    EXPECT_TRUE(document.is_picture(i)) << i;
    EXPECT_FALSE(document.page_break_before(i)) << i;
  }

  prompts().expect_file_save().pick_file(path_);
  ASSERT_TRUE(word.ShowWord());
  Package package = Package::read(path_);
  const std::string body = *package.find("word/document.xml");
  std::vector<std::string> extents;
  size_t pos = 0;
  xml::Tag tag;
  while (xml::next_tag(body, pos, tag)) {
    if (tag.local() == "extent")
      extents.push_back(*xml::attribute(tag.attrs, "cx") + "x" + *xml::attribute(tag.attrs, "cy"));
  }
  EXPECT_EQ(extents, (std::vector<std::string>{"381000x190500", "285750x285750", "190500x381000"}));

  // After a failed export the document is dropped: nothing is offered to save, and the next
  // export starts a new document.
  word.Discard();
  EXPECT_FALSE(word.IsStarted());
  EXPECT_FALSE(word.ShowWord());
  ASSERT_TRUE(word.Start());
  EXPECT_EQ(word.GetDocument()->paragraph_count(), 0);
}

TEST_F(WordExportTest, ADamagedTemplateIsSaidWithItsCause) {
  home().write_file("report.dotx", "PK\x03\x04 not a document");
  VWordExport word;
  word.SetTemplatePath(home().file("report.dotx"));
  prompts()
      .expect_message_box()
      .with_text("Could not start Word! Export failed!\nCould not access template " +
                 home().file("report.dotx") + ".\n")
      .answer(plat::prompt::kAnswerOk);
  EXPECT_FALSE(word.Start());
  EXPECT_FALSE(word.IsStarted());
  EXPECT_EQ(word.ExportAt("", 0, "", false, 0, false, "", 100.0f, false), 0);
}

// A template gives the document its paragraphs and styles; the report's text goes in place of
// the keyword.
TEST_F(WordExportTest, TheTextGoesToTheTemplatesKeyword) {
  plat::office::DocxDocument letter;
  letter.add_text("Clinic letterhead\nRESULTS\nSigned");
  letter.save_as(home().file("letter.dotx"));

  VWordExport word;
  word.SetTemplatePath(home().file("letter.dotx"));
  ASSERT_TRUE(word.Start());
  PutRichText(ReportText());
  EXPECT_GT(word.ExportAt("", 0, "RESULTS", false, 0, false, "", 100.0f, false), 0);
  const plat::office::DocxDocument& document = *word.GetDocument();
  std::vector<std::string> texts;
  for (int32_t i = 0; i < document.paragraph_count(); ++i)
    texts.push_back(document.paragraph_text(i));
  EXPECT_EQ(texts, (std::vector<std::string>{"Clinic letterhead", "Gait report",
                                             "The knee flexes; see [KNEE PICTURE] and the knee.",
                                             "The hip extends.", "Signed"}));
}

// A link made on words over a line break: its picture follows its paragraph and its words are
// erased; the saved document keeps the lines apart.
TEST_F(WordExportTest, ALinkOverALineBreakIsFoundAndTheLinesStayApart) {
  VWordExport word;
  word.SetSaveLocation(home().path(), "Walk.docx");
  ASSERT_TRUE(word.Start());
  plat::richtext::RichDocument text;
  plat::richtext::CharStyle plain;
  plat::richtext::CharStyle knee = plain;
  knee.lcid = kKneeLink;
  text.replace(0, 0, "Cadence 112\v", plain);
  text.replace(text.length(), text.length(), "knee\vflexion", knee);
  text.replace(text.length(), text.length(), " late", plain);
  PutRichText(text);
  ASSERT_GT(word.ExportAt("", 0, "", false, 0, false, "", 100.0f, false), 0);
  PutPicture(10, 10, 0x0000FF);
  EXPECT_GT(word.ExportAt("knee\vflexion", kKneeLink, "", true, 0, false, "", 100.0f, false), 0);
  prompts().expect_file_save().pick_file(path_);
  ASSERT_TRUE(word.ShowWord());
  const plat::office::DocxDocument& document = *word.GetDocument();
  std::vector<std::string> paragraphs;
  for (int32_t i = 0; i < document.paragraph_count(); ++i)
    paragraphs.push_back(document.is_picture(i) ? "(picture)" : document.paragraph_text(i));
  EXPECT_EQ(paragraphs, (std::vector<std::string>{"Cadence 112", " late", "(picture)"}));
  const std::string body = *Package::read(path_).find("word/document.xml");
  EXPECT_NE(body.find(">Cadence 112</w:t></w:r></w:p>"), std::string::npos) << body;
}

}  // namespace
