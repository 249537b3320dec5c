/*
 * Gives the shell short ways to the current folder, the main frame and the active report's clock.
 * Each lookup passes a missing link on as null, so callers must check the result.
 */
#include "shell/ShellHelpers.h"

#include <filesystem>
#include <system_error>

#include "shell/VActiveFrameResource.h"
#include "shell/VMainFrame.h"
#include "shell/VValdrinApp.h"
#include "shell/VValdrinViewerDoc.h"

namespace shell {

bool make_current(const std::string& folder) {
  // With an error code, a failed change returns false instead of throwing.
  std::error_code error;
  std::filesystem::current_path(folder, error);
  return !error;
}

VMainFrame* main_frame() {
  VValdrinApp* app = VValdrinApp::GetApp();
  return app != nullptr ? app->GetMainFrame() : nullptr;
}

plat::Handle main_window() {
  VMainFrame* main = main_frame();
  return main != nullptr ? main->handle() : plat::kNullHandle;
}

VValdrinTimeManager* ActiveClock() {
  VValdrinViewerDoc* document = ::GetActiveFrameResource().GetActiveDocument();
  return document != nullptr ? document->GetTimeManager() : nullptr;
}

}  // namespace shell
