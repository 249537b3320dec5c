// Reports of the data-management control's nodes: a "REPORT" node's report is opened when it is
// there, else made in the node's folder from the template the rules give for the marked trials
// (or the person's choice), and the marked trials are imported into it; a new report from a
// template fills its placeholders with the session's trials whose data match their rules.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "platform/fw/FrameWnd.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinAuthorApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/ShellTest.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;

// A hierarchy: session 10 holds trials 11, 12 and 13, whose files lie under `folder`; node 20 is
// a report node in the session.
class FakeControl : public IDataManagementControl {
 public:
  std::string folder;
  std::set<int32_t> marked;
  std::vector<int32_t> marked_order;                           // MarkNode calls
  std::map<int32_t, std::map<std::string, std::string>> data;  // trial: field -> value
  int32_t active = 0;

  std::optional<std::string> GetDiscreteDataFromPath(const std::string& node_file,
                                                     const std::string& section,
                                                     const std::string& field) override {
    if (section != "TRIAL_INFO") return std::nullopt;
    for (const auto& [node, fields] : data) {
      if (GetTNFNodePath(node) != node_file) continue;
      const auto found = fields.find(field);
      if (found != fields.end()) return found->second;
    }
    return std::nullopt;
  }
  int32_t GetActiveNode() override { return active; }
  std::string GetTNFNodePath(int32_t node) override { return GetNodePath(node) + ".tnf"; }
  int32_t FindNextMarked(int32_t after) override {
    const auto next = marked.upper_bound(after);
    return next == marked.end() ? 0 : *next;
  }
  void MarkNode(int32_t node) override {
    marked.insert(node);
    marked_order.push_back(node);
  }
  void UnmarkNode(int32_t node) override { marked.erase(node); }
  std::string GetNodePath(int32_t node) override {
    return node >= 11 && node <= 13 ? folder + "/Trial" + std::to_string(node) : folder;
  }
  std::string GetNodeType(int32_t node) override {
    if (node == 10) return "SESSION";
    if (node >= 11 && node <= 13) return "TRIAL";
    return node == 20 ? "REPORT" : "";
  }
  int32_t GetParentNodeOfType(int32_t node, const std::string& type) override {
    if (type == "SESSION" && node >= 11) return 10;
    if (type == "TRIAL" && node >= 11 && node <= 13) return node;
    return 0;
  }
  int32_t FindFirstChild(int32_t node, const std::string& type) override {
    return node == 10 && type == "TRIAL" ? 11 : 0;
  }
  int32_t FindNextSibling(int32_t node, const std::string& type) override {
    return type == "TRIAL" && node >= 11 && node < 13 ? node + 1 : 0;
  }
};

class NodeReportTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    session_ = home().path() + "/db/Patient/Session";
    fs::create_directories(home().path() + "/reports");
    fs::create_directories(session_);
    control_.folder = session_;
    for (int32_t trial = 11; trial <= 13; ++trial) {
      fs::copy_file(SampleC3D(), session_ + "/Trial" + std::to_string(trial) + ".c3d");
    }
    installed_ = std::make_unique<ScopedDataManagementControl>(control_);
    start_app();
  }
  void TearDown() override {
    ShellTest::TearDown();
    installed_.reset();
  }

  VValdrinViewerDoc* active() { return GetActiveFrameResource().GetActiveDocument(); }

  void write_rules(const std::string& text) {
    std::ofstream(program_folder() + "/ValdrinAutoTemplateSetup.ini") << text;
  }

  // A template of a report with one placeholder trial per rule text (an empty text: no rule).
  std::string make_template(const std::vector<std::string>& side_rules) {
    const std::string folder = home().path() + "/reports/Model";
    expect_folder_dialog(folder, "New Report", true);
    EXPECT_TRUE(choose(plat::fw::cmd::kFileNew));
    VValdrinViewerDoc* report = active();
    for (const std::string& rule : side_rules) {
      VRef<VTreeNode> trial = MakeRef<VTreeNode>(element_type::kFile);
      trial->SetName("Walk");
      if (!rule.empty()) trial->SetInfoAttribute("SIDE", rule);
      trial->SetPlaceholder(1, true);
      report->GetRoot()->AddChild(trial.get(), true);
    }
    report->GetReportTextData();
    const std::string path = home().path() + "/Model.tpl";
    EXPECT_TRUE(report->WriteTemplate(path));
    report->OnCloseDocument();
    plat::ui::pump_pending();
    return path;
  }

  std::string session_;
  FakeControl control_;
  std::unique_ptr<ScopedDataManagementControl> installed_;
};

TEST_F(NodeReportTest, AReportNodeWhoseReportIsThereOpensItAndTakesTheNode) {
  const std::string folder = session_ + "/Gait";
  write_report(folder);
  EXPECT_FALSE(app_->OpenReportOfNode("TRIAL", folder + "/Gait", 20));
  EXPECT_TRUE(app_->OpenReportOfNode("REPORT", folder + "/Gait", 20));
  plat::ui::pump_pending();
  ASSERT_NE(active(), nullptr);
  EXPECT_EQ(active()->GetReportFolder(), folder);
  EXPECT_EQ(active()->GetTessarkNodeId(), 20);
}

// A report node without a folder of its own lies beside the session's trials (its path is the
// session folder and its name): its report is made in a folder of its name there, and opening
// the node again opens that report, with nothing asked and nothing overwritten.
TEST_F(NodeReportTest, AReportMadeForANodeOpensAgainFromTheNode) {
  const std::string node_path = session_ + "/Report 1";
  prompts().expect_message_box(ids::kTemplateAskForNewReport).answer(plat::prompt::kAnswerNo);
  EXPECT_TRUE(app_->OpenReportOfNode("REPORT", node_path, 20));
  plat::ui::pump_pending();
  VValdrinViewerDoc* report = active();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetReportFolder(), node_path);
  VTreeNode* trial = import_trial(SampleC3D());
  ASSERT_NE(trial, nullptr);
  const int32_t folders = trial->GetChildCount();
  ASSERT_TRUE(choose(plat::fw::cmd::kFileSave));
  EXPECT_TRUE(fs::exists(node_path + "/Report 1.vrf"));
  EXPECT_FALSE(fs::exists(session_ + "/Session.vrf"));
  const auto saved = fs::file_size(node_path + "/Report 1.dat");
  ASSERT_TRUE(choose(plat::fw::cmd::kFileClose));
  plat::ui::pump_pending();
  ASSERT_EQ(active(), nullptr);

  EXPECT_TRUE(app_->OpenReportOfNode("REPORT", node_path, 20));
  plat::ui::pump_pending();
  report = active();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetReportFolder(), node_path);
  EXPECT_EQ(report->GetTessarkNodeId(), 20);
  EXPECT_EQ(report->GetModified(), 0);
  std::vector<VTreeNode*> trials;
  report->GetRoot()->CollectNodesOfType(element_type::kFile, trials);
  ASSERT_EQ(trials.size(), 1u);
  EXPECT_EQ(trials[0]->GetChildCount(), folders);
  EXPECT_EQ(fs::file_size(node_path + "/Report 1.dat"), saved);
}

// A node's report being made (not saved yet) is open: opening the node again, in this program or
// in another one of the same person, says so before any question about a new report, and makes
// nothing (a second new report in the folder would be saved over the first).
TEST_F(NodeReportTest, ANodesUnsavedReportOpenHereOrElsewhereIsNotMadeAgain) {
  const std::string node_path = session_ + "/Report 1";
  prompts().expect_message_box(ids::kTemplateAskForNewReport).answer(plat::prompt::kAnswerNo);
  ASSERT_TRUE(app_->OpenReportOfNode("REPORT", node_path, 20));
  plat::ui::pump_pending();
  VValdrinViewerDoc* report = active();
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(prompts().verify());

  prompts().expect_message_box(ids::kShellReportAlreadyOpen);
  EXPECT_TRUE(app_->OpenReportOfNode("REPORT", node_path, 20));
  plat::ui::pump_pending();
  ASSERT_TRUE(prompts().verify());
  EXPECT_EQ(active(), report);
  EXPECT_EQ(GetOpenReportFolders().size(), 1u);

  const std::string elsewhere = session_ + "/Report 2";
  fs::create_directories(elsewhere);
  OtherProgramLock held(elsewhere);
  prompts()
      .expect_message_box(ids::kShellReportOpenElsewhere)
      .with_text(elsewhere)
      .with_text("Korvath (process 4242 on lab-2)");
  EXPECT_TRUE(app_->OpenReportOfNode("REPORT", elsewhere, 21));
  plat::ui::pump_pending();
  ASSERT_TRUE(prompts().verify());
  EXPECT_EQ(active(), report);
  EXPECT_EQ(GetOpenReportFolders().size(), 1u);
  EXPECT_FALSE(fs::exists(elsewhere + "/Report 2.vrf"));
}

// The data-management control renamed the node, and its report folder with it: the folder's
// report opens, though its files keep the name they were saved under.
TEST_F(NodeReportTest, AReportFolderThatFollowedARenameOfItsNodeOpens) {
  write_report(session_ + "/Report 1");
  fs::rename(session_ + "/Report 1", session_ + "/Baseline");
  EXPECT_TRUE(app_->OpenReportOfNode("REPORT", session_ + "/Baseline", 20));
  plat::ui::pump_pending();
  ASSERT_NE(active(), nullptr);
  EXPECT_EQ(active()->GetReportFolder(), session_ + "/Baseline");
  EXPECT_EQ(active()->GetReportName(), "Report 1");
}

TEST_F(NodeReportTest, MarkedTrialsWithARuleMakeTheReportFromItsTemplateAndAreImported) {
  const std::string tpl = make_template({"Left"});
  write_rules("2 " + tpl + "\n");
  control_.marked = {11, 13};
  EXPECT_TRUE(app_->OpenReportOfNode("REPORT", session_ + "/Report/Report", 20));
  plat::ui::pump_pending();
  VValdrinViewerDoc* report = active();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetReportFolder(), session_ + "/Report");
  EXPECT_EQ(report->GetTessarkNodeId(), 20);
  // The posted import took both marked trials and unmarked them.
  EXPECT_TRUE(control_.marked.empty());
  std::vector<VTreeNode*> trials;
  report->GetRoot()->CollectNodesOfType(element_type::kFile, trials);
  // The first import fills the template's placeholder, the second comes beside it.
  ASSERT_EQ(trials.size(), 2u);
  EXPECT_GT(trials[0]->GetChildCount(), 0);
  EXPECT_GT(trials[1]->GetChildCount(), 0);
}

TEST_F(NodeReportTest, WithoutARuleForTheMarkedTrialsThePersonIsAskedAtOnce) {
  control_.marked = {11, 12, 13};
  prompts().expect_message_box(ids::kTemplateAskForNewReport).answer(plat::prompt::kAnswerNo);
  EXPECT_TRUE(app_->OpenReportOfNode("REPORT", session_ + "/Blank/Blank", 20));
  plat::ui::pump_pending();
  ASSERT_NE(active(), nullptr);
  EXPECT_EQ(active()->GetReportFolder(), session_ + "/Blank");
  // The trial and AutoReport steps were skipped: nothing more was marked.
  EXPECT_TRUE(control_.marked_order.empty());
}

// The rules name a template that is gone; the person is told and cancels the choice of another.
// No report is made for the node, so the marked trials stay marked and the report already open
// takes neither them nor the node.
TEST_F(NodeReportTest, ACancelledTemplateLeavesTheOpenReportAndTheMarkedTrialsAlone) {
  const std::string folder = home().path() + "/reports/Open";
  expect_folder_dialog(folder, "New Report", true);
  ASSERT_TRUE(choose(plat::fw::cmd::kFileNew));
  VValdrinViewerDoc* open = active();
  ASSERT_NE(open, nullptr);
  write_rules("2 " + home().path() + "/Gone.tpl\n");
  control_.marked = {11, 13};
  prompts().expect_message_box(ids::kTemplateNotFound);
  prompts().expect_file_open().cancel();
  EXPECT_TRUE(app_->OpenReportOfNode("REPORT", session_ + "/Report/Report", 20));
  plat::ui::pump_pending();
  EXPECT_EQ(active(), open);
  EXPECT_NE(open->GetTessarkNodeId(), 20);
  EXPECT_EQ(control_.marked, (std::set<int32_t>{11, 13}));
  std::vector<VTreeNode*> trials;
  open->GetRoot()->CollectNodesOfType(element_type::kFile, trials);
  EXPECT_TRUE(trials.empty());
  EXPECT_FALSE(fs::exists(session_ + "/Report"));
}

// The person moved the template the rules name: the report is not made from nothing in silence.
// The person is told which template is gone, picks it where it lies now, and the report is made
// from it with the marked trials.
TEST_F(NodeReportTest, ATemplateMovedAwayFromItsRuleIsSaidAndPickedWhereItLiesNow) {
  const std::string made_at = make_template({"Left"});
  const std::string moved = home().path() + "/templates/Model.tpl";
  fs::create_directories(home().path() + "/templates");
  fs::rename(made_at, moved);
  write_rules("2 " + made_at + "\n");
  control_.marked = {11, 13};
  prompts().expect_message_box(ids::kTemplateNotFound).with_text(made_at);
  prompts().expect_file_open().pick_file(moved);
  EXPECT_TRUE(app_->OpenReportOfNode("REPORT", session_ + "/Report/Report", 20));
  plat::ui::pump_pending();
  VValdrinViewerDoc* report = active();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetReportFolder(), session_ + "/Report");
  EXPECT_EQ(report->GetTessarkNodeId(), 20);
  EXPECT_TRUE(control_.marked.empty());
  std::vector<VTreeNode*> trials;
  report->GetRoot()->CollectNodesOfType(element_type::kFile, trials);
  ASSERT_EQ(trials.size(), 2u);
  EXPECT_GT(trials[0]->GetChildCount(), 0);
  EXPECT_GT(trials[1]->GetChildCount(), 0);
}

// The rules name a template that is damaged (cut short): the person is told which template could
// not be read, and no report is made for the node.
TEST_F(NodeReportTest, ADamagedTemplateOfARuleIsNamed) {
  const std::string whole = make_template({"Left"});
  std::string bytes = read_file(whole);
  bytes.resize(bytes.size() / 2);
  const std::string damaged = home().path() + "/Damaged gait.tpl";
  write_file(damaged, bytes);
  write_rules("2 " + damaged + "\n");
  control_.marked = {11, 13};
  prompts()
      .expect_message_box(ids::kTemplateUnreadable)
      .with_text(damaged)
      .answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(app_->OpenReportOfNode("REPORT", session_ + "/Report/Report", 20));
  plat::ui::pump_pending();
  EXPECT_EQ(active(), nullptr);
  EXPECT_EQ(control_.marked, (std::set<int32_t>{11, 13}));
  EXPECT_TRUE(!fs::exists(session_ + "/Report") || fs::is_empty(session_ + "/Report"));
}

TEST_F(NodeReportTest, ATrialAboveTheNodeIsMarkedEvenWhenNoRuleNamesATemplate) {
  prompts().expect_message_box(ids::kTemplateAskForNewReport).answer(plat::prompt::kAnswerNo);
  EXPECT_TRUE(app_->OpenReportOfNode("REPORT", session_ + "/Trial12", 12));
  plat::ui::pump_pending();
  EXPECT_EQ(control_.marked_order, std::vector<int32_t>{12});
}

TEST_F(NodeReportTest, EachPlaceholderTakesAnotherSessionTrialItsRulesMatch) {
  control_.data[11]["SIDE"] = "Both";
  control_.data[12]["SIDE"] = "Right";
  control_.data[13]["SIDE"] = "Left";
  // Two placeholders with the same rule, and one without a rule.
  const std::string tpl = make_template({"Left;Right", "Left;Right", ""});
  control_.active = 13;  // a trial: its session is used
  const std::string folder = home().path() + "/reports/Filled";
  expect_folder_dialog(folder, "New Report", true);
  app_->NewFromTemplateFile(tpl);
  plat::ui::pump_pending();
  VValdrinViewerDoc* report = active();
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->GetReportFolder(), folder);
  std::vector<VTreeNode*> placeholders;
  report->GetRoot()->CollectNodesOfType(element_type::kFile, placeholders);
  ASSERT_EQ(placeholders.size(), 3u);
  // Trial 12 fills the first, trial 13 the second; 11 ("Both") matches neither.
  EXPECT_GT(placeholders[0]->GetChildCount(), 0);
  EXPECT_GT(placeholders[1]->GetChildCount(), 0);
  EXPECT_EQ(placeholders[2]->GetChildCount(), 0) << "a placeholder without rules is never filled";
}

// A session trial whose file cannot be imported (cut short while the capture was written, or not
// there at all) is said, and the new report from the template is not made: nothing of the refused
// file, nor of the trials imported before it, is left in a report, and the folder is free for
// another try once the file is whole.
TEST_F(NodeReportTest, ATrialThatCannotBeImportedIsSaidAndTheReportIsNotMade) {
  const std::string whole = read_file(SampleC3D());
  ASSERT_GT(whole.size(), 4096u);
  const struct {
    const char* what;
    bool present;
  } cases[] = {{"cut short", true}, {"missing", false}};
  const std::string trial12 = session_ + "/Trial12.c3d";
  for (const auto& refused : cases) {
    SCOPED_TRACE(refused.what);
    fs::remove(trial12);
    if (refused.present)
      std::ofstream(trial12, std::ios::binary) << whole.substr(0, whole.size() / 2);
    control_.data[11]["SIDE"] = "Both";
    control_.data[12]["SIDE"] = "Right";
    control_.data[13]["SIDE"] = "Left";
    const std::string tpl = make_template({"Left;Right", "Left;Right"});
    control_.active = 10;
    const std::string folder = home().path() + "/reports/Filled " + refused.what;
    expect_folder_dialog(folder, "New Report", true);
    prompts().expect_message_box().with_text("Trial12.c3d");
    EXPECT_FALSE(app_->NewFromTemplateFile(tpl));
    plat::ui::pump_pending();
    ASSERT_TRUE(prompts().verify());
    EXPECT_EQ(active(), nullptr);

    // The file whole again: the same folder takes the report, both placeholders filled.
    std::ofstream(trial12, std::ios::binary | std::ios::trunc) << whole;
    expect_folder_dialog(folder, "New Report", true);
    ASSERT_TRUE(app_->NewFromTemplateFile(tpl));
    plat::ui::pump_pending();
    ASSERT_TRUE(prompts().verify());
    VValdrinViewerDoc* report = active();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetReportFolder(), folder);
    std::vector<VTreeNode*> trials;
    report->GetRoot()->CollectNodesOfType(element_type::kFile, trials);
    ASSERT_EQ(trials.size(), 2u);
    EXPECT_GT(trials[0]->GetChildCount(), 0);
    EXPECT_GT(trials[1]->GetChildCount(), 0);
    ASSERT_TRUE(choose(plat::fw::cmd::kFileSave));
    ASSERT_TRUE(choose(plat::fw::cmd::kFileClose));
    plat::ui::pump_pending();
  }
}

}  // namespace
}  // namespace shell::test
