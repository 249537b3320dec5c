#pragma once
// What the authoring program's and the viewer's mains share: the crash handler, the program's
// own folder, and the run of its application object from the command line to the end of its
// message loop, shown on a desktop or headless.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/VCrashHandler.h"
#include "platform/fw/DocTemplate.h"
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
#include "shell/VValdrinViewerDoc.h"

namespace program_main {

// Installed during static initialisation, before the application starts, so that a fault while
// the program starts up reaches the error-reporting program too.
[[maybe_unused]] inline const bool g_crash_handler_installed =
    VCrashHandler::InstallCrashHandler(1);

// The person's own folder of the program, $XDG_DATA_HOME/<name> (~/.local/share/<name> when
// that is not set or not absolute); empty when neither names a folder.
inline std::string UserFolder(const char* name) {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/" + name;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/" + name;
  return {};
}

// Installed, the program works in the user's own folder, never in the installation. Installed
// or run from a build, the person's reports and templates go in the user's folder (made here
// when missing), never in the program's. `name` is the program's file name.
inline void UseProgramFolder(const char* name) {
  std::string problem;
  if (std::optional<plat::fw::ProgramFolder> folder =
          plat::fw::map_program_folder(name, plat::sys::program_path(), &problem)) {
    VPreferences::SetProgramFolder(folder->folder);
    plat::fw::set_program_folder(folder->folder);
  }
  if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", name, problem.c_str());
  const std::string user = UserFolder(name);
  if (user.empty()) return;
  VPreferences::SetUserFolder(user);
  for (const char* sub : {VPreferences::kUserReportsFolder, VPreferences::kUserTemplatesFolder}) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(user) / sub, ignored);
  }
}

// True when the environment names no display (neither DISPLAY nor WAYLAND_DISPLAY).
inline bool NoDisplayNamed() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return false;
  }
  return true;
}

// The path as a shell reads it back as one word: as it is when a shell takes each of its
// characters literally, else between single quotes ("/home/anna/Smith J/valdrinviewer", where
// an export of the report Smith J was unpacked, is one word).
inline std::string ShellWord(const std::string& path) {
  constexpr const char* kLiteral =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+-=:,@%";
  if (!path.empty() && path.find_first_not_of(kLiteral) == std::string::npos) return path;
  std::string word = "'";
  for (const char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// What a person who started the program without a display reads last: that it ran headless and
// why, how to start it on a (virtual) display, and where the programs are. The command shown is
// the one that started it (KORVATH_START_COMMAND, set by scripts/run), else the program itself.
// An exported report's folder holds the viewer alone: only the programs that are there are
// named.
inline std::string NoDisplayAdvice(const char* name, const std::string& program) {
  const char* command = std::getenv("KORVATH_START_COMMAND");
  const std::string start =
      command != nullptr && *command != '\0' ? std::string(command) : ShellWord(program);
  const std::filesystem::path folder_path = std::filesystem::path(program).parent_path();
  const std::string folder = folder_path.string();
  std::vector<std::string> present;
  for (const auto& [file, role] :
       {std::pair<const char*, const char*>{"korvath", "the authoring program"},
        {"valdrinviewer", "the report viewer"}}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(folder_path / file, error))
      present.push_back(std::string(file) + " (" + role + ")");
  }
  std::string text;
  text += std::string(name) +
          ": there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the program "
          "ran without one: it started, answered each of its questions with Cancel or No, and "
          "stopped.\n";
  text +=
      "To work with its windows, start it on a display. Without a desktop, start a virtual "
      "display and the program on it:\n";
  text += "    Xvfb :5 -screen 0 1920x1080x24 -nolisten tcp &\n";
  text += "    DISPLAY=:5 " + start + "\n";
  if (present.size() == 1) {
    text += "The program is in " + folder + ": " + present.front() + ".\n";
  } else {
    text += "The programs are in " + folder +
            ": korvath (the authoring program) and valdrinviewer (the report viewer).\n";
  }
  return text;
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
  // Without a display the run says which reports it opened, where a person sees their frames.
  if (!desktop.shown()) {
    for (const auto& doc_template : app.doc_templates()) {
      for (const auto& document : doc_template->documents()) {
        if (const auto* report = dynamic_cast<const VValdrinViewerDoc*>(document.get())) {
          std::fprintf(stderr, "%s: opened the report %s in %s\n", name,
                       report->GetReportName().c_str(), report->GetReportFolder().c_str());
        }
      }
    }
  }
  // Without a display nobody can work the program: once it has started it closes its main
  // frame, which ends the message loop and runs the exit steps.
  if (!desktop.shown())
    plat::ui::post_message(app.main_frame()->handle(), plat::ui::msg::kClose, 0, 0);
  const int code = app.run();
  // The last words of a run without a display say so, rather than the last question answered.
  if (!desktop.shown() && NoDisplayNamed())
    std::fputs(NoDisplayAdvice(name, plat::sys::program_path()).c_str(), stderr);
  return code;
}

}  // namespace program_main
