// The control's file and folder pickers store what the person chose, and nothing on Cancel.
#include <gtest/gtest.h>

#include <string>

#include "platform/prompt/Prompt.h"
#include "tessark/TessarkPickers.h"
#include "tessark/tests/TessarkFixture.h"

namespace {

// Each test scripts the person's answer before it calls a picker, then checks the returned flag
// and the path, which the picker changes in place.
class TessarkPickers : public TessarkFixture {};

TEST_F(TessarkPickers, OpenAndSave_StoreTheChosenPath) {
  const std::string existing = Write("db/Gait.tnf", "");
  std::string path = home().file("db") + "/";
  prompts().expect_file_open().with_flags(plat::prompt::kFileMustExist).pick_file(existing);
  EXPECT_TRUE(tessark::OpenFilePicker(path, "Open Database", 0));
  EXPECT_EQ(path, existing);

  // The path still holds the file picked above, so a picker that cleared or replaced it on Cancel
  // would be noticed.
  prompts().expect_file_save().with_flags(plat::prompt::kFileOverwritePrompt).cancel();
  EXPECT_FALSE(tessark::SaveFilePicker(path, "Save", "tnf", 0));
  EXPECT_EQ(path, existing) << "Cancel keeps the path";
}

TEST_F(TessarkPickers, Folder_StoresTheChosenFolder) {
  std::string path = home().path();
  const std::string target = home().file("db");
  // Writing a file below the folder creates the folder that is picked next.
  Write("db/x", "");
  prompts().expect_folder().pick_folder(target);
  EXPECT_TRUE(tessark::FolderPicker(path, "Choose the archive folder"));
  EXPECT_EQ(path, target);
  prompts().expect_folder().cancel();
  EXPECT_FALSE(tessark::FolderPicker(path, "Choose the archive folder"));
  EXPECT_EQ(path, target);
}

}  // namespace
