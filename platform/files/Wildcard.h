#pragma once
// Wildcard patterns of file listings: "*" stands for any run of characters, "?" for one
// character, letter case is ignored, and "*.*" takes every name, with or without a dot.

#include <string_view>

namespace plat::files {

bool has_wildcards(std::string_view pattern);
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace plat::files
