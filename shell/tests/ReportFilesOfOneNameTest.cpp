// Files of one name brought into one report from two folders: the same trial name recorded in two
// sessions, each trial with its own film, and two pictures of one name. A saved report keeps a
// copy of each file it refers to in its own folder; each object must still refer to the file it
// was imported from once the report is saved and opened again, in both programs. The copies are
// checked against the bytes of the files the test wrote.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "databar/VTreeDialogbar.h"
#include "datamodel/VData.h"
#include "datamodel/VDataHTML.h"
#include "datamodel/VDataMovie.h"
#include "datamodel/VTreeNode.h"
#include "fileio/VFileManager.h"
#include "fileio/tests/C3DTestWriter.h"
#include "platform/dlg/Dialog.h"
#include "platform/prompt/Prompt.h"
#include "platform/testkit/FileSizeLimit.h"
#include "platform/testkit/MovieClip.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "resources/ReportExportResources.h"
#include "resources/strings/FileioStrings.h"
#include "shell/VDlgDirectory.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/DataBarRows.h"
#include "shell/testing/MenuChoice.h"
#include "shell/testing/NewReportAnswers.h"
#include "shell/tests/BothProgramsFixture.h"

namespace report_files_of_one_name_test {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<" + path + " does not open>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A short walk of one marker whose camera film is named as the trial.
std::string TrialWithMovie(const std::string& trial_name) {
  c3dtest::C3DTestWriter w;
  w.floatData = true;
  w.AddGroup("POINT");
  w.AddGroup("ANALOG");
  w.AddInts("POINT", "USED", {1});
  w.AddFloats("POINT", "RATE", {50.0f});
  w.AddStrings("POINT", "LABELS", {"LASI"});
  w.AddStrings("POINT", "UNITS", {"mm"});
  w.AddFloats("POINT", "MOVIE_DELAY", {0.0f}, {1});
  w.AddStrings("POINT", "MOVIE_ID", {trial_name});
  w.AddInts("ANALOG", "USED", {0});
  for (int f = 0; f < 20; ++f) w.AddFrame({{10.0f * static_cast<float>(f), 0, 900, 0}});
  return w.Write();
}

// The files that the movies and pictures of the folder and those below it refer to, in the order
// the folder holds them.
void CollectReferredFiles(VTreeNode* folder, std::vector<std::string>& files) {
  for (int32_t i = 0; folder != nullptr && i < folder->GetDataCount(); ++i) {
    VData* data = folder->GetData(i);
    if (auto* movie = dynamic_cast<VDataMovie*>(data)) files.push_back(movie->GetFilePath());
    if (dynamic_cast<VDataHTML*>(data) != nullptr) files.push_back(data->GetDisplayName());
  }
  for (int32_t i = 0; folder != nullptr && i < folder->GetChildCount(); ++i)
    CollectReferredFiles(folder->GetChild(i), files);
}

// The first picture or page in or below the folder.
VData* FirstPicture(VTreeNode* folder) {
  for (int32_t i = 0; folder != nullptr && i < folder->GetDataCount(); ++i) {
    if (dynamic_cast<VDataHTML*>(folder->GetData(i)) != nullptr) return folder->GetData(i);
  }
  for (int32_t i = 0; folder != nullptr && i < folder->GetChildCount(); ++i) {
    if (VData* found = FirstPicture(folder->GetChild(i))) return found;
  }
  return nullptr;
}

constexpr uint32_t kInsertMultimedia = 33020;

class ReportFilesOfOneNameTest : public shell::test::BothProgramsFixture {
 protected:
  // Data > Import File... with the file picked in its dialog.
  bool ImportThroughMenu(const std::string& path) {
    prompts().expect_file_open().pick_files({path});
    if (!shell::testing::ChooseFromMenuBar(Input(), prompts(), app_->GetMainFrame()->handle(),
                                           VFileManager::kCommandImportFile))
      return false;
    plat::ui::pump_pending();
    return true;
  }

  // The report folder opened again in the authoring program and saved there, then opened in the
  // viewer: each time its movies and pictures refer to the files expected.
  void ExpectSameFilesReopenedAndSavedAgain(const std::string& folder,
                                            const std::vector<std::string>& expected) {
    StartAuthoring();
    VValdrinViewerDoc* report = OpenReport(folder);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(ReferredFiles(report), expected) << "korvath";
    report->SetModified(1);
    ASSERT_TRUE(report->OnSaveDocument(std::string()));
    StopProgram();
    RemoveOpenReportFolder(folder);
    StartViewer(folder);
    EXPECT_EQ(ReferredFiles(ActiveReport()), expected) << "valdrinviewer, saved again";
  }

  // For each file the report's movies and pictures refer to, in the report's order, the session
  // file whose bytes it holds ("Monday/Walk01.avi"), else what it is.
  std::vector<std::string> ReferredFiles(VValdrinViewerDoc* report) const {
    std::vector<std::string> files;
    CollectReferredFiles(report != nullptr ? report->GetRoot() : nullptr, files);
    std::vector<std::string> held;
    for (std::string file : files) {
      // A name the save stored from the report's folder ("..\\photo.gif"), as this system
      // writes it.
      std::replace(file.begin(), file.end(), '\\', '/');
      const std::string bytes = Bytes(file);
      std::string which = fs::exists(file) ? "other bytes in " + file : "no file " + file;
      for (const auto& [source, source_bytes] : sources_) {
        if (bytes == source_bytes) which = source;
      }
      held.push_back(which);
    }
    return held;
  }

  // Monday's and Friday's Walk01 (each with its own film) and a photo.gif of each session, in
  // trials/ below the home folder.
  void WriteSessions() {
    int frames = 30;
    for (const char* session : {"Monday", "Friday"}) {
      const std::string dir = home().path() + "/trials/" + session;
      fs::create_directories(dir);
      home().write_file(std::string("trials/") + session + "/Walk01.c3d", TrialWithMovie("Walk01"));
      plat::testkit::ClipSpec clip;
      clip.frames = frames;
      frames += 15;
      ASSERT_TRUE(plat::testkit::write_movie_clip(dir + "/Walk01.avi", clip));
      home().write_file(std::string("trials/") + session + "/photo.gif",
                        std::string("GIF89a ") + session);
      for (const char* file : {"/Walk01.avi", "/photo.gif"})
        sources_.emplace_back(session + std::string(file), Bytes(dir + file));
    }
  }

  // In the running authoring program: Monday's Walk01 imported into the report at `monday`, saved
  // and copied in the data bar, then pasted into the report at `folder` after Friday's Walk01 and
  // both photos were imported there. The report at `folder`, or null.
  VValdrinViewerDoc* BothSessionsInOneReport(const std::string& monday, const std::string& folder) {
    VValdrinViewerDoc* one = OpenReport(monday);
    if (one == nullptr) return nullptr;
    EXPECT_TRUE(ImportThroughMenu(home().path() + "/trials/Monday/Walk01.c3d"));
    if (one->GetRoot()->GetChildCount() != 1 || !one->OnSaveDocument(std::string())) return nullptr;
    EXPECT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), one->GetRoot()->GetChild(0)));
    BarCommand(VTreeDialogbar::kCmdCopy);

    VValdrinViewerDoc* report = OpenReport(folder);
    if (report == nullptr || report == one) return nullptr;
    for (const char* file : {"Friday/Walk01.c3d", "Monday/photo.gif", "Friday/photo.gif"}) {
      EXPECT_TRUE(ImportThroughMenu(home().path() + "/trials/" + file)) << file;
    }
    shell::testing::ChooseAt(Input(), prompts(), shell::testing::ShownBarTree(*Bar()), {30, 8},
                             VTreeDialogbar::kCmdPaste);
    plat::ui::pump_pending();
    EXPECT_TRUE(prompts().verify());
    const std::vector<std::string> held = ReferredFiles(report);
    EXPECT_EQ(std::set<std::string>(held.begin(), held.end()),
              (std::set<std::string>{"Monday/Walk01.avi", "Friday/Walk01.avi", "Monday/photo.gif",
                                     "Friday/photo.gif"}));
    EXPECT_EQ(held.size(), 4u);
    return report;
  }

  // Export Report > Uncompressed... into the folder, then, where zip and unzip are installed,
  // Export Report > Compressed... beside it, unpacked as a receiver unpacks it: the exported
  // report folders, each said to be exported whole.
  std::vector<std::string> ExportBothWays(const std::string& exports, const std::string& name) {
    fs::create_directories(exports);
    VPreferences::Instance().default_import_folder = exports;
    prompts()
        .expect_dialog(VDlgDirectory::kTemplateId)
        .with_caption("Export Report to Directory")
        .answer(plat::dlg::kIdOk);
    prompts().expect_message_box(resources::ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
    EXPECT_TRUE(Command(VValdrinViewerDoc::kCmdExportUncompressed));
    EXPECT_TRUE(prompts().verify()) << "exported into a folder";
    std::vector<std::string> exported = {exports + "/" + name};
    if (std::system("command -v zip >/dev/null && command -v unzip >/dev/null") != 0)
      return exported;
    prompts().expect_file_save().pick_file(exports + "/" + name + ".zip");
    prompts().expect_message_box(resources::ids::kExportSucceeded).answer(plat::prompt::kAnswerOk);
    EXPECT_TRUE(Command(VValdrinViewerDoc::kCmdExportCompressed));
    EXPECT_TRUE(prompts().verify()) << "exported compressed";
    const std::string unpacked = exports + "/unpacked";
    const std::string unzip = "unzip -q '" + exports + "/" + name + ".zip' -d '" + unpacked + "'";
    EXPECT_EQ(std::system(unzip.c_str()), 0) << unzip;
    exported.push_back(unpacked);
    return exported;
  }

  // A picture of the report shown in a pane (Insert Multimedia on its row), which brings the
  // report's commands to the menu bar.
  void ShowFirstPicture(VValdrinViewerDoc* report) {
    VData* picture = FirstPicture(report->GetRoot());
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(shell::testing::SelectBarRows(Input(), *Bar(), {picture}));
    shell::testing::ChooseOnBarSelection(Input(), prompts(), *Bar(), kInsertMultimedia);
  }
  // With the trials' folder moved away, each exported copy of the report `name` opens in the
  // viewer showing the files expected.
  void ExpectExportsShowWithTheSessionsAway(const std::vector<std::string>& exported,
                                            const std::string& name,
                                            const std::vector<std::string>& expected) {
    fs::rename(home().path() + "/trials", home().path() + "/trials away");
    for (const std::string& copy : exported) {
      StartViewer(copy + "/" + name + ".vrf");
      EXPECT_EQ(ReferredFiles(ActiveReport()), expected) << copy;
      StopProgram();
    }
  }

  // The session files by name below trials/, with their bytes.
  std::vector<std::pair<std::string, std::string>> sources_;
};

// Monday's Walk01 with its film, copied in the data bar from Monday's report and pasted into a
// report holding Friday's Walk01 with its film, and a photo.gif imported from each session: after
// the save each movie and picture shows its own file, and so once the report opens again without
// the sessions' files and Monday's report, in either program and after a second save. The second
// file of a name replaced the first's copy in the report's folder, and Monday's trial showed
// Friday's film (or the first photo the second).
TEST_F(ReportFilesOfOneNameTest, FilesOfOneNameFromTwoFoldersKeepTheirOwnCopies) {
  const std::string monday = home().path() + "/reports/Monday";
  const std::string folder = home().path() + "/reports/Sessions";
  ASSERT_NO_FATAL_FAILURE(WriteSessions());
  StartAuthoring();
  VValdrinViewerDoc* report = BothSessionsInOneReport(monday, folder);
  ASSERT_NE(report, nullptr);
  const std::vector<std::string> expected = ReferredFiles(report);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  EXPECT_EQ(ReferredFiles(report), expected) << "saved";
  StopProgram();
  RemoveOpenReportFolder(folder);

  // The sessions' files and Monday's report gone: the report shows its own copies.
  fs::remove_all(home().path() + "/trials");
  fs::remove_all(monday);
  ExpectSameFilesReopenedAndSavedAgain(folder, expected);
}

// Monday's Walk01 in a report, written out with Save Data (which names it Walk01.vdx) and saved,
// then Friday's Walk01 imported beside it and saved: Friday's film is the report's copy under a
// number. Friday's trial read again from its changed file as the report opens brings that film
// again, and nothing is said to be lost; each trial keeps its own film through the next save.
TEST_F(ReportFilesOfOneNameTest, ATrialReadAgainKeepsTheFilmTheReportKeptUnderANumber) {
  const std::string folder = home().path() + "/reports/Sessions";
  ASSERT_NO_FATAL_FAILURE(WriteSessions());
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(ImportThroughMenu(home().path() + "/trials/Monday/Walk01.c3d"));
  ASSERT_EQ(report->GetRoot()->GetChildCount(), 1);
  ASSERT_TRUE(shell::testing::ClickBarFolder(Input(), *Bar(), report->GetRoot()->GetChild(0)));
  prompts().expect_file_save().pick_file(home().path() + "/Walk01.vdx");
  ASSERT_TRUE(Command(VFileManager::kCommandSaveData));
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  ASSERT_TRUE(ImportThroughMenu(home().path() + "/trials/Friday/Walk01.c3d"));
  ASSERT_EQ(report->GetRoot()->GetChildCount(), 2);
  const std::vector<std::string> expected = {"Monday/Walk01.avi", "Friday/Walk01.avi"};
  ASSERT_EQ(ReferredFiles(report), expected);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  EXPECT_EQ(ReferredFiles(report), expected) << "saved";
  StopProgram();
  RemoveOpenReportFolder(folder);

  const std::string changed = home().path() + "/trials/Friday/Walk01.c3d";
  home().write_file("trials/Friday/Walk01.c3d", TrialWithMovie("Walk01"));
  fs::last_write_time(changed, fs::file_time_type::clock::now() + std::chrono::hours(1));
  StartAuthoring();
  prompts()
      .expect_message_box(resources::ids::kImportFileModified)
      .with_text(changed)
      .answer(plat::prompt::kAnswerYes);
  report = OpenReport(folder);
  EXPECT_TRUE(prompts().verify());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(ReferredFiles(report), expected) << "read again";
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  StopProgram();
  RemoveOpenReportFolder(folder);
  fs::remove_all(home().path() + "/trials");
  StartViewer(folder);
  EXPECT_EQ(ReferredFiles(ActiveReport()), expected) << "valdrinviewer";
}

// A report kept in Monday's session folder, beside Monday's Walk01 film and photo, that holds
// Friday's Walk01 and photo as well (Monday's trial pasted from another report): exported into a
// folder and compressed, and opened in the viewer with the sessions out of reach, each movie and
// picture shows its own file. The report named Monday's files from its folder ("..\\") and kept
// Friday's in it under the same names, so that an export, which lays the report's files side by
// side, held one file of each name: in the folder Friday's replaced Monday's and the export was
// said to be whole, and the archiver refused the names twice over.
TEST_F(ReportFilesOfOneNameTest, FilesBesideTheReportAndOthersOfTheirNamesEachGoWithTheExports) {
  const std::string folder = home().path() + "/trials/Monday/Report";
  ASSERT_NO_FATAL_FAILURE(WriteSessions());
  // The viewer beside the authoring program, which the exports take along.
  home().write_file("program/valdrinviewer", "viewer program");
  StartAuthoring();
  VValdrinViewerDoc* report = BothSessionsInOneReport(home().path() + "/reports/Monday", folder);
  ASSERT_NE(report, nullptr);
  const std::vector<std::string> expected = ReferredFiles(report);
  ASSERT_NO_FATAL_FAILURE(ShowFirstPicture(report));
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  EXPECT_EQ(ReferredFiles(report), expected) << "saved";
  const std::vector<std::string> exported = ExportBothWays(home().path() + "/exports", "Report");
  StopProgram();
  RemoveOpenReportFolder(folder);

  ExpectExportsShowWithTheSessionsAway(exported, "Report", expected);
}

// A report kept in Monday's session folder, its film and photo beside it, saved and then saved
// as a new report in Friday's session folder, beside Friday's film and photo of the same names:
// the new report shows Monday's, after the save, once opened again in either program, and from
// its export with the sessions out of reach. The save had named Monday's files from the report's
// folder ("..\\"), and Save As looked that name up from the new folder and took Friday's.
TEST_F(ReportFilesOfOneNameTest, SaveAsIntoAnotherSessionKeepsTheFilesBesideTheFirstFolder) {
  const std::string folder = home().path() + "/trials/Monday/Report";
  const std::string copy = home().path() + "/trials/Friday/Review";
  ASSERT_NO_FATAL_FAILURE(WriteSessions());
  home().write_file("program/valdrinviewer", "viewer program");
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  for (const char* file : {"Monday/Walk01.c3d", "Monday/photo.gif"})
    ASSERT_TRUE(ImportThroughMenu(home().path() + "/trials/" + file)) << file;
  const std::vector<std::string> expected = {"Monday/Walk01.avi", "Monday/photo.gif"};
  ASSERT_EQ(ReferredFiles(report), expected);
  ASSERT_NO_FATAL_FAILURE(ShowFirstPicture(report));
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSave));
  EXPECT_EQ(ReferredFiles(report), expected) << "saved";

  VPreferences::Instance().report_root_directory = home().path() + "/trials/Friday";
  shell::testing::AnswerSaveAsNewFolder(prompts(), "Review");
  ASSERT_TRUE(Command(plat::fw::cmd::kFileSaveAs));
  ASSERT_TRUE(prompts().verify());
  ASSERT_EQ(report->GetReportFolder(), copy);
  EXPECT_EQ(ReferredFiles(report), expected) << "saved as";
  const std::vector<std::string> exported = ExportBothWays(home().path() + "/exports", "Review");
  StopProgram();
  RemoveOpenReportFolder(copy);
  ExpectSameFilesReopenedAndSavedAgain(copy, expected);
  StopProgram();
  RemoveOpenReportFolder(copy);

  ExpectExportsShowWithTheSessionsAway(exported, "Review", expected);
}

using plat::testkit::FileSizeLimit;

// A large picture that the report folder's disk refuses at the save (that of an export): the
// copy that failed is said, the export says it lacks the picture, and the report keeps naming
// the picture where it lies, so that the next save, with room again, takes it in and the picture
// shows once its own folder is gone. The report named the
// copy that was never written, the next save copied nothing and said nothing, and the picture
// was lost.
TEST_F(ReportFilesOfOneNameTest, AFileThatCouldNotBeCopiedIsTakenInByTheNextSave) {
  const std::string folder = home().path() + "/reports/Large";
  fs::create_directories(home().path() + "/trials");
  const std::string bytes = "GIF89a" + std::string(2 << 20, 'x');
  home().write_file("trials/large.gif", bytes);
  sources_.emplace_back("trials/large.gif", bytes);
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(ImportThroughMenu(home().path() + "/trials/large.gif"));
  const std::vector<std::string> expected = {"trials/large.gif"};
  ASSERT_EQ(ReferredFiles(report), expected);
  ASSERT_NO_FATAL_FAILURE(ShowFirstPicture(report));
  {
    // Export Report > Uncompressed..., which saves the report first: the export lacks the
    // picture as the report folder does, and says so.
    const FileSizeLimit limit(1 << 20);
    home().write_file("program/valdrinviewer", "viewer program");
    fs::create_directories(home().path() + "/exports");
    VPreferences::Instance().default_import_folder = home().path() + "/exports";
    prompts().expect_dialog(VDlgDirectory::kTemplateId).answer(plat::dlg::kIdOk);
    prompts()
        .expect_message_box()
        .with_text(home().path() + "/trials/large.gif")
        .answer(plat::prompt::kAnswerOk);
    prompts()
        .expect_message_box(resources::ids::kExportCopyFailed)
        .with_text("large.gif")
        .answer(plat::prompt::kAnswerOk);
    prompts().expect_message_box(resources::ids::kExportIncomplete).answer(plat::prompt::kAnswerOk);
    ASSERT_TRUE(Command(VValdrinViewerDoc::kCmdExportUncompressed));
    EXPECT_TRUE(prompts().verify()) << "the copy that failed is said once, and the export lacks it";
  }
  EXPECT_FALSE(fs::exists(folder + "/large.gif"));
  EXPECT_EQ(ReferredFiles(report), expected) << "saved without the copy";
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  EXPECT_EQ(ReferredFiles(report), expected) << "saved with room";
  StopProgram();
  RemoveOpenReportFolder(folder);
  fs::remove_all(home().path() + "/trials");
  ExpectSameFilesReopenedAndSavedAgain(folder, expected);
}

// Pictures and a page whose names hold letters the report's records cannot store (Polish,
// Chinese and Greek letters, which the records' code page lacks), one of them beside the report
// folder, imported with one whose name they can store (Swedish, with a space): once saved, the
// files removed and the report opened again, each still shows its own bytes, in either program
// and after a second save. The records stored each such name with "?" in place of the letters,
// so that the report found none of them again, and a picture beside the report folder was not
// even copied into it.
TEST_F(ReportFilesOfOneNameTest, FilesNamedWithLettersTheRecordsLackAreFoundAgain) {
  const std::string folder = home().path() + "/reports/Letters";
  const std::vector<std::string> files = {"trials/Zdjęcie chodu.gif", "trials/步态 Ω.gif",
                                          "trials/Gång 1.gif", "reports/Ścieżka.gif",
                                          "trials/Strona ł.htm"};
  fs::create_directories(home().path() + "/trials");
  fs::create_directories(home().path() + "/reports");
  for (const std::string& file : files) {
    const std::string bytes = file.ends_with(".htm")
                                  ? "<html><body><img src=\"Gång 1.gif\"></body></html>"
                                  : "GIF89a " + file;
    home().write_file(file, bytes);
    sources_.emplace_back(file, bytes);
  }
  StartAuthoring();
  VValdrinViewerDoc* report = OpenReport(folder);
  ASSERT_NE(report, nullptr);
  for (const std::string& file : files)
    ASSERT_TRUE(ImportThroughMenu(home().path() + "/" + file)) << file;
  const std::vector<std::string> expected = ReferredFiles(report);
  ASSERT_EQ(expected, files);
  ASSERT_TRUE(report->OnSaveDocument(std::string()));
  EXPECT_EQ(ReferredFiles(report), expected) << "saved";
  // The name the records can store stays the file's own.
  EXPECT_TRUE(fs::exists(fs::path(folder + "/Gång 1.gif")));
  StopProgram();
  RemoveOpenReportFolder(folder);

  fs::remove_all(home().path() + "/trials");
  fs::remove(fs::path(home().path() + "/reports/Ścieżka.gif"));
  ExpectSameFilesReopenedAndSavedAgain(folder, expected);
}

}  // namespace
}  // namespace report_files_of_one_name_test
