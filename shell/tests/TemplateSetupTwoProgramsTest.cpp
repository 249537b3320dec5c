// Two programs of one person share the automatic template rules of the program folder: while
// Template Setup is open in one, the other saves its own changes; OK in the first writes only
// what the person changed there, onto the rules as the file has them then, so that the other
// program's rules stay.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "prefs/templates/VDlgTemplateSetup.h"
#include "resources/ReportExportResources.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/tests/ShellTest.h"

namespace shell::test {
namespace {

namespace ids = resources::ids;
using plat::dlg::DialogDriver;
using Rules = std::vector<VDlgTemplateSetup::SRule>;

class TemplateSetupTwoProgramsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    start_app();
  }
  std::string RulesFile() const { return program_folder() + "/" + VDlgTemplateSetup::kSetupFile; }
  // A template file the person can pick.
  std::string Template(const std::string& name) {
    const std::string path = program_folder() + "/" + name;
    write_file(path, "");
    return path;
  }

  // Runs a step in the person's other program: another process that started with this one's
  // state and ends once the step is done. False when it failed.
  static bool InOtherProgram(const std::function<void()>& step) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
      step();
      ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // What the other program's Template Setup writes on OK after the change: its rules as it read
  // them, changed.
  static bool OtherProgramSaves(const std::function<void(Rules&)>& change) {
    return InOtherProgram([change] {
      Rules rules = VDlgTemplateSetup::ReadRules();
      change(rules);
      if (!VDlgTemplateSetup::WriteRules(rules)) ::_exit(1);
    });
  }
};

// The other program adds a rule for four trials and gives the rule for three another template
// while this one's dialog is open; here the person picks a template for the first rule, removes
// the second one's and adds a rule. Both programs' changes are in the file.
TEST_F(TemplateSetupTwoProgramsTest, OkKeepsTheRulesTheOtherProgramSavedMeanwhile) {
  write_file(RulesFile(), "1 /t/one.tpl\n2 /t/two.tpl\n3 /t/three.tpl\n");
  const std::string uno = Template("uno.tpl");
  prompts()
      .expect_dialog(VDlgTemplateSetup::kTemplateId)
      .drive([&](DialogDriver& dialog) {
        EXPECT_EQ(dialog.item_count(ids::kTemplateSetupList), 3);
        ASSERT_TRUE(OtherProgramSaves([](Rules& rules) {
          rules[2].path = "/t/three b.tpl";
          rules.push_back({"4", "/t/four.tpl"});
        }));
        EXPECT_TRUE(dialog.double_click_item(ids::kTemplateSetupList, 0));
        EXPECT_TRUE(dialog.select_text(ids::kTemplateSetupList, "2"));
        EXPECT_TRUE(dialog.click(ids::kTemplateSetupRemove));
        EXPECT_TRUE(dialog.click(ids::kTemplateSetupAdd));
      })
      .answer(plat::dlg::kIdOk);
  prompts().expect_file_open().pick_file(uno);
  ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdTemplateSetup));
  EXPECT_EQ(read_file(RulesFile()), "1 " + uno + "\n2 \n3 /t/three b.tpl\n4 /t/four.tpl\n4 \n");
  EXPECT_EQ(VDlgTemplateSetup::GetTemplateForCount(4), "/t/four.tpl");
}

// Both programs change rules while this one's dialog is open: the rule both changed takes this
// program's template (the later OK); a rule the other program changed keeps the other's; a rule
// of a number twice over is found again as the same one of the two. A file that is gone by OK
// gets the rows as the dialog shows them.
TEST_F(TemplateSetupTwoProgramsTest, EachChangedRuleIsFoundInTheFileAsItIsAtOk) {
  const std::string mine = Template("mine.tpl");
  struct Case {
    const char* what;
    std::string before;                  // the file as the dialog opens
    std::function<void(Rules&)> others;  // the other program's change meanwhile; none: the file
                                         // is removed
    int32_t row;                         // the row the person picks a template for
    std::string after;
  };
  const Case cases[] = {
      {"both change the rule for two", "1 /t/one.tpl\n2 /t/two.tpl\n",
       [](Rules& rules) { rules[1].path = "/t/theirs.tpl"; }, 1, "1 /t/one.tpl\n2 " + mine + "\n"},
      {"the second of two equal rules", "2 /t/two.tpl\n2 /t/two.tpl\n",
       [](Rules& rules) {
         rules.insert(rules.begin(), {"1", "/t/one.tpl"});
       },
       1, "1 /t/one.tpl\n2 /t/two.tpl\n2 " + mine + "\n"},
      {"the other program's rule first in the file", "2 /t/two.tpl\n",
       [](Rules& rules) {
         rules.insert(rules.begin(), {"5", "/t/five.tpl"});
       },
       0, "5 /t/five.tpl\n2 " + mine + "\n"},
      {"the file gone", "1 /t/one.tpl\n2 /t/two.tpl\n", nullptr, 0,
       "1 " + mine + "\n2 /t/two.tpl\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(RulesFile(), c.before);
    prompts()
        .expect_dialog(VDlgTemplateSetup::kTemplateId)
        .drive([&](DialogDriver& dialog) {
          if (c.others) {
            ASSERT_TRUE(OtherProgramSaves(c.others));
          } else {
            ASSERT_TRUE(InOtherProgram([this] { ::unlink(RulesFile().c_str()); }));
          }
          EXPECT_TRUE(dialog.double_click_item(ids::kTemplateSetupList, c.row));
        })
        .answer(plat::dlg::kIdOk);
    prompts().expect_file_open().pick_file(mine);
    ASSERT_TRUE(choose(VValdrinAuthorApp::kCmdTemplateSetup));
    EXPECT_EQ(read_file(RulesFile()), c.after);
  }
}

}  // namespace
}  // namespace shell::test
