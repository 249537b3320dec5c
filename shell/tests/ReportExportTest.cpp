// Exporting a report through the authoring program's Export menu: into a folder (plain, and
// protected as one packed file), which the viewer then opens, and through the archiver, which
// gets each file as one argument whatever characters its name holds. An export writes only
// inside its target and says when it did not finish.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "datamodel/IDataManagementControl.h"
#include "datamodel/VDataRTF.h"
#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/fw/DocTemplate.h"
#include "platform/fw/FrameWnd.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/ShellTest.h"
#include "viewer/VValdrinViewerApp.h"
#include "viewer/VViewerReportDoc.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;

std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class ReportExportTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    exports_ = home().path() + "/exports";
    fs::create_directories(home().path() + "/reports");
    fs::create_directories(exports_);
    // The viewer beside the authoring program, with a library of its own.
    write_file(program_folder() + "/valdrinviewer", "viewer program");
    write_file(program_folder() + "/libviewerparts.so", "viewer library");
    write_file(program_folder() + "/libxerces-c.so", "the system's parser");
    // The program's variable ranges and normalisation schemes.
    write_file(program_folder() + "/VariableRanges.txt", "");
    write_file(program_folder() + "/NormalisationInfo.txt", "");
    start_app();
  }

  // A new report in the folder through File New, holding one trial.
  VValdrinViewerDoc& new_report(const std::string& folder) {
    expect_folder_dialog(folder, "New Report", true);
    EXPECT_TRUE(app_->GetMainFrame()->execute_command(plat::fw::cmd::kFileNew));
    plat::ui::pump_pending();
    VValdrinViewerDoc* report = GetActiveFrameResource().GetActiveDocument();
    EXPECT_NE(report, nullptr);
    VRef<VTreeNode> trial = MakeRef<VTreeNode>(element_type::kFile);
    trial->SetName("Walk 1");
    report->GetRoot()->AddChild(trial.get(), true);
    return *report;
  }

  // The export folder dialog, worked as a person picks the exports folder.
  void expect_export_folder() {
    VPreferences::Instance().default_import_folder = exports_;
    prompts()
        .expect_dialog(VDlgDirectory::kTemplateId)
        .with_caption("Export Report to Directory")
        .answer(plat::dlg::kIdOk);
  }

  // Opens the report through the viewer program, as its command line names it or (without one)
  // as the viewer finds it beside itself in the program folder; the name of the first folder
  // under the root of what it opened, empty when it opened nothing.
  std::string open_in_viewer(const std::string& command_line, const std::string& folder,
                             bool* packed = nullptr) {
    stop_app();
    VPreferences::DeleteInstance();
    VPreferences::SetProgramFolder(folder);
    VValdrinViewerApp viewer;
    viewer.SetCommandLine(command_line);
    EXPECT_TRUE(viewer.init_instance());
    std::string first;
    for (const auto& document : viewer.doc_templates().front()->documents()) {
      auto* report = dynamic_cast<VViewerReportDoc*>(document.get());
      if (report == nullptr || report->GetRoot() == nullptr) continue;
      if (report->GetRoot()->GetChildCount() > 0)
        first = report->GetRoot()->GetChild(0)->GetName(false);
      if (packed != nullptr) *packed = report->IsPacked();
    }
    viewer.close_all_documents();
    if (viewer.main_frame() != nullptr && viewer.main_frame()->has_window())
      viewer.main_frame()->destroy();
    plat::ui::pump_pending();
    viewer.exit_instance();
    return first;
  }

  std::string exports_;
};

TEST_F(ReportExportTest, UncompressedExportCopiesTheReportAndTheViewerAndTheViewerOpensIt) {
  VValdrinViewerDoc& report = new_report(home().path() + "/reports/Walk");
  // An older export of the same report is replaced; a file of the person's stays.
  write_file(exports_ + "/Walk/Walk.vrf", "an older export");
  write_file(exports_ + "/Walk/notes.txt", "the person's own");
  expect_export_folder();
  prompts()
      .expect_message_box(ids::kExportSucceeded)
      .with_text("Report Walk exported successfully to")
      .answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportUncompressed));

  const std::string target = exports_ + "/Walk";
  const std::set<std::string> exported = names_in(target);
  for (const char* name : {"Walk.vrf", "Walk.dat", "valdrinviewer", "libviewerparts.so",
                           "VariableRanges.txt", "NormalisationInfo.txt", "notes.txt"}) {
    EXPECT_EQ(exported.count(name), 1u) << name;
  }
  EXPECT_EQ(exported.count("libxerces-c.so"), 0u);
  EXPECT_EQ(exported.size(), 7u) << "no temporary file is left behind";
  EXPECT_EQ(read_file(target + "/Walk.vrf"), read_file(report.GetReportFilePath(".vrf")));
  EXPECT_EQ(read_file(target + "/notes.txt"), "the person's own");
  EXPECT_FALSE(report.IsExportedMode());
  EXPECT_EQ(current_folder(), report.GetReportFolder());

  EXPECT_EQ(open_in_viewer(target + "/Walk.vrf", program_folder()), "Walk 1");
}

// The person's other program has the exported report open (to look it over, or changed and
// saved): a second export of the report over it is refused, and what that program saved stays.
TEST_F(ReportExportTest, AnExportOverAReportOpenInAnotherProgramIsRefused) {
  new_report(home().path() + "/reports/Walk");
  const std::string target = exports_ + "/Walk";
  write_file(target + "/Walk.vrf", "saved by the other program");
  write_file(target + "/Walk.dat", "saved by the other program");
  {
    OtherProgramLock held(target);
    expect_export_folder();
    prompts()
        .expect_message_box(ids::kShellReportOpenElsewhere)
        .with_text(target)
        .with_text("Korvath (process 4242 on lab-2)");
    EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportUncompressed));
    ASSERT_TRUE(prompts().verify());
    EXPECT_EQ(read_file(target + "/Walk.vrf"), "saved by the other program");
    EXPECT_EQ(read_file(target + "/Walk.dat"), "saved by the other program");
    EXPECT_EQ(names_in(target), (std::set<std::string>{"Walk.vrf", "Walk.dat", ".report.lock"}));
  }
  // Closed there: the export goes ahead.
  expect_export_folder();
  prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportUncompressed));
  EXPECT_NE(read_file(target + "/Walk.vrf"), "saved by the other program");
}

// A new installation has no variable ranges or normalisation schemes of its own: the site's
// files are optional, and an export without them is whole. The export holds every listed file
// there is, the site's files where the program has them.
TEST_F(ReportExportTest, TheSiteFilesAreOptionalAndGoWithTheReportOnlyWhereThereAreAny) {
  struct Case {
    const char* report;
    std::vector<std::string> site_files;
  };
  const Case cases[] = {
      {"Fresh", {}},
      {"Ranges", {"VariableRanges.txt"}},
      {"Schemes", {"NormalisationInfo.txt"}},
  };
  for (const Case& c : cases) {
    fs::remove(program_folder() + "/VariableRanges.txt");
    fs::remove(program_folder() + "/NormalisationInfo.txt");
    for (const std::string& name : c.site_files) write_file(program_folder() + "/" + name, "");
    VValdrinViewerDoc& report = new_report(home().path() + "/reports/" + c.report);
    expect_export_folder();
    // Nothing but the success is said.
    prompts()
        .expect_message_box(ids::kExportSucceeded)
        .with_text(std::string("Report ") + c.report + " exported successfully to")
        .answer(plat::prompt::kAnswerOk);
    EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportUncompressed));

    const std::string target = exports_ + "/" + c.report;
    std::set<std::string> expected{std::string(c.report) + ".vrf", std::string(c.report) + ".dat",
                                   "valdrinviewer", "libviewerparts.so"};
    expected.insert(c.site_files.begin(), c.site_files.end());
    EXPECT_EQ(names_in(target), expected) << c.report;
    for (const std::string& entry : report.GetReportFileList()) {
      const std::string name = fs::path(entry).filename();
      EXPECT_EQ(expected.count(name), 1u) << c.report << " lists " << entry;
    }
  }
}

TEST_F(ReportExportTest, ProtectedExportIsOnePackedFileWithoutTextsAndTheViewerOpensIt) {
  VValdrinViewerDoc& report = new_report(home().path() + "/reports/Run");
  // A text kept in its own file would be lost: the export refuses before it saves anything.
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdProtectExportedReport));
  EXPECT_NE(VPreferences::Instance().protect_exported_report, 0);
  VDataRTF* text = report.GetReportTextData();
  ASSERT_NE(text, nullptr);
  prompts()
      .expect_message_box(ids::kExportRtfTextPane)
      .with_text("The text pane Run.rtf is set")
      .answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportUncompressed));
  EXPECT_FALSE(fs::exists(report.GetReportFilePath(".vd")));
  EXPECT_FALSE(fs::exists(exports_ + "/Run"));

  // Kept inside the report, the text goes with the packed file.
  text->SetText({'{', '\\', 'r', 't', 'f', '1', '}'});
  write_file(report.GetReportFolder() + "/Run.rtf", "{\\rtf1}");
  expect_export_folder();
  prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportUncompressed));
  const std::set<std::string> exported = names_in(exports_ + "/Run");
  const std::set<std::string> expected{"Run.vd", "valdrinviewer", "libviewerparts.so"};
  EXPECT_EQ(exported, expected);
  // The report folder keeps its normal pair beside the packed file.
  EXPECT_TRUE(fs::exists(report.GetReportFilePath(".vrf")));
  EXPECT_TRUE(fs::exists(report.GetReportFilePath(".vd")));

  bool packed = false;
  // The viewer, copied beside the packed file, finds it there.
  EXPECT_EQ(open_in_viewer("", exports_ + "/Run", &packed), "Walk 1");
  EXPECT_TRUE(packed);
}

TEST_F(ReportExportTest, AFileThatCannotBeCopiedIsSaidAndTheExportIsNotCalledASuccess) {
  // A required file that cannot be exported is still a failure, whichever files are optional.
  new_report(home().path() + "/reports/Walk");
  // A folder of the person's stands where the viewer would go: it is not written over.
  write_file(exports_ + "/Walk/valdrinviewer/kept.txt", "the person's own");
  expect_export_folder();
  prompts()
      .expect_message_box(ids::kExportCopyFailed)
      .with_text(program_folder() + "/valdrinviewer")
      .answer(plat::prompt::kAnswerOk);
  prompts()
      .expect_message_box(ids::kExportIncomplete)
      .with_text("Report Walk was not exported completely")
      .answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportUncompressed));
  EXPECT_EQ(read_file(exports_ + "/Walk/valdrinviewer/kept.txt"), "the person's own");
  // The other files went, and no temporary copy is left.
  const std::set<std::string> expected{"Walk.vrf",           "Walk.dat",
                                       "valdrinviewer",      "libviewerparts.so",
                                       "VariableRanges.txt", "NormalisationInfo.txt"};
  EXPECT_EQ(names_in(exports_ + "/Walk"), expected);
}

TEST_F(ReportExportTest, WithoutTheViewerThePersonMayExportTheReportAlone) {
  fs::remove(program_folder() + "/valdrinviewer");
  new_report(home().path() + "/reports/Walk");
  expect_export_folder();
  prompts().expect_message_box(ids::kExportViewerMissing).answer(plat::prompt::kAnswerNo);
  prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportUncompressed));
  const std::set<std::string> expected{"Walk.vrf", "Walk.dat", "VariableRanges.txt",
                                       "NormalisationInfo.txt"};
  EXPECT_EQ(names_in(exports_ + "/Walk"), expected);
}

TEST_F(ReportExportTest, AnAutomaticNameThatLeavesTheExportFolderIsRefused) {
  // The naming rule asks the control for a datum of the report's node.
  class Control : public IDataManagementControl {
   public:
    std::string name;
    std::optional<std::string> GetDiscreteDataFromPath(const std::string&, const std::string&,
                                                       const std::string&) override {
      return name;
    }
    std::string GetTNFNodePath(int32_t) override { return "/db/Patient/Session/Trial.tnf"; }
  } control;
  ScopedDataManagementControl installed(control);
  VValdrinViewerDoc& report = new_report(home().path() + "/reports/Walk");
  report.GetExportSettings().naming_part1 = "TRIAL_INFO";
  report.GetExportSettings().naming_part2 = "PATIENT";
  report.SetTessarkNodeId(7);

  for (const char* hostile : {"../outside", "/tmp/absolute", "..", "a\\..\\b"}) {
    control.name = hostile;
    prompts()
        .expect_message_box(ids::kExportAutomaticNameRefused)
        .with_text(hostile)
        .answer(plat::prompt::kAnswerOk);
    // The person is asked for the folder instead, and cancels.
    VPreferences::Instance().default_import_folder = exports_;
    prompts().expect_dialog(VDlgDirectory::kTemplateId).answer(plat::dlg::kIdCancel);
    EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportUncompressed));
  }
  EXPECT_FALSE(fs::exists(home().path() + "/outside"));
  EXPECT_TRUE(names_in(exports_).empty());

  // A plain name is the export folder's, without the folder dialog.
  control.name = "Smith J";
  prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportUncompressed));
  EXPECT_TRUE(fs::exists(exports_ + "/Smith J/Walk.vrf"));
}

// The archiver's arguments, one per line, as it received them.
class CompressedExportTest : public ReportExportTest {
 protected:
  void SetUp() override {
    ReportExportTest::SetUp();
    record_ = home().path() + "/archiver-arguments";
    archiver_ = program_folder() + "/archiver";
  }
  void write_archiver(int exit_code) {
    write_file(archiver_, "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > \"" + record_ + "\"\nexit " +
                              std::to_string(exit_code) + "\n");
    fs::permissions(archiver_, fs::perms::owner_all);
  }
  std::vector<std::string> arguments() const {
    std::vector<std::string> lines;
    std::ifstream file(record_);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  std::string record_;
  std::string archiver_;
};

TEST_F(CompressedExportTest, TheArchiverGetsEachFileAsOneArgumentWithoutAShell) {
  write_archiver(0);
  // Names with the characters a shell would act on.
  const std::string folder = home().path() + "/reports/Walk; touch pwned";
  VValdrinViewerDoc& report = new_report(folder);
  VPreferences::Instance().compression_tool = archiver_ + " -add -sfx";
  VPreferences::Instance().default_import_folder = exports_;
  prompts().expect_file_save().pick_file(exports_ + "/Gait $(touch pwned2).exe");
  prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportCompressed));

  // The archive is named in a new folder of its own beside the chosen file, gone afterwards.
  const std::vector<std::string> got = arguments();
  ASSERT_GE(got.size(), 6u);
  const fs::path archive(got[3]);
  EXPECT_EQ(archive.filename(), "Gait $(touch pwned2)");
  EXPECT_EQ(archive.parent_path().parent_path(), fs::path(exports_));
  EXPECT_FALSE(fs::exists(archive.parent_path()));
  const std::vector<std::string> expected_head{
      report.GetReportFolder(), "-add", "-sfx", got[3], "Walk; touch pwned.vrf",
      "Walk; touch pwned.dat"};
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 6), expected_head);
  EXPECT_NE(std::find(got.begin(), got.end(), program_folder() + "/valdrinviewer"), got.end());
  EXPECT_FALSE(fs::exists(report.GetReportFolder() + "/pwned"));
  EXPECT_FALSE(fs::exists(report.GetReportFolder() + "/pwned2"));
  EXPECT_FALSE(report.IsExportedMode());
}

TEST_F(CompressedExportTest, AnArchiverThatFailsIsSaidAndAMissingOneCanBeLookedFor) {
  write_archiver(3);
  new_report(home().path() + "/reports/Walk");
  VPreferences::Instance().compression_tool = program_folder() + "/no-such-archiver -a";
  VPreferences::Instance().default_import_folder = exports_;
  prompts().expect_file_save().pick_file(exports_ + "/Walk.zip");
  prompts().expect_message_box(ids::kExportArchiverMissing).answer(plat::prompt::kAnswerYes);
  prompts().expect_file_open().pick_file(archiver_);
  prompts()
      .expect_message_box(ids::kExportArchiverFailed)
      .with_text("exit code 3")
      .answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportCompressed));
  ASSERT_FALSE(arguments().empty());
  EXPECT_EQ(arguments()[1], "-a");

  // Without a blank in the tool's text nothing runs and nothing is said.
  fs::remove(record_);
  VPreferences::Instance().compression_tool = archiver_;
  prompts().expect_file_save().pick_file(exports_ + "/Walk.zip");
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportCompressed));
  EXPECT_FALSE(fs::exists(record_));
}

// An archive of the chosen name is replaced by the new one, never added to: an archiver that
// adds to an archive it finds would leave another report's files beside this one's. An archiver
// that fails leaves the archive that was there as it was.
TEST_F(CompressedExportTest, AnExistingArchiveIsReplacedAndKeptWhenTheArchiverFails) {
  // An archiver that adds to the archive of the name when there is one, as zip does.
  // It fails, having written, while the file `failing` is there.
  const std::string failing = home().path() + "/archiver-fails";
  write_file(archiver_,
             "#!/bin/sh\nout=\"$1.zip\"\nshift\nfor f in \"$@\"; do printf '%s\\n' \"$f\" >> "
             "\"$out\"; done\n[ -e \"" +
                 failing + "\" ] && exit 2\nexit 0\n");
  fs::permissions(archiver_, fs::perms::owner_all);
  new_report(home().path() + "/reports/Walk");
  VPreferences::Instance().compression_tool = archiver_ + " ";
  VPreferences::Instance().default_import_folder = exports_;
  write_file(exports_ + "/Gait.zip", "Other.vrf\nOther.dat\n");

  // The file dialog asks before it takes the name of the archive there.
  const auto replace_it = [this] {
    prompts().expect_file_save().pick_file(exports_ + "/Gait.zip");
    prompts()
        .expect_message_box()
        .with_text("Do you want to replace it?")
        .answer(plat::prompt::kAnswerYes);
  };
  replace_it();
  prompts()
      .expect_message_box(ids::kExportSucceeded)
      .with_text("Report Walk exported successfully to\n" + exports_ + "/Gait.zip")
      .answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportCompressed));
  const std::string replaced = read_file(exports_ + "/Gait.zip");
  EXPECT_EQ(replaced.find("Other.vrf"), std::string::npos) << replaced;
  EXPECT_EQ(replaced.rfind("Walk.vrf\nWalk.dat\n", 0), 0u) << replaced;
  EXPECT_EQ(names_in(exports_), std::set<std::string>{"Gait.zip"});

  write_file(failing, "");
  replace_it();
  prompts().expect_message_box(ids::kExportArchiverFailed).answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportCompressed));
  EXPECT_EQ(read_file(exports_ + "/Gait.zip"), replaced);
  EXPECT_EQ(names_in(exports_), std::set<std::string>{"Gait.zip"});
}

// The archiver the program names unless the person names another is one this system has: the
// compressed export makes a zip archive where the person chose it, and says where, with the
// report's and the viewer's files side by side (no folders of this machine inside); nothing is
// left in the report folder.
TEST_F(CompressedExportTest, TheDefaultArchiverMakesAZipOfTheReportAndTheViewer) {
  const char* path = std::getenv("PATH");
  bool found = false;
  for (std::string rest = path != nullptr ? path : ""; !found && !rest.empty();) {
    const size_t colon = rest.find(':');
    found = fs::exists(fs::path(rest.substr(0, colon)) / "zip");
    rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
  }
  if (!found) GTEST_SKIP() << "zip is not installed (scripts/setup installs it)";
  EXPECT_EQ(VPreferences::Instance().compression_tool, VPreferences::kDefaultCompressionTool);
  VValdrinViewerDoc& report = new_report(home().path() + "/reports/Walk");
  VPreferences::Instance().default_import_folder = exports_;
  prompts().expect_file_save().pick_file(exports_ + "/Walk archive.zip");
  prompts()
      .expect_message_box(ids::kExportSucceeded)
      .with_text("Report Walk exported successfully to\n" + exports_ + "/Walk archive.zip")
      .answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportCompressed));

  EXPECT_FALSE(fs::exists(report.GetReportFolder() + "/Walk archive.zip"));
  const std::string archive = read_file(exports_ + "/Walk archive.zip");
  ASSERT_GT(archive.size(), 4u) << "no archive was made";
  EXPECT_EQ(archive.substr(0, 4), std::string("PK\x03\x04", 4));
  for (const char* name : {"Walk.vrf", "Walk.dat", "valdrinviewer", "libviewerparts.so"})
    EXPECT_NE(archive.find(name), std::string::npos) << name;
  EXPECT_EQ(archive.find(program_folder().substr(1)), std::string::npos)
      << "the archive holds the files without this machine's folders";
}

TEST(CompressionToolTest, SplitsAtTheFirstBlankIntoProgramAndArguments) {
  struct Case {
    const char* tool;
    bool runs;
    const char* program;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"pkzip25 -add -sfx", true, "pkzip25", {"-add", "-sfx"}},
      {"zip  -r", true, "zip", {"-r"}},
      {"zip ", true, "zip", {}},
      {"zip", false, "", {}},
      {" zip -r", false, "", {}},
      {"", false, "", {}},
  };
  for (const Case& c : cases) {
    std::string program;
    std::vector<std::string> arguments;
    EXPECT_EQ(VValdrinViewerDoc::SplitCompressionTool(c.tool, program, arguments), c.runs)
        << c.tool;
    if (!c.runs) continue;
    EXPECT_EQ(program, c.program) << c.tool;
    EXPECT_EQ(arguments, c.arguments) << c.tool;
  }
}

TEST(PlainFileNameTest, OnlyANameThatStaysInItsFolderIsPlain) {
  for (const char* name : {"Walk.rtf", "notes 2.rtf", "a..b", ".hidden", "Gait $(x);|&"})
    EXPECT_TRUE(VValdrinViewerDoc::IsPlainFileName(name)) << name;
  for (const char* name :
       {"", ".", "..", "../x.rtf", "..\\x.rtf", "/etc/passwd", "sub/x", "C:x.rtf", "line\nbreak"})
    EXPECT_FALSE(VValdrinViewerDoc::IsPlainFileName(name)) << name;
}

}  // namespace
}  // namespace shell::test
