/*
 * Scans XML text in place: next_tag finds one tag after another and hands back offsets and views
 * into the caller's text, and skip_element and decode_text are built on it. Attribute lookups walk
 * a tag's attrs text through for_each_attribute and decode only the value that matches. The views
 * in a Tag are usable only while the scanned text lives. Errors leave through malformed, which
 * throws AutomationError. next_tag keeps no stack of open elements, so checking that tags balance
 * is left to its callers.
 */
#include "platform/office/XmlScan.h"

#include <cstdint>

#include "platform/office/AutomationError.h"

namespace plat::office::xml {

namespace {

[[noreturn]] void malformed(std::string_view what) {
  throw AutomationError("the XML text is damaged (" + std::string(what) + ")");
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void append_utf8(std::string& out, uint32_t code) {
  // Zero is not a legal XML character, and surrogate halves or values past 0x10FFFF have no UTF-8
  // form, so a numeric reference to any of them is an error.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) malformed("character");
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // Example: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Decodes entities in `text` (no tags) and appends the result.
void decode_entities(std::string_view text, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '&') {
      out += c;
      continue;
    }
    size_t semi = text.find(';', i);
    // The distance counts from the '&', so at most 11 characters may stand before the ';'. A stray
    // '&' therefore fails here instead of pairing with a semicolon far behind it.
    if (semi == std::string_view::npos || semi - i > 12) malformed("entity");
    std::string_view name = text.substr(i + 1, semi - i - 1);
    if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "amp")
      out += '&';
    else if (name == "quot")
      out += '"';
    else if (name == "apos")
      out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      std::string_view digits = name.substr(hex ? 2 : 1);
      if (digits.empty()) malformed("character reference");
      uint32_t code = 0;
      for (char d : digits) {
        uint32_t v;
        if (d >= '0' && d <= '9')
          v = static_cast<uint32_t>(d - '0');
        else if (hex && d >= 'a' && d <= 'f')
          v = static_cast<uint32_t>(d - 'a' + 10);
        else if (hex && d >= 'A' && d <= 'F')
          v = static_cast<uint32_t>(d - 'A' + 10);
        else
          malformed("character reference");
        code = code * (hex ? 16 : 10) + v;
        // Checked after each digit, so that code is at most 0x10FFFF before the next
        // multiplication and times 16 plus 15 cannot overflow 32 bits.
        if (code > 0x10FFFF) malformed("character reference");
      }
      append_utf8(out, code);
    } else {
      malformed("unknown entity");
    }
    // The loop's ++i then steps over the ';'. Decoded output is not scanned again, so an escaped
    // ampersand followed by "lt;" stays text and does not turn into '<'.
    i = semi;
  }
}

// Finds the '>' that ends a tag begun at `from`, skipping quoted attribute values.
size_t tag_end(std::string_view text, size_t from) {
  // Holds the quote character that opened the current value, or 0 outside one. The other kind of
  // quote is plain text inside a value, and so are '<' and '>'.
  char quote = 0;
  for (size_t i = from; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    } else if (c == '<') {
      malformed("'<' inside a tag");
    }
  }
  malformed("unterminated tag");
}

// Walks the attributes; calls `visit(name, raw_value, begin, end)` for each.
template <typename Visit>
void for_each_attribute(std::string_view attrs, Visit visit) {
  // The offsets given to visit count from the start of attrs: begin is the first character of the
  // name, end is one past the closing quote. visit returns true to stop, so whatever follows a
  // match is not checked.
  size_t i = 0;
  while (true) {
    while (i < attrs.size() && is_space(attrs[i])) ++i;
    if (i >= attrs.size()) return;
    size_t begin = i;
    while (i < attrs.size() && attrs[i] != '=' && !is_space(attrs[i])) ++i;
    std::string_view name = attrs.substr(begin, i - begin);
    while (i < attrs.size() && is_space(attrs[i])) ++i;
    if (i >= attrs.size() || attrs[i] != '=') malformed("attribute without value");
    ++i;
    while (i < attrs.size() && is_space(attrs[i])) ++i;
    if (i >= attrs.size() || (attrs[i] != '"' && attrs[i] != '\'')) malformed("unquoted attribute");
    char quote = attrs[i];
    size_t close = attrs.find(quote, i + 1);
    if (close == std::string_view::npos) malformed("unterminated attribute");
    std::string_view raw = attrs.substr(i + 1, close - i - 1);
    i = close + 1;
    if (visit(name, raw, begin, i)) return;
  }
}

}  // namespace

bool next_tag(std::string_view text, size_t& pos, Tag& tag) {
  size_t lt = text.find('<', pos);
  // With no tag left, tag keeps what it held before the call.
  if (lt == std::string_view::npos) {
    pos = text.size();
    return false;
  }
  // Clears name and attrs of the previous tag, which the branches for comments, CDATA and
  // declarations do not set.
  tag = Tag();
  tag.begin = lt;
  std::string_view rest = text.substr(lt);
  // These sections end at their own terminator rather than at the first '>', and may hold quotes
  // and '<' that tag_end would misread.
  auto skip_to = [&](std::string_view terminator) {
    size_t at = text.find(terminator, lt);
    if (at == std::string_view::npos) malformed("unterminated section");
    tag.kind = Tag::Other;
    tag.end = at + terminator.size();
  };
  // Comments and CDATA also begin with "<!", so both must be tested before the general declaration
  // branch.
  if (rest.starts_with("<!--")) {
    skip_to("-->");
  } else if (rest.starts_with("<![CDATA[")) {
    skip_to("]]>");
  } else if (rest.starts_with("<?")) {
    skip_to("?>");
  } else if (rest.starts_with("<!")) {
    tag.kind = Tag::Other;
    tag.end = tag_end(text, lt + 2) + 1;
  } else {
    size_t gt = tag_end(text, lt + 1);
    bool close = text[lt + 1] == '/';
    size_t name_begin = lt + (close ? 2 : 1);
    size_t name_end = name_begin;
    while (name_end < gt && !is_space(text[name_end]) && text[name_end] != '/') ++name_end;
    if (name_end == name_begin) malformed("tag without a name");
    tag.name = text.substr(name_begin, name_end - name_begin);
    bool empty = !close && text[gt - 1] == '/';
    tag.kind = close ? Tag::Close : empty ? Tag::Empty : Tag::Open;
    // Keeps the '/' of an empty tag out of attrs. The space after the name stays in, and
    // for_each_attribute skips it.
    size_t attrs_end = empty ? gt - 1 : gt;
    tag.attrs =
        attrs_end > name_end ? text.substr(name_end, attrs_end - name_end) : std::string_view();
    tag.end = gt + 1;
  }
  pos = tag.end;
  return true;
}

size_t skip_element(std::string_view text, const Tag& open) {
  // A tag that opens nothing has no content to skip.
  if (open.kind != Tag::Open) return open.end;
  int depth = 1;
  size_t pos = open.end;
  Tag tag;
  while (next_tag(text, pos, tag)) {
    // Only tags with the same qualified name change the depth; the balance of other elements is
    // not checked. An element nested in one of its own name takes the depth through 1, 2, 1, 0.
    if (tag.name != open.name) continue;
    if (tag.kind == Tag::Open)
      ++depth;
    else if (tag.kind == Tag::Close && --depth == 0)
      return tag.end;
  }
  malformed("element <" + std::string(open.name) + "> is not closed");
}

std::optional<std::string> attribute(std::string_view attrs, std::string_view name) {
  std::optional<std::string> result;
  for_each_attribute(attrs, [&](std::string_view n, std::string_view raw, size_t, size_t) {
    if (n != name) return false;
    // Created before decoding, so that an empty value comes back as an empty string and nullopt
    // means the attribute is absent.
    result.emplace();
    decode_entities(raw, *result);
    return true;
  });
  return result;
}

std::optional<std::string> prefixed_attribute(std::string_view attrs, std::string_view local) {
  std::optional<std::string> result;
  for_each_attribute(attrs, [&](std::string_view n, std::string_view raw, size_t, size_t) {
    // For the local name "id" this accepts r:id, but neither a plain id nor the namespace
    // declaration xmlns:id.
    size_t colon = n.find(':');
    if (colon == std::string_view::npos || n.substr(colon + 1) != local ||
        n.substr(0, colon) == "xmlns")
      return false;
    result.emplace();
    decode_entities(raw, *result);
    return true;
  });
  return result;
}

std::string without_attribute(std::string_view attrs, std::string_view name) {
  // Returned unchanged when the attribute is not there.
  std::string result(attrs);
  for_each_attribute(attrs, [&](std::string_view n, std::string_view, size_t begin, size_t end) {
    if (n != name) return false;
    // Takes the whitespace before the attribute too: removing b from ' a="1" b="2"' leaves '
    // a="1"'.
    size_t from = begin;
    while (from > 0 && is_space(attrs[from - 1])) --from;
    result = std::string(attrs.substr(0, from)) + std::string(attrs.substr(end));
    return true;
  });
  return result;
}

std::string decode_text(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lt = text.find('<', pos);
    decode_entities(
        text.substr(pos, lt == std::string_view::npos ? std::string_view::npos : lt - pos), out);
    if (lt == std::string_view::npos) break;
    Tag tag;
    size_t at = lt;
    next_tag(text, at, tag);
    // CDATA is copied as it stands, without entity decoding; 9 and 3 are the lengths of its
    // opening and closing marks. Other tags add nothing, but the text between them is kept.
    if (text.substr(lt).starts_with("<![CDATA["))
      out.append(text.substr(lt + 9, tag.end - 3 - (lt + 9)));
    pos = tag.end;
  }
  return out;
}

std::string repair_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Bytes 0x80 to 0xC1 and those above 0xF4 cannot begin a sequence. 0xC0 and 0xC1 would only
    // encode ASCII in two bytes.
    size_t length = c >= 0xF0 && c <= 0xF4  ? 4
                    : c >= 0xE0 && c < 0xF0 ? 3
                    : c >= 0xC2 && c < 0xE0 ? 2
                                            : 0;
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (valid && length >= 3) {
      unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
      // The second byte rules out overlong forms (after 0xE0 and 0xF0), surrogates (after 0xED)
      // and values past 0x10FFFF (after 0xF4).
      valid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0) &&
              !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
    }
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // Only one byte is given up at a time, so a good character right after a broken sequence
      // survives: 0xE2 0x82 'A' becomes two replacement characters and 'A'.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      // Apostrophes pass through unchanged, so an escaped attribute value has to stand in double
      // quotes.
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace plat::office::xml
