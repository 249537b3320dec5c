// Korvath, the authoring program.
#include "apps/ProgramMain.h"
#include "shell/VValdrinAuthorApp.h"
#include "views/VViewStreamServices.h"

int main(int argc, char** argv) {
  program_main::UseProgramFolder("korvath");
  // The view classes and hyperlink types the object stream makes by name, in force before the
  // application installs its own services on top of them.
  static VViewStreamServices g_view_services;
  ScopedStreamServices view_services_scope(g_view_services);
  // The program's one application object, built before the framework starts.
  static VValdrinAuthorApp g_app;
  return program_main::Run(g_app, argc, argv, "korvath", "Korvath");
}
