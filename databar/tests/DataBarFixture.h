#pragma once
// The data bar tests' fixture: a running program (the authoring program, or the viewer) whose
// main frame makes the data bar, a report opened in its own frame with a graph pane beside its
// text pane, and a C3D trial imported into it through the program's file manager.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <source_location>
#include <string>

#include "platform/base/HandleTable.h"
#include "platform/menu/MenuSnapshot.h"
#include "platform/testkit/DesktopInput.h"
#include "platform/testkit/Fixture.h"
#include "platform/ui/VirtualTime.h"

class VData;
class VDataTimeSeries;
class VTreeDialogbar;
class VTreeNode;
class VValdrinApp;
class VValdrinViewerDoc;
class VViewGraph;

namespace plat::fw {
class View;
}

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
  // the frame gets a graph pane, which the person clicks. The graph view.
  VViewGraph* OpenReportWithGraph(const std::string& folder);
  // The same report in a frame with its text pane alone; the report.
  VValdrinViewerDoc* OpenReport(const std::string& folder);
  // File > New: the report's folder is named in the folder dialog under the reports folder and
  // made; its frame opens with the text pane. The report, or null.
  VValdrinViewerDoc* NewReport(const std::string& name);
  // The report's graph view; null when it has none.
  VViewGraph* GraphOf(VValdrinViewerDoc& report);
  // A C3D sample imported into the active report (authoring program only).
  VTreeNode* ImportSample(const std::string& relative = "c3d/Eb015pi.c3d");
  // The first marker (a series whose name holds the text) below the folder.
  static VDataTimeSeries* FindSeries(VTreeNode* folder, const std::string& name);

  VTreeDialogbar* Bar();
  VValdrinViewerDoc* ActiveReport();
  // The command sent straight to the main frame, and its messages run: for the menu sweeps, whose
  // own provider answers every prompt. The data bar's tests choose commands as a person does
  // (below).
  void Command(uint32_t id);
  // What is waiting runs as the program's loop runs it: keys through the program's own key
  // handling first, then idle time.
  void Pump();
  // The person's mouse and keys, through the running program's own look at each message.
  plat::testkit::DesktopInput& Input();
  // The command chosen from the main frame's menu bar with the mouse, and what it brings
  // handled; false (the test then fails) when no menu of the bar holds it.
  bool Choose(uint32_t id, std::source_location where = std::source_location::current());
  // The command chosen from the menu a right click opens on the data bar's selected item (the
  // tree's when it has the keyboard, else the value list's first selected row).
  void BarCommand(uint32_t id, std::source_location where = std::source_location::current());
  // A right click on the data bar's selected item, as BarCommand makes it, where the test has
  // set up what the menu that opens expects.
  void RightClickBarSelection(std::source_location where = std::source_location::current());
  // A command of the pane: a click at its corner brings it in front, then the command comes
  // from the menu bar when a menu there holds it (the view's own pop-up among them), else from
  // the menu a right click opens in the middle of the pane.
  void PaneCommand(plat::fw::View& view, uint32_t id,
                   std::source_location where = std::source_location::current());
  // The key pressed with the modifier held (0: none), as the desktop delivers it to the window
  // with the keyboard, and what it brings handled.
  void Key(uint32_t modifier, uint32_t virtual_key);
  // The menu a right click on the data bar's selected item opens, as it shows, and the menu of
  // the menu bar that holds the command, as it drops; the person closes each choosing nothing.
  plat::menu::MenuSnapshot BarMenu(std::source_location where = std::source_location::current());
  plat::menu::MenuSnapshot MenuBarMenu(
      uint32_t id, std::source_location where = std::source_location::current());
  // Selects the folder in the data bar's tree shown, as a person does: each closed folder above it
  // opened (a click on it, then the Right key), then a click on its name; the tree has the
  // keyboard then. False (after failing the test at the caller) when the tree does not show it.
  bool ClickFolder(VTreeNode* folder, std::source_location where = std::source_location::current());
  // Selects the objects' rows in the value list of their folder, as a person does: a click on the
  // folder in the tree, on the first row, Ctrl and a click on each other one; the list has the
  // focus then.
  void SelectRows(std::initializer_list<VData*> objects);
  // A double click on the object's row of the value list, once the row is selected.
  void DoubleClickRow(VData* object);
  // The report's entry at the end of the Window menu ("1 Walk"), chosen with the mouse, which
  // brings its frame in front.
  void BringToFront(VValdrinViewerDoc& report);
  // Every window from the window up to the desktop is shown, as a person's screen shows them.
  static void ShowUpwards(plat::Handle window);

  plat::ui::VirtualTime& time() { return *time_; }

  std::unique_ptr<VValdrinApp> app_;

 private:
  // Shows the bar's tree (on a page that has one) and value list on the desktop; the tree, or
  // none.
  plat::Handle ShownBarTree();

  std::unique_ptr<plat::ui::VirtualTime> time_;
  std::unique_ptr<plat::testkit::DesktopInput> input_;
  std::filesystem::path saved_folder_;
};

}  // namespace databar::test
