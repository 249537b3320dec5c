#pragma once
// A rich-text document: characters, each with a character format, in paragraphs that end with a
// carriage return (13) and carry a paragraph format. The last paragraph has no mark; its format
// is the document's closing paragraph format.
//
// Formats are kept once each in a table and characters refer to them by index, so a long text
// with few formats stays small. A query over a range answers, like the rich-edit control, the
// properties that are the same over the whole range (in the mask) and their values.
//
// A value: copy it to keep a state (undo does).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/richtext/RichFormats.h"

namespace plat::richtext {

// The character properties the document keeps (a CharFormat2 with every kept field set).
struct CharStyle {
  uint32_t effects = 0;  // cfe:: bits
  int32_t height = 200;  // twips (10 pt)
  int32_t offset = 0;    // twips, positive up
  Color color = 0;
  uint8_t charset = 0;
  std::string face = "Arial";
  uint32_t lcid = 0;
  // For the object mark alone (RichDocument::kObjectMark): the RTF group of the picture or
  // embedded object it stands for, as the file wrote it, written back unchanged. Empty for text.
  std::string object;
  bool operator==(const CharStyle&) const = default;

  CharFormat2 to_format() const;  // every kept field, mask cfm::kAll
  // Takes the fields that the format's mask names.
  void apply(const CharFormat2& format);
};

struct ParaStyle {
  uint16_t alignment = pfa::kLeft;
  uint16_t numbering = 0;
  int32_t start_indent = 0;
  int32_t right_indent = 0;
  int32_t offset = 0;
  std::vector<int32_t> tabs;
  bool operator==(const ParaStyle&) const = default;

  ParaFormat2 to_format() const;
  void apply(const ParaFormat2& format);
};

class RichDocument {
 public:
  static constexpr char32_t kParagraphMark = U'\r';
  // One character that stands for a picture or embedded object of the text (its style holds
  // the object), as the rich-edit control counts one.
  static constexpr char32_t kObjectMark = U'\uFFFC';

  int32_t length() const { return static_cast<int32_t>(text_.size()); }
  const std::u32string& text() const { return text_; }
  // The characters of [start, end) as UTF-8.
  std::string text_utf8(int32_t start, int32_t end) const;

  const CharStyle& char_style_at(int32_t pos) const;
  // The format of [start, end) with the mask of the properties uniform over it; an empty range
  // answers the style of the character before it (the one after it at the start).
  CharFormat2 char_format(int32_t start, int32_t end) const;
  void set_char_format(int32_t start, int32_t end, const CharFormat2& format);
  // The paragraph range [first, last] that holds each position.
  void paragraph_bounds(int32_t pos, int32_t* first, int32_t* end) const;
  const ParaStyle& para_style_at(int32_t pos) const;
  ParaFormat2 para_format(int32_t start, int32_t end) const;
  void set_para_format(int32_t start, int32_t end, const ParaFormat2& format);

  // Replaces [start, end) by text (UTF-8; "\n" and "\r\n" become paragraph marks) in one
  // character style, without the style's object; the inserted paragraphs take the paragraph
  // style at start.
  void replace(int32_t start, int32_t end, std::string_view utf8, const CharStyle& style);
  // Replaces [start, end) by another document's whole content.
  void replace(int32_t start, int32_t end, const RichDocument& other);
  // Characters [start, end) as a document of their own.
  RichDocument slice(int32_t start, int32_t end) const;

  // Appending, as a reader builds a document.
  void append(char32_t c, const CharStyle& style, const ParaStyle& para);
  // The closing paragraph's style, kept when the text ends without a mark.
  void set_closing_para(const ParaStyle& para) { closing_para_ = intern(paras_, para); }

  // Clamps a position to [0, length()].
  int32_t clamp(int32_t pos) const;

 private:
  template <class T>
  static uint32_t intern(std::vector<T>& table, const T& value);
  // Sets the paragraph style of every character of the paragraph that ends at `mark` (or of the
  // closing paragraph).
  void set_para_of(int32_t pos, uint32_t para);

  std::u32string text_;
  std::vector<uint32_t> char_of_;  // per character: index into chars_
  std::vector<uint32_t> para_of_;  // per character: index into paras_
  std::vector<CharStyle> chars_{CharStyle{}};
  std::vector<ParaStyle> paras_{ParaStyle{}};
  uint32_t closing_para_ = 0;
};

}  // namespace plat::richtext
