// The directory watcher: changes below a database folder, queued on the watcher's thread and
// announced to the control window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/sys/Event.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowClass.h"
#include "platform/watch/TreeWatcher.h"
#include "tessark/COXWatchedDir.h"
#include "tessark/VDirectoryTreeWatcher.h"
#include "tessark/tests/TessarkFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBound = 10000;  // a bound on waits that should end far sooner

// Each test works on a small tree made before its watcher starts: one patient folder, one session
// folder and one trial file. Tests then change files below root_ with ordinary file calls and read
// what the watcher queued, either through Await or straight from GetChange.
class DirectoryWatcher : public TessarkFixture {
 protected:
  void SetUp() override {
    TessarkFixture::SetUp();
    root_ = home().file("db");
    fs::create_directories(root_ + "/Ann/Session 1");
    Write("db/Ann/Session 1/Walk1.c3d", "c3d");
  }

  // Takes records until one matches, waiting on the watcher's queue with a bounded time.
  static bool Await(VDirectoryTreeWatcher& watcher, uint32_t action, const std::string& name,
                    const std::string& new_name = {}) {
    // The queue is emptied before the first wait, so a record that came earlier is found at once.
    // Records that do not match are dropped, so a later call cannot find them: await changes in
    // the order they are expected. The bound holds for each wait, not for the whole loop.
    for (;;) {
      SDirectoryChange change;
      while (watcher.GetChange(change)) {
        if (change.action == action && change.name == name && change.newName == new_name)
          return true;
      }
      if (watcher.ChangeQueued().wait(kBound) != plat::sys::WaitStatus::kSignalled) return false;
    }
  }

  std::string root_;
};

TEST_F(DirectoryWatcher, RenamingATrialFile_IsOneRecordWithBothRelativePaths) {
  // Without a window there is nobody to post to; only the queue is looked at.
  VDirectoryTreeWatcher watcher(plat::kNullHandle);
  ASSERT_TRUE(watcher.Start(root_));
  EXPECT_EQ(watcher.GetLastError(), plat::kOk);
  fs::rename(root_ + "/Ann/Session 1/Walk1.c3d", root_ + "/Ann/Session 1/Walk2.c3d");
  // Both paths are relative to the watched root, and the old and new names share one record
  // instead of a removal and an addition.
  EXPECT_TRUE(Await(watcher, SDirectoryChange::kRenamed, "Ann/Session 1/Walk1.c3d",
                    "Ann/Session 1/Walk2.c3d"));
}

TEST_F(DirectoryWatcher, EachRecordPostsTheChangeMessageToTheWindow) {
  plat::ui::WindowClass window_class;
  window_class.name = "Tessark Test Control";
  plat::ui::register_class(window_class);
  plat::ui::WindowSpec window_spec;
  window_spec.class_name = "Tessark Test Control";
  const plat::Handle window = plat::ui::create_window(std::move(window_spec));
  ASSERT_NE(window, plat::kNullHandle);
  {
    // The inner block ends the watcher before the window it posts to is destroyed.
    VDirectoryTreeWatcher watcher(window);
    ASSERT_TRUE(watcher.Start(root_));
    Write("db/Ann/new.tnf", "");
    // The peek below does not wait, so the record is awaited first.
    ASSERT_TRUE(Await(watcher, SDirectoryChange::kAdded, "Ann/new.tnf"));
    plat::ui::Message message;
    EXPECT_TRUE(plat::ui::peek_message(message, window, VDirectoryTreeWatcher::kChangeMessage,
                                       VDirectoryTreeWatcher::kChangeMessage));
    // The message carries no data: it only tells the window to fetch the records with GetChange.
    EXPECT_EQ(message.wparam, 0u);
    EXPECT_EQ(message.lparam, 0);
  }
  plat::ui::Message rest;
  while (plat::ui::peek_message(rest, window)) {
  }
  plat::ui::destroy_window(window);
  plat::ui::unregister_class("Tessark Test Control");
}

TEST_F(DirectoryWatcher, GetChange_OnAnEmptyQueueLeavesTheRecordAlone) {
  VDirectoryTreeWatcher watcher(plat::kNullHandle);
  // The record is filled beforehand so that any write by a failing GetChange would show.
  SDirectoryChange change{"keep", "this", SDirectoryChange::kModified};
  EXPECT_FALSE(watcher.GetChange(change));
  EXPECT_EQ(change.name, "keep");
  EXPECT_EQ(change.newName, "this");
  EXPECT_EQ(change.action, SDirectoryChange::kModified);
}

TEST_F(DirectoryWatcher, QueueIsFirstInFirstOut) {
  VDirectoryTreeWatcher watcher(plat::kNullHandle);
  // AddChange needs no started watch, which keeps the order free of file system timing.
  watcher.AddChange({"a", "", SDirectoryChange::kAdded});
  watcher.AddChange({"b", "c", SDirectoryChange::kRenamed});
  EXPECT_EQ(watcher.QueuedChanges(), 2u);
  SDirectoryChange change;
  ASSERT_TRUE(watcher.GetChange(change));
  EXPECT_EQ(change.name, "a");
  ASSERT_TRUE(watcher.GetChange(change));
  EXPECT_EQ(change.newName, "c");
  EXPECT_FALSE(watcher.GetChange(change));
}

TEST_F(DirectoryWatcher, Start_FailsForAMissingFolderWithAWin32Result) {
  VDirectoryTreeWatcher watcher(plat::kNullHandle);
  EXPECT_FALSE(watcher.Start(home().file("missing")));
  // Only the upper half is compared: 0x8007 marks a failure with a Win32 code, and the lower 16
  // bits hold the code itself. Error 2 thus becomes 0x80070002, while 0 stays kOk and does not
  // become 0x80070000.
  EXPECT_EQ(static_cast<uint32_t>(watcher.GetLastError()) & 0xFFFF0000u, 0x80070000u);
  EXPECT_EQ(COXWatchedDir::ResultFromError(2), static_cast<plat::HResult>(0x80070002u));
  EXPECT_EQ(COXWatchedDir::ResultFromError(0), plat::kOk);
}

TEST_F(DirectoryWatcher, DestroyingAWaitingWatcher_EndsItsThreadAndFreesQueuedRecords) {
  auto watcher = std::make_unique<VDirectoryTreeWatcher>(plat::kNullHandle);
  ASSERT_TRUE(watcher->Start(root_));
  EXPECT_FALSE(watcher->Start(root_)) << "one watch per watcher";
  Write("db/Ann/a.txt", "1");
  // The signal is awaited but no record is taken, so the watcher is destroyed with its queue still
  // filled.
  ASSERT_TRUE(watcher->ChangeQueued().wait(kBound) == plat::sys::WaitStatus::kSignalled);
  // The fixture fails the test if the watcher's thread outlives it.
  watcher.reset();
}

TEST_F(DirectoryWatcher, WithoutDetails_EachChangeIsARecordWithEmptyNames) {
  // The tree holds three folders (the root, Ann and Session 1), which is over a limit of one, so
  // the watcher starts without details.
  plat::watch::TreeWatcher::set_folder_limit_for_tests(1);
  VDirectoryTreeWatcher watcher(plat::kNullHandle);
  const bool started = watcher.Start(root_);
  // The limit is shared by all watchers, so it is put back before the assertion, which would leave
  // the test early and pass the limit on to later tests.
  plat::watch::TreeWatcher::set_folder_limit_for_tests(0);
  ASSERT_TRUE(started);
  Write("db/top.txt", "");
  EXPECT_TRUE(Await(watcher, SDirectoryChange::kChanged, ""));
}

}  // namespace
