// The folder dialog as Open Report shows it in the authoring program, worked from the keyboard:
// a path typed into the path line moves the tree there and is what OK takes, and letters typed
// in the tree pick the next shown folder whose name starts with them.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ctl/TreeView.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/ShellTest.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;

class FolderDialogKeysTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    patients_ = home().path() + "/Reports/Patients";
    for (const char* name : {"Anna/Session 1", "Anna/Session 2", "Bert", "Berta", "Carl"})
      fs::create_directories(patients_ + "/" + name);
  }

  // The label of the folder the tree has selected.
  static std::string selected_label(plat::dlg::DialogDriver& dialog) {
    auto* tree = dynamic_cast<plat::ctl::TreeView*>(
        plat::ctl::Control::from_handle(dialog.control(VDlgDirectory::kTreeControl)));
    if (tree == nullptr || tree->selected() == 0) return {};
    return tree->text(tree->selected());
  }

  // Opens the dialog as Open Report does, lets the person work it, and gives the folder OK took.
  std::string open_report(const std::string& start,
                          const std::function<void(plat::dlg::DialogDriver&)>& person) {
    prompts()
        .expect_dialog(VDlgDirectory::kTemplateId)
        .with_caption("Open Report")
        .drive(person)
        .answer(plat::dlg::kIdOk);
    VDlgDirectory dialog(false, false);
    dialog.m_path = start;
    dialog.m_title = "Open Report";
    dialog.m_path_label = "Report Path:";
    if (dialog.DoModal() != plat::dlg::kIdOk) return "(cancelled)";
    return dialog.m_path;
  }

  std::string patients_;
};

// A lab keeps its reports outside the person's home: the dialog opens on that folder (the tree
// selects it, the path line shows it), Open takes it as it stands, and a name typed for a new
// report makes the report's folder inside it.
TEST_F(FolderDialogKeysTest, AStartFolderOutsideTheHomeIsShownAndTakesATypedName) {
  const fs::path own_home(home().path());
  const std::string lab =
      (own_home.parent_path() / (own_home.filename().string() + "-lab")).string();
  const std::string root = lab + "/reports";
  fs::create_directories(root + "/Earlier");
  struct Removed {
    std::string folder;
    ~Removed() {
      std::error_code error;
      fs::remove_all(folder, error);
    }
  } removed{lab};

  std::string shown;
  std::string selected;
  const std::string opened = open_report(root, [&](plat::dlg::DialogDriver& dialog) {
    shown = dialog.text(VDlgDirectory::kPathControl);
    selected = selected_label(dialog);
  });
  EXPECT_EQ(shown, root);
  EXPECT_EQ(selected, "reports");
  EXPECT_EQ(opened, root);

  start_app();
  VPreferences::Instance().report_root_directory = root;
  prompts()
      .expect_dialog(VDlgDirectory::kTemplateId)
      .with_caption("New Report")
      .drive([&](plat::dlg::DialogDriver& dialog) {
        EXPECT_EQ(dialog.text(VDlgDirectory::kPathControl), root);
        EXPECT_EQ(selected_label(dialog), "reports");
        EXPECT_TRUE(dialog.set_text(VDlgDirectory::kNewFolderControl, "Walk 1"));
        EXPECT_EQ(dialog.text(VDlgDirectory::kPathControl), root + "/Walk 1");
      })
      .answer(plat::dlg::kIdOk);
  prompts()
      .expect_message_box(resources::ids::kShellCreateFolderQuestion)
      .answer(plat::prompt::kAnswerYes);
  ASSERT_TRUE(choose(plat::fw::cmd::kFileNew));
  plat::ui::pump_pending();
  VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetReportFolder(), root + "/Walk 1");
  EXPECT_TRUE(fs::is_directory(root + "/Walk 1"));
  stop_app();
}

TEST_F(FolderDialogKeysTest, ATypedPathMovesTheTreeThereAndIsTaken) {
  const std::string session = patients_ + "/Anna/Session 2";
  std::string followed;
  const std::string chosen = open_report(home().path(), [&](plat::dlg::DialogDriver& dialog) {
    // Tab from the tree reaches the path line with its text chosen, so typing replaces it.
    plat::ui::set_focus(dialog.control(VDlgDirectory::kTreeControl));
    dialog.press_key(plat::ui::vk::kTab);
    dialog.type(session);
    followed = selected_label(dialog);
    // The line keeps what was typed, even where the tree shows it otherwise.
    EXPECT_EQ(dialog.text(VDlgDirectory::kPathControl), session);
  });
  EXPECT_EQ(followed, "Session 2");
  EXPECT_EQ(chosen, session);
}

// A name typed in place of the path is taken in the folder the dialog opened on (the reports'
// root), not in the program's own folder where the process stands.
TEST_F(FolderDialogKeysTest, ARelativePathTypedIsTakenInTheStartFolder) {
  std::error_code error;
  const fs::path before = fs::current_path(error);
  const std::string elsewhere = home().path() + "/program";
  fs::create_directories(elsewhere);
  fs::current_path(elsewhere, error);
  fs::create_directories(patients_ + "/P1");
  const std::string chosen = open_report(patients_, [&](plat::dlg::DialogDriver& dialog) {
    plat::ui::set_focus(dialog.control(VDlgDirectory::kTreeControl));
    dialog.press_key(plat::ui::vk::kTab);
    dialog.type("P1");
  });
  fs::current_path(before, error);
  EXPECT_EQ(chosen, patients_ + "/P1");
  EXPECT_FALSE(fs::exists(elsewhere + "/P1"));
}

TEST_F(FolderDialogKeysTest, LettersTypedInTheTreePickTheFolderTheyStart) {
  struct Case {
    std::string typed;
    std::string picked;
  };
  const Case cases[] = {
      {"b", "Bert"},
      {"bb", "Berta"},
      {"BERTA", "Berta"},
      {"c", "Carl"},
  };
  for (const Case& c : cases) {
    std::string picked;
    const std::string chosen = open_report(patients_, [&](plat::dlg::DialogDriver& dialog) {
      plat::ui::set_focus(dialog.control(VDlgDirectory::kTreeControl));
      dialog.type(c.typed);
      picked = selected_label(dialog);
    });
    EXPECT_EQ(picked, c.picked) << c.typed;
    EXPECT_EQ(chosen, patients_ + "/" + c.picked) << c.typed;
  }
}

}  // namespace
}  // namespace shell::test
