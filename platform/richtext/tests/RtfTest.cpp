// Rich-text documents: uniform-format queries, paragraph formats, editing, and RTF round trips
// of every character and paragraph property the control keeps.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/richtext/RichDocument.h"
#include "platform/richtext/Rtf.h"
#include "platform/testkit/DamagedCopies.h"

namespace plat::richtext {
namespace {

CharFormat2 format_of(uint32_t mask, uint32_t effects) {
  CharFormat2 f;
  f.mask = mask;
  f.effects = effects;
  return f;
}

RichDocument plain(const char* text) {
  RichDocument d;
  d.replace(0, 0, text, CharStyle{});
  return d;
}

TEST(RichDocumentTest, QueryReportsOnlyUniformProperties) {
  RichDocument d = plain("abcdef");
  CharFormat2 link = format_of(cfm::kLcid | cfm::kUnderline, cfe::kUnderline);
  link.lcid = 7;
  d.set_char_format(2, 4, link);

  CharFormat2 inside = d.char_format(2, 4);
  EXPECT_TRUE(inside.mask & cfm::kLcid);
  EXPECT_EQ(inside.lcid, 7u);
  EXPECT_TRUE(inside.effects & cfe::kUnderline);

  CharFormat2 across = d.char_format(1, 3);
  EXPECT_FALSE(across.mask & cfm::kLcid);
  EXPECT_FALSE(across.mask & cfm::kUnderline);
  EXPECT_TRUE(across.mask & cfm::kBold);  // still the same over both

  CharFormat2 plain_part = d.char_format(4, 6);
  EXPECT_TRUE(plain_part.mask & cfm::kLcid);
  EXPECT_EQ(plain_part.lcid, 0u);
}

TEST(RichDocumentTest, SetFormatChangesOnlyMaskedFields) {
  RichDocument d = plain("xy");
  CharFormat2 bold = format_of(cfm::kBold, cfe::kBold);
  d.set_char_format(0, 2, bold);
  CharFormat2 red = format_of(cfm::kColor, 0);
  red.text_color = 0x0000FF;
  d.set_char_format(1, 2, red);
  EXPECT_TRUE(d.char_style_at(0).effects & cfe::kBold);
  EXPECT_TRUE(d.char_style_at(1).effects & cfe::kBold);
  EXPECT_EQ(d.char_style_at(1).color, 0x0000FFu);
  EXPECT_EQ(d.char_style_at(0).color, 0u);
}

TEST(RichDocumentTest, FaceNameWithoutTerminatorIsReadToItsWidth) {
  CharFormat2 f = format_of(cfm::kFace, 0);
  std::memset(f.face_name.data(), 'A', f.face_name.size());  // no terminating zero
  CharStyle s;
  s.apply(f);
  EXPECT_EQ(s.face.size(), f.face_name.size());
}

TEST(RichDocumentTest, ParagraphFormatCoversWholeParagraphs) {
  RichDocument d = plain("one\ntwo\nthree");
  EXPECT_EQ(d.length(), 13);
  EXPECT_EQ(d.text()[3], U'\r');
  ParaFormat2 centre;
  centre.mask = pfm::kAlignment;
  centre.alignment = pfa::kCenter;
  d.set_para_format(5, 5, centre);  // the caret inside "two"
  EXPECT_EQ(d.para_style_at(0).alignment, pfa::kLeft);
  EXPECT_EQ(d.para_style_at(4).alignment, pfa::kCenter);
  EXPECT_EQ(d.para_style_at(7).alignment, pfa::kCenter);  // its mark
  EXPECT_EQ(d.para_style_at(8).alignment, pfa::kLeft);

  ParaFormat2 across = d.para_format(0, 6);
  EXPECT_FALSE(across.mask & pfm::kAlignment);

  // Joining two paragraphs keeps the style of the paragraph the text ends in.
  d.replace(7, 8, "", CharStyle{});
  EXPECT_EQ(d.para_style_at(4).alignment, d.para_style_at(8).alignment);
}

TEST(RichDocumentTest, CrLfIsOneParagraphMark) {
  RichDocument d = plain("a\r\nb\nc\rd");
  EXPECT_EQ(d.text(), U"a\rb\rc\rd");
}

void expect_same(const RichDocument& a, const RichDocument& b) {
  ASSERT_EQ(a.text(), b.text());
  for (int32_t i = 0; i < a.length(); ++i) {
    EXPECT_EQ(a.char_style_at(i), b.char_style_at(i)) << "character " << i;
    EXPECT_EQ(a.para_style_at(i), b.para_style_at(i)) << "character " << i;
  }
  EXPECT_EQ(a.para_style_at(a.length()), b.para_style_at(b.length()));
}

TEST(RtfTest, RoundTripKeepsEveryCharacterProperty) {
  struct Case {
    const char* name;
    uint32_t mask;
    uint32_t effects;
    int32_t height;
    int32_t offset;
    Color color;
    const char* face;
    uint32_t lcid;
  };
  const Case cases[] = {
      {"bold", cfm::kBold, cfe::kBold, 0, 0, 0, "", 0},
      {"italic", cfm::kItalic, cfe::kItalic, 0, 0, 0, "", 0},
      {"underline", cfm::kUnderline, cfe::kUnderline, 0, 0, 0, "", 0},
      {"strike", cfm::kStrikeOut, cfe::kStrikeOut, 0, 0, 0, "", 0},
      {"protected", cfm::kProtected, cfe::kProtected, 0, 0, 0, "", 0},
      {"size", cfm::kSize, 0, 360, 0, 0, "", 0},
      {"raised", cfm::kOffset, 0, 0, 60, 0, "", 0},
      {"lowered", cfm::kOffset, 0, 0, -60, 0, "", 0},
      {"colour", cfm::kColor, 0, 0, 0, 0x00123456, "", 0},
      {"face", cfm::kFace, 0, 0, 0, 0, "Times New Roman", 0},
      {"link id", cfm::kLcid, 0, 0, 0, 0, "", 40007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RichDocument d = plain("plain marked plain");
    CharFormat2 f = format_of(c.mask, c.effects);
    f.height = c.height;
    f.offset = c.offset;
    f.text_color = c.color;
    std::strncpy(f.face_name.data(), c.face, f.face_name.size() - 1);
    f.lcid = c.lcid;
    d.set_char_format(6, 12, f);
    RichDocument back = read_rtf(write_rtf(d));
    expect_same(d, back);
  }
}

TEST(RtfTest, RoundTripKeepsParagraphProperties) {
  RichDocument d = plain("left\nright\ncentre\njustified\nbullet\nindented\ttab\nlast");
  auto para = [&](int32_t pos, auto fill) {
    ParaFormat2 f;
    fill(f);
    d.set_para_format(pos, pos, f);
  };
  para(6, [](ParaFormat2& f) {
    f.mask = pfm::kAlignment;
    f.alignment = pfa::kRight;
  });
  para(12, [](ParaFormat2& f) {
    f.mask = pfm::kAlignment;
    f.alignment = pfa::kCenter;
  });
  para(19, [](ParaFormat2& f) {
    f.mask = pfm::kAlignment;
    f.alignment = pfa::kJustify;
  });
  para(29, [](ParaFormat2& f) {
    f.mask = pfm::kNumbering | pfm::kStartIndent | pfm::kOffset;
    f.numbering = kNumberingBullet;
    f.start_indent = 360;
    f.offset = 360;
  });
  para(37, [](ParaFormat2& f) {
    f.mask = pfm::kStartIndent | pfm::kRightIndent | pfm::kOffset | pfm::kTabStops;
    f.start_indent = 720;
    f.right_indent = 144;
    f.offset = -360;
    f.tab_count = 2;
    f.tabs[0] = 1440;
    f.tabs[1] = 2880;
  });
  para(50, [](ParaFormat2& f) {
    f.mask = pfm::kAlignment;
    f.alignment = pfa::kCenter;
  });
  std::string rtf = write_rtf(d);
  RichDocument back = read_rtf(rtf);
  expect_same(d, back);
  EXPECT_NE(rtf.find("\\qr"), std::string::npos);
  EXPECT_NE(rtf.find("\\tx1440"), std::string::npos);
}

// A bulleted paragraph's words come back as they went, however often the text is written and
// read (each copy and paste, each save and reopen): with or without other paragraph properties,
// first, between or last, with or without its own mark.
TEST(RtfTest, BulletedTextComesBackTheSameAtEachWriteAndRead) {
  struct Case {
    const char* text;
    int32_t bulleted;  // a position in the bulleted paragraph
    uint32_t mask;     // the properties set with the bullet
  };
  const Case cases[] = {
      {"Knee", 0, pfm::kNumbering},
      {"Knee\n", 0, pfm::kNumbering},
      {"Gait\nKnee\nHip", 6, pfm::kNumbering},
      {"Gait\nKnee", 6, pfm::kNumbering},
      {"Gait\nKnee", 6, pfm::kNumbering | pfm::kAlignment},
      {"Gait\nKnee", 6, pfm::kNumbering | pfm::kStartIndent | pfm::kOffset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RichDocument d = plain(c.text);
    ParaFormat2 f;
    f.mask = c.mask;
    f.numbering = kNumberingBullet;
    f.alignment = pfa::kCenter;
    f.start_indent = 360;
    f.offset = 360;
    d.set_para_format(c.bulleted, c.bulleted, f);
    RichDocument back = d;
    for (int round = 0; round < 3; ++round) {
      back = read_rtf(write_rtf(back));
      EXPECT_EQ(back.text(), d.text()) << "after " << round + 1 << " rounds";
    }
    expect_same(d, back);
  }
}

TEST(RtfTest, RoundTripKeepsTextOutsideAscii) {
  RichDocument d = plain("caf\xC3\xA9 {braces} back\\slash \xE2\x82\xAC \xCE\xA9 \xF0\x9F\x98\x80");
  std::string rtf = write_rtf(d);
  EXPECT_NE(rtf.find("\\'e9"), std::string::npos);    // in the code page
  EXPECT_NE(rtf.find("\\'80"), std::string::npos);    // the euro sign is 0x80 there
  EXPECT_NE(rtf.find("\\u937?"), std::string::npos);  // outside it
  expect_same(d, read_rtf(rtf));
}

TEST(RtfTest, ReadsCommonWriterOutput) {
  const char* rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\froman Times New Roman;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
      "{\\*\\generator Some Writer;}{\\info{\\title secret}}\\viewkind4\\uc1\\pard\\qc\\f0\\fs24 "
      "Hello \\b bold\\b0  {\\i it}\\cf1  red\\cf0\\par\r\n"
      "\\pard\\f1 x\\~y\\tab z\\u8364?\\par\r\n}";
  RichDocument d = read_rtf(rtf);
  EXPECT_EQ(d.text(), U"Hello bold it red\rx\u00A0y\tz\u20AC\r");
  EXPECT_EQ(d.para_style_at(0).alignment, pfa::kCenter);
  EXPECT_EQ(d.para_style_at(18).alignment, pfa::kLeft);
  EXPECT_TRUE(d.char_style_at(6).effects & cfe::kBold);
  EXPECT_FALSE(d.char_style_at(11).effects & cfe::kBold);
  EXPECT_TRUE(d.char_style_at(11).effects & cfe::kItalic);
  EXPECT_FALSE(d.char_style_at(14).effects & cfe::kItalic);  // the group ended
  EXPECT_EQ(d.char_style_at(15).color, 0x0000FFu);
  EXPECT_EQ(d.char_style_at(0).height, 240);
  EXPECT_EQ(d.char_style_at(18).face, "Times New Roman");
}

// A table as word processors write it (row properties before the cells, or after them in a group
// of their own, cells empty or of several paragraphs) reads as lines of the text: a tab between
// cells, a paragraph's end after each row, so that no two cells' words run together, and the
// cells' edges as the lines' tab stops where they came first; written and read again, the text
// stays so.
TEST(RtfTest, TableCellsAndRowsStayApart) {
  const std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 ";
  const std::string row = "\\trowd\\trgaph108\\trleft-108\\cellx4428\\cellx8856";
  struct Case {
    const char* name;
    std::string body;
    std::u32string text;
    int32_t last_row;  // a position in the last row
    std::vector<int32_t> tabs;
  };
  const Case cases[] = {
      {"properties first",
       "Before\\par " + row + "\\pard\\intbl Cell A\\cell Cell B\\cell\\row " + row +
           "\\pard\\intbl Cell C\\cell Cell D\\cell\\row\\pard After\\par",
       U"Before\rCell A\tCell B\rCell C\tCell D\rAfter\r",
       21,
       {4428}},
      {"properties after the cells",
       "\\pard\\intbl\\itap1 Cell A\\cell Cell B\\cell {" + row +
           "\\row}\\pard\\intbl\\itap1 Cell C\\cell Cell D\\cell {" + row + "\\row}\\pard After",
       U"Cell A\tCell B\rCell C\tCell D\rAfter",
       14,
       {4428}},
      {"empty cells",
       row + "\\pard\\intbl\\cell Cell B\\cell\\row " + row +
           "\\pard\\intbl\\cell\\cell\\row\\pard",
       U"\tCell B\r\t\r",
       8,
       {4428}},
      {"cell of two paragraphs",
       row + "\\pard\\intbl Knee\\par angle\\cell 12\\cell\\row\\pard After",
       U"Knee\rangle\t12\rAfter",
       5,
       {4428}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RichDocument d = read_rtf(head + c.body + "}");
    EXPECT_EQ(d.text(), c.text);
    EXPECT_EQ(d.para_style_at(c.last_row).tabs, c.tabs);
    EXPECT_TRUE(d.para_style_at(d.length()).tabs.empty()) << "the text after the table has none";
    const RichDocument back = read_rtf(write_rtf(d));
    EXPECT_EQ(back.text(), c.text);
    EXPECT_EQ(back.para_style_at(c.last_row).tabs, c.tabs);
  }
}

TEST(RtfTest, BadInputIsRefused) {
  const char* bad[] = {"", "plain text", "{\\rtf1 unclosed", "{\\rtf1 {\\b x}", "\\rtf1}"};
  for (const char* rtf : bad) {
    SCOPED_TRACE(rtf);
    EXPECT_THROW(read_rtf(rtf), RtfError);
  }
  std::string deep = "{\\rtf1 " + std::string(100000, '{') + std::string(100000, '}') + "}";
  EXPECT_THROW(read_rtf(deep), RtfError);
}

// Damaged copies of a common writer's text (cut short, bytes flipped, control words' numbers
// made huge, negative or no numbers) read into a document or are refused with the reader's error.
TEST(RtfTest, DamagedCopiesReadOrAreRefused) {
  const std::string good =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\froman Times New Roman;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
      "\\viewkind4\\uc1\\pard\\qc\\li720\\ri360\\fi-360\\sb120\\sa240\\tx1440\\f0\\fs24 "
      "Hello \\b bold\\b0  {\\i it}\\cf1  red\\cf0\\par\r\n"
      "\\pard\\f1 x\\~y\\tab z\\u8364?\\'e9{\\*\\blob\\bin3 {\\x}\\par\r\n}";
  ASSERT_NO_THROW(read_rtf(good));
  std::vector<plat::testkit::DamagedCopy> copies = plat::testkit::damaged_copies(good);
  for (plat::testkit::DamagedCopy& copy : plat::testkit::damaged_numbers(good))
    copies.push_back(std::move(copy));
  for (const plat::testkit::DamagedCopy& copy : copies) {
    SCOPED_TRACE(copy.name);
    try {
      RichDocument d = read_rtf(copy.bytes);
      EXPECT_LE(d.length(), static_cast<int32_t>(copy.bytes.size()));
    } catch (const RtfError&) {
    }
  }
}

TEST(RtfTest, BinaryDataIsSkippedWhole) {
  // The three bytes after \bin would otherwise open a group and start a control word.
  RichDocument d = read_rtf("{\\rtf1 a{\\*\\blob\\bin3 {\\x}b}");
  EXPECT_EQ(d.text(), U"ab");
}

// Pictures and embedded objects as other writers put them in a text: the rich-edit control's own
// picture, a word processor's picture with the one it writes for older readers, an embedded
// object with its shown picture, and one with binary data. Each stands as one object mark between
// the words around it, and goes out again as the bytes it came in, through a copy of the text
// and after typing beside it; typed text never takes the picture's place. A picture inside a
// header is not the text's and stays out.
TEST(RtfTest, PicturesAndObjectsAreKeptAsTheyCame) {
  const std::string png = "89504e470d0a1a0a0000000d49484452000000010000000108020000009077";
  const std::vector<std::vector<std::string>> cases = {
      {"{\\pict\\pngblip\\picw1\\pich1\\picwgoal15\\pichgoal15 " + png + "}"},
      {"{\\*\\shppict{\\pict{\\*\\picprop}\\pngblip " + png + "}}",
       "{\\nonshppict{\\pict\\wmetafile8\\picw1\\pich1 0100090000}}"},
      {"{\\object\\objemb{\\*\\objclass Paint.Picture}\\objw10\\objh10{\\*\\objdata 01050000}"
       "{\\result{\\pict\\dibitmap0 28000000}}}"},
      {"{\\pict\\pngblip\\bin4 {}\\}}"},
  };
  for (const std::vector<std::string>& groups : cases) {
    std::string picture;
    for (const std::string& group : groups) picture += group;
    SCOPED_TRACE(picture);
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\header{\\pict\\pngblip " + png +
        "}}\\f0 Before " + picture + "\\b after\\b0\\par\r\n}";
    RichDocument d = read_rtf(rtf);
    EXPECT_EQ(d.text(), U"Before \uFFFCafter\r");
    EXPECT_FALSE(d.char_style_at(7).effects & cfe::kBold);
    EXPECT_EQ(d.char_style_at(7).object, picture);

    // Through a copy of the text, with a word typed at each side of the picture.
    RichDocument copy = read_rtf(write_rtf(d.slice(0, d.length())));
    copy.replace(8, 8, "X", copy.char_style_at(7));
    copy.replace(7, 7, "Y", copy.char_style_at(7));
    EXPECT_EQ(copy.text(), U"Before Y\uFFFCXafter\r");
    const std::string out = write_rtf(copy);
    EXPECT_NE(out.find(picture), std::string::npos) << out;
    EXPECT_EQ(out.find(picture), out.rfind(picture));
    const auto count = [&](const std::string& text) {
      size_t n = 0;
      for (size_t at = text.find(png); at != std::string::npos; at = text.find(png, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count(out), count(picture));  // nothing of the header's
    EXPECT_EQ(read_rtf(out).text(), copy.text());
  }
}

TEST(RtfTest, EmptyDocumentRoundTrips) {
  RichDocument empty;
  RichDocument back = read_rtf(write_rtf(empty));
  EXPECT_EQ(back.length(), 0);
}

}  // namespace
}  // namespace plat::richtext
