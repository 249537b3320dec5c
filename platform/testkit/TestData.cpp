/*
 * Finds fixtures below one root folder and reads them whole, as bytes. Reading goes through
 * test_data_path and that through test_data_dir, so changing the root reaches all three.
 */
#include "platform/testkit/TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace plat::testkit {

std::string test_data_dir() {
  // A variable set to nothing counts as unset.
  if (const char* env = std::getenv("KORVATH_TESTDATA_DIR"); env && *env) return env;
  return KORVATH_DEFAULT_TESTDATA_DIR;
}

std::string test_data_path(std::string_view relative) {
  std::string path = test_data_dir();
  path += '/';
  path += relative;
  return path;
}

std::string read_test_data(std::string_view relative) {
  const std::string path = test_data_path(relative);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read fixture " << path;
    return {};
  }
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace plat::testkit
