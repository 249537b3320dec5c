// Damaged files of a database, read as the control reads them when the database opens and its
// nodes are shown: the root file, the type definitions and the node files. Each damaged copy is
// opened in a database of its own, the whole tree is expanded, selected and drawn with its
// information columns; nothing may crash or take memory beyond the files' share, and a message
// is the most a person sees.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/tests/LargestAllocation.h"
#include "platform/prompt/Provider.h"
#include "platform/testkit/DamagedCopies.h"
#include "platform/testkit/TestData.h"
#include "platform/ui/Paint.h"
#include "tessark/tests/ControlFixture.h"

namespace {

// The files of the sample database, by their place below its folder.
const char* const kFiles[] = {"GaitLab.tnf", "GaitLab.tni", "Ann/Ann.Patient 1.tnf",
                              "Ann/Gait1/Gait1.Session 1.tnf", "Ann/Gait1/Walk1.Trial 1.tnf"};

class DamagedDatabaseFilesTest : public ControlFixture {
 protected:
  // A copy of the sample database in a folder of its own, with one file's bytes replaced; opens
  // it as the program does and shows all of it.
  // The number of items shown.
  size_t OpenDamaged(const std::string& file, const std::string& bytes) {
    // One folder, made anew for each copy.
    const std::string folder = "lab/";
    std::filesystem::remove_all(home().file("lab"));
    for (const char* name : kFiles) {
      Write(folder + name,
            name == file ? bytes : testkit_file(std::string("tessark/GaitLab/") + name));
    }
    VTessarkPreferences::Get().SetCurrentPath(home().file(folder + "GaitLab.tnf"));
    db_ = std::make_unique<VHierarchyDatabase>();
    plat::gfx::testing::LargestAllocation largest;
    Open();
    const size_t shown = ShowAll(plat::ctl::tvi::kRoot, 0);
    plat::ui::update_window(ctrl().GetWindow());
    Close();
    db_.reset();
    if (plat::gfx::testing::LargestAllocation::available()) {
      EXPECT_LT(largest.bytes(), size_t{64} << 20);
    }
    return shown;
  }
  size_t ShowAll(Item item, int depth) {
    size_t shown = 0;
    if (depth > 6) return shown;
    for (Item child : Children(item)) {
      ++shown;
      tree().select(child, plat::ctl::tvc::kUnknown);
      tree().expand(child, plat::ctl::tve::kExpand, true);
      plat::ui::pump_pending();
      shown += ShowAll(child, depth + 1);
    }
    return shown;
  }
  std::string testkit_file(const std::string& relative) {
    auto found = good_.find(relative);
    if (found == good_.end())
      found = good_.emplace(relative, plat::testkit::read_test_data(relative)).first;
    return found->second;
  }

  plat::testkit::DecliningAnswers answers_;
  std::map<std::string, std::string> good_;
};

TEST_F(DamagedDatabaseFilesTest, DamagedCopiesOfEachFile) {
  plat::prompt::ScopedProvider scope(answers_);
  // The good database shows its patient, session and trial without a message.
  EXPECT_GE(OpenDamaged("", ""), 3u);
  EXPECT_EQ(answers_.messages, 0) << answers_.last;

  // Each copy opens a control of its own: a few of each kind of damage, the definitions the
  // most, as they say the most.
  for (const char* file : kFiles) {
    const bool definitions = std::string(file) == "GaitLab.tni";
    const plat::testkit::DamageOptions options = {.flips = definitions ? 12u : 4u,
                                                  .cuts = definitions ? 6u : 2u,
                                                  .field_bytes = definitions ? 24u : 8u,
                                                  .field_step = 8};
    const std::string good = testkit_file(std::string("tessark/GaitLab/") + file);
    for (const auto& copy : plat::testkit::damaged_copies(good, options)) {
      SCOPED_TRACE(std::string(file) + ", " + copy.name);
      OpenDamaged(file, copy.bytes);
    }
    for (const auto& copy : plat::testkit::damaged_numbers(good, definitions ? 6 : 2)) {
      SCOPED_TRACE(std::string(file) + ", " + copy.name);
      OpenDamaged(file, copy.bytes);
    }
  }
}

TEST_F(DamagedDatabaseFilesTest, NodeFilesThatAreNoPlainFiles) {
  plat::prompt::ScopedProvider scope(answers_);
  // Beside Ann's session, sessions whose node files are a pipe no program writes, the endless
  // zero device, a file of a gigabyte that holds nothing, and a folder: the database opens and
  // shows Ann's session and trial with their rooms and conditions, and reads none of the others'
  // contents.
  OpenDamaged("", "");
  const std::string ann = home().file("lab/Ann");
  for (const char* session : {"Pipe", "Zero", "Big", "Folder"})
    std::filesystem::create_directory(ann + "/" + session);
  ASSERT_EQ(::mkfifo((ann + "/Pipe/Pipe.Session 2.tnf").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (ann + "/Zero/Zero.Session 3.tnf").c_str()), 0);
  {
    std::ofstream big(ann + "/Big/Big.Session 4.tnf", std::ios::binary);
    big.seekp((std::streamoff{1} << 30) - 1);
    big.put('\n');
  }
  std::filesystem::create_directory(ann + "/Folder/Folder.Session 5.tnf");
  const std::string lab = home().file("lab");
  VTessarkPreferences::Get().SetCurrentPath(lab + "/GaitLab.tnf");
  db_ = std::make_unique<VHierarchyDatabase>();
  plat::gfx::testing::LargestAllocation largest;
  Open();
  EXPECT_GE(ShowAll(plat::ctl::tvi::kRoot, 0), 3u);
  plat::ui::update_window(ctrl().GetWindow());
  if (plat::gfx::testing::LargestAllocation::available()) {
    EXPECT_LT(largest.bytes(), size_t{64} << 20);
  }
  Close();
  db_.reset();
  // The others are left as they were.
  EXPECT_EQ(std::filesystem::file_size(ann + "/Big/Big.Session 4.tnf"), uintmax_t{1} << 30);
  EXPECT_TRUE(std::filesystem::is_fifo(ann + "/Pipe/Pipe.Session 2.tnf"));
  EXPECT_TRUE(std::filesystem::is_directory(ann + "/Folder/Folder.Session 5.tnf"));
}

}  // namespace
