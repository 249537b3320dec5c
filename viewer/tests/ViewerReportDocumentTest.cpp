// The viewer's report document: paths resolved to a report's folder and name in its three
// shapes, the packed file preferred, missing files named, one registration per report, damaged
// records refused, linked reports found relative to the report, closing without questions, and
// a report the authoring program has open shown with a word about it.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dlg/Dialog.h"
#include "platform/dlg/DialogDriver.h"
#include "platform/fw/Application.h"
#include "platform/prompt/Prompt.h"
#include "platform/sys/Process.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "resources/strings/ShellStrings.h"
#include "resources/strings/ViewerStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFolderLock.h"
#include "viewer/VDlgOpenReport.h"
#include "viewer/VViewerReportDoc.h"
#include "viewer/tests/ViewerTest.h"
#include "views/VValdrinTimeManager.h"

namespace viewer::test {
namespace {

namespace fs = std::filesystem;
namespace ids = resources::ids;

class ViewerReportDocumentTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    start_viewer();
  }
  VViewerReportDoc* open(const std::string& path) {
    return dynamic_cast<VViewerReportDoc*>(app_->open_document_file(path));
  }
};

TEST_F(ViewerReportDocumentTest, APathResolvesToTheReportsFolderAndName) {
  const std::string e = home().path() + "/E";
  write_pair(e + "/R1", "R1");
  write_pair(e + "/F", "R2");  // a pair named apart from its folder
  write_packed(e + "/G", "R4");
  write_pair(e + "/P", "R3", "Pair");
  write_packed(e + "/P", "R3");
  fs::create_directories(e + "/W");
  write_file(e + "/W/W.vrf", "damaged");  // never read while W.vd is there
  write_file(e + "/W/W.dat", "damaged");
  write_packed(e + "/W", "W");
  // A report saved again after it was exported packed: its pair is newer than the packed file.
  write_packed(e + "/S", "S");
  write_pair(e + "/S", "S", "Saved since");
  // Files written one after the other can carry one time stamp (the clock's tick is coarse);
  // the save came a second after the export.
  const fs::file_time_type exported = fs::last_write_time(e + "/S/S.vd");
  for (const char* file : {"/S/S.vrf", "/S/S.dat"})
    fs::last_write_time(e + file, exported + std::chrono::seconds(1));
  // Report names are typed freely in File > New, and may end like a report file.
  write_pair(e + "/Run.vd", "Run.vd");
  write_packed(e + "/Walk.dat", "Walk.dat");
  write_pair(e + "/Hop.vrf", "Hop");  // a report folder renamed so

  struct Case {
    std::string path;
    std::string folder;
    std::string name;
    bool packed;
    std::string trial;
  };
  const Case cases[] = {
      {e + "/R1", e + "/R1", "R1", false, "Trial"},
      {e + "/R1/", e + "/R1", "R1", false, "Trial"},
      {e + "/R1/R1.vrf", e + "/R1", "R1", false, "Trial"},
      {e + "/R1/R1.dat", e + "/R1", "R1", false, "Trial"},
      {e + "/F/R2.dat", e + "/F", "R2", false, "Trial"},
      {e + "/F/R2", e + "/F", "R2", false, "Trial"},
      // The folder alone (as a report node's folder renamed after a save, or the folder of a
      // report file named on the command line): its one report.
      {e + "/F", e + "/F", "R2", false, "Trial"},
      // A packed report's folder renamed after the export: its one packed file.
      {e + "/G", e + "/G", "R4", true, "Packed"},
      {e + "/P/R3.dat", e + "/P", "R3", true, "Packed"},
      {e + "/W", e + "/W", "W", true, "Packed"},
      {e + "/W/W.vd", e + "/W", "W", true, "Packed"},
      {e + "/S", e + "/S", "S", false, "Saved since"},
      {e + "/S/S.vd", e + "/S", "S", false, "Saved since"},
      {e + "/Run.vd", e + "/Run.vd", "Run.vd", false, "Trial"},
      {e + "/Run.vd/Run.vd", e + "/Run.vd", "Run.vd", false, "Trial"},
      {e + "/Run.vd/Run.vd.vrf", e + "/Run.vd", "Run.vd", false, "Trial"},
      {e + "/Run.vd/Run.vd.dat", e + "/Run.vd", "Run.vd", false, "Trial"},
      {e + "/Walk.dat", e + "/Walk.dat", "Walk.dat", true, "Packed"},
      {e + "/Walk.dat/Walk.dat", e + "/Walk.dat", "Walk.dat", true, "Packed"},
      {e + "/Walk.dat/Walk.dat.vd", e + "/Walk.dat", "Walk.dat", true, "Packed"},
      {e + "/Hop.vrf", e + "/Hop.vrf", "Hop", false, "Trial"},
  };
  for (const Case& c : cases) {
    VViewerReportDoc* report = open(c.path);
    ASSERT_NE(report, nullptr) << c.path;
    EXPECT_EQ(report->GetReportFolder(), c.folder) << c.path;
    EXPECT_EQ(report->GetReportName(), c.name) << c.path;
    EXPECT_EQ(report->IsPacked(), c.packed) << c.path;
    EXPECT_EQ(first_trial(*report), c.trial) << c.path;
    EXPECT_EQ(current_folder(), c.folder) << c.path;
    EXPECT_EQ(GetOpenReportFolders(), std::vector<std::string>{c.folder + "/" + c.name});
    app_->close_all_documents();
    EXPECT_TRUE(GetOpenReportFolders().empty()) << c.path;
  }
}

// A folder that holds several reports named apart from it (several reports exported beside one
// viewer), chosen with File Open: the person picks one of them in the Open Report dialog, and a
// report picked that is open already comes forward; Cancel there opens nothing and says nothing.
TEST_F(ViewerReportDocumentTest, AFolderOfSeveralReportsAsksWhichToOpen) {
  const std::string folder = home().path() + "/Exported";
  write_pair(folder, "Walk", "Walking");
  write_pair(folder, "Run", "Running");
  const auto open_from_folder = [&](int32_t pick) {
    prompts().expect_folder().pick_folder(folder);
    prompts().expect_dialog(VDlgOpenReport::kTemplateId).drive([pick](plat::dlg::DialogDriver& d) {
      ASSERT_EQ(d.item_count(VDlgOpenReport::kListControl), 2);
      if (pick < 0) {
        d.click(plat::dlg::kIdCancel);
        return;
      }
      EXPECT_TRUE(d.select(VDlgOpenReport::kListControl, pick));
      d.click(plat::dlg::kIdOk);
    });
    ASSERT_TRUE(app_->GetMainFrame()->execute_command(plat::fw::cmd::kFileOpen));
    plat::ui::pump_pending();
  };
  // The report in front, by what it holds, and the main window's caption, which names it.
  const auto shown = [&]() -> std::string {
    auto* report = dynamic_cast<VViewerReportDoc*>(app_->GetMainFrame()->active_document());
    return report == nullptr ? std::string() : first_trial(*report);
  };
  const auto caption = [&] { return plat::ui::window_text(app_->GetMainFrame()->handle()); };

  open_from_folder(1);  // "Walk", listed after "Run"
  ASSERT_EQ(open_reports().size(), 1u);
  EXPECT_EQ(open_reports()[0]->GetReportFolder(), folder);
  EXPECT_EQ(open_reports()[0]->GetReportName(), "Walk");
  EXPECT_EQ(shown(), "Walking");
  EXPECT_TRUE(caption().ends_with(" - " + folder + "/Walk")) << caption();

  open_from_folder(0);
  EXPECT_EQ(open_reports().size(), 2u);
  EXPECT_EQ(shown(), "Running");
  EXPECT_TRUE(caption().ends_with(" - " + folder + "/Run")) << caption();

  open_from_folder(1);  // open already: it comes forward, and nothing is asked
  EXPECT_EQ(open_reports().size(), 2u);
  EXPECT_EQ(shown(), "Walking");

  open_from_folder(-1);
  EXPECT_EQ(open_reports().size(), 2u);
  EXPECT_EQ(shown(), "Walking");
}

TEST_F(ViewerReportDocumentTest, MissingFilesAreNamedAndLeaveNothingRegistered) {
  const std::string folder = home().path() + "/M";
  fs::create_directories(folder);
  write_file(folder + "/M.vrf", "x");
  prompts()
      .expect_message_box(ids::kShellDataFileMissing)
      .with_text(folder + "/M.dat")
      .with_icon(plat::prompt::kIconWarning);
  EXPECT_EQ(open(folder), nullptr);

  const std::string empty = home().path() + "/N";
  fs::create_directories(empty);
  prompts()
      .expect_message_box(ids::kShellReportFileMissing)
      .with_text(empty + "/N.vrf")
      .with_icon(plat::prompt::kIconWarning);
  EXPECT_EQ(open(empty), nullptr);

  prompts().expect_message_box(ids::kShellReportFileMissing).with_text("/nowhere/Gait.vrf");
  EXPECT_EQ(open(home().path() + "/nowhere/Gait.vd"), nullptr);
  EXPECT_TRUE(GetOpenReportFolders().empty());
  EXPECT_TRUE(open_reports().empty());
}

TEST_F(ViewerReportDocumentTest, OneReportOpensOnceWhateverItsSpellingAndNeighboursOpenSideBySide) {
  write_packed(program_folder(), "A");
  write_packed(program_folder(), "B");
  ASSERT_NE(open(program_folder() + "/A"), nullptr);
  ASSERT_NE(open(program_folder() + "/B.vd"), nullptr);
  prompts().expect_message_box(ids::kShellReportAlreadyOpen).with_text("Report already open!");
  EXPECT_EQ(open(program_folder() + "/A.vd"), nullptr);
  EXPECT_EQ(open_reports().size(), 2u);
}

TEST_F(ViewerReportDocumentTest, ADamagedRecordIsShownAndTheReportStaysClosed) {
  write_packed(program_folder(), "Cut");
  const std::string path = program_folder() + "/Cut.vd";
  fs::resize_file(path, fs::file_size(path) - 3);
  prompts().expect_message_box().with_icon(plat::prompt::kIconWarning);
  EXPECT_EQ(open(path), nullptr);
  EXPECT_TRUE(GetOpenReportFolders().empty());

  // Once mended, the same report opens.
  write_packed(program_folder(), "Cut");
  EXPECT_NE(open(path), nullptr);
}

TEST_F(ViewerReportDocumentTest, ALinkedReportIsFoundFromWhereTheReportWasOpened) {
  struct Case {
    const char* opened;
    const char* link;
    const char* target;
  };
  const Case cases[] = {
      {"/E/R1/R1.vd", "\\..\\R2", "/E/R2"},
      {"/E/R1/R1", "\\..\\R2", "/E/R2"},
      {"/E/R1", "\\..\\R2", "/E/R2"},
      {"/E/R1/R1.dat", "\\..\\R2.vrf", "/E/R2"},
      {"/E/R1", "\\Sub", "/E/R1/Sub"},
      {"/E/R1", "C:\\Reports\\R9.vd", "C:/Reports/R9"},
      {"/E/R1", "/data/R4", "/data/R4"},
      // A report folder whose parent's name only ends with the report's name is the report's
      // own folder: its neighbours lie beside it, not beside the parent.
      {"/E/Session_R1/R1", "\\..\\R2", "/E/Session_R1/R2"},
      {"/E/Session_R1/R1/R1", "\\..\\R2", "/E/Session_R1/R2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinkedReportPath(c.opened, c.link), c.target) << c.opened << " " << c.link;
  }

  const std::string e = home().path() + "/E";
  write_packed(e + "/R1", "R1");
  write_pair(e + "/R2", "R2");
  VViewerReportDoc* first = open(e + "/R1/R1.vd");
  ASSERT_NE(first, nullptr);
  first->OpenLinkedReport("\\..\\R2");
  const std::vector<VViewerReportDoc*> reports = open_reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1]->GetReportFolder(), e + "/R2");
}

// A report whose name ends like a report file ("Run.vd", as typed in File > New) opens with File
// Open; links from it find their reports beside it, and a link to it, by its folder or as the
// authoring program stores links (its data file), opens it.
TEST_F(ViewerReportDocumentTest, AReportNamedLikeAReportFileOpensWithFileOpenAndThroughLinks) {
  const std::string e = home().path() + "/E";
  write_pair(e + "/Run.vd", "Run.vd", "Running");
  write_pair(e + "/R2", "R2", "Second");
  write_packed(e + "/Walk.dat", "Walk.dat");
  write_pair(e + "/Hop.vrf", "Hop.vrf", "Hopping");
  prompts().expect_folder().pick_folder(e + "/Run.vd");
  ASSERT_TRUE(app_->GetMainFrame()->execute_command(plat::fw::cmd::kFileOpen));
  plat::ui::pump_pending();
  ASSERT_EQ(open_reports().size(), 1u);
  VViewerReportDoc* run = open_reports()[0];
  EXPECT_EQ(run->GetReportFolder(), e + "/Run.vd");
  EXPECT_EQ(first_trial(*run), "Running");

  run->OpenLinkedReport("\\..\\R2\\R2.dat");
  ASSERT_EQ(open_reports().size(), 2u);
  VViewerReportDoc* second = open_reports()[1];
  EXPECT_EQ(second->GetReportFolder(), e + "/R2");
  EXPECT_EQ(first_trial(*second), "Second");

  second->OpenLinkedReport("\\..\\Walk.dat");
  ASSERT_EQ(open_reports().size(), 3u);
  EXPECT_EQ(open_reports()[2]->GetReportFolder(), e + "/Walk.dat");
  EXPECT_EQ(open_reports()[2]->GetReportName(), "Walk.dat");
  second->OpenLinkedReport("\\..\\Hop.vrf\\Hop.vrf.dat");
  ASSERT_EQ(open_reports().size(), 4u);
  EXPECT_EQ(open_reports()[3]->GetReportFolder(), e + "/Hop.vrf");
  EXPECT_EQ(first_trial(*open_reports()[3]), "Hopping");
}

TEST_F(ViewerReportDocumentTest, ClosingAsksNothingAndTheProgramFolderBecomesCurrent) {
  write_packed(program_folder(), "A");
  const std::string other = home().path() + "/Other";
  write_pair(other, "Other");
  VViewerReportDoc* report = open(other);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(current_folder(), other);
  EXPECT_EQ(report->GetOperationStack(), nullptr);
  report->SetModified(1);
  report->set_modified(true);
  // The viewer never saves.
  EXPECT_FALSE(report->on_save_document(other));
  app_->GetMainFrame()->on_close();  // the strict provider fails the test on any question
  plat::ui::pump_pending();
  EXPECT_TRUE(open_reports().empty());
  EXPECT_EQ(current_folder(), program_folder());
  app_->close_all_documents();
}

// --- a report the authoring program has open

// The authoring program's lock file in a report folder as it writes it: the process, the host
// and the program, one a line; held (locked through a descriptor of its own) while that program
// has the report open, left behind unheld when it ended without removing it.
class AuthorLockFile {
 public:
  AuthorLockFile(const std::string& folder, uint32_t process, bool held)
      : path_(folder + "/" + shell::kReportLockFileName),
        descriptor_(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    const std::string owner = std::to_string(process) + "\nlab-2\nKorvath\n";
    EXPECT_EQ(::write(descriptor_, owner.data(), owner.size()), static_cast<ssize_t>(owner.size()));
    if (held) {
      EXPECT_EQ(::flock(descriptor_, LOCK_EX | LOCK_NB), 0);
    } else {
      ::close(descriptor_);
      descriptor_ = -1;
    }
  }
  ~AuthorLockFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  // Whether a program that came now would find the lock taken.
  bool held_for_others() const {
    const int other = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool taken = ::flock(other, LOCK_EX | LOCK_NB) != 0;
    ::close(other);
    return taken;
  }

 private:
  std::string path_;
  int descriptor_;
};

// Every file of the folder with its bytes.
std::map<std::string, std::string> folder_contents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    contents[entry.path().filename().string()] = bytes.str();
  }
  return contents;
}

// The id of a process that has ended.
uint32_t ended_process() {
  plat::sys::Process process = plat::sys::Process::start("true", {});
  EXPECT_TRUE(process.started());
  EXPECT_EQ(process.wait(plat::sys::kInfinite), plat::sys::WaitStatus::kSignalled);
  return process.id();
}

// The viewer reads a report the authoring program holds as it lies on the disk, tells the person
// once that changes made there later are not shown, and leaves that program's lock as it was. A
// lock file no running program holds (its program ended, whatever process has its number now)
// opens the report without a word, as the authoring program would take that lock over.
TEST_F(ViewerReportDocumentTest, AReportTheAuthoringProgramHoldsOpensWithOneWordAboutIt) {
  const uint32_t running = plat::sys::current_process_id();
  const uint32_t ended = ended_process();
  struct Case {
    const char* lock;
    uint32_t process;
    bool held;
  };
  const Case cases[] = {
      {"held by the running authoring program", running, true},
      {"left by an authoring program that ended", ended, false},
      {"left behind, its process number now a running program's", running, false},
  };
  const std::string report = home().path() + "/Gait";
  write_pair(report, "Gait");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    {
      const AuthorLockFile lock(report, c.process, c.held);
      const auto before = folder_contents(report);
      if (c.held) {
        prompts()
            .expect_message_box(ids::kViewerReportOpenInAuthor)
            .with_text("This report is open in Korvath (process " + std::to_string(c.process) +
                       "). Changes made there after this point are not shown.")
            .with_icon(plat::prompt::kIconInformation);
      }
      VViewerReportDoc* opened = open(report);
      ASSERT_NE(opened, nullptr);
      EXPECT_EQ(first_trial(*opened), "Trial");
      ASSERT_TRUE(prompts().verify());
      // Read-only: nothing of the folder changes, nor on closing; the lock stays its owner's.
      EXPECT_FALSE(opened->on_save_document(report));
      app_->close_all_documents();
      EXPECT_TRUE(open_reports().empty());
      EXPECT_EQ(folder_contents(report), before);
      EXPECT_EQ(lock.held_for_others(), c.held);
    }
    fs::remove(report + "/" + shell::kReportLockFileName);
  }
}

// The authoring program, holding the report, is putting a save in place as the viewer opens it:
// the viewer reads that save from the names its files wait under, also where an older packed
// file lies beside the report, and moves none of them.
TEST_F(ViewerReportDocumentTest, ASaveUnderWayInTheAuthoringProgramIsReadFromItsWaitingFiles) {
  const std::string report = home().path() + "/Gait";
  write_pair(report, "Gait", "Old");
  write_packed(report, "Gait", "Exported");
  const std::string scratch = home().path() + "/scratch";
  write_pair(scratch, "Gait", "New");
  fs::rename(scratch + "/Gait.dat", report + "/tmp-7-1.dat");
  fs::rename(scratch + "/Gait.vrf", report + "/tmp-7-2.vrf");
  write_file(report + "/.report.save", "1\ntmp-7-1.dat\tGait.dat\ntmp-7-2.vrf\tGait.vrf\n");
  const AuthorLockFile lock(report, plat::sys::current_process_id(), true);
  const auto before = folder_contents(report);
  prompts().expect_message_box(ids::kViewerReportOpenInAuthor);
  VViewerReportDoc* opened = open(report);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(first_trial(*opened), "New");
  EXPECT_FALSE(opened->IsPacked());
  app_->close_all_documents();
  EXPECT_EQ(folder_contents(report), before);
}

// The record of a switch as the authoring program of this build writes it (version 2): the moves
// after a first line "2", then "end" and the FNV-1a check of the lines before it.
std::string switch_record(const std::vector<std::pair<std::string, std::string>>& moves) {
  std::string lines = "2\n";
  for (const auto& [waiting, target] : moves) lines += waiting + "\t" + target + "\n";
  uint64_t check = 0xcbf29ce484222325ull;
  for (const char c : lines) check = (check ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  char end[32];
  std::snprintf(end, sizeof end, "end %016llx\n", static_cast<unsigned long long>(check));
  return lines + end;
}

// A save of this build records its switch before its files are whole: the new save is the report
// only once one of its files has taken its place. The viewer reads the old files while all of the
// save's files still wait, and the new ones (from where they wait, or from their places) once one
// has moved; it moves none of them while the authoring program holds the report.
TEST_F(ViewerReportDocumentTest, ASaveUnderWayIsTheReportOnceItsFirstFileHasTakenItsPlace) {
  // The two saves told apart by the data's trial and the layout's playback speed.
  const std::string report = home().path() + "/Gait";
  write_pair(report, "Gait", "Old", 1, 2.0);
  const std::string scratch = home().path() + "/scratch";
  write_pair(scratch, "Gait", "New", 1, 3.0);
  fs::rename(scratch + "/Gait.dat", report + "/tmp-7-1.dat");
  fs::rename(scratch + "/Gait.vrf", report + "/tmp-7-2.vrf");
  write_file(report + "/.report.save",
             switch_record({{"tmp-7-1.dat", "Gait.dat"}, {"tmp-7-2.vrf", "Gait.vrf"}}));
  const AuthorLockFile lock(report, plat::sys::current_process_id(), true);
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "the data moved" : "every file waiting");
    if (moved) fs::rename(report + "/tmp-7-1.dat", report + "/Gait.dat");
    const auto before = folder_contents(report);
    prompts().expect_message_box(ids::kViewerReportOpenInAuthor);
    VViewerReportDoc* opened = open(report);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(first_trial(*opened), moved ? "New" : "Old");
    EXPECT_EQ(opened->GetTimeManager()->GetSpeed(), moved ? 3.0 : 2.0);
    app_->close_all_documents();
    EXPECT_EQ(folder_contents(report), before);
  }
}

// A save of this build cut short, in a folder no program holds: before any of its files moved the
// old save opens and the save's files go; after one moved the save is finished and the new one
// opens. A record that did not reach the disk whole (its check fails) goes, and moves nothing.
TEST_F(ViewerReportDocumentTest, ASaveCutShortIsFinishedOrTakenAwayWhole) {
  const struct {
    const char* cut;
    bool moved;
    bool damaged;
    const char* opens_as;
  } cases[] = {
      {"every file waiting", false, false, "Old"},
      {"the data moved", true, false, "New"},
      {"a damaged record", false, true, "Old"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    const std::string report = home().path() + "/Cut" + std::to_string(++number) + "/Gait";
    write_pair(report, "Gait", "Old", 1, 2.0);
    const std::string scratch = home().path() + "/scratch" + std::to_string(number);
    write_pair(scratch, "Gait", "New", 1, 3.0);
    fs::rename(scratch + "/Gait.dat", report + "/tmp-7-1.dat");
    fs::rename(scratch + "/Gait.vrf", report + "/tmp-7-2.vrf");
    std::string record = switch_record({{"tmp-7-1.dat", "Gait.dat"}, {"tmp-7-2.vrf", "Gait.vrf"}});
    if (c.damaged) record[2] = 'x';
    write_file(report + "/.report.save", record);
    if (c.moved) fs::rename(report + "/tmp-7-1.dat", report + "/Gait.dat");
    VViewerReportDoc* opened = open(report);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(first_trial(*opened), c.opens_as);
    EXPECT_EQ(opened->GetTimeManager()->GetSpeed(), c.opens_as == std::string("New") ? 3.0 : 2.0);
    app_->close_all_documents();
    const auto left = folder_contents(report);
    EXPECT_EQ(left.count(".report.save"), 0u);
    if (!c.damaged) {
      for (const auto& [name, bytes] : left) EXPECT_FALSE(name.starts_with("tmp-")) << name;
    }
  }
}

// The authoring program saves the report as it does: each new file written whole under a waiting
// name and the switch recorded (before the files are written, or after), then the data and the
// layout put in place and the record removed.
// Here a child process saves one report again and again, mostly three milliseconds apart,
// alternating between two saves' files, until the test ends it. Only system calls run in the child.
class RepeatedSaves {
 public:
  // `version`: the record of the switch as the authoring program writes it: 1 (earlier builds),
  // written once the files are whole; 2 (this build), standing in the folder from the start of
  // each save, its lines written while the files are.
  RepeatedSaves(const std::string& report, const std::string (&data)[2],
                const std::string (&layout)[2], int version) {
    child_ = ::fork();
    if (child_ != 0) return;
    char waiting_data[4096];
    char waiting_layout[4096];
    char record[4096];
    char waiting_record[4096];
    char report_data[4096];
    char report_layout[4096];
    std::snprintf(record, sizeof record, "%s/.report.save", report.c_str());
    std::snprintf(waiting_record, sizeof waiting_record, "%s/tmp-9-0.save", report.c_str());
    std::snprintf(report_data, sizeof report_data, "%s/Gait.dat", report.c_str());
    std::snprintf(report_layout, sizeof report_layout, "%s/Gait.vrf", report.c_str());
    const auto put = [](const char* path, const char* bytes, size_t size) {
      const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (file < 0) ::_exit(2);
      while (size > 0) {
        const ssize_t written = ::write(file, bytes, size);
        if (written <= 0) ::_exit(2);
        bytes += written;
        size -= static_cast<size_t>(written);
      }
      ::close(file);
    };
    // At most a few minutes' saves, should the test not end the child.
    for (int save = 1; save < 200000; ++save) {
      const int which = save % 2;
      std::snprintf(waiting_data, sizeof waiting_data, "%s/tmp-9-%d.dat", report.c_str(), save);
      std::snprintf(waiting_layout, sizeof waiting_layout, "%s/tmp-9-%d.vrf", report.c_str(), save);
      if (version == 2) {
        put(waiting_record, "", 0);
        ::rename(waiting_record, record);
      }
      put(waiting_data, data[which].data(), data[which].size());
      put(waiting_layout, layout[which].data(), layout[which].size());
      char lines[256];
      int size =
          std::snprintf(lines, sizeof lines, "%d\ntmp-9-%d.dat\tGait.dat\ntmp-9-%d.vrf\tGait.vrf\n",
                        version, save, save);
      if (version == 2) {
        uint64_t check = 0xcbf29ce484222325ull;
        for (int i = 0; i < size; ++i)
          check = (check ^ static_cast<unsigned char>(lines[i])) * 0x100000001b3ull;
        size += std::snprintf(lines + size, sizeof lines - static_cast<size_t>(size),
                              "end %016llx\n", static_cast<unsigned long long>(check));
        put(record, lines, static_cast<size_t>(size));
      } else {
        put(waiting_record, lines, static_cast<size_t>(size));
        ::rename(waiting_record, record);
      }
      ::rename(waiting_data, report_data);
      ::rename(waiting_layout, report_layout);
      ::unlink(record);
      // A pause now and then, as between a person's saves: an open that keeps meeting a save
      // under way waits for one.
      ::usleep(save % 30 == 0 ? 40000 : 3000);
    }
    ::_exit(0);
  }
  ~RepeatedSaves() {
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  RepeatedSaves(const RepeatedSaves&) = delete;
  RepeatedSaves& operator=(const RepeatedSaves&) = delete;
  bool started() const { return child_ > 0; }

 private:
  pid_t child_ = -1;
};

std::string file_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The authoring program, holding the report, saves it again and again while the viewer opens it:
// every open shows one save, the layout with its own data, never the layout of one save with the
// data of the other.
TEST_F(ViewerReportDocumentTest, AReportOpenedWhileTheAuthoringProgramSavesItShowsOneSave) {
  // Two saves, told apart by the data's trial and the layout's playback speed.
  const std::string a = home().path() + "/A";
  const std::string b = home().path() + "/B";
  write_pair(a, "Gait", "A", 1, 2.0);
  write_pair(b, "Gait", "B", 1, 3.0);
  const std::string data[2] = {file_bytes(a + "/Gait.dat"), file_bytes(b + "/Gait.dat")};
  const std::string layout[2] = {file_bytes(a + "/Gait.vrf"), file_bytes(b + "/Gait.vrf")};
  for (const int version : {1, 2}) {
    SCOPED_TRACE("record of version " + std::to_string(version));
    const std::string report = home().path() + "/V" + std::to_string(version) + "/Gait";
    write_pair(report, "Gait", "A", 1, 2.0);
    const AuthorLockFile lock(report, plat::sys::current_process_id(), true);
    const RepeatedSaves saves(report, data, layout, version);
    ASSERT_TRUE(saves.started());
    std::map<std::string, int> shown;
    int mixed = 0;
    for (int n = 0; n < 200; ++n) {
      prompts().expect_message_box(ids::kViewerReportOpenInAuthor);
      VViewerReportDoc* opened = open(report);
      ASSERT_NE(opened, nullptr);
      const std::string trial = first_trial(*opened);
      ++shown[trial];
      if (opened->GetTimeManager()->GetSpeed() != (trial == "A" ? 2.0 : 3.0)) ++mixed;
      app_->close_all_documents();
    }
    EXPECT_EQ(mixed, 0);
    // Both saves were there to be read.
    EXPECT_GT(shown["A"], 0);
    EXPECT_GT(shown["B"], 0);
  }
}

}  // namespace
}  // namespace viewer::test
