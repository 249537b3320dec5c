#pragma once
// The common test fixture. Each test gets:
// - a manual clock installed as the current clock (time moves only by clock().advance),
// - a temporary home: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and TMPDIR point into a fresh folder,
//   so the registry, profiles and the trash of one test never touch another's or the user's,
// - a strict scripted answer provider (prompts()): a prompt the test did not expect fails it, and
//   so does an expected prompt that never came by the end of the test,
// - a check at the end that the test left no more threads, windows, timers or handles alive than
//   it found.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/testkit/TempDir.h"

namespace plat::testkit {

class Fixture : public ::testing::Test {
 protected:
  Fixture();
  ~Fixture() override;
  void SetUp() override;
  void TearDown() override;

  ManualClock& clock() { return clock_; }
  const TempDir& home() const { return *home_; }
  ScriptedProvider& prompts() { return *prompts_; }

 private:
  struct SavedEnv {
    std::string name;
    bool was_set = false;
    std::string value;
  };

  ManualClock clock_{0x10000};
  std::unique_ptr<ScopedClock> scoped_clock_;
  std::unique_ptr<TempDir> home_;
  std::vector<SavedEnv> saved_env_;
  std::unique_ptr<ScriptedProvider> prompts_;
  std::unique_ptr<prompt::ScopedProvider> prompt_scope_;
  size_t threads_before_ = 0;
  std::vector<std::pair<std::string, size_t>> counts_before_;
};

// Threads of this process, as the kernel lists them.
size_t process_thread_count();

}  // namespace plat::testkit
