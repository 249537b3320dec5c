#pragma once
// A small scanner over the XML text of a workbook's parts: it walks the tags in order and hands
// back their positions, so that an edit can replace exactly the text it changes and keep the rest
// as it was. Parts are machine-written (no document type, no entity definitions); text that is
// not well formed throws AutomationError.
//
// Internal to platform/office.

#include <optional>
#include <string>
#include <string_view>

namespace plat::office::xml {

struct Tag {
  enum Kind { Open, Close, Empty, Other };  // Other: comment, declaration, CDATA
  Kind kind = Other;
  size_t begin = 0;        // position of '<'
  size_t end = 0;          // position after '>'
  std::string_view name;   // qualified name, as written
  std::string_view attrs;  // the text between the name and the closing '>' or '/>'

  std::string_view local() const {
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
  }
  std::string_view prefix() const {  // "x:" or empty
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1);
  }
};

// The next tag at or after `pos`; false when there is none. Advances `pos` past the tag.
bool next_tag(std::string_view text, size_t& pos, Tag& tag);

// Skips the element `open` began (an Open tag) up to and including its matching close tag;
// returns the position after it.
size_t skip_element(std::string_view text, const Tag& open);

// The decoded value of the attribute named `name` (qualified name as written).
std::optional<std::string> attribute(std::string_view attrs, std::string_view name);
// The decoded value of the first attribute whose local name is `local` and that has a prefix.
std::optional<std::string> prefixed_attribute(std::string_view attrs, std::string_view local);
// `attrs` without the attribute named `name`.
std::string without_attribute(std::string_view attrs, std::string_view name);

// Character data with entities and CDATA sections decoded; tags inside are skipped.
std::string decode_text(std::string_view text);
// `text` with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string repair_utf8(std::string_view text);
// Text escaped for character data or an attribute value.
std::string escape(std::string_view text);

}  // namespace plat::office::xml
