// The list files of the preferences (normalisation schemes, variable ranges, default parameters)
// and the automatic template rules when a line of one cannot be read, a record cut short or a
// number damaged: the dialog of the list names the file and its lines before it shows the list
// without them, and the file keeps them as they stand at every rewrite, the one a setting's save
// makes and the one after the person's edit, so that they can still be mended there.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/ScriptedProvider.h"
#include "prefs/dialogs/VDlgNormEntry.h"
#include "prefs/dialogs/VDlgNormalisationProperties.h"
#include "prefs/dialogs/VDlgParamSetup.h"
#include "prefs/dialogs/VDlgVariableRange.h"
#include "prefs/dialogs/VPreferenceDialogs.h"
#include "prefs/dialogs/VPreferencesEdit.h"
#include "prefs/templates/VDlgTemplateSetup.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/PrefsStrings.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/tests/ShellTest.h"

namespace shell::test {
namespace {

using plat::dlg::DialogDriver;

class DataBarPreferenceListsTest : public ShellTest {
 protected:
  std::string ProgramFile(const char* name) const { return program_folder() + "/" + name; }
  void WriteProgramFile(const char* name, const std::string& text) const {
    std::ofstream(ProgramFile(name), std::ios::binary) << text;
  }
  // The message that names the file's lines that are not in the list, answered OK.
  void ExpectUnreadLines(const char* file, const std::string& line) {
    prompts()
        .expect_message_box(resources::ids::kPrefsListLinesUnread)
        .with_text(file)
        .with_text(line)
        .answer(plat::prompt::kAnswerOk);
  }
};

// A scheme whose colour was typed as a hexadecimal number and one cut short by the file's end:
// a graph's Copy scale saved rewrites the file with both lines kept; "Normalization Info..."
// names them, shows the one scheme it can read, and after a scheme is added the file holds the
// new scheme and both lines still. The next start names them again.
TEST_F(DataBarPreferenceListsTest, DamagedSchemesAreNamedAndKeptInTheFile) {
  const std::string good = "Gait Cycle;;1;;1;;192;;49152;;12582912;;Gait Cycle;;\r\n";
  const std::string hex = "Stance;;1;;2;;0x00FF00;;65280;;0;;Stance;;";
  const std::string cut = "Swing;;2;;1;;25";
  WriteProgramFile(VPreferences::kNormalisationFile, good + hex + "\r\n" + cut);
  start_app();
  VPreferences& preferences = VPreferences::Instance();
  preferences.clipboard_scale_factor = 150;
  preferences.Save(33142);
  EXPECT_EQ(read_file(ProgramFile(VPreferences::kNormalisationFile)),
            good + hex + "\r\n" + cut + "\r\nGait Cycle")
      << "a setting's save dropped the lines it could not read";

  ExpectUnreadLines(VPreferences::kNormalisationFile, hex);
  prompts()
      .expect_dialog(VDlgNormalisationProperties::kTemplateId)
      .drive([](DialogDriver& dialog) {
        const plat::Handle list = dialog.control(VDlgNormalisationProperties::kListControl);
        EXPECT_EQ(prefs_dialogs::RowCount(list), 1);
        EXPECT_TRUE(dialog.click(VDlgNormalisationProperties::kAddButton));
      })
      .answer(plat::dlg::kIdOk);
  prompts()
      .expect_dialog(VDlgNormEntry::kTemplateId)
      .drive([](DialogDriver& entry) {
        EXPECT_TRUE(entry.set_text(VDlgNormEntry::kNameControl, "Step"));
        EXPECT_TRUE(entry.select_text(VDlgNormEntry::kNextCycleControl, "Gait Cycle"));
      })
      .answer(plat::dlg::kIdOk);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdNormalisationInfo));
  EXPECT_EQ(read_file(ProgramFile(VPreferences::kNormalisationFile)),
            good + "Step;;0;;0;;192;;49152;;12582912;;Gait Cycle;;\r\n" + hex + "\r\n" + cut +
                "\r\nGait Cycle");

  stop_app();
  start_app();
  ExpectUnreadLines(VPreferences::kNormalisationFile, cut);
  prompts()
      .expect_dialog(VDlgNormalisationProperties::kTemplateId)
      .drive([](DialogDriver& dialog) {
        const plat::Handle list = dialog.control(VDlgNormalisationProperties::kListControl);
        EXPECT_EQ(prefs_dialogs::RowCount(list), 2);
      })
      .answer(plat::dlg::kIdCancel);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdNormalisationInfo));
}

// A range cut short before its limits and a parameter whose caption follows blanks instead of a
// tab: each list's dialog names its file's line first, and the rewrite after the dialog keeps it.
TEST_F(DataBarPreferenceListsTest, DamagedRangesAndParametersAreNamedAndKeptInTheFile) {
  const std::string knee = "KneeAngles;;-15.00;;70.00;;deg;;Flexion;;Flex/Ext;;Knee;;\r\n";
  const std::string hip = "HipAngles;;-20.00;;5";
  const std::string step = "Step Time   Step time";
  WriteProgramFile(VPreferences::kVariableRangesFile, knee + hip + "\r\n");
  WriteProgramFile(VPreferences::kParameterFile, "Cadence\tCadence\r\n" + step + "\r\n");
  start_app();

  ExpectUnreadLines(VPreferences::kVariableRangesFile, hip);
  prompts().expect_dialog(VDlgVariableRange::kTemplateId).drive([](DialogDriver& dialog) {
    EXPECT_EQ(prefs_dialogs::RowCount(dialog.control(VDlgVariableRange::kListControl)), 1);
    EXPECT_TRUE(dialog.click(VDlgVariableRange::kCloseButton));
  });
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdVariableRanges));
  EXPECT_EQ(read_file(ProgramFile(VPreferences::kVariableRangesFile)), knee + hip + "\r\n");

  ExpectUnreadLines(VPreferences::kParameterFile, step);
  prompts()
      .expect_dialog(VDlgParamSetup::kTemplateId)
      .drive([](DialogDriver& dialog) {
        EXPECT_EQ(dialog.item_count(VDlgParamSetup::kSelectedList), 1);
        ASSERT_TRUE(dialog.select(VDlgParamSetup::kAvailableList, 10));
        EXPECT_TRUE(dialog.click(VDlgParamSetup::kAddButton));
      })
      .answer(plat::dlg::kIdOk);
  ASSERT_TRUE(choose(VPreferencesEdit::kCmdDefaultParameters));
  EXPECT_EQ(read_file(ProgramFile(VPreferences::kParameterFile)),
            "Cadence\tCadence\r\nWalking Speed\tWalking Speed\r\n" + step + "\r\n");
}

// The template rules with a rule written with blanks before its number and a note: Template
// Setup names both lines as it opens, lists the rule it can read, and OK after a rule is added
// keeps both lines in the file, after the rules.
TEST_F(DataBarPreferenceListsTest, LinesOfTheTemplateRulesThatAreNoRulesAreNamedAndKept) {
  const std::string file = program_folder() + "/" + VDlgTemplateSetup::kSetupFile;
  write_file(file, "1 /t/one.tpl\n  3 /t/three.tpl\nTemplates of the gait lab\n");
  start_app();
  ExpectUnreadLines(VDlgTemplateSetup::kSetupFile, "  3 /t/three.tpl\nTemplates of the gait lab");
  prompts()
      .expect_dialog(VDlgTemplateSetup::kTemplateId)
      .drive([](DialogDriver& dialog) {
        const plat::Handle list = dialog.control(resources::ids::kTemplateSetupList);
        EXPECT_EQ(prefs_dialogs::RowCount(list), 1);
        EXPECT_TRUE(dialog.click(resources::ids::kTemplateSetupAdd));
      })
      .answer(plat::dlg::kIdOk);
  ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdTemplateSetup));
  EXPECT_EQ(read_file(file), "1 /t/one.tpl\n2 \n  3 /t/three.tpl\nTemplates of the gait lab\n");
}

}  // namespace
}  // namespace shell::test
