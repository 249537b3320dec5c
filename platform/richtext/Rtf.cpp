/*
 * Turns a RichDocument into RTF text and RTF text back into a RichDocument. Writing makes the body
 * first, run by run, while the fonts and colours it meets collect in tables; the header that lists
 * them is composed afterwards and put in front. Reading is one forward pass with a stack of group
 * states: a brace pushes or pops, a control word changes the top state or the paragraph, and a
 * character is appended with the styles then in force. Pictures and embedded objects are not
 * interpreted but carried as raw RTF behind one object mark. Both directions share the units, with
 * twips in the document and half points for font size and rise in the RTF.
 */
#include "platform/richtext/Rtf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "platform/base/Cp1252.h"

namespace plat::richtext {
namespace {

// Groups nest at most this deep; deeper input is refused rather than followed.
constexpr size_t kMaxDepth = 256;
// The farthest indent or tab a paragraph keeps, in twips (about 18 metres), and the largest rise
// or drop of characters, in half points (as the largest font size).
constexpr int32_t kMaxTwips = 1 << 20;
constexpr int32_t kMaxRise = 3276;

// A Color holds red in its lowest byte, then green, then blue, so 0x0000FF is pure red. The
// reader's colour table branch builds the same layout.
uint8_t red_of(Color c) { return c & 0xFF; }
uint8_t green_of(Color c) { return (c >> 8) & 0xFF; }
uint8_t blue_of(Color c) { return (c >> 16) & 0xFF; }

// The fonts and colours met while the body is written. Their positions are already in the body as
// \f and \cf numbers, so entries may be appended but not reordered or removed.
struct Tables {
  std::vector<std::pair<std::string, uint8_t>> fonts;  // face, charset
  std::vector<Color> colors;                           // index 1 up; 0 is automatic

  // Finds the face and charset as a pair, or appends them: the same face with another charset gets
  // an entry of its own.
  int font_index(const CharStyle& s) {
    for (size_t i = 0; i < fonts.size(); ++i) {
      if (fonts[i].first == s.face && fonts[i].second == s.charset) return static_cast<int>(i);
    }
    fonts.emplace_back(s.face, s.charset);
    return static_cast<int>(fonts.size() - 1);
  }
  // Answers one more than the position in the vector, because the written table opens with an
  // empty entry for the automatic colour: the first colour stored is \cf1.
  int color_index(const CharStyle& s) {
    if (s.effects & cfe::kAutoColor) return 0;
    auto it = std::find(colors.begin(), colors.end(), s.color);
    if (it != colors.end()) return static_cast<int>(it - colors.begin()) + 1;
    colors.push_back(s.color);
    return static_cast<int>(colors.size());
  }
};

// Writes a run's style in full. \plain comes first because it resets the character properties, so
// effects of the run before need no switching off, and words placed ahead of it would be lost.
void put_char_style(std::string& out, const CharStyle& s, Tables& t) {
  out += "\\plain\\f" + std::to_string(t.font_index(s));
  // Height 200 becomes \fs20, which the reader multiplies back to 200; a remainder below ten twips
  // is dropped.
  out += "\\fs" + std::to_string(s.height / 10);  // half points
  if (int c = t.color_index(s); c != 0) out += "\\cf" + std::to_string(c);
  if (s.effects & cfe::kBold) out += "\\b";
  if (s.effects & cfe::kItalic) out += "\\i";
  if (s.effects & cfe::kUnderline) out += "\\ul";
  if (s.effects & cfe::kStrikeOut) out += "\\strike";
  if (s.effects & cfe::kProtected) out += "\\protect";
  if (s.offset > 0) out += "\\up" + std::to_string(s.offset / 10);
  if (s.offset < 0) out += "\\dn" + std::to_string(-s.offset / 10);
  if (s.lcid != 0) out += "\\lang" + std::to_string(s.lcid);
  // The reader takes one space as part of the control word before it, so a run that itself begins
  // with a space keeps it.
  out += ' ';
}

// Writes a paragraph's properties from a fresh \pard, so that nothing carries over from the
// paragraph before. For a bullet, \pntext holds the visible bullet for readers that do not know
// \pn; the reader below skips the first and takes the bullet from the second.
void put_para_style(std::string& out, const ParaStyle& p) {
  out += "\\pard";
  if (p.numbering == kNumberingBullet)
    out += "{\\pntext\\f0 \\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}";
  switch (p.alignment) {
    case pfa::kRight:
      out += "\\qr";
      break;
    case pfa::kCenter:
      out += "\\qc";
      break;
    case pfa::kJustify:
      out += "\\qj";
      break;
    default:
      break;
  }
  // RTF's \li is where the body lines start; the first line is \fi from there.
  if (p.start_indent + p.offset != 0) out += "\\li" + std::to_string(p.start_indent + p.offset);
  // The sign turns because offset runs from the first line to the body and \fi the other way.
  // Start indent 0 with offset 360 gives \li360\fi-360, a hanging indent.
  if (p.offset != 0) out += "\\fi" + std::to_string(-p.offset);
  if (p.right_indent != 0) out += "\\ri" + std::to_string(p.right_indent);
  for (int32_t tab : p.tabs) out += "\\tx" + std::to_string(tab);
  // A space ends the last control word; after the bullet's groups alone it would be text.
  if (out.back() != '}') out += ' ';
}

void put_text_char(std::string& out, char32_t c) {
  switch (c) {
    case U'\\':
      out += "\\\\";
      return;
    case U'{':
      out += "\\{";
      return;
    case U'}':
      out += "\\}";
      return;
    case U'\t':
      out += "\\tab ";
      return;
    case U'\v':
      out += "\\line ";
      return;
    default:
      break;
  }
  if (c >= 0x20 && c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  int b = unicode_to_cp1252(c);
  char hex[16];
  if (b >= 0 && c >= 0x20) {
    std::snprintf(hex, sizeof hex, "\\'%02x", b);
    out += hex;
    return;
  }
  // Outside the code page: \u with the signed 16-bit value, '?' for readers that skip it.
  auto put_unit = [&](uint32_t unit) {
    out += "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
  };
  if (c > 0xFFFF) {
    uint32_t v = c - 0x10000;
    put_unit(0xD800 + (v >> 10));
    put_unit(0xDC00 + (v & 0x3FF));
  } else {
    put_unit(c);
  }
}

}  // namespace

std::string write_rtf(const RichDocument& doc) {
  Tables tables;
  // Puts the default style's font at entry 0, which \deff0, the bullet's \f0 and the reader's
  // \plain all refer to.
  tables.font_index(CharStyle{});
  std::string body;
  const CharStyle* last_char = nullptr;
  const ParaStyle* last_para = nullptr;
  bool para_start = true;
  const std::u32string& text = doc.text();
  for (int32_t i = 0; i < doc.length(); ++i) {
    const ParaStyle& p = doc.para_style_at(i);
    // Paragraph properties are written just at a paragraph's first character, and just when they
    // differ from those written last; RTF keeps them in force across \par.
    if (para_start && (last_para == nullptr || !(p == *last_para))) {
      put_para_style(body, p);
      last_para = &p;
      // Makes the character style be written again after the paragraph's words, even if it has not
      // changed.
      last_char = nullptr;
    }
    para_start = false;
    const CharStyle& s = doc.char_style_at(i);
    if (last_char == nullptr || !(s == *last_char)) {
      put_char_style(body, s, tables);
      last_char = &s;
    }
    if (text[i] == RichDocument::kParagraphMark) {
      // The line break after \par is for the layout of the RTF source; the reader passes over bare
      // line breaks.
      body += "\\par\r\n";
      para_start = true;
    } else if (text[i] == RichDocument::kObjectMark && !s.object.empty()) {
      // The object is a complete RTF group as the reader cut it out, so it goes in unescaped. A
      // mark without an object is written as an ordinary character.
      body += s.object;
    } else {
      put_text_char(body, text[i]);
    }
  }
  // The text after the last mark is a paragraph too, and it may be empty. For an empty document
  // this is the one place that writes a \pard.
  const ParaStyle& closing = doc.para_style_at(doc.length());
  if (last_para == nullptr || !(closing == *last_para)) put_para_style(body, closing);

  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  for (size_t i = 0; i < tables.fonts.size(); ++i) {
    out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" +
           std::to_string(tables.fonts[i].second) + " ";
    std::string face;
    for (char ch : tables.fonts[i].first) {
      // In a font table these characters would end the entry or be read as syntax, so the face is
      // written without them.
      if (ch == ';' || ch == '{' || ch == '}' || ch == '\\') continue;
      face += ch;
    }
    out += face + ";}";
  }
  out += "}\r\n";
  if (!tables.colors.empty()) {
    // The lone semicolon is entry 0, the automatic colour. A single red gives
    // ;\red255\green0\blue0; and is chosen by \cf1.
    out += "{\\colortbl ;";
    for (Color c : tables.colors) {
      out += "\\red" + std::to_string(red_of(c)) + "\\green" + std::to_string(green_of(c)) +
             "\\blue" + std::to_string(blue_of(c)) + ";";
    }
    out += "}\r\n";
  }
  out += "\\viewkind4\\uc1";
  out += body;
  out += "}\r\n";
  return out;
}

namespace {

// What a brace saves and restores. An opening brace pushes a copy of the state above it, so
// formatting, uc, skip and destination pass into inner groups; the closing brace drops the copy
// and with it the changes made inside.
struct GroupState {
  CharStyle chars;
  ParaStyle para;
  int uc = 1;           // characters that stand for one \u
  bool skip = false;    // inside a destination whose text is not document text
  int destination = 0;  // 1 font table, 2 colour table, 3 a font entry
  size_t open_at = 0;   // where the group's "{" stands
  // A picture or embedded object: the whole group is kept as it is, for one object mark.
  bool keep_whole = false;
  bool alternative = false;  // the picture for older readers that follows a picture
};

// Reads one RTF text, once: read() moves the document out at its end. It holds a view of the text,
// so the caller's bytes must stay in place until read() returns.
class Reader {
 public:
  explicit Reader(std::string_view rtf, bool take_cut_short = false)
      : in_(rtf), take_cut_short_(take_cut_short) {}

  // Whether the text read ended inside a group.
  bool cut_short() const { return cut_short_; }

  RichDocument read() {
    size_t start = 0;
    while (start < in_.size() && std::isspace(static_cast<unsigned char>(in_[start]))) ++start;
    // An empty or all-blank text also ends here, since substr at the very end gives an empty view
    // and does not throw.
    if (in_.substr(start, 5) != "{\\rtf") throw RtfError("The text is not RTF.");
    pos_ = start;
    // A base state below the outermost group. It gives state() something to return at all times,
    // and a stack back at size 1 shows that the outermost group has closed.
    stack_.push_back(GroupState{});
    bool closed = false;
    while (pos_ < in_.size() && !closed) {
      char c = in_[pos_];
      if (c == '{') {
        const size_t open_at = pos_;
        ++pos_;
        // The base state counts towards the depth, so 255 groups can be open and the 256th opening
        // is refused.
        if (stack_.size() >= kMaxDepth) throw RtfError("The RTF nests too deep.");
        GroupState g = stack_.back();
        // A group directly inside the font table is one font's entry; groups nested in an entry
        // stay part of it.
        g.destination = g.destination == 1 ? 3 : g.destination;
        g.open_at = open_at;
        // These flags are not inherited: the group that carries the picture's word is cut out as
        // one piece, not again for each group inside it.
        g.keep_whole = false;
        g.alternative = false;
        stack_.push_back(g);
        star_ = false;
      } else if (c == '}') {
        ++pos_;
        end_group();
        // Reading stops at the outermost closing brace, and whatever follows it is ignored.
        if (stack_.size() == 1) closed = true;
      } else if (c == '\\') {
        control();
      } else if (c == '\r' || c == '\n') {
        ++pos_;
      } else {
        ++pos_;
        text_byte(static_cast<uint8_t>(c));
      }
    }
    if (!closed && !take_cut_short_) throw RtfError("The RTF ends inside a group.");
    cut_short_ = !closed;
    put_kept_object();
    // A last paragraph without a mark never passes through the step in add() that settles a
    // paragraph's properties, so they are set on its last character here.
    if (doc_.length() > 0 && doc_.text().back() != RichDocument::kParagraphMark) {
      doc_.set_para_format(doc_.length() - 1, doc_.length() - 1, para_.to_format());
    }
    doc_.set_closing_para(para_);
    return std::move(doc_);
  }

 private:
  GroupState& state() { return stack_.back(); }

  // Closes the top group, with pos_ already past its brace so that a kept group includes both
  // braces. The flags are copied out before the pop because g refers to the element being removed.
  void end_group() {
    if (stack_.size() <= 1) throw RtfError("The RTF closes a group it did not open.");
    GroupState& g = stack_.back();
    // Stores an entry that had no closing semicolon. If the semicolon already stored it, the
    // number is back at -1 and this adds nothing.
    if (g.destination == 3 || (g.destination == 1 && !font_name_.empty())) finish_font();
    const bool keep_whole = g.keep_whole;
    const bool alternative = g.alternative;
    const size_t open_at = g.open_at;
    stack_.pop_back();
    if (!keep_whole) return;
    const std::string_view group = in_.substr(open_at, pos_ - open_at);
    // The picture for older readers goes with the picture it stands in for: one mark for both.
    if (alternative && !kept_object_.empty()) {
      kept_object_ += group;
      return;
    }
    // A new picture shows that nothing more can join the one before, which must be put down first
    // to keep their order.
    put_kept_object();
    kept_object_ = group;
    kept_style_ = state().chars;
  }

  // The picture or object read last, as its object mark, once nothing more can join it.
  void put_kept_object() {
    if (kept_object_.empty()) return;
    CharStyle style = kept_style_;
    style.object = std::move(kept_object_);
    // A string that was moved from has no guaranteed content, and the emptiness of this one means
    // that no object is waiting.
    kept_object_.clear();
    doc_.append(RichDocument::kObjectMark, style, para_);
  }

  void finish_font() {
    std::string name = font_name_;
    while (!name.empty() && (name.back() == ';' || name.back() == ' ')) name.pop_back();
    // An entry without a \f number cannot be referred to and is dropped.
    if (font_number_ >= 0) fonts_[font_number_] = {cp1252_to_utf8(name), font_charset_};
    font_name_.clear();
    font_number_ = -1;
    font_charset_ = 0;
  }

  void text_byte(uint8_t b) {
    GroupState& g = state();
    if (g.destination == 3 || g.destination == 1) {
      if (b == ';') {
        finish_font();
      } else {
        font_name_ += static_cast<char>(b);
      }
      return;
    }
    if (g.destination == 2) {
      if (b == ';') {
        // An entry without components, such as the leading one, still takes a place as 0, so that
        // later colours keep the numbers \cf uses.
        colors_.push_back(have_color_ ? color_ : 0);
        color_ = 0;
        have_color_ = false;
      }
      return;
    }
    if (g.skip) return;
    if (skip_count_ > 0) {
      --skip_count_;
      return;
    }
    add(cp1252_to_unicode(b));
  }

  // Appends one character of text. A waiting object goes in first, so it stands before the
  // character that followed it in the RTF.
  void add(char32_t c) {
    put_kept_object();
    if (c == U'\n' || c == U'\r') c = RichDocument::kParagraphMark;
    doc_.append(c, state().chars, para_);
    // A paragraph takes the properties in force at its mark.
    if (c == RichDocument::kParagraphMark) {
      doc_.set_para_format(doc_.length() - 1, doc_.length() - 1, para_.to_format());
    }
  }

  void control() {
    ++pos_;  // the backslash
    if (pos_ >= in_.size()) return;
    char c = in_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      switch (c) {
        case '\\':
        case '{':
        case '}':
          // Escaped syntax characters take the path of ordinary bytes, so skipping and the
          // fallback count apply to them as well.
          text_byte(static_cast<uint8_t>(c));
          break;
        case '~':
          text_byte(0xA0);
          break;
        case '_':
          text_byte('-');
          break;
        case '*':
          star_ = true;
          break;
        case '\'': {
          int value = 0;
          // Takes at most two hex digits and leaves any other character unread: \'e9 gives 14 * 16
          // + 9 = 233.
          for (int i = 0; i < 2 && pos_ < in_.size(); ++i, ++pos_) {
            char h = in_[pos_];
            if (!std::isxdigit(static_cast<unsigned char>(h))) break;
            value = value * 16 + (std::isdigit(static_cast<unsigned char>(h))
                                      ? h - '0'
                                      : (std::tolower(h) - 'a' + 10));
          }
          text_byte(static_cast<uint8_t>(value));
          break;
        }
        case '\r':
        case '\n':
          add_symbol(RichDocument::kParagraphMark);
          break;
        default:
          break;
      }
      return;
    }
    size_t word_start = pos_;
    while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])) &&
           pos_ - word_start < 32)
      ++pos_;
    std::string word(in_.substr(word_start, pos_ - word_start));
    std::optional<int32_t> param;
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    int64_t value = 0;
    size_t digits_start = pos_;
    // Ten digits at most keep the sum well inside 64 bits; 9999999999 is then clamped to
    // 2147483647.
    while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_])) &&
           pos_ - digits_start < 10) {
      value = value * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    // Without digits the parameter stays empty, which differs from 0: \b turns bold on and \b0
    // turns it off.
    if (pos_ > digits_start)
      param = static_cast<int32_t>(
          std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX));
    // One space belongs to the control word; a second one is text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    apply(word, param);
  }

  void add_symbol(char32_t c) {
    GroupState& g = state();
    if (g.skip || g.destination != 0) return;
    if (skip_count_ > 0) {
      --skip_count_;
      return;
    }
    add(c);
  }

  // Acts on one control word, and the order of the tests matters: binary data first, then the
  // tables, then groups recognised even after \*, then groups to skip, and formatting last, which
  // a skipped group does not reach.
  void apply(const std::string& w, std::optional<int32_t> param) {
    GroupState& g = state();
    bool star = star_;
    star_ = false;
    int32_t n = param.value_or(1);
    // Tested ahead of any destination, so the bytes are stepped over in skipped and kept groups
    // too. The length is cut to what remains, which keeps pos_ within the text.
    if (w == "bin") {
      // Binary data of the given length: never read as text or control words.
      pos_ += std::min<size_t>(static_cast<size_t>(std::max(n, 0)), in_.size() - pos_);
      return;
    }
    if (w == "fonttbl") {
      g.destination = 1;
      g.skip = true;
      return;
    }
    if (w == "colortbl") {
      g.destination = 2;
      g.skip = true;
      return;
    }
    if (g.destination == 1 || g.destination == 3) {
      if (w == "f") font_number_ = n;
      if (w == "fcharset") font_charset_ = static_cast<uint8_t>(n);
      return;
    }
    if (g.destination == 2) {
      have_color_ = true;
      uint32_t v = static_cast<uint32_t>(std::clamp(n, 0, 255));
      if (w == "red") color_ = (color_ & 0xFFFF00) | v;
      if (w == "green") color_ = (color_ & 0xFF00FF) | (v << 8);
      if (w == "blue") color_ = (color_ & 0x00FFFF) | (v << 16);
      return;
    }
    // Must come before the test of star, since the group is written {\*\pn and would otherwise be
    // skipped without setting the bullet.
    if (w == "pn") {
      bullet_ = true;
      para_.numbering = kNumberingBullet;
      g.skip = true;
      return;
    }
    if (w == "pict" || w == "object" || w == "shppict" || w == "nonshppict") {
      // A picture or embedded object of the text is kept whole, unless it lies inside a group
      // that is not text (a header's, or a picture's own).
      if (!g.skip && g.destination == 0) {
        g.keep_whole = true;
        g.alternative = w == "nonshppict";
      }
      g.skip = true;
      return;
    }
    if (w == "pntext" || w == "stylesheet" || w == "info" || w == "header" || w == "footer" ||
        w == "footnote" || w == "listtable" || w == "listoverridetable" || w == "fldinst" || star) {
      g.skip = true;
      return;
    }
    if (g.skip) return;
    CharStyle& s = g.chars;
    auto effect = [&](uint32_t bit) {
      if (param.value_or(1) != 0)
        s.effects |= bit;
      else
        s.effects &= ~bit;
    };
    if (w == "par") {
      add_symbol(RichDocument::kParagraphMark);
      return;
    }
    if (w == "line") {
      add_symbol(U'\v');
      return;
    }
    if (w == "tab") {
      add_symbol(U'\t');
      return;
    }
    // A table's cells read as a row of text: a tab between cells, the row's end a paragraph's.
    // The tab after the row's last cell becomes that end.
    if (w == "cell") {
      const int32_t before = doc_.length();
      add_symbol(U'\t');
      if (doc_.length() > before) cell_end_ = doc_.length();
      return;
    }
    // A row's cell edges stand as its lines' tab stops, so that the cells' words line up.
    if (w == "trowd") {
      cell_edges_.clear();
      return;
    }
    if (w == "cellx") {
      if (cell_edges_.size() < static_cast<size_t>(kMaxTabStops)) cell_edges_.push_back(measure(n));
      return;
    }
    if (w == "intbl") {
      // The last edge is the row's right side, with no cell after it: edges 1000, 2000 and 3000
      // give tab stops at 1000 and 2000.
      if (cell_edges_.size() > 1) para_.tabs.assign(cell_edges_.begin(), cell_edges_.end() - 1);
      return;
    }
    if (w == "row") {
      put_kept_object();
      const int32_t length = doc_.length();
      // Comparing with cell_end_ tells a cell's tab from one that \tab wrote. Two cells read as
      // "a, tab, b, tab" lose the last tab here and get the paragraph mark below.
      if (length > 0 && cell_end_ == length && doc_.text().back() == U'\t') {
        doc_.replace(length - 1, length, RichDocument{});
      } else if (length == 0 || doc_.text().back() == RichDocument::kParagraphMark) {
        // The row's text already ended its paragraph, or there is none, so no empty paragraph is
        // added.
        return;
      }
      add(RichDocument::kParagraphMark);
      return;
    }
    if (w == "u") {
      // The casts bring signed and unsigned spellings to the same unit: -3 and 65533 both give
      // 0xFFFD.
      char32_t unit = static_cast<char32_t>(static_cast<uint16_t>(static_cast<int16_t>(n)));
      if (unit >= 0xD800 && unit < 0xDC00) {
        high_surrogate_ = unit;
      } else if (unit >= 0xDC00 && unit < 0xE000 && high_surrogate_ != 0) {
        add_symbol(0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00));
        high_surrogate_ = 0;
      } else {
        add_symbol(unit);
      }
      // Set after the character is added, because add_symbol would otherwise count that character
      // as its own fallback and drop it.
      skip_count_ = g.uc;
      return;
    }
    if (w == "uc") {
      g.uc = std::clamp(n, 0, 8);
      return;
    }
    if (w == "plain") {
      s = CharStyle{};
      s.face = font_face(0);
      s.charset = font_charset(0);
      return;
    }
    if (w == "b") {
      effect(cfe::kBold);
      return;
    }
    if (w == "i") {
      effect(cfe::kItalic);
      return;
    }
    if (w == "ul") {
      effect(cfe::kUnderline);
      return;
    }
    if (w == "ulnone") {
      s.effects &= ~cfe::kUnderline;
      return;
    }
    if (w == "strike") {
      effect(cfe::kStrikeOut);
      return;
    }
    if (w == "protect") {
      effect(cfe::kProtected);
      return;
    }
    if (w == "fs") {
      // Half points to twips: \fs24 gives 240. Zero and negative sizes leave the height as it was.
      if (n > 0) s.height = std::min(n, 3276) * 10;
      return;
    }
    if (w == "up") {
      s.offset = std::clamp(n, -kMaxRise, kMaxRise) * 10;
      return;
    }
    if (w == "dn") {
      s.offset = -std::clamp(n, -kMaxRise, kMaxRise) * 10;
      return;
    }
    if (w == "lang") {
      s.lcid = static_cast<uint32_t>(n);
      return;
    }
    if (w == "f") {
      s.face = font_face(n);
      s.charset = font_charset(n);
      return;
    }
    if (w == "cf") {
      // Entry 0 of the table is the automatic colour.
      if (n > 0 && static_cast<size_t>(n) < colors_.size()) {
        s.color = colors_[n];
        s.effects &= ~cfe::kAutoColor;
      } else {
        s.color = 0;
      }
      return;
    }
    if (w == "pard") {
      para_ = ParaStyle{};
      bullet_ = false;
      first_indent_ = 0;
      left_indent_ = 0;
      return;
    }
    if (w == "ql") {
      para_.alignment = pfa::kLeft;
      return;
    }
    if (w == "qr") {
      para_.alignment = pfa::kRight;
      return;
    }
    if (w == "qc") {
      para_.alignment = pfa::kCenter;
      return;
    }
    if (w == "qj") {
      para_.alignment = pfa::kJustify;
      return;
    }
    if (w == "li") {
      left_indent_ = measure(n);
      indents();
      return;
    }
    if (w == "fi") {
      first_indent_ = measure(n);
      indents();
      return;
    }
    if (w == "ri") {
      para_.right_indent = measure(n);
      return;
    }
    if (w == "tx") {
      if (para_.tabs.size() < static_cast<size_t>(kMaxTabStops)) para_.tabs.push_back(measure(n));
      return;
    }
    if (w == "pnlvlblt") {
      para_.numbering = kNumberingBullet;
      return;
    }
  }

  // \li and \fi may come in either order, so both are kept and the pair is worked out anew after
  // each. \li720\fi-360 gives start indent 360 and offset 360: the first line at 360, the body at
  // 720.
  void indents() {
    para_.start_indent = left_indent_ + first_indent_;
    para_.offset = -first_indent_;
    if (bullet_) para_.numbering = kNumberingBullet;
  }

  // An indent or tab position as a page can hold it: a damaged file's parameter at either end of
  // the integer range would overflow the sums and negations of the paragraph's indents.
  static int32_t measure(int32_t twips) { return std::clamp(twips, -kMaxTwips, kMaxTwips); }

  // A number the font table does not define falls back to the default style's face, and to charset
  // 0 in font_charset.
  std::string font_face(int n) const {
    auto it = fonts_.find(n);
    return it == fonts_.end() ? CharStyle{}.face : it->second.first;
  }
  uint8_t font_charset(int n) const {
    auto it = fonts_.find(n);
    return it == fonts_.end() ? 0 : it->second.second;
  }

  std::string_view in_;
  size_t pos_ = 0;
  std::vector<GroupState> stack_;
  RichDocument doc_;
  std::string kept_object_;  // the picture or object read last, not yet put down
  CharStyle kept_style_;
  // Held outside GroupState, so the bullet that a \pn group sets is still there after that group
  // closes.
  ParaStyle para_;
  bool star_ = false;
  bool bullet_ = false;
  int32_t left_indent_ = 0;
  int32_t first_indent_ = 0;
  int skip_count_ = 0;
  int32_t cell_end_ = -1;            // the length of the text just after a cell's tab
  std::vector<int32_t> cell_edges_;  // the right edges of the cells of the row being read
  char32_t high_surrogate_ = 0;
  bool take_cut_short_ = false;
  bool cut_short_ = false;
  std::map<int, std::pair<std::string, uint8_t>> fonts_;
  std::string font_name_;
  int font_number_ = -1;
  uint8_t font_charset_ = 0;
  // Includes the leading automatic entry, unlike the writer's list, so \cf numbers index it
  // directly.
  std::vector<Color> colors_;
  Color color_ = 0;
  bool have_color_ = false;
};

}  // namespace

// Throws RtfError for text that is not RTF, nests too deep or ends inside a group.
RichDocument read_rtf(std::string_view rtf) { return Reader(rtf).read(); }

// Accepts text that ends inside a group and reports it through cut_short. The other errors still
// throw, and then cut_short is left as the caller had it.
RichDocument read_rtf_to_its_end(std::string_view rtf, bool& cut_short) {
  Reader reader(rtf, true);
  RichDocument document = reader.read();
  cut_short = reader.cut_short();
  return document;
}

}  // namespace plat::richtext
