/*
 * Checks how single preference items move values between a bound variable, a settings file and the
 * registry, and how the browse actions change an item's text. An item reads its value when it is
 * constructed, from the file it is given or otherwise from the registry, and Write() sends the
 * current value to the place passed to it. The tests share the fixture's folders, profile and
 * scripted dialogs, whose answers have to be queued before the browse action runs.
 */
#include <gtest/gtest.h>

#include <map>

#include "prefstore/SPreferenceColour.h"
#include "prefstore/SPreferenceInteger.h"
#include "prefstore/SPreferenceMap.h"
#include "prefstore/SPreferenceString.h"
#include "prefstore/VPreferenceBrowse.h"
#include "prefstore/tests/PrefsFixture.h"
#include "resources/strings/PrefsStrings.h"

namespace {

using plat::store::Hive;

class PreferenceItemTest : public PrefsFixture {};

constexpr int32_t kMarkerColour = 1055;    // "Marker Color"
constexpr int32_t kMarkerDiameter = 1064;  // "Marker Diameter"
constexpr int32_t kAspectRatio = 1143;     // "Aspect Ratio"

TEST(PreferenceItemText, TextToInt_TakesTheLeadingDigits) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"255", 255},
      {"12ab", 12},
      {"ab", 0},
      {"", 0},
      {"  -7", -7},
      {"+8", 8},
      {"3.9", 3},
      {"-", 0},
      {"99999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999", -2147483647 - 1},
  };
  // Leading spaces and a sign are accepted, reading stops at the first character that is not a
  // digit ("3.9" gives 3), text without digits gives 0, and values beyond 32 bits stop at the
  // nearest limit.
  for (const auto& c : cases) EXPECT_EQ(SPreference::TextToInt(c.text), c.value) << c.text;
}

TEST_F(PreferenceItemTest, Colour_StoredAsText255InAFile_LoadsAsRedAndGoesToTheRegistryAsANumber) {
  const std::string ini = home().write_file("c.ini", "[Preferences]\r\nMarker Color=255\r\n");
  plat::Color colour = 0xFFFFFF;
  SPreferenceColour item(colour, kMarkerColour, 0, &VPreferenceBrowse::Colour, ini);
  EXPECT_EQ(colour, 255u);
  EXPECT_EQ(item.GetText(), "255");
  // The value was read from the file but is written to the registry, where it must arrive as a
  // number and not as the text "255".
  item.Write(std::string());
  auto stored = plat::store::Registry::current().get_value(
      Hive::CurrentUser, profile().section_path(section()), "Marker Color");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->type(), plat::store::ValueType::Number);
  EXPECT_EQ(stored->number(), 255u);
}

TEST_F(PreferenceItemTest, String_OfA1500CharacterValue_KeepsTheFirst1023) {
  const std::string long_value(1500, 'q');
  const std::string ini =
      home().write_file("s.ini", "[Preferences]\r\nAspect Ratio=" + long_value + "\r\n");
  std::string value = "1.0";
  SPreferenceString item(value, kAspectRatio, 0, nullptr, ini);
  // The cut belongs to reading from a file: the same 1500 characters come back whole from the
  // registry below.
  EXPECT_EQ(value, std::string(1023, 'q'));

  // The registry keeps the whole text.
  profile().write_string(section(), "Aspect Ratio", long_value);
  std::string from_registry;
  SPreferenceString registry_item(from_registry, kAspectRatio, 0, nullptr, std::string());
  EXPECT_EQ(from_registry, long_value);
}

TEST_F(PreferenceItemTest, Integer_MissingValueKeepsTheDefault_TextSetsTheValue) {
  int32_t value = 25;
  SPreferenceInteger item(value, kMarkerDiameter, 0, nullptr, std::string());
  EXPECT_EQ(value, 25);
  item.SetText("12ab");
  EXPECT_EQ(value, 12);
  // Text without digits stores 0; it does not keep the former 12.
  item.SetText("ab");
  EXPECT_EQ(value, 0);
  EXPECT_EQ(item.GetText(), "0");
}

TEST_F(PreferenceItemTest, Write_ToAFileWithoutTheSection_CreatesIt) {
  const std::string ini = home().write_file("w.ini", "[Other]\r\nKey=1\r\n");
  int32_t value = 42;
  SPreferenceInteger item(value, kMarkerDiameter, 0, nullptr, ini);
  item.Write(ini);
  plat::store::IniFile file(ini);
  EXPECT_EQ(file.get_string(section(), std::string("Marker Diameter")), "42");
  // The section that was there before must survive the creation of the new one.
  EXPECT_EQ(file.get_string(std::string("Other"), std::string("Key")), "1");
}

TEST_F(PreferenceItemTest, MapEntry_AlwaysLeavesItsKeyAndReadsAndWritesIt) {
  std::map<int32_t, int32_t> kinds;
  SPreferenceMap angles(kinds, 3, 0, nullptr, std::string());
  // Nothing is stored yet, so the constructor itself has to put key 3 into the map, with 0.
  EXPECT_EQ(kinds, (std::map<int32_t, int32_t>{{3, 0}}));
  angles.SetText("1");
  angles.Write(std::string());
  EXPECT_EQ(profile().get_int(section(), "Angles", -1), 1);

  // The map starts at 0, so the 1 can only have come from the stored value.
  std::map<int32_t, int32_t> again{{3, 0}};
  SPreferenceMap reread(again, 3, 0, nullptr, std::string());
  EXPECT_EQ(again[3], 1);
  EXPECT_EQ(reread.GetText(), "1");
}

TEST_F(PreferenceItemTest, BrowseActions_ReplaceTheTextOnlyAfterOk) {
  std::string text = "128";
  prompts().expect_color().pick_color(0x00FF00);
  EXPECT_TRUE(VPreferenceBrowse::Colour(text, 0));
  // 0x00FF00 is 65280; the action returns the colour as decimal text.
  EXPECT_EQ(text, "65280");
  prompts().expect_color().cancel();
  EXPECT_FALSE(VPreferenceBrowse::Colour(text, 0));
  EXPECT_EQ(text, "65280");

  std::string folder = program().path();
  prompts()
      .expect_folder()
      .with_caption("Specify directory")
      .with_text("Mesh Directory")
      .pick_folder(home().path());
  EXPECT_TRUE(VPreferenceBrowse::Folder(folder, resources::ids::kPrefsMeshDirectoryPrompt));
  EXPECT_EQ(folder, home().path());

  const std::string map = WriteProgramFile("GCDMap.txt", "");
  std::string file;
  prompts()
      .expect_file_open()
      .with_caption("Specify new file")
      .with_filter("GCD map files (*.txt)|*.txt|All files (*.*)|*.*||")
      .pick_file(map);
  EXPECT_TRUE(VPreferenceBrowse::File(file, resources::ids::kPrefsGcdMapFilter));
  EXPECT_EQ(file, map);
}

}  // namespace
