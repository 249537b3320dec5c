// The preference dialogs as the program's menu commands open them: the "Preferences" sheet, the
// variable ranges with their properties dialog, the normalisation schemes and the default
// parameters. Each shows the stored values, refuses what its rules refuse with its message, and
// on OK keeps what a restart reads back; Cancel changes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ctl/ControlMessages.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/dlg/PropertySheet.h"
#include "platform/prompt/Prompt.h"
#include "platform/store/AppProfile.h"
#include "platform/store/Registry.h"
#include "platform/testkit/ScriptedProvider.h"
#include "platform/ui/MessageQueue.h"
#include "prefs/dialogs/VDlgEditRange.h"
#include "prefs/dialogs/VDlgEnterText.h"
#include "prefs/dialogs/VDlgNormEntry.h"
#include "prefs/dialogs/VDlgNormalisationProperties.h"
#include "prefs/dialogs/VDlgParamSetup.h"
#include "prefs/dialogs/VDlgPreference.h"
#include "prefs/dialogs/VDlgVariableRange.h"
#include "prefs/dialogs/VPreferenceDialogs.h"
#include "prefs/dialogs/VPreferencesEdit.h"
#include "prefs/dialogs/VPropertyPage.h"
#include "prefs/templates/VDlgTemplateSetup.h"
#include "prefstore/SPreference.h"
#include "prefstore/VPreferenceStorage.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/PrefsDialogStrings.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/tests/ShellTest.h"
#include "subjectmodel/VSubjectModelServices.h"
#include "units/VUnit.h"
#include "units/VUnitManager.h"

namespace shell::test {
namespace {

using plat::dlg::DialogDriver;
using plat::dlg::kIdCancel;
using plat::dlg::kIdOk;

// The tab strip is driven like any other control: its selection is the index of the page shown,
// counted from 0.
constexpr int32_t kTabs = plat::dlg::PropertySheet::kTabId;

// Selects a row of a report list as a click on it would.
void SelectListRow(DialogDriver& dialog, int32_t list, int32_t row) {
  prefs_dialogs::SelectRow(dialog.control(list), row);
}

// Prompts are scripted before the command that opens them: choose() then runs the drive function
// inside the open dialog and closes it with the scripted answer. Files written before start_app()
// are what the program finds at its start; files written later play the part of another program's
// change.
class PreferenceDialogsTest : public ShellTest {
 protected:
  std::string ProgramFile(const char* name) const { return program_folder() + "/" + name; }
  void WriteProgramFile(const char* name, const std::string& text) const {
    // Binary mode keeps "\r\n" byte for byte, and the temporary stream closes at the end of this
    // statement, so the file is complete when the program reads it.
    std::ofstream(ProgramFile(name), std::ios::binary) << text;
  }
};

// The person's own folder of the program, for as long as it stands.
struct UserFolder {
  // The folder is a static setting, so this object must be made before start_app() and outlive
  // stop_app(), which still writes files there.
  explicit UserFolder(const std::string& folder) { VPreferences::SetUserFolder(folder); }
  // An empty folder ends the person's turn, so that the next test works with the program folder
  // alone again.
  ~UserFolder() { VPreferences::SetUserFolder({}); }
  // A copy would clear the folder when destroyed, while the first object still needs it.
  UserFolder(const UserFolder&) = delete;
  UserFolder& operator=(const UserFolder&) = delete;
};

TEST_F(PreferenceDialogsTest, SheetShowsStoredValuesAndOkKeepsThemAcrossARestart) {
  start_app();
  VPreferences& preferences = VPreferences::Instance();
  // Remembered before the sheet opens, because the check below is against whatever value the
  // program started with.
  const int32_t moments_averaged = preferences.IsKindAveraged(VPreferences::kKindMoments);
  prompts()
      .expect_dialog(VDlgPreference::kSheetId)
      .with_caption("Preferences")
      .drive([](DialogDriver& sheet) {
        EXPECT_EQ(sheet.selection(kTabs), 0);
        EXPECT_EQ(sheet.text(1049), "ThisWorkbook.GetParameters");
        EXPECT_EQ(sheet.check_state(1088), 1);
        EXPECT_TRUE(sheet.set_text(1049, "Report.Fill"));
        EXPECT_TRUE(sheet.set_check(1088, false));
        // The controls that follow belong to the second page, so it has to be shown first. A
        // failed ASSERT here leaves only this function; the test itself goes on.
        ASSERT_TRUE(sheet.select(kTabs, 1));
        EXPECT_EQ(sheet.text(1064), "25");
        EXPECT_TRUE(sheet.set_text(1064, "40"));
        // Digits followed by letters keep the digits, as the items read every number.
        EXPECT_TRUE(sheet.set_text(1065, "1500mm"));
      })
      .answer(kIdOk);
  // The scripted sheet opens, is driven and closes within this call, so the preferences can be
  // checked straight afterwards.
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdPreferences));
  EXPECT_EQ(preferences.excel_macro_name, "Report.Fill");
  EXPECT_EQ(preferences.notify_file_not_found, 0);
  EXPECT_EQ(preferences.marker_diameter, 40);
  EXPECT_EQ(preferences.floor_tile_size_x, 1500);
  // The "Average Within Trial" page was never shown: its switches stay.
  EXPECT_EQ(preferences.IsKindAveraged(VPreferences::kKindMoments), moments_averaged);

  // Cancel changes nothing; the sheet opens again on the page it closed on.
  prompts()
      .expect_dialog(VDlgPreference::kSheetId)
      .drive([](DialogDriver& sheet) {
        EXPECT_EQ(sheet.selection(kTabs), 1);
        EXPECT_EQ(sheet.text(1064), "40");
        EXPECT_TRUE(sheet.set_text(1064, "99"));
        ASSERT_TRUE(sheet.select(kTabs, 2));
      })
      .answer(kIdCancel);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdPreferences));
  // The typed 99 is dropped by Cancel, but the page shown last is remembered all the same: the
  // next check finds page 2.
  EXPECT_EQ(VPreferences::Instance().marker_diameter, 40);
  EXPECT_EQ(VPreferences::Instance().last_active_page, 2);

  // The checks so far read the values in memory. Only a restart shows that OK also stored them.
  stop_app();
  start_app();
  EXPECT_EQ(VPreferences::Instance().excel_macro_name, "Report.Fill");
  EXPECT_EQ(VPreferences::Instance().marker_diameter, 40);
  EXPECT_EQ(VPreferences::Instance().notify_file_not_found, 0);
}

// The person's other program saved a setting while this one ran: the sheet shows it.
TEST_F(PreferenceDialogsTest, SheetShowsWhatTheOtherProgramSavedMeanwhile) {
  start_app();
  // The sheet opens on the page remembered here, so the marker diameter can be read without
  // changing tabs.
  VPreferences::Instance().last_active_page = 1;
  // A second registry object over the same folder, used with the same company and program keys,
  // writes to the store behind the running program's back.
  plat::store::Registry other_registry(plat::store::Registry::current().folder());
  plat::store::AppProfile other(VPreferenceStorage::Profile().company_key(),
                                VPreferenceStorage::Profile().program(), &other_registry);
  ASSERT_TRUE(other.write_int(SPreference::SectionName(), "Marker Diameter", 40));
  prompts()
      .expect_dialog(VDlgPreference::kSheetId)
      .drive([](DialogDriver& sheet) { EXPECT_EQ(sheet.text(1064), "40"); })
      .answer(kIdCancel);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdPreferences));
  // The sheet was cancelled, yet the new value is in memory: stored settings are read again when
  // the sheet opens, not when it is accepted.
  EXPECT_EQ(VPreferences::Instance().marker_diameter, 40);
}

TEST_F(PreferenceDialogsTest, ApplyTakesTheShownValuesAndKeepsThemWhenTheSheetIsCancelled) {
  start_app();
  // Edit 1049 and box 1088 are on the first page, so the sheet must open there.
  VPreferences::Instance().last_active_page = 0;
  constexpr int32_t kApply = plat::dlg::PropertySheet::kApplyId;
  prompts()
      .expect_dialog(VDlgPreference::kSheetId)
      .drive([](DialogDriver& sheet) {
        // Nothing changed yet: nothing to apply.
        EXPECT_FALSE(sheet.is_enabled(kApply));
        EXPECT_TRUE(sheet.set_text(1049, "Lab.Macro"));
        EXPECT_TRUE(sheet.is_enabled(kApply));
        EXPECT_TRUE(sheet.click(kApply));
        EXPECT_FALSE(sheet.is_enabled(kApply));
        EXPECT_TRUE(sheet.is_open());
        // A box counts as a change too.
        EXPECT_TRUE(sheet.set_check(1088, false));
        EXPECT_TRUE(sheet.is_enabled(kApply));
      })
      .answer(kIdCancel);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdPreferences));
  EXPECT_EQ(VPreferences::Instance().excel_macro_name, "Lab.Macro");
  EXPECT_EQ(VPreferences::Instance().notify_file_not_found, 1) << "changed after Apply, cancelled";
  stop_app();
  start_app();
  // Apply stores as OK does: the value survives a restart although the sheet was cancelled.
  EXPECT_EQ(VPreferences::Instance().excel_macro_name, "Lab.Macro");
}

// Prompts opened from within a dialog are scripted after it, in the order in which they will
// appear: the sheet, the file chooser, then the colour chooser.
TEST_F(PreferenceDialogsTest, SwatchesAndTheBrowseButtonAskForTheirItemsValue) {
  start_app();
  VPreferences::Instance().last_active_page = 0;
  prompts()
      .expect_dialog(VDlgPreference::kSheetId)
      .drive([](DialogDriver& sheet) {
        // Browse acts on the edit that had the focus: the template file has a file chooser,
        // the macro name nothing.
        EXPECT_TRUE(sheet.click(1048));
        EXPECT_TRUE(sheet.click(1053));
        EXPECT_TRUE(sheet.click(1049));
        EXPECT_TRUE(sheet.click(1053));
        ASSERT_TRUE(sheet.select(kTabs, 1));
        EXPECT_TRUE(sheet.click(1055));
      })
      .answer(kIdOk);
  // Two Browse clicks but a single scripted chooser: the click made from the macro name must open
  // nothing.
  prompts()
      .expect_file_open()
      .with_filter("Excel Templates (*.xlsx; *.xltx)|*.xlsx;*.xltx||")
      .cancel();
  prompts().expect_color().pick_color(0x0000FF);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdPreferences));
  // The colour picked from the swatch on the second page is taken over by the sheet's OK.
  EXPECT_EQ(VPreferences::Instance().marker_colour, 0x0000FFu);
}

TEST_F(PreferenceDialogsTest, VariableRangeEditRefusesABadRangeAndConvertsUnits) {
  // Fields are parted by ";;": the name, low and high come first, then the unit, and the title is
  // last. The limits are written in the unit named beside them.
  WriteProgramFile(VPreferences::kVariableRangesFile,
                   "KneeAngles;;-10.00;;60.00;;deg;;Flexion;;Flex/Ext;;Knee Angles;;\r\n");
  start_app();
  const VUnit* degrees = VUnitManager::Instance().FindUnit("deg");
  const VUnit* radians = VUnitManager::Instance().FindUnit("rad");
  ASSERT_NE(degrees, nullptr);
  ASSERT_NE(radians, nullptr);
  prompts()
      .expect_dialog(VDlgVariableRange::kTemplateId)
      .with_caption("Variable Ranges")
      .drive([](DialogDriver& dialog) {
        // Edit works on the selected row, so the file's only range has to be selected before the
        // click.
        SelectListRow(dialog, VDlgVariableRange::kListControl, 0);
        EXPECT_TRUE(dialog.click(VDlgVariableRange::kEditButton));
        EXPECT_TRUE(dialog.click(VDlgVariableRange::kCloseButton));
      });
  prompts()
      .expect_dialog(VDlgEditRange::kVariableTemplateId)
      .with_caption("Variable Properties")
      .drive([radians](DialogDriver& range) {
        EXPECT_EQ(range.text(VDlgEditRange::kNameControl), "KneeAngles");
        // The single field "Flex/Ext" is split at the slash for the two edits and joined again on
        // OK.
        EXPECT_EQ(range.text(VDlgEditRange::kPositiveControl), "Flex");
        EXPECT_EQ(range.text(VDlgEditRange::kNegativeControl), "Ext");
        EXPECT_EQ(range.text(VDlgEditRange::kLowControl), "-10.00");
        // The same range in radians.
        EXPECT_TRUE(range.select_text(VDlgEditRange::kUnitControl, radians->GetName()));
        // Changing the unit converts the limits shown: 60 degrees are 60 * pi / 180 = 1.047
        // radians, shown with two decimals as 1.05.
        EXPECT_EQ(range.text(VDlgEditRange::kHighControl), "1.05");
        // The low limit must lie below the high one; equal limits are refused and the dialog stays
        // open.
        EXPECT_TRUE(range.set_text(VDlgEditRange::kLowControl, "1"));
        EXPECT_TRUE(range.set_text(VDlgEditRange::kHighControl, "1"));
        EXPECT_TRUE(range.click(kIdOk));
        EXPECT_TRUE(range.is_open());
        // A text that is no number is refused with the same message as a range without length.
        EXPECT_TRUE(range.set_text(VDlgEditRange::kLowControl, "low"));
        EXPECT_TRUE(range.click(kIdOk));
        EXPECT_TRUE(range.is_open());
        EXPECT_TRUE(range.set_text(VDlgEditRange::kLowControl, "-0.5"));
        EXPECT_TRUE(range.set_text(VDlgEditRange::kHighControl, "1.5"));
        EXPECT_TRUE(range.set_text(VDlgEditRange::kTitleControl, "Knee"));
      })
      .answer(kIdOk);
  // One message box for each refused OK above. The final OK must raise none.
  for (int i = 0; i < 2; ++i) {
    prompts()
        .expect_message_box(resources::ids::kPrefsIllegalRange)
        .with_text("Error! Illegal range entered!")
        .with_icon(plat::prompt::kIconWarning);
  }
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdVariableRanges));

  const SVarRange* knee = VPreferences::Instance().FindVariableRange("KneeAngles");
  ASSERT_NE(knee, nullptr);
  // Units are compared by pointer: the stored range refers to the unit manager's own object.
  EXPECT_EQ(knee->range.unit, radians);
  EXPECT_DOUBLE_EQ(knee->range.minimum, -0.5);
  EXPECT_DOUBLE_EQ(knee->range.maximum, 1.5);
  EXPECT_EQ(knee->default_graph_title, "Knee");
  EXPECT_EQ(knee->pos_neg, "Flex/Ext");
  // The list file is rewritten without waiting for the program to exit, in the new unit and with
  // two decimals.
  EXPECT_EQ(read_file(ProgramFile(VPreferences::kVariableRangesFile)),
            "KneeAngles;;-0.50;;1.50;;rad;;Flexion;;Flex/Ext;;Knee;;\r\n");
}

TEST_F(PreferenceDialogsTest, AMeasurementAddedOnItsTabIsWrittenWithADollarAndStaysOffTheOther) {
  start_app();
  const VUnit* millimetres = VUnitManager::Instance().FindUnit("mm");
  prompts().expect_dialog(VDlgVariableRange::kTemplateId).drive([](DialogDriver& dialog) {
    // Which tab is open when Add is clicked decides the kind of the new range: on tab 1 the editor
    // starts with the subject box ticked and the title disabled.
    ASSERT_TRUE(dialog.select(VDlgVariableRange::kTabControl, 1));
    EXPECT_TRUE(dialog.click(VDlgVariableRange::kAddButton));
    // The range editor scripted below opens and closes inside the click on Add, so the new row is
    // already there.
    EXPECT_EQ(prefs_dialogs::RowCount(dialog.control(VDlgVariableRange::kListControl)), 1);
    ASSERT_TRUE(dialog.select(VDlgVariableRange::kTabControl, 0));
    // Each tab lists its own kind only, so the new measurement must not show among the variables.
    EXPECT_EQ(prefs_dialogs::RowCount(dialog.control(VDlgVariableRange::kListControl)), 0);
    EXPECT_TRUE(dialog.click(VDlgVariableRange::kCloseButton));
  });
  prompts()
      .expect_dialog(VDlgEditRange::kVariableTemplateId)
      .drive([millimetres](DialogDriver& range) {
        EXPECT_EQ(range.check_state(VDlgEditRange::kSubjectControl), 1);
        EXPECT_FALSE(range.is_enabled(VDlgEditRange::kTitleControl));
        EXPECT_TRUE(range.set_text(VDlgEditRange::kNameControl, "Leg Length"));
        EXPECT_TRUE(
            range.select_text(VDlgEditRange::kQuantityControl, millimetres->GetQuantityName()));
        EXPECT_TRUE(range.select_text(VDlgEditRange::kUnitControl, millimetres->GetName()));
        EXPECT_TRUE(range.set_text(VDlgEditRange::kLowControl, "500"));
        EXPECT_TRUE(range.set_text(VDlgEditRange::kHighControl, "1200"));
      })
      .answer(kIdOk);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdVariableRanges));
  // The "$" before the name marks a subject measurement. Without positive and negative names only
  // the slash between them remains, and the title field stays empty.
  EXPECT_EQ(read_file(ProgramFile(VPreferences::kVariableRangesFile)),
            "$Leg Length;;500.00;;1200.00;;mm;;;;/;;;;\r\n");

  stop_app();
  start_app();
  // The "$" exists in the file only: after reading, the range is found by its plain name and the
  // mark has become subject_measurement.
  const SVarRange* leg = VPreferences::Instance().FindVariableRange("Leg Length");
  ASSERT_NE(leg, nullptr);
  EXPECT_EQ(leg->subject_measurement, 1);
  // The file holds 1200.00 mm, but in memory the limit is in metres: 1200 / 1000 = 1.2.
  EXPECT_DOUBLE_EQ(leg->range.maximum, 1.2);
}

// A person's lists live in the person's own folder: an added range goes there with the shipped
// ones it started from, the program folder keeps the shipped defaults, and the script buttons'
// file the program writes at every exit is the person's too. Another person sharing the program
// starts again from the shipped defaults.
TEST_F(PreferenceDialogsTest, APersonsListsGoToTheUserFolderAndTheProgramFolderKeepsTheDefaults) {
  const std::string shipped = "KneeAngles;;-10.00;;60.00;;deg;;Flexion;;Flex/Ext;;Knee;;\r\n";
  WriteProgramFile(VPreferences::kVariableRangesFile, shipped);
  // The test creates neither folder itself; the program has to make the one it writes to.
  const std::string first = home().path() + "/data/first/korvath";
  const std::string second = home().path() + "/data/second/korvath";
  {
    // The braces bound the person's turn: the folder is set before the program starts and cleared
    // after it has stopped.
    UserFolder person(first);
    start_app();
    ASSERT_NE(VPreferences::Instance().FindVariableRange("KneeAngles"), nullptr)
        << "the shipped ranges are read while the person has none";
    prompts().expect_dialog(VDlgVariableRange::kTemplateId).drive([](DialogDriver& dialog) {
      ASSERT_TRUE(dialog.select(VDlgVariableRange::kTabControl, 1));
      EXPECT_TRUE(dialog.click(VDlgVariableRange::kAddButton));
      EXPECT_TRUE(dialog.click(VDlgVariableRange::kCloseButton));
    });
    const VUnit* millimetres = VUnitManager::Instance().FindUnit("mm");
    prompts()
        .expect_dialog(VDlgEditRange::kVariableTemplateId)
        .drive([millimetres](DialogDriver& range) {
          EXPECT_TRUE(range.set_text(VDlgEditRange::kNameControl, "Leg Length"));
          EXPECT_TRUE(
              range.select_text(VDlgEditRange::kQuantityControl, millimetres->GetQuantityName()));
          EXPECT_TRUE(range.select_text(VDlgEditRange::kUnitControl, millimetres->GetName()));
          EXPECT_TRUE(range.set_text(VDlgEditRange::kLowControl, "500"));
          EXPECT_TRUE(range.set_text(VDlgEditRange::kHighControl, "1200"));
        })
        .answer(kIdOk);
    ASSERT_TRUE(choose(VPreferencesEdit::kCmdVariableRanges));
    VPreferences::Instance().Save(0);
    stop_app();
  }
  const std::string own = read_file(first + "/" + VPreferences::kVariableRangesFile);
  // Position 0 means that the shipped range opens the file: the person's list is a full copy with
  // the addition, not just the addition.
  EXPECT_EQ(own.find("KneeAngles;;"), 0u) << own;
  EXPECT_NE(own.find("$Leg Length;;"), std::string::npos) << own;
  EXPECT_TRUE(std::filesystem::exists(first + "/" + VPreferences::kNormalisationFile));
  EXPECT_TRUE(std::filesystem::exists(first + "/ValdrinScripts.vsc"));
  // Compared as a whole text, since even rewriting the same values in another form would be a
  // change to the shipped file.
  EXPECT_EQ(read_file(ProgramFile(VPreferences::kVariableRangesFile)), shipped);
  // Neither file was shipped in this test, so finding one here would mean that the program wrote
  // to the shared folder.
  for (const char* name : {VPreferences::kNormalisationFile, "ValdrinScripts.vsc"})
    EXPECT_FALSE(std::filesystem::exists(ProgramFile(name))) << name << " in the program folder";

  {
    UserFolder person(second);
    start_app();
    EXPECT_NE(VPreferences::Instance().FindVariableRange("KneeAngles"), nullptr);
    // The second person has no list yet and gets the shipped one; the first person's addition must
    // not show through.
    EXPECT_EQ(VPreferences::Instance().FindVariableRange("Leg Length"), nullptr);
    stop_app();
  }
  {
    // The first person's own list is read again, and an export takes that one.
    UserFolder person(first);
    start_app();
    EXPECT_NE(VPreferences::Instance().FindVariableRange("Leg Length"), nullptr);
    // Once the person has a list, the path points to that copy and no longer to the shipped file.
    EXPECT_EQ(VPreferences::Instance().GetVariableRangesPath(),
              first + "/" + VPreferences::kVariableRangesFile);
    stop_app();
  }
}

// The template rules are one of the person's lists too: read from the program folder while the
// person has none, written by Template Setup into the person's folder, the program folder's file
// left as shipped; another person sharing the program keeps the shipped rules.
TEST_F(PreferenceDialogsTest, TemplateRulesGoToTheUserFolderAndTheProgramFolderKeepsTheDefaults) {
  // Each rule is a line with a count, a space and the template's path.
  const std::string shipped = "1 /t/one.tpl\n";
  WriteProgramFile(VDlgTemplateSetup::kSetupFile, shipped);
  const std::string first = home().path() + "/data/first/korvath";
  const std::string second = home().path() + "/data/second/korvath";
  {
    UserFolder person(first);
    start_app();
    EXPECT_EQ(VDlgTemplateSetup::GetTemplateForCount(1), "/t/one.tpl");
    prompts()
        .expect_dialog(VDlgTemplateSetup::kTemplateId)
        .drive([](DialogDriver& dialog) {
          EXPECT_EQ(dialog.item_count(resources::ids::kTemplateSetupList), 1);
          // Add appends a rule for the next count, here 2, which has no template yet.
          EXPECT_TRUE(dialog.click(resources::ids::kTemplateSetupAdd));
        })
        .answer(kIdOk);
    ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdTemplateSetup));
    stop_app();
  }
  // The rule without a template is kept as well: its line ends right after the space. The lines of
  // this file end in "\n" alone.
  EXPECT_EQ(read_file(first + "/" + VDlgTemplateSetup::kSetupFile), "1 /t/one.tpl\n2 \n");
  EXPECT_EQ(read_file(ProgramFile(VDlgTemplateSetup::kSetupFile)), shipped);
  {
    UserFolder person(second);
    start_app();
    // One rule means that the second person reads the shipped file, not the two rules the first
    // one saved.
    EXPECT_EQ(VDlgTemplateSetup::ReadRules().size(), 1u);
    stop_app();
  }
}

TEST_F(PreferenceDialogsTest, TheMeasurementRangeQuestionOpensTheRangeEditor) {
  start_app();
  VSubjectModelServices& services = VSubjectModelServices::Get();
  // Declined: nothing is kept.
  prompts()
      .expect_dialog(VDlgEditRange::kVariableTemplateId)
      .drive([](DialogDriver& range) {
        // The question hands its measurement name to the editor, which opens with it filled in and
        // the subject box ticked.
        EXPECT_EQ(range.text(VDlgEditRange::kNameControl), "Leg Length");
        EXPECT_EQ(range.check_state(VDlgEditRange::kSubjectControl), 1);
      })
      .answer(kIdCancel);
  // Cancel gives back a range that is not set, which is how the caller tells a refusal from an
  // answer.
  EXPECT_FALSE(services.EditMeasurementRange("Leg Length", 850).IsSet());
  EXPECT_EQ(VPreferences::Instance().FindVariableRange("Leg Length"), nullptr);

  prompts()
      .expect_dialog(VDlgEditRange::kVariableTemplateId)
      .drive([](DialogDriver& range) {
        EXPECT_TRUE(range.set_text(VDlgEditRange::kLowControl, "0"));
        EXPECT_TRUE(range.set_text(VDlgEditRange::kHighControl, "2000"));
      })
      .answer(kIdOk);
  const SRange edited = services.EditMeasurementRange("Leg Length", 850);
  ASSERT_TRUE(edited.IsSet());
  const SVarRange* leg = VPreferences::Instance().FindVariableRange("Leg Length");
  ASSERT_NE(leg, nullptr);
  EXPECT_EQ(leg->subject_measurement, 1);
  // Compared with the returned range rather than with 2000, because the limit in memory need not
  // be in the unit in which it was typed.
  EXPECT_EQ(leg->range.maximum, edited.maximum);
  // Only the beginning of the line is sought: the mark, the name and the low limit with its two
  // decimals.
  EXPECT_NE(read_file(ProgramFile(VPreferences::kVariableRangesFile)).find("$Leg Length;;0.00;;"),
            std::string::npos);
}

TEST_F(PreferenceDialogsTest, NormalisationSchemesAddEditAndSetTheDefault) {
  start_app();
  prompts()
      .expect_dialog(VDlgNormalisationProperties::kTemplateId)
      .with_caption("Normalization Properties")
      .drive([](DialogDriver& dialog) {
        EXPECT_EQ(dialog.text(VDlgNormalisationProperties::kDefaultText), "Gait Cycle");
        // The scheme editor scripted below opens within this click, so the checks that follow
        // already see the row for "Stance".
        EXPECT_TRUE(dialog.click(VDlgNormalisationProperties::kAddButton));
        const plat::Handle list = dialog.control(VDlgNormalisationProperties::kListControl);
        ASSERT_EQ(prefs_dialogs::RowCount(list), 2);
        // Row 1 is the new scheme after "Gait Cycle"; column 2 shows its end event.
        EXPECT_EQ(prefs_dialogs::RowText(list, 1, 2), "Foot Off");
        // Set Default takes the selected row, so the new scheme has to be selected first.
        SelectListRow(dialog, VDlgNormalisationProperties::kListControl, 1);
        EXPECT_TRUE(dialog.click(VDlgNormalisationProperties::kSetDefaultButton));
        EXPECT_EQ(dialog.text(VDlgNormalisationProperties::kDefaultText), "Stance");
      })
      .answer(kIdOk);
  prompts()
      .expect_dialog(VDlgNormEntry::kTemplateId)
      .drive([](DialogDriver& entry) {
        // A new scheme runs from "General" to "General" in red, green and blue.
        EXPECT_EQ(entry.text(VDlgNormEntry::kStartControl), "General");
        EXPECT_EQ(entry.text(VDlgNormEntry::kEndControl), "General");
        // The colour buttons carry their colours as decimal numbers with red in the lowest byte:
        // 192 is 0x0000C0, 49152 is 0x00C000 and 12582912 is 0xC00000.
        EXPECT_EQ(entry.text(VDlgNormEntry::kLeftColourButton), "192");
        EXPECT_EQ(entry.text(VDlgNormEntry::kRightColourButton), "49152");
        EXPECT_EQ(entry.text(VDlgNormEntry::kDefaultColourButton), "12582912");
        EXPECT_TRUE(entry.set_text(VDlgNormEntry::kNameControl, "Stance"));
        // The typed name is the first next-cycle choice.
        EXPECT_EQ(entry.item_count(VDlgNormEntry::kNextCycleControl), 2);
        EXPECT_TRUE(entry.select_text(VDlgNormEntry::kStartControl, "Foot Contact"));
        EXPECT_TRUE(entry.select_text(VDlgNormEntry::kEndControl, "Foot Off"));
        EXPECT_TRUE(entry.select_text(VDlgNormEntry::kNextCycleControl, "Gait Cycle"));
        // This opens the colour chooser scripted after the dialog; only the left colour changes
        // from its starting value.
        EXPECT_TRUE(entry.click(VDlgNormEntry::kLeftColourButton));
      })
      .answer(kIdOk);
  prompts().expect_color().pick_color(0x00FF00);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdNormalisationInfo));

  VPreferences& preferences = VPreferences::Instance();
  EXPECT_EQ(preferences.default_norm_scheme, "Stance");
  // The end event chosen by its text is stored as a constant, while the next cycle is stored by
  // name.
  EXPECT_EQ(preferences.GetCurrentNormScheme().end_event, SNormInfo::kFootOff);
  EXPECT_EQ(preferences.GetCurrentNormScheme().left_colour, 0x00FF00u);
  EXPECT_EQ(preferences.GetCurrentNormScheme().next_cycle, "Gait Cycle");

  stop_app();
  start_app();
  EXPECT_EQ(VPreferences::Instance().default_norm_scheme, "Stance");
  // Scheme 0 is "Gait Cycle", so the added one comes back as number 1.
  ASSERT_NE(VPreferences::Instance().GetNormScheme(1), nullptr);
  EXPECT_EQ(VPreferences::Instance().GetNormScheme(1)->name, "Stance");
}

// The person's other program wrote the lists while this one ran: the dialogs show them as that
// program left them.
TEST_F(PreferenceDialogsTest, TheListsDialogsShowWhatTheOtherProgramWrote) {
  WriteProgramFile(VPreferences::kVariableRangesFile,
                   "KneeAngles;;-10.00;;60.00;;deg;;Flexion;;Flex/Ext;;Knee Angles;;\r\n");
  start_app();
  // Written while the program runs, so what it read at its start is now out of date. Each scheme
  // has its name, start and end events, the left, right and default colours and the next cycle;
  // the last line is a scheme name alone.
  WriteProgramFile(VPreferences::kNormalisationFile,
                   "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\r\n"
                   "Swing;;2;;1;;255;;65280;;0;;Gait Cycle;;\r\nGait Cycle");
  // The second range leaves two of its fields empty and must be listed all the same.
  WriteProgramFile(VPreferences::kVariableRangesFile,
                   "KneeAngles;;-10.00;;60.00;;deg;;Flexion;;Flex/Ext;;Knee Angles;;\r\n"
                   "HipAngles;;-20.00;;50.00;;deg;;;;;;Hip Angles;;\r\n");
  prompts()
      .expect_dialog(VDlgNormalisationProperties::kTemplateId)
      .drive([](DialogDriver& dialog) {
        const plat::Handle list = dialog.control(VDlgNormalisationProperties::kListControl);
        // Both schemes are shown although the program started before this file was written, so the
        // dialog reads the list again on opening.
        ASSERT_EQ(prefs_dialogs::RowCount(list), 2);
        EXPECT_EQ(prefs_dialogs::RowText(list, 1, 0), "Swing");
      })
      .answer(kIdCancel);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdNormalisationInfo));
  prompts().expect_dialog(VDlgVariableRange::kTemplateId).drive([](DialogDriver& dialog) {
    const plat::Handle list = dialog.control(VDlgVariableRange::kListControl);
    // The file has KneeAngles first, so the order checked below comes from the dialog and not from
    // the file.
    ASSERT_EQ(prefs_dialogs::RowCount(list), 2);
    // Listed by name.
    EXPECT_EQ(prefs_dialogs::RowText(list, 0, 0), "HipAngles");
    EXPECT_EQ(prefs_dialogs::RowText(list, 1, 0), "KneeAngles");
    EXPECT_TRUE(dialog.click(VDlgVariableRange::kCloseButton));
  });
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdVariableRanges));
  // The range read for the dialog stays in the preferences after it closes.
  EXPECT_NE(VPreferences::Instance().FindVariableRange("HipAngles"), nullptr);
}

TEST_F(PreferenceDialogsTest, ASchemeNameTheListFileCannotKeepIsRefusedBeforeItIsLost) {
  // ";" parts the fields of the schemes' file: a name holding one would not come back.
  start_app();
  prompts()
      .expect_dialog(VDlgNormalisationProperties::kTemplateId)
      .drive([](DialogDriver& dialog) {
        EXPECT_TRUE(dialog.click(VDlgNormalisationProperties::kAddButton));
        // Reached only when the entry dialog has closed with an accepted name; row 1 is the new
        // scheme.
        SelectListRow(dialog, VDlgNormalisationProperties::kListControl, 1);
        EXPECT_TRUE(dialog.click(VDlgNormalisationProperties::kSetDefaultButton));
      })
      .answer(kIdOk);
  prompts()
      .expect_dialog(VDlgNormEntry::kTemplateId)
      .drive([this](DialogDriver& entry) {
        EXPECT_TRUE(entry.set_text(VDlgNormEntry::kNameControl, "Step; left"));
        // The message box is scripted right before the click that raises it, while the entry
        // dialog is already being driven.
        prompts()
            .expect_message_box(resources::ids::kPrefsSchemeNameSeparator)
            .answer(plat::prompt::kAnswerOk);
        EXPECT_TRUE(entry.click(kIdOk));
        // Still open, with the name to mend.
        ASSERT_TRUE(entry.is_open());
        EXPECT_EQ(entry.text(VDlgNormEntry::kNameControl), "Step; left");
        // A comma is allowed: only the character that parts the fields is refused.
        EXPECT_TRUE(entry.set_text(VDlgNormEntry::kNameControl, "Step, left"));
      })
      .answer(kIdOk);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdNormalisationInfo));

  stop_app();
  start_app();
  VPreferences& preferences = VPreferences::Instance();
  // After a restart the scheme comes from its file, so the name survived writing and reading, both
  // in the list and as the default.
  ASSERT_NE(preferences.GetNormScheme(1), nullptr);
  EXPECT_EQ(preferences.GetNormScheme(1)->name, "Step, left");
  EXPECT_EQ(preferences.default_norm_scheme, "Step, left");
  EXPECT_EQ(preferences.GetCurrentNormScheme().name, "Step, left");
}

TEST_F(PreferenceDialogsTest, DefaultParametersKeepOneRowPerNameAndWriteTheirFileOnOk) {
  // Each line holds a parameter name, a tab and the caption shown for it.
  WriteProgramFile(VPreferences::kParameterFile, "Cadence\tSteps per minute\n");
  start_app();
  prompts()
      .expect_dialog(VDlgParamSetup::kTemplateId)
      .with_caption("Parameter Setup")
      .drive([](DialogDriver& dialog) {
        EXPECT_EQ(dialog.item_count(VDlgParamSetup::kSelectedList), 1);
        // "Cadence" is there already; adding it again keeps one row.
        ASSERT_TRUE(dialog.select(VDlgParamSetup::kAvailableList, 0));
        EXPECT_TRUE(dialog.click(VDlgParamSetup::kAddButton));
        EXPECT_EQ(dialog.item_count(VDlgParamSetup::kSelectedList), 1);
        // Entry 10 of the available parameters is "Walking Speed", which is not selected yet and
        // so adds a second row.
        ASSERT_TRUE(dialog.select(VDlgParamSetup::kAvailableList, 10));
        EXPECT_TRUE(dialog.click(VDlgParamSetup::kAddButton));
        ASSERT_EQ(dialog.item_count(VDlgParamSetup::kSelectedList), 2);
        // Walking Speed goes to the top, its caption with it.
        ASSERT_TRUE(dialog.select(VDlgParamSetup::kSelectedList, 1));
        EXPECT_TRUE(dialog.click(VDlgParamSetup::kUpButton));
        // The captions are a list of their own, and after the move its row 0 is the caption of
        // Walking Speed.
        ASSERT_TRUE(dialog.select(VDlgParamSetup::kTranslationList, 0));
        // A double click reaches a dialog as a command message: the notification in the high word,
        // the control's id in the low word and the list's handle as the last argument. It opens
        // dialog 152, which asks for the caption.
        plat::ui::send_message(
            dialog.dialog_window(), plat::ui::msg::kCommand,
            (plat::ctl::lbn::kDblClk << 16) | VDlgParamSetup::kTranslationList,
            static_cast<plat::ui::LParam>(dialog.control(VDlgParamSetup::kTranslationList)));
      })
      .answer(kIdOk);
  prompts().expect_dialog(152).set_field("1026", "Speed").answer(kIdOk);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdDefaultParameters));
  // The caption was asked for under its prompt, starting from the caption it had.
  const plat::testkit::PromptRecord& asked = prompts().transcript().back();
  // The last record is the caption prompt although the setup dialog closed after it, so records
  // stand in the order of opening.
  ASSERT_NE(asked.dialog(), nullptr);
  EXPECT_EQ(asked.dialog()->template_id, 152u);
  // The fields are recorded as the dialog opened, before set_field put "Speed" in: 1026 still
  // holds the old caption.
  const std::map<std::string, std::string> fields(asked.dialog_fields.begin(),
                                                  asked.dialog_fields.end());
  EXPECT_EQ(fields, (std::map<std::string, std::string>{{"1288", "Enter translation:"},
                                                        {"1026", "Walking Speed"}}));
  EXPECT_EQ(VPreferences::Instance().GetParameterNames(),
            (std::vector<std::string>{"Walking Speed", "Cadence"}));
  // The file was read with plain "\n" but is written with "\r\n". The new caption stands beside
  // the moved name, and Cadence keeps its own.
  EXPECT_EQ(read_file(ProgramFile(VPreferences::kParameterFile)),
            "Walking Speed\tSpeed\r\nCadence\tSteps per minute\r\n");

  prompts().expect_dialog(VDlgParamSetup::kTemplateId).drive([](DialogDriver& dialog) {
    ASSERT_TRUE(dialog.select(VDlgParamSetup::kSelectedList, 0));
    EXPECT_TRUE(dialog.click(VDlgParamSetup::kRemoveButton));
  });
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdDefaultParameters));
  // This time the dialog was not given an OK, so the removed row is still among the parameters.
  EXPECT_EQ(VPreferences::Instance().GetParameterNames().size(), 2u);
}

}  // namespace
}  // namespace shell::test

namespace shell::test {
namespace {

TEST_F(PreferenceDialogsTest, RightAlignedTextEntryKeepsItsTitleAndReturnsTheText) {
  VDlgEnterTextRight entry;
  // A starting text that differs from the answer, so an untouched member cannot pass for an
  // emptied one.
  entry.m_text = "12";
  prompts()
      .expect_dialog(VDlgEnterTextRight::kTemplateId)
      .with_caption("Enter text")
      .set_field("1026", "")
      .answer(kIdOk);
  // The dialog is run directly, without the program or a menu command, and closes on OK even with
  // an empty edit.
  EXPECT_EQ(entry.DoModal(), kIdOk);
  // An empty text is the caller's to judge.
  EXPECT_EQ(entry.m_text, "");
}

}  // namespace
}  // namespace shell::test

namespace shell::test {
namespace {

TEST_F(PreferenceDialogsTest, SaveWritesTheShownValuesToAFileEvenWhenTheSheetIsCancelled) {
  start_app();
  // Edit 1049 is on the first page, so the sheet must open there.
  VPreferences::Instance().last_active_page = 0;
  const std::string file = home().path() + "/mine.ini";
  prompts()
      .expect_dialog(VDlgPreference::kSheetId)
      .drive([](DialogDriver& sheet) {
        EXPECT_TRUE(sheet.set_text(1049, "Sheet.Export"));
        // Save takes the values shown into the preferences and asks for a file, answered by the
        // prompt scripted after the sheet. The sheet stays open until its Cancel.
        EXPECT_TRUE(sheet.click(VPropertyPage::kSaveButton));
      })
      .answer(kIdCancel);
  prompts().expect_file_save().with_filter("Preference Files (*.ini)|*.ini||").pick_file(file);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdPreferences));
  EXPECT_NE(read_file(file).find("Sheet.Export"), std::string::npos);
  // In effect now, but not saved: the next run has the old value.
  EXPECT_EQ(VPreferences::Instance().excel_macro_name, "Sheet.Export");
  stop_app();
  start_app();
  // Unlike Apply, saving to a file leaves the program's own store alone, so the restart brings
  // back the default macro name.
  EXPECT_EQ(VPreferences::Instance().excel_macro_name, "ThisWorkbook.GetParameters");
}

}  // namespace
}  // namespace shell::test
