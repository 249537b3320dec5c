#pragma once
// The shell tests' fixture: the test kit's fixture with the loop's virtual time, a program
// folder and a separate start folder inside the temporary home (the test starts in the start
// folder, as a program started from elsewhere does), and the authoring application driven step
// by step: start-up, messages, shutdown, without a message loop that waits.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "datamodel/VTreeNode.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/VirtualTime.h"
#include "shell/VReportFolderLock.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"

namespace shell::test {

// A report whose clock ticks are counted.
class CountingDoc : public VValdrinViewerDoc {
 public:
  int ticks = 0;
  void OnPlaybackTimer() override { ++ticks; }
};

class ShellTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the authoring application; the test fails when the start step fails.
  VValdrinAuthorApp& start_app();
  // Closes the documents and the main frame and runs the exit steps, as the end of the message
  // loop does.
  void stop_app();

  plat::ui::VirtualTime& time() { return *time_; }
  const std::string& program_folder() const { return program_folder_; }
  const std::string& start_folder() const { return start_folder_; }
  static std::string current_folder() { return std::filesystem::current_path().string(); }
  // Saves an empty report into the folder (made when missing, its parent must exist), with a
  // running program as a report is always written; the current folder is kept.
  void write_report(const std::string& folder);
  // Expects the folder dialog (170) under the caption and works it as a person picking the
  // folder would. With `type_name` the dialog opens in the folder's parent (the preferences'
  // report folder) and the person types the folder's name into the new-folder box; otherwise it
  // opens in the folder itself. Then OK; a folder that does not exist yet is made after
  // "Directory not found. Create?" is answered Yes.
  void expect_folder_dialog(const std::string& folder, const std::string& caption, bool type_name);
  // The command chosen from the main frame's menu bar with the person's mouse, and what it
  // brings handled; false when no menu of the bar holds it (the test then fails).
  bool choose(uint32_t command, std::source_location where = std::source_location::current());
  // Data > Import File... with the file at the path picked in its dialog: the trial the active
  // report holds under the file's name, or null (the test then fails).
  VTreeNode* import_trial(const std::string& path,
                          std::source_location where = std::source_location::current());
  // The person's mouse and keys, through the running program's own look at each message.
  plat::testkit::DesktopInput& input();
  // A bitmap file of the size, filled white.
  static void write_bitmap(const std::string& path, int32_t width, int32_t height);

  std::unique_ptr<VValdrinAuthorApp> app_;
  std::vector<std::string> trace_;

 private:
  std::unique_ptr<plat::ui::VirtualTime> time_;
  std::unique_ptr<plat::testkit::DesktopInput> input_;
  std::filesystem::path saved_folder_;
  std::string program_folder_;
  std::string start_folder_;
};

// A file's bytes; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Writes the bytes as the whole file, making its folder when missing.
inline void write_file(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The test data shipped with the source: a walking trial and a sample database.
inline std::string TestDataFolder() {
  const char* root = std::getenv("KORVATH_TESTDATA_DIR");
  return root != nullptr ? root : "testdata";
}
inline std::string SampleC3D() { return TestDataFolder() + "/c3d/Eb015pi.c3d"; }
inline std::string SampleDatabase() { return TestDataFolder() + "/tessark/GaitLab"; }

// Another program's hold on a report folder: its lock file, locked through a file of its own.
class OtherProgramLock {
 public:
  explicit OtherProgramLock(const std::string& folder)
      : path_(folder + "/" + kReportLockFileName),
        descriptor_(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    const std::string owner = "4242\nlab-2\nKorvath\n";
    EXPECT_EQ(::write(descriptor_, owner.data(), owner.size()), static_cast<ssize_t>(owner.size()));
    EXPECT_EQ(::flock(descriptor_, LOCK_EX | LOCK_NB), 0);
  }
  ~OtherProgramLock() { ::close(descriptor_); }

 private:
  std::string path_;
  int descriptor_;
};

// The dialog that opens a database.
constexpr uint32_t kOpenDatabaseDialog = 19;

}  // namespace shell::test
