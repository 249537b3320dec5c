// ValdrinViewer, the report viewer.
#include "apps/ProgramMain.h"
#include "viewer/VValdrinViewerApp.h"

int main(int argc, char** argv) {
  program_main::UseProgramFolder("valdrinviewer");
  // The program's one application object, built before the framework starts.
  static VValdrinViewerApp g_app;
  return program_main::Run(g_app, argc, argv, "valdrinviewer", "ValdrinViewer");
}
