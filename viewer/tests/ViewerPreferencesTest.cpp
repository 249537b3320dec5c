// The viewer's preference sheet: the authoring-only items are not there, "Load..." and
// "Save..." do nothing, and what the viewer has is kept on OK.

#include <gtest/gtest.h>

#include <string>

#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/dlg/PropertySheet.h"
#include "prefs/dialogs/VDlgPreference.h"
#include "prefs/dialogs/VPreferencesEdit.h"
#include "prefs/dialogs/VPropertyPage.h"
#include "prefstore/VPreferences.h"
#include "viewer/tests/ViewerTest.h"

namespace viewer::test {
namespace {

using ViewerPreferencesTest = ViewerTest;

TEST_F(ViewerPreferencesTest, TheSheetShowsOnlyTheViewersItemsAndNeitherLoadsNorSaves) {
  VValdrinViewerApp& app = start_viewer();
  ASSERT_EQ(VPreferences::GetRole(), VPreferences::Role::kViewer);
  prompts()
      .expect_dialog(VDlgPreference::kSheetId)
      .drive([](plat::dlg::DialogDriver& sheet) {
        // The authoring program's items are greyed and stay empty (the macro name, the report
        // root folder, saving the text pane), and so are the buttons that load and save a
        // preference file: a click on either asks for no file.
        for (const int32_t id : {1049, 1052, 1209, VPropertyPage::kBrowseButton,
                                 VPropertyPage::kLoadButton, VPropertyPage::kSaveButton}) {
          EXPECT_FALSE(sheet.is_enabled(id)) << id;
        }
        EXPECT_EQ(sheet.text(1049), "");
        EXPECT_EQ(sheet.text(1052), "");
        sheet.click(VPropertyPage::kLoadButton);
        sheet.click(VPropertyPage::kSaveButton);
        EXPECT_TRUE(sheet.is_open());
        // What the viewer has stays open to change.
        ASSERT_TRUE(sheet.select(plat::dlg::PropertySheet::kTabId, 1));
        EXPECT_TRUE(sheet.is_enabled(1064));
        EXPECT_TRUE(sheet.set_text(1064, "31"));
      })
      .answer(plat::dlg::kIdOk);
  ASSERT_TRUE(app.execute_command(VPreferencesEdit::kCmdPreferences));
  EXPECT_EQ(VPreferences::Instance().marker_diameter, 31);
  EXPECT_EQ(VPreferences::Instance().FindItem(1049), nullptr);
  stop_viewer();
  start_viewer();
  EXPECT_EQ(VPreferences::Instance().marker_diameter, 31);
}

}  // namespace
}  // namespace viewer::test
