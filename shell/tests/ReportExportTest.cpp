// Exporting a report through the authoring program's Export menu: into a folder (plain, and
// protected as one packed file), which the viewer then opens, and through the archiver, which
// gets each file as one argument whatever characters its name holds. An export writes only
// inside its target and says when it did not finish. The viewer goes with the libraries it
// loads, and starts where the export lands.

#include <elf.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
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
#include "platform/testkit/TempDir.h"
#include "platform/ui/MessageQueue.h"
#include "platform/zip/ZipArchive.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/ShellStrings.h"
#include "shell/ProgramLibraries.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VDlgDirectory.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/ShellTest.h"
#include "viewer/VValdrinViewerApp.h"
#include "viewer/VViewerReportDoc.h"
#include "views/VViewText.h"

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;

std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// A program file as the linker writes one, cut down to what says which libraries it loads: the
// names it needs and where it looks for them (a DT_RUNPATH, or the older DT_RPATH).
std::string ElfProgram(const std::vector<std::string>& needed, const std::string& run_path,
                       int64_t run_path_tag = DT_RUNPATH) {
  constexpr uint64_t kBase = 0x400000;
  std::string strings(1, '\0');
  auto add_string = [&strings](const std::string& text) {
    const uint64_t at = strings.size();
    strings += text;
    strings += '\0';
    return at;
  };
  std::vector<Elf64_Dyn> dynamic;
  auto add_entry = [&dynamic](int64_t tag, uint64_t value) {
    Elf64_Dyn entry{};
    entry.d_tag = tag;
    entry.d_un.d_val = value;
    dynamic.push_back(entry);
  };
  for (const std::string& name : needed) add_entry(DT_NEEDED, add_string(name));
  if (!run_path.empty()) add_entry(run_path_tag, add_string(run_path));
  const uint64_t strings_at = sizeof(Elf64_Ehdr) + 2 * sizeof(Elf64_Phdr);
  const uint64_t dynamic_at = (strings_at + strings.size() + 7) & ~uint64_t{7};
  add_entry(DT_STRTAB, kBase + strings_at);
  add_entry(DT_STRSZ, strings.size());
  add_entry(DT_NULL, 0);
  const uint64_t size = dynamic_at + dynamic.size() * sizeof(Elf64_Dyn);

  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_EXEC;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  header.e_phoff = sizeof(Elf64_Ehdr);
  header.e_ehsize = sizeof(Elf64_Ehdr);
  header.e_phentsize = sizeof(Elf64_Phdr);
  header.e_phnum = 2;
  Elf64_Phdr segments[2]{};
  segments[0].p_type = PT_LOAD;
  segments[0].p_vaddr = kBase;
  segments[0].p_filesz = segments[0].p_memsz = size;
  segments[1].p_type = PT_DYNAMIC;
  segments[1].p_offset = dynamic_at;
  segments[1].p_vaddr = kBase + dynamic_at;
  segments[1].p_filesz = segments[1].p_memsz = size - dynamic_at;

  std::string bytes(size, '\0');
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + header.e_phoff, segments, sizeof segments);
  std::memcpy(bytes.data() + strings_at, strings.data(), strings.size());
  std::memcpy(bytes.data() + dynamic_at, dynamic.data(), dynamic.size() * sizeof(Elf64_Dyn));
  return bytes;
}

// Whether a program of the name is on the PATH.
bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  for (std::string rest = path != nullptr ? path : ""; !rest.empty();) {
    const size_t colon = rest.find(':');
    if (fs::exists(fs::path(rest.substr(0, colon)) / program)) return true;
    rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
  }
  return false;
}

// Unpacks a zip archive of files side by side into the folder, as a receiver's unzip does (the
// viewer keeps the mode that lets it run); false when an entry could not be.
bool unpack(const std::string& archive, const std::string& folder) {
  plat::zip::ZipReader reader;
  if (!reader.open(archive)) return false;
  fs::create_directories(folder);
  for (bool more = reader.first_entry(); more; more = reader.next_entry()) {
    const std::optional<plat::zip::EntryInfo> entry = reader.entry_info();
    if (!entry || entry->name.find('/') != std::string::npos || !reader.open_entry()) return false;
    std::string bytes;
    char buffer[1 << 16];
    for (int64_t read; (read = reader.read(buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<size_t>(read));
    if (!reader.close_entry()) return false;
    write_file(folder + "/" + entry->name, bytes);
    if (entry->name == "valdrinviewer")
      fs::permissions(folder + "/" + entry->name, fs::perms::owner_all);
  }
  return !reader.damaged();
}

// A program run as on another machine: its own home, the system's PATH, no variable of this
// one's (none that names a library folder), and the loader telling each library it looks for
// and loads. Its exit code (-1 when it did not end normally) and what it wrote to stderr.
struct OtherMachineRun {
  int exit_code = -1;
  std::string errors;
};
OtherMachineRun run_on_other_machine(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const std::string& home_folder) {
  fs::create_directories(home_folder);
  const std::string errors = home_folder + "/stderr.txt";
  std::vector<std::string> environment{
      "HOME=" + home_folder, "XDG_DATA_HOME=" + home_folder + "/data",
      "XDG_CONFIG_HOME=" + home_folder + "/config", "PATH=/usr/bin:/bin", "LD_DEBUG=libs"};
  // The sanitizers' settings of the test run, which name no folder.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name))
      environment.push_back(std::string(name) + "=" + value);
  }
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, home_folder.c_str());
  OtherMachineRun run;
  pid_t child = -1;
  const int started =
      posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    run.errors = std::string("not started: ") + std::strerror(started);
    return run;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.errors = read_file(errors);
  return run;
}

// What the program itself said, without the loader's account.
std::string program_lines(const std::string& errors) {
  std::string said;
  size_t start = 0;
  while (start < errors.size()) {
    const size_t end = std::min(errors.find('\n', start), errors.size());
    const std::string line = errors.substr(start, end - start);
    // The loader's lines: its process number, a colon and a tab.
    const size_t number = line.find_first_not_of(' ');
    const size_t colon = line.find_first_not_of("0123456789", number);
    const bool loader =
        number != std::string::npos && colon != number &&
        line.compare(colon == std::string::npos ? line.size() : colon, 2, ":\t") == 0;
    if (!loader) said += line + "\n";
    start = end + 1;
  }
  return said;
}

// The names of the entries of a zip archive, in its order.
std::vector<std::string> zip_entries(const std::string& archive) {
  std::vector<std::string> names;
  plat::zip::ZipReader reader;
  if (!reader.open(archive)) return names;
  for (bool more = reader.first_entry(); more; more = reader.next_entry())
    names.push_back(reader.entry_info().value_or(plat::zip::EntryInfo{}).name);
  return names;
}

class ReportExportTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    exports_ = home().path() + "/exports";
    fs::create_directories(home().path() + "/reports");
    fs::create_directories(exports_);
    // The viewer beside the authoring program, with a library of its own that it finds beside
    // itself. The control lies there too, which the viewer does not load, and a parser of the
    // system's name, which the viewer takes from the system.
    write_file(program_folder() + "/valdrinviewer",
               ElfProgram({"libviewerparts.so", "libxerces-c.so.3.2", "libc.so.6"}, "$ORIGIN"));
    write_file(program_folder() + "/libviewerparts.so", "viewer library");
    write_file(program_folder() + "/libtessark.so", "the control");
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
  EXPECT_EQ(exported.count("libtessark.so"), 0u);
  EXPECT_EQ(exported.size(), 7u) << "no temporary file is left behind";
  EXPECT_EQ(read_file(target + "/Walk.vrf"), read_file(report.GetReportFilePath(".vrf")));
  EXPECT_EQ(read_file(target + "/notes.txt"), "the person's own");
  EXPECT_FALSE(report.IsExportedMode());
  EXPECT_EQ(current_folder(), report.GetReportFolder());

  EXPECT_EQ(open_in_viewer(target + "/Walk.vrf", program_folder()), "Walk 1");
}

// A new report's text is written by its first save, which the export makes: it goes with the
// export as the texts of a report saved before do.
TEST_F(ReportExportTest, ANewReportsTextGoesWithItsFirstExport) {
  VValdrinViewerDoc& report = new_report(home().path() + "/reports/Walk");
  ASSERT_NE(report.GetTextView(), nullptr);
  report.GetTextView()->InsertText("Walk report: knee flexion late in swing");
  expect_export_folder();
  prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportUncompressed));
  const std::string exported = read_file(exports_ + "/Walk/Walk.rtf");
  EXPECT_NE(exported.find("knee flexion late in swing"), std::string::npos) << exported;
  EXPECT_EQ(exported, read_file(report.GetReportFolder() + "/Walk.rtf"));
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
  // The report's own files are named from the report folder, where the archiver runs.
  const std::vector<std::string> expected_head{
      report.GetReportFolder(), "-add", "-sfx", got[3], "./Walk; touch pwned.vrf",
      "./Walk; touch pwned.dat"};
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

  // The export asks before it takes the name of the archive there.
  const auto replace_it = [this] {
    prompts().expect_file_save().pick_file(exports_ + "/Gait.zip");
    prompts()
        .expect_message_box(ids::kExportReplaceArchive)
        .with_text(exports_ + "/Gait.zip already exists.\nDo you want to replace it?")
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
  EXPECT_EQ(replaced.rfind("./Walk.vrf\n./Walk.dat\n", 0), 0u) << replaced;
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
  if (!on_path("zip")) GTEST_SKIP() << "zip is not installed (scripts/setup installs it)";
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

// Every file of an export is in it, or said, in both forms: the site's title, which the program
// keeps in its own folder and lists by its name, goes with the report; the movie module, listed
// beside the platform library whether or not it is there, is said when it is not, and the
// export is not called a success. An archiver may pass over a name it cannot find and still end
// well (zip does): the compressed export does not take that for a whole archive.
TEST_F(CompressedExportTest, EveryFileIsInTheExportOrSaidInBothForms) {
  if (!on_path("zip")) GTEST_SKIP() << "zip is not installed (scripts/setup installs it)";
  write_file(program_folder() + "/ValdrinAppName.txt", "Gait Lab Viewer\n");
  write_file(program_folder() + "/valdrinviewer", ElfProgram({"libplatform.so"}, "$ORIGIN"));
  write_file(program_folder() + "/libplatform.so", "the platform library");
  VPreferences::Instance().default_import_folder = exports_;
  const std::string module = program_folder() + "/libplatform_movies.so";
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "uncompressed");
    const std::string name = compressed ? "Packed" : "Copied";
    new_report(home().path() + "/reports/" + name);
    std::string landed = exports_ + "/" + name;
    if (compressed) {
      prompts().expect_file_save().pick_file(exports_ + "/" + name + ".zip");
    } else {
      expect_export_folder();
    }
    prompts()
        .expect_message_box(ids::kExportCopyFailed)
        .with_text(module)
        .answer(plat::prompt::kAnswerOk);
    prompts()
        .expect_message_box(ids::kExportIncomplete)
        .with_text("Report " + name + " was not exported completely to")
        .answer(plat::prompt::kAnswerOk);
    EXPECT_TRUE(choose(compressed ? VValdrinViewerDoc::kCmdExportCompressed
                                  : VValdrinViewerDoc::kCmdExportUncompressed));
    ASSERT_TRUE(prompts().verify());
    if (compressed) {
      landed = home().path() + "/unpacked/" + name;
      ASSERT_TRUE(unpack(exports_ + "/" + name + ".zip", landed));
    }
    const std::set<std::string> expected{
        name + ".vrf",    name + ".dat",        "ValdrinAppName.txt",   "valdrinviewer",
        "libplatform.so", "VariableRanges.txt", "NormalisationInfo.txt"};
    EXPECT_EQ(names_in(landed), expected);
    EXPECT_EQ(read_file(landed + "/ValdrinAppName.txt"), "Gait Lab Viewer\n");
  }
}

// A protected report travels as its packed file in the archive too: the texts it holds inside
// and the marker sets are left out as the export into a folder leaves them out, and the viewer
// unpacked beside the packed file opens it.
TEST_F(CompressedExportTest, TheProtectedArchiveHoldsThePackedFileWithoutTheTextFiles) {
  if (!on_path("zip")) GTEST_SKIP() << "zip is not installed (scripts/setup installs it)";
  VValdrinViewerDoc& report = new_report(home().path() + "/reports/Run");
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdProtectExportedReport));
  VDataRTF* text = report.GetReportTextData();
  ASSERT_NE(text, nullptr);
  text->SetText({'{', '\\', 'r', 't', 'f', '1', '}'});
  write_file(report.GetReportFolder() + "/Run.rtf", "{\\rtf1}");
  VPreferences::Instance().default_import_folder = exports_;
  prompts().expect_file_save().pick_file(exports_ + "/Run.zip");
  prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportCompressed));
  ASSERT_TRUE(prompts().verify());
  const std::string unpacked = home().path() + "/unpacked/Run";
  ASSERT_TRUE(unpack(exports_ + "/Run.zip", unpacked));
  EXPECT_EQ(names_in(unpacked),
            (std::set<std::string>{"Run.vd", "valdrinviewer", "libviewerparts.so"}));
  bool packed = false;
  EXPECT_EQ(open_in_viewer("", unpacked, &packed), "Walk 1");
  EXPECT_TRUE(packed);
}

// The archive written is the file the question and the message name, however the name was
// typed: a name without ".zip" is the archive's name with it, and a dotted name is a name.
TEST_F(CompressedExportTest, TheArchiveIsTheFileTheQuestionAndTheMessageName) {
  if (!on_path("zip")) GTEST_SKIP() << "zip is not installed (scripts/setup installs it)";
  new_report(home().path() + "/reports/Walk");
  VPreferences::Instance().default_import_folder = exports_;
  const std::string walk = exports_ + "/Walk.zip";
  write_file(walk, "the person's own archive");

  // "Walk" with Walk.zip there: asked first, and No leaves it as it was.
  prompts().expect_file_save().pick_file(exports_ + "/Walk");
  prompts()
      .expect_message_box(ids::kExportReplaceArchive)
      .with_text(walk + " already exists.")
      .answer(plat::prompt::kAnswerNo);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportCompressed));
  EXPECT_EQ(read_file(walk), "the person's own archive");
  EXPECT_EQ(names_in(exports_), std::set<std::string>{"Walk.zip"});
  ASSERT_TRUE(prompts().verify());

  // Yes: the new archive takes its place, and the message names it.
  prompts().expect_file_save().pick_file(exports_ + "/Walk");
  prompts()
      .expect_message_box(ids::kExportReplaceArchive)
      .with_text(walk + " already exists.")
      .answer(plat::prompt::kAnswerYes);
  prompts()
      .expect_message_box(ids::kExportSucceeded)
      .with_text("Report Walk exported successfully to\n" + walk)
      .answer(plat::prompt::kAnswerOk);
  EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportCompressed));
  const std::vector<std::string> replaced = zip_entries(walk);
  EXPECT_NE(std::find(replaced.begin(), replaced.end(), "Walk.vrf"), replaced.end());
  EXPECT_EQ(names_in(exports_), std::set<std::string>{"Walk.zip"});
  ASSERT_TRUE(prompts().verify());

  // A dotted name gets ".zip" too; ".zip" in any letter case is the archive's already. Nothing
  // is there of those names, so nothing is asked.
  const std::pair<const char*, const char*> named[] = {
      {"Anna.Berg.2026-12-17", "Anna.Berg.2026-12-17.zip"},
      {"Gait.ZIP", "Gait.ZIP"},
  };
  for (const auto& [typed, archive] : named) {
    prompts().expect_file_save().pick_file(exports_ + "/" + typed);
    prompts()
        .expect_message_box(ids::kExportSucceeded)
        .with_text("Report Walk exported successfully to\n" + exports_ + "/" + archive)
        .answer(plat::prompt::kAnswerOk);
    EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportCompressed));
    const std::vector<std::string> entries = zip_entries(exports_ + "/" + archive);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Walk.dat"), entries.end()) << typed;
    ASSERT_TRUE(prompts().verify()) << typed;
  }
  EXPECT_EQ(names_in(exports_),
            (std::set<std::string>{"Walk.zip", "Anna.Berg.2026-12-17.zip", "Gait.ZIP"}));
}

// A report whose name reads like an option is archived as any other: its files reach the
// archiver as names.
TEST_F(CompressedExportTest, AReportNamedLikeAnOptionIsArchived) {
  if (!on_path("zip")) GTEST_SKIP() << "zip is not installed (scripts/setup installs it)";
  VPreferences::Instance().default_import_folder = exports_;
  for (const std::string name : {"-x", "--help"}) {
    new_report(home().path() + "/reports/" + name);
    prompts().expect_file_save().pick_file(exports_ + "/" + name);
    prompts()
        .expect_message_box(ids::kExportSucceeded)
        .with_text("Report " + name + " exported successfully to\n" + exports_ + "/" + name +
                   ".zip")
        .answer(plat::prompt::kAnswerOk);
    EXPECT_TRUE(choose(VValdrinViewerDoc::kCmdExportCompressed));
    const std::vector<std::string> entries = zip_entries(exports_ + "/" + name + ".zip");
    const std::set<std::string> archived(entries.begin(), entries.end());
    for (const std::string& file : {name + ".vrf", name + ".dat", std::string("valdrinviewer")})
      EXPECT_EQ(archived.count(file), 1u) << file;
    ASSERT_TRUE(prompts().verify()) << name;
  }
}

// What a receiver meets: the report exported with the viewer as it is built, and as it is
// installed (bin/ and lib/), the export unpacked or copied into a new folder, and the viewer
// started there with nothing of this machine's settings. It loads the libraries of the project
// from beside itself (the loader's own account names no file of the build: the build cannot be
// reached) and opens the report it finds beside itself, or the one it is given.
TEST_F(CompressedExportTest, TheExportedViewerStartsWhereTheBuildCannotBeReached) {
  if (!on_path("zip")) GTEST_SKIP() << "zip is not installed (scripts/setup installs it)";
  const fs::path built(VALDRINVIEWER_PROGRAM_PATH);
  const std::string build_folder = fs::path(BUILD_FOLDER).lexically_normal().string();
  // The installation: links to the built files, in the folders `cmake --install` makes.
  const std::string installed = home().path() + "/installed";
  fs::create_directories(installed + "/bin");
  fs::create_directories(installed + "/lib");
  fs::create_symlink(built, installed + "/bin/valdrinviewer");
  for (const char* library : {"libplatform.so", "libplatform_movies.so"})
    fs::create_symlink(built.parent_path() / library, installed + "/lib/" + library);
  // The authoring program here has no viewer beside it: the person browses for it.
  fs::remove(program_folder() + "/valdrinviewer");
  VPreferences::Instance().default_import_folder = exports_;

  struct Case {
    const char* report;
    std::string viewer;
    bool compressed;
  };
  const Case cases[] = {{"Built", built.string(), true},
                        {"Installed", installed + "/bin/valdrinviewer", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    new_report(home().path() + "/reports/" + c.report);
    ASSERT_NE(import_trial(SampleC3D()), nullptr);
    if (c.compressed) {
      prompts().expect_file_save().pick_file(exports_ + "/" + c.report + ".zip");
    } else {
      expect_export_folder();
    }
    prompts().expect_message_box(ids::kExportViewerMissing).answer(plat::prompt::kAnswerYes);
    prompts().expect_file_open().pick_file(c.viewer);
    prompts().expect_message_box(ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
    EXPECT_TRUE(choose(c.compressed ? VValdrinViewerDoc::kCmdExportCompressed
                                    : VValdrinViewerDoc::kCmdExportUncompressed));
    ASSERT_TRUE(prompts().verify());

    // Somewhere new, as the receiver keeps it: a folder named as people name them.
    const std::string landed = home().path() + "/elsewhere/" + c.report + " export";
    if (c.compressed) {
      ASSERT_TRUE(unpack(exports_ + "/" + c.report + ".zip", landed));
    } else {
      fs::create_directories(landed);
      fs::copy(exports_ + "/" + c.report, landed, fs::copy_options::recursive);
    }
    const std::set<std::string> names = names_in(landed);
    for (const char* file : {"valdrinviewer", "libplatform.so", "libplatform_movies.so"})
      EXPECT_EQ(names.count(file), 1u) << file;
    EXPECT_EQ(names.count("libtessark.so"), 0u) << "the viewer does not load the control";
    EXPECT_EQ(read_file(landed + "/libplatform_movies.so"),
              read_file((built.parent_path() / "libplatform_movies.so").string()));

    // Started by itself it finds the report beside it; given the report, it opens that.
    const std::vector<std::string> arguments =
        c.compressed ? std::vector<std::string>{}
                     : std::vector<std::string>{landed + "/" + c.report + ".vrf"};
    const OtherMachineRun run = run_on_other_machine(landed + "/valdrinviewer", arguments,
                                                     home().path() + "/receiver-" + c.report);
    EXPECT_EQ(run.exit_code, 0) << program_lines(run.errors);
    EXPECT_NE(run.errors.find("valdrinviewer: opened the report " + std::string(c.report) + " in " +
                              landed + "\n"),
              std::string::npos)
        << program_lines(run.errors);
    EXPECT_NE(run.errors.find("calling init: " + landed + "/libplatform.so"), std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find(build_folder), std::string::npos) << run.errors;
    // Without a display it says how to start it on one: the command as a shell takes it, and
    // only the program that is there.
    EXPECT_NE(run.errors.find("    DISPLAY=:5 '" + landed + "/valdrinviewer'\n"), std::string::npos)
        << program_lines(run.errors);
    EXPECT_NE(
        run.errors.find("The program is in " + landed + ": valdrinviewer (the report viewer).\n"),
        std::string::npos)
        << program_lines(run.errors);
  }
}

// What a program of the project writes into its dynamic section decides what travels with it:
// the libraries its run path finds (with $ORIGIN its own folder), and theirs; not the system's,
// nor a library beside it that it does not load.
TEST(ProgramLibrariesTest, TheLibrariesThatTravelAreThoseTheRunPathFinds) {
  plat::testkit::TempDir tree("program-libraries");
  const std::string bin = tree.path() + "/bin";
  const std::string lib = tree.path() + "/lib";
  write_file(bin + "/viewer",
             ElfProgram({"libplatform.so", "libparts.so", "libc.so.6"}, "$ORIGIN:$ORIGIN/../lib"));
  write_file(bin + "/libparts.so", "not read further");
  write_file(lib + "/libplatform.so", ElfProgram({"libhelper.so", "libm.so.6"}, "${ORIGIN}"));
  // A circle of needs ends.
  write_file(lib + "/libhelper.so", ElfProgram({"libplatform.so"}, "$ORIGIN"));
  write_file(lib + "/libtessark.so", ElfProgram({"libplatform.so"}, "$ORIGIN"));
  EXPECT_EQ(shell::LibrariesFoundThroughRunPath(bin + "/viewer"),
            (std::vector<std::string>{lib + "/libplatform.so", bin + "/libparts.so",
                                      lib + "/libhelper.so"}));

  // The older DT_RPATH serves a program without DT_RUNPATH, as the loader has it.
  write_file(bin + "/old", ElfProgram({"libparts.so"}, "$ORIGIN", DT_RPATH));
  EXPECT_EQ(shell::LibrariesFoundThroughRunPath(bin + "/old"),
            std::vector<std::string>{bin + "/libparts.so"});
  // Without a run path, or with one that names what only the loader knows, nothing is found.
  for (const char* run_path : {"", "$LIB", "/nowhere"}) {
    write_file(bin + "/other", ElfProgram({"libparts.so"}, run_path));
    EXPECT_TRUE(shell::LibrariesFoundThroughRunPath(bin + "/other").empty()) << run_path;
  }
  // A file that is no program, or a program cut short, names none.
  const std::string whole = read_file(bin + "/viewer");
  for (const size_t length : {size_t{0}, size_t{16}, size_t{100}, whole.size() - 8}) {
    write_file(bin + "/short", whole.substr(0, length));
    EXPECT_TRUE(shell::LibrariesFoundThroughRunPath(bin + "/short").empty()) << length;
  }
  EXPECT_TRUE(shell::LibrariesFoundThroughRunPath(bin + "/libparts.so").empty());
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
