#pragma once
// Letter case of the ASCII letters only: names the system compares without regard to case where
// every other byte must match exactly (unit names, view titles, program file names, variable
// names). Texts in other scripts compare byte for byte. For file and key names, which fold more
// letters, see platform/files/NameCase.h.

#include <string>
#include <string_view>

namespace plat {

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ascii_lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

inline bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace plat
