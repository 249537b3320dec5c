#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "foundation/VExceptionServices.h"
#include "platform/prompt/Requests.h"
#include "prefstore/SCharFormat.h"
#include "prefstore/tests/PrefsFixture.h"
#include "resources/strings/PrefsStrings.h"

namespace {

using plat::store::Hive;
constexpr uint32_t kWarning = resources::ids::kPrefsOverwriteWarning;

class PreferencesStoreTest : public PrefsFixture {
 protected:
  // The values of the profile's "Preferences" section.
  std::vector<std::string> StoredNames() { return profile().entries(section()); }

  // Every item set to a value that is not its default, so that a load shows what it read.
  void ChangeEveryItem() {
    for (const auto& item : prefs().GetItems()) {
      const std::string old_text = item->GetText();
      item->SetText(std::to_string(item->GetKeyId() + 7));
      if (item->GetText() == old_text) item->SetText(std::to_string(item->GetKeyId() + 8));
    }
  }
  std::map<int32_t, std::string> ItemTexts() {
    std::map<int32_t, std::string> texts;
    for (const auto& item : prefs().GetItems()) texts[item->GetKeyId()] = item->GetText();
    return texts;
  }
};

TEST_F(PreferencesStoreTest, FirstInstance_OnEmptyProfile_HoldsTheDefaultsAndWritesNothing) {
  VPreferences& p = prefs();
  EXPECT_EQ(p.marker_diameter, 25);
  EXPECT_EQ(p.bone_segment_colour, 260788u);
  EXPECT_EQ(p.average_sample_points, 51);
  EXPECT_EQ(p.aspect_ratio, "1.0");
  EXPECT_EQ(ItemText(1064), "25");
  EXPECT_EQ(ItemText(1054), "260788");
  EXPECT_EQ(ItemText(1092), "51");
  EXPECT_EQ(ItemText(1143), "1.0");
  EXPECT_EQ(p.gcd_mapper_file, program().path() + "/GCDMap.txt");
  EXPECT_EQ(p.template_directory, program().path());
  EXPECT_EQ(p.excel_export_folder, "");
  EXPECT_EQ(p.compression_tool, "zip -q -j");
  EXPECT_EQ(p.real_time_ip_address, "");
  EXPECT_FALSE(p.kernwick_ip_address.empty());
  EXPECT_EQ(p.left_foot_marker, "LTOE");
  EXPECT_EQ(p.cadence_unit, "steps/min");
  EXPECT_EQ(p.step_time_unit, "s");
  EXPECT_EQ(p.text_pane_name, "Text Pane");
  EXPECT_EQ(p.text_object_context_colour, 128u);

  // 108 items in the table's order, each key once.
  const auto& items = p.GetItems();
  ASSERT_EQ(items.size(), 108u);
  EXPECT_EQ(items.front()->GetKeyId(), 1047);
  EXPECT_EQ(items[23]->GetKeyId(), 1173);
  EXPECT_EQ(items[34]->GetKeyId(), 1174);
  EXPECT_EQ(items.back()->GetKeyId(), 52711);
  std::set<int32_t> keys;
  for (const auto& item : items) {
    keys.insert(item->GetKeyId());
    EXPECT_FALSE(item->GetValueName().empty()) << item->GetKeyId();
  }
  EXPECT_EQ(keys.size(), 108u);

  // Both maps hold an entry for each of their keys.
  EXPECT_EQ(p.averaged_kinds,
            (std::map<int32_t, int32_t>{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 0}, {10, 0}, {30, 0}}));
  EXPECT_EQ(p.nominated_cycles, (std::map<int32_t, int32_t>{{1173, 0}, {1174, 0}, {1175, 0}}));

  // Nothing was written: no profile key, no program-folder file.
  EXPECT_FALSE(
      plat::store::Registry::current().key_exists(Hive::CurrentUser, profile().key_path()));
  EXPECT_FALSE(plat::files::file_exists(ProgramFile("NormalisationInfo.txt")));
  EXPECT_FALSE(plat::files::file_exists(ProgramFile("VariableRanges.txt")));
}

TEST_F(PreferencesStoreTest, Load_TakesStoredValuesAndKeepsDefaultsForMissingOnes) {
  profile().write_int(section(), "Marker Diameter", 40);
  profile().write_int(section(), "Angles", 0);
  profile().write_string(section(), "Aspect Ratio", "1.5");
  profile().write_string(VPreferences::kTemporalSection, "LeftFootMarker", "LHEE");
  VPreferences& p = prefs();
  EXPECT_EQ(p.marker_diameter, 40);
  EXPECT_EQ(p.IsKindAveraged(3), 0);
  EXPECT_EQ(p.aspect_ratio, "1.5");
  EXPECT_EQ(p.left_foot_marker, "LHEE");
  EXPECT_EQ(p.force_vector_diameter, 20);
  EXPECT_EQ(p.right_foot_marker, "RTOE");
}

TEST_F(PreferencesStoreTest, Save_WritesOneKeyOrEveryItemAndRewritesTheSchemeFile) {
  VPreferences& p = prefs();
  p.kernwick_ip_address = "10.1.2.3";
  p.marker_diameter = 30;
  p.Save(33311);
  EXPECT_EQ(StoredNames(), std::vector<std::string>{"Kernwick IP address"});
  EXPECT_EQ(profile().get_string(section(), "Kernwick IP address"), "10.1.2.3");
  EXPECT_EQ(ReadFile(ProgramFile("NormalisationInfo.txt")),
            "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\r\nGait Cycle");

  // Key 0 writes what this program changed: the values it left as it read them stay as the
  // registry holds them. The scheme name the load put in place of a stored one that names no
  // scheme (none is stored here) is this program's too.
  p.aspect_ratio = "1.5";
  p.Save(0);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Kernwick IP address", "Marker Diameter",
                                                     "Aspect Ratio", "Default Norm Scheme"}));
  // Numbers are stored as registry numbers, texts as strings.
  auto diameter = plat::store::Registry::current().get_value(
      Hive::CurrentUser, profile().section_path(section()), "Marker Diameter");
  ASSERT_TRUE(diameter);
  EXPECT_EQ(diameter->type(), plat::store::ValueType::Number);
  EXPECT_EQ(diameter->number(), 30u);
  EXPECT_EQ(profile().get_int(section(), "Forces", -1), -1);
  EXPECT_EQ(profile().get_string(section(), "Aspect Ratio"), "1.5");
  p.Save(0);
  EXPECT_EQ(StoredNames().size(), 4u) << "written once, a value is the registry's again";
}

// Two programs of one person: the other program saves its settings while this one runs; this
// one's Preferences OK, with nothing changed, leaves them as they are on disk, and writes what
// this one changed over them.
TEST_F(PreferencesStoreTest, Save_LeavesWhatAnotherProgramSavedMeanwhile) {
  profile().write_string(section(), "Real Time IP Address", "10.0.0.1");
  profile().write_int(section(), "Marker Diameter", 25);
  profile().write_string(section(), "Default Norm Scheme", "Gait Cycle");
  profile().write_string(VPreferences::kTemporalSection, "LeftFootMarker", "LTOE");
  VPreferences& p = prefs();
  ASSERT_EQ(p.real_time_ip_address, "10.0.0.1");

  // The other program keeps its own store of the same registry, as a second process does.
  plat::store::Registry other_registry(plat::store::Registry::current().folder());
  plat::store::AppProfile other(profile().company_key(), profile().program(), &other_registry);
  ASSERT_TRUE(other.write_string(section(), "Real Time IP Address", "192.168.7.7"));
  ASSERT_TRUE(other.write_int(section(), "Marker Diameter", 40));
  ASSERT_TRUE(other.write_string(VPreferences::kTemporalSection, "LeftFootMarker", "LHEE"));
  const std::string hive = ReadFile(other_registry.hive_file(Hive::CurrentUser));
  ASSERT_NE(hive.find("192.168.7.7"), std::string::npos);

  p.Save(0);
  p.WriteTemporalPrefs(std::string());
  EXPECT_EQ(ReadFile(other_registry.hive_file(Hive::CurrentUser)), hive)
      << "nothing changed here, nothing written";

  p.trace_thickness = 4;
  p.Save(0);
  plat::store::Registry after(plat::store::Registry::current().folder());
  plat::store::AppProfile stored(profile().company_key(), profile().program(), &after);
  EXPECT_EQ(stored.get_string(section(), "Real Time IP Address"), "192.168.7.7");
  EXPECT_EQ(stored.get_int(section(), "Marker Diameter", 0), 40);
  EXPECT_EQ(stored.get_int(section(), "Trace Thickness", 0), 4);
  EXPECT_EQ(stored.get_string(VPreferences::kTemporalSection, "LeftFootMarker"), "LHEE");
}

// Before the settings are shown, what the other program stored meanwhile is taken in, except
// where this program changed a value and has not saved it yet.
TEST_F(PreferencesStoreTest, ReadSettingsAgain_TakesInWhatAnotherProgramSavedButKeepsOwnChanges) {
  VPreferences& p = prefs();
  ASSERT_EQ(p.marker_diameter, 25);
  p.trace_thickness = 4;  // changed here, not saved

  plat::store::Registry other_registry(plat::store::Registry::current().folder());
  plat::store::AppProfile other(profile().company_key(), profile().program(), &other_registry);
  ASSERT_TRUE(other.write_int(section(), "Marker Diameter", 40));
  ASSERT_TRUE(other.write_int(section(), "Trace Thickness", 9));
  ASSERT_TRUE(other.write_string(section(), "Real Time IP Address", "192.168.7.7"));
  ASSERT_TRUE(other.write_string(VPreferences::kTemporalSection, "LeftFootMarker", "LHEE"));

  p.ReadSettingsAgain();
  EXPECT_EQ(p.marker_diameter, 40);
  EXPECT_EQ(p.real_time_ip_address, "192.168.7.7");
  EXPECT_EQ(p.left_foot_marker, "LHEE");
  EXPECT_EQ(p.trace_thickness, 4) << "this program's own change";
  // Taken in, a value is the registry's: a save writes only this program's change.
  p.Save(0);
  EXPECT_EQ(other.get_int(section(), "Trace Thickness", 0), 4);
  EXPECT_EQ(other.get_int(section(), "Marker Diameter", 0), 40);
}

TEST_F(PreferencesStoreTest, Import_OfAFileWithOneValue_ResetsTheRestAndSavesTheFullSet) {
  VPreferences& p = prefs();
  p.marker_diameter = 99;
  p.aspect_ratio = "2.0";
  p.left_foot_marker = "LHEE";
  p.ToggleTrajectoryAveraging();
  p.default_norm_scheme = "Kept";
  const std::string file =
      home().write_file("only-trace.ini", "[Preferences]\r\nTrace Thickness=5\r\n");
  prompts().expect_file_open().with_flags(plat::prompt::kFileMustExist).pick_file(file);
  prompts()
      .expect_message_box(resources::ids::kPrefsOverwriteWarning)
      .with_buttons(plat::prompt::kYesNo)
      .with_icon(plat::prompt::kIconWarning)
      .answer(plat::prompt::kAnswerYes);

  EXPECT_TRUE(p.ImportFromFile());
  EXPECT_EQ(p.trace_thickness, 5);
  EXPECT_EQ(p.marker_diameter, 25);
  EXPECT_EQ(p.aspect_ratio, "1.0");
  EXPECT_EQ(p.left_foot_marker, "LTOE");
  EXPECT_EQ(p.IsKindAveraged(14), 0);
  EXPECT_EQ(p.GetItems().size(), 108u);
  // No scheme has the kept name, so the first scheme's becomes current.
  EXPECT_EQ(p.default_norm_scheme, "Gait Cycle");

  EXPECT_EQ(StoredNames().size(), 108u);
  EXPECT_EQ(profile().get_int(section(), "Trace Thickness", 0), 5);
  EXPECT_EQ(profile().get_int(section(), "Marker Diameter", 0), 25);
  EXPECT_EQ(profile().get_string(VPreferences::kTemporalSection, "LeftFootMarker"), "LTOE");
}

TEST_F(PreferencesStoreTest, Import_DeclinedAtEitherQuestion_ChangesNothing) {
  VPreferences& p = prefs();
  p.marker_diameter = 99;
  const std::string file = home().write_file("p.ini", "[Preferences]\r\nMarker Diameter=5\r\n");
  prompts().expect_file_open().cancel();
  EXPECT_FALSE(p.ImportFromFile());
  prompts().expect_file_open().pick_file(file);
  prompts().expect_message_box(kWarning).answer(plat::prompt::kAnswerNo);
  EXPECT_FALSE(p.ImportFromFile());
  EXPECT_EQ(p.marker_diameter, 99);
  EXPECT_TRUE(StoredNames().empty());
}

// A file that holds no preferences (the template rules beside the program, whose name ends in
// ".ini" too, a preference file cut short before its first section, another program's settings)
// is refused before the question: every setting stays, and nothing reaches the registry. Such a
// file reset them all to their defaults and saved those.
TEST_F(PreferencesStoreTest, Import_OfAFileWithoutPreferences_IsRefusedAndChangesNothing) {
  VPreferences& p = prefs();
  p.marker_diameter = 99;
  const std::string files[] = {
      WriteProgramFile("ValdrinAutoTemplateSetup.ini", "1 C:\\Templates\\Walk.tpl\n"),
      home().write_file("cut.ini", ""),
      home().write_file("other.ini", "[Settings]\r\nTrace Thickness=5\r\n"),
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    prompts().expect_file_open().pick_file(file);
    prompts()
        .expect_message_box(resources::ids::kPrefsFileHoldsNone)
        .with_text(file)
        .answer(plat::prompt::kAnswerOk);
    EXPECT_FALSE(p.ImportFromFile());
    EXPECT_EQ(p.marker_diameter, 99);
    EXPECT_EQ(p.GetItems().size(), 108u);
    EXPECT_TRUE(StoredNames().empty());
  }
}

TEST_F(PreferencesStoreTest, ExportThenImport_RestoresEveryItemAndTheTemporalSettings) {
  WriteProgramFile("NormalisationInfo.txt",
                   "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\r\n"
                   "Run Cycle;;1;;2;;1;;2;;3;;Run Cycle;;\r\nGait Cycle");
  VPreferences& p = prefs();
  ChangeEveryItem();
  // The current scheme name must name a scheme to survive a load.
  p.FindItem(52711)->SetText("Run Cycle");
  p.cadence_unit = "steps/s";
  p.right_foot_marker = "RHEE";
  const std::map<int32_t, std::string> exported = ItemTexts();
  const std::string file = home().file("all.ini");
  prompts().expect_file_save().with_filter("Preference Files (*.ini)|*.ini||").pick_file(file);
  p.ExportToFile();
  EXPECT_TRUE(StoredNames().empty());  // the registry is not touched

  p.Load(std::string());  // back to the defaults
  p.default_norm_scheme = "Gait Cycle";
  ASSERT_NE(ItemTexts(), exported);
  prompts().expect_file_open().pick_file(file);
  prompts().expect_message_box(kWarning).answer(plat::prompt::kAnswerYes);
  ASSERT_TRUE(p.ImportFromFile());
  const std::map<int32_t, std::string> imported = ItemTexts();
  for (const auto& [key, text] : exported) {
    EXPECT_EQ(imported.at(key), text) << "key " << key;
  }
  EXPECT_EQ(p.cadence_unit, "steps/s");
  EXPECT_EQ(p.right_foot_marker, "RHEE");
}

TEST_F(PreferencesStoreTest, ExportToAPlaceThatCannotTakeTheFile_SaysSo) {
  const std::string file = home().path() + "/gone/all.ini";
  prompts().expect_file_save().pick_file(file);
  prompts()
      .expect_message_box(resources::ids::kPrefsFileNotWritten)
      .with_text("The preferences could not be saved to " + file + ".");
  prefs().ExportToFile();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PreferencesStoreTest, ImportTwice_LeavesEachParameterOnce) {
  WriteProgramFile("ParameterInfo.txt", "Cadence\tCadence (steps/min)\r\nSpeed\tWalking Speed\r\n");
  VPreferences& p = prefs();
  const std::string file = home().write_file("p.ini", "[Preferences]\r\n");
  for (int i = 0; i < 2; ++i) {
    prompts().expect_file_open().pick_file(file);
    prompts().expect_message_box(kWarning).answer(plat::prompt::kAnswerYes);
    ASSERT_TRUE(p.ImportFromFile());
  }
  EXPECT_EQ(p.GetParameterNames(), (std::vector<std::string>{"Cadence", "Speed"}));
  EXPECT_EQ(p.GetParameterTranslations(),
            (std::vector<std::string>{"Cadence (steps/min)", "Walking Speed"}));
}

TEST_F(PreferencesStoreTest, Switches_AveragingAndNominatedCycles) {
  VPreferences& p = prefs();
  EXPECT_EQ(p.IsKindAveraged(3), 1);
  EXPECT_EQ(p.IsKindAveraged(6), 0);
  EXPECT_EQ(p.IsKindAveraged(99), 0);
  EXPECT_EQ(p.IsKindAveraged(14), 0);
  p.ToggleTrajectoryAveraging();
  EXPECT_EQ(p.IsKindAveraged(14), 1);
  p.nominated_cycles[1174] = 1;
  EXPECT_EQ(p.GetNominatedCyclesOption(1174), 1);
  EXPECT_EQ(p.GetNominatedCyclesOption(1173), 0);
  EXPECT_EQ(p.GetNominatedCyclesOption(1176), 0);
}

TEST_F(PreferencesStoreTest, HyperlinkCharFormat_ByKindOfSpan) {
  VPreferences& p = prefs();
  SCharFormat format;
  format.locale = 0x409;
  p.GetHyperlinkCharFormat(1, format);
  EXPECT_EQ(format.size, 84u);
  EXPECT_EQ(format.mask, 0x42000024u);
  EXPECT_EQ(format.effects, 0x24u);
  EXPECT_EQ(format.text_colour, 16711680u);
  EXPECT_EQ(format.locale, 0x409u);

  p.text_object_context_colour = 0x123456;
  SCharFormat field;
  p.GetHyperlinkCharFormat(3, field);
  EXPECT_EQ(field.mask, 0x42000010u);
  EXPECT_EQ(field.effects, 0x10u);
  EXPECT_EQ(field.text_colour, 128u);  // "Text Data Object" while context colours are off
  p.use_context_colour_for_text = 1;
  p.GetHyperlinkCharFormat(3, field);
  EXPECT_EQ(field.text_colour, 0x123456u);

  SCharFormat other;
  p.GetHyperlinkCharFormat(7, other);
  EXPECT_EQ(other.size, 84u);
  EXPECT_EQ(other.mask, 0u);
}

TEST_F(PreferencesStoreTest, ViewerRole_HasNoAuthoringItemsAndNoTemporalSettings) {
  VPreferences::SetRole(VPreferences::Role::kViewer);
  profile().write_string(VPreferences::kTemporalSection, "LeftFootMarker", "LHEE");
  VPreferences& p = prefs();
  EXPECT_EQ(p.GetItems().size(), 73u);
  EXPECT_EQ(p.FindItem(1047), nullptr);
  EXPECT_EQ(p.FindItem(1173), nullptr);
  EXPECT_EQ(p.FindItem(3), nullptr);
  EXPECT_NE(p.FindItem(1064), nullptr);
  EXPECT_EQ(p.left_foot_marker, "LTOE");
  ChangeEveryItem();
  p.Save(0);
  EXPECT_EQ(StoredNames().size(), 73u);
}

// A program that names the person's own folder keeps the person's files out of its program
// folder: reports and templates default to folders in the user folder, imports and exports to
// the home; a folder the person stored is kept, and the program's own files stay where they are.
TEST_F(PreferencesStoreTest, PersonsFolders_DefaultToTheUserFolderAndTheHome_StoredOnesKept) {
  const std::string user = home().path() + "/data/korvath";
  const std::string home_folder = std::getenv("HOME");
  ASSERT_NE(home_folder, program().path());
  VPreferences::SetUserFolder(user + "/");
  profile().write_string(section(), "Mesh Directory", home().path() + "/meshes");
  profile().write_string(section(), "Template Directory", home().path() + "/lab templates");
  VPreferences& p = prefs();
  EXPECT_EQ(p.report_root_directory, user + "/Reports");
  EXPECT_EQ(p.template_directory, home().path() + "/lab templates");
  EXPECT_EQ(p.import_data_directory, home_folder);
  EXPECT_EQ(p.default_import_folder, home_folder);
  EXPECT_EQ(p.mesh_directory, home().path() + "/meshes");
  EXPECT_EQ(p.gcd_mapper_file, program().path() + "/GCDMap.txt");

  // Without a stored value the template folder follows the user folder too.
  VPreferences::DeleteInstance();
  profile().write_string(section(), "Template Directory", std::nullopt);
  EXPECT_EQ(prefs().template_directory, user + "/Templates");
}

TEST_F(PreferencesStoreTest, ExceptionServices_FollowTheStoreWhileItExists) {
  VPreferences& p = prefs();
  EXPECT_EQ(VExceptionServices::Get().GetNotifyFileNotFound(), 1);
  p.notify_file_not_found = 0;
  EXPECT_EQ(VExceptionServices::Get().GetNotifyFileNotFound(), 0);
  EXPECT_FALSE(VExceptionServices::Get().IsViewer());
  VPreferences::SetRole(VPreferences::Role::kViewer);
  EXPECT_TRUE(VExceptionServices::Get().IsViewer());
  VPreferences::DeleteInstance();
  EXPECT_EQ(VExceptionServices::Get().GetNotifyFileNotFound(), 1);
  EXPECT_FALSE(VExceptionServices::Get().IsViewer());
}

}  // namespace
