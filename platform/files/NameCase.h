#pragma once
// Letter case of stored names. The system's records come from a file system that ignores case, so
// names of files, INI sections and keys, and registry keys and values compare without regard to
// case. Folding covers the letters of Windows-1252 (ASCII, Latin-1, the Latin Extended-A letters
// the code page has) and the rest of Latin Extended-A, Greek and Cyrillic capitals; other code
// points compare as they are.

#include <string>
#include <string_view>

namespace plat::files {

// The lower-case form of a UTF-8 text, for comparison only.
std::string fold_case(std::string_view text);

bool equal_ignoring_case(std::string_view a, std::string_view b);

// <0, 0 or >0 by the folded texts.
int compare_ignoring_case(std::string_view a, std::string_view b);

// The listing order: by folded text, and names that differ only in case by their bytes, so the
// order is total and stable from one listing to the next.
bool listing_less(std::string_view a, std::string_view b);

}  // namespace plat::files
