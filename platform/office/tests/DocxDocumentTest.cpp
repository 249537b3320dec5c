/*
 * Fills a DocxDocument with text holding placeholders, puts captioned pictures next to them, saves
 * it and checks the XML of the package read back. Tags serves both as a balance check on the parts
 * and as the list from which relationships, pictures and sizes are taken. The order of the edits
 * matters, because an inserted picture and its caption move the paragraphs behind them to higher
 * indexes.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/office/AutomationError.h"
#include "platform/office/DocxDocument.h"
#include "platform/office/XmlScan.h"
#include "platform/testkit/TempDir.h"

namespace plat::office {
namespace {

std::string Png(int32_t width, int32_t height, plat::Color colour) {
  auto bytes = plat::gfx::encode_png(*plat::gfx::Bitmap::create_filled({width, height}, colour));
  return std::string(bytes.begin(), bytes.end());
}

// Every tag of the part, checked to be well formed and balanced.
std::vector<xml::Tag> Tags(const std::string& part) {
  // The tags hold views into part, so the caller's string must outlive the returned vector.
  std::vector<xml::Tag> tags;
  std::vector<std::string_view> open;
  size_t pos = 0;
  xml::Tag tag;
  while (xml::next_tag(part, pos, tag)) {
    if (tag.kind == xml::Tag::Open) open.push_back(tag.name);
    if (tag.kind == xml::Tag::Close) {
      EXPECT_FALSE(open.empty());
      // EXPECT does not stop the function, and back() on an empty vector is undefined.
      if (open.empty()) break;
      EXPECT_EQ(open.back(), tag.name);
      open.pop_back();
    }
    tags.push_back(tag);
  }
  EXPECT_TRUE(open.empty());
  return tags;
}

// A report's text whose links name where the knee and hip pictures go.
TEST(DocxDocument, PutsTwoPicturesWithCaptionsWhereTheLinksAre) {
  DocxDocument document;
  document.set_header_text("Gait report");
  document.set_footer_text("Walk 3 & 4");
  // Both "\r\n" and "\n" end a paragraph, which makes four. In the last one the tab becomes a tab
  // element, the control character is dropped and the byte that is not UTF-8 becomes U+FFFD.
  document.add_text("Gait report\r\nKnee: [KNEE]\nHip: [HIP]\n\tThe end\x01 \xff");
  ASSERT_EQ(document.paragraph_count(), 4);
  int32_t knee = document.find_text("[KNEE]");
  int32_t hip = document.find_text("[HIP]", knee);
  EXPECT_EQ(knee, 1);
  EXPECT_EQ(hip, 2);
  EXPECT_EQ(document.find_text("[knee]"), -1);
  EXPECT_TRUE(document.erase_text(knee, "[KNEE]"));
  EXPECT_FALSE(document.erase_text(knee, "[KNEE]"));
  std::string knee_png = Png(40, 20, 0x0000FF);
  std::string hip_png = Png(10, 30, 0x00FF00);
  EXPECT_EQ(document.insert_picture(knee + 1, knee_png, 50.0, "Knee <flexion>"), 2);
  // The picture took index 2 and its caption 3, so the [HIP] paragraph moved from 2 to 4 and has
  // to be looked up again.
  hip = document.find_text("[HIP]");
  EXPECT_EQ(hip, 4);
  document.insert_picture(hip + 1, hip_png, 100.0, "Hip");
  document.set_page_break_before(hip + 1);
  EXPECT_TRUE(document.is_picture(hip + 1));
  EXPECT_EQ(document.paragraph_text(knee), "Knee: ");
  // Neither refused call may leave a picture behind; the count of two pictures below would show
  // it.
  EXPECT_THROW(document.insert_picture(0, "not a picture"), AutomationError);
  EXPECT_THROW(document.insert_picture(99, knee_png), AutomationError);

  testkit::TempDir dir("docx-test");
  std::string path = dir.file("report.docx");
  document.save_as(path);
  EXPECT_THROW(document.save_as(path), AutomationError);  // never over an existing file

  Package package = Package::read(path);
  for (const auto& part : package.parts())
    if (part.name.ends_with(".xml") || part.name.ends_with(".rels")) Tags(part.data);
  std::string body = *package.find("word/document.xml");

  // The pictures, in document order, are the pictures given, at their scale.
  std::map<std::string, std::string> targets;
  // A picture in the body names only a relationship id, and this map leads from the id to the part
  // under word/ with the image bytes.
  for (const auto& tag : Tags(*package.find("word/_rels/document.xml.rels")))
    if (tag.local() == "Relationship")
      targets[*xml::attribute(tag.attrs, "Id")] = *xml::attribute(tag.attrs, "Target");
  std::vector<std::string> pictures;
  std::vector<std::string> extents;
  std::vector<std::string> paragraphs;
  std::string text;
  for (const auto& tag : Tags(body)) {
    if (tag.local() == "blip")
      pictures.push_back(*package.find("word/" + targets[*xml::attribute(tag.attrs, "r:embed")]));
    if (tag.local() == "extent")
      extents.push_back(*xml::attribute(tag.attrs, "cx") + "x" + *xml::attribute(tag.attrs, "cy"));
  }
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0], knee_png);
  EXPECT_EQ(pictures[1], hip_png);
  // Sizes are in EMU, 914400 to the inch, or 9525 per pixel at 96 dpi. The knee picture at 50
  // percent is 40 * 9525 / 2 = 190500 wide; the hip picture at full scale is 10 * 9525 = 95250.
  EXPECT_EQ(extents, (std::vector<std::string>{"190500x95250", "95250x285750"}));

  // Texts, captions and the page break where they belong.
  EXPECT_NE(body.find("Knee: </w:t>"), std::string::npos);
  EXPECT_EQ(body.find("[KNEE]"), std::string::npos);
  EXPECT_NE(body.find("<w:pStyle w:val=\"Caption\"/></w:pPr><w:r><w:t xml:space=\"preserve\">"
                      "Figure </w:t></w:r><w:fldSimple w:instr=\" SEQ Figure \\* ARABIC \"><w:r>"
                      "<w:t>1</w:t></w:r></w:fldSimple><w:r><w:t xml:space=\"preserve\">: Knee "
                      "&lt;flexion&gt;</w:t>"),
            std::string::npos);
  // The break is a property of the picture's own paragraph, so no empty paragraph is added for it.
  EXPECT_NE(body.find("<w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:drawing>"), std::string::npos);
  EXPECT_NE(body.find("<w:tab/><w:t xml:space=\"preserve\">The end \xEF\xBF\xBD</w:t>"),
            std::string::npos);
  EXPECT_NE(package.find("word/styles.xml")->find("w:styleId=\"Caption\""), std::string::npos);
  EXPECT_NE(package.find("word/header1.xml")->find(">Gait report<"), std::string::npos);
  EXPECT_NE(package.find("word/footer1.xml")->find(">Walk 3 &amp; 4<"), std::string::npos);
  EXPECT_NE(package.find("[Content_Types].xml")->find("/word/header1.xml"), std::string::npos);
}

}  // namespace
}  // namespace plat::office
