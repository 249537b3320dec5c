#include "platform/office/DocxDocument.h"

#include <cmath>

#include "platform/office/AutomationError.h"
#include "platform/office/XmlScan.h"

namespace plat::office {

namespace {

constexpr int64_t kEmuPerPixel = 9525;  // 914400 per inch at 96 pixels per inch

const char* kWordNamespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")";

const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* kRelationshipBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Text as a document may hold it: UTF-8, no control characters but tabs.
std::string run_text(std::string_view text) {
  std::string out;
  std::string piece;
  auto flush = [&] {
    if (piece.empty()) return;
    out += "<w:t xml:space=\"preserve\">" + xml::escape(piece) + "</w:t>";
    piece.clear();
  };
  for (char ch : xml::repair_utf8(text)) {
    if (ch == '\t') {
      flush();
      out += "<w:tab/>";
    } else if (static_cast<unsigned char>(ch) >= 0x20) {
      piece += ch;
    }
  }
  flush();
  return "<w:r>" + out + "</w:r>";
}

uint32_t big_endian(const std::string& bytes, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

std::string header_part(const char* element, const std::string& text) {
  return std::string(kDeclaration) + "<w:" + element + kWordNamespaces + "><w:p>" + run_text(text) +
         "</w:p></w:" + element + ">";
}

}  // namespace

void DocxDocument::check(int32_t paragraph) const {
  if (paragraph < 0 || paragraph >= paragraph_count())
    throw AutomationError("no paragraph " + std::to_string(paragraph));
}

int32_t DocxDocument::add_text(std::string_view text) {
  int32_t first = paragraph_count();
  size_t start = 0;
  while (true) {
    size_t end = text.find_first_of("\r\n", start);
    Paragraph paragraph;
    paragraph.text =
        std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
    paragraphs_.push_back(std::move(paragraph));
    if (end == std::string_view::npos) break;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    if (start >= text.size()) break;
  }
  return first;
}

const std::string& DocxDocument::paragraph_text(int32_t index) const {
  check(index);
  return paragraphs_[static_cast<size_t>(index)].text;
}

bool DocxDocument::is_picture(int32_t index) const {
  check(index);
  return paragraphs_[static_cast<size_t>(index)].picture >= 0;
}

int32_t DocxDocument::find_text(std::string_view text, int32_t from) const {
  if (text.empty()) return -1;
  for (int32_t i = std::max(from, 0); i < paragraph_count(); ++i) {
    const Paragraph& p = paragraphs_[static_cast<size_t>(i)];
    if (p.picture < 0 && p.text.find(text) != std::string::npos) return i;
  }
  return -1;
}

bool DocxDocument::erase_text(int32_t paragraph, std::string_view text) {
  check(paragraph);
  std::string& held = paragraphs_[static_cast<size_t>(paragraph)].text;
  size_t at = text.empty() ? std::string::npos : held.find(text);
  if (at == std::string::npos) return false;
  held.erase(at, text.size());
  return true;
}

void DocxDocument::set_page_break_before(int32_t paragraph, bool on) {
  check(paragraph);
  paragraphs_[static_cast<size_t>(paragraph)].page_break_before = on;
}

int32_t DocxDocument::insert_picture(int32_t at, std::string png, double scale_percent,
                                     const std::string& caption) {
  if (at < 0 || at > paragraph_count()) throw AutomationError("no paragraph " + std::to_string(at));
  static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
  if (png.size() < 24 || png.compare(0, 8, kSignature) != 0 || png.compare(12, 4, "IHDR") != 0)
    throw AutomationError("the picture is not a PNG picture");
  uint32_t width = big_endian(png, 16);
  uint32_t height = big_endian(png, 20);
  if (width == 0 || height == 0 || width > 100000 || height > 100000)
    throw AutomationError("the picture has no usable size");
  if (!(scale_percent > 0) || !std::isfinite(scale_percent)) scale_percent = 100.0;
  Picture picture;
  picture.png = std::move(png);
  picture.width_emu = std::llround(width * kEmuPerPixel * scale_percent / 100.0);
  picture.height_emu = std::llround(height * kEmuPerPixel * scale_percent / 100.0);
  pictures_.push_back(std::move(picture));

  Paragraph holder;
  holder.picture = static_cast<int32_t>(pictures_.size() - 1);
  auto it = paragraphs_.insert(paragraphs_.begin() + at, std::move(holder));
  if (!caption.empty()) {
    Paragraph line;
    line.text = caption;
    line.caption = true;
    paragraphs_.insert(it + 1, std::move(line));
  }
  return at;
}

Package DocxDocument::package() const {
  Package package;
  std::string types =
      std::string(kDeclaration) +
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/"
      "vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"png\" ContentType=\"image/png\"/>"
      "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>";
  std::string relationships =
      std::string(kDeclaration) +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdStyles\" Type=\"" +
      kRelationshipBase + "styles\" Target=\"styles.xml\"/>";
  std::string section = "<w:sectPr>";
  if (!header_.empty()) {
    types +=
        "<Override PartName=\"/word/header1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>";
    relationships += "<Relationship Id=\"rIdHeader\" Type=\"" + std::string(kRelationshipBase) +
                     "header\" Target=\"header1.xml\"/>";
    section += "<w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>";
    package.put("word/header1.xml", header_part("hdr", header_));
  }
  if (!footer_.empty()) {
    types +=
        "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>";
    relationships += "<Relationship Id=\"rIdFooter\" Type=\"" + std::string(kRelationshipBase) +
                     "footer\" Target=\"footer1.xml\"/>";
    section += "<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>";
    package.put("word/footer1.xml", header_part("ftr", footer_));
  }
  section +=
      "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
      "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
      "</w:sectPr>";

  std::string body;
  int32_t figure = 0;
  for (const Paragraph& p : paragraphs_) {
    body += "<w:p>";
    std::string properties;
    if (p.caption) properties += "<w:pStyle w:val=\"Caption\"/>";
    if (p.page_break_before) properties += "<w:pageBreakBefore/>";
    if (!properties.empty()) body += "<w:pPr>" + properties + "</w:pPr>";
    if (p.picture >= 0) {
      const Picture& picture = pictures_[static_cast<size_t>(p.picture)];
      std::string n = std::to_string(p.picture + 1);
      std::string cx = std::to_string(picture.width_emu);
      std::string cy = std::to_string(picture.height_emu);
      relationships += "<Relationship Id=\"rIdPicture" + n + "\" Type=\"" +
                       std::string(kRelationshipBase) + "image\" Target=\"media/picture" + n +
                       ".png\"/>";
      body +=
          "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
          "<wp:extent cx=\"" +
          cx + "\" cy=\"" + cy + "\"/><wp:docPr id=\"" + n + "\" name=\"Picture " + n +
          "\"/><a:graphic><a:graphicData "
          "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
          "<pic:nvPicPr><pic:cNvPr id=\"" +
          n + "\" name=\"picture" + n +
          ".png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdPicture" + n +
          "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
          "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
          cx + "\" cy=\"" + cy +
          "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
          "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
      package.put("word/media/picture" + n + ".png", picture.png);
    } else if (p.caption) {
      ++figure;
      body += run_text("Figure ") + "<w:fldSimple w:instr=\" SEQ Figure \\* ARABIC \"><w:r><w:t>" +
              std::to_string(figure) + "</w:t></w:r></w:fldSimple>" + run_text(": " + p.text);
    } else if (!p.text.empty()) {
      body += run_text(p.text);
    }
    body += "</w:p>";
  }
  types += "</Types>";
  relationships += "</Relationships>";

  // The parts in the order a word processor writes them; pictures were put while the body was
  // made and move behind the document's parts.
  Package ordered;
  ordered.put("[Content_Types].xml", types);
  ordered.put("_rels/.rels",
              std::string(kDeclaration) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                  "relationships\"><Relationship Id=\"rId1\" Type=\"" +
                  kRelationshipBase +
                  "officeDocument\" Target=\"word/document.xml\"/>"
                  "</Relationships>");
  ordered.put("word/document.xml", std::string(kDeclaration) + "<w:document" + kWordNamespaces +
                                       "><w:body>" + body + section + "</w:body></w:document>");
  ordered.put("word/_rels/document.xml.rels", relationships);
  ordered.put("word/styles.xml",
              std::string(kDeclaration) +
                  "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                  "main\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Liberation "
                  "Serif\" w:hAnsi=\"Liberation Serif\"/><w:sz w:val=\"24\"/></w:rPr>"
                  "</w:rPrDefault></w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" "
                  "w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style><w:style "
                  "w:type=\"paragraph\" w:styleId=\"Caption\"><w:name w:val=\"caption\"/>"
                  "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:spacing "
                  "w:after=\"200\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"18\"/></w:rPr></w:style>"
                  "</w:styles>");
  for (const auto& part : package.parts()) ordered.put(part.name, part.data);
  return ordered;
}

void DocxDocument::save_as(const std::string& path, Package::Replace replace) const {
  package().write(path, replace);
}

}  // namespace plat::office
