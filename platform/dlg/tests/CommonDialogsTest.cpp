// The common dialogs ask the answer provider and keep what the person chose.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dlg/CommonDialogs.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/res/ResourceModule.h"
#include "platform/testkit/Fixture.h"

namespace plat::dlg {
namespace {

using CommonDialogsTest = testkit::Fixture;

// The answers are set up before the dialogs open. The save dialog is given a full path and must
// split it into name and extension, and the cancelled folder dialog must leave its folder empty.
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

// The find and replace dialogs come from the program's resources (installed for every test).
class FindReplaceTest : public testkit::Fixture {
 protected:
  using D = FindReplaceDialog;
  static std::string id(int32_t control) { return std::to_string(control); }
};

// One dialog object is asked four times, and three answers are set up. The third press ends the
// dialog, so the fourth ask must return false without needing an answer.
TEST_F(FindReplaceTest, ReplaceTellsTheOwnerEachPressUntilClosed) {
  prompts()
      .expect_dialog(D::kReplaceTemplate)
      .set_field(id(D::kFindWhatId), "heel")
      .set_field(id(D::kReplaceWithId), "toe")
      .set_field(id(D::kMatchCaseId), "1")
      .answer(D::kReplaceAllId);
  // Filled by the driver while the second ask() runs, so it is checked only after that call.
  std::string shown;
  prompts()
      .expect_dialog(D::kReplaceTemplate)
      .drive([&](DialogDriver& d) { shown = d.text(D::kFindWhatId); })
      .answer(kIdOk);
  prompts().expect_dialog(D::kReplaceTemplate).set_field(id(D::kFindWhatId), "").answer(kIdOk);
  FindReplaceDialog dialog(false, kNullHandle);
  EXPECT_TRUE(dialog.ask());
  // The mask leaves other flags out of the comparison. Down is expected although no field sets it
  // here.
  EXPECT_EQ(dialog.record().flags & (fr::kReplaceAll | fr::kMatchCase | fr::kDown),
            fr::kReplaceAll | fr::kMatchCase | fr::kDown);
  EXPECT_EQ(dialog.record().replace_with, "toe");
  EXPECT_TRUE(dialog.ask());
  EXPECT_EQ(shown, "heel") << "the controls show what was typed before";
  EXPECT_TRUE(dialog.record().flags & fr::kFindNext);
  EXPECT_EQ(dialog.record().find_what, "heel");
  EXPECT_FALSE(dialog.ask()) << "nothing to find: Find Next cannot be pressed, the dialog goes";
  EXPECT_TRUE(dialog.record().flags & fr::kDialogTerm);
  EXPECT_FALSE(dialog.ask());
}

// The dialog opens with the last text selected: what a person types replaces it.
TEST_F(FindReplaceTest, TypingReplacesTheTextTheDialogOpensWith) {
  FindReplace initial;
  initial.find_what = "toe";
  std::string shown;
  prompts()
      .expect_dialog(D::kFindTemplate)
      .drive([&](DialogDriver& d) {
        // No control is named, so the text goes where the focus is when the dialog opens. Had
        // "toe" not been selected, the result would hold both words.
        d.type("heel");
        shown = d.text(D::kFindWhatId);
      })
      .answer(kIdOk);
  FindReplaceDialog dialog(true, kNullHandle, initial);
  EXPECT_TRUE(dialog.ask());
  EXPECT_EQ(shown, "heel");
  EXPECT_EQ(dialog.record().find_what, "heel");
}

TEST_F(FindReplaceTest, FindTakesTheDirectionAndCancelCloses) {
  FindReplace initial;
  initial.find_what = "toe";
  initial.flags = fr::kDown | fr::kWholeWord;
  std::vector<int32_t> checks;
  prompts()
      .expect_dialog(D::kFindTemplate)
      .drive([&](DialogDriver& d) {
        // Read before Up is checked, so these show how the initial flags set the controls: whole
        // word and Down on, match case and Up off.
        checks = {d.check_state(D::kWholeWordId), d.check_state(D::kMatchCaseId),
                  d.check_state(D::kUpId), d.check_state(D::kDownId)};
        EXPECT_TRUE(d.set_check(D::kUpId, true));
      })
      .answer(kIdOk);
  prompts().expect_dialog(D::kFindTemplate).cancel();
  FindReplaceDialog dialog(true, kNullHandle, initial);
  EXPECT_TRUE(dialog.ask());
  EXPECT_EQ(checks, (std::vector<int32_t>{1, 0, 0, 1}));
  // Down is part of the mask so that its absence is tested: choosing Up must clear the flag the
  // dialog began with, while whole word stays.
  EXPECT_EQ(dialog.record().flags & (fr::kDown | fr::kWholeWord | fr::kFindNext),
            fr::kWholeWord | fr::kFindNext);
  EXPECT_FALSE(dialog.ask());
  EXPECT_EQ(dialog.record().find_what, "toe") << "Cancel keeps what the dialog held";
}

// An empty resource module stands in for the program's own within this scope, so the find template
// cannot be found even though an answer is waiting.
TEST_F(CommonDialogsTest, AFindDialogWithoutTemplateIsAFaultNotACancel) {
  res::ResourceModule empty("empty");
  res::ScopedResourceModule scope(empty);
  prompts().expect_dialog(FindReplaceDialog::kFindTemplate).answer(kIdOk);
  FindReplaceDialog dialog(true, kNullHandle);
  // Starts as true so that the false checked at the end can only come from ask().
  bool open = true;
  // The failure reported inside ask() is expected here and must contain this text. The nonfatal
  // form of the macro may use local variables, which the fatal form cannot.
  EXPECT_NONFATAL_FAILURE(open = dialog.ask(), "has no template");
  EXPECT_FALSE(open);
}

}  // namespace
}  // namespace plat::dlg
