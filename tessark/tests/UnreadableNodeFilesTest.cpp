// Node files that do not read as node files (a damaged file, another program's data under a node
// file's name): the tree shows their nodes and names the files once, reads no keys from them,
// and writes nothing into them, whatever the person does with the nodes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/com/Variant.h"
#include "platform/prompt/Prompt.h"
#include "resources/control/ControlStrings.h"
#include "tessark/tests/ControlFixture.h"

namespace {

namespace ids = resources::control_ids;
using plat::com::Variant;

// Bytes no program wrote as text, the same for each seed.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

class UnreadableNodeFiles : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    WriteHierarchy();
  }
  std::string Gait(const std::string& name) const { return folder_ + "Ann/Gait1/" + name; }
};

// Which texts read as a node file's: INI text with its sections, as this system and the one
// before it wrote them, with what editors add; and which do not.
TEST_F(UnreadableNodeFiles, WhatReadsAsANodeFile) {
  Open();
  const struct {
    const char* what;
    std::string bytes;
    bool reads;
  } cases[] = {
      {"a node file", "[Node Information]\r\nPARENT=Session 1\r\nNAME=Walk1\r\n", true},
      {"an empty file (made, its header not yet written)", "", true},
      {"blank lines and comments first", "\r\n; made by hand\r\n\r\n[Node Information]\r\n", true},
      {"a UTF-8 mark first", "\xEF\xBB\xBF[Node Information]\r\nNAME=W\xC3\xA4lk\r\n", true},
      {"Windows-1252 text", "[TRIAL_INFO]\r\nNOTES=caf\xE9\tfast\r\n", true},
      {"an end-of-file mark", "[Node Information]\r\nNAME=Walk1\r\n\x1A", true},
      {"random bytes", RandomBytes(4096, 1), false},
      {"a NUL inside",
       [] {
         const char text[] = "[Node Information]\r\nNAME=Wa\0lk\r\n";
         return std::string(text, sizeof text - 1);
       }(),
       false},
      {"text without a section", "Walk one was fast.\r\nNAME=Walk1\r\n", false},
      {"a key before any section", "NAME=Walk1\r\n[Node Information]\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(db().ReadsAsNodeFile(Write("db/Ann/Gait1/Case.Trial 9.tnf", c.bytes)), c.reads);
  }
  EXPECT_TRUE(db().ReadsAsNodeFile(Gait("Missing.Trial 8.tnf"))) << "a write makes it";
}

// A trial's and a session's node files replaced by 4 KB of random bytes: both nodes show, and
// the person is told of each file once; details, a rename and a mark are refused with the file
// named, and neither file changes, through a close either.
TEST_F(UnreadableNodeFiles, AreNamedOnceAndNeverWritten) {
  const std::string trial = Write("db/Ann/Gait1/Walk1.Trial 1.tnf", RandomBytes(4096, 7));
  const std::string session = Write("db/Ann/Gait1/Gait1.Session 1.tnf", RandomBytes(4096, 8));
  const std::string trial_bytes = ReadBytes(trial);
  const std::string session_bytes = ReadBytes(session);
  Open();
  prompts().expect_message_box(ids::kNodeFileUnreadable).with_text(session);
  prompts().expect_message_box(ids::kNodeFileUnreadable).with_text(trial);
  const Item walk1 = Open({"Ann", "Gait1", "Walk1"});
  ASSERT_NE(walk1, 0u) << "the trial shows, its capture reachable";
  plat::ui::pump_pending();
  // Shown again (the level read afresh), nothing more is told.
  Choose(Open({"Ann", "Gait1"}), VTessarkCtrl::kCmdRefresh);
  plat::ui::pump_pending();
  EXPECT_EQ(ctrl()
                .GetDiscreteData(Id(Open({"Ann", "Gait1", "Walk1"})), "TRIAL_INFO", "", "NOTES")
                .ToText(),
            "")
      << "nothing is read from it";

  prompts().expect_message_box(ids::kNodeFileUnreadable).with_text(trial);
  EXPECT_EQ(ctrl().SetDiscreteData(Id(Open({"Ann", "Gait1", "Walk1"})), "TRIAL_INFO", "", "NOTES",
                                   VTessarkVariant::Text("fast")),
            plat::kFalse);
  prompts().expect_message_box(ids::kNodeFileUnreadable).with_text(trial);
  const Item named = Open({"Ann", "Gait1", "Walk1"});
  ASSERT_NE(tree().begin_edit(named), plat::kNullHandle);
  plat::ui::set_window_text(tree().edit_window(), "Run1");
  tree().end_edit(false);
  EXPECT_TRUE(Exists(Gait("Walk1.c3d"))) << "the trial's files keep their names";
  prompts().expect_message_box(ids::kNodeFileUnreadable).with_text(trial);
  ctrl().SetMark(ctrl().NodeOfItem(Open({"Ann", "Gait1", "Walk1"})), true, false);
  EXPECT_FALSE(ctrl().IsMarked(Id(Open({"Ann", "Gait1", "Walk1"}))));
  // The session's lock, taken as its trial is made active, goes unwritten without a word.
  EXPECT_TRUE(ctrl().SetActiveItem(Open({"Ann", "Gait1", "Walk1"}), false));
  Close();
  EXPECT_EQ(ReadBytes(trial), trial_bytes);
  EXPECT_EQ(ReadBytes(session), session_bytes);
}

}  // namespace
