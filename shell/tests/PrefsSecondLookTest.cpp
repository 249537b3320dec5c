// The preferences and the automatic template rules where a person's work could be lost or a
// value typed go unnoticed: each test works the program's dialogs as the person does and reads
// back what the registry, the list files and the rules file keep.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dlg/DataExchange.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/dlg/PropertySheet.h"
#include "platform/fw/FrameWnd.h"
#include "platform/prompt/Prompt.h"
#include "platform/store/AppProfile.h"
#include "platform/store/Registry.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "prefs/dialogs/VDlgPreference.h"
#include "prefs/dialogs/VPreferencesEdit.h"
#include "prefs/templates/VDlgTemplateSetup.h"
#include "prefstore/SPreference.h"
#include "prefstore/VPreferenceStorage.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/PrefsStrings.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/tests/ShellTest.h"
#include "viewer/VValdrinViewerApp.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;
using plat::dlg::DialogDriver;
using plat::dlg::kIdCancel;
using plat::dlg::kIdOk;

constexpr int32_t kPrefsTabs = plat::dlg::PropertySheet::kTabId;
constexpr int32_t kPrefsApply = plat::dlg::PropertySheet::kApplyId;

class PrefsSecondLookTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    start_app();
  }
  // The registry's value of a setting, -1 when it holds none.
  static int32_t Stored(const char* name) {
    return VPreferenceStorage::Profile().get_int(SPreference::SectionName(), name, -1);
  }
};

// Each text is typed on its page, and OK, Apply and another page are asked for: each refuses it
// with its message and the sheet stays on the page. Cancelled, nothing typed is taken.
TEST_F(PrefsSecondLookTest, ANumberTheProgramCannotUseIsRefusedOnItsPage) {
  namespace dlg = plat::dlg;
  struct Case {
    int32_t page;
    int32_t control;
    const char* text;
    uint32_t message;
  };
  const Case cases[] = {
      {3, 1092, "0", dlg::kIdParseIntRange},     // sample points of an average
      {3, 1092, "many", dlg::kIdParseInt},       //
      {1, 1064, "", dlg::kIdParseInt},           // marker diameter
      {1, 1065, "-500", dlg::kIdParseIntRange},  // floor tile size
      {2, 1168, "12", dlg::kIdParseIntRange},    // decimals shown
      {2, 1160, "thin", dlg::kIdParseInt},       // trace thickness
      {2, 1143, "wide", dlg::kIdParseReal},      // thumbnail aspect ratio
      {2, 1143, "0", dlg::kIdParseRealRange},    //
  };
  VPreferences& preferences = VPreferences::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.control));
    preferences.last_active_page = c.page;
    prompts().expect_dialog(VDlgPreference::kSheetId).drive([this, &c](DialogDriver& sheet) {
      EXPECT_TRUE(sheet.set_text(c.control, c.text));
      prompts().expect_message_box(c.message).answer(plat::prompt::kAnswerOk);
      EXPECT_TRUE(sheet.click(kIdOk));
      EXPECT_TRUE(sheet.is_open()) << "OK took it";
      prompts().expect_message_box(c.message).answer(plat::prompt::kAnswerOk);
      EXPECT_TRUE(sheet.click(kPrefsApply));
      prompts().expect_message_box(c.message).answer(plat::prompt::kAnswerOk);
      EXPECT_FALSE(sheet.select(kPrefsTabs, c.page == 0 ? 1 : 0));
      EXPECT_EQ(sheet.selection(kPrefsTabs), c.page);
      EXPECT_EQ(plat::ui::window_id(sheet.focus()), static_cast<uintptr_t>(c.control));
      EXPECT_TRUE(sheet.click(kIdCancel));
    });
    ASSERT_TRUE(choose(VPreferencesEdit::kCmdPreferences));
  }
  EXPECT_EQ(preferences.average_sample_points, 51);
  EXPECT_EQ(preferences.marker_diameter, 25);
  EXPECT_EQ(preferences.floor_tile_size_x, 1000);
  EXPECT_EQ(preferences.floating_point_precision, 2);
  EXPECT_EQ(preferences.trace_thickness, 1);
  EXPECT_EQ(preferences.aspect_ratio, "1.0");
  EXPECT_EQ(Stored("Average Sample Points"), -1);

  // Mended, the values go in, and a number followed by its unit is still its number.
  preferences.last_active_page = 3;
  prompts()
      .expect_dialog(VDlgPreference::kSheetId)
      .drive([this](DialogDriver& sheet) {
        EXPECT_TRUE(sheet.set_text(1092, "many"));
        prompts().expect_message_box(plat::dlg::kIdParseInt).answer(plat::prompt::kAnswerOk);
        EXPECT_TRUE(sheet.click(kIdOk));
        EXPECT_TRUE(sheet.set_text(1092, "101"));
        ASSERT_TRUE(sheet.select(kPrefsTabs, 2));
        EXPECT_TRUE(sheet.set_text(1143, "0.75"));
        EXPECT_TRUE(sheet.set_text(1158, "10pt"));
      })
      .answer(kIdOk);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdPreferences));
  EXPECT_EQ(preferences.average_sample_points, 101);
  EXPECT_EQ(preferences.aspect_ratio, "0.75");
  EXPECT_EQ(preferences.graph_label_size, 10);
  EXPECT_EQ(Stored("Average Sample Points"), 101);
}

// While the sheet is open the person's other program saves the marker diameter; here the person
// changes the floor tile and presses OK. Both stay, and the next start reads both.
TEST_F(PrefsSecondLookTest, OkOfTheSheetKeepsWhatTheOtherProgramSavedWhileItWasOpen) {
  VPreferences::Instance().last_active_page = 1;
  plat::store::Registry other_registry(plat::store::Registry::current().folder());
  plat::store::AppProfile other(VPreferenceStorage::Profile().company_key(),
                                VPreferenceStorage::Profile().program(), &other_registry);
  prompts()
      .expect_dialog(VDlgPreference::kSheetId)
      .drive([&other](DialogDriver& sheet) {
        EXPECT_EQ(sheet.text(1064), "25");
        ASSERT_TRUE(other.write_int(SPreference::SectionName(), "Marker Diameter", 40));
        EXPECT_TRUE(sheet.set_text(1065, "1200"));
        ASSERT_TRUE(sheet.select(kPrefsTabs, 2));
      })
      .answer(kIdOk);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdPreferences));
  EXPECT_EQ(Stored("Marker Diameter"), 40);
  EXPECT_EQ(Stored("Floor Tile Size X"), 1200);
  stop_app();
  start_app();
  EXPECT_EQ(VPreferences::Instance().marker_diameter, 40);
  EXPECT_EQ(VPreferences::Instance().floor_tile_size_x, 1200);
}

// The rules file cannot be written (a folder stands in its place): OK says so and the dialog
// stays with the person's rule; once the file can be written, OK again keeps it.
TEST_F(PrefsSecondLookTest, TemplateRulesThatCannotBeWrittenAreSaidAndTheDialogKeepsThem) {
  const std::string rules = program_folder() + "/" + VDlgTemplateSetup::kSetupFile;
  fs::create_directories(rules);
  const std::string chosen = program_folder() + "/Gait.tpl";
  write_file(chosen, "");
  prompts().expect_dialog(VDlgTemplateSetup::kTemplateId).drive([&](DialogDriver& dialog) {
    EXPECT_TRUE(dialog.click(ids::kTemplateSetupAdd));
    prompts().expect_file_open().pick_file(chosen);
    EXPECT_TRUE(dialog.double_click_item(ids::kTemplateSetupList, 0));
    prompts()
        .expect_message_box(ids::kTemplateRulesNotWritten)
        .with_text(rules)
        .answer(plat::prompt::kAnswerOk);
    EXPECT_TRUE(dialog.click(kIdOk));
    EXPECT_TRUE(dialog.is_open()) << "closed over rules it could not keep";
    EXPECT_EQ(dialog.item_count(ids::kTemplateSetupList), 1);
    fs::remove(rules);
    EXPECT_TRUE(dialog.click(kIdOk));
    EXPECT_FALSE(dialog.is_open());
  });
  EXPECT_TRUE(choose(VValdrinAuthorApp::kCmdTemplateSetup));
  EXPECT_EQ(read_file(rules), "1 " + chosen + "\n");
  EXPECT_EQ(VDlgTemplateSetup::GetTemplateForCount(1), chosen);
}

// The person's default scheme is in a line of the scheme file that is damaged: this run cuts
// cycles with the first scheme, and the settings saved (Preferences OK) leave the person's
// choice stored, so that it is back once the line is mended.
TEST_F(PrefsSecondLookTest, ADefaultSchemeTheListLacksForNowIsNotSavedOver) {
  stop_app();
  const std::string schemes = program_folder() + "/" + VPreferences::kNormalisationFile;
  const std::string kinetic = "Kinetic;;2;;1;;255;;65280;;0;;Kinetic;;\n";
  write_file(schemes, "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\n" +
                          kinetic.substr(0, 14) + "\n");
  ASSERT_TRUE(VPreferenceStorage::Profile().write_string(SPreference::SectionName(),
                                                         "Default Norm Scheme", "Kinetic"));
  start_app();
  VPreferences& preferences = VPreferences::Instance();
  EXPECT_EQ(preferences.GetCurrentNormScheme().name, "Gait Cycle");
  preferences.last_active_page = 1;
  prompts()
      .expect_dialog(VDlgPreference::kSheetId)
      .drive([](DialogDriver& sheet) { EXPECT_TRUE(sheet.set_text(1064, "30")); })
      .answer(kIdOk);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdPreferences));
  EXPECT_EQ(
      VPreferenceStorage::Profile().get_string(SPreference::SectionName(), "Default Norm Scheme"),
      "Kinetic");
  EXPECT_EQ(Stored("Marker Diameter"), 30);

  // The person mends the line; the next start cuts cycles with the scheme chosen.
  stop_app();
  std::string text = read_file(schemes);
  const size_t cut = text.find(kinetic.substr(0, 14));
  ASSERT_NE(cut, std::string::npos);
  text.replace(cut, 14, kinetic.substr(0, kinetic.size() - 1));
  write_file(schemes, text);
  start_app();
  EXPECT_EQ(VPreferences::Instance().GetCurrentNormScheme().name, "Kinetic");
}

// The viewer runs from a report's export folder and reads the lists exported beside it. A setting
// saved in one export's viewer (its sheet's OK rewrites the scheme file) does not carry that
// export's schemes over into the next export the person opens: each reads its own.
TEST_F(PrefsSecondLookTest, EachExportsViewerReadsTheSchemesExportedBesideIt) {
  stop_app();
  struct Export {
    std::string folder;
    std::string scheme;
  };
  const Export exports[] = {{home().path() + "/exports/Walk", "Lab A Cycle"},
                            {home().path() + "/exports/Run", "Lab B Cycle"}};
  for (const Export& e : exports) {
    write_file(e.folder + "/" + VPreferences::kNormalisationFile,
               e.scheme + ";;1;;1;;192;;49152;;12582912;;" + e.scheme + ";;\n");
  }
  // The viewer's own folder of the person, as the viewer sets it at its start.
  struct UserFolder {
    explicit UserFolder(const std::string& folder) { VPreferences::SetUserFolder(folder); }
    ~UserFolder() { VPreferences::SetUserFolder({}); }
  } person(home().path() + "/.local/share/valdrinviewer");

  for (const Export& e : exports) {
    SCOPED_TRACE(e.folder);
    VPreferences::DeleteInstance();
    VPreferences::SetProgramFolder(e.folder);
    VValdrinViewerApp viewer;
    ASSERT_TRUE(viewer.init_instance());
    VPreferences& preferences = VPreferences::Instance();
    ASSERT_EQ(preferences.GetNormSchemes().size(), 1u);
    EXPECT_EQ(preferences.GetNormScheme(0)->name, e.scheme);
    EXPECT_EQ(preferences.GetCurrentNormScheme().name, e.scheme);
    // The person changes a setting of the viewer.
    preferences.last_active_page = 1;
    prompts()
        .expect_dialog(VDlgPreference::kSheetId)
        .drive([](DialogDriver& sheet) { EXPECT_TRUE(sheet.set_text(1064, "31")); })
        .answer(kIdOk);
    EXPECT_TRUE(viewer.execute_command(VPreferencesEdit::kCmdPreferences));
    if (viewer.main_frame() != nullptr && viewer.main_frame()->has_window())
      viewer.main_frame()->destroy();
    plat::ui::pump_pending();
    viewer.exit_instance();
  }
  VPreferences::DeleteInstance();
  VPreferences::SetProgramFolder(program_folder());
}

}  // namespace
}  // namespace shell::test
