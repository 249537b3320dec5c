// The common dialogs ask the answer provider and keep what the person chose.

#include <gtest/gtest.h>

#include "platform/dlg/CommonDialogs.h"
#include "platform/dlg/Dialog.h"
#include "platform/testkit/Fixture.h"

namespace plat::dlg {
namespace {

using CommonDialogsTest = testkit::Fixture;

TEST_F(CommonDialogsTest, FileColourFontAndFolderChoicesAreKept) {
  prompts().expect_file_save().pick_file(home().path() + "/gait.vrf");
  prompts().expect_color().pick_color(0x00336699);
  prompts().expect_font().pick_font({"Arial", -13, 100, 700});
  prompts().expect_folder().cancel();
  FileDialog save(false, "vrf", "", prompt::kFileOverwritePrompt, "Reports (*.vrf)|*.vrf||");
  EXPECT_EQ(save.do_modal(), kIdOk);
  EXPECT_EQ(save.file_name(), "gait.vrf");
  EXPECT_EQ(save.extension(), "vrf");
  ColorDialog colour(0x00FFFFFF);
  EXPECT_EQ(colour.do_modal(), kIdOk);
  EXPECT_EQ(colour.color(), 0x00336699u);
  FontDialog font;
  EXPECT_EQ(font.do_modal(), kIdOk);
  EXPECT_EQ(font.font().weight, 700);
  FolderDialog folder("Where are the trials?");
  EXPECT_EQ(folder.do_modal(), kIdCancel);
  EXPECT_TRUE(folder.folder().empty());
}

TEST_F(CommonDialogsTest, FindReplaceTellsTheOwnerEachPressUntilClosed) {
  prompts()
      .expect_dialog(FindReplaceDialog::kReplaceTemplate)
      .set_field("find", "heel")
      .set_field("replace", "toe")
      .set_field("match_case", "1")
      .answer(FindReplaceDialog::kReplaceAllId);
  prompts().expect_dialog(FindReplaceDialog::kReplaceTemplate).answer(kIdOk);
  prompts().expect_dialog(FindReplaceDialog::kReplaceTemplate).set_field("find", "").answer(kIdOk);
  FindReplaceDialog dialog(false, kNullHandle);
  EXPECT_TRUE(dialog.ask());
  EXPECT_EQ(dialog.record().flags & (fr::kReplaceAll | fr::kMatchCase | fr::kDown),
            fr::kReplaceAll | fr::kMatchCase | fr::kDown);
  EXPECT_EQ(dialog.record().replace_with, "toe");
  EXPECT_TRUE(dialog.ask());
  EXPECT_TRUE(dialog.record().flags & fr::kFindNext) << "the fields keep what was typed before";
  EXPECT_EQ(dialog.record().find_what, "heel");
  EXPECT_FALSE(dialog.ask()) << "nothing to find: Find Next cannot be pressed, the dialog goes";
  EXPECT_TRUE(dialog.record().flags & fr::kDialogTerm);
  EXPECT_FALSE(dialog.ask());
}

}  // namespace
}  // namespace plat::dlg
