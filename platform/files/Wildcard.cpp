#include "platform/files/Wildcard.h"

#include <string>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/files/NameCase.h"

namespace plat::files {

namespace {

std::u32string code_points(std::string_view text) {
  std::u32string out;
  size_t pos = 0;
  char32_t cp = 0;
  while (next_utf8(text, pos, cp)) out.push_back(cp);
  return out;
}

}  // namespace

bool has_wildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

namespace {

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

char ascii_folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }

// Greedy match with one backtrack point for the last "*": linear in practice, never exponential.
// `p` and `n` are the folded pattern and name, `at` reads a folded unit of either.
template <typename Text, typename At>
bool match_folded(const Text& p, const Text& n, At at) {
  size_t pi = 0, ni = 0;
  size_t star = Text::npos, star_ni = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (at(p, pi) == '?' || at(p, pi) == at(n, ni))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && at(p, pi) == '*') {
      star = pi++;
      star_ni = ni;
    } else if (star != Text::npos) {
      pi = star + 1;
      ni = ++star_ni;
    } else {
      return false;
    }
  }
  while (pi < p.size() && at(p, pi) == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // Names and patterns in ASCII, as most are, are matched in place, folded a byte at a time.
  if (is_ascii(pattern) && is_ascii(name)) {
    return match_folded(pattern, name, [](std::string_view text, size_t i) {
      return static_cast<char32_t>(ascii_folded(text[i]));
    });
  }
  const std::u32string p = code_points(fold_case(pattern));
  const std::u32string n = code_points(fold_case(name));
  return match_folded(p, n, [](const std::u32string& text, size_t i) { return text[i]; });
}

}  // namespace plat::files
