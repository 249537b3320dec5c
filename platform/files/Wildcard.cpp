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

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  const std::u32string p = code_points(fold_case(pattern));
  const std::u32string n = code_points(fold_case(name));
  // Greedy match with one backtrack point for the last "*": linear in practice, never exponential.
  size_t pi = 0, ni = 0;
  size_t star = std::u32string::npos, star_ni = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      star_ni = ni;
    } else if (star != std::u32string::npos) {
      pi = star + 1;
      ni = ++star_ni;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

}  // namespace plat::files
