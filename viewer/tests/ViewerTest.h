#pragma once
// The viewer tests' fixture: the test kit's fixture with the loop's virtual time, a program
// folder (where reports lie beside the viewer) and a separate start folder, the viewer's
// application driven step by step, and report files written as the authoring program writes
// them: a report folder's layout and data files, or one packed ".vd" file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testkit/Fixture.h"
#include "platform/ui/VirtualTime.h"
#include "viewer/VValdrinViewerApp.h"

class VViewerReportDoc;

namespace viewer::test {

class ViewerTest : public plat::testkit::Fixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the viewer with the command line; the test fails when the start step fails.
  VValdrinViewerApp& start_viewer(const std::string& command_line = std::string());
  // Closes the reports and the main frame and runs the exit steps.
  void stop_viewer();
  // The viewer's open reports.
  std::vector<VViewerReportDoc*> open_reports() const;

  // N.vrf and N.dat in the folder (made when missing); the data tree's root holds one folder
  // named `trial`; `viewer_version` is the version byte of the viewer's block in the
  // application data record; the layout's playback clock runs at `speed`.
  static void write_pair(const std::string& folder, const std::string& name,
                         const std::string& trial = "Trial", uint8_t viewer_version = 1,
                         double speed = 1.0);
  // N.vd in the folder: the layout records, the data tree and the report's range lists.
  static void write_packed(const std::string& folder, const std::string& name,
                           const std::string& trial = "Packed", uint8_t viewer_version = 1);
  static void write_file(const std::string& path, const std::string& bytes);
  // The name of the first folder under the report's root, empty when none.
  static std::string first_trial(const VViewerReportDoc& report);

  plat::ui::VirtualTime& time() { return *time_; }
  const std::string& program_folder() const { return program_folder_; }
  const std::string& start_folder() const { return start_folder_; }
  static std::string current_folder() { return std::filesystem::current_path().string(); }

  std::unique_ptr<VValdrinViewerApp> app_;
  std::vector<std::string> trace_;

 private:
  std::unique_ptr<plat::ui::VirtualTime> time_;
  std::filesystem::path saved_folder_;
  std::string program_folder_;
  std::string start_folder_;
};

}  // namespace viewer::test
