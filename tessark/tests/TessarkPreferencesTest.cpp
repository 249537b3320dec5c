// The control's remembered databases in its registry profile.
#include <gtest/gtest.h>

#include <string>

#include "platform/prompt/Prompt.h"
#include "platform/store/AppProfile.h"
#include "resources/control/ControlStrings.h"
#include "tessark/VTessarkPreferences.h"
#include "tessark/tests/TessarkFixture.h"

namespace {

namespace ids = resources::control_ids;

// These tests write the registry profile directly, let the preferences load it, and check both the
// object's answers and what it stores back. Get returns one shared object that reads the profile
// when it is first made, so values have to be written before it. Release saves that object and
// drops it, after which the next Get loads afresh. Separate objects stand for other programs
// sharing the profile.
class TessarkPreferences : public TessarkFixture {
 protected:
  plat::store::AppProfile& profile() { return VTessarkPreferences::Profile(); }
  // The default tells a value that was never stored from one stored as empty text.
  std::string Stored(int n) {
    return profile().get_string("Preferences", "Tessark Node Path " + std::to_string(n), "<none>");
  }
};

TEST_F(TessarkPreferences, LoadReadsPathsUpToTheFirstEmptyValue) {
  profile().write_string("Preferences", "Tessark Node Path 0", "/db/a.tnf");
  profile().write_string("Preferences", "Tessark Node Path 1", "/db/b.tnf");
  // Number 2 is left out, so loading stops there and this path is not reached.
  profile().write_string("Preferences", "Tessark Node Path 3", "/db/lost.tnf");
  // The index counts from 0, so 1 selects "/db/b.tnf".
  profile().write_int("Preferences", "Last TNI Path", 1);
  profile().write_string("Preferences", "Fenwright INI filename", "/f.ini");
  VTessarkPreferences& prefs = VTessarkPreferences::Get();
  EXPECT_EQ(prefs.GetPaths(), (std::vector<std::string>{"/db/a.tnf", "/db/b.tnf"}));
  EXPECT_EQ(prefs.CurrentPath(), "/db/b.tnf");
  EXPECT_EQ(prefs.GetFenwrightIniFile(), "/f.ini");
  prefs.SetCurrentIndex(5);
  EXPECT_EQ(prefs.CurrentPath(), "") << "an index beyond the list";
  prefs.SetCurrentIndex(-1);
  EXPECT_EQ(prefs.CurrentPath(), "");
}

TEST_F(TessarkPreferences, SetCurrentPath_ComparesExactly) {
  VTessarkPreferences& prefs = VTessarkPreferences::Get();
  prefs.SetCurrentPath("/db/a.tnf");
  prefs.SetCurrentPath("/db/b.tnf");
  EXPECT_EQ(prefs.GetCurrentIndex(), 1);
  prefs.SetCurrentPath("/db/a.tnf");
  EXPECT_EQ(prefs.GetCurrentIndex(), 0);
  // Only the case differs, yet it is added as a third path and becomes current at index 2.
  prefs.SetCurrentPath("/DB/A.tnf");
  EXPECT_EQ(prefs.GetPaths().size(), 3u);
  EXPECT_EQ(prefs.GetCurrentIndex(), 2);
}

TEST_F(TessarkPreferences, SaveEmptiesStoredPathsBeyondTheList) {
  for (int n = 0; n < 5; ++n) {
    profile().write_string("Preferences", "Tessark Node Path " + std::to_string(n),
                           "/p" + std::to_string(n));
  }
  VTessarkPreferences& prefs = VTessarkPreferences::Get();
  ASSERT_EQ(prefs.GetPaths().size(), 5u);
  prompts()
      .expect_message_box(ids::kConfirmRemoveDatabase)
      .with_text("/p1")
      .with_caption("Confirm Remove Database")
      .with_buttons(plat::prompt::kYesNo)
      .answer(plat::prompt::kAnswerYes);
  prompts().expect_message_box(ids::kConfirmRemoveDatabase).answer(plat::prompt::kAnswerYes);
  prompts().expect_message_box(ids::kConfirmRemoveDatabase).answer(plat::prompt::kAnswerYes);
  // The current database is "/p3", one of those removed below; after the three removals the index
  // is 0, which is "/p0".
  prefs.SetCurrentIndex(3);
  EXPECT_TRUE(prefs.RemovePath("/p1"));
  EXPECT_TRUE(prefs.RemovePath("/p3"));
  EXPECT_TRUE(prefs.RemovePath("/p4"));
  EXPECT_EQ(prefs.GetCurrentIndex(), 0);
  // Saving happens here, so the stored values can be checked only afterwards.
  VTessarkPreferences::Release();
  EXPECT_EQ(Stored(0), "/p0");
  EXPECT_EQ(Stored(1), "/p2");
  // Numbers 2 to 4 held paths before. Left as they were, they would be read again after "/p2",
  // since loading goes on to the first empty value.
  for (int n = 2; n < 5; ++n) EXPECT_EQ(Stored(n), "") << n;
  EXPECT_EQ(VTessarkPreferences::Get().GetPaths(), (std::vector<std::string>{"/p0", "/p2"}));
}

TEST_F(TessarkPreferences, RemovePath_KeepsThePathWhenTheUserSaysNo) {
  VTessarkPreferences& prefs = VTessarkPreferences::Get();
  prefs.SetCurrentPath("/db/a.tnf");
  prefs.SetCurrentPath("/db/b.tnf");
  // One question is scripted, for the first removal alone.
  prompts().expect_message_box(ids::kConfirmRemoveDatabase).answer(plat::prompt::kAnswerNo);
  EXPECT_FALSE(prefs.RemovePath("/db/a.tnf"));
  EXPECT_FALSE(prefs.RemovePath("/db/none.tnf")) << "no question for a path not in the list";
  EXPECT_EQ(prefs.GetPaths().size(), 2u);
  EXPECT_EQ(prefs.GetCurrentIndex(), 1);
}

// Two programs of one person: the database chosen in one is the one the next start opens, also
// when the other, which kept the database it started with, ends last; so is the capture
// application's INI file.
TEST_F(TessarkPreferences, WhatOneProgramChoseStaysWhenTheOtherEndsLast) {
  profile().write_string("Preferences", "Tessark Node Path 0", "/db/a.tnf");
  profile().write_string("Preferences", "Tessark Node Path 1", "/db/b.tnf");
  profile().write_string("Preferences", "Fenwright INI filename", "/f.ini");
  // The other program started first, with the first database current.
  VTessarkPreferences other;
  // No last index is stored yet, so this object starts on the first path, "/db/a.tnf".
  other.Load();
  VTessarkPreferences& prefs = VTessarkPreferences::Get();
  prefs.SetCurrentPath("/db/c.tnf");
  prefs.SetFenwrightIniFile("/g.ini");
  prefs.SaveNow();
  // The first program ends here, which leaves the other one to save last.
  VTessarkPreferences::Release();
  // This object never changed its choice, so its save must neither bring back "/db/a.tnf" as the
  // stored choice nor drop "/db/c.tnf", which it has not loaded.
  other.Save();
  EXPECT_EQ(other.CurrentPath(), "/db/a.tnf") << "the other program keeps its own open";
  VTessarkPreferences next;
  next.Load();
  EXPECT_EQ(next.GetPaths(), (std::vector<std::string>{"/db/a.tnf", "/db/b.tnf", "/db/c.tnf"}));
  EXPECT_EQ(next.CurrentPath(), "/db/c.tnf");
  EXPECT_EQ(next.GetFenwrightIniFile(), "/g.ini");

  // The other program then chooses a database of its own: that one is current from then on.
  other.SetCurrentPath("/db/b.tnf");
  // Now the choice was made in this object, so its save does replace the stored one.
  other.Save();
  next.Load();
  EXPECT_EQ(next.CurrentPath(), "/db/b.tnf");
}

}  // namespace
