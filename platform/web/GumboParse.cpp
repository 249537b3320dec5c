// The HTML parser's entry the layout library reads every page through.
//
// The library asks for a parse with the parser's defaults, which keep a record of every error in
// the markup, each with a copy of the list of elements open at that point. A damaged page many
// levels deep (a cell left open on every line, stray end tags) makes an error at nearly every tag,
// and its records grow with the depth times the tags: seconds and hundreds of megabytes for a page
// of a few hundred kilobytes, for records that nothing reads. This definition of the entry comes
// first in the programs' symbol lookup (the platform library is loaded ahead of the parser, which
// only the layout library loads) and parses with the same defaults but keeps no error records.

#include <gumbo.h>

#include <cstring>

extern "C" __attribute__((visibility("default"))) GumboOutput* gumbo_parse(const char* buffer) {
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  return gumbo_parse_with_options(&options, buffer, std::strlen(buffer));
}
