/*
 * Gives each test its own surroundings and measures what it leaves behind. SetUp takes the thread
 * and object counts before it creates anything, and TearDown puts the environment back and drops
 * the home and the clock before counting again, so that these are not reported as leaks.
 */
#include "platform/testkit/Fixture.h"

#include <dirent.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/base/LiveCounters.h"
#include "platform/store/WriteBehind.h"

namespace plat::testkit {

// Each entry but "." and ".." is one thread; the result is 0 when the directory cannot be opened.
size_t process_thread_count() {
  size_t n = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] != '.') ++n;
    }
    closedir(dir);
  }
  return n;
}

namespace {
// A thread that was joined may take a moment to leave the kernel's list; wait for it briefly.
size_t settled_thread_count(size_t expected) {
  size_t n = process_thread_count();
  // Waits about a second at most (200 times 5 ms), and only while there are too many threads.
  for (int i = 0; i < 200 && n > expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    n = process_thread_count();
  }
  return n;
}
}  // namespace

Fixture::Fixture() = default;
Fixture::~Fixture() = default;

void Fixture::SetUp() {
  threads_before_ = process_thread_count();
  counts_before_ = live_counts();
  scoped_clock_ = std::make_unique<ScopedClock>(clock_);
  prompts_ = std::make_unique<ScriptedProvider>();
  prompt_scope_ = std::make_unique<prompt::ScopedProvider>(*prompts_);
  home_ = std::make_unique<TempDir>("korvath-home");
  const std::string base = home_->path();
  const std::pair<const char*, std::string> env[] = {
      {"HOME", base},
      {"XDG_CONFIG_HOME", base + "/.config"},
      {"XDG_DATA_HOME", base + "/.local/share"},
      {"TMPDIR", base + "/tmp"},
  };
  for (const auto& [name, value] : env) {
    // was_set tells an unset variable from an empty one, so TearDown removes the first and
    // restores the second.
    SavedEnv saved{name, false, {}};
    if (const char* old = getenv(name)) {
      saved.was_set = true;
      saved.value = old;
    }
    saved_env_.push_back(saved);
    std::filesystem::create_directories(value);
    setenv(name, value.c_str(), 1);
  }
}

void Fixture::TearDown() {
  if (prompts_) prompts_->verify();
  prompt_scope_.reset();
  for (const auto& saved : saved_env_) {
    if (saved.was_set) {
      setenv(saved.name.c_str(), saved.value.c_str(), 1);
    } else {
      unsetenv(saved.name.c_str());
    }
  }
  saved_env_.clear();
  // Files the test's program handed to the writer go in before their home does, as a program's
  // end waits for them.
  store::wait_until_written();
  home_.reset();
  scoped_clock_.reset();

  const size_t threads_after = settled_thread_count(threads_before_);
  EXPECT_LE(threads_after, threads_before_) << "the test left threads running";
  const auto counts_after = live_counts();
  for (const auto& [name, after] : counts_after) {
    size_t before = 0;
    for (const auto& [n, c] : counts_before_) {
      if (n == name) before = c;
    }
    // A name missing from the first counts is held to 0. The subtraction runs only on failure,
    // when after is the larger, so it cannot wrap.
    EXPECT_LE(after, before) << "the test leaked " << (after - before) << " " << name;
  }
}

}  // namespace plat::testkit
