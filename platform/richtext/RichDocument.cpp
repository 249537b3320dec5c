/*
 * Stores and edits rich text as three parallel arrays: the characters, and for each one an index
 * into a table of character styles and one into a table of paragraph styles. The tables grow
 * through intern() and no method here removes an entry, so an index stays valid across edits.
 * Range methods clamp their ends first, and a reversed range becomes an empty one at its start.
 * Both replace() forms end in the one taking a document, which keeps the arrays equally long and
 * gives the paragraph at the seam one style. The last, unmarked paragraph may be empty, so
 * closing_para_ holds its style.
 */
#include "platform/richtext/RichDocument.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Utf8.h"

namespace plat::richtext {

CharFormat2 CharStyle::to_format() const {
  CharFormat2 f;
  f.mask = cfm::kAll;
  f.effects = effects;
  f.height = height;
  f.offset = offset;
  f.text_color = color;
  f.charset = charset;
  // The copy stops one byte short of the field's width, so a longer face name is cut.
  size_t n = std::min(face.size(), f.face_name.size() - 1);
  std::memcpy(f.face_name.data(), face.data(), n);
  // Weight is derived from the bold bit. apply() reads the bit and ignores weight, so a change of
  // boldness must arrive as an effect.
  f.weight = (effects & cfe::kBold) ? 700 : 400;
  f.lcid = lcid;
  return f;
}

void CharStyle::apply(const CharFormat2& f) {
  // Mask bits double as effect bits: those named are copied on or off, the others stay. A mask of
  // kBold alone with no effects clears bold and leaves italic as it was.
  uint32_t effect_bits = f.mask & cfm::kEffects;
  effects = (effects & ~effect_bits) | (f.effects & effect_bits);
  if (f.mask & cfm::kColor) {
    // The automatic colour bit travels with the colour: giving a colour without it switches
    // automatic colour off.
    effects = (effects & ~cfe::kAutoColor) | (f.effects & cfe::kAutoColor);
    color = f.text_color;
  }
  // A height of zero or less is ignored even when the mask names it.
  if ((f.mask & cfm::kSize) && f.height > 0) height = f.height;
  if (f.mask & cfm::kOffset) offset = f.offset;
  if (f.mask & cfm::kCharset) charset = f.charset;
  if (f.mask & cfm::kLcid) lcid = f.lcid;
  if (f.mask & cfm::kFace) {
    // The face field need not be terminated: read at most its width.
    const char* name = f.face_name.data();
    std::string read(name, strnlen(name, f.face_name.size()));
    if (!read.empty()) face = std::move(read);
  }
}

ParaFormat2 ParaStyle::to_format() const {
  ParaFormat2 f;
  f.mask = pfm::kAll;
  f.alignment = alignment;
  f.numbering = numbering;
  f.start_indent = start_indent;
  f.right_indent = right_indent;
  f.offset = offset;
  f.tab_count = static_cast<int16_t>(std::min<size_t>(tabs.size(), kMaxTabStops));
  for (int16_t i = 0; i < f.tab_count; ++i) f.tabs[i] = tabs[i];
  return f;
}

void ParaStyle::apply(const ParaFormat2& f) {
  if (f.mask & pfm::kAlignment) {
    if (f.alignment >= pfa::kLeft && f.alignment <= pfa::kJustify) alignment = f.alignment;
  }
  if (f.mask & pfm::kNumbering) numbering = f.numbering;
  if (f.mask & pfm::kStartIndent) start_indent = f.start_indent;
  // This one is relative: an indent of 360 with a start_indent of 180 becomes 540.
  if (f.mask & pfm::kOffsetIndent) start_indent += f.start_indent;
  if (f.mask & pfm::kRightIndent) right_indent = f.right_indent;
  if (f.mask & pfm::kOffset) offset = f.offset;
  if (f.mask & pfm::kTabStops) {
    // The new stops replace the old list, and a count of 0 clears it. The clamp keeps the copy
    // inside the fixed array.
    int count = std::clamp<int>(f.tab_count, 0, kMaxTabStops);
    tabs.assign(f.tabs.begin(), f.tabs.begin() + count);
  }
}

// Returns the index of an equal entry, or appends the value. The search is linear, which suits few
// distinct styles. Appending may move the table, so references into it must not be used after a
// call.
template <class T>
uint32_t RichDocument::intern(std::vector<T>& table, const T& value) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] == value) return static_cast<uint32_t>(i);
  }
  table.push_back(value);
  return static_cast<uint32_t>(table.size() - 1);
}

int32_t RichDocument::clamp(int32_t pos) const { return std::clamp(pos, 0, length()); }

std::string RichDocument::text_utf8(int32_t start, int32_t end) const {
  start = clamp(start);
  end = std::max(start, clamp(end));
  std::string out;
  for (int32_t i = start; i < end; ++i) append_utf8(out, text_[i]);
  return out;
}

const CharStyle& RichDocument::char_style_at(int32_t pos) const {
  // Entry 0 exists from construction, so an empty text still has a style to return.
  if (text_.empty()) return chars_[0];
  return chars_[char_of_[std::clamp(pos, 0, length() - 1)]];
}

CharFormat2 RichDocument::char_format(int32_t start, int32_t end) const {
  start = clamp(start);
  end = std::max(start, clamp(end));
  if (start == end) return char_style_at(start > 0 ? start - 1 : 0).to_format();
  const CharStyle& first = chars_[char_of_[start]];
  CharFormat2 f = first.to_format();
  uint32_t last_index = char_of_[start];
  // Each style that differs from the first one strikes bits from the mask. Neighbours with the
  // same index are skipped, and an empty mask ends the scan early.
  for (int32_t i = start + 1; i < end && f.mask != 0; ++i) {
    if (char_of_[i] == last_index) continue;
    last_index = char_of_[i];
    const CharStyle& s = chars_[last_index];
    for (uint32_t bit : {cfm::kBold, cfm::kItalic, cfm::kUnderline, cfm::kStrikeOut,
                         cfm::kProtected, cfm::kLink}) {
      if ((s.effects & bit) != (first.effects & bit)) f.mask &= ~bit;
    }
    if (s.height != first.height) f.mask &= ~cfm::kSize;
    if (s.offset != first.offset) f.mask &= ~cfm::kOffset;
    if (s.color != first.color ||
        (s.effects & cfe::kAutoColor) != (first.effects & cfe::kAutoColor))
      f.mask &= ~cfm::kColor;
    if (s.charset != first.charset) f.mask &= ~cfm::kCharset;
    if (s.face != first.face) f.mask &= ~cfm::kFace;
    if (s.lcid != first.lcid) f.mask &= ~cfm::kLcid;
  }
  return f;
}

void RichDocument::set_char_format(int32_t start, int32_t end, const CharFormat2& format) {
  start = clamp(start);
  end = std::max(start, clamp(end));
  // Characters share formats: make each distinct old format's new form once.
  std::vector<std::pair<uint32_t, uint32_t>> done;
  for (int32_t i = start; i < end; ++i) {
    uint32_t old = char_of_[i];
    auto hit = std::find_if(done.begin(), done.end(), [&](auto& p) { return p.first == old; });
    if (hit != done.end()) {
      char_of_[i] = hit->second;
      continue;
    }
    // A copy, since intern() may reallocate the table while the style is still needed.
    CharStyle s = chars_[old];
    s.apply(format);
    uint32_t now = intern(chars_, s);
    done.emplace_back(old, now);
    char_of_[i] = now;
  }
}

void RichDocument::paragraph_bounds(int32_t pos, int32_t* first, int32_t* end) const {
  pos = clamp(pos);
  // A position just after a mark begins the next paragraph: in "ab\rcd", position 2 gives 0 to 3
  // and position 3 gives 3 to 5.
  int32_t b = pos;
  while (b > 0 && text_[b - 1] != kParagraphMark) --b;
  int32_t e = pos;
  while (e < length() && text_[e] != kParagraphMark) ++e;
  if (e < length()) ++e;  // the mark belongs to its paragraph
  *first = b;
  *end = e;
}

const ParaStyle& RichDocument::para_style_at(int32_t pos) const {
  pos = clamp(pos);
  if (pos < length()) return paras_[para_of_[pos]];
  return paras_[closing_para_];
}

ParaFormat2 RichDocument::para_format(int32_t start, int32_t end) const {
  start = clamp(start);
  end = std::max(start, clamp(end));
  const ParaStyle& first = para_style_at(start);
  ParaFormat2 f = first.to_format();
  for (int32_t i = start + 1; i < end; ++i) {
    const ParaStyle& s = paras_[para_of_[i]];
    if (s.alignment != first.alignment) f.mask &= ~pfm::kAlignment;
    if (s.numbering != first.numbering) f.mask &= ~pfm::kNumbering;
    if (s.start_indent != first.start_indent) f.mask &= ~pfm::kStartIndent;
    if (s.right_indent != first.right_indent) f.mask &= ~pfm::kRightIndent;
    if (s.offset != first.offset) f.mask &= ~pfm::kOffset;
    if (s.tabs != first.tabs) f.mask &= ~pfm::kTabStops;
  }
  return f;
}

void RichDocument::set_para_of(int32_t pos, uint32_t para) {
  int32_t b = 0, e = 0;
  paragraph_bounds(pos, &b, &e);
  // The paragraph at the end of "ab\r" is empty (b == e == 3), so this loop does nothing and
  // closing_para_ alone carries its style.
  for (int32_t i = b; i < e; ++i) para_of_[i] = para;
  // The closing paragraph: the text's unmarked end, or the empty line after its last mark.
  if (e == length() && (b == e || text_[e - 1] != kParagraphMark)) closing_para_ = para;
}

void RichDocument::set_para_format(int32_t start, int32_t end, const ParaFormat2& format) {
  start = clamp(start);
  end = std::max(start, clamp(end));
  int32_t pos = start;
  while (true) {
    int32_t b = 0, e = 0;
    paragraph_bounds(pos, &b, &e);
    ParaStyle s = para_style_at(pos);
    s.apply(format);
    set_para_of(pos, intern(paras_, s));
    // A caret stops here after its one paragraph. e == pos is the empty closing paragraph, from
    // which pos could not advance.
    if (e >= end || e == pos || e >= length()) {
      // A range that ends at the end of a mark also reaches the paragraph after it only when
      // it is the empty closing one.
      if (e == length() && e > 0 && text_[e - 1] == kParagraphMark && end == length() && e != pos) {
        ParaStyle c = paras_[closing_para_];
        c.apply(format);
        closing_para_ = intern(paras_, c);
      }
      break;
    }
    pos = e;
  }
}

void RichDocument::replace(int32_t start, int32_t end, std::string_view utf8,
                           const CharStyle& style) {
  RichDocument inserted;
  // Typed text (after a picture, whose style it takes) is text, never the picture again.
  CharStyle typed = style;
  typed.object.clear();
  uint32_t c = intern(inserted.chars_, typed);
  // Read before anything is replaced, so that the inserted lines match the paragraph they go into.
  ParaStyle para = para_style_at(clamp(start));
  uint32_t p = intern(inserted.paras_, para);
  size_t at = 0;
  char32_t cp = 0;
  bool after_cr = false;
  while (next_utf8(utf8, at, cp)) {
    if (cp == U'\n' && after_cr) {
      after_cr = false;
      continue;  // "\r\n" is one mark
    }
    after_cr = cp == U'\r';
    if (cp == U'\n') cp = kParagraphMark;
    if (cp == 0) continue;
    inserted.text_.push_back(cp);
    inserted.char_of_.push_back(c);
    inserted.para_of_.push_back(p);
  }
  inserted.closing_para_ = p;
  replace(start, end, inserted);
}

void RichDocument::replace(int32_t start, int32_t end, const RichDocument& other) {
  start = clamp(start);
  end = std::max(start, clamp(end));
  std::vector<uint32_t> chars, paras;
  // The other document's indexes mean nothing in this one's tables, so they are translated before
  // the arrays are spliced.
  chars.reserve(other.text_.size());
  for (uint32_t i : other.char_of_) chars.push_back(intern(chars_, other.chars_[i]));
  for (uint32_t i : other.para_of_) paras.push_back(intern(paras_, other.paras_[i]));
  // The paragraph that the insertion ends inside keeps the style of the inserted text's last
  // paragraph only when the inserted text ends with a mark; otherwise it keeps its own.
  text_.replace(start, end - start, other.text_);
  char_of_.erase(char_of_.begin() + start, char_of_.begin() + end);
  char_of_.insert(char_of_.begin() + start, chars.begin(), chars.end());
  para_of_.erase(para_of_.begin() + start, para_of_.begin() + end);
  para_of_.insert(para_of_.begin() + start, paras.begin(), paras.end());
  // k is the first position after the insertion. The style there comes from the text that follows,
  // else from the unfinished paragraph before start, else from the inserted document's closing
  // style.
  int32_t k = start + static_cast<int32_t>(other.text_.size());
  // Characters of one paragraph share its style: the paragraph that the insertion ends in keeps
  // the style of the text that was there.
  uint32_t p = closing_para_;
  if (k < length()) {
    p = para_of_[k];
  } else if (start > 0 && text_[start - 1] != kParagraphMark) {
    p = para_of_[start - 1];
  } else if (!other.text_.empty()) {
    p = intern(paras_, other.paras_[other.closing_para_]);
  }
  // After a deleted mark two paragraphs have become one and may hold two styles; this rewrites the
  // joined one with p.
  int32_t b = 0, e = 0;
  paragraph_bounds(k, &b, &e);
  for (int32_t i = b; i < e; ++i) para_of_[i] = p;
  if (e == length()) closing_para_ = p;
}

RichDocument RichDocument::slice(int32_t start, int32_t end) const {
  start = clamp(start);
  end = std::max(start, clamp(end));
  RichDocument out;
  for (int32_t i = start; i < end; ++i)
    out.append(text_[i], chars_[char_of_[i]], paras_[para_of_[i]]);
  // A cut inside a paragraph leaves its last part without a mark, so that paragraph's style
  // becomes the closing one.
  out.set_closing_para(end < length() ? paras_[para_of_[end]] : paras_[closing_para_]);
  return out;
}

void RichDocument::append(char32_t c, const CharStyle& style, const ParaStyle& para) {
  text_.push_back(c);
  char_of_.push_back(intern(chars_, style));
  para_of_.push_back(intern(paras_, para));
}

}  // namespace plat::richtext
