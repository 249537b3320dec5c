// The viewer's report document: paths resolved to a report's folder and name in its three
// shapes, the packed file preferred, missing files named, one registration per report, damaged
// records refused, linked reports found relative to the report, and closing without questions.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fw/Application.h"
#include "platform/prompt/Prompt.h"
#include "platform/ui/MessageQueue.h"
#include "resources/strings/ShellStrings.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "viewer/VViewerReportDoc.h"
#include "viewer/tests/ViewerTest.h"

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
  write_pair(e + "/P", "R3", "Pair");
  write_packed(e + "/P", "R3");
  write_packed(e + "/W", "W");
  write_file(e + "/W/W.vrf", "damaged");  // never read while W.vd is there
  write_file(e + "/W/W.dat", "damaged");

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
      {e + "/P/R3.dat", e + "/P", "R3", true, "Packed"},
      {e + "/W", e + "/W", "W", true, "Packed"},
      {e + "/W/W.vd", e + "/W", "W", true, "Packed"},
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
      {"/E/R1/R1.vd", "\\..\\R2", "/E/R2"}, {"/E/R1/R1", "\\..\\R2", "/E/R2"},
      {"/E/R1", "\\..\\R2", "/E/R2"},       {"/E/R1/R1.dat", "\\..\\R2.vrf", "/E/R2"},
      {"/E/R1", "\\Sub", "/E/R1/Sub"},      {"/E/R1", "C:\\Reports\\R9.vd", "C:/Reports/R9"},
      {"/E/R1", "/data/R4", "/data/R4"},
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

}  // namespace
}  // namespace viewer::test
