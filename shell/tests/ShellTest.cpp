/*
 * Gives each shell test a temporary place to run in and drives the authoring program there one
 * step at a time. SetUp makes the folders and the virtual clock, start_app() creates the program,
 * and choose() and import_trial() work its menus through input(). Answers to dialogs and message
 * boxes are queued on prompts() before the step that raises them. The current folder and the
 * preferences belong to the whole process, so TearDown puts them back for the next test.
 */
#include "shell/tests/ShellTest.h"

#include <fstream>

#include "platform/dlg/DialogDriver.h"
#include "platform/fw/FrameWnd.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageFile.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/testing/EndProgram.h"
#include "shell/testing/ImportThroughMenu.h"
#include "shell/testing/MenuChoice.h"

namespace shell::test {

void ShellTest::SetUp() {
  // The base comes first because clock() and home() are used right after it.
  plat::testkit::Fixture::SetUp();
  time_ = std::make_unique<plat::ui::VirtualTime>(clock());
  saved_folder_ = std::filesystem::current_path();
  program_folder_ = home().path() + "/program";
  start_folder_ = home().path() + "/start";
  std::filesystem::create_directories(program_folder_);
  std::filesystem::create_directories(start_folder_);
  std::filesystem::current_path(start_folder_);
  VPreferences::SetProgramFolder(program_folder_);
}

// The program ends first, while its folders, preferences and virtual time still stand. The current
// folder is moved back before the base fixture is torn down, as it lies inside the temporary home.
void ShellTest::TearDown() {
  if (app_) stop_app();
  plat::ui::pump_pending();
  VPreferences::DeleteInstance();
  VPreferences::SetProgramFolder(std::string());
  std::filesystem::current_path(saved_folder_);
  time_.reset();
  plat::testkit::Fixture::TearDown();
}

VValdrinAuthorApp& ShellTest::start_app() {
  app_ = std::make_unique<VValdrinAuthorApp>();
  app_->SetStartupTrace(&trace_);
  EXPECT_TRUE(app_->init_instance());
  return *app_;
}

bool ShellTest::choose(uint32_t command, std::source_location where) {
  const bool chosen = testing::ChooseFromMenuBar(input(), prompts(), app_->GetMainFrame()->handle(),
                                                 command, where);
  // Handles what the command only posted, so a caller sees its results on return.
  plat::ui::pump_pending();
  return chosen;
}

VTreeNode* ShellTest::import_trial(const std::string& path, std::source_location where) {
  return testing::ImportTrialThroughMenu(input(), prompts(), app_->GetMainFrame()->handle(), path,
                                         where);
}

plat::testkit::DesktopInput& ShellTest::input() {
  if (!input_) {
    // The filter looks at app_ for each message, so the same input object serves a program started
    // later and passes messages on when none runs.
    input_ = std::make_unique<plat::testkit::DesktopInput>(
        clock(), [this](plat::ui::Message& m) { return app_ && app_->pre_translate_message(m); });
  }
  return *input_;
}

void ShellTest::stop_app() { shell::testing::EndProgram(app_); }

void ShellTest::write_report(const std::string& folder) {
  const std::filesystem::path current = std::filesystem::current_path();
  const bool running = app_ != nullptr;
  if (!running) start_app();
  {
    // The inner block destroys the report before a program started just for it is stopped.
    VValdrinViewerDoc report;
    EXPECT_TRUE(report.OnSaveDocument(folder));
  }
  if (!running) stop_app();
  std::filesystem::current_path(current);
}

void ShellTest::expect_folder_dialog(const std::string& folder, const std::string& caption,
                                     bool type_name) {
  const std::filesystem::path path(folder);
  // With type_name, "/reports/Walk" opens the dialog in "/reports" and "Walk" is typed; without it
  // the dialog opens in "/reports/Walk" itself.
  VPreferences::Instance().report_root_directory = type_name ? path.parent_path().string() : folder;
  const std::string name = path.filename().string();
  prompts()
      .expect_dialog(VDlgDirectory::kTemplateId)
      .with_caption(caption)
      .drive([type_name, name](plat::dlg::DialogDriver& dialog) {
        if (type_name) {
          EXPECT_TRUE(dialog.set_text(VDlgDirectory::kNewFolderControl, name));
        }
      })
      .answer(plat::dlg::kIdOk);
  // Whether the question comes is decided now, so the folder must not be made or removed between
  // this call and the command.
  if (!std::filesystem::exists(path)) {
    prompts()
        .expect_message_box(resources::ids::kShellCreateFolderQuestion)
        .answer(plat::prompt::kAnswerYes);
  }
}

void ShellTest::write_bitmap(const std::string& path, int32_t width, int32_t height) {
  auto bitmap = plat::gfx::Bitmap::create_filled({width, height}, 0xFFFFFF);
  const std::vector<uint8_t> bytes = plat::gfx::encode_bmp(*bitmap);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace shell::test
