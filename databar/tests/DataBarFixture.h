#pragma once
// The data bar tests' fixture: a running program (the authoring program, or the viewer) whose
// main frame makes the data bar, a report opened in its own frame with a graph pane beside its
// text pane, and a C3D trial imported into it through the program's file manager.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/base/HandleTable.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/VirtualTime.h"

class VData;
class VDataTimeSeries;
class VTreeDialogbar;
class VTreeNode;
class VValdrinApp;
class VValdrinViewerDoc;
class VViewGraph;

namespace databar::test {

class DataBarFixture : public plat::testkit::Fixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the authoring program, or the viewer.
  void StartAuthoring();
  void StartViewer(const std::string& command_line);
  void StopProgram();

  // An empty report saved in the folder and opened again in a frame of the running program;
  // the frame gets a graph pane beside its text pane. The graph view.
  VViewGraph* OpenReportWithGraph(const std::string& folder);
  // The same report in a frame with its text pane alone; the report.
  VValdrinViewerDoc* OpenReport(const std::string& folder);
  // The report's graph view; null when it has none.
  VViewGraph* GraphOf(VValdrinViewerDoc& report);
  // A C3D sample imported into the active report (authoring program only).
  VTreeNode* ImportSample();
  // The first marker (a series whose name holds the text) below the folder.
  static VDataTimeSeries* FindSeries(VTreeNode* folder, const std::string& name);

  VTreeDialogbar* Bar();
  VValdrinViewerDoc* ActiveReport();
  // Sends the command to the main frame, as a menu choice does, and lets its messages run.
  void Command(uint32_t id);
  // Selects the objects' rows in the value list of their folder, as a person does with the mouse
  // and Ctrl, and gives the list the focus.
  void SelectRows(std::initializer_list<VData*> objects);
  // Every window from the window up to the desktop is shown, as a person's screen shows them.
  static void ShowUpwards(plat::Handle window);

  plat::ui::VirtualTime& time() { return *time_; }

  std::unique_ptr<VValdrinApp> app_;

 private:
  std::unique_ptr<plat::ui::VirtualTime> time_;
  std::filesystem::path saved_folder_;
};

}  // namespace databar::test
