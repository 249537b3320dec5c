#pragma once
// RTF in and out for rich-text documents. The writer puts down the font and colour tables, and
// for each change of style the character properties (bold, italic, underline, strike-out,
// protected, size, raised or lowered text, font, colour, the locale that carries a hyperlink's
// id) and the paragraph properties (alignment, indents, tab stops, bullets). The reader takes
// those back, text in the document's code page (Windows-1252) or as \u escapes, and skips the
// destinations it does not know. A picture or embedded object of the text (\pict, \object, a
// word processor's \shppict with the \nonshppict that follows it) is read as one object mark
// that keeps the group's bytes, and the writer puts those bytes back in its place. A table is
// read as lines of text: a tab between cells, a paragraph's end after each row, the cells' edges
// as the row's tab stops.
//
// A link's look (cfe::kLink) is not written: the links are marked anew from their ids.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/richtext/RichDocument.h"

namespace plat::richtext {

// Bad RTF: no "{\rtf" at the start, unbalanced groups, or nesting past the reader's depth.
class RtfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string write_rtf(const RichDocument& document);
RichDocument read_rtf(std::string_view rtf);
// As read_rtf, except that a text ending inside a group (cut short) gives what it holds up to its
// end, its groups closed there, and sets `cut_short`; other bad RTF still throws.
RichDocument read_rtf_to_its_end(std::string_view rtf, bool& cut_short);

}  // namespace plat::richtext
