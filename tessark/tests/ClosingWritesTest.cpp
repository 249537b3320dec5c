// What closing the control writes: the counts and child states it learnt go into the node files
// whose keys change, and no other node file is touched. A database closed once and opened,
// expanded and closed again is left exactly as it was (its root file alone carries, while the
// control is open, the key under which a running program finds it).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "platform/store/FolderLock.h"
#include "tessark/tests/ControlFixture.h"

namespace {

namespace fs = std::filesystem;

// A file as the disk holds it: a rewrite (a new file renamed over it) changes its inode.
struct FileState {
  ino_t inode = 0;
  int64_t modified_ns = 0;
  std::string bytes;
  bool operator==(const FileState&) const = default;
};

class ClosingWrites : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    for (int p = 1; p <= 3; ++p) {
      const std::string patient = "P" + std::to_string(p);
      Write("db/" + patient + "/" + patient + ".Patient " + std::to_string(p) + ".tnf",
            "[Node Information]\r\nTYPE=Patient\r\n");
      for (int s = 1; s <= 2; ++s) {
        const int session = (p - 1) * 2 + s;
        const std::string folder = "db/" + patient + "/G" + std::to_string(s) + "/";
        Write(folder + "G" + std::to_string(s) + ".Session " + std::to_string(session) + ".tnf",
              "[Node Information]\r\nPARENT=Patient " + std::to_string(p) + "\r\n");
        for (int t = 1; t <= 3; ++t) {
          Write(folder + "W" + std::to_string(t) + ".Trial " + std::to_string(session * 10 + t) +
                    ".tnf",
                "[Node Information]\r\nPARENT=Session " + std::to_string(session) + "\r\n");
        }
      }
    }
  }

  std::map<std::string, FileState> Snapshot() const {
    std::map<std::string, FileState> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      if (!entry.is_regular_file() || entry.path() == root_file_) continue;
      struct stat st {};
      ::stat(entry.path().c_str(), &st);
      files[entry.path().string()] = {st.st_ino,
                                      int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec,
                                      ReadBytes(entry.path().string())};
    }
    return files;
  }
  static size_t Changed(const std::map<std::string, FileState>& before,
                        const std::map<std::string, FileState>& after) {
    size_t changed = 0;
    for (const auto& [path, state] : after) {
      const auto was = before.find(path);
      if (was == before.end() || !(was->second == state)) ++changed;
    }
    return changed + (before.size() > after.size() ? before.size() - after.size() : 0);
  }

  // Opens the control, every node with children, and closes it.
  void OpenExpandAllClose() {
    Open();
    ExpandBelow(plat::ctl::tvi::kRoot);
    Close();
    plat::ui::pump_pending();
  }
  // The item below whose node file has that name; 0 when none.
  Item ItemOfFile(Item item, const std::string& name) {
    for (Item child : Children(item)) {
      const SItemInfo* node = ctrl().NodeOfItem(child);
      if (node != nullptr && fs::path(node->FilePath()).filename() == name) return child;
      if (const Item below = ItemOfFile(child, name)) return below;
    }
    return 0;
  }
  void ExpandBelow(Item item) {
    for (Item child : Children(item)) {
      const SItemInfo* node = ctrl().NodeOfItem(child);
      if (node == nullptr || node->childState != SItemInfo::kHasChildren) continue;
      ctrl().ExpandItem(child);
      ExpandBelow(child);
    }
  }
};

TEST_F(ClosingWrites, AnUnchangedDatabaseClosedAgainHasNoFileRewritten) {
  const auto made = Snapshot();
  OpenExpandAllClose();
  // The first close wrote what it learnt, into the files of the folder nodes alone (their child
  // states and counts were in no file yet): the sessions know their trials, the patients their
  // sessions. A trial has no level to learn of.
  const auto before = Snapshot();
  EXPECT_NE(ReadBytes(folder_ + "P1/G1/G1.Session 1.tnf").find("TRIAL=3"), std::string::npos);
  EXPECT_NE(ReadBytes(folder_ + "P1/P1.Patient 1.tnf").find("SESSION=2"), std::string::npos);
  EXPECT_EQ(Changed(made, before), 3u + 6u);
  for (const auto& [path, state] : before) {
    if (path.find(".Trial ") != std::string::npos) {
      EXPECT_EQ(made.at(path), state) << path;
    }
  }
  OpenExpandAllClose();
  EXPECT_EQ(Changed(before, Snapshot()), 0u);
  OpenExpandAllClose();
  EXPECT_EQ(Changed(before, Snapshot()), 0u);
}

TEST_F(ClosingWrites, NodeFilesThatHoldTheirCountsAsAnotherProgramSpacedThemAreLeftAlone) {
  // The capture system writes its keys with blanks around the equals sign: the values read are
  // the ones the close learns, so no file is written.
  for (int p = 1; p <= 3; ++p) {
    const std::string patient = "P" + std::to_string(p);
    Write("db/" + patient + "/" + patient + ".Patient " + std::to_string(p) + ".tnf",
          "[Node Information]\r\nTYPE=Patient\r\nHASCHILD = TRUE\r\n\r\n"
          "[Child Count]\r\nSESSION = 2\r\n");
    for (int s = 1; s <= 2; ++s) {
      const int session = (p - 1) * 2 + s;
      Write("db/" + patient + "/G" + std::to_string(s) + "/G" + std::to_string(s) + ".Session " +
                std::to_string(session) + ".tnf",
            "[Node Information]\r\nPARENT=Patient " + std::to_string(p) +
                "\r\nHASCHILD = TRUE\r\n\r\n[Child Count]\r\nTRIAL = 3\r\n");
    }
  }
  const auto before = Snapshot();
  OpenExpandAllClose();
  EXPECT_EQ(Changed(before, Snapshot()), 0u);
}

TEST_F(ClosingWrites, OnlyTheNodesWhoseKeysChangeAreWritten) {
  OpenExpandAllClose();
  // A trial added outside the control: only its session's count changes. The trial's own file
  // stays as it was: a node without a folder of its own has no children to learn of.
  Write("db/P2/G1/W4.Trial 99.tnf", "[Node Information]\r\nPARENT=Session 3\r\n");
  const auto before = Snapshot();
  OpenExpandAllClose();
  const auto after = Snapshot();
  EXPECT_NE(ReadBytes(folder_ + "P2/G1/G1.Session 3.tnf").find("TRIAL=4"), std::string::npos);
  std::vector<std::string> changed;
  for (const auto& [path, state] : after)
    if (!(before.at(path) == state)) changed.push_back(fs::relative(path, folder_).string());
  EXPECT_EQ(changed, (std::vector<std::string>{"P2/G1/G1.Session 3.tnf"}));
}

TEST_F(ClosingWrites, NodeFilesThatBecameLinksOrPipesWhileOpenAreLeftAsTheyAre) {
  // While the tree is open, another program puts a link to a file outside the database in place of
  // one session's node file, and a pipe in place of another's: the close writes neither through
  // the link nor into the pipe, and does not wait on the pipe; the other sessions learn their
  // counts.
  Open();
  ExpandBelow(plat::ctl::tvi::kRoot);
  const std::string outside = home().file("outside.tnf");
  const std::string outside_bytes = "[Node Information]\r\nPARENT=Patient 1\r\n";
  Write("outside.tnf", outside_bytes);
  const std::string linked = folder_ + "P1/G1/G1.Session 1.tnf";
  fs::remove(linked);
  fs::create_symlink(outside, linked);
  const std::string piped = folder_ + "P1/G2/G2.Session 2.tnf";
  fs::remove(piped);
  ASSERT_EQ(::mkfifo(piped.c_str(), 0600), 0);
  Close();
  EXPECT_TRUE(fs::is_symlink(linked));
  EXPECT_EQ(ReadBytes(outside), outside_bytes);
  EXPECT_TRUE(fs::is_fifo(piped));
  EXPECT_NE(ReadBytes(folder_ + "P2/G1/G1.Session 3.tnf").find("TRIAL=3"), std::string::npos);
}

TEST_F(ClosingWrites, WhatTheTreeLearntIsWrittenWhenItsHostWindowGoesFirst) {
  // As when the program ends: the host's window, and the tree's with it, goes before the control.
  Open();
  ExpandBelow(plat::ctl::tvi::kRoot);
  plat::ui::destroy_window(host_);
  host_ = plat::kNullHandle;
  plat::ui::pump_pending();
  Close();
  EXPECT_NE(ReadBytes(folder_ + "P3/G2/G2.Session 6.tnf").find("TRIAL=3"), std::string::npos);
  EXPECT_NE(ReadBytes(folder_ + "P3/P3.Patient 3.tnf").find("SESSION=2"), std::string::npos);
  EXPECT_NE(ReadBytes(folder_ + "P3/P3.Patient 3.tnf").find("HASCHILD=TRUE"), std::string::npos);
}

TEST_F(ClosingWrites, AnOpenRightAfterACloseDoesNotWaitForTheCountsItHandedOver) {
  // Another program holds a session's folder: the counts the close hands over for that session
  // cannot be written until it lets go.
  std::promise<void> let_go;
  std::promise<void> holding;
  std::thread other([&, released = let_go.get_future()] {
    plat::store::FolderLock lock(folder_ + "P1/G1");
    holding.set_value();
    // A bound only so that an open that does wait ends, and the test fails rather than hangs.
    released.wait_for(std::chrono::seconds(5));
  });
  holding.get_future().wait();
  struct LetGo {
    std::promise<void>& let_go;
    std::thread& other;
    void Now() {
      if (!other.joinable()) return;
      let_go.set_value();
      other.join();
    }
    ~LetGo() { Now(); }
  } release{let_go, other};
  Open();
  ExpandBelow(plat::ctl::tvi::kRoot);
  ctrl_->Unadvise();
  ctrl_->DestroyControlWindow();
  ctrl_.reset();
  plat::ui::pump_pending();

  // The database opens again at once, from the session's file as it was, and shows its trials.
  Open();
  EXPECT_EQ(ReadBytes(folder_ + "P1/G1/G1.Session 1.tnf").find("TRIAL="), std::string::npos);
  ExpandBelow(plat::ctl::tvi::kRoot);
  EXPECT_EQ(Children(ItemOfFile(plat::ctl::tvi::kRoot, "G1.Session 1.tnf")).size(), 3u);

  release.Now();
  Close();
  EXPECT_NE(ReadBytes(folder_ + "P1/G1/G1.Session 1.tnf").find("TRIAL=3"), std::string::npos);
}

}  // namespace
