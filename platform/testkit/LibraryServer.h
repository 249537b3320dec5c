#pragma once
// A library's in-process server registered as an installation registers it: the library is
// loaded and its own registration export called.

#include <string>

namespace plat::testkit {

// Empty when the library at `path` registered its server, else why it did not.
std::string register_library_server(const std::string& path);

}  // namespace plat::testkit
