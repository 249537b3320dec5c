// The report document: report folders created, adopted and registered; a saved report read back
// (the data file before the layout file); damaged or missing files refused with the system's
// message and nothing left open; and the save's failure paths, which keep the old files.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "datamodel/VElementType.h"
#include "datamodel/VTreeNode.h"
#include "drawing/IVisualClock.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "foundation/VStreamServices.h"
#include "platform/files/FileSystem.h"
#include "platform/prompt/Requests.h"
#include "platform/testkit/FileSizeLimit.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "resources/strings/ShellStrings.h"
#include "resources/strings/ViewStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VReportFolderLock.h"
#include "shell/VReportFrame.h"
#include "shell/VReportVisualClock.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/tests/ShellTest.h"
#include "views/VHyperlinkRegister.h"
#include "views/VHyperlinkSinglePane.h"
#include "views/VValdrinTimeManager.h"
#include "views/VViewStreamServices.h"
#include "views/VViewText.h"

namespace shell::test {
namespace {

namespace ids = resources::ids;
namespace fs = std::filesystem;

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The names in the folder that a save makes on its way ("tmp-..."); none is left after a save.
std::vector<std::string> save_files_left(const std::string& folder) {
  std::vector<std::string> left;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("tmp", 0) == 0) left.push_back(name);
  }
  return left;
}

bool is_open_folder(const std::string& folder) {
  for (const std::string& open : GetOpenReportFolders()) {
    if (open == folder) return true;
  }
  return false;
}

class ReportDocumentTest : public ShellTest {
 protected:
  // Reports are read and written inside the running program: its data record and time bar
  // state are part of every layout file.
  void SetUp() override {
    ShellTest::SetUp();
    start_app();
    fs::create_directories(reports());
  }
  void TearDown() override {
    VValdrinViewerDoc::SetFreeSpaceQueryForTest(nullptr);
    for (const std::string& folder : std::vector<std::string>(GetOpenReportFolders())) {
      RemoveOpenReportFolder(folder);
    }
    ShellTest::TearDown();
  }

  std::string reports() const { return home().path() + "/reports"; }
  std::string folder(const std::string& name) const { return reports() + "/" + name; }

  // A saved report "<name>" in the reports folder, then closed again.
  std::string saved_report(const std::string& name) {
    fs::create_directories(reports());
    VValdrinViewerDoc document;
    EXPECT_TRUE(document.OnSaveDocument(folder(name)));
    RemoveOpenReportFolder(folder(name));
    return folder(name);
  }
};

TEST_F(ReportDocumentTest, NewFolderIsCreatedAdoptedAndRegisteredOnce) {
  VValdrinViewerDoc document;
  ASSERT_TRUE(document.SetReportFolder(folder("Walk") + "/", false, false));
  EXPECT_TRUE(plat::files::folder_exists(folder("Walk")));
  EXPECT_EQ(document.GetReportFolder(), folder("Walk"));
  EXPECT_EQ(document.GetReportName(), "Walk");
  EXPECT_EQ(document.title(), folder("Walk"));
  EXPECT_TRUE(is_open_folder(folder("Walk")));
  EXPECT_EQ(document.GetReportFilePath(".vrf"), folder("Walk") + "/Walk.vrf");

  // A second report in the same folder is refused.
  VValdrinViewerDoc second;
  prompts().expect_message_box(ids::kShellReportAlreadyOpen);
  EXPECT_FALSE(second.SetReportFolder(folder("Walk"), false, false));
  EXPECT_TRUE(second.GetReportFolder().empty());

  // Moving to another folder frees the first and remembers it.
  ASSERT_TRUE(document.SetReportFolder(folder("Run"), false, false));
  EXPECT_EQ(document.GetPreviousFolder(), folder("Walk"));
  EXPECT_FALSE(is_open_folder(folder("Walk")));
  EXPECT_TRUE(is_open_folder(folder("Run")));
}

TEST_F(ReportDocumentTest, FolderHoldingAReportIsOverwrittenOnlyWhenTheUserAgrees) {
  fs::create_directories(folder("Walk"));
  write_bytes(folder("Walk") + "/Other.vrf", "old");
  VValdrinViewerDoc refused;
  // The default answer (Enter) keeps what is there.
  prompts()
      .expect_message_box(ids::kShellReportFolderExists)
      .with_default_button(1)
      .answer(plat::prompt::kAnswerNo);
  EXPECT_FALSE(refused.SetReportFolder(folder("Walk"), false, false));
  EXPECT_FALSE(is_open_folder(folder("Walk")));
  EXPECT_EQ(read_file(folder("Walk") + "/Other.vrf"), "old");

  VValdrinViewerDoc agreed;
  prompts().expect_message_box(ids::kShellReportFolderExists).answer(plat::prompt::kAnswerYes);
  EXPECT_TRUE(agreed.SetReportFolder(folder("Walk"), false, false));
}

TEST_F(ReportDocumentTest, FolderThatCannotBeCreatedIsRefused) {
  fs::create_directories(reports());
  write_bytes(reports() + "/file", "x");
  VValdrinViewerDoc document;
  prompts().expect_message_box(ids::kShellCreateReportFailed);
  EXPECT_FALSE(document.SetReportFolder(reports() + "/file/Walk", false, false));
  EXPECT_TRUE(GetOpenReportFolders().empty());
}

TEST_F(ReportDocumentTest, SavedReportOpensFromItsFolderOrEitherFile) {
  const std::string report = saved_report("Walk");
  EXPECT_TRUE(plat::files::file_exists(report + "/Walk.vrf"));
  EXPECT_TRUE(plat::files::file_exists(report + "/Walk.dat"));
  EXPECT_EQ(save_files_left(report), std::vector<std::string>{});

  for (const std::string& path : {report, report + "/Walk.vrf", report + "/Walk.dat"}) {
    SCOPED_TRACE(path);
    VValdrinViewerDoc document;
    ASSERT_TRUE(document.OnOpenDocument(path));
    EXPECT_EQ(document.GetReportFolder(), report);
    EXPECT_EQ(document.GetReportName(), "Walk");
    EXPECT_EQ(document.GetModified(), 0);
    // The folder is what is registered, so closing frees it whichever way it was opened.
    EXPECT_TRUE(is_open_folder(report));
    document.OnCloseDocument();
    EXPECT_TRUE(GetOpenReportFolders().empty());
  }
}

// A report folder copied or renamed keeps its files' names: the report opens from its layout
// file, its data file or the folder, keeps its own name and is saved under it again.
TEST_F(ReportDocumentTest, ACopiedOrRenamedReportFolderOpensUnderItsFilesName) {
  {
    VValdrinViewerDoc document;
    ASSERT_TRUE(document.SetReportFolder(folder("Walk"), false, false));
    VRef<VTreeNode> trial = MakeRef<VTreeNode>(element_type::kFile);
    trial->SetName("Left step");
    document.GetRoot()->AddChild(trial.get(), true);
    ASSERT_TRUE(document.OnSaveDocument(folder("Walk")));
    document.OnCloseDocument();
  }
  fs::copy(folder("Walk"), folder("Walk copy"));
  const std::string copy = folder("Walk copy");
  for (const std::string& path : {copy + "/Walk.vrf", copy + "/Walk.dat", copy}) {
    SCOPED_TRACE(path);
    ASSERT_NE(app_->open_document_file(path), nullptr);
    VValdrinViewerDoc* document = GetActiveFrameResource().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetReportFolder(), copy);
    EXPECT_EQ(document->GetReportName(), "Walk");
    ASSERT_NE(document->GetRoot()->FindNode("Left step", true), nullptr);
    ASSERT_TRUE(document->OnSaveDocument(copy));
    EXPECT_FALSE(fs::exists(copy + "/Walk copy.vrf"));
    app_->close_all_documents();
    plat::ui::pump_pending();
  }
  // A folder with two reports and neither named after it says which file it looked for.
  fs::copy_file(copy + "/Walk.vrf", copy + "/Run.vrf");
  fs::copy_file(copy + "/Walk.dat", copy + "/Run.dat");
  prompts().expect_message_box(ids::kShellReportFileMissing).with_text(copy + "/Walk copy.vrf");
  EXPECT_EQ(app_->open_document_file(copy), nullptr);
  EXPECT_TRUE(GetOpenReportFolders().empty());
}

TEST_F(ReportDocumentTest, MissingFilesAreNamedAndLeaveNothingOpen) {
  struct Case {
    const char* missing;
    uint32_t message;
  } cases[] = {{"/Walk.vrf", ids::kShellReportFileMissing},
               {"/Walk.dat", ids::kShellDataFileMissing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    const std::string report = saved_report("Walk");
    fs::remove(report + c.missing);
    VValdrinViewerDoc document;
    prompts().expect_message_box(c.message).with_text(report + c.missing);
    EXPECT_FALSE(document.OnOpenDocument(report));
    EXPECT_TRUE(GetOpenReportFolders().empty());
    ASSERT_TRUE(prompts().verify());
    fs::remove_all(report);
  }
}

TEST_F(ReportDocumentTest, DamagedFilesShowTheirMessageAndLeaveNothingOpen) {
  const std::string report = saved_report("Walk");
  const std::string layout = read_file(report + "/Walk.vrf");
  const std::string data = read_file(report + "/Walk.dat");
  struct Case {
    const char* what;
    std::string layout, data;
    const char* message_part;
  } cases[] = {
      {"data cut short", layout, data.substr(0, data.size() - 1), "Streaming error"},
      {"layout cut short", layout.substr(0, layout.size() - 1), data, "Streaming error"},
      {"garbage layout", "not a report", data, ""},
      {"empty data", layout, "", "Streaming error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(report + "/Walk.vrf", c.layout);
    write_bytes(report + "/Walk.dat", c.data);
    VValdrinViewerDoc document;
    prompts().expect_message_box().with_text(c.message_part);
    EXPECT_FALSE(document.OnOpenDocument(report));
    EXPECT_TRUE(GetOpenReportFolders().empty());
    ASSERT_TRUE(prompts().verify());
  }
}

TEST_F(ReportDocumentTest, DataFileIsReadBeforeTheLayoutFile) {
  const std::string report = saved_report("Walk");
  // Both files have an unknown first record version right after the 6-byte head: the message
  // that shows names the data file's.
  std::string layout = read_file(report + "/Walk.vrf");
  std::string data = read_file(report + "/Walk.dat");
  ASSERT_GT(layout.size(), 6u);
  ASSERT_GT(data.size(), 6u);
  layout[6] = static_cast<char>(201);
  data[6] = static_cast<char>(200);
  write_bytes(report + "/Walk.vrf", layout);
  write_bytes(report + "/Walk.dat", data);
  VValdrinViewerDoc document;
  prompts().expect_message_box().with_text("200");
  EXPECT_FALSE(document.OnOpenDocument(report));
}

TEST_F(ReportDocumentTest, OpeningMakesTheReportsFrameActiveAndClosingForgetsIt) {
  const std::string report = saved_report("Walk");
  VMainFrame& main = *app_->GetMainFrame();
  CountingDoc document;
  auto* frame = static_cast<VPanedWndFrame*>(main.add_child(std::make_unique<VPanedWndFrame>()));
  plat::fw::CreateContext context{&document, &VViewText::kClass, nullptr};
  ASSERT_TRUE(frame->load_child(main, 0, &context));
  ASSERT_TRUE(document.OnOpenDocument(report));
  EXPECT_EQ(document.GetFrame(), frame);
  EXPECT_EQ(frame->GetDocument(), &document);
  EXPECT_EQ(GetActiveFrameResource().GetActiveDocument(), &document);
  // The drawing layer follows the active report's own clock.
  EXPECT_EQ(VDrawingServices::Get().GetActiveClock(), document.GetVisualClock());
  EXPECT_EQ(&VDrawingServices::Get().GetActiveClock()->GetClockNode(),
            static_cast<VObservationNode*>(document.GetTimeManager()));
  // Closing takes the report's frames with it.
  document.OnCloseDocument();
  EXPECT_EQ(GetActiveFrameResource().GetActiveFrame(), nullptr);
  EXPECT_EQ(GetActiveFrameResource().GetActiveDocument(), nullptr);
  EXPECT_EQ(VDrawingServices::Get().GetActiveClock(), nullptr);
  EXPECT_TRUE(GetOpenReportFolders().empty());
}

// --- saving

class ReportSaveTest : public ReportDocumentTest {
 protected:
  void SetUp() override {
    ReportDocumentTest::SetUp();
    report_ = saved_report("Walk");
    old_layout_ = read_file(report_ + "/Walk.vrf");
    old_data_ = read_file(report_ + "/Walk.dat");
    document_ = std::make_unique<VValdrinViewerDoc>();
    ASSERT_TRUE(document_->OnOpenDocument(report_));
  }
  void TearDown() override {
    document_.reset();
    ReportDocumentTest::TearDown();
  }
  void expect_old_files_kept() {
    EXPECT_EQ(read_file(report_ + "/Walk.vrf"), old_layout_);
    EXPECT_EQ(read_file(report_ + "/Walk.dat"), old_data_);
  }

  std::string report_;
  std::string old_layout_;
  std::string old_data_;
  std::unique_ptr<VValdrinViewerDoc> document_;
};

TEST_F(ReportSaveTest, SaveReplacesBothFilesAndListsThem) {
  document_->SetModified(1);
  EXPECT_TRUE(document_->OnSaveDocument(""));
  EXPECT_EQ(save_files_left(report_), std::vector<std::string>{});
  EXPECT_EQ(document_->GetModified(), 0);
  EXPECT_EQ(document_->GetReportFileList(), (std::vector<std::string>{"Walk.vrf", "Walk.dat"}));
  // The new files are whole: another document reads them.
  RemoveOpenReportFolder(report_);
  VValdrinViewerDoc reopened;
  EXPECT_TRUE(reopened.OnOpenDocument(report_));
}

TEST_F(ReportSaveTest, SavingIntoAnotherFolderMovesTheRegistration) {
  EXPECT_TRUE(document_->OnSaveDocument(folder("Copy")));
  EXPECT_TRUE(plat::files::file_exists(folder("Copy") + "/Copy.vrf"));
  EXPECT_TRUE(plat::files::file_exists(folder("Copy") + "/Copy.dat"));
  EXPECT_EQ(GetOpenReportFolders(), std::vector<std::string>{folder("Copy")});
  EXPECT_EQ(document_->GetPreviousFolder(), report_);
  // So is its lock.
  EXPECT_TRUE(plat::files::file_exists(folder("Copy") + "/" + kReportLockFileName));
  EXPECT_FALSE(plat::files::file_exists(report_ + "/" + kReportLockFileName));
  // The old folder is free again and still opens.
  VValdrinViewerDoc old;
  EXPECT_TRUE(old.OnOpenDocument(report_));
}

TEST_F(ReportSaveTest, ProgramFolderFilesAreListedOnlyWhenPresent) {
  ASSERT_EQ(VPreferences::Instance().GetProgramFolder(), program_folder());
  write_bytes(program_folder() + "/ValdrinIcon.ico", "icon");
  EXPECT_TRUE(document_->OnSaveDocument(""));
  EXPECT_EQ(document_->GetReportFileList(),
            (std::vector<std::string>{"Walk.vrf", "Walk.dat", "ValdrinIcon.ico"}));
}

// The total in a stream file's head: the byte count of the whole file.
uint32_t head_total(const std::string& bytes) {
  uint32_t total = 0;
  if (bytes.size() >= 6) std::memcpy(&total, bytes.data() + 2, sizeof total);
  return total;
}

// Each file's head holds the file's own size (the count the save makes before it writes), also
// when the data has grown or shrunk since the last save, and the report reads back whole.
TEST_F(ReportSaveTest, TheDataFileHeadHoldsItsOwnSizeWhenTheDataChangedSize) {
  for (const int trials : {40, 10}) {
    SCOPED_TRACE(std::to_string(trials) + " trials");
    VTreeNode* root = document_->GetRoot();
    while (root->GetChildCount() > 0) root->RemoveChild(root->GetChild(0));
    for (int i = 0; i < trials; ++i) {
      VRef<VTreeNode> trial = MakeRef<VTreeNode>(element_type::kFile);
      trial->SetName("Trial with a name long enough to make the data grow " + std::to_string(i));
      root->AddChild(trial.get(), true);
    }
    document_->SetModified(1);
    const std::string before = read_file(report_ + "/Walk.dat");
    ASSERT_TRUE(document_->OnSaveDocument(""));
    const std::string data = read_file(report_ + "/Walk.dat");
    EXPECT_NE(data.size(), before.size());
    EXPECT_EQ(head_total(data), data.size());
    EXPECT_EQ(head_total(read_file(report_ + "/Walk.vrf")),
              read_file(report_ + "/Walk.vrf").size());
    EXPECT_EQ(save_files_left(report_), std::vector<std::string>{});
  }
  RemoveOpenReportFolder(report_);
  VValdrinViewerDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(report_));
  EXPECT_EQ(reopened.GetRoot()->GetChildCount(), 10);
}

// Data that outgrows the room on the disk while the data file it replaces would still have fit:
// the save tells the room it needs, the exact size of the files, and keeps the old files.
TEST_F(ReportSaveTest, DataThatOutgrowsTheRoomKeepsTheOldFiles) {
  for (int i = 0; i < 40; ++i) {
    VRef<VTreeNode> trial = MakeRef<VTreeNode>(element_type::kFile);
    trial->SetName("Trial with a name long enough to make the data grow " + std::to_string(i));
    document_->GetRoot()->AddChild(trial.get(), true);
  }
  document_->SetModified(1);
  // Room for the old files and a little more.
  const uint64_t room = old_layout_.size() + old_data_.size() + 100;
  VValdrinViewerDoc::SetFreeSpaceQueryForTest([room](const std::string&) { return room; });
  prompts()
      .expect_message_box(ids::kShellCannotWriteFile)
      .with_text(report_ + "/Walk.vrf")
      .with_text("only " + std::to_string(room) + " bytes");
  EXPECT_FALSE(document_->OnSaveDocument(""));
  ASSERT_TRUE(prompts().verify());
  expect_old_files_kept();
  EXPECT_EQ(document_->GetModified(), 1);
  EXPECT_EQ(save_files_left(report_), std::vector<std::string>{});

  // The room it needs is what the save then writes.
  VValdrinViewerDoc::SetFreeSpaceQueryForTest(nullptr);
  ASSERT_TRUE(document_->OnSaveDocument(""));
  const uint64_t needed =
      read_file(report_ + "/Walk.vrf").size() + read_file(report_ + "/Walk.dat").size();
  VValdrinViewerDoc::SetFreeSpaceQueryForTest([room](const std::string&) { return room; });
  document_->SetModified(1);
  prompts()
      .expect_message_box(ids::kShellCannotWriteFile)
      .with_text("Require " + std::to_string(needed) + ", but only " + std::to_string(room));
  EXPECT_FALSE(document_->OnSaveDocument(""));
}

// A failed save answers false, keeps the report modified (closing still asks to save), leaves
// the old files as they were and takes its temporary files away again.
TEST_F(ReportSaveTest, FullDiskKeepsTheOldFilesAndTheReportModified) {
  VValdrinViewerDoc::SetFreeSpaceQueryForTest([](const std::string&) { return uint64_t{50}; });
  document_->SetModified(1);
  document_->set_modified(true);
  // One message names the file and the reason.
  prompts()
      .expect_message_box(ids::kShellCannotWriteFile)
      .with_text(report_ + "/Walk.vrf")
      .with_text("only 50 bytes");
  EXPECT_FALSE(document_->OnSaveDocument(""));
  expect_old_files_kept();
  EXPECT_EQ(document_->GetModified(), 1);
  EXPECT_TRUE(document_->is_modified());
  EXPECT_EQ(save_files_left(report_), std::vector<std::string>{});
}

using plat::testkit::FileSizeLimit;

// A file that cannot be written whole is named as the person knows it, the report's own file,
// never by the hidden name the save wrote it under; the old files stay.
TEST_F(ReportSaveTest, AFileThatCannotBeWrittenIsNamedAsTheReportsFile) {
  document_->SetModified(1);
  prompts()
      .expect_message_box(ids::kShellCannotWriteFile)
      .with_text("File " + report_ + "/Walk.vrf could not be written:");
  {
    FileSizeLimit full(16);
    EXPECT_FALSE(document_->OnSaveDocument(""));
  }
  ASSERT_TRUE(prompts().verify());
  expect_old_files_kept();
  EXPECT_EQ(save_files_left(report_), std::vector<std::string>{});
}

// A save cut short (the program killed) leaves its files under their temporary names; the next
// open or save of the report takes them away. Links and other names stay.
TEST_F(ReportSaveTest, FilesOfASaveCutShortGoAtTheNextOpenOrSave) {
  const std::vector<std::string> left = {"tmp-99999999-17.vrf", "tmp-99999999-17.dat",
                                         "tmp-99999999-18.old"};
  const std::vector<std::string> kept = {"tmp-notes.vrf", "tmp-1-x.dat", "Walk-1-2.vrf"};
  const std::string elsewhere = home().path() + "/elsewhere.vrf";
  write_bytes(elsewhere, "precious");
  auto plant = [&] {
    for (const std::string& name : left) write_bytes(report_ + "/" + name, "half");
    for (const std::string& name : kept) write_bytes(report_ + "/" + name, "mine");
    fs::create_symlink(elsewhere, report_ + "/tmp-99999999-19.vrf");
  };
  auto check = [&] {
    for (const std::string& name : left) EXPECT_FALSE(fs::exists(report_ + "/" + name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(read_file(report_ + "/" + name), "mine");
    EXPECT_TRUE(fs::is_symlink(report_ + "/tmp-99999999-19.vrf"));
    EXPECT_EQ(read_file(elsewhere), "precious");
    fs::remove(report_ + "/tmp-99999999-19.vrf");
  };
  plant();
  document_->SetModified(1);
  EXPECT_TRUE(document_->OnSaveDocument(""));
  check();

  document_->OnCloseDocument();
  plant();
  VValdrinViewerDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(report_));
  check();
}

// A save whose program ended after the first of its files took its place is the report: the next
// open puts the rest in place before it reads, and reads the data file that then stands there.
TEST_F(ReportSaveTest, AnOpenFinishingACutSaveReadsTheDataFileItPutInPlace) {
  VRef<VTreeNode> added = MakeRef<VTreeNode>("Added", element_type::kFile);
  document_->GetRoot()->AddChild(added.get(), true);
  document_->SetModified(1);
  ASSERT_TRUE(document_->OnSaveDocument(""));
  const std::string new_data = read_file(report_ + "/Walk.dat");
  ASSERT_NE(new_data, old_data_);
  document_->OnCloseDocument();
  document_.reset();
  // As the save left it: the new data waiting beside the old, and the record of the switch.
  write_bytes(report_ + "/tmp-99999999-20.dat", new_data);
  write_bytes(report_ + "/Walk.dat", old_data_);
  write_bytes(report_ + "/.report.save", "1\ntmp-99999999-20.dat\tWalk.dat\n");

  VValdrinViewerDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(report_));
  EXPECT_EQ(read_file(report_ + "/Walk.dat"), new_data);
  EXPECT_NE(reopened.GetRoot()->FindNode("Added", true), nullptr) << "the old data file was read";
  reopened.OnCloseDocument();
}

TEST_F(ReportSaveTest, ReadOnlyFilesAreNotReplaced) {
  struct Case {
    const char* file;
    uint32_t message;
  } cases[] = {{"/Walk.vrf", ids::kShellReportFileReadOnly},
               {"/Walk.dat", ids::kShellDataFileReadOnly}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    document_->SetModified(1);
    plat::files::set_access(report_ + c.file, true, false);
    prompts().expect_message_box(c.message).with_text(report_ + c.file);
    EXPECT_FALSE(document_->OnSaveDocument(""));
    // Neither file is replaced: a new layout never stands beside old data.
    expect_old_files_kept();
    EXPECT_EQ(document_->GetModified(), 1);
    EXPECT_EQ(save_files_left(report_), std::vector<std::string>{});
    plat::files::set_access(report_ + c.file, true, true);
    ASSERT_TRUE(prompts().verify());
  }
}

// Links planted in the report folder under the names a save used to write through lead
// nowhere: the save makes its own files new and private, and the files elsewhere stay as they
// were. The report's files stay plain files and keep their modes.
TEST_F(ReportSaveTest, LinksPlantedAtTemporaryNamesAreNeverWrittenThrough) {
  const std::string elsewhere = home().path() + "/elsewhere";
  fs::create_directories(elsewhere);
  for (const char* name : {"tmp.vrf", "tmp.dat", "tmp-1-1.vrf"}) {
    write_bytes(elsewhere + "/" + name, "precious");
    fs::create_symlink(elsewhere + "/" + name, report_ + "/" + name);
  }
  fs::permissions(report_ + "/Walk.vrf",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  document_->SetModified(1);
  EXPECT_TRUE(document_->OnSaveDocument(""));
  EXPECT_EQ(document_->GetModified(), 0);
  for (const char* name : {"tmp.vrf", "tmp.dat", "tmp-1-1.vrf"}) {
    EXPECT_EQ(read_file(elsewhere + "/" + name), "precious") << name;
    EXPECT_TRUE(fs::is_symlink(report_ + "/" + name)) << "not the save's to remove";
  }
  for (const char* name : {"/Walk.vrf", "/Walk.dat"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(report_ + name))) << name;
  }
  EXPECT_EQ(fs::status(report_ + "/Walk.vrf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A file new to the folder is readable by others, as the user's mask has it.
  EXPECT_NE(fs::status(report_ + "/Walk.dat").permissions() & fs::perms::others_read,
            fs::perms::none);
  RemoveOpenReportFolder(report_);
  VValdrinViewerDoc reopened;
  EXPECT_TRUE(reopened.OnOpenDocument(report_));
}

// The second rename of a save fails (a folder in the data file's place): the person is told
// which file could not be written, the old layout comes back beside the old data and the report
// stays modified.
TEST_F(ReportSaveTest, DataFileThatCannotBeReplacedKeepsTheOldPair) {
  fs::remove(report_ + "/Walk.dat");
  fs::create_directories(report_ + "/Walk.dat/inside");
  document_->SetModified(1);
  document_->set_modified(true);
  prompts().expect_message_box(ids::kShellCannotWriteFile).with_text(report_ + "/Walk.dat");
  EXPECT_FALSE(document_->OnSaveDocument(""));
  EXPECT_EQ(read_file(report_ + "/Walk.vrf"), old_layout_);
  EXPECT_EQ(document_->GetModified(), 1);
  EXPECT_TRUE(document_->is_modified());
  EXPECT_EQ(save_files_left(report_), std::vector<std::string>{});
}

TEST_F(ReportSaveTest, FoldersTooDeepToReadBackAreNotSaved) {
  VTreeNode* parent = document_->GetRoot();
  std::vector<VRef<VTreeNode>> chain;
  for (int level = 0; level < 1001; ++level) {
    VRef<VTreeNode> folder = MakeRef<VTreeNode>(element_type::kOtherData);
    parent->AddChild(folder.get(), true);
    parent = folder.get();
    chain.push_back(std::move(folder));
  }
  document_->SetModified(1);
  prompts().expect_message_box().with_text("nested more than 1000 levels deep");
  EXPECT_FALSE(document_->OnSaveDocument(""));
  expect_old_files_kept();
  EXPECT_EQ(document_->GetModified(), 1);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    (*it)->GetParent()->RemoveChild(it->get());
}

TEST_F(ReportSaveTest, FolderGoneAfterOpeningFailsTheSaveWithItsName) {
  fs::remove_all(report_);
  document_->SetModified(1);
  prompts()
      .expect_message_box(ids::kShellReportFolderUnusable)
      .with_text("Failed to save report!")
      .with_text(report_);
  EXPECT_FALSE(document_->OnSaveDocument(""));
  EXPECT_FALSE(plat::files::folder_exists(report_));
  EXPECT_EQ(document_->GetModified(), 1);
}

// --- the lock that keeps a report open in one program at a time

TEST_F(ReportDocumentTest, AnOpenReportHoldsItsLockUntilItCloses) {
  const std::string report = saved_report("Walk");
  const std::string lock = report + "/" + kReportLockFileName;
  // A link planted at the lock file's name leads nowhere: the file it names stays as it was.
  const std::string elsewhere = home().path() + "/elsewhere";
  write_bytes(elsewhere, "precious");
  fs::create_symlink(elsewhere, lock);
  VValdrinViewerDoc document;
  ASSERT_TRUE(document.OnOpenDocument(report));
  EXPECT_EQ(read_file(elsewhere), "precious");
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
  EXPECT_EQ(read_file(lock).substr(0, read_file(lock).find('\n')), std::to_string(::getpid()));
  // Another program is refused while this one has it.
  ReportLockOwner owner;
  EXPECT_FALSE(IsReportFolderLockedElsewhere(report, &owner)) << "this program's own";
  const int other = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_NE(::flock(other, LOCK_SH | LOCK_NB), 0);
  ::close(other);
  document.OnCloseDocument();
  EXPECT_FALSE(plat::files::file_exists(lock));
}

TEST_F(ReportDocumentTest, AReportAnotherProgramHasOpenIsRefusedWithItsOwner) {
  const std::string report = saved_report("Walk");
  {
    OtherProgramLock held(report);
    VValdrinViewerDoc document;
    prompts()
        .expect_message_box(ids::kShellReportOpenElsewhere)
        .with_text(report)
        .with_text("Korvath (process 4242 on lab-2)");
    EXPECT_FALSE(document.OnOpenDocument(report));
    EXPECT_TRUE(GetOpenReportFolders().empty());
    ASSERT_TRUE(prompts().verify());

    // Nor is a report saved into that folder.
    VValdrinViewerDoc other;
    other.SetModified(1);
    prompts().expect_message_box(ids::kShellReportOpenElsewhere).with_text(report);
    EXPECT_FALSE(other.OnSaveDocument(report));
    EXPECT_EQ(other.GetModified(), 1);
    ASSERT_TRUE(prompts().verify());
  }
  // The other program ended: its lock file is left, but no one holds it any more.
  ASSERT_TRUE(plat::files::file_exists(report + "/" + kReportLockFileName));
  VValdrinViewerDoc document;
  ASSERT_TRUE(document.OnOpenDocument(report));
  const std::string lock = read_file(report + "/" + kReportLockFileName);
  EXPECT_EQ(lock.substr(0, lock.find('\n')), std::to_string(::getpid()));
}

}  // namespace
}  // namespace shell::test

namespace shell::test {
namespace {

// As in the program, the object stream makes hyperlinks by tag through the views' services,
// which the shell's services pass on to.
class ReportHyperlinkTest : public ReportDocumentTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    scope_ = std::make_unique<ScopedStreamServices>(view_services_);
    start_app();
    fs::create_directories(reports());
  }
  void TearDown() override {
    ReportDocumentTest::TearDown();
    scope_.reset();
  }

  VViewStreamServices view_services_;
  std::unique_ptr<ScopedStreamServices> scope_;
};

TEST_F(ReportHyperlinkTest, HyperlinksAndTheLayoutTravelInTheLayoutFile) {
  fs::create_directories(reports());
  {
    VValdrinViewerDoc document;
    auto link = std::make_unique<VHyperlinkSinglePane>();
    link->SetAnchorText("Knee angles");
    document.GetHyperlinkRegister()->AddToText(std::move(link), true);
    document.GetHyperlinkRegister()->AddToText(std::make_unique<VHyperlinkSinglePane>(), true);
    // No text marks either link: the save offers to drop each, and No keeps them.
    for (int i = 0; i < 2; ++i) {
      prompts()
          .expect_message_box(resources::ids::kRemoveUnmappedLink)
          .answer(plat::prompt::kAnswerNo);
    }
    ASSERT_TRUE(document.OnSaveDocument(folder("Walk")));
    RemoveOpenReportFolder(folder("Walk"));
  }
  // The layout file begins with the layout snapshot.
  const std::string layout = read_file(folder("Walk") + "/Walk.vrf");
  ASSERT_GT(layout.size(), 14u);
  EXPECT_EQ(layout.substr(6, 8), std::string("\x06\x00HYPPAN", 8));

  VValdrinViewerDoc document;
  ASSERT_TRUE(document.OnOpenDocument(folder("Walk")));
  const VHyperlinkRegister& read = *document.GetHyperlinkRegister();
  ASSERT_EQ(read.GetTextList().size(), 2u);
  EXPECT_EQ(read.GetTextList()[0]->GetAnchorText(), "Knee angles");
  EXPECT_EQ(read.GetHighestId(), 2u);
  EXPECT_EQ(read.GetTextList()[1]->GetDocument(), &document);
  EXPECT_EQ(document.GetModified(), 0);
  document.OnCloseDocument();
}

TEST_F(ReportDocumentTest, LayoutFileWithoutLayoutOrHyperlinksStillOpens) {
  const std::string report = saved_report("Walk");
  {
    // The layout as reports were stored before they kept their links: time state, the
    // application's data record and the time bar's state.
    VValdrinViewerDoc writer;
    std::ofstream out(report + "/Walk.vrf", std::ios::binary | std::ios::trunc);
    VObjectStreamerIOStream stream(out, &writer, nullptr, 0, "");
    writer.GetTimeManager()->Write(stream);
    VValdrinApp::GetApp()->Write(stream);
    stream.WriteByte(1);
    VTimeDialogBar::WriteDetachedState(stream);
  }
  VValdrinViewerDoc document;
  ASSERT_TRUE(document.OnOpenDocument(report));
  EXPECT_TRUE(document.GetHyperlinkRegister()->GetTextList().empty());
  document.OnCloseDocument();
}

}  // namespace
}  // namespace shell::test

namespace shell::test {
namespace {

TEST_F(ReportDocumentTest, LinkedReportPathsResolveAgainstTheReportFolder) {
  VValdrinViewerDoc document;
  ASSERT_TRUE(document.SetReportFolder(folder("Walk"), false, false));
  const struct {
    const char* stored;
    std::string resolved;
  } cases[] = {
      {"\\Sub\\Run", folder("Walk") + "/Sub/Run"}, {"\\..\\Run\\Run.dat", folder("Run")},
      {"\\..\\Run\\Run.vrf", folder("Run")},       {"/elsewhere/Jump/Jump.vd", "/elsewhere/Jump"},
      {"/elsewhere/Jump", "/elsewhere/Jump"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(document.ResolveLinkedReportPath(c.stored), c.resolved) << c.stored;
  }
}

}  // namespace
}  // namespace shell::test
