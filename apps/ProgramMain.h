#pragma once
// What the authoring program's and the viewer's mains share: the crash handler, the program's
// own folder, and the run of its application object from the command line to the end of its
// message loop, shown on a desktop or headless.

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
#include "shell/VValdrinApp.h"

namespace program_main {

// Installed during static initialisation, before the application starts, so that a fault while
// the program starts up reaches the error-reporting program too.
[[maybe_unused]] inline const bool g_crash_handler_installed =
    VCrashHandler::InstallCrashHandler(1);

// Installed, the program works in the user's own folder, never in the installation. `name` is
// the program's file name.
inline void UseProgramFolder(const char* name) {
  std::string problem;
  if (std::optional<plat::fw::ProgramFolder> folder =
          plat::fw::map_program_folder(name, plat::sys::program_path(), &problem)) {
    VPreferences::SetProgramFolder(folder->folder);
    plat::fw::set_program_folder(folder->folder);
  }
  if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", name, problem.c_str());
}

// Runs the program's one application object, built before the framework starts: "--version"
// prints the title; otherwise the arguments become its command line. `name` is the program's
// file name. The program's exit code.
inline int Run(VValdrinApp& app, int argc, char** argv, const char* name, const char* title) {
  resources::install_program_resources();
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts(title);
      return 0;
    }
    if (!command_line.empty()) command_line += ' ';
    command_line += argv[i];
  }
  // SIGTERM and SIGINT end the program as a close of its main frame does, asking nobody.
  plat::present::EndOnSignal end_on_signal(name);
  // On a desktop the windows show and the program runs until the person quits; without a
  // display it runs headless.
  static plat::present::DesktopSession desktop;
  plat::present::DesktopSession::Outcome outcome = desktop.open(name);
  if (outcome == plat::present::DesktopSession::Outcome::Failed) return 1;
  app.SetCommandLine(command_line);
  // Watched from here on, so that a request while the program starts (a message box about its
  // command line is up, say) ends it too.
  end_on_signal.watch([&app]() -> plat::Handle {
    return app.main_frame() ? app.main_frame()->handle() : plat::kNullHandle;
  });
  bool started = false;
  {
    // The settings the start writes go to the disk once, atomically.
    plat::store::Registry::Batch settings(plat::store::Registry::current());
    started = app.init_instance();
  }
  if (!started) {
    app.exit_instance();
    return -1;
  }
  // Files dropped on the main frame from the desktop's file manager open as a path given on the
  // command line does.
  plat::ui::drag_accept_files(app.main_frame()->handle(), true);
  // Without a display nobody can work the program: once it has started it closes its main
  // frame, which ends the message loop and runs the exit steps.
  if (!desktop.shown())
    plat::ui::post_message(app.main_frame()->handle(), plat::ui::msg::kClose, 0, 0);
  return app.run();
}

}  // namespace program_main
