#pragma once
// The numbers of text pasted into the data bar as a new time series ("Paste Special"). Lines
// end at a line feed; a line without any digit ends the reading. A line's first number runs to
// its first tab or blank; when the rest holds another tab or blank it gives two more numbers and
// the line is a vector, otherwise the line is a single number (the rest ignored). A line that
// starts with a tab or blank, or has none, is a single number.
//
// The first line decides the series: vectors or numbers. A single number in a vector series is
// skipped; a vector line in a number series gives its first number.

#include <array>
#include <string_view>
#include <vector>

struct VDataBarPastedText {
  bool vectors = false;
  // Every value read, as written (no unit applied); numbers use the first element only.
  std::vector<std::array<double, 3>> values;

  static VDataBarPastedText Parse(std::string_view text);
};
