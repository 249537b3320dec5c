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
        // The macro name is an authoring item: its edit stays empty.
        EXPECT_EQ(sheet.text(1049), "");
        // Neither button asks for a file.
        EXPECT_TRUE(sheet.click(VPropertyPage::kLoadButton));
        EXPECT_TRUE(sheet.click(VPropertyPage::kSaveButton));
        EXPECT_TRUE(sheet.is_open());
        ASSERT_TRUE(sheet.select(plat::dlg::PropertySheet::kTabId, 1));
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
