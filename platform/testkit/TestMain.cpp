// The main of every test executable of the tree.
#include <gtest/gtest.h>

#include "resources/ProgramResources.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  resources::install_program_resources();
  return RUN_ALL_TESTS();
}
