// Korvath, the authoring program.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "foundation/VCrashHandler.h"
#include "platform/fw/FrameWnd.h"
#include "platform/fw/ProgramFolder.h"
#include "platform/present/DesktopSession.h"
#include "platform/present/EndOnSignal.h"
#include "platform/store/Registry.h"
#include "platform/sys/Process.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageQueue.h"
#include "prefstore/VPreferences.h"
#include "resources/ProgramResources.h"
#include "shell/VValdrinAuthorApp.h"
#include "views/VViewStreamServices.h"

namespace {

// Installed during static initialisation, before the application starts, so that a fault while
// the program starts up reaches the error-reporting program too.
[[maybe_unused]] const bool g_crash_handler_installed = VCrashHandler::InstallCrashHandler(1);

}  // namespace

int main(int argc, char** argv) {
  // Installed, the program works in the user's own folder, never in the installation.
  std::string folder_problem;
  if (std::optional<plat::fw::ProgramFolder> folder =
          plat::fw::map_program_folder("korvath", plat::sys::program_path(), &folder_problem)) {
    VPreferences::SetProgramFolder(folder->folder);
    plat::fw::set_program_folder(folder->folder);
  }
  if (!folder_problem.empty()) std::fprintf(stderr, "korvath: %s\n", folder_problem.c_str());
  // The view classes and hyperlink types the object stream makes by name, in force before the
  // application installs its own services on top of them.
  static VViewStreamServices g_view_services;
  ScopedStreamServices view_services_scope(g_view_services);
  // The program's one application object, built before the framework starts.
  static VValdrinAuthorApp g_app;
  resources::install_program_resources();
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("Korvath");
      return 0;
    }
    if (!command_line.empty()) command_line += ' ';
    command_line += argv[i];
  }
  // SIGTERM and SIGINT end the program as a close of its main frame does, asking nobody.
  plat::present::EndOnSignal end_on_signal("korvath");
  // On a desktop the windows show and the program runs until the person quits; without a
  // display it runs headless.
  static plat::present::DesktopSession desktop;
  plat::present::DesktopSession::Outcome outcome = desktop.open("korvath");
  if (outcome == plat::present::DesktopSession::Outcome::Failed) return 1;
  g_app.SetCommandLine(command_line);
  bool started = false;
  {
    // The settings the start writes go to the disk once, atomically.
    plat::store::Registry::Batch settings(plat::store::Registry::current());
    started = g_app.init_instance();
  }
  if (!started) {
    g_app.exit_instance();
    return -1;
  }
  // Files dropped on the main frame from the desktop's file manager open as a path given on the
  // command line does.
  plat::ui::drag_accept_files(g_app.main_frame()->handle(), true);
  end_on_signal.watch(g_app.main_frame()->handle());
  // Without a display nobody can work the program: once it has started it closes its main
  // frame, which ends the message loop and runs the exit steps.
  if (!desktop.shown())
    plat::ui::post_message(g_app.main_frame()->handle(), plat::ui::msg::kClose, 0, 0);
  return g_app.run();
}
