#pragma once
// Locates the project's own fixtures (the testdata/ folder at the top of the tree), so that a
// clone runs its tests alone. KORVATH_TESTDATA_DIR in the environment overrides the folder.

#include <string>
#include <string_view>

namespace plat::testkit {

std::string test_data_dir();
// The path of a fixture below testdata/, for example test_data_path("c3d/Eb015pi.c3d").
std::string test_data_path(std::string_view relative);
// The whole content of a fixture; fails the current test when it cannot be read.
std::string read_test_data(std::string_view relative);

}  // namespace plat::testkit
