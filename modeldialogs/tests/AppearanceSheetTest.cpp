// A display set's appearance sheet: the "Sticks" page shows and reads back the stick settings
// (millimetres and per cents), refuses a length outside 50 to 150, and Cancel changes nothing;
// the "Segments" page offers the mesh files and keeps the chosen one as the current segment
// mesh name, which the "Segment Type" dialog offers too; the sheet opens on the page last shown and
// has no Apply button.

#include <gtest/gtest.h>

#include <string>

#include "modeldialogs/VDlgAppearenceSegment.h"
#include "modeldialogs/VDlgPropertiesSegment.h"
#include "modeldialogs/VModelDialogs.h"
#include "platform/dlg/DataExchange.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/dlg/PropertySheet.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/Window.h"
#include "prefstore/VPreferences.h"
#include "resources/ProgramResources.h"
#include "subjectmodel/VSubjectModelServices.h"
#include "views/VDlgAppearenceDisplaySet.h"
#include "views/VPropertySheet.h"

namespace {

using plat::dlg::DialogDriver;
using plat::dlg::PropertySheet;
using Sticks = VDlgAppearenceDisplaySet;

// Runs the sheet through VSubjectModelServices, the way the program reaches it, so the installed
// opener is exercised along with the pages.
class AppearanceSheetTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    resources::install_program_resources();
    InstallModelDialogs();
    // The last page, the current mesh name and the mesh directory outlive a test, so each test
    // resets them; page 0 is "Sticks".
    VPropertySheet::SetLastPage(0);
    CurrentSegmentMeshName().clear();
    VPreferences::Instance().mesh_directory.clear();
  }

  // Lengths are in metres and the other sizes are fractions: 0.004 shows as 4 millimetres, 0.3 as
  // 30 and 0.8 as 80 per cent. Segment shape 1 is the diamond.
  static SDisplaySetAppearance Settings() {
    SDisplaySetAppearance settings;
    settings.title = "Walk 1";
    settings.stick_shape = 0;
    settings.stick_mode = 0;
    settings.absolute = 0.004;
    settings.relative = 0.3;
    settings.fraction = 0.8;
    settings.segment_shape = 1;
    return settings;
  }
};

TEST_F(AppearanceSheetTest, SticksPageShowsTheSettingsAndOkReadsThemBack) {
  SDisplaySetAppearance settings = Settings();
  // The script is queued first and runs inside EditDisplaySetAppearance() below, which does not
  // return until the sheet closes.
  prompts().expect_dialog(0).drive([](DialogDriver& d) {
    EXPECT_EQ(plat::ui::window_text(d.dialog_window()), "Walk 1");
    EXPECT_FALSE(d.exists(PropertySheet::kApplyId)) << "the sheet has no Apply button";
    EXPECT_EQ(d.text(Sticks::kLengthEdit), "80");
    EXPECT_EQ(d.text(Sticks::kMillimetreWidthEdit), "4");
    EXPECT_EQ(d.text(Sticks::kPercentWidthEdit), "30");
    EXPECT_EQ(d.check_state(Sticks::kCylinders), 1);
    EXPECT_EQ(d.check_state(Sticks::kConstantWidth), 1);
    EXPECT_TRUE(d.is_enabled(Sticks::kMillimetreWidthEdit));
    EXPECT_FALSE(d.is_enabled(Sticks::kPercentWidthEdit));
    // Proportional width enables only the per-cent edit.
    ASSERT_TRUE(d.set_check(Sticks::kProportionalWidth, true));
    EXPECT_FALSE(d.is_enabled(Sticks::kMillimetreWidthEdit));
    EXPECT_TRUE(d.is_enabled(Sticks::kPercentWidthEdit));
    ASSERT_TRUE(d.set_text(Sticks::kPercentWidthEdit, "45"));
    ASSERT_TRUE(d.set_check(Sticks::kLines, true));
    ASSERT_TRUE(d.set_text(Sticks::kLengthEdit, "120"));
    d.click(plat::dlg::kIdOk);
  });
  ASSERT_TRUE(VSubjectModelServices::Get().EditDisplaySetAppearance(settings));
  // The choices come back as numbers: lines are shape 2 and proportional width is mode 1. The
  // typed 45 and 120 per cent return as 0.45 and 1.2.
  EXPECT_EQ(settings.stick_shape, 2);
  EXPECT_EQ(settings.stick_mode, 1);
  EXPECT_DOUBLE_EQ(settings.relative, 0.45);
  EXPECT_DOUBLE_EQ(settings.absolute, 0.004) << "the millimetres shown are read back as such";
  EXPECT_DOUBLE_EQ(settings.fraction, 1.2);
  EXPECT_EQ(settings.segment_shape, 1) << "a page never shown keeps its values";
}

TEST_F(AppearanceSheetTest, LengthOutsideItsRangeKeepsThePageOpenAndCancelChangesNothing) {
  // One step beyond each end of the permitted 50 to 150.
  for (const char* length : {"49", "151"}) {
    SDisplaySetAppearance settings = Settings();
    prompts().expect_dialog(0).drive([length](DialogDriver& d) {
      // A valid width goes in beside the bad length, so the later check of the absolute width
      // would notice a page that passed on some fields although another was refused.
      ASSERT_TRUE(d.set_text(Sticks::kMillimetreWidthEdit, "9"));
      ASSERT_TRUE(d.set_text(Sticks::kLengthEdit, length));
      d.click(plat::dlg::kIdOk);
      // The refused OK leaves the modal sheet running, and Cancel is what ends it.
      EXPECT_TRUE(d.is_open()) << length;
      d.click(plat::dlg::kIdCancel);
    });
    // The box appears during the script's click on OK, so it too must be queued before the sheet
    // is run.
    prompts().expect_message_box(plat::dlg::kIdParseIntRange);
    EXPECT_FALSE(VSubjectModelServices::Get().EditDisplaySetAppearance(settings));
    EXPECT_DOUBLE_EQ(settings.absolute, 0.004);
    EXPECT_DOUBLE_EQ(settings.fraction, 0.8);
  }
}

TEST_F(AppearanceSheetTest, SegmentsPageKeepsTheMeshAndTheSheetReopensOnTheLastPage) {
  // Of these three files two are meshes; the capital in Bones.obj tests that names are offered and
  // matched in lower case.
  home().write_file("meshes/Bones.obj", "");
  home().write_file("meshes/arm.obj", "");
  home().write_file("meshes/notes.txt", "");
  VPreferences::Instance().mesh_directory = home().file("meshes");
  SDisplaySetAppearance settings = Settings();
  settings.mesh_file = "bones.obj";
  prompts().expect_dialog(0).drive([](DialogDriver& d) {
    ASSERT_TRUE(d.select(PropertySheet::kTabId, 1));
    const int32_t files = VDlgAppearenceSegment::kMeshFileControl;
    EXPECT_EQ(d.item_count(files), 2);
    EXPECT_EQ(d.text(files), "bones.obj") << "the set's mesh file is chosen, in lower case";
    // Button 1030 is the diamond, matching segment shape 1; the file list stays disabled until
    // 1029, the mesh, is checked.
    EXPECT_EQ(d.check_state(1030), 1);
    EXPECT_FALSE(d.is_enabled(files));
    ASSERT_TRUE(d.set_check(1029, true));
    EXPECT_TRUE(d.is_enabled(files));
    ASSERT_TRUE(d.select_text(files, "arm.obj"));
    d.click(plat::dlg::kIdOk);
  });
  ASSERT_TRUE(VSubjectModelServices::Get().EditDisplaySetAppearance(settings));
  // Shape 3 is the mesh. Its file goes both to the set and to the shared current name.
  EXPECT_EQ(settings.segment_shape, 3);
  EXPECT_EQ(settings.mesh_file, "arm.obj");
  EXPECT_EQ(CurrentSegmentMeshName(), "arm.obj");
  EXPECT_EQ(VPropertySheet::LastPage(), 1);
  // The next sheet starts on "Segments" again, showing the mesh last chosen.
  settings.mesh_file.clear();
  prompts().expect_dialog(0).drive([](DialogDriver& d) {
    EXPECT_EQ(d.selection(PropertySheet::kTabId), 1);
    // The set's own mesh name was cleared, so this text can only come from the current segment
    // mesh name kept by the first sheet.
    EXPECT_EQ(d.text(VDlgAppearenceSegment::kMeshFileControl), "arm.obj");
    // Leaving on another page than the one it opened on lets the last check tell a remembered page
    // from an unchanged one.
    ASSERT_TRUE(d.select(PropertySheet::kTabId, 0));
    d.click(plat::dlg::kIdCancel);
  });
  EXPECT_FALSE(VSubjectModelServices::Get().EditDisplaySetAppearance(settings));
  EXPECT_EQ(VPropertySheet::LastPage(), 0) << "Cancel too remembers the page";
}

TEST_F(AppearanceSheetTest, SegmentTypeDialogOffersTheCurrentSegmentMesh) {
  home().write_file("meshes/bones.obj", "");
  home().write_file("meshes/arm.obj", "");
  VPreferences::Instance().mesh_directory = home().file("meshes");
  // Sorted by name, arm.obj comes first, so finding bones.obj chosen shows that the current name
  // was used and not simply the first entry.
  CurrentSegmentMeshName() = "bones.obj";
  VDlgPropertiesSegment dialog;
  dialog.kind = VDlgPropertiesSegment::kMeshKind;
  prompts()
      .expect_dialog(VDlgPropertiesSegment::kTemplateId)
      .drive([](DialogDriver& d) {
        EXPECT_EQ(d.text(VDlgPropertiesSegment::kMeshFileControl), "bones.obj");
      })
      .answer(plat::dlg::kIdCancel);
  EXPECT_EQ(dialog.do_modal(), plat::dlg::kIdCancel);
}

}  // namespace
