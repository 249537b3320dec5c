/*
 * Checks that one id held by two modules gives the text of the module that is current, before,
 * during and after a switch.
 */
#include <gtest/gtest.h>

#include "platform/res/ResourceModule.h"

namespace plat::res {
namespace {

TEST(ResourceModule, CurrentModuleSwitchesAndOverlappingIdsResolveInTheCurrentOne) {
  ResourceModule control("control");
  const StringEntry program_table[] = {{990001, "program text"}};
  const StringEntry control_table[] = {{990001, "control text"}};
  // The program's module lives as long as the process, so this entry remains after the test.
  program_module().add_strings(program_table);
  control.add_strings(control_table);
  EXPECT_EQ(load_string(990001), "program text");
  {
    ScopedResourceModule scope(control);
    EXPECT_EQ(load_string(990001), "control text");
  }
  EXPECT_EQ(load_string(990001), "program text");
  EXPECT_EQ(load_string(990002), "");
}

}  // namespace
}  // namespace plat::res
