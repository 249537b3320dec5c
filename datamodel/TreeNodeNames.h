#pragma once
// How the report tree compares the names of its folders and data.

#include <algorithm>
#include <cctype>
#include <string>

namespace tree_names {

// Names compare without regard to case the way the data bar shows them: letters of the ASCII
// range fold, other bytes compare as they are.
inline bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace tree_names
