/*
 * Holds a word-processing document in memory as a list of paragraphs, writes it as a .docx package
 * and reads templates back. A paragraph is a picture, a caption or text; for text the runs are the
 * source, and join() rebuilds the plain text from them after each change, so searches and offsets
 * see the whole text while formats stay with the runs. Pictures lie in their own list, and
 * paragraphs refer to them by index. package() turns this state into XML parts for save_as(),
 * while open_template() takes over only a file's style sheet and its paragraphs' text and basic
 * formats.
 */
#include "platform/office/DocxDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/office/AutomationError.h"
#include "platform/office/XmlScan.h"

namespace plat::office {

namespace {

constexpr int64_t kEmuPerPixel = 9525;  // 914400 per inch at 96 pixels per inch
// The page every document is written with: A4 with margins of one inch, in twentieths of a
// point, and its text area in the drawing unit (635 a twentieth of a point).
constexpr int64_t kPageWidthTwips = 11906;
constexpr int64_t kPageHeightTwips = 16838;
constexpr int64_t kMarginTwips = 1440;
constexpr int64_t kEmuPerTwip = 635;
// (11906 - 2880) * 635 = 5731510 units across, and (16838 - 2880) * 635 = 8863330 down.
// insert_picture() fits pictures into this area, so a change of page or margins must go through
// these constants to keep both in step.
constexpr int64_t kTextWidthEmu = (kPageWidthTwips - 2 * kMarginTwips) * kEmuPerTwip;
constexpr int64_t kTextHeightEmu = (kPageHeightTwips - 2 * kMarginTwips) * kEmuPerTwip;

const char* kWordNamespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")";

const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* kRelationshipBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Builds the w:rPr element of a run, or nothing for a plain style. The schema prescribes the order
// of the child elements (font, bold, italic, strike, colour, position, size, underline), so a new
// property has to go in at its proper place and not simply at the end.
std::string run_properties(const RunStyle& style) {
  std::string p;
  if (!style.font.empty()) {
    std::string face = xml::escape(xml::repair_utf8(style.font));
    p += "<w:rFonts w:ascii=\"" + face + "\" w:hAnsi=\"" + face + "\" w:cs=\"" + face + "\"/>";
  }
  if (style.bold) p += "<w:b/>";
  if (style.italic) p += "<w:i/>";
  if (style.strike) p += "<w:strike/>";
  if (style.colour != RunStyle::kAutoColour) {
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    // The lowest byte is red and comes out first: 0x000000FF gives "FF0000". open_template() does
    // the reverse.
    for (int shift : {0, 8, 16}) {  // 0x00BBGGRR into RRGGBB
      uint32_t byte = (style.colour >> shift) & 0xFF;
      hex += digits[byte >> 4];
      hex += digits[byte & 15];
    }
    p += "<w:color w:val=\"" + hex + "\"/>";
  }
  if (style.raise != 0) p += "<w:position w:val=\"" + std::to_string(style.raise) + "\"/>";
  if (style.half_points > 0) p += "<w:sz w:val=\"" + std::to_string(style.half_points) + "\"/>";
  if (style.underline) p += "<w:u w:val=\"single\"/>";
  return p.empty() ? p : "<w:rPr>" + p + "</w:rPr>";
}

// Text as a document may hold it: UTF-8, no control characters but tabs.
std::string run_text(std::string_view text, const RunStyle& style = {}) {
  std::string out;
  std::string piece;
  // A tab is an element of its own in the file, so the text gathered so far has to be closed off
  // before it: "a\tb" becomes a w:t, a w:tab and another w:t. Escaping happens here, once per
  // piece, after the control characters are gone.
  auto flush = [&] {
    if (piece.empty()) return;
    out += "<w:t xml:space=\"preserve\">" + xml::escape(piece) + "</w:t>";
    piece.clear();
  };
  // The cast below matters: where char is signed, the bytes of non-ASCII characters are negative
  // and would be dropped as control characters without it. Line breaks are dropped too, which is
  // why add_text() splits at them beforehand.
  for (char ch : xml::repair_utf8(text)) {
    if (ch == '\t') {
      flush();
      out += "<w:tab/>";
    } else if (static_cast<unsigned char>(ch) >= 0x20) {
      piece += ch;
    }
  }
  flush();
  if (out.empty()) return {};
  return "<w:r>" + run_properties(style) + out + "</w:r>";
}

// Null for left alignment, for which package() writes no w:jc element.
const char* alignment_value(Alignment alignment) {
  switch (alignment) {
    case Alignment::Center:
      return "center";
    case Alignment::Right:
      return "right";
    case Alignment::Justify:
      return "both";
    case Alignment::Left:
      break;
  }
  return nullptr;
}

const char* kCaptionStyle =
    "<w:style w:type=\"paragraph\" w:styleId=\"Caption\"><w:name w:val=\"caption\"/>"
    "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:spacing "
    "w:after=\"200\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"18\"/></w:rPr></w:style>";

// The whole value must be a number: "24" gives 24, while "24pt", an empty value or one too large
// for 32 bits gives the fallback.
int32_t number_attribute(std::string_view attrs, int32_t fallback) {
  std::optional<std::string> value = xml::attribute(attrs, "w:val");
  if (!value) return fallback;
  int32_t number = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), number);
  return ec == std::errc() && end == value->data() + value->size() ? number : fallback;
}

// An on/off property: on unless its value says off.
bool switch_attribute(std::string_view attrs) {
  std::optional<std::string> value = xml::attribute(attrs, "w:val");
  return !value || (*value != "0" && *value != "false" && *value != "off");
}

[[noreturn]] void damaged(const std::string& path, const std::string& what) {
  throw AutomationError(path + ": not a readable document (" + what + ")");
}

// Reads four bytes with the highest first, as PNG stores its numbers: 00 00 01 90 is 400. The
// caller must make sure that at + 3 lies inside the string. The unsigned casts keep bytes from
// 0x80 up from spilling sign bits into the higher ones.
uint32_t big_endian(const std::string& bytes, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// Builds a complete header or footer part, with "hdr" or "ftr" as the element, holding one
// paragraph in the default format.
std::string header_part(const char* element, const std::string& text) {
  return std::string(kDeclaration) + "<w:" + element + kWordNamespaces + "><w:p>" + run_text(text) +
         "</w:p></w:" + element + ">";
}

}  // namespace

void DocxDocument::check(int32_t paragraph) const {
  if (paragraph < 0 || paragraph >= paragraph_count())
    throw AutomationError("no paragraph " + std::to_string(paragraph));
}

// Guards the edits that work on runs. A caption keeps its words in text and has no runs, so a
// join() after such an edit would wipe it; a picture has nothing to edit.
void DocxDocument::check_text(int32_t paragraph) const {
  check(paragraph);
  const Paragraph& p = paragraphs_[static_cast<size_t>(paragraph)];
  if (p.picture >= 0 || p.caption)
    throw AutomationError("paragraph " + std::to_string(paragraph) + " holds no text");
}

// Restores the rule the editing methods rely on: text is exactly the runs' texts in a row, no run
// is empty, and neighbours differ in style or tag. Runs "ab", "" and "c" of equal style and tag
// end as a single "abc". Run positions taken before an edit may therefore no longer hold
// afterwards.
void DocxDocument::join(Paragraph& paragraph) {
  paragraph.text.clear();
  std::vector<Run> kept;
  for (Run& run : paragraph.runs) {
    if (run.text.empty()) continue;
    paragraph.text += run.text;
    if (!kept.empty() && kept.back().style == run.style && kept.back().tag == run.tag) {
      kept.back().text += run.text;
    } else {
      kept.push_back(std::move(run));
    }
  }
  paragraph.runs = std::move(kept);
}

// Appends one paragraph per line and returns the index of the first. A break at the very end
// starts no further paragraph: "a\r\nb\n" gives "a" and "b". Empty text still gives one empty
// paragraph, so the returned index is always valid.
int32_t DocxDocument::add_text(std::string_view text) {
  int32_t first = paragraph_count();
  size_t start = 0;
  while (true) {
    size_t end = text.find_first_of("\r\n", start);
    Paragraph paragraph;
    paragraph.runs.push_back(
        {std::string(text.substr(start, end == std::string_view::npos ? end : end - start)),
         {},
         0});
    join(paragraph);
    paragraphs_.push_back(std::move(paragraph));
    if (end == std::string_view::npos) break;
    // A CR LF pair counts as one break; a lone CR or LF counts as one each.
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

// Inserting at paragraph_count() appends. Indexes from this place on move up by one, so any a
// caller has kept must be adjusted.
int32_t DocxDocument::insert_paragraph(int32_t at, std::vector<Run> runs, Alignment alignment) {
  if (at < 0 || at > paragraph_count()) throw AutomationError("no paragraph " + std::to_string(at));
  Paragraph paragraph;
  paragraph.runs = std::move(runs);
  paragraph.alignment = alignment;
  join(paragraph);
  paragraphs_.insert(paragraphs_.begin() + at, std::move(paragraph));
  return at;
}

void DocxDocument::append_runs(int32_t paragraph, std::vector<Run> runs) {
  check_text(paragraph);
  Paragraph& p = paragraphs_[static_cast<size_t>(paragraph)];
  for (Run& run : runs) p.runs.push_back(std::move(run));
  join(p);
}

// Cuts a text paragraph in two and returns the index of the second half, which takes over
// alignment and style but not the page break, since that belongs before the first half. Offsets
// count bytes. Offset 0 or the full length is allowed and leaves one half empty.
int32_t DocxDocument::split_paragraph(Place at) {
  check_text(at.paragraph);
  Paragraph& p = paragraphs_[static_cast<size_t>(at.paragraph)];
  if (at.offset > p.text.size()) throw AutomationError("no such place in the paragraph");
  Paragraph second;
  second.alignment = p.alignment;
  second.style = p.style;
  std::vector<Run> first;
  size_t done = 0;
  for (Run& run : p.runs) {
    size_t end = done + run.text.size();
    if (end <= at.offset) {
      first.push_back(std::move(run));
    } else if (done >= at.offset) {
      second.runs.push_back(std::move(run));
    } else {
      // The cut falls inside this run. With runs "Hello" and " you" and offset 3, "Hel" stays and
      // "lo" and " you" move on. The tail must be copied before the resize below cuts it off; both
      // parts keep the run's style and tag.
      Run tail{run.text.substr(at.offset - done), run.style, run.tag};
      run.text.resize(at.offset - done);
      first.push_back(std::move(run));
      second.runs.push_back(std::move(tail));
    }
    done = end;
  }
  p.runs = std::move(first);
  join(p);
  join(second);
  // The insert can move the whole list in memory, so p must not be used after it.
  paragraphs_.insert(paragraphs_.begin() + at.paragraph + 1, std::move(second));
  return at.paragraph + 1;
}

// A caption is a separate paragraph and stays when its picture's paragraph goes. The picture
// itself remains in pictures_, which keeps the other indexes right; package() writes only pictures
// a paragraph refers to.
void DocxDocument::remove_paragraph(int32_t paragraph) {
  check(paragraph);
  paragraphs_.erase(paragraphs_.begin() + paragraph);
}

// The reference points into the paragraph list and holds only until the document is next changed.
const std::vector<Run>& DocxDocument::runs(int32_t paragraph) const {
  check(paragraph);
  return paragraphs_[static_cast<size_t>(paragraph)].runs;
}

Alignment DocxDocument::alignment(int32_t paragraph) const {
  check(paragraph);
  return paragraphs_[static_cast<size_t>(paragraph)].alignment;
}

bool DocxDocument::page_break_before(int32_t paragraph) const {
  check(paragraph);
  return paragraphs_[static_cast<size_t>(paragraph)].page_break_before;
}

bool DocxDocument::is_caption(int32_t paragraph) const {
  check(paragraph);
  return paragraphs_[static_cast<size_t>(paragraph)].caption;
}

// Finds the next match at or after a place, across run borders but never across paragraphs. The
// offset counts only in the starting paragraph; later ones are searched from their beginning. Tag
// 0 accepts any match. Empty text finds nothing.
std::optional<DocxDocument::Place> DocxDocument::find(std::string_view text, Place from,
                                                      uint32_t tag) const {
  if (text.empty()) return std::nullopt;
  for (int32_t i = std::max(from.paragraph, 0); i < paragraph_count(); ++i) {
    const Paragraph& p = paragraphs_[static_cast<size_t>(i)];
    if (p.picture >= 0 || p.caption) continue;
    size_t at = i == from.paragraph ? from.offset : 0;
    while ((at = p.text.find(text, at)) != std::string::npos) {
      if (tag == 0) return Place{i, at};
      // Every run the match touches must carry the tag.
      bool tagged = true;
      size_t done = 0;
      for (const Run& run : p.runs) {
        size_t end = done + run.text.size();
        // Two half-open ranges overlap when each starts before the other ends. Searching "abc"
        // with tag 5 in runs "abc" (tag 0) and "abc" (tag 5) rejects offset 0 because of the first
        // run, then accepts offset 3, where that run merely touches the match.
        if (end > at && done < at + text.size() && run.tag != tag) tagged = false;
        done = end;
      }
      if (tagged) return Place{i, at};
      // One byte further, not a whole match, so that an overlapping match is not missed.
      ++at;
    }
  }
  return std::nullopt;
}

void DocxDocument::erase(Place at, size_t length) {
  check_text(at.paragraph);
  Paragraph& p = paragraphs_[static_cast<size_t>(at.paragraph)];
  // The length is compared with what is left after the offset, because offset + length could
  // overflow. The offset test has to come first, or the subtraction would wrap.
  if (at.offset > p.text.size() || length > p.text.size() - at.offset)
    throw AutomationError("no such text in the paragraph");
  size_t done = 0;
  for (Run& run : p.runs) {
    size_t begin = done;
    done += run.text.size();
    // Clips the range to this run. Erasing 2 bytes at offset 2 from "abc" and "def" takes "c" from
    // the first and "d" from the second. begin and done count the lengths from before the erasing,
    // so earlier cuts do not shift later runs.
    size_t from = std::max(begin, at.offset);
    size_t to = std::min(done, at.offset + length);
    if (from < to) run.text.erase(from - begin, to - from);
  }
  join(p);
}

// Unlike find(), this looks in captions too, so a hit may be a paragraph that erase_text()
// refuses. Returns -1 when nothing matches or the text is empty.
int32_t DocxDocument::find_text(std::string_view text, int32_t from) const {
  if (text.empty()) return -1;
  for (int32_t i = std::max(from, 0); i < paragraph_count(); ++i) {
    const Paragraph& p = paragraphs_[static_cast<size_t>(i)];
    if (p.picture < 0 && p.text.find(text) != std::string::npos) return i;
  }
  return -1;
}

// Removes the first occurrence only. Text not found, a picture or a caption gives false, while an
// index out of range throws.
bool DocxDocument::erase_text(int32_t paragraph, std::string_view text) {
  check(paragraph);
  const std::string& held = paragraphs_[static_cast<size_t>(paragraph)].text;
  size_t at = text.empty() ? std::string::npos : held.find(text);
  if (at == std::string::npos || is_picture(paragraph) || is_caption(paragraph)) return false;
  erase({paragraph, at}, text.size());
  return true;
}

void DocxDocument::set_page_break_before(int32_t paragraph, bool on) {
  check(paragraph);
  paragraphs_[static_cast<size_t>(paragraph)].page_break_before = on;
}

// Puts the picture in a paragraph of its own at the given place and, if a caption is given, a
// caption paragraph right after it. Returns the picture's index; later paragraphs move up by one
// or two.
int32_t DocxDocument::insert_picture(int32_t at, std::string png, double scale_percent,
                                     const std::string& caption) {
  if (at < 0 || at > paragraph_count()) throw AutomationError("no paragraph " + std::to_string(at));
  static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
  // A PNG file starts with 8 signature bytes, then the IHDR chunk: its length, its name at 12, the
  // width at 16 and the height at 20. These 24 bytes are all that is examined; the picture data is
  // not decoded.
  if (png.size() < 24 || png.compare(0, 8, kSignature) != 0 || png.compare(12, 4, "IHDR") != 0)
    throw AutomationError("the picture is not a PNG picture");
  uint32_t width = big_endian(png, 16);
  uint32_t height = big_endian(png, 20);
  if (width == 0 || height == 0 || width > 100000 || height > 100000)
    throw AutomationError("the picture has no usable size");
  // Written as a negated comparison so that NaN is caught as well; zero, negative and infinite
  // scales also become 100 percent.
  if (!(scale_percent > 0) || !std::isfinite(scale_percent)) scale_percent = 100.0;
  Picture picture;
  picture.png = std::move(png);
  // A picture larger than the page's text area is made smaller to fit it, keeping its shape.
  const double wide = width * kEmuPerPixel * scale_percent / 100.0;
  const double high = height * kEmuPerPixel * scale_percent / 100.0;
  // The 1.0 keeps small pictures at their scaled size. At 100 percent, 1200 by 600 pixels is
  // 11430000 by 5715000 units; the width is about twice the text area, so both sides shrink by the
  // same factor of about 0.5.
  const double fit = std::min(
      {1.0, static_cast<double>(kTextWidthEmu) / wide, static_cast<double>(kTextHeightEmu) / high});
  // At least one unit, since a tiny scale could otherwise round a side down to 0.
  picture.width_emu = std::max<int64_t>(1, static_cast<int64_t>(std::floor(wide * fit)));
  picture.height_emu = std::max<int64_t>(1, static_cast<int64_t>(std::floor(high * fit)));
  pictures_.push_back(std::move(picture));

  Paragraph holder;
  holder.picture = static_cast<int32_t>(pictures_.size() - 1);
  auto it = paragraphs_.insert(paragraphs_.begin() + at, std::move(holder));
  if (!caption.empty()) {
    Paragraph line;
    // The words go into text and not into runs; package() puts "Figure", the number and a colon in
    // front.
    line.text = caption;
    line.caption = true;
    // insert() returned a fresh iterator to the picture, so it + 1 is valid even if the list was
    // moved in memory.
    paragraphs_.insert(it + 1, std::move(line));
  }
  return at;
}

// Writes the current state as a new package and leaves the document unchanged. Each optional part
// needs three matching entries: a content type, a relationship and a use of that relationship's id
// in the body or section. If one is missing, a word processor ignores the part or refuses the
// file.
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
  // The header and footer references come before page size and margins, as the schema orders them,
  // so the section is begun here and finished after both checks.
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
  const std::string margin = std::to_string(kMarginTwips);
  section += "<w:pgSz w:w=\"" + std::to_string(kPageWidthTwips) + "\" w:h=\"" +
             std::to_string(kPageHeightTwips) + "\"/><w:pgMar w:top=\"" + margin + "\" w:right=\"" +
             margin + "\" w:bottom=\"" + margin + "\" w:left=\"" + margin +
             "\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";

  std::string body;
  // Captions are numbered by their order in the document, pictures by their place in pictures_. A
  // second picture inserted in front of the first is picture2.png, yet its caption reads "Figure
  // 1".
  int32_t figure = 0;
  for (const Paragraph& p : paragraphs_) {
    body += "<w:p>";
    std::string properties;
    // A caption always takes the Caption style. Here too the schema fixes the order: style, page
    // break, alignment.
    if (p.caption) {
      properties += "<w:pStyle w:val=\"Caption\"/>";
    } else if (!p.style.empty()) {
      properties += "<w:pStyle w:val=\"" + xml::escape(p.style) + "\"/>";
    }
    if (p.page_break_before) properties += "<w:pageBreakBefore/>";
    if (const char* jc = alignment_value(p.alignment); jc != nullptr && p.picture < 0)
      properties += std::string("<w:jc w:val=\"") + jc + "\"/>";
    if (!properties.empty()) body += "<w:pPr>" + properties + "</w:pPr>";
    if (p.picture >= 0) {
      const Picture& picture = pictures_[static_cast<size_t>(p.picture)];
      std::string n = std::to_string(p.picture + 1);
      std::string cx = std::to_string(picture.width_emu);
      std::string cy = std::to_string(picture.height_emu);
      // This id must equal the r:embed value in the drawing below, which is how the body finds the
      // image file.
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
      // The number is stored as the current result of a SEQ field, so a word processor shows it at
      // once and can renumber when it updates fields.
      ++figure;
      body += run_text("Figure ") + "<w:fldSimple w:instr=\" SEQ Figure \\* ARABIC \"><w:r><w:t>" +
              std::to_string(figure) + "</w:t></w:r></w:fldSimple>" + run_text(": " + p.text);
    } else {
      for (const Run& run : p.runs) body += run_text(run.text, run.style);
    }
    body += "</w:p>";
  }
  // Closed only now, because the loop above still added a relationship for each picture.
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
  // A template's style sheet is written back as open_template() kept it. Without one, a small
  // default supplies the Normal and Caption styles the body may name.
  if (!styles_.empty()) {
    ordered.put("word/styles.xml", styles_);
  } else {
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
  }
  for (const auto& part : package.parts()) ordered.put(part.name, part.data);
  return ordered;
}

// Reads a file as a starting point for a new document. Its page setup, headers, footers and
// pictures are not taken over; package() writes its own page setup.
DocxDocument DocxDocument::open_template(const std::string& path) {
  Package package = Package::read(path);
  const std::string* body = package.find("word/document.xml");
  if (body == nullptr) damaged(path, "no main document part");
  DocxDocument document;
  if (const std::string* styles = package.find("word/styles.xml")) {
    document.styles_ = *styles;
    // Captions need their style; a style sheet without one gets it.
    if (styles->find("w:styleId=\"Caption\"") == std::string::npos) {
      // The last closing tag is the end of the sheet, and the new style has to go in just before
      // it.
      size_t end = document.styles_.rfind("</w:styles>");
      if (end == std::string::npos) damaged(path, "style sheet not closed");
      document.styles_.insert(end, kCaptionStyle);
    }
  }
  // Paragraphs of the body (also those inside tables, one after the other); the formats of
  // their runs as far as a run says them itself.
  std::string_view text(*body);
  size_t pos = 0;
  xml::Tag tag;
  // Points to current while the scan is inside a paragraph and is null elsewhere, so that tags
  // between paragraphs are skipped.
  Paragraph* paragraph = nullptr;
  Paragraph current;
  Run run;
  bool in_run_properties = false;
  bool in_paragraph_properties = false;
  bool seen_body = false;
  try {
    while (xml::next_tag(text, pos, tag)) {
      std::string_view name = tag.name;
      if (name == "w:body" && tag.kind == xml::Tag::Open) seen_body = true;
      if (name == "w:p" && tag.kind == xml::Tag::Open) {
        current = Paragraph();
        paragraph = &current;
      } else if (name == "w:p" && (tag.kind == xml::Tag::Close || tag.kind == xml::Tag::Empty)) {
        // An empty w:p has no opening tag to reset current, which may still be in a moved-from
        // state after the previous paragraph.
        if (tag.kind == xml::Tag::Empty) current = Paragraph();
        join(current);
        document.paragraphs_.push_back(std::move(current));
        paragraph = nullptr;
      } else if (paragraph == nullptr) {
        continue;
      } else if (name == "w:pPr") {
        // Only an opening tag switches this on. An empty w:pPr has no closing tag, so treating it
        // as open would leave the flag set for the text that follows; w:rPr works the same way.
        in_paragraph_properties = tag.kind == xml::Tag::Open;
      } else if (name == "w:rPr") {
        in_run_properties = tag.kind == xml::Tag::Open;
      } else if (name == "w:r" && tag.kind == xml::Tag::Open) {
        // The fresh run also discards formats of the paragraph mark: a w:rPr inside w:pPr passes
        // through the same code below and sets them on the old run.
        run = Run();
      } else if (name == "w:r" && tag.kind == xml::Tag::Close) {
        paragraph->runs.push_back(std::move(run));
        run = Run();
      } else if (name == "w:t" && tag.kind == xml::Tag::Open) {
        // The text is taken straight from the source up to its closing tag and decoded, then the
        // scan goes on behind the 6 characters of that tag.
        size_t close = text.find("</w:t>", tag.end);
        if (close == std::string_view::npos) damaged(path, "text not closed");
        run.text += xml::decode_text(text.substr(tag.end, close - tag.end));
        pos = close + 6;
      } else if (name == "w:tab" && !in_paragraph_properties) {
        run.text += '\t';
      } else if ((name == "w:br" || name == "w:cr") && !in_paragraph_properties) {
        // A space and not a line break, since run_text() drops control characters and the words on
        // both sides would run together.
        run.text += ' ';
      } else if (in_paragraph_properties && name == "w:pStyle") {
        paragraph->style = xml::attribute(tag.attrs, "w:val").value_or(std::string());
      } else if (in_paragraph_properties && name == "w:jc") {
        std::string value = xml::attribute(tag.attrs, "w:val").value_or(std::string());
        paragraph->alignment = value == "center"                    ? Alignment::Center
                               : value == "right" || value == "end" ? Alignment::Right
                               : value == "both"                    ? Alignment::Justify
                                                                    : Alignment::Left;
      } else if (in_paragraph_properties && name == "w:pageBreakBefore") {
        paragraph->page_break_before = switch_attribute(tag.attrs);
      } else if (in_run_properties) {
        RunStyle& s = run.style;
        if (name == "w:b") s.bold = switch_attribute(tag.attrs);
        if (name == "w:i") s.italic = switch_attribute(tag.attrs);
        if (name == "w:strike") s.strike = switch_attribute(tag.attrs);
        if (name == "w:u") {
          std::string value = xml::attribute(tag.attrs, "w:val").value_or("single");
          // Every kind of underline but "none" counts, so a double one is later written as a
          // single one.
          s.underline = value != "none";
        }
        // A missing or malformed size becomes 0, for which run_properties() writes no size.
        if (name == "w:sz") s.half_points = std::clamp(number_attribute(tag.attrs, 0), 0, 3276);
        if (name == "w:position") s.raise = std::clamp(number_attribute(tag.attrs, 0), -3276, 3276);
        if (name == "w:rFonts")
          s.font = xml::attribute(tag.attrs, "w:ascii").value_or(std::string());
        if (name == "w:color") {
          std::string value = xml::attribute(tag.attrs, "w:val").value_or(std::string());
          uint32_t rgb = 0;
          auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), rgb, 16);
          // Exactly six hex digits are accepted, so "auto" leaves the colour as it was. "112233"
          // is turned round to 0x332211, the order RunStyle uses.
          if (value.size() == 6 && ec == std::errc() && end == value.data() + value.size())
            s.colour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        }
      }
    }
  } catch (const AutomationError& error) {
    damaged(path, error.what());
  }
  if (!seen_body) damaged(path, "no document body");
  return document;
}

// The package is built completely before the write begins, so an exception while building it
// leaves the target file alone.
void DocxDocument::save_as(const std::string& path, Package::Replace replace) const {
  package().write(path, replace);
}

}  // namespace plat::office
