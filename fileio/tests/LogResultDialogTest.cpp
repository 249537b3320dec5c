// The log viewer: it shows the log with its lines, and "Save" keeps the log in a file the person
// chooses, replacing a file that is there only after the person agrees.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fileio/VDlgLogResult.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/testkit/Fixture.h"
#include "resources/OfficeExportResources.h"

namespace {

namespace ids = resources::ids;
using LogResultDialogTest = plat::testkit::Fixture;

std::string ReadLog(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(LogResultDialogTest, ShowsTheLogAndSavesItWhereThePersonSays) {
  const std::string log = "Walk 1: applied\nWalk 2: no placeholder\n";
  const std::string path = home().file("apply.log");
  VDlgLogResult dialog(log, home().path(), "apply.log");
  prompts().expect_dialog(ids::kDialogLogResult).drive([](plat::dlg::DialogDriver& d) {
    EXPECT_EQ(d.text(ids::kLogText), "Walk 1: applied\r\nWalk 2: no placeholder\r\n");
    d.click(ids::kLogSave);
    d.click(plat::dlg::kIdOk);
  });
  prompts()
      .expect_file_save()
      .with_filter("Log Files (*.log)|*.log||")
      .with_flags(plat::prompt::kFileOverwritePrompt)
      .pick_file(path);
  EXPECT_EQ(dialog.do_modal(), plat::dlg::kIdOk);
  EXPECT_EQ(ReadLog(path), log);
  EXPECT_EQ(dialog.GetFileName(), path);

  // Over the file there: kept when the person says No, replaced after Yes.
  VDlgLogResult again("Walk 3: applied\n", home().path(), "apply.log");
  prompts().expect_file_save().pick_file(path);
  prompts().expect_message_box().with_text(path).answer(plat::prompt::kAnswerNo);
  EXPECT_FALSE(again.Save());
  EXPECT_EQ(ReadLog(path), log);
  prompts().expect_file_save().pick_file(path);
  prompts().expect_message_box().with_text(path).answer(plat::prompt::kAnswerYes);
  EXPECT_TRUE(again.Save());
  EXPECT_EQ(ReadLog(path), "Walk 3: applied\n");
}

}  // namespace
