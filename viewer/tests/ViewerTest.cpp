/*
 * Prepares a viewer test's folders, virtual time and report files, and drives the application
 * object from start to exit. SetUp builds on the base fixture's home folder and clock, and
 * TearDown gives back the process-wide state: the current folder, the preferences and the list of
 * open report folders. The writers build a small data tree and stream it together with the layout
 * records, either as two files or as one packed file, so that a test can start the viewer on a
 * report it has just written.
 */
#include "viewer/tests/ViewerTest.h"

#include <fstream>

#include "datamodel/VRef.h"
#include "datamodel/VTreeNode.h"
#include "foundation/VObjectStreamerIOStream.h"
#include "platform/fw/DocTemplate.h"
#include "platform/fw/FrameWnd.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "shell/VActiveFrameResource.h"
#include "shell/VTimeDialogBar.h"
#include "shell/VValdrinViewerDoc.h"
#include "shell/testing/EndProgram.h"
#include "viewer/VViewerReportDoc.h"
#include "views/VValdrinTimeManager.h"

namespace viewer::test {

namespace {

// The layout records as the authoring program writes them: the time state, the application
// data record (base block, authoring block, file manager block) and the time bar's block.
void write_layout_records(VObjectStreamer& stream, uint8_t viewer_version, double speed = 1.0) {
  // The speed reaches the file through a local clock that writes its own state. The calls below
  // put plain values one after another, so their order and widths are the format.
  VValdrinTimeManager clock;
  clock.SetSpeed(speed);
  clock.Write(stream);
  stream.WriteByte(2);
  stream.WriteBool(false);
  stream.WriteBool(false);
  stream.WriteByte(viewer_version);
  stream.WriteByte(3);
  stream.WriteByte(1);
  VTimeDialogBar::WriteDetachedState(stream);
}

// A report's data tree whose root holds one folder.
std::unique_ptr<VValdrinViewerDoc> make_data(const std::string& name, const std::string& trial) {
  auto data = std::make_unique<VValdrinViewerDoc>();
  data->SetRootName(name);
  VRef<VTreeNode> node = MakeRef<VTreeNode>();
  node->SetName(trial);
  data->GetRoot()->AddChild(node.get(), true);
  return data;
}

}  // namespace

void ViewerTest::SetUp() {
  plat::testkit::Fixture::SetUp();
  time_ = std::make_unique<plat::ui::VirtualTime>(clock());
  // The current folder belongs to the whole process, so it is noted before the move and put back
  // in TearDown. Both new folders are made first, since current_path throws on a missing one.
  saved_folder_ = std::filesystem::current_path();
  program_folder_ = home().path() + "/program";
  start_folder_ = home().path() + "/start";
  std::filesystem::create_directories(program_folder_);
  std::filesystem::create_directories(start_folder_);
  std::filesystem::current_path(start_folder_);
  VPreferences::SetProgramFolder(program_folder_);
}

void ViewerTest::TearDown() {
  if (app_) stop_viewer();
  plat::ui::pump_pending();
  // The loop walks a copy of the list, because the call inside takes entries out of the list
  // itself.
  for (const std::string& folder : std::vector<std::string>(GetOpenReportFolders())) {
    RemoveOpenReportFolder(folder);
  }
  VPreferences::DeleteInstance();
  VPreferences::SetProgramFolder(std::string());
  std::filesystem::current_path(saved_folder_);
  // The virtual time was built on the fixture's clock, so it goes before the fixture is taken
  // down.
  time_.reset();
  plat::testkit::Fixture::TearDown();
}

VValdrinViewerApp& ViewerTest::start_viewer(const std::string& command_line) {
  app_ = std::make_unique<VValdrinViewerApp>();
  app_->SetStartupTrace(&trace_);
  app_->SetCommandLine(command_line);
  // The trace and the command line must be in place before this step runs. A failed expectation is
  // recorded without leaving the method, so the caller still gets an application object.
  EXPECT_TRUE(app_->init_instance());
  return *app_;
}

void ViewerTest::stop_viewer() { shell::testing::EndProgram(app_); }

std::vector<VViewerReportDoc*> ViewerTest::open_reports() const {
  std::vector<VViewerReportDoc*> reports;
  // Without an application or a template the answer is an empty list. Only the first template's
  // documents are looked at, and the pointers returned do not own them.
  if (!app_ || app_->doc_templates().empty()) return reports;
  for (const auto& document : app_->doc_templates().front()->documents()) {
    if (auto* report = dynamic_cast<VViewerReportDoc*>(document.get())) reports.push_back(report);
  }
  return reports;
}

void ViewerTest::write_pair(const std::string& folder, const std::string& name,
                            const std::string& trial, uint8_t viewer_version, double speed) {
  // For the folder E/Walk and the name Walk this makes Walk.dat and Walk.vrf inside E/Walk. The
  // inner block closes the data file before the layout file is opened.
  std::filesystem::create_directories(folder);
  std::unique_ptr<VValdrinViewerDoc> data = make_data(name, trial);
  {
    std::ofstream file(folder + "/" + name + ".dat", std::ios::binary | std::ios::trunc);
    VObjectStreamerIOStream writer(file, data.get(), nullptr, 0, std::string());
    data->Write(writer);
    writer.Flush();
  }
  std::ofstream file(folder + "/" + name + ".vrf", std::ios::binary | std::ios::trunc);
  VObjectStreamerIOStream writer(file, data.get(), nullptr, 0, std::string());
  write_layout_records(writer, viewer_version, speed);
  writer.Flush();
}

void ViewerTest::write_packed(const std::string& folder, const std::string& name,
                              const std::string& trial, uint8_t viewer_version) {
  std::filesystem::create_directories(folder);
  std::unique_ptr<VValdrinViewerDoc> data = make_data(name, trial);
  std::ofstream file(folder + "/" + name + ".vd", std::ios::binary | std::ios::trunc);
  // One stream takes the layout, the data and the range lists in that order. The clock speed is
  // left at its default of 1.0.
  VObjectStreamerIOStream writer(file, data.get(), nullptr, 0, std::string());
  write_layout_records(writer, viewer_version);
  data->Write(writer);
  VPreferences::Instance().WriteReportRanges(writer);
  writer.Flush();
}

void ViewerTest::write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ViewerTest::first_trial(const VViewerReportDoc& report) {
  VTreeNode* root = report.GetRoot();
  if (root == nullptr || root->GetChildCount() == 0) return {};
  return root->GetChild(0)->GetName(false);
}

}  // namespace viewer::test
