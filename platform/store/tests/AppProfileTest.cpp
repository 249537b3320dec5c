/*
 * Checks how a program's settings, its recent files and the regional settings are kept in the
 * registry, and which defaults come back when a value is missing or of another kind. Values go in
 * through the profile or write_intl and are read back the same way; the tests turn to the current
 * registry itself where the stored form matters or a value of an unusual kind is needed.
 */
#include "platform/store/AppProfile.h"
#include "platform/store/IntlSettings.h"
#include "platform/store/RecentFileList.h"
#include "platform/store/Registry.h"
#include "platform/testkit/Fixture.h"

namespace plat::store {
namespace {

using Paths = std::vector<std::string>;

class AppProfileTest : public testkit::Fixture {
 protected:
  // Both names become parts of the key path, in this order, below Software.
  AppProfile profile{"Local AppWizard-Generated Applications", "korvath"};
};

TEST_F(AppProfileTest, SectionsAreKeysOfTheProgramInTheUsersHive) {
  EXPECT_EQ(profile.key_path(), "Software\\Local AppWizard-Generated Applications\\korvath");
  ASSERT_TRUE(profile.write_string("Preferences", "Compression Tool", "zip -r"));
  ASSERT_TRUE(profile.write_int("Preferences", "Trace Thickness", -3));
  // The zero in the middle shows that binary data is not cut at a null byte.
  const uint8_t state[] = {1, 0, 0xFF};
  ASSERT_TRUE(profile.write_binary("VALDRIN_BAR_STATE", "Bar0", state));

  const auto stored = Registry::current().get_value(
      Hive::CurrentUser, "Software\\Local AppWizard-Generated Applications\\korvath\\Preferences",
      "Trace Thickness");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->type(), ValueType::Number);
  // Numbers are stored unsigned, so -3 becomes 2^32 - 3 = 0xFFFFFFFD; get_int turns it back into
  // -3.
  EXPECT_EQ(stored->number(), 0xFFFFFFFDu);

  EXPECT_EQ(profile.get_string("preferences", "compression tool", "x"), "zip -r");
  EXPECT_EQ(profile.get_int("Preferences", "Trace Thickness", 0), -3);
  EXPECT_EQ(profile.get_binary("VALDRIN_BAR_STATE", "Bar0"), (std::vector<uint8_t>{1, 0, 0xFF}));
  EXPECT_EQ(profile.entries("Preferences"), (Paths{"Compression Tool", "Trace Thickness"}));
}

TEST_F(AppProfileTest, MissingOrOtherKindsOfValueGiveTheDefault) {
  ASSERT_TRUE(profile.write_string("Preferences", "Marker Diameter", "25"));
  ASSERT_TRUE(profile.write_int("Preferences", "Name", 4));
  // The text "25" is not parsed as a number: the kind differs, so the default 7 comes back.
  EXPECT_EQ(profile.get_int("Preferences", "Marker Diameter", 7), 7);
  EXPECT_EQ(profile.get_string("Preferences", "Name", "dflt"), "dflt");
  EXPECT_EQ(profile.get_int("Preferences", "Missing", 51), 51);
  EXPECT_EQ(profile.get_string("Nowhere", "Missing", "d"), "d");
  EXPECT_FALSE(profile.get_binary("Preferences", "Name"));
}

TEST_F(AppProfileTest, NullsDeleteEntriesAndSections) {
  ASSERT_TRUE(profile.write_string("Temporal Prefs", "SpeedUnit", "m/s"));
  ASSERT_TRUE(profile.write_string("Temporal Prefs", "SupportUnit", "s"));
  ASSERT_TRUE(profile.write_string("Temporal Prefs", "SpeedUnit", std::nullopt));
  EXPECT_EQ(profile.entries("Temporal Prefs"), (Paths{"SupportUnit"}));
  // Deleting an entry that is already gone succeeds, as deleting a missing section does below.
  EXPECT_TRUE(profile.write_string("Temporal Prefs", "SpeedUnit", std::nullopt));
  // A null entry name means the whole section, so its key goes together with SupportUnit.
  ASSERT_TRUE(profile.write_string("Temporal Prefs", std::nullopt, std::nullopt));
  EXPECT_FALSE(
      Registry::current().key_exists(Hive::CurrentUser, profile.section_path("Temporal Prefs")));
  EXPECT_TRUE(profile.write_string("Temporal Prefs", std::nullopt, std::nullopt));
}

TEST_F(AppProfileTest, RecentFilesKeepTheNewestFirstAndSurviveARestart) {
  RecentFileList list(profile, 4);
  // Five paths go into a list of four, so the oldest, /r/a.vrf, drops out.
  for (const char* path : {"/r/a.vrf", "/r/b.vrf", "/r/c.vrf", "/r/d.vrf", "/r/e.vrf"})
    list.add(path);
  EXPECT_EQ(list.paths(), (Paths{"/r/e.vrf", "/r/d.vrf", "/r/c.vrf", "/r/b.vrf"}));
  list.add("\\r\\c.vrf");  // the same file, written with backslashes
  // Adding a known file moves it to the front in its new spelling and takes out the old one, so
  // the list still holds four.
  EXPECT_EQ(list.paths(), (Paths{"\\r\\c.vrf", "/r/e.vrf", "/r/d.vrf", "/r/b.vrf"}));
  ASSERT_TRUE(list.write());
  EXPECT_EQ(profile.get_string("Recent File List", "File1"), "\\r\\c.vrf");

  // Positions shift after a removal: the first call takes out /r/e.vrf, the second /r/d.vrf, which
  // has moved up to 1. Position 9 is past the end and changes nothing.
  list.remove(1);
  list.remove(1);
  list.remove(9);
  ASSERT_TRUE(list.write());
  RecentFileList reread(profile, 4);
  reread.read();
  EXPECT_EQ(reread.paths(), (Paths{"\\r\\c.vrf", "/r/b.vrf"}));
  // Stale entries of the longer list are gone.
  EXPECT_EQ(profile.entries("Recent File List"), (Paths{"File1", "File2"}));
}

TEST_F(AppProfileTest, RegionalSettingsHaveDefaultsAndStoredValues) {
  const IntlSettings defaults = IntlSettings::read();
  EXPECT_EQ(defaults.date_separator, "/");
  EXPECT_EQ(defaults.time_separator, ":");
  EXPECT_EQ(defaults.time_format, 0);
  EXPECT_EQ(defaults.date_order, 0);
  EXPECT_EQ(defaults.hour_leading_zero, 0);
  EXPECT_EQ(defaults.am_symbol, "AM");
  EXPECT_EQ(defaults.pm_symbol, "PM");

  ASSERT_TRUE(write_intl("sDate", "."));
  ASSERT_TRUE(write_intl("iDate", "1"));
  // Only the leading digits count, so "1x" reads as 1; "none" has no digits and gives 0.
  ASSERT_TRUE(write_intl("iTime", "1x"));
  ASSERT_TRUE(write_intl("iTLZero", "none"));
  // A number stored where a text is expected reads as its digits, "7", unlike in the profile,
  // whose get_string gives the default for a number.
  ASSERT_TRUE(Registry::current().set_value(Hive::CurrentUser, IntlSettings::kKeyPath, "sTime",
                                            RegValue::number(7)));
  const IntlSettings s = IntlSettings::read();
  EXPECT_EQ(s.date_separator, ".");
  EXPECT_EQ(s.date_order, 1);
  EXPECT_EQ(s.time_format, 1);
  EXPECT_EQ(s.hour_leading_zero, 0);
  EXPECT_EQ(s.time_separator, "7");
  EXPECT_EQ(intl_string("sList", ";"), ";");
  EXPECT_EQ(intl_int("iMeasure", 0), 0);
}

}  // namespace
}  // namespace plat::store
