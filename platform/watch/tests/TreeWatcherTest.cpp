// The tree watcher as the control's directory watcher relies on it: changes anywhere below the
// watched folder come with paths relative to it, renames as one change, new folders watched.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/Thread.h"
#include "platform/testkit/Fixture.h"
#include "platform/watch/TreeWatcher.h"

namespace plat::watch {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBound = 10000;  // a bound on waits that should end far sooner

// Each test starts from the same tree of three folders: the root "db", "Patient" in it and
// "Session 1" in that. The expected folder counts and relative paths below rest on this shape.
class TreeWatch : public testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    root_ = home().file("db");
    fs::create_directories(root_ + "/Patient/Session 1");
  }

  std::string root_;

  // The stream is a temporary, so the file is closed and its text handed to the system before the
  // caller's next step. The folder must exist already: a failed open goes unnoticed here.
  void write(const std::string& relative, const std::string& text = "x") {
    std::ofstream(root_ + "/" + relative, std::ios::binary) << text;
  }

  // Collects changes until one matches, or the bound runs out.
  static bool await(TreeWatcher& watcher, std::vector<Change>& seen, ChangeAction action,
                    const std::string& name, const std::string& new_name = {}) {
    // `seen` is searched before any wait, because an earlier call may have collected the wanted
    // change in the same batch as its own. A match can therefore be an old one, so tests await
    // names that tell the steps apart.
    for (;;) {
      for (const Change& c : seen) {
        if (c.action == action && c.name == name && c.new_name == new_name) return true;
      }
      // Each wait gets the full bound anew, so the bound limits the silence between changes and
      // not the whole search.
      if (watcher.wait(seen, kBound) != WaitOutcome::kChanges) return false;
    }
  }
};

TEST_F(TreeWatch, Start_RefusesWhatIsNoFolder) {
  TreeWatcher watcher;
  EXPECT_FALSE(watcher.start(home().file("missing")));
  EXPECT_NE(watcher.last_error(), 0);
  write("file.txt");
  EXPECT_FALSE(watcher.start(root_ + "/file.txt"));
  std::vector<Change> out;
  // Even with no time to wait, a watcher that never started must answer kFailed, not kTimeout.
  EXPECT_EQ(watcher.wait(out, 0), WaitOutcome::kFailed);
}

TEST_F(TreeWatch, Start_WatchesEveryFolderOfTheTreeOnce) {
  TreeWatcher watcher;
  ASSERT_TRUE(watcher.start(root_ + "/"));
  // The slash at the end of the given path is dropped.
  EXPECT_EQ(watcher.folder(), root_);
  EXPECT_EQ(watcher.watched_folders(), 3u);
  EXPECT_FALSE(watcher.start(root_));
}

TEST_F(TreeWatch, ReportsAddedModifiedAndRemovedFilesDeepInTheTree) {
  TreeWatcher watcher;
  ASSERT_TRUE(watcher.start(root_));
  std::vector<Change> seen;
  write("Patient/Session 1/Walk1.c3d");
  EXPECT_TRUE(await(watcher, seen, ChangeAction::kAdded, "Patient/Session 1/Walk1.c3d"));
  // The one byte written matters here: creating an empty file changes no data.
  EXPECT_TRUE(await(watcher, seen, ChangeAction::kModified, "Patient/Session 1/Walk1.c3d"));
  fs::remove(root_ + "/Patient/Session 1/Walk1.c3d");
  EXPECT_TRUE(await(watcher, seen, ChangeAction::kRemoved, "Patient/Session 1/Walk1.c3d"));
}

TEST_F(TreeWatch, RenameInsideTheTree_IsOneChangeWithBothNames) {
  // Written before the watch starts, so that the rename is the first change to report.
  write("Patient/Session 1/Walk1.c3d");
  TreeWatcher watcher;
  ASSERT_TRUE(watcher.start(root_));
  fs::rename(root_ + "/Patient/Session 1/Walk1.c3d", root_ + "/Patient/Session 1/Walk2.c3d");
  std::vector<Change> seen;
  ASSERT_TRUE(await(watcher, seen, ChangeAction::kRenamed, "Patient/Session 1/Walk1.c3d",
                    "Patient/Session 1/Walk2.c3d"));
  for (const Change& c : seen) EXPECT_NE(c.action, ChangeAction::kRemoved) << c.name;
}

TEST_F(TreeWatch, MovesAcrossTheTreeBorder_AreRemovalsAndAdditions) {
  fs::create_directories(home().file("outside"));
  write("Patient/out.txt");
  std::ofstream(home().file("outside/in.txt")) << "y";
  TreeWatcher watcher;
  ASSERT_TRUE(watcher.start(root_));
  // Two different files cross the border in opposite directions, one right after the other: the
  // watcher sees one half of each move and must not join them into a rename.
  fs::rename(root_ + "/Patient/out.txt", home().file("outside/out.txt"));
  fs::rename(home().file("outside/in.txt"), root_ + "/in.txt");
  std::vector<Change> seen;
  EXPECT_TRUE(await(watcher, seen, ChangeAction::kRemoved, "Patient/out.txt"));
  EXPECT_TRUE(await(watcher, seen, ChangeAction::kAdded, "in.txt"));
}

// A move out of the tree is heard while another file is written on without a pause (a capture
// being recorded into the tree): the wait for the move's second half ends however many other
// changes come meanwhile.
TEST_F(TreeWatch, AMoveOutOfTheTree_IsHeardWhileAnotherFileIsWrittenOn) {
  fs::create_directories(home().file("outside"));
  write("Patient/out.txt");
  TreeWatcher watcher;
  ASSERT_TRUE(watcher.start(root_));
  std::atomic<bool> heard{false};
  std::atomic<bool> writer_gave_up{false};
  sys::Thread writer("watch-writer");
  ASSERT_TRUE(writer.start([&] {
    std::ofstream capture(root_ + "/Patient/live.c3d", std::ios::binary);
    // The writer needs its own deadline: while its writes keep coming, every wait in await()
    // returns kChanges and the search would not end. Once it gives up, a removal heard late still
    // makes `removed` true, so the flag is checked as well.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
    while (!heard) {
      if (std::chrono::steady_clock::now() > until) {
        writer_gave_up = true;
        return;
      }
      // The flush hands every frame to the system separately, so changes keep arriving some 2 ms
      // apart.
      capture << "frame" << std::flush;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }));
  fs::rename(root_ + "/Patient/out.txt", home().file("outside/out.txt"));
  std::vector<Change> seen;
  const bool removed = await(watcher, seen, ChangeAction::kRemoved, "Patient/out.txt");
  // Set whether or not the removal was found, so that the writer ends and can be joined before the
  // locals it refers to go away.
  heard = true;
  ASSERT_TRUE(writer.join(kBound));
  EXPECT_TRUE(removed);
  EXPECT_FALSE(writer_gave_up) << "the move was heard only once the other writes stopped";
}

TEST_F(TreeWatch, NewAndRenamedFolders_AreWatchedUnderTheirNewNames) {
  TreeWatcher watcher;
  ASSERT_TRUE(watcher.start(root_));
  std::vector<Change> seen;
  fs::create_directories(root_ + "/Patient/Session 2");
  ASSERT_TRUE(await(watcher, seen, ChangeAction::kAdded, "Patient/Session 2"));
  write("Patient/Session 2/a.tnf");
  EXPECT_TRUE(await(watcher, seen, ChangeAction::kAdded, "Patient/Session 2/a.tnf"));

  // The folder written to next lies one level below the renamed one, so the new name must reach
  // the paths of subfolders too.
  fs::rename(root_ + "/Patient", root_ + "/Ann");
  ASSERT_TRUE(await(watcher, seen, ChangeAction::kRenamed, "Patient", "Ann"));
  write("Ann/Session 2/b.tnf");
  EXPECT_TRUE(await(watcher, seen, ChangeAction::kAdded, "Ann/Session 2/b.tnf"));
}

TEST_F(TreeWatch, Wait_TimesOutWhenNothingHappens_AndWakeEndsAWaitOnAnotherThread) {
  TreeWatcher watcher;
  ASSERT_TRUE(watcher.start(root_));
  std::vector<Change> out;
  EXPECT_EQ(watcher.wait(out, 0), WaitOutcome::kTimeout);
  EXPECT_TRUE(out.empty());

  // Starts as a value the test does not expect, and is read only after the join, so it needs no
  // atomic.
  WaitOutcome outcome = WaitOutcome::kChanges;
  sys::Thread waiter("watch-wait");
  ASSERT_TRUE(waiter.start([&] {
    std::vector<Change> changes;
    outcome = watcher.wait(changes, 0xFFFFFFFFu);
  }));
  // This may run before or after the other thread enters its wait; both orders must give kWoken,
  // since a wake lasts.
  watcher.wake();
  ASSERT_TRUE(waiter.join(kBound));
  EXPECT_EQ(outcome, WaitOutcome::kWoken);
  EXPECT_EQ(watcher.wait(out, kBound), WaitOutcome::kWoken);
}

}  // namespace
}  // namespace plat::watch

namespace plat::watch {
namespace {

TEST_F(TreeWatch, FoldersBeyondTheLimit_LeaveTheWatchIncomplete) {
  TreeWatcher::set_folder_limit_for_tests(1);
  TreeWatcher watcher;
  const bool started = watcher.start(root_);
  // Lifted before the assertion, which would otherwise leave the limit on for later tests when the
  // start fails.
  TreeWatcher::set_folder_limit_for_tests(0);
  ASSERT_TRUE(started);
  EXPECT_FALSE(watcher.complete());
  EXPECT_EQ(watcher.watched_folders(), 1u);
  EXPECT_NE(watcher.last_error(), 0);
  // Lies directly in the root, the one folder of three that the limit of 1 left watched.
  write("top.txt");
  std::vector<Change> seen;
  EXPECT_TRUE(await(watcher, seen, ChangeAction::kAdded, "top.txt"));

  TreeWatcher unlimited;
  ASSERT_TRUE(unlimited.start(root_));
  EXPECT_TRUE(unlimited.complete());
}

}  // namespace
}  // namespace plat::watch
