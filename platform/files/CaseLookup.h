#pragma once
// Finding a file named in a stored record. The records were written on a file system that
// ignores letter case, so a name that is not found exactly is looked up again component by
// component, ignoring case. A "\" in the stored path is a separator.

#include <optional>
#include <string>
#include <string_view>

namespace plat::files {

// The path on disk of the stored path: the path itself when it exists exactly, otherwise the one
// whose every component matches ignoring case (where several do, the first in listing order).
// A relative stored path is taken from `base_folder` when one is given, else from the current
// folder. Nothing when no such entry exists.
std::optional<std::string> find_ignoring_case(std::string_view stored_path,
                                              std::string_view base_folder = {});

}  // namespace plat::files
